// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace {

// LZW codes are at least 2 bits long and each stands for at most 4096 pixels, so no
// GIF file can describe more pixels than this per byte it holds.
constexpr std::int64_t kMostPixelsPerByte = 4096 * 8 / 2;

struct MemoryInput {
    FileBytes bytes;
    std::size_t position = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* target, int length)
{
    auto* input = static_cast<MemoryInput*>(gif->UserData);
    const std::size_t count =
        std::min(std::size_t(std::max(length, 0)), input->bytes.size() - input->position);
    if (count > 0)
        std::memcpy(target, input->bytes.data() + input->position, count);
    input->position += count;
    return int(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

std::string GifError(const GifFileType* gif)
{
    const char* text = GifErrorString(gif->Error);
    return text ? text : "the file is damaged";
}

// Skips extensions up to the first image, keeping the transparent colour index of
// its graphic control block. False on a damaged file or one without an image.
bool SeekFirstImage(GifFileType* gif, int& transparentIndex)
{
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) != GIF_ERROR;
        if (record != EXTENSION_RECORD_TYPE)
            return false;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return false;
        GraphicsControlBlock control{};
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 &&
            DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
            transparentIndex = control.TransparentColor;
        while (block)
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return false;
    }
}

// The file order of the rows of an interlaced frame: every 8th from 0, every 8th
// from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(std::size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < height; y += kStep[pass])
            order.push_back(y);
    return order;
}

void DrawRow(const std::vector<GifPixelType>& indices, const ColorMapObject& map,
             int transparentIndex, int left, int y, Bitmap24& picture)
{
    const int width = int(indices.size());
    for (int x = std::max(0, -left); x < width && left + x < picture.Width(); ++x) {
        const int index = indices[std::size_t(x)];
        if (index == transparentIndex)
            continue; // the white background shows through
        // An index past the colour map draws black rather than reading outside it.
        const GifColorType colour =
            index < map.ColorCount ? map.Colors[index] : GifColorType{0, 0, 0};
        picture.SetPixel(left + x, y, {colour.Red, colour.Green, colour.Blue});
    }
}

std::string DrawFirstFrame(GifFileType* gif, int transparentIndex, Bitmap24& picture)
{
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors || map->ColorCount <= 0)
        return "it has no colour table";
    if (frame.Width <= 0 || frame.Height <= 0 ||
        !Bitmap24::SizeIsAllowed(frame.Width, frame.Height))
        return "its first image has an invalid size";
    std::vector<GifPixelType> indices(std::size_t(frame.Width));
    for (int row : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, indices.data(), frame.Width) == GIF_ERROR)
            return GifError(gif);
        const int y = frame.Top + row;
        if (y >= 0 && y < picture.Height())
            DrawRow(indices, *map, transparentIndex, frame.Left, y, picture);
    }
    return {};
}

// A screen or frame larger than the file's data could ever fill is a lie that would
// cost gigabytes: it is refused before anything is allocated.
bool DescribableBy(FileBytes bytes, int width, int height)
{
    return std::int64_t{width} * height <= kMostPixelsPerByte * std::int64_t(bytes.size());
}

} // namespace

Decoded DecodeGif(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits)
{
    MemoryInput input{bytes};
    int error = 0;
    GifFile gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif) {
        const char* text = GifErrorString(error);
        return DecodeFailure("GIF", fileName, text ? text : "it is not a GIF file");
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0)
        return DecodeFailure("GIF", fileName, "the picture has no pixels");
    if (!DescribableBy(bytes, gif->SWidth, gif->SHeight))
        return DecodeFailure("GIF", fileName, "the picture is larger than its data can fill");
    int transparentIndex = NO_TRANSPARENT_COLOR;
    if (!SeekFirstImage(gif.get(), transparentIndex))
        return DecodeFailure("GIF", fileName,
                             gif->Error ? GifError(gif.get()) : "it holds no image");
    if (!DescribableBy(bytes, gif->Image.Width, gif->Image.Height))
        return DecodeFailure("GIF", fileName, "its first image is larger than its data can fill");
    if (!ReserveDecode(gif->SWidth, gif->SHeight, limits, PictureBytes(gif->SWidth, gif->SHeight)))
        return DecodeFailure("GIF", fileName, "the picture is too large");
    Bitmap24 picture(gif->SWidth, gif->SHeight);
    if (std::string reason = DrawFirstFrame(gif.get(), transparentIndex, picture); !reason.empty())
        return DecodeFailure("GIF", fileName, reason);
    return {std::move(picture), {}};
}
