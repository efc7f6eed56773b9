// SPDX-License-Identifier: GPL-3.0-or-later
// What masks and overlays add to the estimated render time.
#include "Engine.h"
#include "IniFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The first number of the estimate label: its seconds.
double EstimatedSeconds(RecordingHost& host)
{
    // Looks the label up by its control on the recording host, so a label never set reads as an
    // empty string and fails the digit check below.
    const std::string& label = host.labels[Control::RenderTime];
    // The label may open with words, so the number starts at its first digit.
    const std::size_t digit = label.find_first_of("0123456789");
    EXPECT_NE(digit, std::string::npos) << label;
    // -1 keeps a missing number from matching any expected time. std::atof reads from the digit
    // and stops at the first character that cannot extend the number, so "Estimated time:  10 sec"
    // gives 10.
    return digit == std::string::npos ? -1 : std::atof(label.c_str() + digit);
}

TEST(RenderTime, AnAlphaMaskOrAnOverlayTakesHalfAsLongAgain)
{
    // Any nonzero index switches the option on. Each case gives the factor the 20-second
    // processing estimate is multiplied by.
    const struct {
        const char* name;
        int alphaMask, overlay;
        double factor;
    } cases[] = {
        {"neither", 0, 0, 1.0},
        {"an alpha mask", 3, 0, 1.5},
        {"an overlay", 0, 2, 1.5},
        {"both, counted once", 3, 2, 1.5},
    };
    // Each case builds a fresh host and engine, so no option or time carries over from the case
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Engine engine{host};
        engine.ResultMegabytes = 20;
        engine.ProcessTimes = TimeModel::FromText("20:20"); // a second per megabyte
        host.options.alphaMaskIndex = c.alphaMask;
        host.options.overlayIndex = c.overlay;
        // The estimate is recomputed from the fields set above and written to the host's
        // RenderTime label.
        engine.UpdateRenderTime();
        // With a second per megabyte, 20 MB gives 20 s, or 20 x 1.5 = 30 s with a mask, an overlay
        // or both.
        EXPECT_DOUBLE_EQ(EstimatedSeconds(host), 20 * c.factor);
    }
}

TEST(RenderTime, TheBlendAndItsBlurAddTheirLearnedTimes)
{
    // 2 megapixels: a blend of 4 s, a blur of 0.2 s per pass; processing 20 s.
    const struct {
        const char* name;
        bool blend, useAsAlpha, alwaysBlur;
        int blurAmount;
        double seconds;
    } cases[] = {
        {"no blend", false, false, false, 25, 20},
        {"Blend", true, false, false, 25, 24},
        {"Use as Alpha", false, true, false, 25, 24},
        {"Blend through a blur of 4: five passes", true, false, true, 4, 25},
        {"Use as Alpha through a blur of 4", false, true, true, 4, 25},
        {"a blur of 0 is none", true, false, true, 0, 24},
        {"no blend, no blur", false, false, true, 4, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Engine engine{host};
        engine.ResultMegabytes = 20;
        // 2000 x 1000 is the 2 megapixels the blend and blur times are scaled to.
        engine.ResultWidth = 2000;
        engine.ResultHeight = 1000;
        engine.ProcessTimes = TimeModel::FromText("20:20");
        engine.BlendTimes = TimeModel::FromText("1:2", TimeModel::Costs::Growing);
        // At 0.1 s per megapixel, one pass is 0.2 s. A blur of 4 runs five passes, 1 s in all, so
        // Blend with the blur is 20 + 4 + 1 = 25 s.
        engine.BlurTimes = TimeModel::FromText("10:1", TimeModel::Costs::Growing);
        host.options.blend = c.blend;
        host.options.useAsAlpha = c.useAsAlpha;
        host.options.alwaysBlur = c.alwaysBlur;
        host.options.blurAmount = c.blurAmount;
        engine.UpdateRenderTime();
        EXPECT_DOUBLE_EQ(EstimatedSeconds(host), c.seconds);
    }
}

TEST(RenderTime, StoredTimesOfNoPossibleSpeedAreForgotten)
{
    // An A0 run at 600 dpi with "Blend", a blur and "Autosave" on a library still to be
    // analysed: every term counts.
    const auto estimate = [](const char* key, const char* value) {
        // Each estimate gets its own empty folder, so only the one key written below can reach the
        // engine.
        TempFolder folder;
        RecordingHost host;
        Engine engine{host};
        engine.SettingsFile = folder.File("Quorvex.ini");
        // A null key writes nothing, which gives the estimate made from no stored times at all.
        if (key)
            IniFile(engine.SettingsFile).WriteString("Settings", key, value);
        // The speeds must be read before the options below, since CalculateSize works from what
        // was read.
        engine.ReadSpeedFactors();
        engine.LibraryCount = 5000;
        // A dirty library of 5000 pictures brings in the analysis term, so AnalysisTimes is
        // exercised too.
        engine.LibraryDirty = true;
        host.options.printSizeIndex = 5;
        host.options.densityIndex = 14;
        host.options.blend = host.options.alwaysBlur = host.options.autosave = true;
        engine.CalculateSize(6000, 4000);
        return host.labels[Control::RenderTime];
    };
    const std::string unrecorded = estimate(nullptr, nullptr);
    // Every term is large enough for the estimate to be shown in minutes.
    ASSERT_TRUE(unrecorded.ends_with(" min")) << unrecorded;
    for (const char* key :
         {"ProcessTimes", "SaveWorkTimes", "AnalysisTimes", "BlendTimes", "BlurTimes"})
        for (const char* value : {"5:1e15", "1e6:0.001", "0.0001:1000"}) {
            SCOPED_TRACE(std::string(key) + "=" + value);
            EXPECT_EQ(estimate(key, value), unrecorded);
        }
}

} // namespace
