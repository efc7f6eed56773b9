// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmap24.h"
#include "Canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A one-row picture whose pixel x has red = x, so every copied pixel names its source.
Bitmap24 ColumnRamp(int width, int height = 1)
{
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, Rgb8{std::uint8_t(x), std::uint8_t(y), 7});
    return picture;
}

std::vector<int> RedRow(const Bitmap24& picture, int y = 0)
{
    std::vector<int> reds;
    for (int x = 0; x < picture.Width(); ++x)
        reds.push_back(picture.Pixel(x, y).r);
    return reds;
}

TEST(Bitmap24, RowsAreBgrAndFourByteAligned)
{
    Bitmap24 picture(5, 2, Rgb8{1, 2, 3});
    EXPECT_EQ(picture.Stride(), 16u); // 15 bytes of pixels padded to 16
    const std::uint8_t* row = picture.ScanLine(1);
    EXPECT_EQ(row[12], 3); // blue
    EXPECT_EQ(row[13], 2); // green
    EXPECT_EQ(row[14], 1); // red
}

TEST(Bitmap24, ResizeKeepsTheOverlapAndRefusesHugeSizes)
{
    Bitmap24 picture = ColumnRamp(4, 2);
    ASSERT_TRUE(picture.SetSize(6, 3));
    EXPECT_EQ(RedRow(picture), (std::vector<int>{0, 1, 2, 3, 255, 255}));
    EXPECT_EQ(picture.Pixel(0, 2), (Rgb8{255, 255, 255}));
    EXPECT_FALSE(picture.SetSize(100000, 100000));
    EXPECT_FALSE(picture.SetSize(-1, 3));
    EXPECT_EQ(picture.Width(), 6);
}

TEST(NearestStretch, DropsAndRepeatsWholePixels)
{
    const struct {
        int from, to;
        std::vector<int> columns;
    } cases[] = {
        {10, 4, {0, 2, 5, 7}},
        {4, 10, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3}},
        {3, 3, {0, 1, 2}},
        {7, 1, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        Bitmap24 dest(c.to, 1);
        StretchDraw(dest, ColumnRamp(c.from));
        EXPECT_EQ(RedRow(dest), c.columns);
        for (int i = 0; i < c.to; ++i)
            EXPECT_EQ(NearestSourceIndex(i, c.from, c.to), c.columns[std::size_t(i)]);
    }
}

TEST(NearestStretch, ClipsRectanglesReachingOutside)
{
    const Bitmap24 source = ColumnRamp(8, 8);
    Bitmap24 dest(4, 4, Rgb8{9, 9, 9});
    // Destination columns -2..1 take source columns 2, 4, 6, 8; column 8 lies past the
    // source and -2, -1 past the destination, so only column 0 (from 6) is drawn.
    StretchDraw(dest, {-2, 0, 2, 4}, source, {2, 0, 10, 8});
    EXPECT_EQ(RedRow(dest), (std::vector<int>{6, 9, 9, 9}));
}

TEST(NearestStretch, EveryPixelComesFromItsNearestSourcePixel)
{
    // A picture whose every pixel names its column and row, stretched up, down, unscaled
    // and in part outside the source: each drawn pixel against the index rule alone.
    Bitmap24 source(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            source.SetPixel(x, y, {std::uint8_t(x), std::uint8_t(y), 100});
    const struct {
        const char* name;
        PixelRect to, from;
    } cases[] = {
        {"enlarged", {0, 0, 23, 17}, {0, 0, 7, 5}},
        {"reduced", {0, 0, 3, 2}, {0, 0, 7, 5}},
        {"unscaled part", {2, 1, 6, 4}, {3, 1, 7, 4}},
        {"unscaled past the source", {0, 0, 6, 6}, {3, 2, 9, 8}},
        {"enlarged past both", {-3, -2, 20, 12}, {-1, 0, 6, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap24 dest(16, 10, Rgb8{200, 200, 200});
        StretchDraw(dest, c.to, source, c.from);
        for (int y = 0; y < dest.Height(); ++y)
            for (int x = 0; x < dest.Width(); ++x) {
                Rgb8 want{200, 200, 200};
                if (x >= c.to.left && x < c.to.right && y >= c.to.top && y < c.to.bottom) {
                    const int sx = c.from.left + NearestSourceIndex(x - c.to.left,
                                                                    c.from.Width(), c.to.Width());
                    const int sy = c.from.top + NearestSourceIndex(y - c.to.top,
                                                                   c.from.Height(), c.to.Height());
                    if (sx >= 0 && sx < 7 && sy >= 0 && sy < 5)
                        want = source.Pixel(sx, sy);
                }
                ASSERT_EQ(dest.Pixel(x, y), want) << "at " << x << ", " << y;
            }
    }
}

TEST(Canvas, FillRectangleAndTextStayInside)
{
    Bitmap24 picture(20, 10, Rgb8{0, 0, 0});
    DrawRectangle(picture, {2, 2, 8, 6}, Pen{{255, 0, 0}, 1}, Rgb8{0, 255, 0});
    EXPECT_EQ(picture.Pixel(2, 2), (Rgb8{255, 0, 0}));
    EXPECT_EQ(picture.Pixel(4, 4), (Rgb8{0, 255, 0}));
    EXPECT_EQ(picture.Pixel(8, 6), (Rgb8{0, 0, 0}));
    FillRect(picture, {-5, -5, 100, 100}, Rgb8{1, 1, 1});
    EXPECT_EQ(picture.Pixel(19, 9), (Rgb8{1, 1, 1}));
    DrawText(picture, 0, 0, "Hi", FontSpec{"DejaVu Sans", 6, true, false, {200, 0, 0}});
    int inked = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            inked += picture.Pixel(x, y).r > 1;
    EXPECT_GT(inked, 0);
}

} // namespace
