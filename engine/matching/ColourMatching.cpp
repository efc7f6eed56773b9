// SPDX-License-Identifier: GPL-3.0-or-later
// Colour matching: a library picture for every cell, by the mean colour of the cell's
// patch of the scaled source.
#include "Engine.h"

#include "Random.h"
#include "cells/CellFitting.h"
#include "common/PictureFilters.h"
#include "library/LibraryOrder.h"
#include "matching/PatchSampling.h"
#include "matching/QueryCells.h"

namespace {

// Passed to MaskedMeanColour as its mask threshold; the cell sampling pass uses its own value of
// 10 for the same argument.
constexpr int kMaskThreshold = 150;
constexpr double kSamplesPerSide = 24.0;
constexpr int kBlurAmount = 10;

} // namespace

// Gives every cell a mean colour and, unless in single-cell mode, ranks and places library
// candidates for it; VisitQueryCells takes a sampling callback, then a placing callback that
// writes the cell's results.
void Engine::QueryLibrary()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    const MosaicOptions options = Options();
    // In single-cell mode the library is not checked, because no candidates are ranked.
    if (!SingleCellMode && RefuseUnusableLibrary())
        return;
    host_.SetStatus(" Querying database...");
    PumpMessages();
    const Bitmap24 mask = LoadAlphaMask(options, CellWidth, CellHeight);
    CellBitmap.SetSize(CellWidth, CellHeight);
    // Seeded before any cell is visited, so the random-pixel draws of a run start from the same
    // point.
    SeedRandom();

    // The usage counts, the match sum and slot 0 of the candidate arrays are reset, so nothing
    // carries over from an earlier query.
    UsageCount.fill(0);
    MatchSum = 0;
    CandidateScores[0] = 0;
    CandidateIndices[0] = 0;
    const int stepX = SamplingStep(CellWidth, kSamplesPerSide);
    const int stepY = SamplingStep(CellHeight, kSamplesPerSide);
    const int randomPixels = RandomPixelCount(options.randomPixelCount);
    const ColourScoring scoring =
        options.colorImpression ? ColourScoring::ColourImpression : ColourScoring::AverageColours;
    // Minimum distance between placements applies only when colorizing is off.
    const bool apart = options.minimumDistance && !options.colorize;
    const auto reach = [&](int count, bool whole) { return ChoiceReach(count, apart, whole); };

    // Random-pixel sampling draws from the one generator, so it keeps to cell order.
    VisitQueryCells(
        options, options.randomPixels,
        [&](const QueryCell&, const Bitmap24& patch, CellCandidates& cell) {
            // The blur works on a copy, so the shared patch stays as read.
            Bitmap24 blurred;
            const Bitmap24* sampled = &patch;
            if (options.blurForAnalysis) {
                blurred = patch;
                BlurRepeat(blurred, kBlurAmount);
                sampled = &blurred;
            }
            cell.colour = options.randomPixels
                              ? RandomPixelsMeanColour(*sampled, randomPixels)
                              : MaskedMeanColour(*sampled, mask, stepX, stepY, kMaskThreshold);
            if (!SingleCellMode)
                RankColourCandidates(cell.colour,
                                     CandidateWindow(int(cell.colour.r), options.quality), scoring,
                                     reach, cell);
        },
        [&](const QueryCell& at, CellCandidates& cell) {
            // The means are stored truncated to whole numbers.
            CellMeanR[std::size_t(at.k)] = std::int16_t(cell.colour.r);
            CellMeanG[std::size_t(at.k)] = std::int16_t(cell.colour.g);
            CellMeanB[std::size_t(at.k)] = std::int16_t(cell.colour.b);
            if (SingleCellMode)
                CellGrid[GridIndex(kLibraryNumber, at.column, at.row)] = 0;
            else
                MatchSum += PlaceRanked(at, cell, apart, options.distanceGauge);
            SetGridMeans(at.column, at.row, cell.colour);
        });
}
