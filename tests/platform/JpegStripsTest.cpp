// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG encoded in strips on several cores must be the very stream libjpeg writes in one
// piece with a restart marker before every MCU row, and decode to the pixels of a stream
// without restart markers.
#include "PictureDecoders.h"
#include "PictureFile.h"

#include "FileText.h"
#include "LibjpegEncoded.h"
#include "TempFolder.h"
#include "TestPictures.h"

#include <QImage>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// The oracle: libjpeg itself, one stream, default settings, a restart every MCU row.
std::string SingleStreamWithRestarts(const Bitmap24& picture, int quality)
{
    return LibjpegEncoded(picture, [&](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, quality, TRUE);
        info.restart_in_rows = 1;
    });
}

std::string Encoded(const Bitmap24& picture, int mcuRowsPerStrip)
{
    std::string out;
    EXPECT_EQ(EncodeJpegInStrips(picture, 85, mcuRowsPerStrip, {}, out), "");
    return out;
}

std::vector<std::uint8_t> Pixels(const Bitmap24& picture)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < picture.Height(); ++y)
        pixels.insert(pixels.end(), picture.ScanLine(y), picture.ScanLine(y) + 3 * picture.Width());
    return pixels;
}

std::vector<std::uint8_t> DecodedPixels(const std::string& jpeg)
{
    const Decoded decoded = DecodeJpeg(
        FileBytes(reinterpret_cast<const std::uint8_t*>(jpeg.data()), jpeg.size()), "strips", {});
    EXPECT_EQ(decoded.error, "");
    return Pixels(decoded.picture);
}

QImage QtDecoded(const std::string& jpeg)
{
    QImage image;
    EXPECT_TRUE(
        image.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPG"));
    return image.convertToFormat(QImage::Format_RGB888);
}

} // namespace

TEST(JpegStrips, AreTheSingleStreamWithRestartMarkers)
{
    // Heights on and off the 16-row MCU grid, from one row to many strips; more than
    // eight MCU rows make the restart numbers wrap.
    const struct {
        int width, height;
    } sizes[] = {
        {1, 1}, {37, 16}, {50, 17}, {64, 100}, {33, 250}, {17, 160},
    };
    for (const auto& size : sizes) {
        const Bitmap24 picture = MakeNoise(size.width, size.height, unsigned(size.height));
        const std::string reference = SingleStreamWithRestarts(picture, 85);
        const std::vector<std::uint8_t> plainPixels = DecodedPixels(Encoded(picture, 0));
        const QImage plainQt = QtDecoded(Encoded(picture, 0));
        for (const int mcuRows : {1, 2, 3, 7, 100}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) +
                         ", strips of " + std::to_string(mcuRows) + " MCU rows");
            const std::string strips = Encoded(picture, mcuRows);
            EXPECT_TRUE(strips == reference) << "the joined stream differs from libjpeg's";
            EXPECT_EQ(DecodedPixels(strips), plainPixels);
            EXPECT_EQ(QtDecoded(strips), plainQt);
        }
    }
}

TEST(JpegStrips, ReportEveryPercentOnceAndCancelLeavingTheOutputAlone)
{
    const Bitmap24 picture = MakeNoise(40, 300);
    std::vector<int> heard;
    std::string out = "before";
    ASSERT_EQ(EncodeJpegInStrips(
                  picture, 80, 2,
                  [&](int percent) {
                      heard.push_back(percent);
                      return true;
                  },
                  out),
              "");
    ASSERT_EQ(heard.size(), 101u);
    for (int i = 0; i <= 100; ++i)
        EXPECT_EQ(heard[std::size_t(i)], i);

    out = "before";
    int calls = 0;
    const std::string error = EncodeJpegInStrips(
        picture, 80, 2,
        [&](int percent) {
            ++calls;
            return percent < 30;
        },
        out);
    EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
    EXPECT_EQ(calls, 31) << "no progress after the cancel";
    EXPECT_TRUE(out == "before") << "the output was touched";
}

TEST(JpegStrips, AListenerThatThrowsStopsTheOtherStripsBeforeTheExceptionLeaves)
{
    // Out of memory while the listener pumps messages: the run that saves catches it.
    auto picture = std::make_unique<Bitmap24>(MakeNoise(64, 4000));
    std::string out;
    EXPECT_THROW(EncodeJpegInStrips(
                     *picture, 80, 1,
                     [](int percent) {
                         if (percent >= 2)
                             throw std::bad_alloc();
                         return true;
                     },
                     out),
                 std::bad_alloc);
    // Strips still at work would now read freed rows and write to the ended call's state.
    picture.reset();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(out.empty());
}

TEST(JpegStrips, ACancelledLargeSaveKeepsTheOldFile)
{
    // Tall enough for EncodeJpeg to use strips wherever the pool has two threads.
    TempFolder folder;
    const std::string path = folder.File("result.jpg");
    ASSERT_EQ(SaveJpeg(Bitmap24(8, 8, Rgb8{255, 0, 0}), path, 90), "");
    const std::string old = ReadFileText(path);
    const std::string error =
        SaveJpeg(MakeNoise(64, 800), path, 80, [](int percent) { return percent < 50; });
    EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
    EXPECT_EQ(ReadFileText(path), old);
}

TEST(JpegStrips, AreRefusedPastTheFormatsHeightAsOneStreamIs)
{
    // Each strip alone is short enough; the whole picture is not.
    const Bitmap24 picture(1, 65535, Rgb8{10, 20, 30});
    std::string out;
    EXPECT_NE(EncodeJpegInStrips(picture, 80, 100, {}, out), "");
    EXPECT_TRUE(out.empty());
}
