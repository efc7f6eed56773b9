// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include "FileSystem.h"
#include "PictureDecoders.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

namespace {

// No picture the program handles comes near this; a larger file is refused before
// anything is read, so that a hostile path (a device, a huge file) cannot exhaust memory.
constexpr long kMaxPictureFileBytes = 512L * 1024 * 1024;

using Decoder = Decoded (*)(FileBytes, const std::string&, const DecodeLimits&);

struct Format {
    const char* extension;
    Decoder decode;
};

// ".jpg" and ".jpeg" share one decoder. The extensions are all distinct, so the order of the
// entries does not change which decoder is picked.
constexpr Format kFormats[] = {
    {".bmp", DecodeBmp}, {".gif", DecodeGif},  {".wmf", DecodeWmf},   {".ico", DecodeIco},
    {".png", DecodePng}, {".jpg", DecodeJpeg}, {".jpeg", DecodeJpeg},
};

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The extension is lowered (ASCII letters only) before the comparison, so the case of the name
// does not matter. A name with no match gives nullopt, which LoadAnyFile turns into NotAPicture.
std::optional<Decoder> DecoderFor(const std::string& fileName)
{
    const std::string extension = LowerAscii(ExtractFileExt(fileName));
    for (const Format& format : kFormats)
        if (extension == format.extension)
            return format.decode;
    return std::nullopt;
}

std::string SystemError(const std::string& what, const std::string& fileName, int error)
{
    return what + " " + fileName + ": " + std::strerror(error);
}

// The deleter of the unique_ptr in ReadPictureFile, so every early return there closes the file.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads the whole file, refusing anything that is not a regular file of bounded size.
std::string ReadPictureFile(const std::string& fileName, std::vector<std::uint8_t>& bytes)
{
    // Passing `ec` keeps status() from throwing. Any failure leaves a status that does not exist,
    // and it is reported as a missing file.
    std::error_code ec;
    const auto status = std::filesystem::status(fileName, ec);
    if (!std::filesystem::exists(status))
        return "Cannot open the file " + fileName + ": it does not exist";
    // A pipe or a device would block or never end.
    if (!std::filesystem::is_regular_file(status))
        return "Cannot open the file " + fileName + ": it is not a regular file";
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
    if (!file)
        return SystemError("Cannot open the file", fileName, errno);
    // The size is found by seeking to the end, and it is checked against kMaxPictureFileBytes
    // before any buffer is sized.
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return SystemError("Cannot read the file", fileName, errno);
    const long size = std::ftell(file.get());
    if (size < 0)
        return SystemError("Cannot read the file", fileName, errno);
    if (size > kMaxPictureFileBytes)
        return "Cannot read the file " + fileName + ": it is too large for a picture";
    std::rewind(file.get());
    bytes.resize(std::size_t(size));
    // A file that shrank after ftell gives a short read and fails. A file that grew is read only
    // up to its first `size` bytes.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return "Cannot read the file " + fileName + ": it changed while it was read";
    return {};
}

std::string SaveAtomically(const std::string& fileName, std::string_view bytes,
                           Durability durability = Durability::Synced)
{
    // errno is cleared first, so a failure that sets no errno gives the plain message rather than
    // the text of an older, unrelated error.
    errno = 0;
    if (SaveFileAtomically(fileName, bytes, durability))
        return {};
    const int error = errno;
    if (error == 0)
        return "Cannot write the file " + fileName;
    return SystemError("Cannot write the file", fileName, error);
}

// Writes the low byte first, as BMP fields are stored.
void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// Bitmap24 rows already have the BMP row layout (B,G,R, padded to 4 bytes).
std::string EncodeBmp(const Bitmap24& picture, int dotsPerInch)
{
    // pixelBytes is narrowed to 32 bits here. SaveBmp refuses pictures whose rows would not fit,
    // together with the headers, in the file-size field.
    const std::size_t rowBytes = Bitmap24::StrideFor(picture.Width());
    const std::uint32_t pixelBytes = std::uint32_t(rowBytes * std::size_t(picture.Height()));
    std::string out =
        BmpFileHeaders(picture.Width(), picture.Height(), 24, pixelBytes, dotsPerInch);
    out.reserve(out.size() + pixelBytes);
    // The height in the header is positive, which means the last row is stored first, so the rows
    // are written from the bottom up.
    for (int y = picture.Height() - 1; y >= 0; --y)
        out.append(reinterpret_cast<const char*>(picture.ScanLine(y)), rowBytes);
    return out;
}

} // namespace

// The DPI is clamped to 1..65535 before it is multiplied by 10000, which keeps the product within
// int. Adding 127 before dividing by 254 rounds to the nearest value, so 300 dpi gives (3000000 +
// 127) / 254 = 11811.
std::string BmpFileHeaders(int width, int height, int bitsPerPixel, std::uint32_t pixelBytes,
                           int dotsPerInch)
{
    // Pixels per metre, rounded: 72 dpi are 2835.
    const std::uint32_t perMetre = std::uint32_t(
        (std::clamp(dotsPerInch > 0 ? dotsPerInch : 72, 1, 0xFFFF) * 10000 + 127) / 254);
    std::string out = "BM";
    // The file-size field is the 54 header bytes plus the pixels. The next four bytes are reserved
    // and stay 0.
    AppendLittleEndian(out, kBmpHeadersBytes + pixelBytes, 4);
    AppendLittleEndian(out, 0, 4);
    // The pixels start right after the two headers. 40 is the size of the information header.
    AppendLittleEndian(out, kBmpHeadersBytes, 4);
    AppendLittleEndian(out, 40, 4);
    AppendLittleEndian(out, std::uint32_t(width), 4);
    AppendLittleEndian(out, std::uint32_t(height), 4); // positive: rows bottom-up
    AppendLittleEndian(out, 1, 2);                     // planes
    AppendLittleEndian(out, std::uint32_t(bitsPerPixel), 2);
    AppendLittleEndian(out, 0, 4); // no compression
    AppendLittleEndian(out, pixelBytes, 4);
    AppendLittleEndian(out, perMetre, 4);
    AppendLittleEndian(out, perMetre, 4);
    // The number of palette colours and of important colours are both 0, since there is no
    // palette.
    AppendLittleEndian(out, 0, 4);
    AppendLittleEndian(out, 0, 4);
    return out;
}

bool ReserveDecode(int width, int height, const DecodeLimits& limits, std::size_t bytes)
{
    // The product is taken in 64 bits because, for example, 50000 x 50000 = 2.5e9 would overflow
    // an int.
    if (!Bitmap24::SizeIsAllowed(width, height) || std::int64_t{width} * height > limits.maxPixels)
        return false;
    // The announcement comes only after both checks pass, so beforeAllocation never hears about
    // memory that will not be taken.
    if (limits.beforeAllocation)
        limits.beforeAllocation(bytes);
    return true;
}

// The picture part is left empty, so Failed() depends only on the error text.
Decoded DecodeFailure(const char* format, const std::string& fileName, const std::string& reason)
{
    return {{}, std::string("Cannot read the ") + format + " picture " + fileName + ": " + reason};
}

namespace {

// Reads the file and decodes its bytes with `decode`, which names the file in its errors.
PictureLoad ReadAndDecode(const std::string& fileName, Bitmap24& picture,
                          const std::function<Decoded(FileBytes)>& decode)
{
    std::vector<std::uint8_t> bytes;
    if (std::string error = ReadPictureFile(fileName, bytes); !error.empty())
        return {PictureLoad::Status::Failed, std::move(error)};
    Decoded decoded;
    // An allocation the decoder cannot make is reported like a damaged file rather than ending the
    // process.
    try {
        decoded = decode(bytes);
    } catch (const std::bad_alloc&) {
        return {PictureLoad::Status::Failed,
                "Cannot read the picture " + fileName + ": there is not enough memory for it"};
    }
    if (decoded.Failed())
        return {PictureLoad::Status::Failed, std::move(decoded.error)};
    // The target is assigned only after a successful decode, so on any failure it keeps what it
    // held before.
    picture = std::move(decoded.picture);
    return {PictureLoad::Status::Loaded, {}};
}

} // namespace

PictureLoad LoadAnyFile(const std::string& fileName, Bitmap24& picture, const DecodeLimits& limits)
{
    const std::optional<Decoder> decode = DecoderFor(fileName);
    if (!decode)
        return {PictureLoad::Status::NotAPicture, {}};
    // The lambda captures `decode`, `fileName` and `limits` by reference. This is sound because
    // ReadAndDecode calls it before returning.
    return ReadAndDecode(fileName, picture,
                         [&](FileBytes bytes) { return (*decode)(bytes, fileName, limits); });
}

PictureLoad LoadWmfOnto(const std::string& fileName, Rgb8 background, Bitmap24& picture)
{
    return ReadAndDecode(fileName, picture, [&](FileBytes bytes) {
        // The extension is not checked here, and the default DecodeLimits apply.
        return DecodeWmfOnto(bytes, fileName, {}, background);
    });
}

namespace {

// The file's picture with its alpha, when its extension is `extension`.
std::optional<BgraPicture> LoadWithAlpha(const std::string& fileName, std::string_view extension,
                                         std::optional<BgraPicture> (*decode)(FileBytes))
{
    std::vector<std::uint8_t> bytes;
    // A name with another extension, or a file that cannot be read, gives nullopt with the reason
    // dropped. LoadAnyFile can then report the reason.
    if (LowerAscii(ExtractFileExt(fileName)) != extension ||
        !ReadPictureFile(fileName, bytes).empty())
        return std::nullopt;
    return decode(bytes);
}

} // namespace

std::optional<BgraPicture> LoadBmpWithAlpha(const std::string& fileName)
{
    return LoadWithAlpha(fileName, ".bmp", DecodeBmpWithAlpha);
}

std::optional<BgraPicture> LoadIcoWithAlpha(const std::string& fileName)
{
    return LoadWithAlpha(fileName, ".ico", DecodeIcoWithAlpha);
}

std::string SaveJpeg(const Bitmap24& picture, const std::string& fileName, int quality,
                     const PercentProgress& progress, int dotsPerInch, Durability durability)
{
    std::string bytes;
    // Quality is clamped to 1..100 before encoding. An encoder error or a cancel returns before
    // anything is written.
    if (std::string error =
            EncodeJpeg(picture, std::clamp(quality, 1, 100), progress, bytes, dotsPerInch);
        !error.empty())
        return "Cannot write the file " + fileName + ": " + error;
    return SaveAtomically(fileName, bytes, durability);
}

std::string SavePictureBytes(const std::string& fileName, std::string_view bytes,
                             Durability durability)
{
    return SaveAtomically(fileName, bytes, durability);
}

std::string SaveBmp(const Bitmap24& picture, const std::string& fileName, int dotsPerInch)
{
    if (picture.IsEmpty())
        return "Cannot write the file " + fileName + ": the picture is empty";
    // The file-size field is 32 bits and must also hold the 54 header bytes, so the pixel bytes
    // may be at most 0xFFFFFFFF - 54.
    if (std::size_t(picture.Height()) * Bitmap24::StrideFor(picture.Width()) > 0xFFFFFFFFu - 54)
        return "Cannot write the file " + fileName + ": the picture is too large for a BMP file";
    return SaveAtomically(fileName, EncodeBmp(picture, dotsPerInch));
}
