// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterBarPainting.h"
#include "RasterRangeBars.h"
#include "RasterSystem.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>

namespace {

TEST(BarLooks, ColourArithmetic)
{
    EXPECT_EQ(ShadeColor(QColor(250, 10, 100), 24), QColor(255, 34, 124));
    EXPECT_EQ(ShadeColor(QColor(250, 10, 100), -24), QColor(226, 0, 76));
    EXPECT_EQ(BlendTwoColors(QColor(255, 0, 0), QColor(0, 0, 255), 128), QColor(127, 0, 126));
    EXPECT_THROW(BlendTwoColors(Qt::black, Qt::white, 256), std::logic_error);
}

/// The mean colour of `r` (client coordinates of a bar with a 1-pixel border) in `shot`.
std::array<int, 3> MeanColour(const QImage& shot, const TRect& r)
{
    std::array<long, 3> sums{};
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const QRgb c = shot.pixel(x + 1, y + 1);
            sums[0] += qRed(c);
            sums[1] += qGreen(c);
            sums[2] += qBlue(c);
        }
    const long count = long(r.Width()) * r.Height();
    return {int(sums[0] / count), int(sums[1] / count), int(sums[2] / count)};
}

/// The largest channel difference between two colours.
int Distance(const std::array<int, 3>& a, const std::array<int, 3>& b)
{
    int most = 0;
    for (int i = 0; i < 3; ++i)
        most = std::max(most, std::abs(a[i] - b[i]));
    return most;
}

TEST(BarLooks, EveryLookDrawsHandleAndTrackApart)
{
    // In every look the handle's region looks unlike the track, and once the handle has
    // moved, its old place looks like track and its new place like the handle did.
    const struct {
        const char* name;
        TRBStyle style;
        bool themes;
    } looks[] = {
        {"themed", rbsDefault, true}, {"classic", rbsDefault, false}, {"flat", rbsMac, false}};
    const bool themesBefore = ThemesActive();
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        SetThemesActive(look.themes);
        TGaugeBar bar;
        bar.resize(200, 18);
        bar.SetStyle(look.style);
        bar.SetHandleColor(QColor(200, 0, 0));
        bar.SetPosition(50);
        // Inside the handle's edges, which may share the track's frame colour.
        const auto inner = [](TRect r) {
            InflateRectBy(r, -2, -2);
            return r;
        };
        const TRect handle = inner(bar.ThumbRect());
        const TRect before = bar.AreaOfZone(ZoneTrackPrev);
        const TRect track{before.Left + 4, handle.Top, before.Left + 4 + handle.Width(),
                          handle.Bottom};
        ASSERT_FALSE(RectIsEmpty(handle));
        ASSERT_LE(track.Right, before.Right);
        const QImage shot = bar.grab().toImage();
        const auto handleLooks = MeanColour(shot, handle);
        const auto trackLooks = MeanColour(shot, track);
        EXPECT_GT(Distance(handleLooks, trackLooks), 8);

        bar.SetPosition(100);
        const QImage moved = bar.grab().toImage();
        EXPECT_LE(Distance(MeanColour(moved, handle), trackLooks), 2) << "the old place";
        EXPECT_EQ(MeanColour(moved, inner(bar.ThumbRect())), handleLooks) << "the new place";
    }
    SetThemesActive(themesBefore);
}

} // namespace
