// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "RecordingHost.h"
#include "ZeroedArray.h"

#include <gtest/gtest.h>

namespace {

TEST(EngineState, PerCellPlanesAreSeparateUpToTheLastCell)
{
    // A distinct value at the first and the last cell of a 2000 x 2000 grid in every
    // per-cell plane, and in every cell of every grid plane: each reads back its own,
    // so no plane is short or shares its storage with another (the sanitizer build
    // sees overruns).
    RecordingHost host;
    Engine engine(host);
    const std::size_t last = 2000 * 2000;
    ZeroedArray<std::int16_t>* shorts[] = {&engine.CellOriginX,    &engine.CellOriginY,
                                           &engine.PaintCellState, &engine.CellMeanR,
                                           &engine.CellMeanG,      &engine.CellMeanB};
    ZeroedArray<std::int32_t>* longs[] = {&engine.RandomBuildOrder, &engine.RandomBuildKeys};
    const Engine::GridPlane planes[] = {Engine::kLibraryNumber, Engine::kMeanRed,
                                        Engine::kMeanGreen, Engine::kMeanBlue};
    int value = 1;
    for (auto* plane : shorts) {
        (*plane)[1] = std::int16_t(value++);
        (*plane)[last] = std::int16_t(value++);
    }
    for (auto* plane : longs) {
        (*plane)[1] = value++;
        (*plane)[last] = value++;
    }
    // Every entry of the four grid planes, numbered by plane, column and row.
    const auto number = [](int plane, int column, int row) {
        return plane * 100'000'000 + column * 2000 + row;
    };
    for (const Engine::GridPlane plane : planes)
        for (int column = 1; column <= 2000; ++column)
            for (int row = 1; row <= 2000; ++row)
                engine.CellGrid[Engine::GridIndex(plane, column, row)] = number(plane, column, row);

    value = 1;
    for (auto* plane : shorts) {
        EXPECT_EQ((*plane)[1], value++);
        EXPECT_EQ((*plane)[last], value++);
        EXPECT_EQ((*plane)[last - 1], 0);
    }
    for (auto* plane : longs) {
        EXPECT_EQ((*plane)[1], value++);
        EXPECT_EQ((*plane)[last], value++);
    }
    for (const Engine::GridPlane plane : planes)
        for (int column = 1; column <= 2000; ++column)
            for (int row = 1; row <= 2000; ++row)
                ASSERT_EQ(engine.CellGrid[Engine::GridIndex(plane, column, row)],
                          number(plane, column, row))
                    << plane << ": " << column << "," << row;

    // Grid planes are [column][row] with 2000 rows per column.
    EXPECT_EQ(Engine::GridIndex(Engine::kLibraryNumber, 1, 2), 1u);
    EXPECT_EQ(Engine::GridIndex(Engine::kLibraryNumber, 2, 1), 2000u);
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
