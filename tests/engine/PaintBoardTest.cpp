// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "MatchingTestLibrary.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr Rgb8 kBlue{0, 0, 200};
constexpr Rgb8 kRed{200, 0, 0};
constexpr Rgb8 kGrey{90, 90, 90};
constexpr Rgb8 kPink{230, 60, 60}; // a background that still maps to the red picture
constexpr Rgb8 kWhite{255, 255, 255};
constexpr int kSide = 8;

// A source of 3 x 2 cells of 8 pixels, its first column blue and the rest red, and a
// library of a blue (1) and a red (2) picture: the map chooses by construction.
struct PaintBoard : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    // Declared after host so that host is already constructed when the engine is built with it,
    // since members are initialised in declaration order.
    Engine engine{host};

    void SetUp() override
    {
        // The mask test builds its expected path from this folder.
        engine.MasksFolder = folder.Path();
        // Clock seeding off, a fixed seed and one variation make each map choose the same pictures
        // on every run.
        engine.SeedFromClock = false;
        engine.VariationCount = 1;
        SetRandomSeed(7);
        // The order here gives blue library number 1 and red number 2, which the tests compare
        // against.
        SetLibrary(engine, {kBlue, kRed}, folder.Path());
        SaveLibraryPictures(engine, {kBlue, kRed});
        // Three columns by two rows of 8-pixel cells make the 24 x 16 source and result that the
        // tests expect.
        SetCells(engine, 3, 2, kSide, [](int column, int) { return column == 1 ? kBlue : kRed; });
        host.options.activePage = 3;
    }
    // StartPaintbrush must come before MapTheColors. Because the assertion sits in a void helper,
    // a failure returns only from Map, and the calling test carries on.
    void Map()
    {
        engine.StartPaintbrush();
        engine.MapTheColors();
        ASSERT_TRUE(engine.PaintBoardMapped);
    }
    // The pen over pixel (x, y) of the picture at the current zoom.
    void PenAt(int x, int y)
    {
        // Zoom is a percentage and integer division truncates toward zero: pixel 23 at 50 % gives
        // 11, and pixel -3 at 50 % gives -1.
        engine.PenX = x * host.options.boardZoom / 100;
        engine.PenY = y * host.options.boardZoom / 100;
    }
    Rgb8 At(int x, int y) const { return engine.ResultBitmap.Pixel(x, y); }
    std::int16_t CellState(int column, int row) const
    {
        // Columns are 1-based and column-major, and the row is added without subtracting one. With
        // CellsDown 2, (1,1) is index 1 and (3,2) is index 6, so these helpers never touch index
        // 0.
        return engine.PaintCellState[std::size_t((column - 1) * engine.CellsDown + row)];
    }
    void SetCellState(int column, int row, std::int16_t state)
    {
        // This uses the same index as CellState, so a state written here is the one read there.
        engine.PaintCellState[std::size_t((column - 1) * engine.CellsDown + row)] = state;
    }
    // Whether every pixel of cell (column, row) has `colour`.
    bool CellIs(int column, int row, Rgb8 colour) const
    {
        // Cell (2,1) covers x 8..15 and y 0..7. The loop stops at the first pixel that differs.
        for (int y = (row - 1) * kSide; y < row * kSide; ++y)
            for (int x = (column - 1) * kSide; x < column * kSide; ++x)
                if (At(x, y) != colour)
                    return false;
        return true;
    }
};

TEST_F(PaintBoard, StartLaysTheCanvasAndMappingChoosesTheGridAsARunDoes)
{
    // This is set only to show that StartPaintbrush clears it.
    host.options.randomBuild = true;
    engine.StartPaintbrush();
    EXPECT_FALSE(host.visible.at(Control::PaintStart));
    EXPECT_FALSE(host.options.randomBuild);
    // The laid canvas is plain white at the source's 24 x 16 size.
    EXPECT_EQ(engine.ResultBitmap, Bitmap24(24, 16, kWhite));
    EXPECT_EQ(host.board, engine.ResultBitmap);
    // Trunc(Min(440 / 16, 560 / 24) x 95) = 2216, past the gauge's 10..200
    EXPECT_EQ(host.gaugePositions.at(Control::PaintScale), 200);
    EXPECT_FALSE(engine.PaintBoardMapped);

    // An eraser mode left over from before mapping must come back as the pencil, mode 1.
    engine.DrawMode = 2;
    engine.MapTheColors();
    EXPECT_TRUE(engine.PaintBoardMapped);
    EXPECT_EQ(engine.DrawMode, 1);
    EXPECT_FALSE(host.visible.at(Control::PaintRemapNeeded));
    EXPECT_EQ(host.statuses.back(), " Ready");
    EXPECT_FALSE(engine.EngineBusy);
    // Each cell must receive the picture its own colour was built for.
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 2; ++row)
            EXPECT_EQ(Chosen(engine, column, row), column == 1 ? 1 : 2) << column << "," << row;
}

TEST_F(PaintBoard, ZoomFitsTheSourceToTheBoardWithinTheGaugesRange)
{
    // The scaled source is 24 x 16: Trunc(Min(height / 16, width / 24) x 95).
    const struct {
        int width, height, want;
    } cases[] = {
        {30, 40, 118},   // Min(2.5, 1.25) x 95 = 118.75
        {48, 16, 95},    // Min(1, 2) x 95
        {560, 440, 200}, // 2216: the gauge's end
        {2, 2, 10},      // 7: the gauge's start
    };
    // The same engine is restarted for each board size, so every StartPaintbrush recomputes the
    // gauge from the current size alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        host.options.boardWidth = c.width;
        host.options.boardHeight = c.height;
        engine.StartPaintbrush();
        EXPECT_EQ(host.gaugePositions.at(Control::PaintScale), c.want);
    }
}

TEST_F(PaintBoard, AnEmptyLibraryOrNoSourceLeavesTheBoardUnmapped)
{
    engine.StartPaintbrush();
    // The library is emptied after the start, so only MapTheColors sees an empty library.
    engine.LibraryCount = 0;
    engine.MapTheColors();
    EXPECT_FALSE(engine.PaintBoardMapped);
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Library is empty"});
    EXPECT_FALSE(engine.EngineBusy);
    // A refused map must leave the engine neither busy nor aborting, so that a later map can run.
    EXPECT_FALSE(engine.AbortRequested);

    // With no cells and no result size, this counts as having no source.
    engine.CellsAcross = engine.CellsDown = engine.ResultWidth = engine.ResultHeight = 0;
    engine.MapTheColors();
    EXPECT_FALSE(engine.PaintBoardMapped);
    // The empty-library warning is still in the list, so only the last entry is checked.
    EXPECT_EQ(host.warnings.back(), "There is no source picture to map.");
}

TEST_F(PaintBoard, ThePencilPaintsTheCellUnderThePenOnly)
{
    Map();
    const struct {
        const char* name;
        int zoom, x, y;  // pen over picture pixel (x, y)
        int column, row; // 0: nothing is painted
    } cases[] = {
        {"first cell", 100, 0, 0, 1, 1},
        {"middle cell at 200 %", 200, 11, 3, 2, 1},
        {"last cell, last pixel", 50, 23, 15, 3, 2},
        {"left of the picture", 100, -3, 2, 0, 0},
        {"above the picture", 100, 2, -3, 0, 0},
        {"beyond the last column", 100, 24, 2, 0, 0},
        {"below the last row", 100, 2, 16, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the background between cases also empties the painted cells, so every case
        // starts from an all-white board.
        engine.NoBackground();
        host.options.boardZoom = c.zoom;
        PenAt(c.x, c.y);
        engine.DrawMosaic();
        for (int column = 1; column <= 3; ++column)
            for (int row = 1; row <= 2; ++row) {
                const bool painted = column == c.column && row == c.row;
                // Of all cells, only the one under the pen may change, and it must show the
                // picture of its own column.
                const Rgb8 want = !painted ? kWhite : column == 1 ? kBlue : kRed;
                EXPECT_TRUE(CellIs(column, row, want)) << column << "," << row;
                EXPECT_EQ(CellState(column, row), painted ? 1 : 0) << column << "," << row;
            }
        EXPECT_EQ(host.board, engine.ResultBitmap);
    }
}

TEST_F(PaintBoard, APaintedCellIsPaintedAgainOnlyWithOver)
{
    Map();
    // Picture pixel (12, 4) lies in cell (2, 1).
    PenAt(12, 4);
    engine.DrawMosaic();
    ASSERT_TRUE(CellIs(2, 1, kRed));
    // The cell now names the blue picture: only a repaint shows it.
    engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 2, 1)] = 1;
    engine.DrawMosaic();
    EXPECT_TRUE(CellIs(2, 1, kRed));
    host.options.paintOver = true;
    engine.DrawMosaic();
    EXPECT_TRUE(CellIs(2, 1, kBlue));
    // The board the host shows must follow every repaint.
    EXPECT_EQ(host.board, engine.ResultBitmap);
}

TEST_F(PaintBoard, TheEraserPutsTheBackgroundBack)
{
    for (const bool onBackground : {false, true}) {
        SCOPED_TRACE(onBackground ? "Load background" : "No background");
        host.options.paintOnBackground = onBackground;
        // The pink is put at pixel (9, 1) of cell (2, 1), the pixel checked below, so the two
        // modes can be told apart.
        FillRect(engine.SourceBitmap, {8, 0, 16, 8}, kPink);
        Map();
        engine.LoadBackground();
        engine.NoBackground();
        // This is the background taken after both calls: pink with paintOnBackground, white
        // without.
        const Bitmap24 background = engine.ResultBitmap;
        EXPECT_EQ(background.Pixel(9, 1), onBackground ? kPink : kWhite);
        // A new analysis of the source (a pre-filter reset) lets the scaled source go.
        engine.SourceCopy = engine.SourceBitmap;
        engine.AnalyseSource();

        engine.DrawMode = 1;
        PenAt(9, 1);
        engine.DrawMosaic();
        ASSERT_TRUE(CellIs(2, 1, kRed));
        engine.DrawMode = 2;
        engine.DrawMosaic();
        // Erasing must restore exactly that background, pixel for pixel, and give the cell state
        // 0.
        EXPECT_EQ(engine.ResultBitmap, background);
        EXPECT_EQ(host.board, background);
        EXPECT_EQ(CellState(2, 1), 0);
    }
}

TEST_F(PaintBoard, ExcludedCellsStayOutAndABackgroundChangeEmptiesPaintedCells)
{
    Map();
    // State -1 excludes cell (1, 2), the cell under pixel (2, 12).
    SetCellState(1, 2, -1);
    const Bitmap24 before = engine.ResultBitmap;
    // Neither the pencil nor the eraser may touch an excluded cell or change its state.
    for (const std::uint8_t mode : {1, 2}) {
        engine.DrawMode = mode;
        PenAt(2, 12);
        engine.DrawMosaic();
        EXPECT_EQ(engine.ResultBitmap, before);
        EXPECT_EQ(CellState(1, 2), -1);
    }
    engine.DrawMode = 1;
    // Pixel (20, 12) lies in cell (3, 2).
    PenAt(20, 12);
    engine.DrawMosaic();
    ASSERT_EQ(CellState(3, 2), 1);
    engine.NoBackground();
    // A background change resets painted cells to 0 but leaves excluded cells at -1.
    EXPECT_EQ(CellState(3, 2), 0);
    EXPECT_EQ(CellState(1, 2), -1);
    EXPECT_EQ(engine.ResultBitmap, Bitmap24(24, 16, kWhite));
}

TEST_F(PaintBoard, NothingIsPaintedOrLaidBeforeItsTime)
{
    // Before the start the last result stays as it was.
    engine.ResultBitmap = Bitmap24(24, 16, kGrey);
    // These run before StartPaintbrush, so they must leave the grey result as it was.
    engine.LoadBackground();
    engine.NoBackground();
    EXPECT_EQ(engine.ResultBitmap, Bitmap24(24, 16, kGrey));

    // Before the map a tick reads no table, whatever the grid holds.
    engine.StartPaintbrush();
    // -5 is not a library number. Drawing before the map must not read it, so nothing is logged or
    // painted.
    engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 1, 1)] = -5;
    PenAt(1, 1);
    engine.DrawMosaic();
    EXPECT_EQ(engine.ResultBitmap, Bitmap24(24, 16, kWhite));
    EXPECT_TRUE(engine.RunLog.empty());
    EXPECT_EQ(CellState(1, 1), 0);
}

TEST_F(PaintBoard, MissingPicturesAreLoggedAndReportedWithTheNextDrawnCell)
{
    Map();
    // Picture 2 is the one chosen for cell (2, 1).
    std::remove(engine.CellFileNames[2].c_str());
    // Cell (3, 1) now names a number with no file.
    engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 3, 1)] = 99999;
    const Bitmap24 before = engine.ResultBitmap;
    const auto ticksAt = [&](int x, int ticks) {
        PenAt(x, 4);
        for (int tick = 0; tick < ticks; ++tick)
            engine.DrawMosaic();
    };
    // One line each time the pen comes to such a cell, not one per tick while it rests.
    ticksAt(12, 3);
    ticksAt(20, 2);
    ticksAt(12, 1);
    EXPECT_EQ(engine.RunLog, (std::vector<std::string>{"ERR: Cell file 2 does not exist",
                                                       "ERR: Cell file 99999 does not exist",
                                                       "ERR: Cell file 2 does not exist"}));
    EXPECT_EQ(engine.ResultBitmap, before);
    // The warning is held back until a cell is actually drawn.
    EXPECT_TRUE(host.warnings.empty());
    // A cell whose picture failed is not marked as painted.
    EXPECT_EQ(CellState(2, 1), 0);

    // Cell (1, 1) draws successfully, which brings out the pending warning.
    PenAt(2, 2);
    engine.DrawMosaic();
    EXPECT_TRUE(CellIs(1, 1, kBlue));
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Drawing processed with errors (file not "
                                                      "available).\r\nPlease check your log "
                                                      "file for details"});
}

TEST_F(PaintBoard, AnUnreadableMaskIsSaidOnceAndPaintsNothing)
{
    Map();
    // This picks a mask whose file does not exist in the masks folder.
    host.options.alphaMaskIndex = 1;
    host.options.alphaMaskName = "m_Gone";
    const Bitmap24 before = engine.ResultBitmap;
    PenAt(2, 2);
    // Three ticks on the same cell must still give one warning and one log line.
    for (int tick = 0; tick < 3; ++tick)
        engine.DrawMosaic();
    EXPECT_EQ(engine.ResultBitmap, before);
    EXPECT_EQ(CellState(1, 1), 0) << "not marked painted";
    EXPECT_EQ(host.warnings, std::vector<std::string>{"The mask or overlay file cannot be read."});
    // The path in the log is the masks folder followed by the mask name and ".bmp".
    EXPECT_EQ(engine.RunLog, std::vector<std::string>{"ERR: The mask or overlay file " +
                                                      folder.Path() + "m_Gone.bmp cannot be read"});
}

TEST_F(PaintBoard, ASizeChangeAsksForANewMapAndTheNewMapFitsTheBoard)
{
    Map();
    host.options.printSizeIndex = 0;
    host.options.densityIndex = 0;
    // Size and density indexes of 0 give a result size other than 24 wide.
    engine.CalculateSize(engine.SourceBitmap.Width(), engine.SourceBitmap.Height());
    ASSERT_NE(engine.ResultWidth, 24);
    EXPECT_FALSE(engine.PaintBoardMapped);
    EXPECT_TRUE(host.visible.at(Control::PaintRemapNeeded));
    PenAt(1, 1);
    // While unmapped, the pen paints nothing on the old canvas.
    engine.DrawMosaic();
    EXPECT_EQ(engine.ResultBitmap, Bitmap24(24, 16, kWhite));

    engine.MapTheColors();
    ASSERT_TRUE(engine.PaintBoardMapped);
    // Remapping relays the result and the board at the new size.
    EXPECT_EQ(engine.ResultBitmap.Width(), engine.ResultWidth);
    EXPECT_EQ(engine.ResultBitmap.Height(), engine.ResultHeight);
    EXPECT_EQ(host.board.Width(), engine.ResultWidth);
    engine.DrawMosaic();
    EXPECT_EQ(CellState(1, 1), 1);
    // The blue picture is drawn at pixel (1, 1).
    EXPECT_EQ(At(1, 1), kBlue);
}

} // namespace
