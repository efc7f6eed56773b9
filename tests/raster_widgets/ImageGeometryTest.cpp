// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImageGeometry.h"

#include <gtest/gtest.h>

namespace {

// Each case passes its view size to both size parameters and its zoom to both scale parameters, so
// the two sizes and the two scales never differ within this table. Resize keeps the smaller ratio:
// 300 x 200 into 150 x 150 gives ratios 0.5 and 0.75, so the result is 150 x 100. Optimal leaves a
// bitmap that fits unchanged and shrinks one that does not.
TEST(ImageGeometry, DisplayedSizePerScaleMode)
{
    // One row of the table; `want` is the expected displayed size for `bitmap` shown in `view`
    // under `mode` and `zoom`.
    const struct {
        const char* name;
        TSize bitmap, view;
        TScaleMode mode;
        float zoom;
        TSize want;
    } cases[] = {
        {"normal", {300, 200}, {150, 150}, smNormal, 1, {300, 200}},
        {"stretch", {300, 200}, {150, 150}, smStretch, 1, {150, 150}},
        {"scale", {300, 200}, {150, 150}, smScale, 1.5f, {450, 300}},
        {"resize, width limits", {300, 200}, {150, 150}, smResize, 1, {150, 100}},
        {"resize, equal ratios: second branch", {100, 50}, {200, 100}, smResize, 1, {200, 100}},
        {"optimal, fits", {300, 200}, {400, 400}, smOptimal, 1, {300, 200}},
        {"optimal, too large", {300, 200}, {150, 150}, smOptimal, 1, {150, 100}},
        {"optimal scaled, too large", {300, 200}, {150, 150}, smOptimalScaled, 1, {150, 100}},
        {"optimal scaled, fits", {300, 200}, {400, 400}, smOptimalScaled, 1, {300, 200}},
        {"smallest scale rounds to nothing", {100, 100}, {150, 150}, smScale, 0.001f, {0, 0}},
        {"empty bitmap", {0, 10}, {150, 150}, smNormal, 1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the 0.001 case, 100 * 0.001 = 0.1 per side, which comes out as 0 x 0. For the empty
        // bitmap, a zero width gives 0 x 0 even though the height is 10.
        EXPECT_EQ(DisplayedBitmapSize(c.bitmap, c.view, c.view, c.mode, c.zoom, c.zoom), c.want);
    }
    // The second size here is 0 x 5, so the first size being 0 x 0 is enough to yield nothing.
    EXPECT_EQ(DisplayedBitmapSize({10, 10}, {0, 0}, {0, 5}, smNormal, 1, 1), (TSize{0, 0}))
        << "a control without area shows nothing";
}

TEST(ImageGeometry, DisplayedRectPerAlignment)
{
    const TSize control{200, 100};
    // Top-left placement ignores the offsets 7 and 7.
    EXPECT_EQ(DisplayedBitmapRect(false, {50, 20}, control, baTopLeft, 7, 7),
              (TRect{0, 0, 50, 20}));
    // Centring: (200 - 50) / 2 = 75 across and (100 - 20) / 2 = 40 down.
    EXPECT_EQ(DisplayedBitmapRect(false, {50, 20}, control, baCenter, 0, 0),
              (TRect{75, 40, 125, 60}));
    // Wider than the control: (200 - 203) div 2 truncates toward zero to -1.
    EXPECT_EQ(DisplayedBitmapRect(false, {203, 20}, control, baCenter, 0, 0).Left, -1);
    // The offsets 2.5 and -3.5 put the 50 x 20 rectangle at (2, -4).
    EXPECT_EQ(DisplayedBitmapRect(false, {50, 20}, control, baCustom, 2.5f, -3.5f),
              (TRect{2, -4, 52, 16}));
    // With a first argument of true the result is an empty rectangle, whatever the alignment.
    EXPECT_EQ(DisplayedBitmapRect(true, {50, 20}, control, baCenter, 0, 0), TRect{});
}

// With a slack of 40, the table shows four behaviours. The length stays 540 while the view is 500
// to 540. It drops to 499 once the view falls below 500. It becomes view + 40 when the view
// outgrows the buffer (541 → 581, 192 → 232). A view of 0 or less yields 1.
TEST(ImageGeometry, BackBufferKeepsSlack)
{
    const struct {
        int buffer, view, want;
    } cases[] = {{540, 510, 540}, {540, 500, 540}, {540, 499, 499}, {540, 541, 581},
                 {0, 192, 232},   {100, -4, 1},    {1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        EXPECT_EQ(FittedBufferLength(c.buffer, c.view, 40), c.want);
    }
}

TEST(ImageGeometry, TransformOfAShownBitmap)
{
    // The 100 x 50 bitmap fills a 300 x 100 area, so the scales are 3 and 2 in 16.16 fixed point,
    // where 65536 stands for 1.
    const TImageTransform t = ImageTransformOf({100, 50}, {10, 20, 310, 120});
    EXPECT_EQ(t.scaleX, 3 * 65536);
    EXPECT_EQ(t.scaleY, 2 * 65536);
    EXPECT_EQ(t.reverseScaleX, 21845); // 65536 / 3 rounded
    EXPECT_EQ(t.reverseScaleY, 32768);
    // Left 10 + 1 * 3 = 13, top 20 + 1 * 2 = 22, right 10 + 2 * 3 = 16, bottom 20 + 2 * 2 = 24.
    EXPECT_EQ(BitmapToControl(t, {1, 1, 2, 2}), (TRect{13, 22, 16, 24}));
    // Shown with no area (a scale that rounds the size to 0): the unit transform, where
    // the reverse scale would divide by zero.
    EXPECT_EQ(ImageTransformOf({100, 100}, {5, 5, 5, 5}), TImageTransform{});
    // An empty bitmap also gives the unit transform.
    EXPECT_EQ(ImageTransformOf({0, 0}, {0, 0, 10, 10}), TImageTransform{});
}

TEST(ImageGeometry, ViewOffsets)
{
    // (400 - 200) / 2 = 100 when centring a smaller bitmap.
    EXPECT_FLOAT_EQ(PlacedOffset(true, 400, 200, 0, 0), 100);
    EXPECT_FLOAT_EQ(PlacedOffset(true, 401, 200, 0, 0), 100.5f) << "halves are kept";
    // A bitmap larger than the view gives an offset equal to the negated last argument, 150.
    EXPECT_FLOAT_EQ(PlacedOffset(true, 400, 800, 0, 150), -150);
    // 390 plus two margins of 10 exceeds 400; the expected 7 equals the margin 10 minus the
    // position 3.
    EXPECT_FLOAT_EQ(PlacedOffset(true, 400, 390, 10, 3), 7) << "margins take the room";
    EXPECT_FLOAT_EQ(PlacedOffset(false, 400, 200, 0, 0), 0);
    // 300 at scale 2 is 600; less half of the 400 viewport gives 400.
    EXPECT_FLOAT_EQ(CenteredPosition(300, 2, 400, 0), 400);
}

} // namespace
