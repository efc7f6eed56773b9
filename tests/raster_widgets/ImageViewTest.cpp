// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImageView.h"
#include "WidgetInput.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// A view whose viewport is 400 x 300 beside 16-pixel bars, showing a `width` x `height`
/// bitmap at scale 1.
struct ViewFixture {
    // The view under test, with its bars, bitmap and scroll state.
    TImgView32 view;

    ViewFixture(int width, int height)
    {
        view.ScrollBars().SetSize(16);
        // The 16-pixel bars inside a 416 x 316 widget leave the 400 x 300 viewport that the tests'
        // numbers assume.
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
        // The viewport middle is (200, 150). Subtract where the bitmap's top-left is placed, then
        // divide by the scale. For example, a placed left of -200 at scale 4 gives (200 + 200) / 4
        // = 100.
        return QPointF((200.0 - r.Left) / view.Scale(), (150.0 - r.Top) / view.Scale());
    }
};

TEST(ImgView32, SmallBitmapIsCentred)
{
    ViewFixture f(200, 100);
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 400, 300}));
    // (400 - 200) / 2 = 100 across and (300 - 100) / 2 = 100 down.
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetX(), 100);
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetY(), 100);
    EXPECT_EQ(f.Placed(), (TRect{100, 100, 300, 200}));
    EXPECT_FLOAT_EQ(f.view.HorzScrollBar().Position(), 0);
    EXPECT_FLOAT_EQ(f.view.VertScrollBar().Position(), 0);
    // Nothing can scroll, so the horizontal bar does not show as enabled.
    EXPECT_FALSE(f.view.HorzScrollBar().ShowsEnabled());
}

TEST(ImgView32, RangesAndOffsetsAtScaleFour)
{
    ViewFixture f(200, 100);
    f.view.SetScale(4);
    // The range is the scaled bitmap: 200 * 4 = 800 and 100 * 4 = 400; the pages are the viewport
    // sides.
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
    // 800 - 400 = 400 is the farthest the bar can go.
    EXPECT_FLOAT_EQ(f.view.HorzScrollBar().Position(), 400) << "stops at TotalSize - page";
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetX(), -400);
    f.view.ScrollView(-10000, -10000);
    // A large negative scroll stops at position 0, which places the scaled bitmap at the
    // viewport's origin.
    EXPECT_EQ(f.Placed(), (TRect{0, 0, 800, 400}));
}

TEST(ImgView32, ZoomKeepsTheCentre)
{
    ViewFixture f(1000, 800);
    f.view.CenterOn(300, 200);
    // CentrePoint reads the placed rectangle, so these checks go through the same geometry that
    // painting uses.
    EXPECT_EQ(f.CentrePoint(), QPointF(300, 200));
    f.view.SetScale(2);
    EXPECT_EQ(f.CentrePoint(), QPointF(300, 200));
    f.view.SetScale(1.5f);
    EXPECT_EQ(f.CentrePoint(), QPointF(300, 200));
    // Near the edge the range clamps: the view cannot scroll past the picture.
    f.view.SetScale(1);
    // Centring on (10, 10) would need negative positions, which clamp to 0.
    f.view.CenterOn(10, 10);
    EXPECT_EQ(f.Placed().Left, 0);
    EXPECT_EQ(f.Placed().Top, 0);
}

TEST(ImgView32, AutomaticBarsFollowTheBitmap)
{
    ViewFixture f(200, 100);
    // The 200 x 100 bitmap fits even the 416 x 316 client area, so automatic bars stay hidden.
    f.view.ScrollBars().SetVisibility(svAuto);
    EXPECT_FALSE(f.view.ScrollBarsShown());
    EXPECT_FALSE(f.view.HorzScrollBar().isVisible());
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 416, 316})) << "the whole client area";
    // Centred in the whole client area: (416 - 200) / 2 = 108 and (316 - 100) / 2 = 108.
    EXPECT_EQ(f.Placed(), (TRect{108, 108, 308, 208}));

    // A width of 600 exceeds 416, so the bars appear and take their 16 pixels back.
    f.view.Bitmap().SetSize(600, 100);
    EXPECT_TRUE(f.view.ScrollBarsShown());
    EXPECT_TRUE(f.view.HorzScrollBar().isVisible());
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 400, 300}));
    EXPECT_EQ(f.view.HorzScrollBar().EffectivePage(), 400);

    f.view.ScrollBars().SetVisibility(svHidden);
    // Hidden bars give the full client area even while the bitmap is wider than it.
    EXPECT_EQ(f.view.ViewArea(), (TRect{0, 0, 416, 316}));
}

TEST(ImgView32, OnlyUserScrollingFiresOnScroll)
{
    ViewFixture f(1000, 800);
    int scrolls = 0;
    f.view.OnScroll = [&](QWidget*) { ++scrolls; };
    // Neither ScrollView nor SetPosition from code fires OnScroll.
    f.view.ScrollView(50, 0);
    f.view.HorzScrollBar().SetPosition(10);
    EXPECT_EQ(scrolls, 0);
    // A press on the next arrow moves the bar by the increment and the picture with it.
    TCustomRangeBar& bar = f.view.HorzScrollBar();
    // A point 3 pixels from the bar's right end lands on its next arrow.
    Press(bar, QPoint(bar.width() - 3, bar.height() / 2));
    Release(bar, QPoint(bar.width() - 3, bar.height() / 2));
    EXPECT_EQ(scrolls, 1);
    // From 10, one increment of 8 gives 18.
    EXPECT_FLOAT_EQ(bar.Position(), 18);
    EXPECT_FLOAT_EQ(f.view.BitmapOffsetX(), -18);
}

// The moves run in order, and each one starts from where the previous one left both bars.
TEST(ImgView32, ThePictureFollowsItsBarsWhateverMovesThem)
{
    ViewFixture f(1000, 800);
    // The picture starts at the top-left, with both positions at 0.
    f.view.ScrollView(-10000, -10000);
    TCustomRangeBar& horz = f.view.HorzScrollBar();
    TCustomRangeBar& vert = f.view.VertScrollBar();
    const struct {
        const char* name;
        std::function<void()> move;
        float wantX, wantY;
    } moves[] = {
        // Five notches towards the user scroll on: 8 * 600 / 120 = 40.
        {"wheel over the bottom bar", [&] { Wheel(horz, -600); }, 40, 0},
        {"wheel over the right bar", [&] { Wheel(vert, -240); }, 40, 16},
        {"code", [&] { horz.SetPosition(100); }, 100, 16},
        // One increment on from where the picture already is: no catching up.
        {"next arrow",
         [&] {
             Press(horz, QPoint(horz.width() - 3, horz.height() / 2));
             Release(horz, QPoint(horz.width() - 3, horz.height() / 2));
         },
         108, 16},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        m.move();
        EXPECT_FLOAT_EQ(horz.Position(), m.wantX);
        EXPECT_FLOAT_EQ(vert.Position(), m.wantY);
        // The placed rectangle's top-left is the negated bar positions, whichever way the bars
        // moved.
        EXPECT_EQ(f.Placed().Left, -m.wantX);
        EXPECT_EQ(f.Placed().Top, -m.wantY);
    }
}

TEST(ImgView32, ANewBarSizeResizesThePages)
{
    ViewFixture f(1000, 800);
    for (const int size : {40, 8}) {
        SCOPED_TRACE(size);
        f.view.ScrollBars().SetSize(size);
        const TRect view = f.view.ViewArea();
        // A bar size of 40 leaves 376 x 276, and a bar size of 8 leaves 408 x 308.
        EXPECT_EQ(view, (TRect{0, 0, 416 - size, 316 - size}));
        EXPECT_EQ(f.view.HorzScrollBar().EffectivePage(), view.Width());
        EXPECT_EQ(f.view.VertScrollBar().EffectivePage(), view.Height());
        // Scrolled to the end, the last column and row reach the viewport's edges.
        f.view.ScrollView(10000, 10000);
        // At the end, for a width of 1000 in 376, the position is 624, and -624 + 1000 = 376 meets
        // the right edge.
        EXPECT_EQ(f.Placed().Right, view.Right);
        EXPECT_EQ(f.Placed().Bottom, view.Bottom);
    }
}

TEST(ImgView32, SizeGripResizesItsWindow)
{
    // A view filling its window's bottom-right corner shows the grip in the corner square;
    // dragging the grip resizes the window.
    QWidget window;
    window.resize(300, 200);
    auto* view = new TImgView32(&window);
    view->setGeometry(0, 0, 300, 200);
    view->ScrollBars().SetSize(16);
    view->Bitmap().SetSize(1000, 1000);
    view->Bitmap().Clear(0xFF0000FF);
    window.show();
    EXPECT_TRUE(view->SizeGripShown());
    // The grip square is the 16 x 16 corner left by the bars: 300 - 16 = 284 and 200 - 16 = 184.
    EXPECT_EQ(view->GripSquare(), QRect(284, 184, 16, 16));
    const QImage shot = view->grab().toImage();
    EXPECT_NE(shot.pixelColor(292, 192), QColor(0, 0, 255)) << "the corner is not the picture";
    // One pixel up and left of the grip square, the picture shows.
    EXPECT_EQ(shot.pixelColor(283, 183), QColor(0, 0, 255));

    Press(*view, QPoint(290, 190));
    SendMouse(*view, QEvent::MouseMove, QPoint(320, 210));
    Release(*view, QPoint(320, 210));
    // The drag moves 30 right and 20 down, so 300 x 200 becomes 330 x 220.
    EXPECT_EQ(window.size(), QSize(330, 220));
    EXPECT_EQ(view->Bitmap().Width(), 1000) << "the press went to the grip, not the picture";

    const struct {
        TSizeGripStyle style;
        QRect geometry;
        bool shown;
    } cases[] = {{sgAuto, QRect(0, 0, 100, 100), false},
                 {sgAlways, QRect(0, 0, 100, 100), true},
                 {sgNone, QRect(0, 0, 330, 220), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        view->SetSizeGrip(c.style);
        view->setGeometry(c.geometry);
        EXPECT_EQ(view->SizeGripShown(), c.shown);
    }
}

TEST(ImgView32, MarginsSurroundTheBitmap)
{
    ViewFixture f(1000, 800);
    f.view.SetOverSize(10);
    f.view.SetScale(2); // margins scale too: 2 * 10 * 2 = 40 more range
    // 1000 * 2 + 2 * 20 = 2040.
    EXPECT_EQ(f.view.HorzScrollBar().TotalSize(), 2040);
    f.view.ScrollView(-10000, -10000);
    // At the start, the bitmap sits after the scaled margin of 10 * 2 = 20.
    EXPECT_EQ(f.Placed().Left, 20);
}

} // namespace
