// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces every matcher shares: refusing a library with nothing to place, the
// mean-red window of candidates, the size of the choice among the best, and the
// "Use every picture" cycle.
#include "Engine.h"

#include "PoolWork.h"
#include "Random.h"
#include "library/LibraryOrder.h"
#include "matching/ColourScores.h"
#include "matching/PatchSampling.h"
#include "matching/QueryCells.h"
#include "run/RunTime.h"
#include "run/SplitParts.h"

#include <algorithm>

namespace {

constexpr int kRandomVariation = 40; // the variation "random": all pictures but two
// Query batches: the first is small, later ones are sized to take about kBatchMs, well
// inside the 50 ms the window may wait for a pump. The largest bounds the memory a
// batch holds when every candidate is within reach (the "random" variation).
constexpr int kFirstBatch = 32;
constexpr int kSmallestBatch = 8;
constexpr int kLargestBatch = 1024;
constexpr std::int64_t kBatchMs = 15;
constexpr RankKey kNeverRanked = ~RankKey{0};
// Up to this many wanted, the best are found by scoring outward from the cell's red;
// beyond it, scoring the whole window costs less than keeping so many in order.
constexpr int kNearestRedReach = 64;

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
    RefuseEmptyLibrary();
    return true;
}

void Engine::RefuseEmptyLibrary()
{
    host_.Warning("Library is empty");
    // Stops the work the read is part of; the request ends with that work.
    AbortRequested = true;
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

void Engine::VisitQueryCells(
    const MosaicOptions& options, bool scoreInOrder,
    const std::function<void(const QueryCell&, const Bitmap24& patch, CellCandidates&)>& score,
    const std::function<void(const QueryCell&, CellCandidates&)>& choose)
{
    const double cells = double(CellsAcross) * CellsDown;
    if (options.useEveryPicture) {
        // The cycle starts again with every part of a split run, as each part's own
        // query would start it.
        int running = 1;
        for (int column = 1; column <= CellsAcross; ++column) {
            if (StartsPart(column, CellsAcross, std::max(PartCount, 1)))
                running = 1;
            for (int row = 1; row <= CellsDown; ++row)
                PlaceEveryPicture(column, row, options.randomizeEvery, running);
        }
        Gauge().Clear();
        return;
    }
    const StretchedPatchReader source = ScaledSourceReader();
    const auto scorePatch = [&](const QueryCell& cell, CellCandidates& found) {
        thread_local Bitmap24 patch;
        if (patch.Width() != CellWidth || patch.Height() != CellHeight)
            patch = Bitmap24(CellWidth, CellHeight);
        const auto k = std::size_t(cell.k);
        source.CopyPatch(CellOriginX[k], CellOriginY[k], patch);
        score(cell, patch, found);
    };

    std::vector<QueryCell> batch;
    std::vector<CellCandidates> found;
    int batchSize = kFirstBatch;
    QueryCell next{1, 1, 1};
    while (next.column <= CellsAcross && CellsDown > 0) {
        const std::int64_t start = NowMs();
        batch.clear();
        for (; int(batch.size()) < batchSize && next.column <= CellsAcross; ++next.k) {
            batch.push_back(next);
            if (++next.row > CellsDown) {
                next.row = 1;
                ++next.column;
            }
        }
        if (found.size() < batch.size())
            found.resize(batch.size());
        if (!scoreInOrder)
            ForEachOnPool(int(batch.size()), [&](int i) {
                scorePatch(batch[std::size_t(i)], found[std::size_t(i)]);
            });
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (scoreInOrder)
                scorePatch(batch[i], found[i]);
            choose(batch[i], found[i]);
        }
        const int last = batch.back().k;
        if (last / 10 > (batch.front().k - 1) / 10)
            Gauge().Set(last - last % 10, cells);
        PumpMessages();
        if (AbortRequested)
            return;
        // Batches follow the machine's speed: each takes a small share of the time
        // allowed between two pumps, whatever the library, the options or the load.
        const std::int64_t took = std::max<std::int64_t>(NowMs() - start, 1);
        batchSize = int(std::clamp<std::int64_t>(std::int64_t(batchSize) * kBatchMs / took,
                                                 kSmallestBatch, kLargestBatch));
    }
    Gauge().Clear();
}

int Engine::ChoiceReach(int count, bool apart, bool wholeLibrary) const
{
    const int n = wholeLibrary ? 0 : ChoiceWindow(count);
    // Repeat avoidance looks at positions up to 4n + 1 (and one more as its bound).
    return std::min(count, apart ? 4 * n + 2 : std::max(n, 1));
}

int Engine::PresentPictures(CandidateRange window) const
{
    if (window.first > window.last)
        return 0;
    const bool* missing = PictureMissing.data();
    return window.last - window.first + 1 -
           int(std::count(missing + window.first, missing + window.last + 1, true));
}

void Engine::RankColourCandidates(const PatchColour& patch, CandidateRange window,
                                  ColourScoring scoring,
                                  const std::function<int(int, bool)>& reach,
                                  CellCandidates& cell) const
{
    const ColorPlanes& p = LibraryColorPlanes;
    const SignaturePlanes planes{p.red.data(),       p.green.data(),     p.blue.data(),
                                 p.hue.data(),       p.lightness.data(), p.saturation.data()};
    cell.wholeLibrary = false;
    cell.count = PresentPictures(window);
    if (cell.count == 0) {
        // Every picture near the cell's red is missing: the best of the rest.
        window = {1, LibrarySize()};
        cell.wholeLibrary = true;
        cell.count = PresentPictures(window);
    }
    // A batch keeps only the candidates its choices can reach.
    const int wanted = reach(cell.count, cell.wholeLibrary);
    if (scoring == ColourScoring::AverageColours && window.last <= RedInOrderThrough &&
        wanted <= kNearestRedReach) {
        RankNearestRed(patch, planes, window.first, window.last, PictureMissing.data(), wanted,
                       cell.ranked, cell.meanDifferences);
        return;
    }

    thread_local std::vector<std::int32_t> scores;
    thread_local std::vector<float> differences;
    thread_local std::vector<RankKey> keys;
    const int size = std::max(window.last - window.first + 1, 0);
    scores.resize(std::size_t(size));
    differences.resize(std::size_t(size));
    ScoreSignatures(patch, planes, window.first, window.last, scoring, scores.data(),
                    differences.data());
    // Missing pictures rank after every other, where no choice reaches.
    keys.resize(std::size_t(size));
    for (int i = 0; i < size; ++i)
        keys[std::size_t(i)] = PictureMissing[std::size_t(window.first + i)]
                                   ? kNeverRanked
                                   : MakeRankKey(scores[std::size_t(i)], window.first + i);
    const int best = RankBest(keys, wanted);
    cell.ranked.assign(keys.begin(), keys.begin() + best);
    cell.meanDifferences.resize(std::size_t(best));
    for (int i = 0; i < best; ++i)
        cell.meanDifferences[std::size_t(i)] =
            differences[std::size_t(RankPosition(cell.ranked[std::size_t(i)]) - window.first)];
}

float Engine::PlaceRanked(const QueryCell& at, const CellCandidates& cell, bool apart,
                          int distance)
{
    const int best = int(cell.ranked.size());
    for (int i = 0; i < best; ++i) {
        CandidateScores[std::size_t(i + 1)] = RankScore(cell.ranked[std::size_t(i)]);
        CandidateIndices[std::size_t(i + 1)] = RankPosition(cell.ranked[std::size_t(i)]);
    }
    const int n = cell.wholeLibrary ? 0 : ChoiceWindow(cell.count);
    std::int32_t& entry = CellGrid[GridIndex(kLibraryNumber, at.column, at.row)];
    if (apart)
        ChooseApart(cell.count, at.column, at.row, n, distance);
    else
        entry = CandidateIndices[std::size_t(Random(n) + 1)];
    for (int i = 0; i < best; ++i)
        if (RankPosition(cell.ranked[std::size_t(i)]) == entry)
            return cell.meanDifferences[std::size_t(i)];
    return 0;
}
