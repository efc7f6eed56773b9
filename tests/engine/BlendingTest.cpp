// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

const Rgb8 kSource{200, 40, 0};
const Rgb8 kMosaic{100, 100, 255};

// `source` x a + `mosaic` x (100 - a), over 100, per channel.
Rgb8 Mix(Rgb8 source, Rgb8 mosaic, int a)
{
    auto mix = [a](int s, int m) { return std::uint8_t((s * a + m * (100 - a)) / 100); };
    return {mix(source.r, mosaic.r), mix(source.g, mosaic.g), mix(source.b, mosaic.b)};
}

// A host that sets the abort flag at its `abortAt`-th pump, as a click would.
struct AbortingHost : RecordingHost {
    Engine* engine = nullptr;
    int abortAt = 0;
    void PumpMessages() override
    {
        RecordingHost::PumpMessages();
        if (pumps == abortAt)
            engine->AbortRequested = true;
    }
};

struct BlendFixture : ::testing::Test {
    TempFolder folder;
    AbortingHost host;
    Engine engine{host};
    Bitmap24 source{6, 2, kSource}, mosaic{6, 2, kMosaic};

    void SetUp() override
    {
        host.engine = &engine;
        engine.MasksFolder = folder.Path();
        engine.ResultWidth = 6;
        engine.ResultHeight = 2;
        host.options.blend = true;
    }
    void SaveMask(const std::string& name, const Bitmap24& mask)
    {
        ASSERT_EQ(SaveBmp(mask, folder.File(name + ".bmp")), "");
    }
    // Colours of the mosaic's top row, left to right.
    std::vector<Rgb8> TopRow() const
    {
        std::vector<Rgb8> row;
        for (int x = 0; x < mosaic.Width(); ++x)
            row.push_back(mosaic.Pixel(x, 0));
        return row;
    }
};

TEST_F(BlendFixture, SourceShareFollowsTheBlendGauge)
{
    const struct {
        const char* name;
        bool blend;
        int gauge;
        Rgb8 want;
    } cases[] = {
        {"gauge 100: share 0 keeps the mosaic", true, 100, kMosaic},
        {"gauge 0: share 50", true, 0, Rgb8{150, 70, 127}},
        {"default gauge 50: share 25", true, 50, Rgb8{125, 85, 191}},
        {"gauge 75: share 12", true, 75, Rgb8{112, 92, 224}},
        {"blend off: nothing happens", false, 0, kMosaic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mosaic = Bitmap24(6, 2, kMosaic);
        host.statuses.clear();
        host.options.blend = c.blend;
        host.options.blendGauge = c.gauge;
        engine.BlendMosaic(source, mosaic);
        EXPECT_EQ(mosaic, Bitmap24(6, 2, c.want));
        if (c.blend) {
            EXPECT_EQ(host.statuses.back(), " Ready");
            EXPECT_EQ(host.gaugeWidths.back(), 0);
        } else {
            EXPECT_TRUE(host.statuses.empty());
        }
    }
}

TEST_F(BlendFixture, UseAsAlphaTakesEachPixelsShareFromTheSourceMask)
{
    // Mask columns red 255, 0, 128, stretched over the six columns of the result.
    Bitmap24 mask(3, 1);
    mask.SetPixel(0, 0, {255, 0, 0});
    mask.SetPixel(1, 0, {0, 255, 255});
    mask.SetPixel(2, 0, {128, 0, 0});
    SaveMask("s_Thirds", mask);
    host.options.blend = false; // "Use as Alpha" blends on its own
    host.options.useAsAlpha = true;
    host.options.sourceMaskIndex = 1;
    host.options.sourceMaskName = "s_Thirds";

    engine.BlendMosaic(source, mosaic);
    const Rgb8 share49 = Mix(kSource, kMosaic, 49); // 100 - 128 x 100 / 255 = 49.8
    EXPECT_EQ(TopRow(), (std::vector<Rgb8>{kMosaic, kMosaic, kSource, kSource, share49, share49}));
    EXPECT_EQ(mosaic.Pixel(5, 1), share49);
}

TEST_F(BlendFixture, WithoutAUsableSourceMaskTheGaugeShareHolds)
{
    SaveMask("s_Black", Bitmap24(2, 2, {0, 0, 0}));
    const struct {
        const char* name;
        int index;
        std::string maskName;
        bool logged;
    } cases[] = {
        {"no source mask chosen", 0, "s_Black", false},
        {"mask file missing", 1, "s_Gone", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mosaic = Bitmap24(6, 2, kMosaic);
        engine.RunLog.clear();
        host.options.useAsAlpha = true;
        host.options.sourceMaskIndex = c.index;
        host.options.sourceMaskName = c.maskName;
        engine.BlendMosaic(source, mosaic);
        EXPECT_EQ(mosaic, Bitmap24(6, 2, Mix(kSource, kMosaic, 25)));
        EXPECT_EQ(engine.RunLog.size(), c.logged ? 1u : 0u);
    }
}

TEST_F(BlendFixture, SplitPartsTakeTheirPixelsOfTheMaskOverTheWholeResult)
{
    // The mask file, three pixels black, white, black, lies stretched over a result 12
    // pixels wide: black shows the source over pixels 0-3 and 8-11, white the mosaic
    // over 4-7, wherever the picture being blended starts.
    SaveMask("s_Bars", [] {
        Bitmap24 mask(3, 1, Rgb8{0, 0, 0});
        mask.SetPixel(1, 0, Rgb8{255, 255, 255});
        return mask;
    }());
    host.options.useAsAlpha = true;
    host.options.sourceMaskIndex = 1;
    host.options.sourceMaskName = "s_Bars";
    const struct {
        int left, width;
    } cases[] = {{0, 6}, {6, 6}, {5, 2}, {9, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        source = Bitmap24(c.width, 2, kSource);
        mosaic = Bitmap24(c.width, 2, kMosaic);
        engine.BlendMosaic(
            source, mosaic,
            PartGeometry{.window = {12, 2, c.left, c.width}, .source = engine.SourceBitmap});
        for (int x = 0; x < c.width; ++x) {
            const int whole = c.left + x;
            EXPECT_EQ(mosaic.Pixel(x, 1), whole >= 4 && whole < 8 ? kMosaic : kSource) << x;
        }
    }
    EXPECT_TRUE(engine.RunLog.empty());
}

TEST_F(BlendFixture, SplitPartsBlendTheirColumnsOfTheWholeBlurredSource)
{
    // The source stretched over a result 14 pixels wide, blended blurred over black at
    // share 50 by one part, and by three parts of 5, 5 and 4 pixels (two of the same
    // size, so that each needs a blurred copy of its own): the parts side by side are
    // the one part. The blur carries a pixel sideways a column a row, so every part
    // needs the whole source.
    engine.SourceBitmap = Bitmap24(7, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            engine.SourceBitmap.SetPixel(
                x, y, {std::uint8_t(x * 37 + y * 11), std::uint8_t(y * 29), std::uint8_t(x * y)});
    host.options.alwaysBlur = true;
    host.options.blurAmount = 3;
    host.options.blendGauge = 0;
    Bitmap24 whole(14, 9);
    StretchDraw(whole, engine.SourceBitmap);
    Bitmap24 wholeMosaic(14, 9, Rgb8{0, 0, 0});
    engine.BlendMosaic(whole, wholeMosaic);

    for (const auto& [left, width] : {std::pair{0, 5}, {5, 5}, {10, 4}}) {
        SCOPED_TRACE(left);
        Bitmap24 part(width, 9), partMosaic(width, 9, Rgb8{0, 0, 0});
        CopyRect(part, 0, 0, whole, {left, 0, left + width, 9});
        engine.BlendMosaic(part, partMosaic,
                           PartGeometry{.window = {14, 9, left, width},
                                        .source = engine.SourceBitmap});
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(partMosaic.Pixel(x, y), wholeMosaic.Pixel(left + x, y)) << x << ", " << y;
    }
}

TEST_F(BlendFixture, ColoredCanvasBlendsTheSourceNotTheCanvas)
{
    // The run filled the scaled source with the canvas colour; the blend draws the
    // source picture back over it first.
    host.options.coloredCanvas = true;
    host.options.blendGauge = 0;
    engine.SourceBitmap = Bitmap24(3, 1, kSource);
    engine.ScaledSource = Bitmap24(6, 2, {255, 255, 255});
    engine.BlendMosaic(engine.ScaledSource, mosaic);
    EXPECT_EQ(mosaic, Bitmap24(6, 2, Mix(kSource, kMosaic, 50)));
}

TEST_F(BlendFixture, BlurringBlendsAgainstTheBlurredSource)
{
    // One row of grey 0, 0, 0, 200 over a black mosaic at share 50. Amount 1 is two
    // in-place passes of the diagonal blur (a one-row picture is its own row above
    // and below): 0, 0, 100, 150, then 0, 50, 100, 125; the mosaic takes half of that.
    Bitmap24 row(4, 1, Rgb8{0, 0, 0});
    row.SetPixel(3, 0, Rgb8{200, 200, 200});
    const struct {
        const char* name;
        bool blur;
        int amount;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {"blur off", false, 1, {0, 0, 0, 100}},
        {"blur amount 0: none", true, 0, {0, 0, 0, 100}},
        {"blur amount 1", true, 1, {0, 25, 50, 62}},
    };
    host.options.blendGauge = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.alwaysBlur = c.blur;
        host.options.blurAmount = c.amount;
        engine.BlendBlurReady = false;
        source = row;
        mosaic = Bitmap24(4, 1, Rgb8{0, 0, 0});
        engine.BlendMosaic(source, mosaic);
        for (int x = 0; x < 4; ++x) {
            const std::uint8_t v = c.want[std::size_t(x)];
            EXPECT_EQ(mosaic.Pixel(x, 0), (Rgb8{v, v, v})) << x;
        }
        EXPECT_EQ(source, row); // the source itself is never blurred
    }
}

TEST_F(BlendFixture, BlurredCopyIsMadeOncePerSource)
{
    // One-row grey pictures blurred at amount 1 (two passes), blended at share 50 over
    // black: the mosaic shows half of whichever blurred copy the blend used.
    // 0 0 0 200 blurs to 0 50 100 125, 200 0 0 0 to 75 50 31 21, 200 0 0 0 0 to
    // 75 50 31 18 12.
    const auto row = [](std::vector<std::uint8_t> values) {
        Bitmap24 picture(int(values.size()), 1);
        for (std::size_t x = 0; x < values.size(); ++x)
            picture.SetPixel(int(x), 0, Rgb8{values[x], values[x], values[x]});
        return picture;
    };
    host.options.alwaysBlur = true;
    host.options.blurAmount = 1;
    host.options.blendGauge = 0;
    const struct {
        const char* name;
        Bitmap24 first;
        Bitmap24 next;
        bool stale;
        std::vector<std::uint8_t> want;
    } cases[] = {
        {"copy still marked valid: reused",
         row({0, 0, 0, 200}),
         row({200, 0, 0, 0}),
         false,
         {0, 25, 50, 62}},
        {"marked stale: made again",
         row({0, 0, 0, 200}),
         row({200, 0, 0, 0}),
         true,
         {37, 25, 15, 10}},
        {"a source of another size: made again",
         row({0, 0, 0, 200}),
         row({200, 0, 0, 0, 0}),
         false,
         {37, 25, 15, 9, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap24 first = c.first, next = c.next;
        mosaic = Bitmap24(first.Width(), 1, Rgb8{0, 0, 0});
        engine.BlendBlurReady = false;
        engine.BlendMosaic(first, mosaic);
        EXPECT_TRUE(engine.BlendBlurReady);

        mosaic = Bitmap24(next.Width(), 1, Rgb8{0, 0, 0});
        engine.BlendBlurReady = !c.stale;
        engine.BlendMosaic(next, mosaic);
        ASSERT_EQ(std::size_t(mosaic.Width()), c.want.size());
        for (int x = 0; x < mosaic.Width(); ++x) {
            const std::uint8_t v = c.want[std::size_t(x)];
            EXPECT_EQ(mosaic.Pixel(x, 0), (Rgb8{v, v, v})) << x;
        }
    }
}

TEST_F(BlendFixture, AbortKeepsTheBandsBlendedSoFar)
{
    // Two and a half bands: the abort comes with the pump after the second band.
    const int width = 512;
    const int bandRows = Engine::kBlendBandPixels / width;
    const int height = 2 * bandRows + bandRows / 2;
    source = Bitmap24(width, height, kSource);
    mosaic = Bitmap24(width, height, kMosaic);
    host.options.blendGauge = 0;
    host.abortAt = 3; // the pump before the blend, then one after each of bands 0 and 1
    engine.BlendMosaic(source, mosaic);

    for (int y = 0; y < height; ++y) {
        const Rgb8 want = y < 2 * bandRows ? Mix(kSource, kMosaic, 50) : kMosaic;
        ASSERT_EQ(mosaic.Pixel(0, y), want) << y;
        ASSERT_EQ(mosaic.Pixel(width - 1, y), want) << y;
    }
    // Gauge and status stay as they were: two bands of two and a half, still blending.
    EXPECT_EQ(host.gaugeWidths.back(), 80);
    EXPECT_EQ(host.statuses.back(), " Blending...");
}

} // namespace
