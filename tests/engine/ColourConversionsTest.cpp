// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ColourConversions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Worked example for 200, 100, 50: max 200 and min 50 give sum 250, so l is 250/510; 250 is below
// 255, so s is 150/250; red is largest, so h is (100 - 50) / 150 * 60 = 20.
TEST(RGBtoHLS, KnownColours)
{
    // Hue from the formula of the largest channel, lightness (max + min) / 510,
    // saturation delta / sum below half lightness and delta / (510 - sum) above.
    const struct {
        int r, g, b;
        float h, l, s;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {128, 128, 128, 0, 256.0f / 510, 0},
        {255, 255, 255, 0, 1, 0},
        {255, 0, 0, 0, 0.5f, 1},
        {0, 255, 0, 120, 0.5f, 1},
        {0, 0, 255, 240, 0.5f, 1},
        {255, 0, 128, 360 - 128 * 60.0f / 255, 0.5f, 1},
        {200, 100, 50, 20, 250.0f / 510, 150.0f / 250},
        {200, 100, 100, 0, 300.0f / 510, 100.0f / 210}, // lightness above one half
        {100, 200, 150, 150, 300.0f / 510, 100.0f / 210},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        const Hls hls = RGBtoHLS(std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b));
        // Hue is in degrees and reaches near 360, where a float holds fewer decimals than for
        // lightness and saturation in 0..1, so its tolerance is looser.
        EXPECT_NEAR(hls.h, c.h, 1e-4);
        EXPECT_NEAR(hls.l, c.l, 1e-6);
        EXPECT_NEAR(hls.s, c.s, 1e-6);
    }
}

TEST(RGBToHSV, KnownColoursAndGreysWithoutHue)
{
    const struct {
        int r, g, b;
        float h, s, v; // NaN hue: a grey
    } cases[] = {
        {0, 0, 0, NAN, 0, 0},
        {128, 128, 128, NAN, 0, 128.0f / 255},
        {255, 255, 255, NAN, 0, 1},
        {255, 0, 0, 0, 1, 1},
        {0, 255, 0, 120, 1, 1},
        {0, 0, 255, 240, 1, 1},
        {255, 0, 128, 360 - 128 * 60.0f / 255, 1, 1},
        {100, 50, 0, 30, 1, 100.0f / 255},
        {50, 100, 75, 150, 0.5f, 100.0f / 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        const Hsv hsv = RGBToHSV(c.r, c.g, c.b);
        // EXPECT_NEAR always fails against NaN, so greys must be checked with isnan instead.
        if (std::isnan(c.h))
            EXPECT_TRUE(std::isnan(hsv.h));
        else
            EXPECT_NEAR(hsv.h, c.h, 1e-4);
        EXPECT_NEAR(hsv.s, c.s, 1e-6);
        EXPECT_NEAR(hsv.v, c.v, 1e-6);
    }
}

TEST(HSVtoRGB, InvertsRGBToHSVWithinTruncation)
{
    // Each step divides 255 evenly (17, 15 and 5 steps), so every loop reaches both 0 and 255.
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 17)
            for (int b = 0; b <= 255; b += 51) {
                SCOPED_TRACE(testing::Message() << r << "," << g << "," << b);
                const Hsv hsv = RGBToHSV(r, g, b);
                // The -1 values show whether any channel was left unwritten.
                Rgb32 back{-1, -1, -1};
                ASSERT_TRUE(HSVtoRGB(hsv.h, hsv.s, hsv.v, back));
                // Converting back truncates, so a channel may return one below its input but never
                // above it.
                EXPECT_TRUE(back.r == r || back.r == r - 1) << back.r;
                EXPECT_TRUE(back.g == g || back.g == g - 1) << back.g;
                EXPECT_TRUE(back.b == b || back.b == b - 1) << back.b;
            }
}

TEST(HSVtoRGB, HueOf360IsRedAndInputsWithoutAnswerWriteNothing)
{
    Rgb32 rgb;
    // A hue of exactly 360 is accepted and gives the same colour as 0.
    ASSERT_TRUE(HSVtoRGB(360, 1, 1, rgb));
    EXPECT_EQ(rgb.r, 255);
    EXPECT_EQ(rgb.g, 0);
    EXPECT_EQ(rgb.b, 0);

    const struct {
        const char* name;
        float h, s, v;
    } cases[] = {
        {"grey with a hue", 90, 0, 0.5f},
        {"hue past 360", 400, 1, 1},
        {"negative hue", -10, 1, 1},
        {"colour without a hue", NAN, 0.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The values 7, 8 and 9 are arbitrary markers; a false return must leave all three
        // unchanged.
        Rgb32 untouched{7, 8, 9};
        EXPECT_FALSE(HSVtoRGB(c.h, c.s, c.v, untouched));
        EXPECT_EQ(untouched.r, 7);
        EXPECT_EQ(untouched.g, 8);
        EXPECT_EQ(untouched.b, 9);
    }
}

} // namespace
