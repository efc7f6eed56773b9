// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterBarPainting.h"
#include "RasterRangeBars.h"
#include "RasterSystem.h"

#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(BarLooks, ColourArithmetic)
{
    EXPECT_EQ(ShadeColor(QColor(250, 10, 100), 24), QColor(255, 34, 124));
    EXPECT_EQ(ShadeColor(QColor(250, 10, 100), -24), QColor(226, 0, 76));
    EXPECT_EQ(BlendTwoColors(QColor(255, 0, 0), QColor(0, 0, 255), 128), QColor(127, 0, 126));
    EXPECT_THROW(BlendTwoColors(Qt::black, Qt::white, 256), std::logic_error);
}

TEST(BarLooks, EveryLookDrawsHandleAndTrackApart)
{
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
        bar.SetStyle(look.style);
        bar.SetHandleColor(QColor(200, 0, 0));
        bar.SetPosition(50);
        const QImage shot = bar.grab().toImage();
        const TRect handle = bar.ThumbRect();
        const QPoint inHandle(1 + (handle.Left + handle.Right) / 2, 8);
        EXPECT_NE(shot.pixelColor(inHandle), shot.pixelColor(1 + 20, 8));
    }
    SetThemesActive(themesBefore);
}

} // namespace
