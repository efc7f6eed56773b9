// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterBarGeometry.h"

#include <gtest/gtest.h>

namespace {

// The default bar: 100 x 16 with a 1-pixel border, so a 98 x 14 client area.
constexpr TBarMetrics kBar{sbHorizontal, 98, 14, true, 0, rbsDefault};

TEST(BarGeometry, HundredBySixteenBar)
{
    EXPECT_EQ(EffectiveButtonSize(kBar), 14);
    EXPECT_EQ(TrackRect(kBar), (TRect{14, 0, 84, 14}));
    EXPECT_EQ(EffectiveHandleSize(kBar, 0), 14);
    // The 14-pixel handle moves over 70 - 14 = 56 pixels.
    EXPECT_EQ(GaugeThumbRect(kBar, 0, 0, 0, 100), (TRect{14, 0, 28, 14}));
    EXPECT_EQ(GaugeThumbRect(kBar, 0, 100, 0, 100), (TRect{70, 0, 84, 14}));
    // -3..3 at 0: the middle, 56 / 2 = 28 pixels in.
    EXPECT_EQ(GaugeThumbRect(kBar, 0, 0, -3, 3).Left, 14 + 28);
    TBarMetrics vertical = kBar;
    vertical.kind = sbVertical;
    std::swap(vertical.clientWidth, vertical.clientHeight);
    EXPECT_EQ(GaugeThumbRect(vertical, 0, 0, -3, 3), (TRect{0, 42, 14, 56}));
}

TEST(BarGeometry, ButtonSizeRules)
{
    const struct {
        const char* name;
        TBarMetrics metrics;
        int want;
    } cases[] = {
        {"automatic: the thickness", kBar, 14},
        {"automatic: at most 32", {sbHorizontal, 200, 40, true, 0, rbsDefault}, 32},
        {"given size", {sbHorizontal, 98, 14, true, 20, rbsDefault}, 20},
        {"bar too short: half its length", {sbHorizontal, 20, 14, true, 0, rbsDefault}, 10},
        {"flat look: one less", {sbHorizontal, 98, 14, true, 0, rbsMac}, 13},
        {"below 2: none", {sbHorizontal, 98, 1, true, 0, rbsDefault}, 0},
        {"no arrows", {sbHorizontal, 98, 14, false, 0, rbsDefault}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EffectiveButtonSize(c.metrics), c.want);
    }
}

TEST(BarGeometry, ZonesAlongTheBar)
{
    const TRect thumb = GaugeThumbRect(kBar, 0, 50, 0, 100); // 14 + 28 = 42 .. 56
    ASSERT_EQ(thumb, (TRect{42, 0, 56, 14}));
    const struct {
        int x;
        TBarZone want;
    } cases[] = {{0, ZoneButtonPrev},  {13, ZoneButtonPrev}, {14, ZoneTrackPrev},
                 {41, ZoneTrackPrev},  {42, ZoneHandle},     {55, ZoneHandle},
                 {56, ZoneTrackNext},  {83, ZoneTrackNext},  {84, ZoneButtonNext},
                 {97, ZoneButtonNext}, {98, ZoneNone},       {-1, ZoneNone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ZoneAt(kBar, thumb, c.x, 7), c.want);
    }
    EXPECT_EQ(AreaOfZone(kBar, thumb, true, ZoneTrackPrev), (TRect{14, 0, 42, 14}));
    EXPECT_EQ(AreaOfZone(kBar, thumb, true, ZoneTrackNext), (TRect{56, 0, 84, 14}));
    // A handle that is not shown counts as a point in the middle of the track.
    EXPECT_EQ(AreaOfZone(kBar, thumb, false, ZoneTrackPrev), (TRect{14, 0, 49, 14}));
    EXPECT_EQ(AreaOfZone(kBar, thumb, false, ZoneTrackNext), (TRect{49, 0, 84, 14}));
}

TEST(BarGeometry, RangeHandleLimits)
{
    // Track 70: the handle is at least 17 pixels and moves over the remaining 53.
    EXPECT_EQ(RangeThumbRect(kBar, 0, 1000, 98), (TRect{14, 0, 31, 14}));
    EXPECT_EQ(RangeThumbRect(kBar, 902, 1000, 98), (TRect{67, 0, 84, 14}));
    // A large page: handle in proportion, Round(70 * 500 / 1000) = 35.
    EXPECT_EQ(RangeThumbRect(kBar, 250, 1000, 500), (TRect{14 + 18, 0, 14 + 18 + 35, 14}));
    // The page covers everything: the whole track.
    EXPECT_EQ(RangeThumbRect(kBar, 0, 50, 98), TrackRect(kBar));
    // A track below 18 pixels has no handle.
    EXPECT_TRUE(
        RectIsEmpty(RangeThumbRect({sbHorizontal, 45, 14, true, 0, rbsDefault}, 0, 1000, 45)));
}

TEST(BarGeometry, RangeDragFollowsTheHandle)
{
    // Dragging the small handle over the whole free track (53 pixels) reaches the end of
    // the range exactly; half-way lands where the handle is drawn under the mouse.
    EXPECT_FLOAT_EQ(RangeDragDelta(70, 1000, 98, 53), 902);
    const float half = RangeDragDelta(70, 1000, 98, 26);
    EXPECT_FLOAT_EQ(half, 442); // Round(902 * 26 / 53)
    EXPECT_EQ(RangeThumbRect(kBar, half, 1000, 98).Left, 14 + 26);
    // A large handle moves in proportion to the total size.
    EXPECT_FLOAT_EQ(RangeDragDelta(70, 1000, 500, 7), 100);
    EXPECT_FLOAT_EQ(RangeDragDelta(17, 1000, 98, 5), 0); // no free track
}

TEST(BarGeometry, GaugeDrag)
{
    EXPECT_EQ(GaugeDragPosition(50, 0, 100, 28, 56), 100);
    EXPECT_EQ(GaugeDragPosition(50, 0, 100, -14, 56), 25);
    EXPECT_EQ(GaugeDragPosition(50, 0, 100, 10, 0), 50); // no free track: no division
}

TEST(WheelAccumulator, HighResolutionStepsAddUp)
{
    const struct {
        const char* name;
        int step;
        std::vector<int> deltas;
        std::vector<int> want;
    } cases[] = {
        {"one notch", 5, {120}, {5}},
        {"half notches carry the remainder", 5, {60, 60}, {2, 3}},
        {"small deltas of a fine wheel", 1, {24, 24, 24, 24, 24}, {0, 0, 0, 0, 1}},
        {"backwards", 1, {-120, -60, -60}, {-1, 0, -1}},
        {"turning back cancels the partial step", 1, {60, -60, 60}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TWheelAccumulator wheel;
        for (std::size_t i = 0; i < c.deltas.size(); ++i)
            EXPECT_EQ(wheel.Steps(c.step, c.deltas[i]), c.want[i]) << "event " << i;
    }
}

} // namespace
