// SPDX-License-Identifier: GPL-3.0-or-later
// The cell editor, the paint board and the mixer after earlier work: nothing a run or a
// library read left behind changes what they draw.
#include "OperationBench.h"

#include <gtest/gtest.h>

#include <new>
#include <utility>

namespace {

Rgb8 PictureColour(const Bench& b, int picture)
{
    Bitmap24 loaded;
    EXPECT_TRUE(LoadAnyFile(b.engine.CellFileNames[std::size_t(picture)], loaded).Loaded());
    return loaded.Pixel(0, 0);
}

TEST(CellEditorAfterARun, AReplacedCellOfTheFirstColumnIsDrawn)
{
    Bench b;
    b.Create(b.Defaults());
    const Engine::GridPitch pitch = b.engine.CellPitch();
    for (const int row : {1, 2}) {
        SCOPED_TRACE(row);
        const auto located = b.engine.LocateCell(pitch.across / 2, (row - 1) * pitch.down + 1);
        ASSERT_TRUE(located);
        ASSERT_EQ(located->column, 1);
        const int replacement = located->picture % 6 + 1;
        EXPECT_EQ(b.engine.ReplaceCell(*located, replacement, false), 1);
        const Rgb8 want = PictureColour(b, replacement);
        // The result, the post stage's copy of it (saved by the next post action) and
        // the editor's picture all show the new picture.
        EXPECT_EQ(b.CellMiddle(b.engine.ResultBitmap, 1, row), want);
        EXPECT_EQ(b.CellMiddle(b.engine.PostResult, 1, row), want);
        EXPECT_EQ(b.CellMiddle(b.host.cellEditor.result, 1, row), want);
    }
}

TEST(CellEditorAfterARun, APatternResultIsRedrawnWithTheLayoutItWasDrawnWith)
{
    Bench b;
    MosaicOptions options = b.Defaults();
    options.patternOn = true;
    b.Create(options);
    const Bitmap24 drawn = b.engine.ResultBitmap;
    const Engine::GridPitch pitch = b.engine.CellPitch();
    const auto located = b.engine.LocateCell(pitch.across + 1, pitch.down + 1);
    ASSERT_TRUE(located);
    // The cell takes the picture it has: the redrawn result is the one drawn by the run.
    EXPECT_EQ(b.engine.ReplaceCell(*located, located->picture, false), 1);
    EXPECT_TRUE(b.engine.ResultBitmap == drawn);
}

TEST(PaintBoardAfterARun, PaintsAPatternAsOnAFreshEngine)
{
    constexpr std::uint32_t kSeed = 5;
    Bench fresh;
    SetRandomSeed(kSeed);
    fresh.PaintPattern();
    // The first cell of the first column is painted on the white canvas.
    ASSERT_EQ(fresh.engine.PaintCellState[1], 1);
    ASSERT_NE(
        fresh.host.board.Pixel(fresh.engine.CellOriginX[1] + 1, fresh.engine.CellOriginY[1] + 1),
        (Rgb8{255, 255, 255}));
    const std::pair<const char*, void (*)(Bench&)> earlier[] = {
        {"a run", [](Bench& b) { b.Create(b.Defaults()); }},
        {"a run of three parts", [](Bench& b) { b.CreateInThreeParts(); }},
        {"a run of three parts out of memory in its second",
         [](Bench& b) {
             b.host.onPump = [&b] {
                 if (b.engine.CurrentPart == 2)
                     throw std::bad_alloc();
             };
             b.CreateInThreeParts();
             b.host.onPump = nullptr;
             ASSERT_EQ(b.host.warnings.size(), 1u);
         }},
    };
    for (const auto& [name, work] : earlier) {
        SCOPED_TRACE(name);
        Bench b;
        work(b);
        SetRandomSeed(kSeed);
        b.PaintPattern();
        EXPECT_TRUE(b.host.board == fresh.host.board);
    }
}

TEST(MixerAfterAnEmptyLibrary, TheReadLeavesNoStopRequestAndTheMixIsMade)
{
    for (const bool pixelComparison : {false, true}) {
        SCOPED_TRACE(pixelComparison ? "indexed" : "analysed");
        Bench b;
        b.host.options.pixelComparison = pixelComparison;
        b.host.SelectLibrary(Bench::kEmpty);
        b.engine.DatabaseRead();
        EXPECT_EQ(b.host.warnings, std::vector<std::string>{"Library is empty"});
        EXPECT_FALSE(b.engine.AbortRequested);

        b.host.options = b.Defaults();
        b.engine.MixFileRead(MixSender::LeftList);
        b.engine.MixFileRead(MixSender::RightList);
        b.engine.CreateMix();
        EXPECT_TRUE(FileExists(b.root.File("Results/Photo-Mix.jpg")));
    }
}

} // namespace
