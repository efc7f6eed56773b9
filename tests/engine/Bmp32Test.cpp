// SPDX-License-Identifier: GPL-3.0-or-later
#include "cells/Bmp32.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

constexpr Rgb8 kBlack{0, 0, 0};
constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kOrange{200, 100, 3};
constexpr Rgb8 kTeal{0, 128, 128};

/// Left column orange, the rest teal.
Bitmap24 TwoColours(int width, int height)
{
    Bitmap24 picture(width, height, kTeal);
    for (int y = 0; y < height; ++y)
        picture.SetPixel(0, y, kOrange);
    return picture;
}

Pixel32 Value(Rgb8 c, std::uint8_t alpha)
{
    return ColorWithAlpha(c.r + c.g * 256u + c.b * 65536u, alpha);
}

TEST(TBmp32, BlendsByItsAlphaOverTheTarget)
{
    // Over black only the source term counts: c x a div 255 (128: 100, 50, 1).
    const struct {
        std::uint8_t alpha;
        Rgb8 want;
    } cases[] = {
        {0, kBlack},
        {255, kOrange},
        {128, Rgb8{200 * 128 / 255, 100 * 128 / 255, 3 * 128 / 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.alpha));
        TBmp32 picture;
        // The 2 x 2 picture is drawn at the target's top-left corner, so (1, 1) lies under it and
        // (2, 2) does not.
        picture.LoadFromBitmap(Bitmap24(2, 2, kOrange), c.alpha);
        Bitmap24 target(3, 3, kBlack);
        picture.DrawTo(target);
        EXPECT_EQ(target.Pixel(1, 1), c.want);
        EXPECT_EQ(target.Pixel(2, 2), kBlack); // beyond the picture
    }
    // Over white the destination term counts too: (3 x 128 + 255 x 127) div 255 = 128.
    EXPECT_EQ(BlendColor(kWhite, 200, 100, 3, 128), (Rgb8{227, 177, 128}));
}

TEST(TBmp32, PixelValuesCarryRedLowAndAlphaHigh)
{
    TBmp32 picture;
    EXPECT_TRUE(picture.IsEmpty());
    picture.LoadFromBitmap(TwoColours(3, 2), 77);
    ASSERT_EQ(picture.Width(), 3);
    ASSERT_EQ(picture.Height(), 2);
    EXPECT_EQ(picture.GetPixel(0, 1), 0x4D0364C8u); // alpha 77, blue 3, green 100, red 200
    EXPECT_EQ(picture.GetPixel(2, 0), Value(kTeal, 77));
    // These are the coordinates one step past each edge; each reads as 0 rather than wrapping or
    // clamping to the nearest pixel.
    for (const auto& [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
        EXPECT_EQ(picture.GetPixel(x, y), 0u) << x << "," << y;
}

TEST(TBmp32, SkipsTheTransparentColourOnlyWhenAskedTo)
{
    TBmp32 picture;
    picture.LoadFromBitmap(TwoColours(3, 1), 255);
    // The transparent value is compared including its alpha of 255. Until UseTransparent is set,
    // it is drawn like any other colour, as the first draw shows.
    picture.TransparentColor = Value(kTeal, 255);
    Bitmap24 target(3, 1, kWhite);
    picture.DrawTo(target);
    EXPECT_EQ(target, TwoColours(3, 1));

    // Only now are the teal columns 1 and 2 skipped, leaving the white target showing through.
    picture.UseTransparent = true;
    target = Bitmap24(3, 1, kWhite);
    picture.DrawTo(target);
    EXPECT_EQ(target.Pixel(0, 0), kOrange);
    EXPECT_EQ(target.Pixel(1, 0), kWhite);
    EXPECT_EQ(target.Pixel(2, 0), kWhite);
}

TEST(TBmp32, DrawsOnlyWhatFitsOnASmallerTarget)
{
    TBmp32 picture;
    picture.LoadFromBitmap(TwoColours(40, 30), 255);
    Bitmap24 target(2, 3, kWhite);
    // The 40 x 30 picture is clipped to the 2 x 3 target, so the target holds just the picture's
    // top-left corner.
    picture.DrawTo(target);
    EXPECT_EQ(target, TwoColours(2, 3));

    Bitmap24 empty;
    // An empty target takes nothing and is not enlarged.
    picture.DrawTo(empty);
    EXPECT_TRUE(empty.IsEmpty());
}

// A 2 x 1 BMP of 32 bits per pixel: an opaque orange pixel, then a teal one of alpha 0.
std::vector<char> TwoPixelBmp32()
{
    std::vector<char> out;
    // Writes each value with its low byte first, the byte order BMP files use.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char(value >> (8 * i)));
    };
    out = {'B', 'M'};
    // The file size is the 54-byte header plus two 4-byte pixels.
    put(54 + 8, 4);
    put(0, 4);
    // The pixel data starts right after the 54-byte header, whose info part is the 40-byte kind.
    put(54, 4);
    put(40, 4);
    put(2, 4); // width
    put(1, 4); // height
    // One plane at 32 bits per pixel.
    put(1, 2);
    put(32, 2);
    // These zero the compression, image size, both resolutions and both palette counts.
    for (int i = 0; i < 6; ++i)
        put(0, 4);
    // With the low byte first, this pixel is stored as blue 3, green 100, red 200, alpha 255.
    put(0xFF000000u | 200u << 16 | 100u << 8 | 3u, 4);
    put(0x00000000u | 0u << 16 | 128u << 8 | 128u, 4);
    return out;
}

TEST(TBmp32, LoadsTheAlphaOfA32BitFileAndMakesOtherFilesOpaque)
{
    TempFolder folder;
    const std::vector<char> bytes = TwoPixelBmp32();
    // The temporary stream is flushed and closed at the end of this statement, before the file is
    // loaded.
    std::ofstream(folder.File("alpha.bmp"), std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_EQ(SaveBmp(TwoColours(2, 1), folder.File("plain.bmp")), "");

    TBmp32 picture;
    ASSERT_TRUE(picture.LoadFromFile(folder.File("alpha.bmp")).Loaded());
    EXPECT_EQ(picture.GetPixel(0, 0), Value(kOrange, 255));
    EXPECT_EQ(picture.GetPixel(1, 0), Value(kTeal, 0));
    Bitmap24 target(2, 1, kWhite);
    picture.DrawTo(target);
    EXPECT_EQ(target.Pixel(0, 0), kOrange);
    EXPECT_EQ(target.Pixel(1, 0), kWhite);

    // Loading into the same picture replaces the earlier alpha values: this file's teal comes back
    // opaque.
    ASSERT_TRUE(picture.LoadFromFile(folder.File("plain.bmp")).Loaded());
    EXPECT_EQ(picture.GetPixel(1, 0), Value(kTeal, 255));

    // A missing file says so and keeps the picture.
    const PictureLoad missing = picture.LoadFromFile(folder.File("missing.bmp"));
    EXPECT_FALSE(missing.Loaded());
    EXPECT_NE(missing.error.find("missing.bmp"), std::string::npos) << missing.error;
    // The failed load left the pixels from plain.bmp in place.
    EXPECT_EQ(picture.GetPixel(1, 0), Value(kTeal, 255));
}

} // namespace
