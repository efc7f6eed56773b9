// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ColourConversions.h"

#include <algorithm>
#include <cmath>
#include <limits>

Hls RGBtoHLS(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    Hls hls;
    // Lightness is (max + min) / 510. For 255, 128, 0 it is 0.5, saturation 255 / 255 = 1 and hue
    // 128 × 60 / 255 ≈ 30.1.
    const int max = std::max({r, g, b}), min = std::min({r, g, b});
    const int sum = max + min, delta = max - min;
    hls.l = float(sum) * (1.0f / 510.0f);
    // Greys leave the early return with the default hue 0 and saturation 0.
    if (delta <= 0)
        return hls;
    // Both divisors are nonzero here: sum 510 or sum 0 needs max = min, and that case has already
    // returned.
    hls.s = hls.l > 0.5f ? float(delta) / float(510 - sum) : float(delta) / float(sum);
    const float f = 60.0f / float(delta);
    // When channels tie for the maximum, red is tested first, then green.
    if (max == r)
        hls.h = float(g - b) * f;
    else if (max == g)
        hls.h = float(b - r) * f + 120;
    else
        hls.h = float(r - g) * f + 240;
    if (hls.h < 0)
        hls.h += 360;
    return hls;
}

Hsv RGBToHSV(int r, int g, int b)
{
    Hsv hsv;
    const float max = float(std::max({r, g, b})), min = float(std::min({r, g, b}));
    const float delta = max - min;
    hsv.v = max;
    hsv.s = max == 0 ? 0 : delta / max;
    // Black (max 0) is caught too, so every grey gets a NaN hue.
    if (hsv.s == 0) {
        hsv.h = std::numeric_limits<float>::quiet_NaN();
    } else {
        if (float(r) == max)
            hsv.h = float(g - b) * 60 / delta;
        else if (float(g) == max)
            hsv.h = float(b - r) * 60 / delta + 120;
        else
            hsv.h = float(r - g) * 60 / delta + 240;
        if (hsv.h < 0)
            hsv.h += 360;
    }
    // v holds the raw maximum until the hue is computed, and only then is scaled to 0..1.
    hsv.v /= 255;
    return hsv;
}

bool HSVtoRGB(float h, float s, float v, Rgb32& rgb)
{
    const auto channel = [](float x) { return int(255 * x); };
    if (s == 0) {
        // Saturation 0 counts as grey only with a NaN hue, matching what RGBToHSV returns for
        // greys.
        if (!std::isnan(h))
            return false;
        rgb = {channel(v), channel(v), channel(v)};
        return true;
    }
    if (std::isnan(h) || h < 0 || h > 360)
        return false;
    // A hue of 360 is folded to 0, so i stays 0..5. Hue 90, s 1 and v 1 give sector 1.5, p 0 and q
    // 0.5, hence 127, 255, 0 after truncation.
    const float sector = (h == 360 ? 0 : h) / 60;
    const int i = int(sector);
    const float f = sector - float(i);
    const float p = (1 - s) * v, q = (1 - s * f) * v, t = (1 - (1 - f) * s) * v;
    switch (i) {
    case 0:
        rgb = {channel(v), channel(t), channel(p)};
        return true;
    case 1:
        rgb = {channel(q), channel(v), channel(p)};
        return true;
    case 2:
        rgb = {channel(p), channel(v), channel(t)};
        return true;
    case 3:
        rgb = {channel(p), channel(q), channel(v)};
        return true;
    case 4:
        rgb = {channel(t), channel(p), channel(v)};
        return true;
    case 5:
        rgb = {channel(v), channel(p), channel(q)};
        return true;
    default:
        return false;
    }
}
