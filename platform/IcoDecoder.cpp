// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureDecoders.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>
#include <optional>

namespace {

// Directory entries follow a six-byte header (bytes 0 to 3, then a two-byte entry count), and each
// entry takes 16 bytes.
constexpr std::size_t kDirectoryAt = 6;
constexpr std::size_t kEntryBytes = 16;

// The directory entry with the most pixels (a stored 0 means 256); ties go to the
// deeper colour. Nothing when the file has no icon directory, or when that image's
// data lies outside the file.
std::optional<int> LargestImage(FileBytes bytes)
{
    // The first four bytes must read 0, 0, 1, 0, and a file shorter than the header is refused
    // before any of these bytes is indexed.
    if (bytes.size() < kDirectoryAt || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1 ||
        bytes[3] != 0)
        return std::nullopt;
    // The entry count is little-endian. The whole directory must fit in the file, so 38 bytes
    // allow at most (38 - 6) / 16 = 2 entries. Dividing instead of multiplying count by 16 keeps
    // the test from overflowing.
    const std::size_t count = bytes[4] | bytes[5] << 8;
    if (count == 0 || (bytes.size() - kDirectoryAt) / kEntryBytes < count)
        return std::nullopt;
    int best = 0;
    std::uint64_t bestRank = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = bytes.data() + kDirectoryAt + i * kEntryBytes;
        const std::uint64_t width = entry[0] ? entry[0] : 256;
        const std::uint64_t height = entry[1] ? entry[1] : 256;
        const std::uint64_t depth = entry[6] | entry[7] << 8;
        // Pixel count sits above bit 16 and depth in the low 16 bits, so more pixels always win
        // and depth only breaks ties. For example, 32x32 at depth 32 ranks 1024 << 16 | 32. On
        // equal ranks the earlier entry stays, because the comparison is strict.
        const std::uint64_t rank = (width * height) << 16 | depth;
        if (rank > bestRank) {
            bestRank = rank;
            best = int(i);
        }
    }
    // Only the chosen entry's data size and offset are checked against the file.
    const std::uint8_t* entry = bytes.data() + kDirectoryAt + std::size_t(best) * kEntryBytes;
    const std::uint64_t dataBytes =
        entry[8] | entry[9] << 8 | entry[10] << 16 | std::uint64_t(entry[11]) << 24;
    const std::uint64_t dataAt =
        entry[12] | entry[13] << 8 | entry[14] << 16 | std::uint64_t(entry[15]) << 24;
    // The offset is tested first so that size minus offset cannot underflow. Together the two
    // tests require dataAt + dataBytes to be no more than the file size.
    if (dataAt > bytes.size() || dataBytes > bytes.size() - dataAt)
        return std::nullopt;
    return best;
}

// Fills each Bitmap24 row three bytes per pixel in blue, green, red order, passing each channel
// with the pixel's alpha to OverWhite.
Bitmap24 ImageOverWhite(const QImage& image)
{
    // Converting first lets every source format be read as one QRgb per pixel.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    Bitmap24 picture(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* target = picture.ScanLine(y);
        for (int x = 0; x < argb.width(); ++x, target += 3) {
            const auto alpha = std::uint8_t(qAlpha(source[x]));
            target[0] = OverWhite(std::uint8_t(qBlue(source[x])), alpha);
            target[1] = OverWhite(std::uint8_t(qGreen(source[x])), alpha);
            target[2] = OverWhite(std::uint8_t(qRed(source[x])), alpha);
        }
    }
    return picture;
}

} // namespace

namespace {

// The largest image of an icon file, as DecodeIco picks it; a null image, with `error`
// saying why, when there is none.
QImage ReadLargestIcon(FileBytes bytes, std::string& error)
{
    const std::optional<int> largest = LargestImage(bytes);
    if (!largest) {
        error = "it is not a valid icon file";
        return {};
    }
    // fromRawData wraps the bytes without copying them, so they must outlive buffer and reader;
    // they do, since both of those are local to this call.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // The directory index picked by LargestImage is used as the reader's image number. If the jump
    // fails, the image stays null and the reader's error text is reported.
    QImageReader reader(&buffer, "ico");
    QImage image;
    if (reader.jumpToImage(*largest))
        image = reader.read();
    if (image.isNull()) {
        error = reader.errorString().toStdString();
        return {};
    }
    // Checking the size here makes DecodeIco and DecodeIcoWithAlpha refuse the same pictures.
    if (!Bitmap24::SizeIsAllowed(image.width(), image.height())) {
        error = "the picture is too large";
        return {};
    }
    return image;
}

} // namespace

Decoded DecodeIco(FileBytes bytes, const std::string& fileName, const DecodeLimits& limits)
{
    std::string error;
    const QImage image = ReadLargestIcon(bytes, error);
    if (image.isNull())
        return DecodeFailure("icon", fileName, error);
    if (!ReserveDecode(image.width(), image.height(), limits,
                       PictureBytes(image.width(), image.height())))
        return DecodeFailure("icon", fileName, "the picture is too large");
    return {ImageOverWhite(image), {}};
}

std::optional<BgraPicture> DecodeIcoWithAlpha(FileBytes bytes)
{
    std::string error;
    // A null image from ReadLargestIcon stays null through the conversion, so the test below
    // covers every failure.
    const QImage image = ReadLargestIcon(bytes, error).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return std::nullopt;
    // Rows are copied one at a time so that pixels is packed at exactly width * 4 bytes per row,
    // whatever stride the QImage keeps.
    const std::size_t rowBytes = std::size_t(image.width()) * 4;
    BgraPicture picture{image.width(), image.height(), {}};
    picture.pixels.resize(rowBytes * std::size_t(image.height()));
    // Format_ARGB32 words lie in memory as blue, green, red, alpha.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(picture.pixels.data() + rowBytes * std::size_t(y), image.constScanLine(y),
                    rowBytes);
    return picture;
}
