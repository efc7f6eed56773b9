// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterRangeBars.h"
#include "WidgetInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// A 100 x 16 gauge that records its events: "c" for OnChange, "u" for OnUserChange.
struct RecordedGauge {
    TGaugeBar bar;
    std::string events;

    // Max goes first so that Min is checked against the requested Max, because SetMin keeps Min
    // below Max, as the bounds test shows.
    RecordedGauge(int min, int max, int position)
    {
        bar.SetMax(max);
        bar.SetMin(min);
        bar.SetPosition(position);
        // The handlers are attached last, so the set-up's own changes leave events empty.
        bar.OnChange = [this](QWidget*) { events += 'c'; };
        bar.OnUserChange = [this](QWidget*) { events += 'u'; };
    }
};

// Widget points of the 100 x 16 bar (client x + 1 for the border).
const QPoint kPrevButton(5, 8);
// Client x 93 lies in the next button, which covers client 84..97 of the 98-wide area.
const QPoint kNextButton(94, 8);

TEST(GaugeBar, PositionFromCodeIsClampedAndFiresChange)
{
    RecordedGauge g(5, 100, 70);
    EXPECT_EQ(g.bar.width(), 100);
    EXPECT_EQ(g.bar.height(), 16);

    g.bar.SetPosition(70);
    EXPECT_EQ(g.events, "") << "an equal value fires nothing";
    // 500 is above Max 100, so it is stored as 100.
    g.bar.SetPosition(500);
    EXPECT_EQ(g.bar.Position(), 100);
    EXPECT_EQ(g.events, "c") << "clamped to Max, one OnChange and no OnUserChange";
    g.bar.SetPosition(-7);
    EXPECT_EQ(g.bar.Position(), 5);
    EXPECT_EQ(g.events, "cc");
}

TEST(GaugeBar, BoundsStayOrderedAndPullThePositionIn)
{
    RecordedGauge g(0, 100, 80);
    // Min stays 0, and Position 80 is pulled down to the new Max 1, which fires one OnChange.
    g.bar.SetMax(0); // at or below Min: Min + 1
    EXPECT_EQ(g.bar.Max(), 1);
    EXPECT_EQ(g.bar.Position(), 1);
    EXPECT_EQ(g.events, "c");
    g.bar.SetMin(5); // at or above Max: Max - 1
    EXPECT_EQ(g.bar.Min(), 0);
    // Change amounts below 1 are raised to 1.
    g.bar.SetSmallChange(0);
    g.bar.SetLargeChange(-3);
    EXPECT_EQ(g.bar.SmallChange(), 1);
    EXPECT_EQ(g.bar.LargeChange(), 1);
}

TEST(GaugeBar, HeldButtonRepeatsOnTheTimer)
{
    RecordedGauge g(0, 10, 5);
    // The press steps once at once, then waits in the waiting phase for a longer first delay of
    // 600 ms.
    Press(g.bar, kNextButton);
    EXPECT_EQ(g.bar.Position(), 6) << "a press acts at once";
    EXPECT_EQ(g.events, "cu");
    EXPECT_EQ(g.bar.RepeatPhase(), RepeatWaiting);
    EXPECT_TRUE(g.bar.RepeatTimer().isActive());
    EXPECT_EQ(g.bar.RepeatTimer().interval(), 600);

    // The timer's own signal drives the tick.
    QMetaObject::invokeMethod(const_cast<QTimer*>(&g.bar.RepeatTimer()), "timeout",
                              Qt::DirectConnection);
    // The first timeout steps again and switches to the running phase with 100 ms between ticks.
    EXPECT_EQ(g.bar.Position(), 7);
    EXPECT_EQ(g.bar.RepeatPhase(), RepeatRunning);
    EXPECT_EQ(g.bar.RepeatTimer().interval(), 100);
    // Only three of these ticks can move the position, from 7 to 10.
    for (int i = 0; i < 5; ++i)
        g.bar.TimerTick();
    EXPECT_EQ(g.bar.Position(), 10);
    EXPECT_EQ(g.bar.RepeatPhase(), HotTracking) << "the end of the range stops the repeat";
    EXPECT_EQ(g.bar.RepeatTimer().interval(), 150);

    Release(g.bar, kNextButton);
    EXPECT_EQ(g.bar.PressedZone(), ZoneNone);
    // With no pressed zone, a tick no longer steps.
    g.bar.TimerTick();
    EXPECT_EQ(g.bar.Position(), 10);
}

TEST(GaugeBar, PressAtTheEndChangesNothingAndStopsAtOnce)
{
    RecordedGauge g(0, 10, 0);
    // At Min the previous button has nothing to do, so the bar skips the repeat and goes straight
    // to hover watching.
    Press(g.bar, kPrevButton);
    EXPECT_EQ(g.bar.Position(), 0);
    EXPECT_EQ(g.events, "");
    EXPECT_EQ(g.bar.RepeatPhase(), HotTracking);
    EXPECT_EQ(g.bar.RepeatTimer().interval(), 150);
}

TEST(GaugeBar, HeldTrackStopsAtTheCursor)
{
    RecordedGauge g(0, 100, 0);
    g.bar.SetLargeChange(20);
    const QPoint track(60, 8); // client x 59
    Press(g.bar, track);
    for (int i = 0; i < 10; ++i)
        g.bar.TimerTick();
    // The handle moves by 20 until it covers the cursor: at 60 it spans 48..61
    // (14 + Round(56 * 60 / 100) = 48).
    EXPECT_EQ(g.bar.Position(), 60);
    EXPECT_EQ(g.bar.ZoneAt(59, 7), ZoneHandle);
}

TEST(GaugeBar, DraggingTheHandleIsAUserChange)
{
    RecordedGauge g(0, 100, 0);
    // Widget x 20 is client x 19, inside the handle at 14..27 for position 0.
    Press(g.bar, QPoint(20, 8)); // on the handle at 14..27 (client)
    EXPECT_EQ(g.bar.PressedZone(), ZoneHandle);
    EXPECT_EQ(g.bar.RepeatPhase(), HotTracking) << "grabbing the handle repeats nothing";
    // 28 of the 56 free pixels is half the range, so the position becomes 50.
    MoveTo(g.bar, QPoint(20 + 28, 8));
    EXPECT_EQ(g.bar.Position(), 50);
    EXPECT_EQ(g.events, "cu");
    EXPECT_FALSE(g.bar.UserChanging());
    // Far past the end of the track, the position clamps to Max.
    MoveTo(g.bar, QPoint(300, 8));
    EXPECT_EQ(g.bar.Position(), 100);
    Release(g.bar, QPoint(300, 8));
}

TEST(GaugeBar, WheelStepsAccumulate)
{
    RecordedGauge g(5, 100, 70);
    g.bar.SetSmallChange(5);
    Wheel(g.bar, 120);
    EXPECT_EQ(g.bar.Position(), 75);
    // 60 is half a notch: 5 * 60 / 120 = 2.5 gives 2 steps, and the rest is carried to the next
    // event.
    Wheel(g.bar, 60);
    EXPECT_EQ(g.bar.Position(), 77); // 5 * 60 div 120
    Wheel(g.bar, 60);
    EXPECT_EQ(g.bar.Position(), 80) << "the remainder of the half notch is not lost";
    EXPECT_EQ(g.events, "ccc") << "the wheel is no user change";

    g.bar.SetSmallChange(1);
    // Ten deltas of -12 add up to -120, one whole notch, so the position moves back by exactly 1.
    for (int i = 0; i < 10; ++i)
        Wheel(g.bar, -12); // a fine wheel: a tenth of a notch each
    EXPECT_EQ(g.bar.Position(), 79);
}

TEST(GaugeBar, HoverFollowsTheCursorUntilItLeaves)
{
    TGaugeBar bar;
    // Hovering a zone starts the timer in hover watching.
    MoveTo(bar, kNextButton);
    EXPECT_EQ(bar.HoverZone(), ZoneButtonNext);
    EXPECT_EQ(bar.RepeatPhase(), HotTracking);
    MoveTo(bar, QPoint(150, 8)); // outside: the next tick ends hover watching
    // The tick, not the move, clears the hover zone and stops the timer.
    bar.TimerTick();
    EXPECT_EQ(bar.HoverZone(), ZoneNone);
    EXPECT_FALSE(bar.RepeatTimer().isActive());
}

} // namespace
