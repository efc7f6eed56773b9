// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

#include <array>
#include <bit>
#include <optional>

namespace {

// The program's own text for every BMP it cannot read, "filename" included as it is.
constexpr const char* kWrongBitmapFormat = "Wrong bitmap format of: filename";

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kCoreHeaderBytes = 12;
constexpr std::size_t kInfoHeaderBytes = 40;

// Bounds-checked little-endian reads over the file's bytes; the getters themselves do not check,
// so every read must follow a `Has` over its range.
struct Reader {
    FileBytes bytes;
    bool Has(std::size_t offset, std::size_t count) const
    {
        // Written as a subtraction so that a huge offset or count from the file cannot wrap around
        // as offset + count could.
        return offset <= bytes.size() && count <= bytes.size() - offset;
    }
    std::uint32_t U16(std::size_t at) const { return bytes[at] | bytes[at + 1] << 8; }
    std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
};

/// One colour channel of a 16- or 32-bit pixel, as a mask over the pixel's bits.
struct Channel {
    std::uint32_t mask = 0;
    // Scales the masked bits to 0..255 with rounding. For mask 0x7C00: shift 10, 5 bits, max 31; a
    // value of 16 gives (16 x 255 + 15) / 31 = 132 and 31 gives 255. An empty mask gives 0.
    std::uint8_t From(std::uint32_t pixel) const
    {
        if (mask == 0)
            return 0;
        const int shift = std::countr_zero(mask);
        const std::uint64_t max = (std::uint64_t{1} << std::popcount(mask >> shift)) - 1;
        const std::uint64_t value = (pixel & mask) >> shift;
        return std::uint8_t((value * 255 + max / 2) / max);
    }
};

// The headers' facts that decoding needs. Height is stored positive, with its sign kept in
// `topDown`.
struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::array<Channel, 3> channels{}; // red, green, blue
    std::array<Rgb8, 256> palette{};   // entries the file lacks stay black
    std::size_t pixelOffset = 0;
};

bool ReadPalette(const Reader& file, std::size_t at, std::size_t entryBytes, std::uint32_t used,
                 BmpLayout& layout)
{
    // A count of 0, or one past 256, falls back to 2^bitsPerPixel entries. The file must hold all
    // of them, but no more than 256 are stored.
    const std::size_t count =
        used == 0 || used > 256 ? std::size_t{1} << layout.bitsPerPixel : used;
    if (!file.Has(at, count * entryBytes))
        return false;
    for (std::size_t i = 0; i < count && i < layout.palette.size(); ++i) {
        const std::uint8_t* entry = file.bytes.data() + at + i * entryBytes;
        // Palette entries are stored blue, green, red, followed in the 40-byte header's form by a
        // fourth byte that is skipped.
        layout.palette[i] = {entry[2], entry[1], entry[0]};
    }
    return true;
}

bool ReadMasks(const Reader& file, std::uint32_t compression, BmpLayout& layout)
{
    // Without bit fields, 16-bit pixels are 5-5-5 and 32-bit ones carry 8 bits per colour, red
    // highest.
    if (compression == kRgb) {
        layout.channels = layout.bitsPerPixel == 16
                              ? std::array<Channel, 3>{{{0x7C00}, {0x03E0}, {0x001F}}}
                              : std::array<Channel, 3>{{{0xFF0000}, {0x00FF00}, {0x0000FF}}};
        return true;
    }
    // The masks open the larger headers, or follow the 40-byte one: the same place.
    const std::size_t at = kFileHeaderBytes + kInfoHeaderBytes;
    if (!file.Has(at, 12))
        return false;
    layout.channels = {{{file.U32(at)}, {file.U32(at + 4)}, {file.U32(at + 8)}}};
    return true;
}

std::optional<BmpLayout> ReadLayout(const Reader& file)
{
    // The 4 bytes past the file header are the info header's size, read next.
    if (!file.Has(0, kFileHeaderBytes + 4) || file.bytes[0] != 'B' || file.bytes[1] != 'M')
        return std::nullopt;
    BmpLayout layout;
    layout.pixelOffset = file.U32(10);
    const std::size_t headerBytes = file.U32(kFileHeaderBytes);
    const bool core = headerBytes == kCoreHeaderBytes;
    // The whole info header must be in the file, so every field read below, up to offset 49, lies
    // inside it.
    if ((!core && headerBytes < kInfoHeaderBytes) || !file.Has(kFileHeaderBytes, headerBytes))
        return std::nullopt;
    std::int64_t height = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    if (core) {
        // The 12-byte header holds 16-bit unsigned sizes at offsets 18 and 20 and has no
        // compression or colour count.
        layout.width = int(file.U16(18));
        height = file.U16(20);
        layout.bitsPerPixel = int(file.U16(24));
    } else {
        layout.width = std::int32_t(file.U32(18));
        height = std::int32_t(file.U32(22));
        layout.bitsPerPixel = int(file.U16(28));
        compression = file.U32(30);
        coloursUsed = file.U32(46);
    }
    layout.topDown = height < 0;
    height = height < 0 ? -height : height;
    // Width and height are checked before the palette and masks are read.
    if (layout.width <= 0 || height <= 0 || height > Bitmap24::kMaxSide ||
        !Bitmap24::SizeIsAllowed(layout.width, int(height)))
        return std::nullopt;
    layout.height = int(height);
    // The palette follows the info header directly, whatever its size.
    std::size_t paletteAt = kFileHeaderBytes + headerBytes;
    switch (layout.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
        // Core-header palettes use 3 bytes per entry, the others 4.
        if (compression != kRgb || !ReadPalette(file, paletteAt, core ? 3 : 4, coloursUsed, layout))
            return std::nullopt;
        return layout;
    case 16:
    case 32:
        if (compression != kRgb && compression != kBitFields && compression != kAlphaBitFields)
            return std::nullopt;
        if (!ReadMasks(file, compression, layout))
            return std::nullopt;
        return layout;
    case 24:
        if (compression != kRgb)
            return std::nullopt;
        return layout;
    default:
        return std::nullopt; // includes RLE4 and RLE8, which are refused
    }
}

std::uint32_t LittleEndianPixel(const std::uint8_t* p, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

std::size_t RowBytes(const BmpLayout& layout)
{
    // Rows are padded to whole 32-bit words. For example, 3 pixels at 24 bits take 72 bits, which
    // round up to 96, so 12 bytes; 10 pixels at 1 bit take 4 bytes.
    return (std::size_t(layout.width) * std::size_t(layout.bitsPerPixel) + 31) / 32 * 4;
}

void DecodeRow(const std::uint8_t* source, const BmpLayout& layout, std::uint8_t* bgr)
{
    const int bits = layout.bitsPerPixel;
    for (int x = 0; x < layout.width; ++x, bgr += 3) {
        Rgb8 colour;
        if (bits <= 8) {
            const std::size_t bit = std::size_t(x) * std::size_t(bits);
            // Indexed pixels are packed from the high bits down. At 4 bits, pixel 0 is the high
            // nibble (shift 4) and pixel 1 the low one (shift 0).
            const int index = (source[bit / 8] >> (8 - bits - int(bit % 8))) & ((1 << bits) - 1);
            colour = layout.palette[std::size_t(index)];
        } else if (bits == 24) {
            colour = {source[3 * x + 2], source[3 * x + 1], source[3 * x]};
        } else {
            const std::uint32_t pixel =
                LittleEndianPixel(source + std::size_t(x) * std::size_t(bits / 8), bits / 8);
            colour = {layout.channels[0].From(pixel), layout.channels[1].From(pixel),
                      layout.channels[2].From(pixel)};
        }
        bgr[0] = colour.b;
        bgr[1] = colour.g;
        bgr[2] = colour.r;
    }
}

} // namespace

// Decodes in four checks: the headers must parse, every row of pixel data must lie inside the
// file, `ReserveDecode` must accept the size, and only then is the picture allocated. Any refusal
// gives the same fixed text. Rows are stored bottom-up unless the height was negative, so output
// row y reads file row height - 1 - y.
Decoded DecodeBmp(FileBytes bytes, const std::string&, const DecodeLimits& limits)
{
    const Reader file{bytes};
    const std::optional<BmpLayout> layout = ReadLayout(file);
    if (!layout)
        return {{}, kWrongBitmapFormat};
    const std::size_t rowBytes = RowBytes(*layout);
    if (!file.Has(layout->pixelOffset, rowBytes * std::size_t(layout->height)))
        return {{}, kWrongBitmapFormat};
    if (!ReserveDecode(layout->width, layout->height, limits,
                       PictureBytes(layout->width, layout->height)))
        return {{}, kWrongBitmapFormat};
    Bitmap24 picture(layout->width, layout->height);
    for (int y = 0; y < layout->height; ++y) {
        const int fileRow = layout->topDown ? y : layout->height - 1 - y;
        DecodeRow(bytes.data() + layout->pixelOffset + std::size_t(fileRow) * rowBytes, *layout,
                  picture.ScanLine(y));
    }
    return {std::move(picture), {}};
}

// Only 32-bit files are accepted. For them `RowBytes` is width x 4 with no padding, so the output
// holds tightly packed rows of blue, green, red, alpha, top row first.
std::optional<BgraPicture> DecodeBmpWithAlpha(FileBytes bytes)
{
    const Reader file{bytes};
    const std::optional<BmpLayout> layout = ReadLayout(file);
    if (!layout || layout->bitsPerPixel != 32)
        return std::nullopt;
    const std::size_t rowBytes = RowBytes(*layout);
    if (!file.Has(layout->pixelOffset, rowBytes * std::size_t(layout->height)))
        return std::nullopt;
    const auto& [red, green, blue] = layout->channels;
    // The bits no colour uses: the fourth byte of an ordinary file.
    const Channel alpha{~(red.mask | green.mask | blue.mask)};
    BgraPicture picture{layout->width, layout->height, {}};
    picture.pixels.resize(rowBytes * std::size_t(layout->height));
    std::uint8_t* out = picture.pixels.data();
    for (int y = 0; y < layout->height; ++y) {
        const int fileRow = layout->topDown ? y : layout->height - 1 - y;
        const std::uint8_t* in =
            bytes.data() + layout->pixelOffset + std::size_t(fileRow) * rowBytes;
        for (int x = 0; x < layout->width; ++x, in += 4, out += 4) {
            const std::uint32_t pixel = LittleEndianPixel(in, 4);
            out[0] = blue.From(pixel);
            out[1] = green.From(pixel);
            out[2] = red.From(pixel);
            // When the three colours use all 32 bits, no alpha bits remain, and every pixel is
            // made opaque.
            out[3] = alpha.mask != 0 ? alpha.From(pixel) : 255;
        }
    }
    return picture;
}
