// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterRangeBars.h"
#include "WidgetInput.h"

#include <gtest/gtest.h>

namespace {

TEST(RangeBar, PositionIsClampedToTheRange)
{
    TCustomRangeBar bar; // 100 x 16: page 100 by default
    int changes = 0;
    bar.OnChange = [&](QWidget*) { ++changes; };
    // With the default page of 100, the position can run from 0 to 1000 - 100 = 900.
    bar.SetTotalSize(1000);
    EXPECT_EQ(bar.EffectivePage(), 100);
    bar.SetPosition(10000);
    EXPECT_FLOAT_EQ(bar.Position(), 900);
    bar.SetPosition(-5);
    EXPECT_FLOAT_EQ(bar.Position(), 0);
    // Both clamped moves changed the value, so OnChange ran once for each.
    EXPECT_EQ(changes, 2);
    bar.SetPosition(-1);
    EXPECT_EQ(changes, 2) << "clamped to the same value: no change";
}

TEST(RangeBar, CentredBarKeepsItsRelativeCentre)
{
    TCustomRangeBar bar;
    bar.SetCentered(true);
    bar.SetRangeParams(1000, 100);
    bar.SetPosition(250); // window centre at 300 of 1000
    bar.SetRangeParams(2000, 100);
    EXPECT_FLOAT_EQ(bar.Position(), 550); // 2000 * 0.3 - 50
    // A total of 50 is less than the page of 100, so there is nothing to scroll and the position
    // drops to 0.
    bar.SetRangeParams(50, 100);
    EXPECT_FLOAT_EQ(bar.Position(), 0);
}

TEST(RangeBar, IgnoresPressesWhenEverythingIsShown)
{
    TCustomRangeBar bar;
    // A total of 80 fits inside the page of 100, so the bar shows disabled, and a press at x 94
    // finds no zone and starts no repeat timer.
    bar.SetTotalSize(80);
    EXPECT_FALSE(bar.ShowsEnabled());
    Press(bar, QPoint(94, 8));
    EXPECT_EQ(bar.PressedZone(), ZoneNone);
    EXPECT_FALSE(bar.RepeatTimer().isActive());
}

TEST(RangeBar, HeldButtonsStepByIncrementAndWheelByFractions)
{
    TCustomRangeBar bar;
    bar.SetTotalSize(1000);
    // x 94 lands on the right-hand button: the press steps one increment of 8 at once, and each
    // timer tick while it is held steps 8 more.
    Press(bar, QPoint(94, 8));
    EXPECT_FLOAT_EQ(bar.Position(), 8);
    bar.TimerTick();
    EXPECT_FLOAT_EQ(bar.Position(), 16);
    Release(bar, QPoint(94, 8));
    // The wheel turned towards the user scrolls on, away from the user back, as every
    // desktop scroll bar does.
    Wheel(bar, -30);
    EXPECT_FLOAT_EQ(bar.Position(), 18); // 8 * 30 / 120
    // A full notch of 120 away from the user steps back one whole increment, from 18 to 10.
    Wheel(bar, 120);
    EXPECT_FLOAT_EQ(bar.Position(), 10);
}

TEST(RangeBar, DraggedHandleStaysUnderTheMouse)
{
    // A 100 x 16 bar with its border: track 70, page 98 of 1000, so a 17-pixel handle.
    TCustomRangeBar bar;
    // The handle can travel 70 - 17 = 53 pixels, and those cover 1000 - 98 = 902 positions.
    bar.SetRangeParams(1000, 98);
    std::string events;
    bar.OnChange = [&](QWidget*) { events += 'c'; };
    bar.OnUserChange = [&](QWidget*) { events += 'u'; };
    Press(bar, QPoint(20, 8));
    ASSERT_EQ(bar.PressedZone(), ZoneHandle);
    MoveTo(bar, QPoint(46, 8));
    // Moving 26 of the 53 free pixels gives 442, and the handle's left edge moves by the same 26
    // from its start at 14.
    EXPECT_FLOAT_EQ(bar.Position(), 442);
    EXPECT_EQ(bar.ThumbRect().Left, 14 + 26);
    // One drag step runs OnChange and then OnUserChange, once each.
    EXPECT_EQ(events, "cu");
    // Moving by all 53 free pixels reaches the last position, 902.
    MoveTo(bar, QPoint(20 + 53, 8));
    EXPECT_FLOAT_EQ(bar.Position(), 902);
}

} // namespace
