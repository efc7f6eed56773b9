// SPDX-License-Identifier: GPL-3.0-or-later
// Round trips through LoadAnyFile, one format at a time. Every fixture is written by
// the test itself, with the format's own library or by hand, so every expected pixel
// is known by construction.
#include "PictureFile.h"

#include "TempFolder.h"
#include "TestPictures.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Six distinct colours shared by the fixtures; the patterns below pick from them by index.
constexpr Rgb8 kBlack{0, 0, 0};
constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kRed{255, 0, 0};
constexpr Rgb8 kGreen{0, 255, 0};
constexpr Rgb8 kBlue{0, 0, 255};
constexpr Rgb8 kYellow{255, 255, 0};

void WriteFile(const std::string& path, const Bytes& bytes)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before any later read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty range, so a missing file reads as no bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Appends the low `bytes` bytes of value, least significant first, the byte order of BMP and ICO
// headers: Put(out, 0x0102, 2) appends 0x02 then 0x01.
void Put(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// A picture whose pixel (x, y) is colours[(x + 2y) mod n]: neighbours differ, and so do rows.
Bitmap24 Pattern(int width, int height, const std::vector<Rgb8>& colours)
{
    // Pixel (x, y) gets colours[(x + 2y) mod n], so with 6 colours (5, 1) takes index 7 mod 6 = 1.
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, colours[std::size_t(x + 2 * y) % colours.size()]);
    return picture;
}

std::size_t PatternIndex(int x, int y, std::size_t count)
{
    // The same index formula as Pattern, for fixtures that store palette indices rather than
    // colours, so their expected picture is Pattern with the same colours.
    return std::size_t(x + 2 * y) % count;
}

Bitmap24 LoadOrFail(const std::string& path)
{
    // Records a non-fatal failure with the loader's error text; the picture is returned either
    // way, so the caller's comparison then fails too.
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    EXPECT_TRUE(load.Loaded()) << load.error;
    return picture;
}

// Compares each channel within tolerance; an ASSERT in this void helper returns from it at the
// first bad pixel, so one mismatch is reported per call.
void ExpectNear(const Bitmap24& actual, const Bitmap24& expected, int tolerance)
{
    // Sizes are checked first so the pixel loop never reads past either picture.
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x) {
            const Rgb8 a = actual.Pixel(x, y);
            const Rgb8 e = expected.Pixel(x, y);
            ASSERT_TRUE(std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance &&
                        std::abs(a.b - e.b) <= tolerance)
                << "pixel " << x << "," << y << " is " << int(a.r) << "," << int(a.g) << ","
                << int(a.b) << " instead of " << int(e.r) << "," << int(e.g) << "," << int(e.b);
        }
}

// ---------------------------------------------------------------- BMP

struct BmpCase {
    const char* name;
    // The header size field is what tells a reader which of these layouts follows.
    int headerBytes; // 12 (OS/2), 40 or 124
    int bits;
    // MakeBmp knows 0 (plain) and 3 (bit fields, masks written to the file).
    std::uint32_t compression;
    std::vector<std::uint32_t> masks; // red, green, blue for BI_BITFIELDS
    // Written as a negative height, with the first row first.
    bool topDown;
    std::vector<Rgb8> colours;
};

std::uint32_t PackChannel(std::uint8_t value, std::uint32_t mask)
{
    // The field starts at the mask's lowest set bit, and max is its largest value, so mask must be
    // nonzero.
    const int shift = __builtin_ctz(mask);
    const std::uint32_t max = mask >> shift;
    // Rounds to nearest: for mask 0x7C00, shift 10 and max 31, 132 becomes (132 * 31 + 127) / 255
    // = 16, stored as 16 << 10.
    return (value * max + 127) / 255 << shift;
}

Bytes MakeBmp(const BmpCase& c, int width, int height)
{
    // Depths up to 8 bits store palette indices; deeper ones store colour bits.
    const bool indexed = c.bits <= 8;
    // Default masks are 5-5-5 for 16 bits and 8-8-8 otherwise; they pack the pixels and reach the
    // file only when compression is 3.
    const std::vector<std::uint32_t> masks =
        !c.masks.empty() ? c.masks
        : c.bits == 16   ? std::vector<std::uint32_t>{0x7C00, 0x03E0, 0x001F}
                         : std::vector<std::uint32_t>{0xFF0000, 0xFF00, 0xFF};
    // OS/2 palette entries are blue, green, red; Windows ones add a zero fourth byte.
    const int paletteEntryBytes = c.headerBytes == 12 ? 3 : 4;
    // The OS/2 header has no colour count: its palette is always complete.
    std::vector<Rgb8> palette = c.colours;
    if (c.headerBytes == 12)
        palette.resize(std::size_t{1} << c.bits);
    // A 40-byte header with bit fields is followed by three 4-byte masks it does not count; a
    // 124-byte header has room for them inside itself.
    const std::size_t extra = (c.headerBytes == 40 && c.compression == 3) ? 12 : 0;
    const std::size_t paletteBytes = indexed ? palette.size() * std::size_t(paletteEntryBytes) : 0;
    // Pixel data start after the 14-byte file header, the info header, any masks and the palette:
    // the 8-bit OS/2 case gives 14 + 12 + 0 + 256 * 3 = 794.
    const std::size_t offset = 14 + std::size_t(c.headerBytes) + extra + paletteBytes;
    // Rows pad to a multiple of 4 bytes: 13 pixels take (13 + 31) / 32 * 4 = 4 bytes at 1 bit and
    // (312 + 31) / 32 * 4 = 40 at 24 bits.
    const std::size_t rowBytes = (std::size_t(width) * std::size_t(c.bits) + 31) / 32 * 4;
    Bytes out{'B', 'M'};
    // The file size field covers headers, palette and every padded row.
    Put(out, std::uint32_t(offset + rowBytes * std::size_t(height)), 4);
    Put(out, 0, 4);
    Put(out, std::uint32_t(offset), 4);
    Put(out, std::uint32_t(c.headerBytes), 4);
    if (c.headerBytes == 12) {
        Put(out, std::uint32_t(width), 2);
        Put(out, std::uint32_t(height), 2);
        Put(out, 1, 2);
        Put(out, std::uint32_t(c.bits), 2);
    } else {
        Put(out, std::uint32_t(width), 4);
        // The cast keeps the two's complement bits, so a top-down height reads back as negative.
        Put(out, std::uint32_t(c.topDown ? -height : height), 4);
        Put(out, 1, 2);
        Put(out, std::uint32_t(c.bits), 2);
        Put(out, c.compression, 4);
        Put(out, 0, 4);
        Put(out, 0, 4);
        Put(out, 0, 4);
        // The colour count is the real number of colours, 6 in the 4-bit case, so palettes shorter
        // than 2 to the depth are exercised.
        Put(out, indexed ? std::uint32_t(c.colours.size()) : 0, 4);
        Put(out, 0, 4);
        // The masks go right after the 40 fields, which in a 124-byte header is where that header
        // keeps them.
        if (c.compression == 3)
            for (std::uint32_t mask : masks)
                Put(out, mask, 4);
        // Zero-fills the rest of the header up to its declared size, giving a 124-byte header a
        // zero alpha mask and zero later fields.
        out.resize(14 + std::size_t(c.headerBytes) + extra, 0);
    }
    for (const Rgb8& colour : indexed ? palette : std::vector<Rgb8>{}) {
        // Palette entries are stored blue first.
        out.insert(out.end(), {colour.b, colour.g, colour.r});
        if (paletteEntryBytes == 4)
            out.push_back(0);
    }
    for (int row = 0; row < height; ++row) {
        // Unless top-down, the file's first row is the picture's last.
        const int y = c.topDown ? row : height - 1 - row;
        // Starts zeroed, so padding and unused low bits of a partial byte stay 0.
        Bytes line(rowBytes, 0);
        for (int x = 0; x < width; ++x) {
            const std::size_t index = PatternIndex(x, y, c.colours.size());
            const Rgb8 colour = c.colours[index];
            if (indexed) {
                const std::size_t bit = std::size_t(x) * std::size_t(c.bits);
                // Indices fill each byte from its high bits: at 4 bits pixel 1 starts at bit 4,
                // shifted by 8 - 4 - 4 = 0 into the low half. Each index must fit in the depth.
                line[bit / 8] |= std::uint8_t(index << (8 - c.bits - int(bit % 8)));
                continue;
            }
            // At 24 bits r << 16 | g << 8 | b, written least significant first, puts blue, green,
            // red in the file.
            const std::uint32_t pixel =
                c.bits == 24 ? std::uint32_t(colour.r << 16 | colour.g << 8 | colour.b)
                             : PackChannel(colour.r, masks[0]) | PackChannel(colour.g, masks[1]) |
                                   PackChannel(colour.b, masks[2]);
            // Writes the low bits / 8 bytes of the pixel least significant first; a byte no mask
            // uses stays 0.
            for (int i = 0; i < c.bits / 8; ++i)
                line[std::size_t(x) * std::size_t(c.bits / 8) + std::size_t(i)] =
                    std::uint8_t(pixel >> (8 * i));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// Every layout is written at 13 x 5 and must load as the same Pattern. The last case moves red,
// green and blue into the upper three bytes, away from the default positions.
TEST(LoadAnyFile, ReadsEveryBmpLayout)
{
    const std::vector<Rgb8> two{kBlack, kYellow};
    const std::vector<Rgb8> six{kBlack, kWhite, kRed, kGreen, kBlue, kYellow};
    const BmpCase cases[] = {
        {"1 bit", 40, 1, 0, {}, false, two},
        {"1 bit top-down", 40, 1, 0, {}, true, two},
        {"4 bits", 40, 4, 0, {}, false, six},
        {"8 bits, OS/2 header", 12, 8, 0, {}, false, six},
        {"8 bits top-down", 40, 8, 0, {}, true, six},
        {"16 bits 5-5-5", 40, 16, 0, {}, false, six},
        {"16 bits 5-6-5 bit fields", 40, 16, 3, {0xF800, 0x07E0, 0x001F}, true, six},
        {"24 bits", 40, 24, 0, {}, false, six},
        {"24 bits top-down, version 5 header", 124, 24, 0, {}, true, six},
        {"32 bits", 40, 32, 0, {}, false, six},
        {"32 bits bit fields in a version 5 header",
         124,
         32,
         3,
         {0xFF00, 0xFF0000, 0xFF000000},
         false,
         six},
    };
    TempFolder folder;
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 13 columns leave a partial byte and row padding at every depth.
        WriteFile(folder.File("case.bmp"), MakeBmp(c, 13, 5));
        EXPECT_EQ(LoadOrFail(folder.File("case.bmp")), Pattern(13, 5, c.colours));
    }
}

TEST(LoadAnyFile, ScalesNarrowBmpChannelsToFullRange)
{
    // A 5-bit 16 is 16 * 255 / 31 = 131.6, rounded to 132.
    const BmpCase c{"16 bits", 40, 16, 0, {}, false, {Rgb8{132, 0, 255}}};
    TempFolder folder;
    WriteFile(folder.File("mid.bmp"), MakeBmp(c, 2, 2));
    // Pixel (1, 1) takes index 3 mod 1 = 0, the only colour; the stored 16, 0 and 31 must come
    // back as 132, 0 and 255.
    EXPECT_EQ(LoadOrFail(folder.File("mid.bmp")).Pixel(1, 1), (Rgb8{132, 0, 255}));
}

TEST(LoadAnyFile, RefusesRunLengthBmpWithTheBitmapError)
{
    BmpCase c{"8 bits", 40, 8, 0, {}, false, {kRed, kBlue}};
    Bytes bytes = MakeBmp(c, 4, 4);
    // Offset 30 is the low byte of the compression field, 14 bytes of file header plus 16 into the
    // info header; the header now claims run-length data while the rows stay plain.
    bytes[30] = 1; // BI_RLE8
    TempFolder folder;
    WriteFile(folder.File("rle.bmp"), bytes);
    Bitmap24 picture(3, 3, kGreen);
    const PictureLoad load = LoadAnyFile(folder.File("rle.bmp"), picture);
    EXPECT_EQ(load.status, PictureLoad::Status::Failed);
    EXPECT_EQ(load.error, "Wrong bitmap format of: filename");
    // A refused file must leave the caller's picture as it was.
    EXPECT_EQ(picture, Bitmap24(3, 3, kGreen));
}

TEST(SaveBmp, RoundTripsExactly)
{
    TempFolder folder;
    const Bitmap24 picture = Pattern(7, 3, {kRed, kGreen, kBlue, Rgb8{1, 2, 3}});
    ASSERT_EQ(SaveBmp(picture, folder.File("saved.bmp")), "");
    EXPECT_EQ(LoadOrFail(folder.File("saved.bmp")), picture);
    // 54 is 14 + 40 bytes of header, so the file holds 24-bit rows with no palette or masks.
    EXPECT_EQ(ReadFile(folder.File("saved.bmp")).size(),
              54u + 3 * 24); // rows of 21 bytes padded to 24
}

// A 32-bit BMP loads as blue, green, red, alpha per pixel, rows in picture order, whatever the
// file's row order or the byte that holds alpha.
TEST(LoadBmpWithAlpha, KeepsTheAlphaOf32BitFilesOnly)
{
    const std::vector<Rgb8> six{kBlack, kWhite, kRed, kGreen, kBlue, kYellow};
    const struct {
        BmpCase layout;
        std::size_t alphaByte; // of each 4-byte pixel: the bits no colour mask uses
    } cases[] = {
        {{"bottom-up", 40, 32, 0, {}, false, six}, 3},
        {{"top-down", 40, 32, 0, {}, true, six}, 3},
        {{"alpha in the low byte", 124, 32, 3, {0xFF00, 0xFF0000, 0xFF000000}, false, six}, 0},
    };
    // Alpha differs for every pixel, (2, 1) getting 87, so a swapped row or column shows.
    const auto alphaAt = [](int x, int y) { return std::uint8_t(40 * x + 7 * y); };
    constexpr int kWidth = 5, kHeight = 3;
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout.name);
        Bytes bytes = MakeBmp(c.layout, kWidth, kHeight);
        // 32-bit rows need no padding, so pixel data are exactly the last 4 * 5 * 3 = 60 bytes.
        const std::size_t offset = bytes.size() - std::size_t(4 * kWidth * kHeight);
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x) {
                // File row `row` holds picture row y, so alpha is keyed to picture coordinates
                // like the expected colours.
                const int y = c.layout.topDown ? row : kHeight - 1 - row;
                bytes[offset + std::size_t(4 * (row * kWidth + x)) + c.alphaByte] = alphaAt(x, y);
            }
        WriteFile(folder.File("alpha.bmp"), bytes);
        const std::optional<BgraPicture> picture = LoadBmpWithAlpha(folder.File("alpha.bmp"));
        ASSERT_TRUE(picture);
        ASSERT_EQ(picture->width, kWidth);
        ASSERT_EQ(picture->height, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb8 colour = six[PatternIndex(x, y, six.size())];
                const std::uint8_t* p = &picture->pixels[std::size_t(4 * (y * kWidth + x))];
                EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4),
                          (std::vector<std::uint8_t>{colour.b, colour.g, colour.r, alphaAt(x, y)}))
                    << x << "," << y;
            }
    }

    // Anything else is left to LoadAnyFile.
    ASSERT_EQ(SaveBmp(Pattern(3, 2, six), folder.File("plain.bmp")), "");
    // The rejected inputs are a SaveBmp file (24-bit by the size test above), a 32-bit file one
    // byte short, a 32-bit file under a .png name, and no file; each must give no result.
    Bytes truncated = MakeBmp(cases[0].layout, kWidth, kHeight);
    truncated.resize(truncated.size() - 1);
    WriteFile(folder.File("truncated.bmp"), truncated);
    WriteFile(folder.File("alpha.png"), MakeBmp(cases[0].layout, kWidth, kHeight));
    for (const char* name : {"plain.bmp", "truncated.bmp", "alpha.png", "missing.bmp"})
        EXPECT_FALSE(LoadBmpWithAlpha(folder.File(name))) << name;
}

// ---------------------------------------------------------------- PNG

struct PngCase {
    const char* name;
    int colourType;
    int depth;
    bool interlaced;
    // The raw channel values of pixel (x, y) in file order, alpha last.
    std::function<std::vector<unsigned>(int x, int y)> samples;
    // The colour the loader must give that pixel.
    std::function<Rgb8(int x, int y)> expected;
    std::vector<Rgb8> palette;
    // tRNS alpha per palette entry, shorter than the palette when later entries are opaque.
    std::vector<std::uint8_t> paletteAlpha;
    std::vector<unsigned> colourKey; // tRNS of a grey or RGB file
};

void AppendPngWrite(png_structp png, png_bytep data, png_size_t length)
{
    // libpng write callback: appends to the Bytes passed as the io pointer to png_set_write_fn.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Packs a row as PNG stores it: 16-bit samples high byte first, 8-bit as bytes, smaller depths
// from each byte's high bits. At 2 bits, samples 1 and 2 give 0b01100000; a partial last byte is
// padded with zero bits.
Bytes PackPngRow(const PngCase& c, int y, int width)
{
    Bytes row;
    unsigned bitsUsed = 0;
    for (int x = 0; x < width; ++x)
        for (unsigned sample : c.samples(x, y)) {
            if (c.depth == 16) {
                row.insert(row.end(), {std::uint8_t(sample >> 8), std::uint8_t(sample)});
            } else if (c.depth == 8) {
                row.push_back(std::uint8_t(sample));
            } else {
                if (bitsUsed % 8 == 0)
                    row.push_back(0);
                row.back() |= std::uint8_t(sample << (8 - c.depth - int(bitsUsed % 8)));
                bitsUsed += unsigned(c.depth);
            }
        }
    return row;
}

Bytes MakePng(const PngCase& c, int width, int height)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, AppendPngWrite, nullptr);
    // PNG_TRANSFORM_IDENTITY below means the rows must already be packed to this depth and colour
    // type.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), c.depth, c.colourType,
                 c.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Rgb8& colour : c.palette)
        palette.push_back({colour.r, colour.g, colour.b});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    // One key serves both types: grey takes the first value, red the first, blue the last and
    // green the middle of three, so {1, 2, 3} gives red 1, green 2, blue 3.
    png_color_16 key{};
    if (!c.colourKey.empty()) {
        key.gray = png_uint_16(c.colourKey[0]);
        key.red = png_uint_16(c.colourKey[0]);
        key.green = png_uint_16(c.colourKey.back());
        key.blue = png_uint_16(c.colourKey.back());
        if (c.colourKey.size() == 3)
            key.green = png_uint_16(c.colourKey[1]);
    }
    // A tRNS chunk is written only when some transparency was asked for.
    if (!c.paletteAlpha.empty() || !c.colourKey.empty())
        png_set_tRNS(png, info, c.paletteAlpha.empty() ? nullptr : c.paletteAlpha.data(),
                     int(c.paletteAlpha.size()), c.colourKey.empty() ? nullptr : &key);
    std::vector<Bytes> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < height; ++y)
        rows.push_back(PackPngRow(c, y, width));
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Each case is written at 11 x 9 and must load as its expected colours: fully transparent and
// keyed pixels read as white, and partial alpha blends toward white.
TEST(LoadAnyFile, ReadsEveryPngColourTypeAndDepth)
{
    const auto bit = [](int x, int y) { return unsigned((x + y) % 2); };
    // Kept to a byte, so (10, 8) wraps 256 to 0, the same in samples and expected colours.
    const auto level = [](int x, int y) { return std::uint8_t(20 * x + 7 * y); };
    const auto grey = [&](int x, int y) { return Rgb8{level(x, y), level(x, y), level(x, y)}; };
    const auto rgb = [&](int x, int y) {
        return Rgb8{level(x, y), std::uint8_t(255 - level(x, y)), std::uint8_t(x * 9)};
    };
    const PngCase cases[] = {
        {"grey 1 bit",
         PNG_COLOR_TYPE_GRAY,
         1,
         false,
         [&](int x, int y) { return std::vector<unsigned>{bit(x, y)}; },
         [&](int x, int y) { return bit(x, y) ? kWhite : kBlack; },
         {},
         {},
         {}},
        {"grey 8 bits",
         PNG_COLOR_TYPE_GRAY,
         8,
         false,
         [&](int x, int y) { return std::vector<unsigned>{level(x, y)}; },
         grey,
         {},
         {},
         {}},
        // 0x8080 / 65535 * 255 = 128.0
        {"grey 16 bits",
         PNG_COLOR_TYPE_GRAY,
         16,
         false,
         [](int, int) { return std::vector<unsigned>{0x8080}; },
         [](int, int) {
             // Scaled to 8 bits, 0x8080 must give 128 on every channel.
             return Rgb8{128, 128, 128};
         },
         {},
         {},
         {}},
        {"grey with a colour key",
         PNG_COLOR_TYPE_GRAY,
         8,
         false,
         [&](int x, int y) { return std::vector<unsigned>{bit(x, y) ? 30u : 60u}; },
         [&](int x, int y) {
             // Samples of 30 match the key and read as white; 60 stays grey.
             return bit(x, y) ? kWhite : Rgb8{60, 60, 60};
         },
         {},
         {},
         {30}},
        // Alpha 51 leaves 80 % of the white: 255 * 204 / 255 = 204.
        {"grey and alpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         false,
         [&](int x, int y) {
             return std::vector<unsigned>{0, bit(x, y) ? 255u : 51u};
         },
         [&](int x, int y) {
             return bit(x, y) ? kBlack : Rgb8{204, 204, 204};
         },
         {},
         {},
         {}},
        {"RGB 8 bits",
         PNG_COLOR_TYPE_RGB,
         8,
         false,
         [&](int x, int y) {
             const Rgb8 c = rgb(x, y);
             return std::vector<unsigned>{c.r, c.g, c.b};
         },
         rgb,
         {},
         {},
         {}},
        {"RGB 16 bits",
         PNG_COLOR_TYPE_RGB,
         16,
         false,
         [&](int x, int y) {
             const Rgb8 c = rgb(x, y);
             // Times 257 repeats the byte in both halves, 200 becoming 0xC8C8, so the reduction to
             // 8 bits gives back 200.
             return std::vector<unsigned>{c.r * 257u, c.g * 257u, c.b * 257u};
         },
         rgb,
         {},
         {},
         {}},
        {"RGB interlaced",
         PNG_COLOR_TYPE_RGB,
         8,
         true,
         [&](int x, int y) {
             const Rgb8 c = rgb(x, y);
             return std::vector<unsigned>{c.r, c.g, c.b};
         },
         rgb,
         {},
         {},
         {}},
        {"RGB with a colour key",
         PNG_COLOR_TYPE_RGB,
         8,
         false,
         [&](int x, int y) {
             // {1, 2, 4} differs from the key in blue alone, so only a match on all three channels
             // turns a pixel white.
             return bit(x, y) ? std::vector<unsigned>{1, 2, 3} : std::vector<unsigned>{1, 2, 4};
         },
         [&](int x, int y) {
             return bit(x, y) ? kWhite : Rgb8{1, 2, 4};
         },
         {},
         {},
         {1, 2, 3}},
        {"RGBA",
         PNG_COLOR_TYPE_RGBA,
         8,
         false,
         [&](int x, int y) {
             // Alpha 0 reads as white and 255 as the colour itself.
             return std::vector<unsigned>{200, 10, 20, bit(x, y) ? 0u : 255u};
         },
         [&](int x, int y) {
             return bit(x, y) ? kWhite : Rgb8{200, 10, 20};
         },
         {},
         {},
         {}},
        {"RGBA 16 bits interlaced",
         PNG_COLOR_TYPE_RGBA,
         16,
         true,
         [&](int x, int y) {
             // Blue at 16 bits in both alpha extremes, interlaced.
             return std::vector<unsigned>{0, 0, 65535, bit(x, y) ? 0u : 65535u};
         },
         [&](int x, int y) { return bit(x, y) ? kWhite : kBlue; },
         {},
         {},
         {}},
        {"palette 2 bits with a transparent entry",
         PNG_COLOR_TYPE_PALETTE,
         2,
         false,
         [](int x, int y) { return std::vector<unsigned>{unsigned(PatternIndex(x, y, 3))}; },
         [](int x, int y) {
             // Palette entry 0 is blue with alpha 0 and so reads as white; entries 1 and 2 are
             // opaque. Indices 0 to 2 fit in 2 bits.
             return std::vector<Rgb8>{kWhite, kRed, kGreen}[PatternIndex(x, y, 3)];
         },
         {kBlue, kRed, kGreen},
         {0, 255, 255},
         {}},
        {"palette 8 bits",
         PNG_COLOR_TYPE_PALETTE,
         8,
         true,
         [](int x, int y) { return std::vector<unsigned>{unsigned(PatternIndex(x, y, 4))}; },
         [](int x, int y) {
             return std::vector<Rgb8>{kRed, kGreen, kBlue, kYellow}[PatternIndex(x, y, 4)];
         },
         {kRed, kGreen, kBlue, kYellow},
         {},
         {}},
    };
    TempFolder folder;
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        // 11 pixels at 1 or 2 bits end part-way into a byte, and Adam7's 8 x 8 grid leaves partial
        // blocks.
        constexpr int kWidth = 11;
        constexpr int kHeight = 9;
        WriteFile(folder.File("case.png"), MakePng(c, kWidth, kHeight));
        Bitmap24 expected(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                expected.SetPixel(x, y, c.expected(x, y));
        EXPECT_EQ(LoadOrFail(folder.File("case.png")), expected);
    }
}

// ---------------------------------------------------------------- GIF

struct GifFrame {
    // The screen is the picture's size; the frame rectangle may sit inside it or reach past it.
    int screenWidth, screenHeight;
    int left, top, width, height;
    bool interlaced;
    int transparentIndex; // NO_TRANSPARENT_COLOR for none
    // At most 8 colours, matching the 8-entry colour map.
    std::vector<Rgb8> colours;
};

int AppendGifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    // Returning length tells giflib every byte was taken.
    return length;
}

Bytes MakeGif(const GifFrame& f)
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifWrite, &error);
    std::vector<GifColorType> entries;
    for (const Rgb8& c : f.colours)
        entries.push_back({c.r, c.g, c.b});
    // Pads the map to 8 entries, a power of two, matching the 3 bits of colour resolution passed
    // below.
    entries.resize(8, {0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(8, entries.data());
    // Selects GIF89, needed for the graphic control extension that holds transparency.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, f.screenWidth, f.screenHeight, 3, 0, map);
    // The transparent index goes in a 4-byte graphic control extension written before the frame.
    if (f.transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{};
        control.TransparentColor = f.transparentIndex;
        GifByteType block[4];
        EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    // No local colour map, so the frame uses the screen's map.
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, nullptr);
    std::vector<int> order;
    // Interlaced lines are sent in four passes: every 8th from 0, every 8th from 4, every 4th from
    // 2, every 2nd from 1. Height 19 gives 0, 8, 16, 4, 12, 2, 6, 10, 14, 18, then the odd rows.
    for (int pass = 0; pass < (f.interlaced ? 4 : 1); ++pass) {
        const int start = f.interlaced ? std::vector<int>{0, 4, 2, 1}[pass] : 0;
        const int step = f.interlaced ? std::vector<int>{8, 8, 4, 2}[pass] : 1;
        for (int y = start; y < f.height; y += step)
            order.push_back(y);
    }
    for (int y : order) {
        std::vector<GifPixelType> line;
        for (int x = 0; x < f.width; ++x)
            line.push_back(GifPixelType(PatternIndex(x, y, f.colours.size())));
        EGifPutLine(gif, line.data(), f.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// The loaded picture is the whole screen: white outside the frame and at transparent pixels, the
// frame's pattern at its offset, cut at the screen's edges.
TEST(LoadAnyFile, DrawsTheFirstGifFrameOnWhite)
{
    const std::vector<Rgb8> colours{kRed, kGreen, kBlue, kYellow};
    const struct {
        const char* name;
        GifFrame frame;
    } cases[] = {
        {"frame filling the screen", {6, 5, 0, 0, 6, 5, false, NO_TRANSPARENT_COLOR, colours}},
        {"frame at an offset, blue transparent", {9, 7, 2, 1, 5, 4, false, 2, colours}},
        {"interlaced frame", {4, 19, 0, 0, 4, 19, true, NO_TRANSPARENT_COLOR, colours}},
        {"frame reaching past the screen",
         {5, 5, 3, 3, 4, 4, false, NO_TRANSPARENT_COLOR, colours}},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GifFrame& f = c.frame;
        WriteFile(folder.File("case.gif"), MakeGif(f));
        Bitmap24 expected(f.screenWidth, f.screenHeight, kWhite);
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const std::size_t index = PatternIndex(x, y, colours.size());
                // The 4 x 4 frame at (3, 3) on a 5 x 5 screen keeps only its top-left 2 x 2
                // pixels.
                if (int(index) != f.transparentIndex && f.left + x < f.screenWidth &&
                    f.top + y < f.screenHeight)
                    expected.SetPixel(f.left + x, f.top + y, colours[index]);
            }
        EXPECT_EQ(LoadOrFail(folder.File("case.gif")), expected);
    }
}

// ---------------------------------------------------------------- JPEG

// Four flat 16 x 16 quadrants. JPEG keeps their centres within a few levels; only
// the edges blur, through the halved colour resolution.
Bitmap24 Blocks(const std::vector<Rgb8>& colours)
{
    Bitmap24 picture(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            picture.SetPixel(x, y, colours[std::size_t(x / 16 + 2 * (y / 16)) % colours.size()]);
    return picture;
}

// Compares only the 8 x 8 centre of each 16 x 16 quadrant, from 4 to 11, within 4 levels, so
// blurred edges are ignored.
void ExpectSameBlockCentres(const Bitmap24& actual, const Bitmap24& expected)
{
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    for (int y = 4; y < 32; y += 16)
        for (int x = 4; x < 32; x += 16) {
            // Centres are copied into 8 x 8 pictures, so ExpectNear reports positions inside the
            // block.
            Bitmap24 a(8, 8), e(8, 8);
            for (int dy = 0; dy < 8; ++dy)
                for (int dx = 0; dx < 8; ++dx) {
                    a.SetPixel(dx, dy, actual.Pixel(x + dx, y + dy));
                    e.SetPixel(dx, dy, expected.Pixel(x + dx, y + dy));
                }
            ExpectNear(a, e, 4);
        }
}

TEST(SaveJpeg, RoundTripsWithinJpegLoss)
{
    TempFolder folder;
    const Bitmap24 picture = Blocks({Rgb8{200, 30, 40}, Rgb8{20, 90, 220}, Rgb8{250, 250, 10}});
    // Quality 95 keeps the block centres within ExpectSameBlockCentres' tolerance.
    ASSERT_EQ(SaveJpeg(picture, folder.File("saved.jpg"), 95), "");
    ExpectSameBlockCentres(LoadOrFail(folder.File("saved.jpg")), picture);

    // Quality is clamped, and a lower one gives a smaller file.
    ASSERT_EQ(SaveJpeg(Pattern(64, 64, {kRed, kBlue, kWhite}), folder.File("best.jpg"), 500), "");
    ASSERT_EQ(SaveJpeg(Pattern(64, 64, {kRed, kBlue, kWhite}), folder.File("worst.jpg"), -3), "");
    EXPECT_GT(ReadFile(folder.File("best.jpg")).size(), ReadFile(folder.File("worst.jpg")).size());
}

struct LibjpegFile {
    const char* name;
    J_COLOR_SPACE space; // of the samples given to libjpeg
    int components;
    bool ycck; // CMYK stored as YCCK
    // Written with jpeg_simple_progression.
    bool progressive;
    // Whether libjpeg writes an Adobe marker.
    bool adobeMarker;
    std::vector<std::uint8_t> sample; // every pixel's samples
    // The colour every pixel must load as, within 3 levels.
    Rgb8 expected;
};

Bytes MakeJpeg(const LibjpegFile& f)
{
    // Encodes a flat 24 x 16 image: every pixel has the same samples.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer; it is copied out and freed with std::free after the
    // compressor is destroyed.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = 24;
    info.image_height = 16;
    info.input_components = f.components;
    // Must be set before jpeg_set_defaults, which chooses the stored colour space from it.
    info.in_color_space = f.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (f.ycck)
        jpeg_set_colorspace(&info, JCS_YCCK);
    if (f.progressive)
        jpeg_simple_progression(&info);
    // Set after jpeg_set_defaults and jpeg_set_colorspace, which set this flag themselves, so each
    // case decides it.
    info.write_Adobe_marker = f.adobeMarker;
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < 24; ++x)
        row.insert(row.end(), f.sample.begin(), f.sample.end());
    while (info.next_scanline < info.image_height) {
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

TEST(LoadAnyFile, ReadsGreyCmykAndProgressiveJpegAs24Bits)
{
    const LibjpegFile cases[] = {
        {"greyscale", JCS_GRAYSCALE, 1, false, false, false, {100}, Rgb8{100, 100, 100}},
        {"colour progressive", JCS_RGB, 3, false, true, true, {30, 160, 220}, Rgb8{30, 160, 220}},
        {"greyscale progressive", JCS_GRAYSCALE, 1, false, true, false, {180}, Rgb8{180, 180, 180}},
        // Adobe's CMYK is stored inverted, 255 meaning no ink: here full magenta only.
        {"Adobe inverted CMYK",
         JCS_CMYK,
         4,
         false,
         false,
         true,
         {255, 0, 255, 255},
         Rgb8{255, 0, 255}},
        // Full cyan only.
        {"Adobe YCCK progressive",
         JCS_CMYK,
         4,
         true,
         true,
         true,
         {0, 255, 255, 255},
         Rgb8{0, 255, 255}},
        // Without the marker the samples are plain ink amounts: full yellow only.
        {"plain CMYK", JCS_CMYK, 4, false, false, false, {0, 0, 255, 0}, Rgb8{255, 255, 0}},
    };
    TempFolder folder;
    for (const LibjpegFile& f : cases) {
        SCOPED_TRACE(f.name);
        WriteFile(folder.File("case.jpeg"), MakeJpeg(f));
        ExpectNear(LoadOrFail(folder.File("case.jpeg")), Bitmap24(24, 16, f.expected), 3);
    }
}

// A JPEG larger than the caller allows is decoded shrunk by libjpeg to the smallest
// eighth that still covers the size the caller needs; one within the bound always
// decodes whole, whatever the caller needs.
TEST(LoadAnyFile, ShrinksOnlyJpegsPastTheLimitToWhatTheCallerNeeds)
{
    TempFolder folder;
    const std::string path = folder.File("grey.jpg");
    ASSERT_EQ(SaveJpeg(Bitmap24(64, 48, Rgb8{90, 90, 90}), path, 90), "");
    // The file is 64 x 48 = 3072 pixels. Past the limit it shrinks to the smallest n/8 covering
    // the size needed: 36 x 10 needs 5/8, since 4/8 gives only 32 wide, so 40 x 30 = 1200 within
    // 2000. At 8/8 3072 exceeds 1000, so it is refused.
    const struct {
        const char* name;
        std::int64_t maxPixels;
        int neededWidth, neededHeight;
        int width, height; // 0 x 0: refused
    } cases[] = {
        {"within the limit", 64 * 48, 8, 6, 64, 48},
        {"within the limit, nothing needed", 64 * 48, 0, 0, 64, 48},
        {"past the limit, an eighth is enough", 1000, 8, 6, 8, 6},
        {"past the limit, one more pixel needs two eighths", 1000, 9, 6, 16, 12},
        {"past the limit, five eighths", 2000, 36, 10, 40, 30},
        {"past the limit, nothing needed", 1000, 0, 0, 0, 0},
        {"past the limit even at the size needed", 1000, 64, 48, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeLimits limits;
        limits.maxPixels = c.maxPixels;
        limits.neededWidth = c.neededWidth;
        limits.neededHeight = c.neededHeight;
        std::size_t announced = 0;
        // Must announce exactly the bytes of the picture it then allocates, stride times height.
        limits.beforeAllocation = [&](std::size_t bytes) { announced = bytes; };
        Bitmap24 picture;
        const PictureLoad load = LoadAnyFile(path, picture, limits);
        EXPECT_EQ(load.Loaded(), c.width > 0) << load.error;
        EXPECT_EQ(picture.Width(), c.width);
        EXPECT_EQ(picture.Height(), c.height);
        if (c.width > 0) {
            EXPECT_EQ(announced, Bitmap24::StrideFor(c.width) * std::size_t(c.height));
            // Grey 90 must survive scaling within 2 levels.
            EXPECT_NEAR(picture.Pixel(c.width / 2, c.height / 2).g, 90, 2);
        }
    }
}

TEST(SaveJpeg, ReportsEveryPercentOnceInOrder)
{
    TempFolder folder;
    std::vector<int> heard;
    ASSERT_EQ(SaveJpeg(Pattern(40, 300, {kRed, kGreen}), folder.File("progress.jpg"), 80,
                       [&](int percent) {
                           heard.push_back(percent);
                           return true;
                       }),
              "");
    // Every percent from 0 to 100, once each and in order.
    std::vector<int> every(101);
    for (int i = 0; i <= 100; ++i)
        every[std::size_t(i)] = i;
    EXPECT_EQ(heard, every);
}

TEST(SaveJpeg, ACancelledSaveKeepsTheOldFile)
{
    TempFolder folder;
    const std::string path = folder.File("result.jpg");
    ASSERT_EQ(SaveJpeg(Bitmap24(8, 8, kRed), path, 90), "");
    const Bytes old = ReadFile(path);
    // The noise compresses to far more bytes than the encoder's first block before the
    // cancel: what it wrote so far must be freed once, whatever it grew to.
    for (const Bitmap24& picture : {Pattern(40, 300, {kRed, kGreen}), MakeNoise(400, 400)}) {
        SCOPED_TRACE(picture.Width());
        int heard = 0;
        const std::string error = SaveJpeg(picture, path, 80, [&](int percent) {
            ++heard;
            // The callback refuses at 30 and is called for 0 to 30, 31 times, then never again.
            return percent < 30;
        });
        EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
        EXPECT_EQ(heard, 31) << "no progress after the cancel";
        EXPECT_EQ(ReadFile(path), old);
        // Only result.jpg may remain: the cancelled save leaves no temporary file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file left";
    }
}

TEST(SaveJpeg, FailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    const std::string path = folder.File("result.jpg");
    ASSERT_EQ(SaveJpeg(Bitmap24(8, 8, kRed), path, 90), "");
    const Bytes old = ReadFile(path);

    // Saves into a folder that does not exist must fail with an error.
    EXPECT_NE(SaveJpeg(Bitmap24(8, 8, kBlue), folder.File("missing/result.jpg"), 90), "");
    EXPECT_NE(SaveBmp(Bitmap24(8, 8, kBlue), folder.File("missing/result.bmp")), "");

    // A full disk, as a file size limit: the writes fail part-way.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string jpegError =
        SaveJpeg(Pattern(500, 500, {kRed, kGreen, kBlue, kWhite}), path, 100);
    const std::string bmpError = SaveBmp(Pattern(500, 500, {kRed}), path);
    // Limit and handler are restored before any check, so later tests run without them.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    // The JPEG error must name the file it could not write.
    EXPECT_NE(jpegError.find(path), std::string::npos) << jpegError;
    EXPECT_NE(bmpError, "");
    EXPECT_EQ(ReadFile(path), old);
    // Only the old file remains: no temporary files, and no missing/ folder created.
    EXPECT_EQ(std::vector<std::string>{"result.jpg"}, [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        return names;
    }());
}

// ---------------------------------------------------------------- ICO and WMF

Bytes PngOf(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    // Encodes with Qt's PNG writer into memory.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Bytes(data.begin(), data.end());
}

// An icon file holding the given pictures, each stored as a PNG.
Bytes MakeIco(const std::vector<QImage>& images)
{
    // Icon header: reserved 0, type 1 for icons, then the picture count.
    Bytes out;
    Put(out, 0, 2);
    Put(out, 1, 2);
    Put(out, std::uint32_t(images.size()), 2);
    std::vector<Bytes> pngs;
    for (const QImage& image : images)
        pngs.push_back(PngOf(image));
    // The first picture's data start after the 6-byte header and a 16-byte entry per picture.
    std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Each size takes one byte; 256 would be stored as 0.
        out.push_back(std::uint8_t(images[i].width() % 256));
        out.push_back(std::uint8_t(images[i].height() % 256));
        // Colour count and reserved byte, both 0.
        out.insert(out.end(), {0, 0});
        // One plane and 32 bits per pixel.
        Put(out, 1, 2);
        Put(out, 32, 2);
        // Each entry records its PNG's size and offset; offset then moves past it.
        Put(out, std::uint32_t(pngs[i].size()), 4);
        Put(out, offset, 4);
        offset += std::uint32_t(pngs[i].size());
    }
    for (const Bytes& png : pngs)
        out.insert(out.end(), png.begin(), png.end());
    return out;
}

// The 32 x 24 picture must be chosen over the 16 x 16 copies around it, with its transparent top
// row drawn as white.
TEST(LoadAnyFile, ReadsTheLargestIconOnWhite)
{
    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(qRgba(0, 0, 255, 255));
    QImage large(32, 24, QImage::Format_ARGB32);
    large.fill(qRgba(255, 0, 0, 255));
    for (int x = 0; x < 32; ++x)
        large.setPixel(x, 0, qRgba(0, 0, 0, 0)); // top row transparent
    TempFolder folder;
    WriteFile(folder.File("icon.ico"), MakeIco({small, large, small}));
    Bitmap24 expected(32, 24, kRed);
    for (int x = 0; x < 32; ++x)
        expected.SetPixel(x, 0, kWhite);
    EXPECT_EQ(LoadOrFail(folder.File("icon.ico")), expected);
}

TEST(LoadAnyFile, RendersAMetafileOrRefusesItClearly)
{
    TempFolder folder;
    WriteFile(folder.File("drawing.wmf"), MakeWmf({{0, 25, kRed}, {75, 100, kBlue}}));
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(folder.File("drawing.wmf"), picture);
    // A build without metafile support must refuse with this phrase instead of failing another
    // way.
    if (!load.Loaded()) {
        EXPECT_NE(load.error.find("not supported by this build"), std::string::npos) << load.error;
        return;
    }
    ASSERT_EQ(picture.Width(), 100);
    ASSERT_EQ(picture.Height(), 100);
    EXPECT_EQ(picture.Pixel(10, 50), kRed);
    EXPECT_EQ(picture.Pixel(90, 50), kBlue);
    // A pixel the metafile does not draw reads as white.
    EXPECT_EQ(picture.Pixel(50, 50), kWhite); // undrawn

    // LoadWmfOnto takes the background colour, so the undrawn pixel now reads as green while drawn
    // ones stay.
    ASSERT_TRUE(LoadWmfOnto(folder.File("drawing.wmf"), kGreen, picture).Loaded());
    EXPECT_EQ(picture.Pixel(10, 50), kRed);
    EXPECT_EQ(picture.Pixel(90, 50), kBlue);
    EXPECT_EQ(picture.Pixel(50, 50), kGreen);
}

// ---------------------------------------------------------------- dispatch

TEST(LoadAnyFile, ChoosesTheReaderByExtensionWithoutRegardToCase)
{
    // .JPG, .JpEg and .BMP must pick the same readers as their lower-case forms.
    TempFolder folder;
    const Bitmap24 picture = Blocks({kRed, kBlue});
    ASSERT_EQ(SaveJpeg(picture, folder.File("upper.JPG"), 95), "");
    ASSERT_EQ(SaveJpeg(picture, folder.File("mixed.JpEg"), 95), "");
    ASSERT_EQ(SaveBmp(picture, folder.File("upper.BMP")), "");
    ExpectSameBlockCentres(LoadOrFail(folder.File("upper.JPG")), picture);
    ExpectSameBlockCentres(LoadOrFail(folder.File("mixed.JpEg")), picture);
    EXPECT_EQ(LoadOrFail(folder.File("upper.BMP")), picture);
}

// Names whose last extension is not a picture format, or that have none, give NotAPicture with no
// error and leave the target untouched.
TEST(LoadAnyFile, LeavesThePictureAloneForOtherExtensions)
{
    TempFolder folder;
    ASSERT_EQ(SaveBmp(Bitmap24(4, 4, kRed), folder.File("picture.bmp")), "");
    // Valid BMP bytes under a .tif name, so the bytes alone do not choose a reader.
    std::filesystem::copy_file(folder.File("picture.bmp"), folder.File("picture.tif"));
    for (const std::string name :
         {"picture.tif", "picture", "missing.txt", "picture.bmp.bak", ".bmpx"}) {
        SCOPED_TRACE(name);
        Bitmap24 target(2, 2, kGreen);
        const PictureLoad load = LoadAnyFile(folder.File(name), target);
        EXPECT_EQ(load.status, PictureLoad::Status::NotAPicture);
        EXPECT_EQ(load.error, "");
        EXPECT_EQ(target, Bitmap24(2, 2, kGreen));
    }
}

} // namespace
