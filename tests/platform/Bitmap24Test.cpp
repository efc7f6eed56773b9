// SPDX-License-Identifier: GPL-3.0-or-later
#include "Bitmap24.h"
#include "Canvas.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// A one-row picture whose pixel x has red = x, so every copied pixel names its source.
Bitmap24 ColumnRamp(int width, int height = 1)
{
    // Values wrap past 255, so the tests keep widths and heights below 256.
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

// The rows of a picture as stored, padding included.
std::vector<std::vector<std::uint8_t>> StoredRows(const Bitmap24& picture)
{
    // Whole strides are compared, so padding bytes must also match those of the picture they are
    // checked against.
    std::vector<std::vector<std::uint8_t>> rows;
    for (int y = 0; y < picture.Height(); ++y)
        rows.emplace_back(picture.ScanLine(y), picture.ScanLine(y) + picture.Stride());
    return rows;
}

// What resizing `before` to `width` x `height` and keeping its columns from `left` on
// gives in a fresh picture: the overlap, and white everywhere else.
Bitmap24 FreshLayout(const Bitmap24& before, int left, int width, int height)
{
    // A fresh picture starts white. Rows up to the smaller height are copied, and the copied
    // columns are clamped. With 13 columns, left 10 and width 9, columns = clamp(3, 0, 9) = 3.
    Bitmap24 fresh(width, height);
    const int columns = std::clamp(before.Width() - left, 0, width);
    for (int y = 0; y < std::min(height, before.Height()); ++y)
        for (int x = 0; x < columns; ++x)
            fresh.SetPixel(x, y, before.Pixel(left + x, y));
    return fresh;
}

TEST(Bitmap24, RowsAreBgrAndFourByteAligned)
{
    Bitmap24 picture(5, 2, Rgb8{1, 2, 3});
    // 5 pixels x 3 bytes = 15, rounded up to a multiple of 4.
    EXPECT_EQ(picture.Stride(), 16u); // 15 bytes of pixels padded to 16
    const std::uint8_t* row = picture.ScanLine(1);
    // Pixel 4 of the row starts at 4 x 3 = 12 and is stored blue, green, red.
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
    // A refused size leaves the picture as it was, which the width check below confirms.
    EXPECT_FALSE(picture.SetSize(100000, 100000));
    EXPECT_FALSE(picture.SetSize(-1, 3));
    EXPECT_EQ(picture.Width(), 6);
}

TEST(Bitmap24, ResizingInItsOwnMemoryLaysOutLikeAFreshPicture)
{
    // Each step from the one before, starting with 13 x 9: within the first block
    // narrower, wider, taller, the same stride at another width, nothing; then past it.
    const std::pair<int, int> steps[] = {{5, 4}, {12, 6}, {4, 20}, {3, 20}, {13, 9},
                                         {0, 5}, {7, 3},  {20, 20}};
    Bitmap24 picture = MakeNoiseRows(13, 9, 5);
    for (const auto& [width, height] : steps) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        FillRowsWithNoise(picture, unsigned(width));
        Bitmap24 before = picture;
        // The copy takes its own memory, so the picture's resize works in a block nothing else
        // shares.
        before.Detach(); // the picture keeps its own memory
        ASSERT_TRUE(picture.SetSize(width, height));
        EXPECT_EQ(StoredRows(picture), StoredRows(FreshLayout(before, 0, width, height)));
    }
}

TEST(Bitmap24, ReservedMemoryTakesALargerSizeInPlace)
{
    Bitmap24 picture = MakeNoiseRows(3, 3, 5);
    const Bitmap24 before = picture;
    // Room for a 10 x 10 picture: the rows stay as they were until a size asks for the room.
    picture.Reserve(Bitmap24::StrideFor(10) * 10);
    const std::uint8_t* block = std::as_const(picture).ScanLine(0);
    EXPECT_EQ(StoredRows(picture), StoredRows(before));
    ASSERT_TRUE(picture.SetSize(10, 10));
    // The first row's address is unchanged, so the larger size reused the reserved block.
    EXPECT_EQ(std::as_const(picture).ScanLine(0), block);
    EXPECT_EQ(StoredRows(picture), StoredRows(FreshLayout(before, 0, 10, 10)));
}

TEST(Bitmap24, KeepingColumnsCutsInPlaceAndClips)
{
    const struct {
        int left, width, keptLeft, keptWidth;
    } cases[] = {{3, 7, 3, 7}, {0, 13, 0, 13}, {10, 9, 10, 3}, {-4, 6, 0, 6}, {13, 2, 13, 0}};
    const Bitmap24 before = MakeNoiseRows(13, 9, 5);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " + " + std::to_string(c.width));
        Bitmap24 picture = MakeNoiseRows(13, 9, 5);
        picture.KeepColumns(c.left, c.width);
        EXPECT_EQ(StoredRows(picture),
                  StoredRows(FreshLayout(before, c.keptLeft, c.keptWidth, 9)));
    }
}

TEST(Bitmap24, CopiesShareUntilOneIsWritten)
{
    const Bitmap24 original = MakeNoiseRows(13, 9, 5);
    Bitmap24 copy = original;
    // Reading through a const reference calls only the const ScanLine.
    EXPECT_EQ(std::as_const(copy).ScanLine(0), original.ScanLine(0)) << "the pixels are shared";

    Bitmap24 written = original, resized = original, cut = original;
    written.SetPixel(0, 0, Rgb8{1, 2, 3});
    ASSERT_TRUE(resized.SetSize(4, 4));
    cut.KeepColumns(2, 5);
    Bitmap24 moved = std::move(copy);
    EXPECT_EQ(StoredRows(original), StoredRows(MakeNoiseRows(13, 9, 5)))
        << "writing, resizing or cutting a copy leaves the original as it was";
    EXPECT_EQ(StoredRows(moved), StoredRows(original));
    EXPECT_EQ(written.Pixel(0, 0), (Rgb8{1, 2, 3}));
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
        // The grey fill marks every pixel StretchDraw must leave alone: outside the target
        // rectangle, or mapped past the source's 7 x 5.
        Bitmap24 dest(16, 10, Rgb8{200, 200, 200});
        StretchDraw(dest, c.to, source, c.from);
        for (int y = 0; y < dest.Height(); ++y)
            for (int x = 0; x < dest.Width(); ++x) {
                Rgb8 want{200, 200, 200};
                if (x >= c.to.left && x < c.to.right && y >= c.to.top && y < c.to.bottom) {
                    // The index rule works relative to both rectangles' origins, so the negative
                    // lefts of the last case shift the mapping instead of clipping it.
                    const int sx = c.from.left + NearestSourceIndex(x - c.to.left,
                                                                    c.from.Width(), c.to.Width());
                    const int sy = c.from.top + NearestSourceIndex(y - c.to.top,
                                                                   c.from.Height(), c.to.Height());
                    if (sx >= 0 && sx < 7 && sy >= 0 && sy < 5)
                        want = source.Pixel(sx, sy);
                }
                // ASSERT stops each case at its first wrong pixel instead of reporting hundreds.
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
    // The right and bottom edges are exclusive, so (8, 6) keeps the background.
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
