// SPDX-License-Identifier: GPL-3.0-or-later
// Where the image view places and paints its bitmap, centred or not.
#include "RasterImageView.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kRed = 0xFFC80000;

/// A view whose viewport is 400 x 300 beside 16-pixel bars.
struct View {
    TImgView32 view;
    explicit View(int width, int height)
    {
        view.ScrollBars().SetSize(16);
        view.resize(416, 316);
        view.show();
        view.Bitmap().SetSize(width, height);
        view.Bitmap().Clear(kRed);
    }
    /// Whether the painted view shows the bitmap's red at (x, y).
    bool RedAt(const QImage& shot, int x, int y) const
    {
        return shot.pixelColor(x, y) == QColor::fromRgb(kRed);
    }
};

TEST(ImageViewCentring, ASmallBitmapIsPaintedInTheMiddleOnlyWhileCentred)
{
    View v(200, 100);
    // Centred: (400 - 200) / 2 = 100 across, (300 - 100) / 2 = 100 down.
    QImage shot = v.view.grab().toImage();
    EXPECT_TRUE(v.RedAt(shot, 100, 100));
    EXPECT_TRUE(v.RedAt(shot, 299, 199));
    EXPECT_FALSE(v.RedAt(shot, 99, 150));
    EXPECT_FALSE(v.RedAt(shot, 300, 150));
    EXPECT_FALSE(v.RedAt(shot, 200, 99));
    EXPECT_FALSE(v.RedAt(shot, 200, 200));

    // Not centred: at the top-left corner, the bars at their start.
    v.view.SetCentered(false);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetX(), 0);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetY(), 0);
    shot = v.view.grab().toImage();
    EXPECT_TRUE(v.RedAt(shot, 0, 0));
    EXPECT_TRUE(v.RedAt(shot, 199, 99));
    EXPECT_FALSE(v.RedAt(shot, 200, 50));
    EXPECT_FALSE(v.RedAt(shot, 100, 100));

    v.view.SetCentered(true);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetX(), 100);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetY(), 100);
}

TEST(ImageViewCentring, ALargeBitmapShowsItsMiddleWhileCentredAndItsCornerOtherwise)
{
    View v(1000, 800);
    // Centred on (500, 400): positions 500 - 200 = 300 and 400 - 150 = 250.
    v.view.SetCentered(true);
    EXPECT_FLOAT_EQ(v.view.HorzScrollBar().Position(), 300);
    EXPECT_FLOAT_EQ(v.view.VertScrollBar().Position(), 250);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetX(), -300);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetY(), -250);
    v.view.SetCentered(false);
    EXPECT_FLOAT_EQ(v.view.HorzScrollBar().Position(), 0);
    EXPECT_FLOAT_EQ(v.view.VertScrollBar().Position(), 0);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetX(), 0);
    EXPECT_FLOAT_EQ(v.view.BitmapOffsetY(), 0);
}

TEST(ImageViewCentring, CentringOnAPointShowsItInTheMiddleBesideTheMargin)
{
    // A 20-pixel margin lies before the bitmap's first pixel, so the scroll positions
    // include it: the point lands in the middle of the 400 x 300 viewport, at (200, 150).
    constexpr QRgb kMarker = 0xFF00FF00;
    const struct {
        float scale;
        float positionX, positionY;
    } cases[] = {
        {1, 500 - 200 + 20, 400 - 150 + 20},
        {2, 1000 - 200 + 40, 800 - 150 + 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        TImgView32 view;
        view.ScrollBars().SetSize(16);
        view.resize(416, 316);
        view.show();
        view.SetOverSize(20);
        view.SetScale(c.scale);
        view.Bitmap().SetSize(1000, 800);
        view.Bitmap().Clear(kRed);
        view.Bitmap().FillRect(500, 400, 501, 401, kMarker);
        view.CenterOn(500, 400);
        EXPECT_FLOAT_EQ(view.HorzScrollBar().Position(), c.positionX);
        EXPECT_FLOAT_EQ(view.VertScrollBar().Position(), c.positionY);
        // The bitmap point under the viewport's middle.
        EXPECT_FLOAT_EQ((200 - view.BitmapOffsetX()) / c.scale, 500);
        EXPECT_FLOAT_EQ((150 - view.BitmapOffsetY()) / c.scale, 400);
        const QImage shot = view.grab().toImage();
        EXPECT_EQ(shot.pixelColor(200, 150), QColor::fromRgb(kMarker));
        EXPECT_EQ(shot.pixelColor(200 - int(c.scale) - 1, 150), QColor::fromRgb(kRed));
    }
}

} // namespace
