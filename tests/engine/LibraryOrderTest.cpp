// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryOrder.h"
#include "Engine.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keys at positions 1..n from mean reds, position 0 the sentinel.
std::vector<std::int32_t> Keys(std::initializer_list<double> meanReds)
{
    std::vector<std::int32_t> keys{0};
    for (double red : meanReds)
        keys.push_back(std::int32_t(red * 10000));
    return keys;
}

TEST(BuildMeanRedLookup, FirstPositionsAndMidpointsInTheGaps)
{
    // Worked by hand. Sorted mean reds 50.5, 50.9, 60, 60, 60, 100 (n = 6): 60 starts at
    // 3 and 100 at 6. Position 1 reads as unset, so entry 50 goes to the second picture
    // of mean red 50: 2.
    const auto lookup = BuildMeanRedLookup(Keys({50.5, 50.9, 60, 60, 60, 100}), 6);
    const struct {
        int v, entry;
    } expected[] = {
        {0, 1},   {1, 1},   // never filled
        {2, 1},   {49, 1},  // Trunc((2 + 1) / 2)
        {50, 2},  {51, 2},  // Trunc((3 + 2) / 2)
        {59, 2},  {60, 3},  //
        {61, 4},            // Trunc((6 + 3) / 2)
        {62, 5},  {63, 5},  // Trunc((6 + 4) / 2), Trunc((6 + 5) / 2)
        {99, 5},  {100, 6}, //
        {101, 6}, {254, 6}, //
        {255, 6},           // n, though no picture has mean red 255
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.v);
        EXPECT_EQ(lookup[std::size_t(e.v)], e.entry);
    }
}

TEST(BuildMeanRedLookup, OnePictureSetsEveryEntryToOne)
{
    for (double red : {0.0, 50.0, 255.0}) {
        SCOPED_TRACE(red);
        const auto lookup = BuildMeanRedLookup(Keys({red}), 1);
        for (std::int32_t entry : lookup)
            EXPECT_EQ(entry, 1);
    }
}

TEST(ReorderLibrary, EveryTableAndEveryCellFollowsItsPicture)
{
    RecordingHost host;
    Engine engine(host);
    engine.LibraryCount = 3;
    const std::string paths[] = {"", "/a.jpg", "/b.jpg", "/c.jpg"};
    for (int i = 1; i <= 3; ++i) {
        engine.CellFileNames[std::size_t(i)] = paths[i];
        engine.LibraryColorPlanes.red[std::size_t(i)] = float(i);
        engine.LibraryColorPlanes.saturation[std::size_t(i)] = float(i) / 10;
        // Left from an earlier index: every grid is written again.
        engine.ComparisonSamples[Engine::kComparisonGridBytes * std::size_t(i)] = 99;
    }
    engine.PictureMissing[2] = true;
    const struct {
        int col, row, picture;
    } cells[] = {{1, 1, 1}, {2, 1, 3}, {1, 2, 2}, {2000, 2000, 3}, {5, 7, 0}};
    for (const auto& c : cells)
        engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, c.col, c.row)] = c.picture;

    // New order: c, a, b.
    engine.LibrarySortOrder = {};
    engine.LibrarySortOrder[1] = 3;
    engine.LibrarySortOrder[2] = 1;
    engine.LibrarySortOrder[3] = 2;
    engine.ReorderLibrary();
    engine.PermuteCellSamples([](int old, std::uint8_t* grid) { grid[0] = std::uint8_t(old); });

    const int oldAt[] = {0, 3, 1, 2};
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const int old = oldAt[i];
        EXPECT_EQ(engine.CellFileNames[std::size_t(i)], paths[old]);
        EXPECT_EQ(engine.LibraryColorPlanes.red[std::size_t(i)], float(old));
        EXPECT_EQ(engine.LibraryColorPlanes.saturation[std::size_t(i)], float(old) / 10);
        EXPECT_EQ(engine.PictureMissing[std::size_t(i)], old == 2);
        // The sampled grid of the picture now there; a missing picture's is empty.
        EXPECT_EQ(engine.ComparisonSamples[Engine::kComparisonGridBytes * std::size_t(i)],
                  old == 2 ? 0 : old);
    }
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
        const int now = engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, c.col, c.row)];
        EXPECT_EQ(engine.CellFileNames[std::size_t(now)], paths[c.picture]);
    }
}

} // namespace
