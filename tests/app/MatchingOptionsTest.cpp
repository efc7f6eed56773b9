// SPDX-License-Identifier: GPL-3.0-or-later
// The options the main window gives the engine for matching and blending: each control
// reaches its own option, and only that one (the two matching methods are one choice;
// the two distance gauges move together).
#include "Engine.h"
#include "PortableFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

using Values = std::map<std::string, int>;

// Flattens the matching and blending options into one name-to-number map. A single comparison then
// lists every option that moved, with each flag as 0 or 1.
Values MatchingValues(const MosaicOptions& o)
{
    return {{"pixelComparison", o.pixelComparison},
            {"colorImpression", o.colorImpression},
            {"blurForAnalysis", o.blurForAnalysis},
            {"randomPixels", o.randomPixels},
            {"useEveryPicture", o.useEveryPicture},
            {"randomizeEvery", o.randomizeEvery},
            {"minimumDistance", o.minimumDistance},
            {"distanceGauge", o.distanceGauge},
            {"quality", o.quality},
            {"alwaysBlur", o.alwaysBlur},
            {"blurAmount", o.blurAmount}};
}

// Each case builds a fresh folder and form, so no change carries over into the next case.
TEST(MatchingOptions, EachControlReachesItsOwnOption)
{
    // `changed` names only the options the control may move; every other option must keep its
    // start-up value. The value -1 means the flag should be the opposite of its start-up value.
    const struct {
        const char* name;
        std::function<void(MainWindow&)> change;
        Values changed;
    } cases[] = {
        {"pixel comparison",
         [](MainWindow& f) { f.SetChecked(Control::PixelComparison, true); },
         {{"pixelComparison", 1}, {"colorImpression", 0}}},
        {"colour impression",
         [](MainWindow& f) {
             // Checking colour impression after pixel comparison shows the two are one choice. The
             // second check clears the first, so the expected values are 0 and 1.
             f.SetChecked(Control::PixelComparison, true);
             f.SetChecked(Control::ColorImpression, true);
         },
         {{"pixelComparison", 0}, {"colorImpression", 1}}},
        {"blur for analysis",
         [](MainWindow& f) {
             // Turning the box over rather than setting it makes the case hold whatever state the
             // box starts in.
             f.SetChecked(Control::BlurForAnalysis, !f.Checked(Control::BlurForAnalysis));
         },
         {{"blurForAnalysis", -1}}},
        {"random pixels",
         [](MainWindow& f) {
             f.SetChecked(Control::RandomPixels, !f.Checked(Control::RandomPixels));
         },
         {{"randomPixels", -1}}},
        {"use every picture",
         [](MainWindow& f) {
             f.SetChecked(Control::UseEveryPicture, !f.Checked(Control::UseEveryPicture));
         },
         {{"useEveryPicture", -1}}},
        {"randomize",
         [](MainWindow& f) {
             f.SetChecked(Control::RandomizeEvery, !f.Checked(Control::RandomizeEvery));
         },
         {{"randomizeEvery", -1}}},
        {"minimum distance",
         [](MainWindow& f) {
             f.SetChecked(Control::MinimumDistance, !f.Checked(Control::MinimumDistance));
         },
         {{"minimumDistance", -1}}},
        {"repeat distance",
         [](MainWindow& f) { f.SetPosition(Control::RepeatDistance, 3); },
         {{"distanceGauge", 3}}},
        {"the settings page's distance",
         [](MainWindow& f) { f.SetPosition(Control::MinimumDistanceAmount, 9); },
         {{"distanceGauge", 9}}},
        {"quality", [](MainWindow& f) { f.SetPosition(Control::Quality, 77); }, {{"quality", 77}}},
        {"always blur",
         [](MainWindow& f) { f.SetChecked(Control::AlwaysBlur, !f.Checked(Control::AlwaysBlur)); },
         {{"alwaysBlur", -1}}},
        {"blur amount",
         [](MainWindow& f) { f.SetPosition(Control::BlurAmount, 61); },
         {{"blurAmount", 61}}},
    };
    // The expected map is taken from the form's own start-up options before the change. The test
    // therefore needs no knowledge of the defaults.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortableFolder folder;
        MessageBoxAnswerer answerer;
        MainWindow form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        Values want = MatchingValues(form.Options());
        c.change(form);
        // A value of -1 flips the start-up flag: a box that started at 1 is expected at 0. Any
        // other value replaces the entry, as 77 does for quality.
        for (const auto& [name, value] : c.changed)
            want[name] = value < 0 ? !want[name] : value; // -1: the flag turned over
        // The whole map is compared, so a control that also moves some other option fails here.
        // The two distance gauges pass only because both write distanceGauge.
        EXPECT_EQ(MatchingValues(form.Options()), want);
    }
}

} // namespace
