// SPDX-License-Identifier: GPL-3.0-or-later
// What masks and overlays add to the estimated render time.
#include "Engine.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// The first number of the estimate label: its seconds.
double EstimatedSeconds(RecordingHost& host)
{
    const std::string& label = host.labels[Control::RenderTime];
    const std::size_t digit = label.find_first_of("0123456789");
    EXPECT_NE(digit, std::string::npos) << label;
    return digit == std::string::npos ? -1 : std::atof(label.c_str() + digit);
}

TEST(RenderTime, AnAlphaMaskOrAnOverlayTakesHalfAsLongAgain)
{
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Engine engine{host};
        engine.ResultMegabytes = 20;
        engine.ProcessTimes = TimeModel::FromText("20:20"); // a second per megabyte
        host.options.alphaMaskIndex = c.alphaMask;
        host.options.overlayIndex = c.overlay;
        engine.UpdateRenderTime();
        EXPECT_DOUBLE_EQ(EstimatedSeconds(host), 20 * c.factor);
    }
}

} // namespace
