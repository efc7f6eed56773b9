// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "RecordingHost.h"
#include "common/PictureFilters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every pixel a different colour, so that any filter shows.
Bitmap24 MakeGradient(int width, int height)
{
    // Red changes with each column and green with each row, so every pixel in the 8x6 picture used
    // here differs. Pixel (0, 0) is {30, 200, 90}, the corner that the hand-worked expectations
    // start from.
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             {std::uint8_t(30 + 25 * x), std::uint8_t(200 - 20 * y),
                              std::uint8_t(90 + 7 * x * y)});
    return picture;
}

// Shared setup: a host whose options hold the strength gauges, an engine bound to that host, and
// one gradient that every expected picture starts from.
struct PrefilterFixture : ::testing::Test {
    RecordingHost host;
    // Declared after host, so the host already exists when the engine is built with a reference to
    // it.
    Engine engine{host};
    const Bitmap24 original = MakeGradient(8, 6);

    void SetUp() override
    {
        // Distinct strengths, so that a step reading the wrong gauge shows.
        host.options.preContrastStrength = 4;
        host.options.preLightenStrength = 5;
        host.options.preSaturationStrength = 6;
        // The original is what a reset restores the preview to, and the preview is what each
        // recorded step filters.
        engine.PrefilterOriginal = engine.PrefilterPreview = original;
    }
    Bitmap24 Filtered(const std::function<void(Bitmap24&)>& filter) const
    {
        Bitmap24 picture = original;
        filter(picture);
        return picture;
    }
};

TEST_F(PrefilterFixture, EachStepRecordsItsCodeAndFiltersThePreview)
{
    // A control released where it was counts as "up"; one below its remembered
    // position (0 at first) as "down".
    const struct {
        FilterStep control;
        int position;
        // The byte recorded for the step. Going up, contrast, lighten and saturation record 1, 2
        // and 3; going down, they record their negatives as bytes, 255, 254 and 253.
        std::uint8_t code;
        const char* line;
        // Built from the fixture's gauges at ten per point: contrast 4 gives 40, lighten 5 gives
        // 50, and saturation 6 gives 255 plus or minus 60, that is 315 or 195.
        std::function<void(Bitmap24&)> filter;
        Rgb8 corner; // pixel (0, 0), {30, 200, 90}, worked by hand
    } cases[] = {
        // away from 127 by |127 - c| x 40 div 255
        {FilterStep::PreContrast,
         0,
         1,
         "Pre-process: increase contrast",
         [](Bitmap24& p) { AdjustContrast(p, 40); },
         {15, 211, 85}},
        {FilterStep::PreContrast,
         -1,
         255,
         "Pre-process: decrease contrast",
         [](Bitmap24& p) { AdjustContrast(p, -40); },
         {45, 189, 95}},
        // c + (255 - c) x 50 div 255, c - c x 50 div 255
        {FilterStep::PreLighten,
         0,
         2,
         "Pre-process: lighten",
         [](Bitmap24& p) { Lighten(p, 50); },
         {74, 210, 122}},
        {FilterStep::PreLighten,
         -1,
         254,
         "Pre-process: darken",
         [](Bitmap24& p) { Darken(p, 50); },
         {25, 161, 73}},
        // grey 106 + (c - 106) x 315 (or 195) div 255
        {FilterStep::PreSaturation,
         0,
         3,
         "Pre-process: saturate",
         [](Bitmap24& p) { AdjustSaturation(p, 315); },
         {13, 222, 87}},
        {FilterStep::PreSaturation,
         -1,
         253,
         "Pre-process: de-saturate",
         [](Bitmap24& p) { AdjustSaturation(p, 195); },
         {48, 177, 94}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh host and engine for each case, so steps never pile up and every control's
        // remembered position starts at 0. Position 0 then counts as up and -1 as down.
        RecordingHost stepHost;
        stepHost.options = host.options;
        Engine stepEngine(stepHost);
        stepEngine.PrefilterPreview = original;
        stepEngine.FiltersMouse(c.control, c.position);

        const Bitmap24 want = Filtered(c.filter);
        EXPECT_EQ(stepEngine.PrefilterCount, 1);
        EXPECT_EQ(stepEngine.PrefilterSequence[0], c.code);
        EXPECT_EQ(stepEngine.RunLog, std::vector<std::string>{c.line});
        EXPECT_EQ(stepEngine.PrefilterPreview.Pixel(0, 0), c.corner);
        EXPECT_EQ(stepEngine.PrefilterPreview, want);
        EXPECT_EQ(stepHost.pictures[Control::PrefilterPreview], want);
        // Replayed on the source, the step does the same.
        stepEngine.SourceBitmap = original;
        // Replays the recorded sequence on SourceBitmap, reading the gauges again. They are
        // unchanged, so the result must match the preview.
        stepEngine.PreProcesFiltering();
        EXPECT_EQ(stepEngine.SourceBitmap.Pixel(0, 0), c.corner);
        EXPECT_EQ(stepEngine.SourceBitmap, want);
    }
}

TEST_F(PrefilterFixture, EachControlTellsUpFromDownByItsOwnRememberedPosition)
{
    const struct {
        FilterStep control;
        int position;
        std::uint8_t code;
    } steps[] = {
        {FilterStep::PreContrast, 0, 1},   // 0 >= 0: up, remembered 1
        {FilterStep::PreContrast, 1, 1},   // 1 >= 1: up, remembered 2
        {FilterStep::PreContrast, 1, 255}, // 1 < 2: down, remembered 1
        {FilterStep::PreLighten, 0, 2},    // `PreLightenStep` still remembers 0: up
        {FilterStep::PreContrast, 1, 1},   // 1 >= 1: up
    };
    // All five steps run on the one fixture engine, so the remembered positions carry over from
    // step to step.
    for (const auto& step : steps)
        engine.FiltersMouse(step.control, step.position);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine.PrefilterSequence[i], steps[i].code);
    }
    // Contrast went 0, 1, 2, 1, 2 over its four steps. Lighten moved once, from 0 to 1, and the
    // contrast steps did not affect it.
    EXPECT_EQ(engine.StepPositions[std::size_t(FilterStep::PreContrast)], 2);
    EXPECT_EQ(engine.StepPositions[std::size_t(FilterStep::PreLighten)], 1);
}

TEST_F(PrefilterFixture, ReplayReadsTheStrengthGaugesAsTheyStandThen)
{
    engine.FiltersMouse(FilterStep::PreLighten, 0);  // lighten, recorded at strength 5
    engine.FiltersMouse(FilterStep::PreContrast, 0); // then more contrast at strength 4
    // Changing the gauges after recording shows that replay uses their current values: lighten 1
    // becomes 10 and contrast 10 becomes 100, applied in the order recorded.
    host.options.preLightenStrength = 1;
    host.options.preContrastStrength = 10;
    engine.SourceBitmap = original;
    engine.PreProcesFiltering();
    EXPECT_EQ(engine.SourceBitmap, Filtered([](Bitmap24& p) {
                  Lighten(p, 10);
                  AdjustContrast(p, 100);
              }));
}

TEST_F(PrefilterFixture, ResetForgetsTheStepsButNotTheRememberedPositions)
{
    engine.FiltersMouse(FilterStep::PreSaturation, 0);
    // 1 is not below the remembered 1, so this is a second increase, and the remembered position
    // becomes 2.
    engine.FiltersMouse(FilterStep::PreSaturation, 1);
    engine.ResetPrefilters();

    EXPECT_EQ(engine.PrefilterCount, 0);
    EXPECT_EQ(engine.PrefilterPreview, original);
    EXPECT_EQ(host.pictures[Control::PrefilterPreview], original);
    // The reset clears the sequence but keeps the position, so a saturation step at 1 after it
    // would count as down.
    EXPECT_EQ(engine.StepPositions[std::size_t(FilterStep::PreSaturation)], 2);
    engine.SourceBitmap = original;
    // With no steps recorded, the replay leaves the source as it was.
    engine.PreProcesFiltering();
    EXPECT_EQ(engine.SourceBitmap, original);
}

TEST_F(PrefilterFixture, TheTwoHundredFiftySixthStepIsRefused)
{
    // A 2x2 picture keeps the 255 contrast passes cheap.
    engine.PrefilterOriginal = engine.PrefilterPreview = Bitmap24(2, 2);
    // Position 1000 stays at or above the remembered position, which reaches only 255, so every
    // one of these steps is an increase with code 1.
    for (int i = 0; i < 255; ++i)
        engine.FiltersMouse(FilterStep::PreContrast, 1000);
    ASSERT_EQ(engine.PrefilterCount, 255);
    ASSERT_TRUE(host.warnings.empty());
    const Bitmap24 preview = engine.PrefilterPreview;

    engine.FiltersMouse(FilterStep::PreLighten, 1000);
    EXPECT_EQ(engine.PrefilterCount, 255);
    // The slot a 256th step would take stays 0, because a refused step writes nothing into the
    // sequence.
    EXPECT_EQ(engine.PrefilterSequence[255], 0);
    EXPECT_EQ(engine.PrefilterPreview, preview);
    EXPECT_EQ(engine.RunLog.size(), 255u);
    EXPECT_EQ(host.warnings, std::vector<std::string>{"No more pre-filter steps can be recorded "
                                                      "(255 at most). Reset the pre-filters "
                                                      "first."});
}

TEST_F(PrefilterFixture, StrengthGaugesShowTheirPositionInTheirOwnLabel)
{
    // Each gauge gets a distinct value, 1 to 7 in the order of the table below, so a label filled
    // from the wrong gauge shows.
    host.options.sharpenStrength = 1;
    host.options.postContrastStrength = 2;
    host.options.postLightenStrength = 3;
    host.options.postSaturationStrength = 4;
    host.options.preContrastStrength = 5;
    host.options.preLightenStrength = 6;
    host.options.preSaturationStrength = 7;
    const std::pair<StrengthGauge, Control> gauges[] = {
        {StrengthGauge::PostSharpen, Control::PostSharpenValue},
        {StrengthGauge::PostContrast, Control::PostContrastValue},
        {StrengthGauge::PostLighten, Control::PostLightenValue},
        {StrengthGauge::PostSaturation, Control::PostSaturationValue},
        {StrengthGauge::PreContrast, Control::PreContrastValue},
        {StrengthGauge::PreLighten, Control::PreLightenValue},
        {StrengthGauge::PreSaturation, Control::PreSaturationValue},
    };
    for (const auto& [gauge, label] : gauges)
        engine.ShowFilterValues(gauge);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(host.labels[gauges[i].second], std::to_string(i + 1)) << gauges[i].second;
    EXPECT_EQ(host.statuses.back(), " Ready");
}

} // namespace
