// SPDX-License-Identifier: GPL-3.0-or-later
// Colour matching: a library picture for every cell, by the mean colour of the cell's
// patch of the scaled source.
#include "Engine.h"

#include "CellFitting.h"
#include "LibraryOrder.h"
#include "PatchSampling.h"
#include "PictureFilters.h"
#include "Random.h"
#include "ShellSortWithIndex.h"

#include <vector>

namespace {

// Threshold handed to MaskedMeanColour, together with the cell-size alpha mask, whenever a patch's
// colour is not taken from random pixels.
constexpr int kMaskThreshold = 150;
// Handed to SamplingStep for both the cell's width and its height; the two steps it returns set
// how densely MaskedMeanColour samples a patch.
constexpr double kSamplesPerSide = 24.0;
// Times BlurRepeat runs over each cell's copied patch when blurForAnalysis is set; ScaledSource
// itself is left unblurred.
constexpr int kBlurAmount = 10;

} // namespace

// Fills CandidateScores and CandidateIndices from slot 1 upward, skipping missing pictures, and
// returns the count; e.g. window 3..6 with picture 4 missing fills slots 1..3 with pictures 3, 5,
// 6 and returns 3, while meanDifferences is indexed by library number, not by slot.
int Engine::ScoreColourCandidates(const PatchColour& patch, CandidateRange window,
                                  ColourScoring scoring, std::span<float> meanDifferences)
{
    const ColorPlanes& p = LibraryColorPlanes;
    int c = 0;
    for (int i = window.first; i <= window.last; ++i) {
        const std::size_t at = std::size_t(i);
        if (PictureMissing[at])
            continue;
        const ColourDifferences d = DifferencesFrom(patch, p.red[at], p.green[at], p.blue[at],
                                                    {p.hue[at], p.lightness[at], p.saturation[at]});
        ++c;
        CandidateScores[std::size_t(c)] = ColourScore(scoring, d);
        CandidateIndices[std::size_t(c)] = i;
        if (!meanDifferences.empty())
            meanDifferences[at] = MeanColourDifference(d);
    }
    return c;
}

// Scores the pictures near the cell's red, sorts them and places one of the best,
// counting its colour difference in the match sum.
void Engine::ChooseByColour(int column, int row, const PatchColour& patch,
                            const MosaicOptions& options, std::span<float> meanDifferences)
{
    const ColourScoring scoring =
        options.colorImpression ? ColourScoring::ColourImpression : ColourScoring::AverageColours;
    int c = ScoreColourCandidates(patch, CandidateWindow(int(patch.r), options.quality), scoring,
                                  meanDifferences);
    // ChoiceWindow lowers the variation to c - 1 when it exceeds c and never returns less than 0.
    int n = ChoiceWindow(c);
    if (c == 0) {
        // Every picture near the cell's red is missing: the best of the rest.
        c = ScoreColourCandidates(patch, {1, LibrarySize()}, scoring, meanDifferences);
        // The fallback keeps no spread among the best.
        n = 0;
    }
    // Lets the window handle input once per cell, before the sort.
    host_.PumpMessages();
    ShellSortWithIndex(CandidateScores, CandidateIndices, c);
    std::int32_t& entry = CellGrid[GridIndex(kLibraryNumber, column, row)];
    // Minimum distance is skipped when colorizing; either branch leaves the chosen picture in
    // entry, which is read back below.
    if (options.minimumDistance && !options.colorize)
        ChooseApart(c, column, row, n, options.distanceGauge);
    else
        entry = CandidateIndices[std::size_t(Random(n) + 1)];
    // Needs a non-empty meanDifferences: QueryLibrary's vector covers every library number, and
    // its slot 0 stays 0.
    MatchSum += meanDifferences[std::size_t(entry)];
}

void Engine::QueryLibrary()
{
    const MosaicOptions options = host_.Options();
    if (!SingleCellMode && RefuseUnusableLibrary())
        return;
    host_.SetStatus(" Querying database...");
    host_.PumpMessages();
    const Bitmap24 mask = LoadAlphaMask(options, CellWidth, CellHeight);
    CellBitmap.SetSize(CellWidth, CellHeight);
    SeedRandom();

    UsageCount.fill(0);
    MatchSum = 0;
    CandidateScores[0] = 0;
    CandidateIndices[0] = 0;
    // Sized kLibraryPictures + 1 so that library numbers index it directly.
    std::vector<float> meanDifferences(EngineLimits::kLibraryPictures + 1, 0.0f);
    const int stepX = SamplingStep(CellWidth, kSamplesPerSide);
    const int stepY = SamplingStep(CellHeight, kSamplesPerSide);
    const int randomPixels = RandomPixelCount(options.randomPixelCount);

    // VisitQueryCells copies each cell's patch into CellBitmap before calling this; with "Use
    // every picture" it never calls it.
    VisitQueryCells(options, [&](int column, int row, int k) {
        if (options.blurForAnalysis)
            BlurRepeat(CellBitmap, kBlurAmount);
        const PatchColour patch =
            options.randomPixels ? RandomPixelsMeanColour(CellBitmap, randomPixels)
                                 : MaskedMeanColour(CellBitmap, mask, stepX, stepY, kMaskThreshold);
        CellMeanR[std::size_t(k)] = std::int16_t(patch.r);
        CellMeanG[std::size_t(k)] = std::int16_t(patch.g);
        CellMeanB[std::size_t(k)] = std::int16_t(patch.b);
        if (SingleCellMode)
            CellGrid[GridIndex(kLibraryNumber, column, row)] = 0;
        else
            ChooseByColour(column, row, patch, options, meanDifferences);
        SetGridMeans(column, row, patch);
        // False stops the visit at once, leaving the gauge uncleared.
        return !AbortRequested;
    });
}
