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

} // namespace
