// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a gauge bar and an image view holding a picture, as a person would see them,
// and saves the picture as "raster_widgets_screenshot.png" in the working folder.
#include "RasterImageView.h"
#include "RasterRangeBars.h"

#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

/// 64 x 48: red left half, blue right half, a white bottom row.
void PaintPicture(TBitmap32& bitmap)
{
    bitmap.SetSize(64, 48);
    bitmap.BeginUpdate();
    bitmap.FillRect(0, 0, 32, 48, 0xFFFF0000);
    bitmap.FillRect(32, 0, 64, 48, 0xFF0000FF);
    bitmap.FillRect(0, 47, 64, 48, 0xFFFFFFFF);
    bitmap.EndUpdate();
    bitmap.Changed();
}

TEST(Screenshot, GaugeBarAndImageView)
{
    QWidget window;
    window.resize(240, 200);
    auto* gauge = new TGaugeBar(&window);
    gauge->setGeometry(10, 10, 100, 16);
    gauge->SetMax(10);
    gauge->SetPosition(5);
    auto* view = new TImgView32(&window);
    view->setGeometry(10, 40, 220, 150);
    view->SetColor(QColor(40, 40, 40));
    view->ScrollBars().SetSize(16);
    PaintPicture(view->Bitmap());
    view->SetScale(2); // 128 x 96, centred in the 204 x 134 viewport at (38, 19)
    window.show();

    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save("raster_widgets_screenshot.png"));

    const QPoint origin(10 + 38, 40 + 19);
    EXPECT_EQ(shot.pixelColor(origin + QPoint(10, 10)), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(origin + QPoint(100, 10)), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(origin + QPoint(10, 95)), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(origin + QPoint(10, 96)), QColor(40, 40, 40));
    EXPECT_EQ(shot.pixelColor(origin - QPoint(1, 1)), QColor(40, 40, 40));
    // The gauge's handle sits in the middle of its track and looks unlike the track.
    const TRect handle = gauge->ThumbRect();
    EXPECT_EQ(handle.Left, 14 + 28);
    const QPoint handleMiddle(10 + 1 + (handle.Left + handle.Right) / 2, 10 + 8);
    const QPoint trackPoint(10 + 1 + 20, 10 + 8);
    EXPECT_NE(shot.pixelColor(handleMiddle), shot.pixelColor(trackPoint));
}

} // namespace
