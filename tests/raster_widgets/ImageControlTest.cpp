// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

/// Gives `image` a bitmap of one colour.
void ShowPlain(TCustomImage32& image, int width, int height, TColor32 colour)
{
    TBitmap32 bitmap;
    bitmap.SetSize(width, height);
    bitmap.Clear(colour);
    image.SetBitmap(bitmap);
}

TEST(Image32, DefaultsAndScaleLowerLimit)
{
    TImage32 image;
    EXPECT_EQ(image.width(), 192);
    EXPECT_EQ(image.Stages().StageCount(), 5);
    int zooms = 0;
    image.OnZoomChanged = [&](QWidget*) { ++zooms; };
    image.SetScaleMode(smScale);
    image.SetScale(0);
    EXPECT_FLOAT_EQ(image.Scale(), 0.001f);
    EXPECT_EQ(zooms, 1);
    image.SetScale(-3);
    EXPECT_EQ(zooms, 1) << "the same clamped value changes nothing";
}

TEST(Image32, TinyScaleShowsOnlyTheBackground)
{
    // At the smallest scale a 100 x 100 bitmap is shown 0 x 0; the cached transform must
    // not divide by that size, and the control paints its background alone.
    TImage32 image;
    image.resize(50, 40);
    image.SetColor(QColor(0, 0, 255));
    image.SetScaleMode(smScale);
    ShowPlain(image, 100, 100, 0xFFFF0000);
    image.SetScale(0);
    EXPECT_EQ(image.DisplayedBitmapSize(), (TSize{0, 0}));
    image.RefreshCache();
    EXPECT_EQ(image.CachedTransform(), TImageTransform{});
    const QImage shot = image.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(25, 20), QColor(0, 0, 255));
}

TEST(Image32, PaintsTheBitmapWhereItLands)
{
    TImage32 image;
    image.resize(60, 40);
    image.SetColor(QColor(0, 0, 255));
    ShowPlain(image, 20, 10, 0xFF00FF00);
    image.SetBitmapAlign(baCenter);
    EXPECT_EQ(image.DisplayedBitmapRect(), (TRect{20, 15, 40, 25}));
    const QImage shot = image.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 15), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(39, 24), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(19, 15), QColor(0, 0, 255));
    EXPECT_EQ(shot.pixelColor(40, 24), QColor(0, 0, 255));
    // A change of the shown bitmap repaints the control.
    image.Bitmap().Clear(0xFFFFFF00);
    EXPECT_EQ(image.grab().toImage().pixelColor(30, 20), QColor(255, 255, 0));
}

TEST(Image32, BackBufferGrowsWithSlackAndShrinksLate)
{
    TImage32 image;
    image.show();
    const struct {
        int width;
        int wantBuffer;
    } steps[] = {{500, 540}, {510, 540}, {500, 540}, {499, 499}, {541, 581}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.width);
        image.resize(s.width, 100);
        EXPECT_EQ(image.BackBuffer().Width(), s.wantBuffer);
        EXPECT_FALSE(image.BackBufferValid());
    }
}

TEST(Image32, UpdateBracketHoldsChangesBack)
{
    TImage32 image;
    int changes = 0;
    image.OnChange = [&](QWidget*) { ++changes; };
    image.BeginUpdate();
    image.SetBitmapOffsetX(5);
    image.Changed();
    EXPECT_EQ(changes, 0);
    image.EndUpdate();
    image.Changed();
    EXPECT_EQ(changes, 1);
    EXPECT_THROW(image.EndUpdate(), std::logic_error);
    EXPECT_EQ(image.UpdateCount(), 0) << "an unpaired EndUpdate leaves the control working";
    image.Changed();
    EXPECT_EQ(changes, 2);
}

TEST(Image32, PartialRepaintModesRepaintChangesAndShowTheRest)
{
    // A blue bitmap, so that a part the control failed to show (black) cannot pass for
    // the picture.
    for (const TRepaintMode mode : {rmDirect, rmOptimizer}) {
        SCOPED_TRACE(int(mode));
        TImage32 image;
        image.resize(40, 40);
        ShowPlain(image, 40, 40, 0xFF0000FF);
        image.show();
        image.grab();
        image.SetRepaintMode(mode);
        image.Bitmap().FillRect(10, 10, 12, 12, 0xFFFFFFFF);
        if (mode == rmDirect) {
            // Grown by the resampler's filter width (1 for nearest) plus one on each side.
            ASSERT_EQ(image.DirtyRects().Count(), 1);
            EXPECT_EQ(*image.DirtyRects().Item(0), (TRect{8, 8, 14, 14}));
        }
        // Onto a fresh magenta target: whatever the control leaves unpainted shows.
        QImage shot(40, 40, QImage::Format_ARGB32);
        shot.fill(QColor(255, 0, 255));
        image.render(&shot);
        EXPECT_EQ(shot.pixelColor(11, 11), QColor(255, 255, 255));
        EXPECT_EQ(shot.pixelColor(12, 12), QColor(0, 0, 255));
        EXPECT_EQ(shot.pixelColor(30, 30), QColor(0, 0, 255)) << "outside the changed area";
        EXPECT_EQ(shot.pixelColor(0, 39), QColor(0, 0, 255));
        EXPECT_EQ(image.DirtyRects().Count(), 0);

        // A change of the whole view after a changed area repaints the whole view.
        image.SetColor(QColor(255, 255, 0));
        image.Bitmap().FillRect(0, 0, 2, 2, 0xFFFFFFFF);
        image.SetScaleMode(smScale);
        image.SetScale(0.5f);
        image.render(&shot);
        EXPECT_EQ(shot.pixelColor(0, 0), QColor(255, 255, 255));
        EXPECT_EQ(shot.pixelColor(10, 10), QColor(0, 0, 255));
        EXPECT_EQ(shot.pixelColor(30, 30), QColor(255, 255, 0)) << "the background";
    }
}

TEST(Image32, BitmapResizeIsReportedOutsideAnUpdateBracket)
{
    TImage32 image;
    int resizes = 0;
    image.OnBitmapResize = [&](QWidget*) { ++resizes; };
    image.Bitmap().SetSize(10, 10);
    EXPECT_EQ(resizes, 1);
    image.Bitmap().SetSize(10, 10);
    EXPECT_EQ(resizes, 1) << "the same size is no resize";
    image.BeginUpdate();
    image.Bitmap().SetSize(20, 10);
    image.EndUpdate();
    EXPECT_EQ(resizes, 1);
}

TEST(Image32, AutoSizeTakesTheDisplayedSize)
{
    TImage32 image;
    ShowPlain(image, 50, 30, 0xFF00FF00);
    image.SetAutoSize(true);
    EXPECT_EQ(image.size(), QSize(50, 30)) << "switching it on fits the bitmap already shown";
    image.SetScaleMode(smScale);
    image.SetScale(2);
    image.Bitmap().SetSize(40, 20);
    EXPECT_EQ(image.size(), QSize(80, 40)) << "a resized bitmap, at the zoom of smScale";
    image.SetAutoSize(false);
    image.Bitmap().SetSize(10, 10);
    EXPECT_EQ(image.size(), QSize(80, 40));
}

TEST(Image32, TilesFillTheControl)
{
    // A 10 x 10 green bitmap with a red top-left pixel: every tile starts with red.
    TImage32 image;
    image.resize(35, 25);
    image.SetColor(QColor(0, 0, 255));
    TBitmap32 tile;
    tile.SetSize(10, 10);
    tile.Clear(0xFF00FF00);
    tile.SetPixelAt(0, 0, 0xFFFF0000);
    image.SetBitmap(tile);
    image.SetBitmapAlign(baTile);
    const QImage shot = image.grab().toImage();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 35; ++x) {
            const QColor want = x % 10 == 0 && y % 10 == 0 ? QColor(255, 0, 0) : QColor(0, 255, 0);
            ASSERT_EQ(shot.pixelColor(x, y), want) << x << "," << y;
        }
}

TEST(Image32, RenderToPaintsTheStagesOntoAnotherBitmap)
{
    // The target is larger than the control: the background must reach its far edges.
    TImage32 image;
    image.resize(30, 30);
    image.SetColor(QColor(0, 0, 255));
    ShowPlain(image, 10, 10, 0xFF00FF00);
    TBitmap32 target;
    target.SetSize(300, 200);
    target.Clear(0xFFFF0000);
    image.RenderTo(target, {100, 50, 120, 70});
    const struct {
        int x, y;
        TColor32 want;
    } points[] = {{100, 50, 0xFF00FF00}, {119, 69, 0xFF00FF00}, {99, 50, 0xFF0000FF},
                  {120, 69, 0xFF0000FF}, {0, 0, 0xFF0000FF},    {299, 199, 0xFF0000FF}};
    for (const auto& p : points)
        EXPECT_EQ(target.PixelAt(p.x, p.y), p.want) << p.x << "," << p.y;
    // The control itself still shows its bitmap where it was.
    EXPECT_EQ(image.DisplayedBitmapRect(), (TRect{0, 0, 10, 10}));
    const QImage shot = image.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(0, 255, 0));
    EXPECT_EQ(shot.pixelColor(20, 20), QColor(0, 0, 255));
}

TEST(Image32, StagesSetUpAtInitPaintInOrder)
{
    // `OnInitStages` runs once before the control is first shown; it adds a custom stage
    // after the bitmap and one of an unknown kind, which is skipped.
    TImage32 image;
    image.resize(20, 20);
    ShowPlain(image, 20, 20, 0xFF00FF00);
    int inits = 0;
    image.OnInitStages = [&](QWidget*) {
        ++inits;
        image.Stages().AddStage().StageKind = StageCustom;
        image.Stages().AddStage().StageKind = 99;
    };
    std::vector<std::uint32_t> painted;
    image.OnPaintStage = [&](TCustomImage32*, TBitmap32& buffer, std::uint32_t stage) {
        painted.push_back(stage);
        buffer.FillRectClipped(5, 5, 10, 10, 0xFFFF0000);
    };
    EXPECT_EQ(inits, 0);
    image.show();
    image.hide();
    image.show();
    EXPECT_EQ(inits, 1);
    const QImage shot = image.grab().toImage();
    EXPECT_EQ(shot.pixelColor(7, 7), QColor(255, 0, 0)) << "painted over the bitmap";
    EXPECT_EQ(shot.pixelColor(12, 12), QColor(0, 255, 0));
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), 5u) << "the stage's index goes to the handler";
}

/// A control on a screen with two device pixels per widget pixel.
class HighDensityImage : public TImage32 {
  public:
    qreal PixelRatio() const override { return 2; }
};

TEST(Image32, OneBitmapPixelPerScreenPixelAtFullScale)
{
    HighDensityImage image;
    image.resize(100, 50);
    image.SetScaleMode(smScale);
    ShowPlain(image, 80, 60, 0xFF00FF00);
    EXPECT_EQ(image.DeviceSize(), (TSize{200, 100}));
    EXPECT_EQ(image.DisplayedBitmapSize(), (TSize{80, 60}));
    image.SetBitmapAlign(baCenter);
    EXPECT_EQ(image.DisplayedBitmapRect(), (TRect{60, 20, 140, 80}));
    image.show();
    EXPECT_EQ(image.BackBuffer().Width(), 240) << "the buffer holds device pixels";
}

} // namespace
