// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG decode told which rows its caller reads gives those rows exactly as a whole
// decode does, whatever the kind of file.
#include "PictureDecoders.h"
#include "PictureFile.h"

#include "LibjpegEncoded.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// `picture` written by libjpeg with its defaults, progressive or not.
std::vector<std::uint8_t> Encoded(const Bitmap24& picture, bool progressive, bool grey)
{
    const std::string bytes = LibjpegEncoded(picture, [&](jpeg_compress_struct& info) {
        if (grey)
            jpeg_set_colorspace(&info, JCS_GRAYSCALE);
        if (progressive)
            jpeg_simple_progression(&info);
        info.restart_in_rows = progressive ? 0 : 1;
    });
    return {bytes.begin(), bytes.end()};
}

} // namespace

TEST(JpegRowsRead, AreThoseOfAWholeDecode)
{
    const Bitmap24 picture = MakeNoise(37, 301, 11);
    const struct {
        const char* name;
        bool progressive, grey;
    } kinds[] = {
        {"baseline", false, false}, {"progressive", true, false}, {"greyscale", false, true}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const std::vector<std::uint8_t> bytes = Encoded(picture, kind.progressive, kind.grey);
        const Decoded whole = DecodeJpeg(bytes, "whole.jpg", {});
        ASSERT_FALSE(whole.Failed()) << whole.error;
        // Every seventh row, a run in the middle and the last row.
        std::vector<bool> wanted(301, false);
        for (int y = 0; y < 301; ++y)
            wanted[std::size_t(y)] = y % 7 == 0 || (y >= 140 && y < 160) || y == 300;
        int asked = 0;
        DecodeLimits limits;
        limits.rowsRead = [&](int width, int height) {
            ++asked;
            EXPECT_EQ(width, 37);
            EXPECT_EQ(height, 301);
            return wanted;
        };
        const Decoded some = DecodeJpeg(bytes, "some.jpg", limits);
        ASSERT_FALSE(some.Failed()) << some.error;
        EXPECT_GE(asked, 1);
        ASSERT_EQ(some.picture.Height(), 301);
        for (int y = 0; y < 301; ++y) {
            if (wanted[std::size_t(y)]) {
                ASSERT_EQ(std::memcmp(some.picture.ScanLine(y), whole.picture.ScanLine(y), 3 * 37),
                          0)
                    << "row " << y;
            }
        }
    }
}
