// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering an image control onto another bitmap while its own repaint is pending.
#include "RasterImage.h"

#include <gtest/gtest.h>

// The target's border points expect the control's blue colour, not the target's own red fill. The
// whole target is repainted even though the control still holds dirty areas.
TEST(ImageRenderTo, ClearsTheWholeTargetWhileAreasWaitForTheControlsRepaint)
{
    TImage32 image;
    image.resize(40, 40);
    image.SetColor(QColor(0, 0, 255));
    TBitmap32 picture;
    picture.SetSize(10, 10);
    picture.Clear(0xFF00FF00);
    image.SetBitmap(picture);
    image.show();
    // A first paint happens here, before the switch to direct repaint mode and before the bitmap
    // changes.
    image.grab();
    image.SetRepaintMode(rmDirect);
    image.Bitmap().FillRect(2, 2, 4, 4, 0xFFFFFFFF);
    ASSERT_GT(image.DirtyRects().Count(), 0) << "a changed area waits for the repaint";

    TBitmap32 target;
    target.SetSize(200, 100);
    target.Clear(0xFFFF0000);
    // The 10 x 10 bitmap is drawn into a 20 x 20 destination, so each bitmap pixel covers 2 x 2.
    // Target (105, 55) maps to bitmap (2, 2), inside the white fill; (99, 50) lies one column left
    // of the destination.
    image.RenderTo(target, {100, 50, 120, 70});
    const struct {
        int x, y;
        TColor32 want;
    } points[] = {{0, 0, 0xFF0000FF},    {5, 5, 0xFF0000FF},    {199, 99, 0xFF0000FF},
                  {100, 50, 0xFF00FF00}, {105, 55, 0xFFFFFFFF}, {99, 50, 0xFF0000FF}};
    for (const auto& p : points)
        EXPECT_EQ(target.PixelAt(p.x, p.y), p.want) << p.x << "," << p.y;

    // The control's own repaint still shows the change.
    const QImage shot = image.grab().toImage();
    // Bitmap (3, 3) is inside the white fill, while (30, 30) lies beyond the 10 x 10 bitmap and
    // shows the control's blue.
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(30, 30), QColor(0, 0, 255));
}
