// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Engine.h"
#include "MosaicOptions.h"
#include "SeededDraws.h"

#include <ostream>
#include <string>

/// Draws the options of matching, variation and repeats for a seeded test into `o` and
/// `engine`, and writes what it drew to `said` (", pixel comparison 1, ...").
inline void DrawMatchingOptions(Draw& draw, MosaicOptions& o, Engine& engine, std::ostream& said)
{
    o.pixelComparison = Chance(draw, 25);
    o.colorImpression = Chance(draw, 40);
    o.blurForAnalysis = Chance(draw, 20);
    o.randomPixels = Chance(draw, 20);
    o.randomPixelCount = std::to_string(Pick(draw, 5, 300));
    engine.VariationCount = Chance(draw, 15) ? 40 : Pick(draw, 1, 8);
    engine.AccuracyValue = Pick(draw, 0, 100);
    o.minimumDistance = Chance(draw, 40);
    o.distanceGauge = Pick(draw, 0, 11);
    o.randomBuild = Chance(draw, 15);
    said << ", pixel comparison " << o.pixelComparison << ", impression " << o.colorImpression
         << ", blur for analysis " << o.blurForAnalysis << ", random pixels " << o.randomPixels
         << "/" << o.randomPixelCount << ", variation " << engine.VariationCount
         << ", accuracy " << engine.AccuracyValue << ", distance " << o.minimumDistance << "/"
         << o.distanceGauge << ", random build " << o.randomBuild;
}
