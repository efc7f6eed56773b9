// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "RecordingHost.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineState, TablesHoldTheirStatedCapacities)
{
    RecordingHost host;
    Engine engine(host);
    // The last cell of a 2000 x 2000 grid, in every per-cell plane.
    const int lastCell = 2000 * 2000;
    engine.CellOriginX[lastCell] = 1;
    engine.CellMeanB[lastCell] = 1;
    engine.RandomBuildOrder[lastCell] = lastCell;
    EXPECT_EQ(engine.CellOriginX.size(), std::size_t(lastCell) + 1);
    EXPECT_EQ(engine.RandomBuildKeys.size(), std::size_t(lastCell) + 1);

    // Grid planes are [column][row] with 2000 rows per column and never overlap.
    EXPECT_EQ(Engine::GridIndex(Engine::kLibraryNumber, 1, 2), 1u);
    EXPECT_EQ(Engine::GridIndex(Engine::kLibraryNumber, 2, 1), 2000u);
    EXPECT_EQ(Engine::GridIndex(Engine::kMeanRed, 1, 1), std::size_t(lastCell));
    EXPECT_EQ(Engine::GridIndex(Engine::kMeanBlue, 2000, 2000), engine.CellGrid.size() - 1);

    EXPECT_EQ(engine.CellFileNames.size(), 5001u); // slot 0 for the single-cell picture
    EXPECT_EQ(engine.MaskFactorTables.alphaMask[3].size(), 100u);
    EXPECT_EQ(engine.SplitBoundaries.size(), 50u); // entries 1..49 for 48 parts
}

TEST(EngineState, StartsWithTheDefaults)
{
    RecordingHost host;
    Engine engine(host);
    EXPECT_EQ(engine.SplitLimitMegabytes, 45);
    EXPECT_EQ(engine.CanvasColor, (Rgb8{255, 255, 255}));
    EXPECT_FLOAT_EQ(engine.MemoryMatchFactor, 1.0f);
    EXPECT_FLOAT_EQ(engine.ProcessSpeed, 1.0f);
    EXPECT_EQ(engine.ShadowOffsetX, 5);
    EXPECT_EQ(engine.LibraryCount, 0);
    EXPECT_FALSE(engine.EngineBusy || engine.AbortRequested || engine.LibraryDirty);
}

TEST(EngineState, CleanDataClearsLibraryFiguresAndMarksTheLibrary)
{
    RecordingHost host;
    Engine engine(host);
    engine.LibraryColorPlanes.hue[5000] = 120;
    engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 2000, 2000)] = 7;
    engine.CellGrid[Engine::GridIndex(Engine::kMeanRed, 1, 1)] = 9;
    engine.CleanData();
    EXPECT_EQ(engine.LibraryColorPlanes.hue[5000], 0);
    EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 2000, 2000)], 0);
    EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kMeanRed, 1, 1)], 9);
    EXPECT_TRUE(engine.LibraryDirty);
}

TEST(Col24ToCol32, AddsOpaqueAlpha)
{
    EXPECT_EQ(Col24ToCol32(Rgb8{0x12, 0x34, 0x56}), 0xFF123456u);
}

} // namespace
