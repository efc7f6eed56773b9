// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/ColourConversions.h"

/// The colour scores that rank library pictures against a cell (or a picture) by mean
/// colour. Lower scores are better; every score is a whole number of 0 or more.

/// The mean colour of a patch: its channel means (0..255) and the hue, lightness and
/// saturation of the truncated means.
struct PatchColour {
    double r = 0, g = 0, b = 0;
    Hls hls;
};

/// `PatchColour` of the channel means `r`, `g`, `b` (0..255).
PatchColour PatchColourOf(double r, double g, double b);

/// How far a library picture's signature lies from a patch, channel by channel, in
/// single precision: red, green and blue (0..255), hue in degrees (the shorter way
/// round, 0..180), lightness and saturation (0..1).
struct ColourDifferences {
    float r = 0, g = 0, b = 0, h = 0, l = 0, s = 0;
};

/// The differences between `patch` and a signature of means `r`, `g`, `b` and `hls`.
ColourDifferences DifferencesFrom(const PatchColour& patch, float r, float g, float b,
                                  const Hls& hls);

/// The colour difference a match adds to the run's match sum: (dR + dG + dB) / 3.
float MeanColourDifference(const ColourDifferences& d);

/// The ways of scoring a signature against a patch.
enum class ColourScoring {
    AverageColours,   ///< "Average colors": squared channel distance, saturation for tints
    ColourImpression, ///< "Color impression": lightness, hue and saturation
    ChannelBalance,   ///< the similarity search's "Pixel comparison": channel sums and spread
};

/// The score of `d` by `scoring`:
/// - AverageColours: Trunc(dR² + dG² + dB²), plus Trunc((100 dS)²) when the largest of
///   |dR - dG|, |dR - dB|, |dB - dG| is above 15;
/// - ColourImpression: Trunc(150 dL + dH + 100 dS);
/// - ChannelBalance: Trunc(dR + dG + dB) + Trunc(|dR - dG| + |dR - dB| + |dB - dG|).
int ColourScore(ColourScoring scoring, const ColourDifferences& d);
