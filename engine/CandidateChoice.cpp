// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces every matcher shares: refusing a library with nothing to place, the
// mean-red window of candidates, the size of the choice among the best, and the
// "Use every picture" cycle.
#include "Engine.h"

#include "ColourScores.h"
#include "LibraryOrder.h"
#include "PatchSampling.h"
#include "Random.h"

#include <algorithm>

namespace {

constexpr int kRandomVariation = 40; // the variation "random": all pictures but two

} // namespace

int Engine::LibrarySize() const
{
    return std::clamp(LibraryCount, 0, EngineLimits::kLibraryPictures);
}

bool Engine::RefuseUnusableLibrary()
{
    const int n = LibrarySize();
    for (int i = 1; i <= n; ++i)
        if (!PictureMissing[std::size_t(i)])
            return false;
    host_.Warning("Library is empty");
    AbortRequested = true;
    return true;
}

CandidateRange Engine::CandidateWindow(int meanRed, int accuracy) const
{
    const int n = LibrarySize();
    CandidateRange window = MeanRedWindow(MeanRedLookup, meanRed, accuracy, n);
    // A lookup left from a larger library must not reach past this one.
    window.first = std::max(window.first, 1);
    window.last = std::min(window.last, n);
    return window;
}

int Engine::ChoiceWindow(int count) const
{
    int n = VariationCount == kRandomVariation ? LibrarySize() - 2 : VariationCount;
    if (n > count)
        n = count - 1;
    return std::max(n, 0);
}

int Engine::NextUsablePicture(int from, int last) const
{
    for (int step = 0; step < last; ++step) {
        const int i = (from - 1 + step) % last + 1;
        if (!PictureMissing[std::size_t(i)])
            return i;
    }
    return 0;
}

void Engine::PlaceEveryPicture(int column, int row, bool randomize, int& running)
{
    const int n = LibrarySize();
    int entry = NextUsablePicture(running, n);
    if (entry != 0)
        running = entry % n + 1;
    // "Randomize" draws from 1..N-1; the last position is never drawn.
    if (randomize)
        if (const int drawn = NextUsablePicture(Random(n - 1) + 1, n - 1); drawn != 0)
            entry = drawn;
    CellGrid[GridIndex(kLibraryNumber, column, row)] = entry;
}

void Engine::SetGridMeans(int column, int row, const PatchColour& patch)
{
    CellGrid[GridIndex(kMeanRed, column, row)] = int(patch.r);
    CellGrid[GridIndex(kMeanGreen, column, row)] = int(patch.g);
    CellGrid[GridIndex(kMeanBlue, column, row)] = int(patch.b);
}

void Engine::VisitQueryCells(const MosaicOptions& options,
                             const std::function<bool(int column, int row, int k)>& match)
{
    const double cells = double(CellsAcross) * CellsDown;
    int running = 1, k = 0;
    for (int column = 1; column <= CellsAcross; ++column) {
        for (int row = 1; row <= CellsDown; ++row) {
            if (options.useEveryPicture) {
                PlaceEveryPicture(column, row, options.randomizeEvery, running);
                continue;
            }
            ++k;
            CopyCellPatch(ScaledSource, CellOriginX[std::size_t(k)], CellOriginY[std::size_t(k)],
                          CellBitmap);
            const bool goOn = match(column, row, k);
            if (k % 10 == 0)
                Gauge().Set(k, cells);
            if (!goOn)
                return;
        }
    }
    Gauge().Clear();
}
