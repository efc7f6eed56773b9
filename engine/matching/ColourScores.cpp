// SPDX-License-Identifier: GPL-3.0-or-later
#include "matching/ColourScores.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

PatchColour PatchColourOf(double r, double g, double b)
{
    // The HLS figures come from the truncated means, so r = 200.9 gives the hue of 200.
    return {r, g, b,
            RGBtoHLS(std::uint8_t(TruncToInt(r)), std::uint8_t(TruncToInt(g)),
                     std::uint8_t(TruncToInt(b)))};
}

ColourDifferences DifferencesFrom(const PatchColour& patch, float r, float g, float b,
                                  const Hls& hls)
{
    ColourDifferences d;
    // The difference is taken in double and then narrowed to float; the vectorised scoring repeats
    // this exact order to stay equal bit for bit.
    d.r = float(std::fabs(patch.r - r));
    d.g = float(std::fabs(patch.g - g));
    d.b = float(std::fabs(patch.b - b));
    // Hue 350 against 10 gives 340, folded to the shorter 20.
    d.h = std::fabs(patch.hls.h - hls.h);
    if (d.h > 180)
        d.h = 360 - d.h;
    d.l = std::fabs(patch.hls.l - hls.l);
    d.s = std::fabs(patch.hls.s - hls.s);
    return d;
}

float MeanColourDifference(const ColourDifferences& d)
{
    // Summed in double before dividing.
    return float((double(d.r) + d.g + d.b) / 3);
}

int ColourScore(ColourScoring scoring, const ColourDifferences& d)
{
    const double r = d.r, g = d.g, b = d.b;
    const double rg = std::fabs(r - g), rb = std::fabs(r - b), bg = std::fabs(b - g);
    switch (scoring) {
    case ColourScoring::ColourImpression:
        return TruncToInt(150.0 * d.l + d.h + 100.0 * d.s);
    case ColourScoring::ChannelBalance:
        return TruncToInt(r + g + b) + TruncToInt(rg + rb + bg);
    case ColourScoring::AverageColours:
        break;
    }
    int score = TruncToInt(r * r + g * g + b * b);
    // A tinted difference weighs the saturation in as well.
    if (std::max({rg, rb, bg}) > 15) {
        const double s = 100.0 * d.s;
        score += TruncToInt(s * s);
    }
    return score;
}
