// SPDX-License-Identifier: GPL-3.0-or-later
// The mean colour of every cell's area of the scaled source, seen through the alpha
// mask: the figures the library pictures are matched against.
#include "Engine.h"

#include "PictureFile.h"
#include "cells/CellFitting.h"
#include "matching/PatchSampling.h"

#include <algorithm>

namespace {

constexpr int kMaskGreenThreshold = 10;

} // namespace

Bitmap24 Engine::LoadAlphaMask(const MosaicOptions& options, int width, int height)
{
    Bitmap24 mask;
    if (!LoadAnyFile(MasksFolder + options.alphaMaskName + ".bmp", MaskBitmap).Loaded() ||
        MaskBitmap.IsEmpty() || width <= 0 || height <= 0)
        return mask;
    mask = Bitmap24(width, height);
    StretchDraw(mask, MaskBitmap);
    return mask;
}

// Cells shifted by the brick patterns or scattered by "Pattern" may reach past the
// picture: their patch repeats the picture's edge. A cell whose mask leaves no sample
// takes its sampling points without the mask, so no cell is left without a colour.
void Engine::AnalyseSource()
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    const Bitmap24 mask = LoadAlphaMask(options, CellWidth, CellHeight);
    SourceBitmap = SourceCopy;
    if (PrefilterCount > 0)
        PreProcesFiltering();

    // The cells read the source through its stretch to the result: no result-sized
    // copy is drawn, and the one a run or a blend drew is of the source as it was.
    ScaledSource = Bitmap24();
    if (options.randomBuild)
        RandomBuild();
    if (CellsAcross < 1)
        return;

    const int divisions = std::max(CellDivisions, 1);
    const int stepX = SamplingStep(CellWidth, divisions);
    const int stepY = SamplingStep(CellHeight, divisions);
    CellBitmap = Bitmap24(CellWidth, CellHeight);
    const int cells = CellsAcross * CellsDown;
    const StretchedPatchReader source(SourceBitmap, ResultWidth, ResultHeight,
                                      {0, 0, ResultWidth, ResultHeight});
    for (int k = 1; k <= cells; ++k) {
        source.CopyPatch(CellOriginX[std::size_t(k)], CellOriginY[std::size_t(k)], CellBitmap);
        const PatchColour mean =
            MaskedMeanColour(CellBitmap, mask, stepX, stepY, kMaskGreenThreshold);
        CellMeanR[std::size_t(k)] = std::int16_t(mean.r);
        CellMeanG[std::size_t(k)] = std::int16_t(mean.g);
        CellMeanB[std::size_t(k)] = std::int16_t(mean.b);
    }
}
