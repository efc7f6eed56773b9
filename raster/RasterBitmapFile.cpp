// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterCore.h"

#include "Bitmap24.h"
#include "FileSystem.h"
#include "PictureFile.h"

#include <QIODevice>

#include <bit>
#include <cstring>
#include <vector>

// Pixels are written and read as they lie in memory: blue, green, red, alpha.
static_assert(std::endian::native == std::endian::little);

namespace {

/// BITMAPFILEHEADER, BITMAPINFOHEADER (32 bits per pixel, no compression) and the rows
/// bottom-up; each pixel's fourth byte is its alpha.
std::string EncodeBmp32(const TBitmap32& bitmap)
{
    const std::uint32_t pixelBytes = std::uint32_t(bitmap.Width()) * bitmap.Height() * 4;
    std::string out = BmpFileHeaders(bitmap.Width(), bitmap.Height(), 32, pixelBytes);
    out.reserve(out.size() + pixelBytes);
    for (int y = bitmap.Height() - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(bitmap.ScanLine(y)),
                   std::size_t(bitmap.Width()) * 4);
    return out;
}

/// The pixel `bgra` drawn with its coverage onto the opaque colour `background`, rounded.
TColor32 DrawnOnto(const std::uint8_t* bgra, TColor32 background)
{
    const std::uint32_t a = bgra[3];
    TColor32 result = 0xFF000000;
    for (int channel = 0; channel < 3; ++channel) {
        const std::uint32_t under = (background >> (8 * channel)) & 0xFF;
        result |= ((bgra[channel] * a + under * (255 - a) + 127) / 255) << (8 * channel);
    }
    return result;
}

/// An icon's pixel as drawn onto white, with alpha 255 where drawing it onto red gives the
/// same colour (the icon covers the background there) and 0 elsewhere.
TColor32 IconPixel(const std::uint8_t* bgra)
{
    const TColor32 onWhite = DrawnOnto(bgra, 0xFFFFFFFF);
    return onWhite == DrawnOnto(bgra, 0xFFFF0000) ? onWhite : onWhite & 0x00FFFFFF;
}

/// A metafile drawn onto white, with alpha 255 where drawing it onto red gives the same
/// colour (the drawing covers the background there) and 0 elsewhere. Returns the error,
/// naming the file, empty on success.
std::string LoadMetafileWithAlpha(const std::string& fileName, BgraPicture& picture)
{
    Bitmap24 onWhite;
    Bitmap24 onRed;
    if (PictureLoad load = LoadWmfOnto(fileName, {255, 255, 255}, onWhite); !load.Loaded())
        return load.error;
    if (PictureLoad load = LoadWmfOnto(fileName, {255, 0, 0}, onRed); !load.Loaded())
        return load.error;
    if (onRed.Width() != onWhite.Width() || onRed.Height() != onWhite.Height())
        return "Cannot read the WMF picture " + fileName + ": the drawing could not be rendered";
    picture = {onWhite.Width(), onWhite.Height(), {}};
    picture.pixels.reserve(std::size_t(picture.width) * picture.height * 4);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const Rgb8 colour = onWhite.Pixel(x, y);
            const std::uint8_t alpha = colour == onRed.Pixel(x, y) ? 255 : 0;
            picture.pixels.insert(picture.pixels.end(), {colour.b, colour.g, colour.r, alpha});
        }
    return {};
}

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

/// Reads exactly `bytes` bytes; false when the stream ends first.
bool ReadExactly(QIODevice& stream, void* into, qint64 bytes)
{
    return stream.read(static_cast<char*>(into), bytes) == bytes;
}

} // namespace

std::string TBitmap32::LoadBitmapFile(const std::string& fileName)
{
    const std::string extension = LowerAscii(ExtractFileExt(fileName));
    std::optional<BgraPicture> withAlpha;
    if (extension == ".bmp")
        withAlpha = LoadBmpWithAlpha(fileName);
    else if (extension == ".ico")
        withAlpha = LoadIcoWithAlpha(fileName);
    else if (extension == ".wmf") {
        if (std::string error = LoadMetafileWithAlpha(fileName, withAlpha.emplace());
            !error.empty())
            return error;
    }
    if (withAlpha) {
        BeginUpdate();
        SetSize(withAlpha->width, withAlpha->height);
        if (!Empty()) {
            const std::uint8_t* bgra = withAlpha->pixels.data();
            for (std::size_t i = 0, n = std::size_t(width_) * height_; i < n; ++i, bgra += 4) {
                if (extension == ".ico")
                    PixelData()[i] = IconPixel(bgra);
                else
                    std::memcpy(PixelData() + i, bgra, 4);
            }
        }
        EndUpdate();
        Changed();
        return {};
    }
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(fileName, picture);
    if (load.status == PictureLoad::Status::NotAPicture)
        return "Cannot read the file " + fileName + ": it is not a picture of a known type";
    if (!load.Loaded())
        return load.error;
    Assign(picture);
    return {};
}

std::string TBitmap32::SaveBitmapFile(const std::string& fileName) const
{
    if (Empty())
        return "Cannot write the file " + fileName + ": the picture is empty";
    if (std::uint64_t(width_) * std::uint64_t(height_) * 4 > 0xFFFFFFFFu - kBmpHeadersBytes)
        return "Cannot write the file " + fileName + ": the picture is too large for a BMP file";
    if (!SaveFileAtomically(fileName, EncodeBmp32(*this)))
        return "Cannot write the file " + fileName;
    return {};
}

void TBitmap32::WritePixelData(QIODevice& stream) const
{
    const std::int32_t size[2] = {width_, height_};
    stream.write(reinterpret_cast<const char*>(size), sizeof size);
    if (!Empty())
        stream.write(reinterpret_cast<const char*>(PixelData()),
                     qint64(width_) * height_ * qint64(sizeof(TColor32)));
}

std::string TBitmap32::ReadPixelData(QIODevice& stream)
{
    std::int32_t size[2] = {};
    if (!ReadExactly(stream, size, sizeof size))
        return "The bitmap data is truncated";
    const auto [width, height] = size;
    if (width < 0 || height < 0 ||
        (width > 0 && height > 0 && !Bitmap24::SizeIsAllowed(width, height)))
        return "The bitmap data has an invalid size";
    const qint64 pixelBytes = qint64(width) * height * qint64(sizeof(TColor32));
    // A lying size must not make us allocate what the stream cannot hold.
    if (!stream.isSequential() && stream.bytesAvailable() < pixelBytes)
        return "The bitmap data is truncated";
    std::vector<TColor32> pixels(std::size_t(width) * std::size_t(height));
    if (!ReadExactly(stream, pixels.data(), pixelBytes))
        return "The bitmap data is truncated";
    BeginUpdate();
    SetSize(width, height);
    if (!Empty())
        MoveWords32(pixels.data(), PixelData(), width * height);
    EndUpdate();
    Changed();
    return {};
}

bool TBitmap32::DataIsStored(const TPersistent* ancestor) const
{
    if (!ancestor)
        return !Empty();
    const auto* other = dynamic_cast<const TBitmap32*>(ancestor);
    if (!other)
        return true;
    if (Empty() || other->Empty())
        return Empty() != other->Empty();
    return ClassName() != other->ClassName() || width_ != other->width_ ||
           height_ != other->height_ ||
           std::memcmp(PixelData(), other->PixelData(),
                       std::size_t(width_) * height_ * sizeof(TColor32)) != 0;
}
