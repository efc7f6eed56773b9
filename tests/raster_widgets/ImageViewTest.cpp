// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImageView.h"
#include "WidgetInput.h"

#include <gtest/gtest.h>

namespace {

/// A view whose viewport is 400 x 300 beside 16-pixel bars, showing a `width` x `height`
/// bitmap at scale 1.
struct ViewFixture {
    TImgView32 view;

    ViewFixture(int width, int height)
    {
        view.ScrollBars().SetSize(16);
        view.resize(416, 316);
        view.show();
        view.Bitmap().SetSize(width, height);
        view.Bitmap().Clear(0xFF808080);
    }
    TRect Placed() { return view.DisplayedBitmapRect(); }
    /// The bitmap point at the middle of the viewport.
    QPointF CentrePoint()
    {
        const TRect r = Placed();
        return QPointF((200.0 - r.Left) / view.Scale(), (150.0 - r.Top) / view.Scale());
    }
};

TEST(ImgView32, SmallBitmapIsCentred)
{
    ViewFixture f(200, 100);
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 400, 300}));
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetX(), 100);
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetY(), 100);
    EXPECT_EQ(f.Placed(), (TRect{100, 100, 300, 200}));
    EXPECT_FLOAT_EQ(f.view.HorzScrollBar().Position(), 0);
    EXPECT_FLOAT_EQ(f.view.VertScrollBar().Position(), 0);
    EXPECT_FALSE(f.view.HorzScrollBar().ShowsEnabled());
}

TEST(ImgView32, RangesAndOffsetsAtScaleFour)
{
    ViewFixture f(200, 100);
    f.view.SetScale(4);
    EXPECT_EQ(f.view.HorzScrollBar().TotalSize(), 800);
    EXPECT_EQ(f.view.HorzScrollBar().EffectivePage(), 400);
    EXPECT_EQ(f.view.VertScrollBar().TotalSize(), 400);
    EXPECT_EQ(f.view.VertScrollBar().EffectivePage(), 300);
    // Both bars keep the relative centre: the middle of the picture stays in the middle.
    EXPECT_FLOAT_EQ(f.view.HorzScrollBar().Position(), 200);
    EXPECT_FLOAT_EQ(f.view.VertScrollBar().Position(), 50);
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetX(), -200);
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetY(), -50);

    f.view.ScrollView(10000, 0);
    EXPECT_FLOAT_EQ(f.view.HorzScrollBar().Position(), 400) << "stops at TotalSize - page";
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetX(), -400);
    f.view.ScrollView(-10000, -10000);
    EXPECT_EQ(f.Placed(), (TRect{0, 0, 800, 400}));
}

TEST(ImgView32, ZoomKeepsTheCentre)
{
    ViewFixture f(1000, 800);
    f.view.CenterOn(300, 200);
    EXPECT_EQ(f.CentrePoint(), QPointF(300, 200));
    f.view.SetScale(2);
    EXPECT_EQ(f.CentrePoint(), QPointF(300, 200));
    f.view.SetScale(1.5f);
    EXPECT_EQ(f.CentrePoint(), QPointF(300, 200));
    // Near the edge the range clamps: the view cannot scroll past the picture.
    f.view.SetScale(1);
    f.view.CenterOn(10, 10);
    EXPECT_EQ(f.Placed().Left, 0);
    EXPECT_EQ(f.Placed().Top, 0);
}

TEST(ImgView32, AutomaticBarsFollowTheBitmap)
{
    ViewFixture f(200, 100);
    f.view.ScrollBars().SetVisibility(svAuto);
    EXPECT_FALSE(f.view.ScrollBarsShown());
    EXPECT_FALSE(f.view.HorzScrollBar().isVisible());
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 416, 316})) << "the whole client area";
    EXPECT_EQ(f.Placed(), (TRect{108, 108, 308, 208}));

    f.view.Bitmap().SetSize(600, 100);
    EXPECT_TRUE(f.view.ScrollBarsShown());
    EXPECT_TRUE(f.view.HorzScrollBar().isVisible());
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 400, 300}));
    EXPECT_EQ(f.view.HorzScrollBar().EffectivePage(), 400);

    f.view.ScrollBars().SetVisibility(svHidden);
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 416, 316}));
}

TEST(ImgView32, OnlyUserScrollingFiresOnScroll)
{
    ViewFixture f(1000, 800);
    int scrolls = 0;
    f.view.OnScroll = [&](QWidget*) { ++scrolls; };
    f.view.ScrollView(50, 0);
    f.view.HorzScrollBar().SetPosition(10);
    EXPECT_EQ(scrolls, 0);
    // A press on the next arrow moves the bar by the increment and the picture with it.
    TCustomRangeBar& bar = f.view.HorzScrollBar();
    Press(bar, QPoint(bar.width() - 3, bar.height() / 2));
    Release(bar, QPoint(bar.width() - 3, bar.height() / 2));
    EXPECT_EQ(scrolls, 1);
    EXPECT_FLOAT_EQ(bar.Position(), 18);
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetX(), -18);
}

TEST(ImgView32, MarginsSurroundTheBitmap)
{
    ViewFixture f(1000, 800);
    f.view.SetOverSize(10);
    f.view.SetScale(2); // margins scale too: 2 * 10 * 2 = 40 more range
    EXPECT_EQ(f.view.HorzScrollBar().TotalSize(), 2040);
    f.view.ScrollView(-10000, -10000);
    EXPECT_EQ(f.Placed().Left, 20);
}

} // namespace
