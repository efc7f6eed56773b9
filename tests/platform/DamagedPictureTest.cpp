// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged, cut and lying files of every picture format: none may crash or hang the
// reader, each must fail with a message that names the file (or the program's own
// text for BMP) and leave the target picture exactly as it was.
#include "PictureFile.h"

#include "HostilePictures.h"
#include "TempFolder.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <zlib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The BMP reader's fixed text for any refused file. It does not contain the path, so ExpectRefused
// compares it whole for ".bmp" and searches for the path for every other format.
constexpr const char* kBmpError = "Wrong bitmap format of: filename";

// A temporary stream opens the file, truncating any earlier file of the same name, writes and
// closes within this one statement, so the bytes are on disk before the caller loads them.
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector
    // instead of an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

// A 24 x 16 picture in which all three channels vary. The first rises by 10 per column (0 to 230),
// the second by 15 per row (0 to 225), and the third alternates 0 and 255 like a checkerboard,
// e.g. (3, 2) gives {30, 30, 255}. Every value stays below 256, so no cast wraps.
Bitmap24 Stripes()
{
    Bitmap24 picture(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            picture.SetPixel(
                x, y,
                {std::uint8_t(x * 10), std::uint8_t(y * 15), std::uint8_t((x + y) % 2 * 255)});
    return picture;
}

// Encodes Stripes with Qt's writer for the named format into an in-memory buffer and copies the
// bytes out of the QByteArray it filled.
Bytes QtWritten(const char* format)
{
    Bitmap24 picture = Stripes();
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    picture.WrapAsImage().save(&buffer, format);
    return Bytes(data.begin(), data.end());
}

// Runs one of the program's savers on a file in a fresh temporary folder, expects the text it
// returns to be empty, and reads the file back before the folder is removed at the end of scope.
Bytes SavedWith(const std::function<std::string(const std::string&)>& save)
{
    TempFolder folder;
    EXPECT_EQ(save(folder.File("picture")), "");
    return ReadFile(folder.File("picture"));
}

// The giflib write callback. UserData carries the vector given to EGifOpen, each chunk is appended
// to it, and returning the full length reports every byte as written.
int AppendGifWrite(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Builds a 24 x 16 GIF entirely in memory with a four-colour map. (x * y + x) % 4 keeps every
// pixel index inside that map, e.g. x = 3, y = 2 gives 9 % 4 = 1.
Bytes GifFile()
{
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifWrite, &error);
    GifColorType colours[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifPutScreenDesc(gif, 24, 16, 2, 0, map);
    EGifPutImageDesc(gif, 0, 0, 24, 16, false, nullptr);
    for (int y = 0; y < 16; ++y) {
        GifPixelType line[24];
        for (int x = 0; x < 24; ++x)
            line[x] = GifPixelType((x * y + x) % 4);
        EGifPutLine(gif, line, 24);
    }
    // Closing writes the end of the stream into `out` and releases the handle, so `out` is
    // complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// A placeable metafile, 100 x 100 units at 96 per inch, with one red rectangle.
const Bytes kWmfFile = {
    0xD7, 0xCD, 0xC6, 0x9A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x60, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x71, 0x57, 0x01, 0x00, 0x09, 0x00, 0x00, 0x03, 0x34, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0B, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x0C, 0x02, 0x64, 0x00, 0x64, 0x00, 0x07, 0x00, 0x00, 0x00,
    0xFC, 0x02, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x2D, 0x01,
    0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0xFA, 0x02, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x2D, 0x01, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x1B, 0x04,
    0x64, 0x00, 0x32, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00,
};

// Stores the low `count` bytes of value, most significant first, e.g. 100000 with count 4 gives 00
// 01 86 A0. It does no bounds check, so at + count must lie within bytes.
void PutBigEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * (count - 1 - i)));
}

// Stores least significant byte first: 100000 with count 4 gives A0 86 01 00.
void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// Returns the offset of the first occurrence of pattern, or bytes.size() when it does not occur.
std::size_t Find(const Bytes& bytes, std::initializer_list<std::uint8_t> pattern)
{
    return std::size_t(std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) -
                       bytes.begin());
}

// Each format's file with a header that declares an enormous picture, all else intact.
Bytes BmpClaiming100000Square(Bytes bytes)
{
    // The BMP info header holds the width at 18 and the height at 22, both little-endian.
    PutLittleEndian(bytes, 18, 100000, 4);
    PutLittleEndian(bytes, 22, 100000, 4);
    return bytes;
}

Bytes PngClaiming100000Square(Bytes bytes)
{
    // The PNG IHDR chunk holds the width at 16 and the height at 20, big-endian. Its CRC at 29
    // covers the chunk type and 13 data bytes, which is 17 bytes from offset 12.
    PutBigEndian(bytes, 16, 100000, 4);
    PutBigEndian(bytes, 20, 100000, 4);
    // A correct checksum, so that only the size can be the reason for refusing it.
    PutBigEndian(bytes, 29, std::uint32_t(crc32(0, bytes.data() + 12, 17)), 4);
    return bytes;
}

Bytes GifClaimingLargestScreen(Bytes bytes)
{
    // The GIF logical screen width sits at 6 and the height at 8, little-endian. 65535 is the
    // largest value a 16-bit field holds.
    PutLittleEndian(bytes, 6, 65535, 2);
    PutLittleEndian(bytes, 8, 65535, 2);
    return bytes;
}

Bytes JpegClaimingLargestFrame(Bytes bytes)
{
    // The first FF C0 starts the baseline frame header. After its 2-byte length and 1-byte
    // precision, the height sits at +5 and the width at +7, both big-endian.
    const std::size_t frame = Find(bytes, {0xFF, 0xC0});
    PutBigEndian(bytes, frame + 5, 65535, 2);
    PutBigEndian(bytes, frame + 7, 65535, 2);
    return bytes;
}

// Icon sizes in the directory stop at 256, so the lie is in the size of the data.
Bytes IcoClaimingHugeData(Bytes bytes)
{
    // The first directory entry follows the 6-byte icon header, and its data size field lies 8
    // bytes into that entry, hence offset 14.
    PutLittleEndian(bytes, 14, 0x7FFFFFFF, 4);
    return bytes;
}

Bytes WmfClaimingHugeFrame(Bytes bytes)
{
    PutLittleEndian(bytes, 10, 32767, 2); // right
    PutLittleEndian(bytes, 12, 32767, 2); // bottom
    PutLittleEndian(bytes, 14, 1, 2);     // one unit per inch
    // The placeable header's checksum is the XOR of its first ten little-endian 16-bit words
    // (bytes 0 to 19). It is recomputed so that only the frame makes the file wrong.
    std::uint16_t checksum = 0;
    for (std::size_t i = 0; i < 20; i += 2)
        checksum ^= std::uint16_t(bytes[i] | bytes[i + 1] << 8);
    PutLittleEndian(bytes, 20, checksum, 2);
    return bytes;
}

// One format under test: its extension, a file that loads, and a function that returns a copy of a
// given file whose header declares an oversized picture.
struct Format {
    const char* extension;
    Bytes good;
    std::function<Bytes(Bytes)> claimHugeSize;
};

// Built afresh on each call. BMP and JPEG come from the program's own savers, PNG and ICO from Qt,
// GIF from giflib, and WMF from the fixed bytes above.
std::vector<Format> Formats()
{
    return {
        {".bmp", SavedWith([](const std::string& p) { return SaveBmp(Stripes(), p); }),
         BmpClaiming100000Square},
        {".jpg", SavedWith([](const std::string& p) { return SaveJpeg(Stripes(), p, 90); }),
         JpegClaimingLargestFrame},
        {".png", QtWritten("PNG"), PngClaiming100000Square},
        {".gif", GifFile(), GifClaimingLargestScreen},
        {".ico", QtWritten("ICO"), IcoClaimingHugeData},
        {".wmf", kWmfFile, WmfClaimingHugeFrame},
    };
}

Bytes FirstBytes(const Bytes& bytes, std::size_t count)
{
    // count must not exceed bytes.size().
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(count));
}

// Inverts every bit of each listed byte in a copy, e.g. 0x42 becomes 0xBD. Every offset must lie
// inside bytes.
Bytes Flipped(Bytes bytes, std::initializer_list<std::size_t> offsets)
{
    for (std::size_t at : offsets)
        bytes[at] ^= 0xFF;
    return bytes;
}

// Every load target starts with this 3 x 2 picture, and a refused load must leave it exactly as it
// is.
const Bitmap24 kUntouched(3, 2, Rgb8{1, 2, 3});

// Loads `bytes` as a file of `extension` into a picture that already holds something.
PictureLoad LoadInto(const TempFolder& folder, const std::string& extension, const Bytes& bytes,
                     Bitmap24& target)
{
    // For a given extension every call writes the same name, so each case replaces the previous
    // one's file, and ExpectRefused rebuilds this same path to look for it in the message.
    const std::string path = folder.File("damaged" + extension);
    WriteFile(path, bytes);
    // The target is reset here, not by the caller, so every load starts from kUntouched whatever
    // an earlier case did to it.
    target = kUntouched;
    return LoadAnyFile(path, target);
}

void ExpectRefused(const PictureLoad& load, const Bitmap24& target, const std::string& extension,
                   const std::string& path)
{
    EXPECT_EQ(load.status, PictureLoad::Status::Failed);
    if (extension == ".bmp")
        EXPECT_EQ(load.error, kBmpError);
    else
        EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
    EXPECT_EQ(target, kUntouched);
}

// Proves the fixtures themselves load, so the refusals below come from the damage and not from a
// bad fixture. A WMF that this build cannot read at all is skipped by its error text.
TEST(DamagedPicture, GoodFixturesLoad)
{
    TempFolder folder;
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.extension);
        Bitmap24 target;
        const PictureLoad load = LoadInto(folder, format.extension, format.good, target);
        if (std::string(format.extension) == ".wmf" &&
            load.error.find("not supported by this build") != std::string::npos)
            continue;
        EXPECT_TRUE(load.Loaded()) << load.error;
    }
}

TEST(DamagedPicture, EveryFormatRefusesBrokenFilesAndKeepsThePicture)
{
    TempFolder folder;
    for (const Format& format : Formats()) {
        const Bytes& good = format.good;
        // Six damages per format: no bytes, cut after the signature, cut inside the header, cut
        // halfway, the first two signature bytes inverted, and the format's own oversized header.
        const struct {
            const char* name;
            Bytes bytes;
        } damages[] = {
            {"empty", {}},
            {"first 8 bytes", FirstBytes(good, 8)},
            {"first 30 bytes", FirstBytes(good, 30)},
            {"first half", FirstBytes(good, good.size() / 2)},
            {"signature flipped", Flipped(good, {0, 1})},
            {"huge declared size", format.claimHugeSize(good)},
        };
        for (const auto& damage : damages) {
            SCOPED_TRACE(std::string(format.extension) + ", " + damage.name);
            Bitmap24 target;
            const PictureLoad load = LoadInto(folder, format.extension, damage.bytes, target);
            ExpectRefused(load, target, format.extension,
                          folder.File(std::string("damaged") + format.extension));
        }
    }
}

// libwmf would take such frames at face value and can then draw for minutes.
TEST(DamagedPicture, MetafilesWithoutAValidFrameFail)
{
    // Each case overwrites one 16-bit header field of the good metafile. Read as a signed 16-bit
    // value, 0xFF00 is -256, so the right edge lies left of zero.
    TempFolder folder;
    const struct {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
    } cases[] = {
        {"zero units per inch", 14, 0},
        {"right edge left of the left edge", 10, 0xFF00},
        {"empty height", 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = kWmfFile;
        PutLittleEndian(bytes, c.offset, c.value, 2);
        Bitmap24 target;
        const PictureLoad load = LoadInto(folder, ".wmf", bytes, target);
        ExpectRefused(load, target, ".wmf", folder.File("damaged.wmf"));
    }
}

// Small files that declare gigabytes of pixels, or draw for minutes: each is refused
// (or, for the drawing, finished) within seconds, and no reader announces more than
// a few megabytes before it gives up.
TEST(DamagedPicture, HostileFilesCostNeitherMemoryNorTime)
{
    TempFolder folder;
    const struct {
        const char* name;
        const char* extension;
        hostile::Bytes bytes;
        bool mayLoad; // a drawing finished within the bounds is a good result too
    } cases[] = {
        {"49 KB JPEG of 32768 x 32768", ".jpg", hostile::JpegClaiming32768Square(), false},
        {"29-byte GIF of 32768 x 32768", ".gif", hostile::GifOf29BytesClaiming32768Square(), false},
        {"118-byte WMF drawing with a huge pen", ".wmf", hostile::WmfOf118BytesDrawingForMinutes(),
         true},
    };
    // 16 << 20 is 16,777,216 bytes.
    constexpr std::size_t kFewMegabytes = 16 << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(std::string("hostile") + c.extension);
        WriteFile(path, c.bytes);
        std::size_t announced = 0;
        DecodeLimits limits;
        // Records only the largest single announced allocation, not their total.
        limits.beforeAllocation = [&](std::size_t bytes) {
            announced = std::max(announced, bytes);
        };
        Bitmap24 target = kUntouched;
        const auto start = std::chrono::steady_clock::now();
        const PictureLoad load = LoadAnyFile(path, target, limits);
        // The 20-second bound covers the whole load, from opening the file to returning.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_LE(announced, kFewMegabytes);
        // Only the WMF case may pass by loading. Any other outcome must be a refusal that keeps
        // the target.
        if (!(c.mayLoad && load.Loaded()))
            ExpectRefused(load, target, c.extension, path);
    }
}

// A reader that runs out of memory fails like a damaged file.
TEST(DamagedPicture, RunningOutOfMemoryFailsTheLoad)
{
    TempFolder folder;
    const std::string path = folder.File("picture.bmp");
    ASSERT_EQ(SaveBmp(Stripes(), path), "");
    DecodeLimits limits;
    // Every announced allocation throws, so the first allocation the BMP reader announces fails
    // and the load has to turn std::bad_alloc into a failed status.
    limits.beforeAllocation = [](std::size_t) { throw std::bad_alloc(); };
    Bitmap24 target = kUntouched;
    const PictureLoad load = LoadAnyFile(path, target, limits);
    EXPECT_EQ(load.status, PictureLoad::Status::Failed);
    EXPECT_NE(load.error.find("not enough memory"), std::string::npos) << load.error;
    EXPECT_EQ(target, kUntouched);
}

TEST(DamagedPicture, MissingFilesFailNamingTheFile)
{
    TempFolder folder;
    // Both .jpg and .jpeg are covered, so either extension reaches a reader that names the missing
    // file.
    for (const char* extension : {".bmp", ".gif", ".wmf", ".ico", ".png", ".jpg", ".jpeg"}) {
        SCOPED_TRACE(extension);
        const std::string path = folder.File(std::string("missing") + extension);
        Bitmap24 target = kUntouched;
        const PictureLoad load = LoadAnyFile(path, target);
        EXPECT_EQ(load.status, PictureLoad::Status::Failed);
        EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
        EXPECT_EQ(target, kUntouched);
    }
}

TEST(DamagedPicture, AFolderNamedLikeAPictureFails)
{
    TempFolder folder;
    // A directory that carries a picture's extension. Only the status and the untouched target are
    // checked, not the message.
    std::filesystem::create_directory(folder.File("folder.png"));
    Bitmap24 target = kUntouched;
    const PictureLoad load = LoadAnyFile(folder.File("folder.png"), target);
    EXPECT_EQ(load.status, PictureLoad::Status::Failed);
    EXPECT_EQ(target, kUntouched);
}

// Every single byte inverted in turn: whatever the reader makes of it, it must not
// crash, and a failure must leave the picture alone.
TEST(DamagedPicture, SurvivesEveryFlippedByte)
{
    TempFolder folder;
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.extension);
        // Limits each format to about 400 loads: a 2000-byte file gives step 5 and flips bytes 0,
        // 5, …, 1995, while files under 800 bytes get step 1 and every byte is flipped.
        const std::size_t step = std::max<std::size_t>(1, format.good.size() / 400);
        for (std::size_t at = 0; at < format.good.size(); at += step) {
            Bitmap24 target;
            const PictureLoad load =
                LoadInto(folder, format.extension, Flipped(format.good, {at}), target);
            // A flip that still decodes is accepted, since many bytes are pixel data. Only
            // failures are checked.
            if (load.Loaded())
                continue;
            // ASSERT ends the test at the first bad offset, and the streamed text names that byte.
            ASSERT_EQ(load.status, PictureLoad::Status::Failed) << "byte " << at;
            ASSERT_FALSE(load.error.empty()) << "byte " << at;
            ASSERT_EQ(target, kUntouched) << "byte " << at;
        }
    }
}

} // namespace
