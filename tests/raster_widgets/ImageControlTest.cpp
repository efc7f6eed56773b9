// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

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

TEST(Image32, DirectRepaintCopiesOnlyTheChangedArea)
{
    TImage32 image;
    image.resize(40, 40);
    ShowPlain(image, 40, 40, 0xFF000000);
    image.show();
    image.grab();
    image.SetRepaintMode(rmDirect);
    image.Bitmap().FillRect(10, 10, 12, 12, 0xFFFFFFFF);
    // Grown by the resampler's filter width (1 for nearest) plus one on each side.
    ASSERT_EQ(image.DirtyRects().Count(), 1);
    EXPECT_EQ(*image.DirtyRects().Item(0), (TRect{8, 8, 14, 14}));
    const QImage shot = image.grab().toImage();
    EXPECT_EQ(shot.pixelColor(11, 11), QColor(255, 255, 255));
    EXPECT_EQ(shot.pixelColor(30, 30), QColor(0, 0, 0));
    EXPECT_EQ(image.DirtyRects().Count(), 0);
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
