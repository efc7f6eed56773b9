// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures pixel comparison chooses for a grid of noisy cells from a library of
// noisy pictures, as the first (byte-by-byte) comparison chose them: a faster
// comparison, or an index taken from the pictures an analysis kept, must choose the
// very same.
#include "Canvas.h"
#include "Engine.h"
#include "MatchingTestLibrary.h"
#include "PictureFile.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 40;

struct PixelComparisonChoices : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        engine.MasksFolder = folder.Path();
        engine.VariationCount = 1;
        host.options.quality = 0; // the whole library is scored for every cell
        SetRandomSeed(5);
        engine.LibraryCount = kPictures;
        for (int i = 1; i <= kPictures; ++i) {
            const std::string path = folder.File("Picture" + std::to_string(i) + ".bmp");
            ASSERT_EQ(SaveBmp(MakeNoise(20 + i % 3, 18, unsigned(i)), path), "");
            engine.CellFileNames[std::size_t(i)] = path;
        }
    }
    void SetNoisyCells(int side, int divisions)
    {
        SetCells(engine, 6, 4, side, [](int, int) { return Rgb8{}; });
        engine.SourceBitmap = MakeNoise(6 * side, 4 * side, 77);
        engine.CellDivisions = divisions;
    }
    std::vector<int> Choices() const
    {
        std::vector<int> chosen;
        for (int column = 1; column <= 6; ++column)
            for (int row = 1; row <= 4; ++row)
                chosen.push_back(Chosen(engine, column, row));
        return chosen;
    }
};

const std::vector<int> kChosenInCellsOf13 = {18, 20, 18, 33, 33, 23, 36, 33, 5,  1,  6,  11,
                                             21, 23, 25, 25, 14, 11, 28, 25, 30, 40, 14, 25};

} // namespace

TEST_F(PixelComparisonChoices, AreThoseOfTheFirstComparison)
{
    const struct {
        int side, divisions;
        bool masked;
        std::vector<int> want;
        int matchSum;
        int variation = 1;
    } cases[] = {
        {13, 4, false, kChosenInCellsOf13, 913},
        {13,
         4,
         false,
         {15, 20, 40, 33, 33, 23, 15, 7,  25, 28, 13, 28,
          27, 13, 38, 32, 14, 34, 28, 38, 25, 23, 14, 25},
         925,
         3},
        {7,
         2,
         false,
         {33, 1, 18, 38, 4, 15, 37, 16, 28, 23, 28, 12, 9, 18, 19, 8, 13, 11, 40, 12, 28, 2, 29, 6},
         756},
        {13,
         2,
         true,
         {27, 13, 10, 27, 14, 37, 37, 29, 15, 7,  37, 17,
          3,  2,  25, 16, 8,  22, 9,  38, 14, 29, 39, 31},
         253},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("cells of " + std::to_string(c.side) + (c.masked ? ", masked" : "") +
                     ", variation " + std::to_string(c.variation));
        engine.VariationCount = c.variation;
        // The mask hides a triangle of every cell.
        Bitmap24 mask(c.side, c.side, Rgb8{255, 255, 255});
        for (int y = 0; y < c.side; ++y)
            FillRect(mask, {0, y, c.side - y, y + 1}, Rgb8{0, 0, 0});
        ASSERT_EQ(SaveBmp(mask, folder.File("m_Corner.bmp")), "");
        host.options.alphaMaskName = c.masked ? "m_Corner" : "m_None";
        SetNoisyCells(c.side, c.divisions);
        engine.IndexDatabase();
        engine.QueryDatabase();
        EXPECT_EQ(Choices(), c.want);
        EXPECT_EQ(int(engine.MatchSum), c.matchSum);
    }
}

TEST_F(PixelComparisonChoices, AnIndexAfterAnAnalysisReadsNoPictureAgain)
{
    // The colour analysis keeps the pictures fitted to the cells; with the files gone
    // afterwards, only those can give the index its grids.
    host.options.alphaMaskName = "m_None";
    SetNoisyCells(13, 4);
    engine.LibraryDirty = true;
    engine.AnalyseLibrary();
    for (int i = 1; i <= kPictures; ++i)
        ASSERT_EQ(std::remove(engine.CellFileNames[std::size_t(i)].c_str()), 0);
    engine.IndexDatabase();
    engine.QueryDatabase();
    EXPECT_EQ(Choices(), kChosenInCellsOf13);
    EXPECT_EQ(int(engine.MatchSum), 913);
    EXPECT_TRUE(host.warnings.empty());
}
