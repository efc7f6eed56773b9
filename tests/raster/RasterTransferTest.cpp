// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterTransfer.h"
#include "RasterResamplers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// A bitmap whose pixel (x, y) holds the value x + 100 * y + `base`, so every source
/// position can be read back from the destination.
void FillNumbered(TBitmap32& bitmap, int width, int height, TColor32 base = 0xFF000000)
{
    bitmap.SetSize(width, height);
    // Values stay distinct per position only while the width is at most 100; the tests use at most
    // 4 columns.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixelAt(x, y, base + TColor32(x + 100 * y));
}

std::vector<TColor32> Row(const TBitmap32& bitmap, int y)
{
    // Reads Width() pixels from the start of scan line y, so whole rows compare in one assertion.
    return {bitmap.ScanLine(y), bitmap.ScanLine(y) + bitmap.Width()};
}

/// Records the area notifications of a bitmap.
struct AreaLog {
    // The handler captures this and replaces any earlier OnAreaChanged, so the log must outlive
    // every change made to the bitmap; each notification must carry AreaInfoRect.
    explicit AreaLog(TBitmap32& bitmap)
    {
        bitmap.OnAreaChanged = [this](TBitmap32&, const TRect& area, std::uint32_t info) {
            EXPECT_EQ(info, AreaInfoRect);
            areas.push_back(area);
        };
    }
    std::vector<TRect> areas;
};

// Placing a 10 x 10 block at (-5, -5) writes only the 5 x 5 overlap, yet the notification names
// the full destination rectangle {-5, -5, 5, 5}, before clipping.
TEST(TransferBlock, ClipsToTheDestinationAndReportsTheUnclippedArea)
{
    TBitmap32 src;
    src.SetSize(10, 10);
    src.Clear(0xFFFF0000);
    TBitmap32 dst;
    dst.SetSize(20, 20);
    dst.Clear(0);
    AreaLog log(dst);
    TransferBlock(&dst, -5, -5, dst.ClipRect(), &src, src.BoundsRect(), dmOpaque, {});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(dst.PixelAt(x, y), x < 5 && y < 5 ? 0xFFFF0000 : 0u) << x << "," << y;
    EXPECT_EQ(log.areas, (std::vector<TRect>{{-5, -5, 5, 5}}));
}

// Source row 1 holds 100..103. The rectangle is cut to columns 1..3, so 101 and 102 land at
// columns 1 and 2, while 103 would fall on column 3, outside the clip. The notification reports
// the source rectangle's own 5 x 1 size placed at (1, 1), before either clip.
TEST(TransferBlock, SourceRectangleAndClipSelectThePixels)
{
    TBitmap32 src;
    FillNumbered(src, 4, 3);
    TBitmap32 dst;
    dst.SetSize(4, 2);
    dst.Clear(0);
    AreaLog log(dst);
    // Source columns 1..5 of row 1 (clipped to 1..3) to (1, 1), the clip leaving columns 0..2.
    TransferBlock(&dst, 1, 1, {0, 0, 3, 2}, &src, {1, 1, 6, 2}, dmOpaque, {});
    EXPECT_EQ(Row(dst, 0), (std::vector<TColor32>{0, 0, 0, 0}));
    EXPECT_EQ(Row(dst, 1), (std::vector<TColor32>{0, 0xFF000065, 0xFF000066, 0}));
    EXPECT_EQ(log.areas, (std::vector<TRect>{{1, 1, 6, 2}}));
}

// Pixel 0 is opaque, pixel 1 transparent and pixel 2 white at alpha 128, all drawn over opaque
// black. dmTransparent skips only the pixel equal to OuterColor. dmBlend takes the opaque pixel,
// keeps the background under the transparent one and mixes in the half-transparent one.
TEST(TransferBlock, CombineOperations)
{
    TBitmap32 src;
    src.SetSize(3, 1);
    src.SetPixelAt(0, 0, 0xFF112233);
    src.SetPixelAt(1, 0, 0x00000000); // equal to OuterColor
    src.SetPixelAt(2, 0, 0x80FFFFFF);
    TBitmap32 dst;
    dst.SetSize(3, 1);
    const auto draw = [&](TDrawMode op, const TPixelCombineEvent& callBack) {
        dst.Clear(0xFF000000);
        TransferBlock(&dst, 0, 0, dst.ClipRect(), &src, src.BoundsRect(), op, callBack);
        return Row(dst, 0);
    };
    const std::vector<TColor32> copied = {0xFF112233, 0x00000000, 0x80FFFFFF};
    EXPECT_EQ(draw(dmOpaque, {}), copied);
    EXPECT_EQ(draw(dmCustom, {}), copied); // no callback: copies
    EXPECT_EQ(draw(dmTransparent, {}), (std::vector<TColor32>{0xFF112233, 0xFF000000, 0x80FFFFFF}));
    // The callback gets each source pixel and the background by reference; ~0xFF112233 gives
    // 0x00EEDDCC.
    const auto invertInto = [](TColor32 f, TColor32& b, std::uint32_t m) {
        // The third argument arrives as 255 for this source.
        EXPECT_EQ(m, 255u);
        b = ~f;
    };
    EXPECT_EQ(draw(dmCustom, invertInto),
              (std::vector<TColor32>{0x00EEDDCC, 0xFFFFFFFF, 0x7F000000}));
    const std::vector<TColor32> blended = draw(dmBlend, {});
    EXPECT_EQ(blended[0], 0xFF112233u);
    EXPECT_EQ(blended[1], 0xFF000000u);
    EXPECT_EQ(blended[2] & 0xFFFFFF, 0x808080u); // white at alpha 128 over black
}

TEST(TransferBlock, TransparentBlendAndMeasuringWriteNothing)
{
    TBitmap32 src;
    src.SetSize(2, 2);
    src.Clear(0xFFFFFFFF);
    TBitmap32 dst;
    dst.SetSize(2, 2);
    dst.Clear(0);
    AreaLog log(dst);

    src.SetMasterAlpha(0);
    TransferBlock(&dst, 0, 0, dst.ClipRect(), &src, src.BoundsRect(), dmBlend, {});
    EXPECT_TRUE(log.areas.empty()); // a fully transparent blend does nothing at all

    std::vector<TRect> measured;
    // While measuring, a transfer reports its area to the callback and writes no pixels; the area
    // {1, 0, 3, 2} runs past the 2-pixel width because it is not clipped.
    dst.StartMeasure(
        [&](TBitmap32&, const TRect& area, std::uint32_t) { measured.push_back(area); });
    TransferBlock(&dst, 1, 0, dst.ClipRect(), &src, src.BoundsRect(), dmOpaque, {});
    dst.StopMeasure();
    EXPECT_EQ(measured, (std::vector<TRect>{{1, 0, 3, 2}}));
    EXPECT_EQ(Row(dst, 0), (std::vector<TColor32>{0, 0}));
}

// The destination is checked first, so with both bitmaps missing the destination message wins.
TEST(TransferBlock, MissingBitmapsAreReported)
{
    TBitmap32 bitmap;
    bitmap.SetSize(1, 1);
    const struct {
        TBitmap32* dst;
        const TBitmap32* src;
        const char* message;
    } cases[] = {{nullptr, &bitmap, "Destination bitmap is nil"},
                 {nullptr, nullptr, "Destination bitmap is nil"},
                 {&bitmap, nullptr, "Source bitmap is nil"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            TransferBlock(c.dst, 0, 0, {0, 0, 1, 1}, c.src, {0, 0, 1, 1}, dmOpaque, {});
            FAIL();
        } catch (const EBitmapException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Each case lists the source column for every destination column inside the clip. The expected
// maps match floor(d * srcW / dstW): 3 onto 5 gives 0, 0.6, 1.2, 1.8, 2.4, hence 0, 0, 1, 1, 2,
// and 5 onto 3 gives 0, 1, 3. A single destination column takes (srcW - 1) / 2 instead.
TEST(StretchNearest, ColumnAndRowMaps)
{
    const struct {
        const char* name;
        int srcW, dstW;
        TRect dstClip;
        std::vector<int> columns; // source column of each clipped destination column
    } cases[] = {
        {"3 onto 5", 3, 5, {0, 0, 5, 5}, {0, 0, 1, 1, 2}},
        {"3 onto 1 takes the middle", 3, 1, {0, 0, 5, 5}, {1}},
        {"2 onto 1 truncates the middle", 2, 1, {0, 0, 5, 5}, {0}},
        {"clip keeps the map of the whole rectangle", 3, 5, {2, 0, 5, 5}, {1, 1, 2}},
        {"5 onto 3", 5, 3, {0, 0, 5, 5}, {0, 1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs once across and once down; the down run swaps the clip's coordinates and
        // numbers the source rows in hundreds.
        for (bool vertical : {false, true}) {
            TBitmap32 src;
            // Columns numbered 0..srcW-1 (or rows, numbered in hundreds).
            FillNumbered(src, vertical ? 1 : c.srcW, vertical ? c.srcW : 1);
            TBitmap32 dst;
            dst.SetSize(5, 5);
            dst.Clear(0);
            const TRect dstRect = vertical ? TRect{0, 0, 1, c.dstW} : TRect{0, 0, c.dstW, 1};
            const TRect clip =
                vertical ? TRect{c.dstClip.Top, c.dstClip.Left, c.dstClip.Bottom, c.dstClip.Right}
                         : c.dstClip;
            StretchNearestCore(dst, dstRect, clip, src, src.BoundsRect(), dmOpaque, {});
            // The expected list begins where the clipped destination starts.
            const int first = vertical ? clip.Top : clip.Left;
            for (std::size_t i = 0; i < c.columns.size(); ++i) {
                const int d = first + int(i);
                const TColor32 got = vertical ? dst.PixelAt(0, d) : dst.PixelAt(d, 0);
                EXPECT_EQ(got, 0xFF000000 + TColor32(c.columns[i] * (vertical ? 100 : 1)))
                    << (vertical ? "row " : "column ") << d;
            }
        }
    }
}

// A 3 x 2 source stretched to 7 x 5 must give the same rows whether written directly or through a
// copying callback. Rows 0..2 come from source row 0 and rows 3..4 from row 1, since y * 2 / 5
// first reaches 1 at y = 3.
TEST(StretchNearest, RepeatedRowsAndLineBufferAgree)
{
    TBitmap32 src;
    FillNumbered(src, 3, 2);
    TBitmap32 opaque;
    opaque.SetSize(7, 5);
    opaque.Clear(0);
    StretchNearestCore(opaque, {0, 0, 7, 5}, {0, 0, 7, 5}, src, src.BoundsRect(), dmOpaque, {});
    TBitmap32 custom;
    custom.SetSize(7, 5);
    custom.Clear(0);
    StretchNearestCore(custom, {0, 0, 7, 5}, {0, 0, 7, 5}, src, src.BoundsRect(), dmCustom,
                       [](TColor32 f, TColor32& b, std::uint32_t) { b = f; });
    for (int y = 0; y < 5; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Row(opaque, y), Row(custom, y));
        EXPECT_EQ(opaque.PixelAt(0, y), 0xFF000000 + TColor32(y < 3 ? 0 : 100)); // 2/5 per row
    }
    // A source rectangle 4 wide on a 3-wide source is refused with ERasterError rather than
    // clipped.
    EXPECT_THROW(
        StretchNearestCore(opaque, {0, 0, 7, 5}, {0, 0, 7, 5}, src, {0, 0, 4, 2}, dmOpaque, {}),
        ERasterError);
}

/// Counts the scaled transfers it is asked for.
class CountingResampler : public TNearestResampler {
  public:
    // Counts each call, then defers to the nearest resampler, so the drawing is unchanged.
    void TransferScaled(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, TDrawMode op,
                        const TPixelCombineEvent& callBack) override
    {
        ++calls;
        TNearestResampler::TransferScaled(dst, dstRect, dstClip, src, srcRect, op, callBack);
    }
    int calls = 0;
};

// A destination rectangle the size of the source (3 x 2 at column 1) is copied directly with no
// TransferScaled call. The 4 x 2 rectangle needs scaling and makes one, and both transfers are
// notified with their destination rectangles.
TEST(TransferStretched, EqualSizesCopyWithoutTheResampler)
{
    TBitmap32 src;
    FillNumbered(src, 3, 2);
    TBitmap32 dst;
    dst.SetSize(4, 2);
    dst.Clear(0);
    AreaLog log(dst);
    CountingResampler resampler;
    TransferStretched(&dst, {1, 0, 4, 2}, dst.ClipRect(), &src, src.BoundsRect(), &resampler,
                      dmOpaque, {});
    EXPECT_EQ(resampler.calls, 0);
    // Source row 1 (100, 101, 102) appears shifted one column right.
    EXPECT_EQ(Row(dst, 1), (std::vector<TColor32>{0, 0xFF000064, 0xFF000065, 0xFF000066}));
    TransferStretched(&dst, {0, 0, 4, 2}, dst.ClipRect(), &src, src.BoundsRect(), &resampler,
                      dmOpaque, {});
    EXPECT_EQ(resampler.calls, 1);
    EXPECT_EQ(log.areas, (std::vector<TRect>{{1, 0, 4, 2}, {0, 0, 4, 2}}));
}

// A destination rectangle wholly outside the 4 x 4 bitmap and a source rectangle of zero width
// both draw nothing and send no notification. A source rectangle reaching left of the bitmap is
// refused with an exception.
TEST(TransferStretched, NothingOutsideTheDestinationOrForAnEmptySource)
{
    TBitmap32 src;
    FillNumbered(src, 3, 2);
    TBitmap32 dst;
    dst.SetSize(4, 4);
    dst.Clear(0);
    AreaLog log(dst);
    TransferStretched(&dst, {10, 10, 20, 20}, dst.ClipRect(), &src, src.BoundsRect(),
                      src.Resampler(), dmOpaque, {});
    TransferStretched(&dst, {0, 0, 4, 4}, dst.ClipRect(), &src, {1, 1, 1, 2}, src.Resampler(),
                      dmOpaque, {});
    EXPECT_TRUE(log.areas.empty());
    EXPECT_EQ(Row(dst, 0), (std::vector<TColor32>{0, 0, 0, 0}));
    try {
        TransferStretched(&dst, {0, 0, 4, 4}, dst.ClipRect(), &src, {-1, 0, 2, 2}, src.Resampler(),
                          dmOpaque, {});
        FAIL();
    } catch (const ESrcInvalidException& e) {
        EXPECT_STREQ(e.what(), "Source rectangle is invalid");
    }
}

// Per channel, 255 over 5000 x 4000 = 20 million pixels sums to 5.1 billion, beyond 32 bits, and
// the mean must still come out as exactly 255.
TEST(BoxAverage, ExactMeansOfLargeAndOddBlocks)
{
    const std::vector<TColor32> row(5000, 0xFFFFFFFF);
    // A pitch of 0 repeats one row: 5000 x 4000 pixels, past 2^24, without the memory.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {3, 1}, {7, 3}, {5000, 4000}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width * s.height);
        EXPECT_EQ(BoxAverage(s.width, s.height, row.data(), 0), 0xFFFFFFFFu);
    }
    const TColor32 block[4] = {0x00000000, 0x64646464, 0xC8C8C8C8, 0x28282828}; // 0, 100, 200, 40
    // Pitch 8 is two 4-byte pixels, so the second row starts at block[2].
    EXPECT_EQ(BoxAverage(2, 2, block, 8), 0x55555555u);                         // 340 / 4 = 85
    EXPECT_EQ(BoxAverage(2, 1, block, 8), 0x32323232u);                         // 100 / 2
    // A zero width averages nothing and gives 0.
    EXPECT_EQ(BoxAverage(0, 3, block, 8), 0u);
}

// The first weight is the share of the left column and the second the share of the upper row. 256
// and 256 give the upper-left pixel, 256 and 0 the lower-left, and 0 and 0 the lower-right.
TEST(InterpolateBilinear, WeightsFavourTheUpperLeft)
{
    const TColor32 upper[2] = {0xFF0000FF, 0xFF000000};
    const TColor32 lower[2] = {0xFF00FF00, 0xFF000000};
    // Puts the same 0..256 value in both 16-bit halves of the weight word.
    const auto weight = [](std::uint32_t w) { return w << 16 | w; };
    EXPECT_EQ(InterpolateBilinear(weight(256), weight(256), upper, lower), 0xFF0000FFu);
    EXPECT_EQ(InterpolateBilinear(weight(256), weight(0), upper, lower), 0xFF00FF00u);
    EXPECT_EQ(InterpolateBilinear(weight(0), weight(0), upper, lower), 0xFF000000u);
}

} // namespace
