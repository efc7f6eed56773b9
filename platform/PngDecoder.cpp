// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

#include <cstring>
#include <vector>

#include <png.h>

namespace {

// Deflate turns one bit into at most 258 bytes, so no file can hold more than this
// many pixel bytes per byte of its own; a header claiming more lies about its size.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Holds the libpng structs, the input with the read position used by ReadFromMemory, and the
// message JumpBack leaves. Its destructor frees both structs when DecodePng returns, on success
// and on failure alike.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FileBytes bytes;
    std::size_t position = 0;
    std::string message;

    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// This is libpng's error callback and must not return. It stores the message, then jumps back to
// the setjmp in DecodeInto, which returns that message.
[[noreturn]] void JumpBack(png_structp png, png_const_charp message)
{
    static_cast<PngReader*>(png_get_error_ptr(png))->message = message;
    png_longjmp(png, 1);
}

// Warnings are dropped and decoding goes on.
void IgnoreWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep target, png_size_t length)
{
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    // The remaining count is compared instead of adding to `position`, so the sum cannot overflow,
    // and `position` never passes the end of the input.
    if (length > reader->bytes.size() - reader->position)
        png_error(png, "the file ends early");
    std::memcpy(target, reader->bytes.data() + reader->position, length);
    reader->position += length;
}

// Every colour type and depth becomes 8-bit B,G,R,A.
void RequestBgra(png_structp png, png_infop info)
{
    // Expansion turns palettes, low-depth grey and tRNS into 8-bit samples with alpha. scale_16
    // reduces 16-bit samples to 8 bits.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // The opaque filler is added only when neither the colour type nor a tRNS chunk supplies
    // alpha, so each pixel ends with exactly one alpha byte.
    if (!(png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) &&
        !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
}

// For example, a black sample with alpha 128 becomes (0 + 255 * 127 + 127) / 255 = 127.
void BgraRowOverWhite(const std::uint8_t* bgra, std::uint8_t* bgr, int width)
{
    for (int x = 0; x < width; ++x, bgra += 4, bgr += 3)
        for (int c = 0; c < 3; ++c)
            bgr[c] = OverWhite(bgra[c], bgra[3]);
}

std::string CheckDeclaredSize(png_structp png, png_infop info, std::size_t fileBytes,
                              const DecodeLimits& limits)
{
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    if (!Bitmap24::SizeIsAllowed(width, height) || std::int64_t{width} * height > limits.maxPixels)
        return "the picture is too large";
    const std::uint64_t pixelBytes =
        std::uint64_t(png_get_rowbytes(png, info)) * std::uint64_t(height);
    // This uses the row bytes as stored, before any transform. For example, 10000 x 10000 RGBA at
    // 8 bits gives 400000000 bytes, and 400000000 / 1032 = 387596, so a smaller file is refused
    // before anything is allocated.
    if (pixelBytes / kMaxDeflateRatio > fileBytes)
        return "the file is too small for the size it declares";
    return {};
}

std::string DecodeInto(PngReader& reader, const DecodeLimits& limits, Bitmap24& picture,
                       std::vector<std::uint8_t>& rows)
{
    png_structp png = reader.png;
    png_infop info = reader.info;
    // Errors from libpng jump back here. The picture and row buffers belong to the caller, so they
    // are freed normally after such a jump.
    if (setjmp(png_jmpbuf(png)))
        return reader.message;
    png_set_read_fn(png, &reader, ReadFromMemory);
    // Makes png_read_info itself reject a width or height above kMaxSide.
    png_set_user_limits(png, Bitmap24::kMaxSide, Bitmap24::kMaxSide);
    png_read_info(png, info);
    if (std::string error = CheckDeclaredSize(png, info, reader.bytes.size(), limits);
        !error.empty())
        return error;
    RequestBgra(png, info);
    // Returns 7 for an Adam7-interlaced file and 1 otherwise.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const std::size_t rowBytes = std::size_t(width) * 4;
    // After the transforms, each row must be 4 bytes per pixel; for example, a width of 100 gives
    // 400 bytes.
    if (png_get_rowbytes(png, info) != rowBytes)
        return "unexpected pixel layout";
    // Interlaced passes fill every row bit by bit, so they need all rows at once.
    const std::size_t rowsBytes = rowBytes * std::size_t(passes > 1 ? height : 1);
    // The reservation counts the picture plus the row buffer. For example, a 1000 x 1000
    // interlaced file adds 4000000 bytes, but only 4000 bytes when it is not interlaced.
    if (!ReserveDecode(width, height, limits, PictureBytes(width, height) + rowsBytes))
        return "the picture is too large";
    picture.SetSize(width, height);
    rows.resize(rowsBytes);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = rows.data() + (passes > 1 ? std::size_t(y) * rowBytes : 0);
            png_read_row(png, row, nullptr);
            // Only the last pass completes a row, so that is when the row is blended onto white.
            if (pass == passes - 1)
                BgraRowOverWhite(row, picture.ScanLine(y), width);
        }
    // The chunks after the pixels (text, time) are not needed, so a file cut short
    // after its last pixel still loads.
    return {};
}

} // namespace

Decoded DecodePng(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits)
{
    // The signature is checked before libpng is involved, so a file of another kind gets a plain
    // message.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return DecodeFailure("PNG", fileName, "it is not a PNG file");
    PngReader reader;
    reader.bytes = bytes;
    // `reader` is passed as the error pointer, which JumpBack uses to store its message.
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, JumpBack, IgnoreWarning);
    if (reader.png)
        reader.info = png_create_info_struct(reader.png);
    // `info` stays null when `png` could not be created, so this one test covers both failures.
    if (!reader.info)
        return DecodeFailure("PNG", fileName, "out of memory");
    Bitmap24 picture;
    std::vector<std::uint8_t> rows;
    if (std::string error = DecodeInto(reader, limits, picture, rows); !error.empty())
        return DecodeFailure("PNG", fileName, error);
    return {std::move(picture), {}};
}
