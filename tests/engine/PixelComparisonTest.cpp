// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "MatchingTestLibrary.h"
#include "PictureFile.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "library/LibraryOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace {

struct PumpCountingHost : RecordingHost {
    Engine* engine = nullptr;
    int abortAt = 0;
    void PumpMessages() override
    {
        if (++pumps == abortAt)
            engine->AbortRequested = true;
    }
};

struct PixelComparison : ::testing::Test {
    TempFolder folder;
    PumpCountingHost host;
    Engine engine{host};

    void SetUp() override
    {
        host.engine = &engine;
        engine.MasksFolder = folder.Path();
        engine.VariationCount = 1;
        host.options.quality = 0; // the whole library is scored for every cell
        SetRandomSeed(99);
    }
    // Writes the library pictures and names them in the library, in this order.
    void SetLibraryFiles(const std::vector<Bitmap24>& pictures)
    {
        engine.LibraryCount = int(pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const std::string path = folder.File("Picture" + std::to_string(i + 1) + ".bmp");
            ASSERT_EQ(SaveBmp(pictures[i], path), "");
            engine.CellFileNames[i + 1] = path;
        }
    }
    // The source: the pictures side by side, one cell each.
    void SetSourceCells(const std::vector<Bitmap24>& cells)
    {
        const int w = cells[0].Width(), h = cells[0].Height();
        SetCells(engine, int(cells.size()), 1, 1, [](int, int) { return Rgb8{}; });
        engine.CellWidth = w;
        engine.CellHeight = h;
        engine.ResultWidth = w * int(cells.size());
        engine.ResultHeight = h;
        engine.SourceBitmap = Bitmap24(w * int(cells.size()), h);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            engine.CellOriginX[i + 1] = std::int16_t(i * std::size_t(w));
            engine.CellOriginY[i + 1] = 0;
            CopyRect(engine.SourceBitmap, int(i) * w, 0, cells[i], cells[i].Bounds());
        }
    }
    std::string ChosenFile(int column)
    {
        return engine.CellFileNames[std::size_t(Chosen(engine, column, 1))];
    }
    std::vector<int> Grid()
    {
        std::vector<int> entries;
        for (int c = 1; c <= engine.CellsAcross; ++c)
            entries.push_back(Chosen(engine, c, 1));
        return entries;
    }
};

Bitmap24 Split(bool vertical, Rgb8 first, Rgb8 second)
{
    Bitmap24 picture(8, 8, first);
    FillRect(picture, vertical ? PixelRect{4, 0, 8, 8} : PixelRect{0, 4, 8, 8}, second);
    return picture;
}

TEST_F(PixelComparison, EachCellFindsItsOwnPictureByItsPixels)
{
    // Three pictures of the same mean colour that differ only in where their pixels lie.
    const Rgb8 red{200, 0, 0}, black{0, 0, 0};
    Bitmap24 checks(8, 8, black);
    for (int y = 0; y < 8; ++y)
        for (int x = (y / 2) % 2 * 2; x < 8; x += 4)
            FillRect(checks, {x, y, x + 2, y + 1}, red);
    const std::vector<Bitmap24> pictures{Split(true, red, black), Split(false, red, black), checks};
    SetLibraryFiles(pictures);
    const std::vector<std::string> files(engine.CellFileNames.begin() + 1,
                                         engine.CellFileNames.begin() + 4);
    SetSourceCells(pictures);
    engine.CellDivisions = 4; // every second pixel
    engine.IndexDatabase();
    EXPECT_EQ(engine.SampleGridColumns, 4);
    EXPECT_EQ(engine.SampleGridRows, 4);
    engine.QueryDatabase();
    for (int column = 1; column <= 3; ++column)
        EXPECT_EQ(ChosenFile(column), files[std::size_t(column - 1)]);
    EXPECT_EQ(engine.CandidateScores[1], 0);
    EXPECT_EQ(engine.MatchSum, 0);
}

Bitmap24 TwoPixels(Rgb8 left, Rgb8 right)
{
    Bitmap24 picture(2, 1, left);
    picture.SetPixel(1, 0, right);
    return picture;
}

TEST_F(PixelComparison, ScoresBySumAndSpreadOfTheDifferences)
{
    // score = Trunc(sqrt(S) + sd(dR) + sd(dG) + sd(dB)); sd has divisor n - 1, and a
    // single entry's deviation is the entry itself. MatchSum gains half the mean
    // difference.
    const struct {
        const char* name;
        Bitmap24 picture, cell;
        bool indexed;
        int score;
        double matchSum;
    } cases[] = {
        // Differences 3, 6, 9: sqrt(18) + 3 + 6 + 9 = 22.24.
        {"one entry", Bitmap24(1, 1, {10, 20, 30}), Bitmap24(1, 1, {13, 26, 39}), true, 22, 3},
        // Differences {0, 10} per channel: sqrt(30) + 3 x sqrt(50) = 26.69.
        {"two entries", TwoPixels({10, 10, 10}, {20, 20, 20}), Bitmap24(2, 1, {10, 10, 10}), true,
         26, 2.5},
        // No grid yet: nothing to compare, S = 0 and no spread.
        {"no entries", Bitmap24(1, 1, {10, 20, 30}), Bitmap24(1, 1, {13, 26, 39}), false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.CellDivisions = 2;
        SetLibraryFiles({c.picture});
        SetLibrary(engine, {{0, 0, 0}}, folder.Path());
        engine.SampleGridColumns = engine.SampleGridRows = 0;
        SetSourceCells({c.cell});
        if (c.indexed)
            engine.IndexDatabase();
        engine.QueryDatabase();
        EXPECT_EQ(Chosen(engine, 1, 1), 1);
        EXPECT_EQ(engine.CandidateScores[1], c.score);
        EXPECT_DOUBLE_EQ(engine.MatchSum, c.matchSum);
    }
}

TEST_F(PixelComparison, LargeCellsKeepTheGridWithinItsTable)
{
    // 196-pixel cells at 48 divisions step every 4 pixels: 49 points a side, one more
    // than a grid holds.
    SetLibraryFiles({Bitmap24(196, 196, {10, 10, 10}), Bitmap24(196, 196, {200, 0, 0})});
    engine.CellWidth = engine.CellHeight = 196;
    engine.CellDivisions = 48;
    engine.IndexDatabase();
    EXPECT_LE(engine.SampleGridColumns, EngineLimits::kComparisonSide);
    EXPECT_LE(engine.SampleGridRows, EngineLimits::kComparisonSide);
    EXPECT_GE(engine.SampleGridColumns, 40);
    const std::uint8_t* samples = engine.ComparisonSamples.data();
    const std::size_t gridBytes = Engine::kComparisonGridBytes;
    EXPECT_EQ(samples[2 * gridBytes], 200); // picture 2's first red
    EXPECT_TRUE(std::all_of(samples + 3 * gridBytes, samples + 4 * gridBytes,
                            [](std::uint8_t b) { return b == 0; }));
}

TEST_F(PixelComparison, AccuracyNarrowsTheCandidatesToTheMeanRedWindow)
{
    // Flat reds 0, 50, ..., 250, as in the shared table of windows.
    std::vector<Bitmap24> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.emplace_back(4, 4, Rgb8{std::uint8_t(50 * i), 0, 0});
    SetLibraryFiles(pictures);
    engine.CellDivisions = 4;
    for (const AccuracyWindowCase& c : kSixRedsAccuracyWindows) {
        SCOPED_TRACE(c.name);
        host.options.quality = c.accuracy;
        engine.IndexDatabase();
        // The query ranks only the candidates a choice can reach, so the window is read
        // from the lookup that indexing the library built.
        const CandidateRange window =
            MeanRedWindow(engine.MeanRedLookup, c.cellRed, c.accuracy, engine.LibraryCount);
        std::set<int> inWindow;
        for (int i = window.first; i <= window.last; ++i)
            inWindow.insert(i);
        EXPECT_EQ(inWindow, c.candidates);
    }
}

TEST_F(PixelComparison, TheQueryChoosesOnlyWithinTheMeanRedWindow)
{
    // Flat reds 0, 50, ..., 250 with full blue, except red 200, which has none: for a
    // cell of (100, 0, 0) red 200 is the closest picture by its pixels, yet it lies
    // outside the narrow windows, where red 100 (position 3) is the best left.
    std::vector<Bitmap24> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.emplace_back(4, 4, Rgb8{std::uint8_t(50 * i), 0, std::uint8_t(i == 4 ? 0 : 255)});
    SetLibraryFiles(pictures);
    engine.CellDivisions = 4;
    const struct {
        int accuracy;
        int chosen;
    } cases[] = {{0, 5}, {50, 3}, {100, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accuracy);
        host.options.quality = c.accuracy;
        SetSourceCells({Bitmap24(4, 4, {100, 0, 0})});
        engine.IndexDatabase();
        engine.QueryDatabase();
        EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 1, 1)], c.chosen);
    }
}

TEST_F(PixelComparison, RandomVariationPicksAmongAllButTheTwoWorst)
{
    // Six pictures of one red whose green moves away from the cell's in steps of 10.
    std::vector<Bitmap24> pictures;
    for (int i = 0; i < 6; ++i)
        pictures.emplace_back(4, 4, Rgb8{100, std::uint8_t(10 * i), 0});
    SetLibraryFiles(pictures);
    std::map<std::string, int> greenOf;
    for (int i = 1; i <= 6; ++i)
        greenOf[engine.CellFileNames[std::size_t(i)]] = 10 * (i - 1);
    SetSourceCells(std::vector<Bitmap24>(40, Bitmap24(4, 4, {100, 0, 0})));
    engine.CellDivisions = 4;
    engine.IndexDatabase();
    engine.VariationCount = 40;
    engine.QueryDatabase();
    std::set<int> greens;
    for (int column = 1; column <= 40; ++column)
        greens.insert(greenOf[ChosenFile(column)]);
    EXPECT_EQ(greens, (std::set<int>{0, 10, 20, 30}));
}

TEST_F(PixelComparison, IndexMarksPicturesItCannotReadAndNeverChoosesThem)
{
    SetLibraryFiles(
        {Bitmap24(4, 4, {50, 0, 0}), Bitmap24(4, 4, {9, 9, 9}), Bitmap24(4, 4, {200, 0, 0})});
    const std::string good = engine.CellFileNames[1];
    const std::string missing = engine.CellFileNames[2] = folder.File("Gone.bmp");
    const std::string broken = engine.CellFileNames[3];
    std::ofstream(broken, std::ios::trunc) << "BM garbage";
    SetSourceCells(std::vector<Bitmap24>(6, Bitmap24(4, 4, {0, 0, 0})));
    engine.VariationCount = 3;
    for (const bool dirty : {false, true}) {
        SCOPED_TRACE(dirty ? "library dirty" : "library clean");
        engine.RunLog.clear();
        engine.LibraryDirty = dirty;
        engine.CellFileNames[1] = good;
        engine.CellFileNames[2] = missing;
        engine.CellFileNames[3] = broken;
        engine.IndexDatabase();
        EXPECT_EQ(engine.LibraryDirty, dirty);
        EXPECT_TRUE(engine.MissingFileFlag);
        ASSERT_EQ(engine.RunLog.size(), 2u);
        EXPECT_EQ(engine.RunLog[0], "ERR: Cell file " + missing + " does not exist");
        EXPECT_EQ(engine.RunLog[1].rfind("ERR: Cell file " + broken + " cannot be read", 0), 0u);
        for (int i = 1; i <= 3; ++i) {
            const std::string& path = engine.CellFileNames[std::size_t(i)];
            EXPECT_EQ(engine.PictureMissing[std::size_t(i)], path != good) << path;
            if (path != good) {
                EXPECT_EQ(engine.ComparisonSamples[Engine::kComparisonGridBytes * i], 0);
            }
        }
        // Black cells: the zeroed grids of the missing pictures would match exactly.
        engine.QueryDatabase();
        for (int column = 1; column <= 6; ++column)
            EXPECT_EQ(ChosenFile(column), good);
    }
}

TEST_F(PixelComparison, MaskDecidesWhichPixelsAreCompared)
{
    const Rgb8 red{200, 0, 0}, blue{0, 0, 200}, white{255, 255, 255}, black{0, 0, 0};
    SetLibraryFiles({Bitmap24(8, 8, red), Bitmap24(8, 8, blue)});
    const std::string redFile = engine.CellFileNames[1], blueFile = engine.CellFileNames[2];
    const Bitmap24 halves = Split(true, red, blue);
    // Cells three quarters of one colour: with nothing inside the mask, every pixel counts.
    Bitmap24 mostlyRed(8, 8, red), mostlyBlue(8, 8, blue);
    FillRect(mostlyRed, {6, 0, 8, 8}, blue);
    FillRect(mostlyBlue, {6, 0, 8, 8}, red);
    SetSourceCells({halves});
    engine.CellDivisions = 8;
    engine.IndexDatabase();
    host.options.alphaMaskName = "m_Half";
    const struct {
        const char* name;
        Bitmap24 mask;
        const Bitmap24& cell;
        std::string chosen;
    } cases[] = {
        {"left half inside", Split(true, white, black), halves, redFile},
        {"right half inside", Split(true, black, white), halves, blueFile},
        {"nothing inside, mostly red", Bitmap24(8, 8, black), mostlyRed, redFile},
        {"nothing inside, mostly blue", Bitmap24(8, 8, black), mostlyBlue, blueFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSourceCells({c.cell});
        ASSERT_EQ(SaveBmp(c.mask, folder.File("m_Half.bmp")), "");
        engine.QueryDatabase();
        EXPECT_EQ(ChosenFile(1), c.chosen);
    }
}

TEST_F(PixelComparison, AbortEndsTheQueryAfterTheCurrentBatch)
{
    SetLibraryFiles(
        {Bitmap24(4, 4, {10, 0, 0}), Bitmap24(4, 4, {20, 0, 0}), Bitmap24(4, 4, {30, 0, 0})});
    SetSourceCells(std::vector<Bitmap24>(200, Bitmap24(4, 4, {10, 0, 0})));
    engine.IndexDatabase();
    for (int c = 1; c <= 200; ++c)
        engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, c, 1)] = -7;
    host.pumps = 0;
    host.abortAt = 1; // the pump after the first batch of cells
    engine.QueryDatabase();
    ExpectStoppedAfterABatch(Grid(), 1, -7);
}

TEST_F(PixelComparison, EqualScoresGoToTheLowerLibraryPositionWhateverTheMask)
{
    // Greys 10 below and 10 above the cell's: every entry differs by 10 in each channel,
    // so both score Trunc(sqrt(3 x 10 x entries)) with no spread, and the darker,
    // first in mean-red order, must win the tie even when the brighter is scored first.
    const Rgb8 white{255, 255, 255}, black{0, 0, 0};
    SetLibraryFiles({Bitmap24(8, 8, {110, 110, 110}), Bitmap24(8, 8, {90, 90, 90})});
    const std::string darker = engine.CellFileNames[2];
    SetSourceCells({Bitmap24(8, 8, {100, 100, 100})});
    engine.CellDivisions = 4; // 4 x 4 entries
    engine.IndexDatabase();
    host.options.alphaMaskName = "m_Tie";
    const struct {
        const char* name;
        Bitmap24 mask;
        int score;
    } cases[] = {
        {"every entry inside", Bitmap24(8, 8, white), 21}, // sqrt(480) = 21.9
        {"half inside", Split(true, white, black), 15},    // sqrt(240) = 15.5
        {"nothing inside: every entry", Bitmap24(8, 8, black), 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SaveBmp(c.mask, folder.File("m_Tie.bmp")), "");
        engine.QueryDatabase();
        EXPECT_EQ(ChosenFile(1), darker);
        EXPECT_EQ(engine.CandidateScores[1], c.score);
    }
}

} // namespace
