// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

using Location = std::optional<Engine::CellLocation>;

// Flat colours for the grey source and the red, blue and green library pictures; the fixture reads
// a cell's colour back at its centre and compares it to these.
constexpr Rgb8 kGrey{100, 100, 100};
constexpr Rgb8 kRed{200, 0, 0};
constexpr Rgb8 kBlue{0, 0, 200};
constexpr Rgb8 kGreen{0, 180, 0};

// Writes the library-number entry of cell (column, row) in the grid, counting columns and rows
// from 1 as LayOut does.
void Pick(Engine& engine, int column, int row, int picture)
{
    engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)] = picture;
}

int Picked(const Engine& engine, int column, int row)
{
    return engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
}

// A finished result of `across` x `down` cells of `width` x `height` pixels; cell
// (column, row) shows picture column x 10 + row, so every location names its cell.
void LayOut(Engine& engine, int pattern, int width, int height, int across, int down)
{
    engine.PatternKind = pattern;
    engine.CellWidth = width;
    engine.CellHeight = height;
    engine.CellsAcross = across;
    engine.CellsDown = down;
    // The result is exactly cells times cell size: 3 x 2 cells of 20 pixels give 60 x 40, the
    // bounds the plain cases probe just inside and outside.
    engine.ResultWidth = width * across;
    engine.ResultHeight = height * down;
    engine.ResultBitmap = Bitmap24(engine.ResultWidth, engine.ResultHeight);
    for (int column = 1; column <= across; ++column)
        for (int row = 1; row <= down; ++row)
            Pick(engine, column, row, column * 10 + row);
}

// The location LayOut's numbering predicts, so Cell(3, 2) carries picture 32 and a wrong cell
// cannot match by accident.
Engine::CellLocation Cell(int column, int row)
{
    return {column, row, column * 10 + row};
}

TEST(LocateCell, FindsTheCellUnderThePointForEachPattern)
{
    RecordingHost host;
    Engine engine{host};
    const struct {
        const char* name;
        int pattern, width, height, x, y;
        Location want;
    } cases[] = {
        {"plain: first pixel", 0, 20, 20, 0, 0, Cell(1, 1)},
        {"plain: last pixel of a cell", 0, 20, 20, 19, 39, Cell(1, 2)},
        {"plain: last pixel of the result", 0, 20, 20, 59, 39, Cell(3, 2)},
        {"plain: right of the result", 0, 20, 20, 60, 10, std::nullopt},
        {"plain: below the result", 0, 20, 20, 10, 40, std::nullopt},
        {"plain: left of the result", 0, 20, 20, -1, 10, std::nullopt},
        {"plain: above the result", 0, 20, 20, 10, -1, std::nullopt},
        // Brick and Mosaic rows 2, 4, ... start half a cell to the right.
        {"brick: shifted row", 3, 20, 20, 25, 30, Cell(1, 2)},
        {"brick: unshifted row", 3, 20, 20, 25, 10, Cell(2, 1)},
        {"brick: gap before the shifted row", 3, 20, 20, 5, 30, std::nullopt},
        {"brick: end of the shifted row", 3, 20, 20, 59, 30, Cell(3, 2)},
        {"mosaic: shifted row", 1, 20, 20, 10, 20, Cell(1, 2)},
        // Fence columns 2, 4, ... start half a cell lower.
        {"fence: shifted column", 5, 12, 20, 12, 10, Cell(2, 1)},
        {"fence: gap above the shifted column", 5, 12, 20, 12, 9, std::nullopt},
        {"fence: unshifted column", 5, 12, 20, 11, 25, Cell(1, 2)},
    };
    // One engine serves every case; LayOut rewrites every layout field and grid entry it uses, so
    // no case leaks into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayOut(engine, c.pattern, c.width, c.height, 3, 2);
        // For example, plain (19, 39) is column 19 div 20 + 1 = 1 and row 39 div 20 + 1 = 2; brick
        // (25, 30) lies in row 2, shifted by 10, so column (25 - 10) div 20 + 1 = 1.
        EXPECT_EQ(engine.LocateCell(c.x, c.y), c.want);
    }
}

TEST(LocateCell, FollowsTheRandomPatternPitchAndRefusesStaleOrMissingResults)
{
    RecordingHost host;
    Engine engine{host};
    // The random pattern lays 4 x 3 cells out 30 pixels apart and draws them at 12.
    LayOut(engine, 0, 30, 30, 4, 3);
    // The drawn size shrinks but the pitch stays 30, so (95, 65) falls in column 95 div 30 + 1 = 4
    // and row 65 div 30 + 1 = 3.
    engine.CellWidth = engine.CellHeight = 12;
    EXPECT_EQ(engine.CellPitch().across, 30);
    EXPECT_EQ(engine.LocateCell(95, 65), Cell(4, 3));

    // The size options changed after the run: the result's cells lie elsewhere.
    engine.ResultHeight = 60;
    EXPECT_EQ(engine.LocateCell(10, 10), std::nullopt);
    // No result and no grid at all.
    Engine empty{host};
    // A default engine has no result and no cells, so any point is refused and the pitch is 0.
    EXPECT_EQ(empty.LocateCell(0, 0), std::nullopt);
    EXPECT_EQ(empty.CellPitch().across, 0);
}

// A result of 3 x 2 cells of 8 x 8 pixels drawn from a red, a blue and a green picture:
// picture 1 in every cell but (2, 1), which shows picture 2.
struct ReplaceFixture : ::testing::Test {
    // The folder holds the library pictures and serves as the masks folder for the fixture's
    // lifetime.
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        engine.MasksFolder = folder.Path();
        LayOut(engine, 0, 8, 8, 3, 2);
        engine.ShowCellGrid();
        engine.SourceBitmap = Bitmap24(24, 16, kGrey);
        engine.LibraryCount = 3;
        engine.CellFileNames[1] = Save("red.bmp", kRed);
        engine.CellFileNames[2] = Save("blue.bmp", kBlue);
        engine.CellFileNames[3] = Save("green.bmp", kGreen);
        // LayOut's numbers 11 to 32 point past the three-picture library, so every cell is reset
        // to picture 1 before (2, 1) gets picture 2.
        for (int column = 1; column <= 3; ++column)
            for (int row = 1; row <= 2; ++row)
                Pick(engine, column, row, 1);
        Pick(engine, 2, 1, 2);
        engine.GenerateMosaic();
        // PostResult starts equal to the drawn result, so the tests can see whether a replacement
        // restarts it.
        engine.PostResult = engine.ResultBitmap;
    }
    // Saves a 16 x 16 picture of one colour, expecting an empty error string, and returns its path
    // for CellFileNames.
    std::string Save(const std::string& name, Rgb8 colour)
    {
        EXPECT_EQ(SaveBmp(Bitmap24(16, 16, colour), folder.File(name)), "");
        return folder.File(name);
    }
    Rgb8 CellColour(int column, int row) const
    {
        // Samples the cell's centre, 4 pixels in from its corner, away from any edge: cell (2, 1)
        // is read at (12, 4).
        return engine.ResultBitmap.Pixel((column - 1) * 8 + 4, (row - 1) * 8 + 4);
    }
};

TEST_F(ReplaceFixture, ReplaceOneChangesOnlyTheLocatedCell)
{
    // Point (3, 12) lies in column 3 div 8 + 1 = 1 and row 12 div 8 + 1 = 2; the call reports one
    // changed cell.
    EXPECT_EQ(engine.ReplaceCell(*engine.LocateCell(3, 12), 3, false), 1);
    EXPECT_EQ(Picked(engine, 1, 2), 3);
    EXPECT_EQ(CellColour(1, 2), kGreen);
    // Every other cell keeps both its picture number and its colour.
    for (const auto& [column, row, picture, colour] :
         {std::tuple{1, 1, 1, kRed}, {2, 1, 2, kBlue}, {3, 2, 1, kRed}}) {
        EXPECT_EQ(Picked(engine, column, row), picture);
        EXPECT_EQ(CellColour(column, row), colour);
    }
    // Drawn over the result, the post stage restarted from it, the editor refreshed.
    EXPECT_TRUE(engine.KeepResultBackground);
    EXPECT_EQ(engine.PostResult, engine.ResultBitmap);
    EXPECT_EQ(host.cellEditor.result, engine.ResultBitmap);
    EXPECT_FALSE(engine.EngineBusy);
}

TEST_F(ReplaceFixture, ReplaceAllChangesEveryCellOfThePicture)
{
    // Picture 1 fills five of the six cells; (2, 1) shows picture 2 and is left alone.
    EXPECT_EQ(engine.ReplaceCell(*engine.LocateCell(0, 0), 3, true), 5);
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 2; ++row) {
            const bool kept = column == 2 && row == 1;
            EXPECT_EQ(Picked(engine, column, row), kept ? 2 : 3);
            EXPECT_EQ(CellColour(column, row), kept ? kBlue : kGreen);
        }
}

TEST_F(ReplaceFixture, ReplaceAllAfterReplaceOneStillFindsThePicture)
{
    // The location is copied once and still names picture 1 after its cell has become picture 3.
    const Engine::CellLocation located = *engine.LocateCell(0, 0); // picture 1
    EXPECT_EQ(engine.ReplaceCell(located, 3, false), 1);
    // Replace-all goes by the picture the location carries, not the cell's current picture, and so
    // finds the four cells still showing picture 1.
    EXPECT_EQ(engine.ReplaceCell(located, 3, true), 4);
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 2; ++row)
            EXPECT_EQ(Picked(engine, column, row), column == 2 && row == 1 ? 2 : 3);
}

TEST_F(ReplaceFixture, RefusedReplacementsChangeNothing)
{
    const Bitmap24 before = engine.ResultBitmap;
    const Engine::CellLocation located = *engine.LocateCell(0, 0);
    // Picture 0 means no candidate, 4 exceeds the library count of 3, and column 4 lies past the
    // three columns.
    const struct {
        const char* name;
        Engine::CellLocation located;
        int replacement;
    } cases[] = {
        {"no candidate chosen", located, 0},
        {"past the library", located, 4},
        {"outside the grid", {4, 1, 1}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine.ReplaceCell(c.located, c.replacement, true), 0);
        EXPECT_EQ(Picked(engine, 1, 1), 1);
        EXPECT_EQ(engine.ResultBitmap, before);
    }
    // No refused call reaches the cell editor.
    EXPECT_EQ(host.cellEditor.openings, 0);
}

TEST_F(ReplaceFixture, ShowCellPictureShowsBitmapsAndJpegsOnly)
{
    // The upper-case extension is still taken as a JPEG.
    engine.CellFileNames[4] = folder.File("photo.JPG");
    ASSERT_EQ(SaveJpeg(Bitmap24(30, 20, kBlue), engine.CellFileNames[4], 90), "");
    engine.CellFileNames[5] = folder.File("photo.png");
    engine.ShowCellPicture(4, Control::ReplacementOldCell, Control::ReplacementOldId);
    EXPECT_EQ(host.labels[Control::ReplacementOldId], "Cell ID: photo.JPG");
    // The 30 x 20 picture is shown as a 65 x 65 thumbnail.
    ASSERT_EQ(host.pictures[Control::ReplacementOldCell].Width(), 65);
    EXPECT_EQ(host.pictures[Control::ReplacementOldCell].Height(), 65);

    // Another kind names the picture and keeps the thumbnail shown before.
    engine.ShowCellPicture(5, Control::ReplacementOldCell, Control::ReplacementOldId);
    EXPECT_EQ(host.labels[Control::ReplacementOldId], "Cell ID: photo.png");
    // JPEG is lossy, so the earlier thumbnail's blue is only checked to within 8.
    EXPECT_NEAR(host.pictures[Control::ReplacementOldCell].Pixel(30, 30).b, kBlue.b, 8);
}

} // namespace
