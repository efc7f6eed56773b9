// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small libraries and sources for the matching tests, set straight into the engine's
// tables so that each test states its colours and nothing else.
#include "Engine.h"
#include "PictureFile.h"
#include "common/ColourConversions.h"
#include "library/LibraryOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

/// A library of pictures with the mean colours `means` (ascending in red), signed and
/// looked up as the colour analysis leaves them; picture i is named "Picture<i>.bmp"
/// in `folder`.
inline void SetLibrary(Engine& engine, const std::vector<Rgb8>& means,
                       const std::string& folder = "/nonexistent/")
{
    const int n = int(means.size());
    engine.LibraryCount = n;
    for (int i = 1; i <= n; ++i) {
        const Rgb8 c = means[std::size_t(i - 1)];
        const Hls hls = RGBtoHLS(c.r, c.g, c.b);
        auto& p = engine.LibraryColorPlanes;
        p.red[std::size_t(i)] = c.r;
        p.green[std::size_t(i)] = c.g;
        p.blue[std::size_t(i)] = c.b;
        p.hue[std::size_t(i)] = hls.h;
        p.lightness[std::size_t(i)] = hls.l;
        p.saturation[std::size_t(i)] = hls.s;
        engine.LibraryRedKeys[std::size_t(i)] = c.r * 10000;
        engine.PictureMissing[std::size_t(i)] = false;
        engine.CellFileNames[std::size_t(i)] = folder + "Picture" + std::to_string(i) + ".bmp";
    }
    engine.MeanRedLookup = BuildMeanRedLookup(engine.LibraryRedKeys, n);
}

/// Writes every library picture as an 8 x 8 picture of its mean colour.
inline void SaveLibraryPictures(const Engine& engine, const std::vector<Rgb8>& means)
{
    for (int i = 1; i <= int(means.size()); ++i)
        ASSERT_EQ(SaveBmp(Bitmap24(8, 8, means[std::size_t(i - 1)]),
                          engine.CellFileNames[std::size_t(i)]),
                  "");
}

/// A grid of `across` x `down` square cells of `side` pixels over a scaled source in
/// which cell (column, row) has the colour `colour(column, row)`.
inline void SetCells(Engine& engine, int across, int down, int side,
                     const std::function<Rgb8(int column, int row)>& colour)
{
    engine.CellsAcross = across;
    engine.CellsDown = down;
    engine.CellWidth = engine.CellHeight = side;
    engine.ResultWidth = across * side;
    engine.ResultHeight = down * side;
    engine.SourceBitmap = Bitmap24(across * side, down * side);
    int k = 0;
    for (int c = 1; c <= across; ++c) {
        for (int r = 1; r <= down; ++r) {
            ++k;
            engine.CellOriginX[std::size_t(k)] = std::int16_t((c - 1) * side);
            engine.CellOriginY[std::size_t(k)] = std::int16_t((r - 1) * side);
            FillRect(engine.SourceBitmap, {(c - 1) * side, (r - 1) * side, c * side, r * side},
                     colour(c, r));
        }
    }
}

/// The library number chosen for cell (column, row).
inline int Chosen(const Engine& engine, int column, int row)
{
    return engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
}

/// The grid of a query aborted between batches, in query order: a first run of cells
/// that chose `picked`, then only cells still holding `untouched`, with both runs
/// non-empty.
inline void ExpectStoppedAfterABatch(const std::vector<int>& grid, int picked, int untouched)
{
    const auto kept = std::find(grid.begin(), grid.end(), untouched);
    EXPECT_NE(kept, grid.begin());
    EXPECT_NE(kept, grid.end());
    EXPECT_TRUE(std::all_of(grid.begin(), kept, [=](int i) { return i == picked; }));
    EXPECT_TRUE(std::all_of(kept, grid.end(), [=](int i) { return i == untouched; }));
}

/// The mean-red window a query may score in a library of flat reds 0, 50, ..., 250
/// (positions 1 to 6), for a cell of red `cellRed` at `accuracy`. The lookup's gaps hold
/// the midpoint of their neighbours, so entry 95 is 2, 105 is 3, 45 is 1 and 155 is 4
/// (w = 105 - accuracy).
struct AccuracyWindowCase {
    const char* name;
    int accuracy;
    std::uint8_t cellRed;
    std::set<int> candidates;
};
inline const AccuracyWindowCase kSixRedsAccuracyWindows[] = {
    {"accuracy 0: the whole library", 0, 100, {1, 2, 3, 4, 5, 6}},
    {"accuracy 100: w = 5", 100, 100, {2, 3}},
    {"accuracy 50: w = 55", 50, 100, {1, 2, 3, 4}},
    {"equal ends: the whole library", 100, 255, {1, 2, 3, 4, 5, 6}},
};
