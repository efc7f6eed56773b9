// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/// Hue, lightness and saturation of an 8-bit colour: hue in degrees (0 to below 360),
/// lightness and saturation 0..1. Greys have hue 0 and saturation 0.
struct Hls {
    float h = 0, l = 0, s = 0;
};
Hls RGBtoHLS(std::uint8_t r, std::uint8_t g, std::uint8_t b);

/// Hue, saturation and value: hue in degrees, or not-a-number for greys (saturation
/// 0); saturation and value 0..1.
struct Hsv {
    float h = 0, s = 0, v = 0;
};
Hsv RGBToHSV(int r, int g, int b);

/// The inverse of RGBToHSV, each channel truncated to 0..255. Returns false, writing
/// nothing, where the conversion has no answer: a hue outside 0..360, or saturation 0
/// with a hue that is a number.
struct Rgb32 {
    int r = 0, g = 0, b = 0;
};
bool HSVtoRGB(float h, float s, float v, Rgb32& rgb);
