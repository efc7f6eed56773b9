// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterFilters.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TColor32> Pixels(const TBitmap32& bitmap)
{
    // Copies Width * Height pixels from one block, rows back to back.
    return {bitmap.PixelData(), bitmap.PixelData() + bitmap.Width() * bitmap.Height()};
}

// pixels should hold exactly width * height values; the copy writes as many as it is given.
TBitmap32* MakeBitmap(TBitmap32& bitmap, int width, int height, std::vector<TColor32> pixels)
{
    bitmap.SetSize(width, height);
    std::copy(pixels.begin(), pixels.end(), bitmap.PixelData());
    return &bitmap;
}

TEST(AlphaToGray, AlphaBecomesOpaqueGrey)
{
    TBitmap32 src;
    MakeBitmap(src, 3, 1, {0x80123456, 0x00FFFFFF, 0xFF000000});
    TBitmap32 dst;
    int changes = 0;
    dst.OnChange = [&](TPersistent*) { ++changes; };
    // Each source alpha becomes an opaque grey and the colour channels are ignored: alpha 0x80
    // gives 0xFF808080.
    AlphaToGray(&dst, &src);
    EXPECT_EQ(dst.Width(), 3);
    EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{0xFF808080, 0xFF000000, 0xFFFFFFFF}));
    EXPECT_GE(changes, 1);
    // Passing the same bitmap as source and destination must give the same result.
    AlphaToGray(&src, &src);
    EXPECT_EQ(Pixels(src), Pixels(dst));
}

TEST(InvertColor, ColoursInvertedAlphaKept)
{
    TBitmap32 src;
    MakeBitmap(src, 2, 1, {0xFF000000, 0x00FFFFFF});
    TBitmap32 dst;
    InvertColorRGB(&dst, &src);
    EXPECT_EQ(Pixels(dst), (std::vector<TColor32>{0xFFFFFFFF, 0x00000000}));
    InvertColorRGB(&src, &src);
    EXPECT_EQ(Pixels(src), Pixels(dst));
    // A channel set holding only the alpha bit flips alpha alone.
    InvertColor(&src, &src, ChannelBit(chAlpha));
    EXPECT_EQ(Pixels(src), (std::vector<TColor32>{0x00FFFFFF, 0xFF000000}));
}

TEST(InvertColor, EmptyChannelSetDoesNothing)
{
    TBitmap32 bitmap;
    MakeBitmap(bitmap, 1, 1, {0xFF102030});
    int notifications = 0;
    bitmap.OnChange = [&](TPersistent*) { ++notifications; };
    bitmap.OnAreaChanged = [&](TBitmap32&, const TRect&, std::uint32_t) { ++notifications; };
    // An empty channel set must leave the pixel unchanged and send neither kind of notification.
    InvertColor(&bitmap, &bitmap, 0);
    EXPECT_EQ(bitmap.PixelAt(0, 0), 0xFF102030u);
    EXPECT_EQ(notifications, 0);
}

TEST(InvertColor, InPlaceStaysInsideTheClipRectangle)
{
    TBitmap32 bitmap;
    MakeBitmap(bitmap, 3, 3, std::vector<TColor32>(9, 0xFF000000));
    // The clip covers columns 1 and 2 of rows 0 and 1, so only those four pixels invert.
    bitmap.SetClipRect({1, 0, 3, 2});
    std::vector<TRect> areas;
    bitmap.OnAreaChanged = [&](TBitmap32&, const TRect& area, std::uint32_t) {
        areas.push_back(area);
    };
    InvertColorRGB(&bitmap, &bitmap);
    const TColor32 o = 0xFF000000;
    const TColor32 i = 0xFFFFFFFF;
    EXPECT_EQ(Pixels(bitmap), (std::vector<TColor32>{o, i, i, o, i, i, o, o, o}));
    // One area notification is sent, carrying the clip rectangle.
    EXPECT_EQ(areas, (std::vector<TRect>{{1, 0, 3, 2}}));
}

TEST(ApplyMaskOp, OperationsAndOffsets)
{
    TBitmap32 src;
    MakeBitmap(src, 4, 1, {0x01, 0x02, 0x03, 0xF4});
    // Traces: 0xF4 xor 0xFF = 0x0B, 0xF4 and 0xF0 = 0xF0, and at dstX 2 source columns 0 and 1
    // land in destination columns 2 and 3 as 0x11 and 0x12.
    const struct {
        const char* name;
        int dstX;
        TRect srcRect;
        TMaskOp op;
        TColor32 mask;
        std::vector<TColor32> want;
        TRect area;
    } cases[] = {
        {"xor", 0, {0, 0, 4, 1}, moXor, 0xFF, {0xFE, 0xFD, 0xFC, 0x0B}, {0, 0, 4, 1}},
        {"and", 0, {0, 0, 4, 1}, moAnd, 0xF0, {0x00, 0x00, 0x00, 0xF0}, {0, 0, 4, 1}},
        {"or at an offset", 2, {0, 0, 4, 1}, moOr, 0x10, {0, 0, 0x11, 0x12}, {2, 0, 4, 1}},
        // Left of the destination: the source origin moves along, the pixels keep place.
        {"left of the edge", -2, {0, 0, 4, 1}, moOr, 0, {0x03, 0xF4, 0, 0}, {0, 0, 2, 1}},
        {"source clipped first", 1, {-1, 0, 2, 1}, moOr, 0, {0, 0x01, 0x02, 0}, {1, 0, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap32 dst;
        MakeBitmap(dst, 4, 1, {0, 0, 0, 0});
        std::vector<TRect> areas;
        dst.OnAreaChanged = [&](TBitmap32&, const TRect& area, std::uint32_t) {
            areas.push_back(area);
        };
        // In the last case the source rectangle is cut to {0, 0, 2, 1} and still placed at dstX 1,
        // so source column 0 lands in column 1.
        ApplyMaskOp(&dst, c.dstX, 0, &src, c.srcRect, c.mask, c.op);
        EXPECT_EQ(Pixels(dst), c.want);
        // Each call must send exactly one area notification, for the part it wrote.
        EXPECT_EQ(areas, (std::vector<TRect>{c.area}));
    }
}

TEST(ApplyMaskOp, MissingBitmapsAndMisses)
{
    TBitmap32 bitmap;
    MakeBitmap(bitmap, 2, 2, {1, 2, 3, 4});
    // Returns the error text, or "no error", so that a wrong message shows up in the failure
    // output.
    const auto message = [](auto call) {
        try {
            call();
        } catch (const ERasterError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] {
                  ApplyMaskOp(&bitmap, 0, 0, nullptr, {0, 0, 1, 1}, 0, moXor);
              }),
              "The source is nil");
    EXPECT_EQ(message([&] {
                  ApplyMaskOp(nullptr, 0, 0, &bitmap, {0, 0, 1, 1}, 0, moXor);
              }),
              "Destination is nil");
    EXPECT_EQ(message([&] {
                  ApplyMaskOpInPlace(nullptr, {0, 0, 1, 1}, 0, moXor);
              }),
              "The bitmap is nil");
    int notifications = 0;
    bitmap.OnAreaChanged = [&](TBitmap32&, const TRect&, std::uint32_t) { ++notifications; };
    // A rectangle outside the bitmap, or a destination offset past its edge, changes no pixel and
    // sends no notification.
    ApplyMaskOpInPlace(&bitmap, {5, 5, 9, 9}, 0xFF, moXor);         // misses the bitmap
    ApplyMaskOp(&bitmap, 7, 0, &bitmap, {0, 0, 2, 2}, 0xFF, moXor); // lands outside it
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(Pixels(bitmap), (std::vector<TColor32>{1, 2, 3, 4}));
}

} // namespace
