// SPDX-License-Identifier: GPL-3.0-or-later
// The blend gives the very bytes of the plain per-pixel formula, whatever the thread
// count, the band edges, the row padding or the share.
#include "Engine.h"
#include "PictureFile.h"
#include "PoolThreads.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The blend as a plain loop: `under` := (over x a + under x (100 - a)) / 100 per
// channel, a being `share`, or with `mask` 100 - mask red x 100 / 255 truncated.
void ReferenceBlend(const Bitmap24& over, const Bitmap24* mask, Bitmap24& under, int share)
{
    for (int y = 0; y < under.Height(); ++y)
        for (int x = 0; x < under.Width(); ++x) {
            const int a = mask ? int(100 - mask->ScanLine(y)[3 * x + 2] * 100 / 255.0) : share;
            for (int c = 3 * x; c < 3 * x + 3; ++c) {
                std::uint8_t& out = under.ScanLine(y)[c];
                out = std::uint8_t((over.ScanLine(y)[c] * a + out * (100 - a)) / 100);
            }
        }
}

struct BlendIdentity : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override { engine.MasksFolder = folder.Path(); }

    // Blends `source` over `mosaic` through the engine and through the plain loop, and
    // expects the same bytes; returns the pumps the blend made.
    int ExpectSameAsReference(const Bitmap24& source, const Bitmap24& mosaic, int gauge,
                              const Bitmap24* mask)
    {
        host.options.blend = true;
        host.options.blendGauge = gauge;
        host.options.useAsAlpha = mask != nullptr;
        host.options.sourceMaskIndex = mask ? 1 : 0;
        host.options.sourceMaskName = "s_Random";
        if (mask) {
            EXPECT_EQ(SaveBmp(*mask, folder.File("s_Random.bmp")), "");
        }
        Bitmap24 picture = source, blended = mosaic, expected = mosaic;
        const int pumpsBefore = host.pumps;
        engine.BlendMosaic(picture, blended);
        ReferenceBlend(source, mask, expected, (100 - gauge) / 2);
        EXPECT_EQ(FirstDifferentRow(blended, expected), -1);
        EXPECT_EQ(FirstDifferentRow(picture, source), -1); // the source is only read
        return host.pumps - pumpsBefore;
    }
};

TEST_F(BlendIdentity, EveryShareThreadCountAndShapeGivesThePlainLoopsBytes)
{
    const int bandRows = Engine::kBlendBandPixels / 259;
    const struct {
        const char* name;
        int width, height, bands;
    } shapes[] = {
        {"one pixel", 1, 1, 1},
        {"odd width, padded rows", 7, 5, 1},
        {"wider than a stretch of shares", 257, 3, 1},
        {"two and a half bands", 259, 2 * bandRows + bandRows / 2, 3},
    };
    // Gauge 100, 98, 26 and 0 give the source 0, 1, 37 and 50 percent.
    const int gauges[] = {100, 98, 26, 0};
    for (const int threads : {1, 4}) {
        const PoolThreads pool(threads);
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + ", threads " + std::to_string(threads));
            const Bitmap24 source = MakeNoiseRows(shape.width, shape.height, 1);
            const Bitmap24 mosaic = MakeNoiseRows(shape.width, shape.height, 2);
            for (const int gauge : gauges) {
                SCOPED_TRACE(gauge);
                // The pump before the blend, then one after each band.
                EXPECT_EQ(ExpectSameAsReference(source, mosaic, gauge, nullptr), 1 + shape.bands);
            }
        }
    }
}

TEST_F(BlendIdentity, TheSourceMaskGivesEachOfItsReds)
{
    // The mask's first 256 pixels have the reds 0 to 255 in turn, so every share from
    // 100 (red 0) to 0 (red 255) meets random pixels; all its other bytes are noise.
    const int bandRows = Engine::kBlendBandPixels / 259;
    const struct {
        const char* name;
        int width, height;
    } shapes[] = {{"odd width", 33, 17},
                  {"two and a half bands", 259, 2 * bandRows + bandRows / 2}};
    for (const int threads : {1, 4}) {
        const PoolThreads pool(threads);
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + ", threads " + std::to_string(threads));
            Bitmap24 mask = MakeNoiseRows(shape.width, shape.height, 3);
            for (int i = 0; i < 256; ++i)
                mask.ScanLine(i / shape.width)[3 * (i % shape.width) + 2] = std::uint8_t(i);
            ExpectSameAsReference(MakeNoiseRows(shape.width, shape.height, 4),
                                  MakeNoiseRows(shape.width, shape.height, 5), 50, &mask);
        }
    }
}

} // namespace
