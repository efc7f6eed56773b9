// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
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

// A control repainting only what changed must show what a whole repaint shows, at every
// scale, alignment and resampler: each draw below 1 maps many bitmap pixels onto one of
// the control's, so a change reaches further on the screen than its own rectangle.
TEST(Image32, PartialRepaintShowsWhatAWholeRepaintShows)
{
    const char* const given = std::getenv("QUORVEX_TEST_SEED");
    const unsigned seed = given ? unsigned(std::strtoul(given, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (QUORVEX_TEST_SEED=" + std::to_string(seed) +
                 " repeats this run)");
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const TRepaintMode modes[] = {rmDirect, rmOptimizer};
    const TBitmapAlign aligns[] = {baTopLeft, baCenter, baTile, baCustom};
    const char* const resamplers[] = {"TNearestResampler", "TLinearResampler",
                                      "TDraftResampler", "TKernelResampler"};
    for (int trial = 0; trial < 2000; ++trial) {
        TImage32 image;
        image.resize(between(20, 90), between(20, 90));
        image.SetColor(QColor(0, 0, 255));
        // Most draws by the zoom; some stretched or fitted to the control, unevenly.
        const TScaleMode scaleModes[] = {smScale, smScale, smStretch, smResize};
        image.SetScaleMode(scaleModes[between(0, 3)]);
        // Half the zooms lie below 0.5, the rest up to 3.
        image.SetScale(trial % 2 == 0 ? float(between(5, 49)) / 100
                                      : float(between(50, 300)) / 100);
        image.SetBitmapAlign(aligns[between(0, 3)]);
        image.SetBitmapOffsetX(float(between(-30, 30)));
        image.SetBitmapOffsetY(float(between(-30, 30)));
        TBitmap32 picture;
        picture.SetSize(between(1, 120), between(1, 120));
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                picture.SetPixelAt(x, y, 0xFF000000 | TColor32(random() & 0xFFFFFF));
        image.SetBitmap(picture);
        image.Bitmap().SetResamplerClassName(resamplers[between(0, 3)]);
        image.show();
        image.grab();
        const TRepaintMode mode = modes[between(0, 1)];
        image.SetRepaintMode(mode);
        // Single pixels and rectangles, anywhere up to the bitmap's edges.
        for (int change = between(1, 6); change > 0; --change) {
            const int x = between(0, picture.Width() - 1), y = between(0, picture.Height() - 1);
            const bool pixel = between(0, 1) == 0;
            image.Bitmap().FillRect(x, y, pixel ? x + 1 : between(x + 1, picture.Width()),
                                    pixel ? y + 1 : between(y + 1, picture.Height()),
                                    0xFF000000 | TColor32(random() & 0xFFFFFF));
        }
        const QImage partial = image.grab().toImage();
        image.InvalidateAll();
        const QImage whole = image.grab().toImage();
        SCOPED_TRACE("trial " + std::to_string(trial) + ", mode " + std::to_string(int(mode)) +
                     ", scale mode " + std::to_string(int(image.ScaleMode())) + ", zoom " +
                     std::to_string(image.Scale()) + ", align " +
                     std::to_string(int(image.BitmapAlign())) + ", " +
                     image.Bitmap().ResamplerClassName());
        ASSERT_EQ(partial.size(), whole.size());
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                ASSERT_EQ(partial.pixel(x, y), whole.pixel(x, y)) << "at " << x << "," << y;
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
