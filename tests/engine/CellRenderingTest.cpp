// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr Rgb8 kGrey{100, 100, 100};
constexpr Rgb8 kRed{200, 0, 0};
constexpr Rgb8 kBlue{0, 0, 200};

// A result of 3 x 2 cells of 8 x 8 pixels over a grey source, and a library of a red
// and a blue picture; every cell takes picture 1 unless a test says otherwise.
struct RenderFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        engine.MasksFolder = folder.Path();
        engine.VideoFolder = folder.Path();
        engine.CellWidth = engine.CellHeight = 8;
        engine.CellsAcross = 3;
        engine.CellsDown = 2;
        engine.ResultWidth = 24;
        engine.ResultHeight = 16;
        engine.ShowCellGrid();
        engine.ScaledSource = Bitmap24(24, 16, kGrey);
        engine.LibraryCount = 2;
        engine.CellFileNames[1] = Save("red.bmp", Bitmap24(16, 16, kRed));
        engine.CellFileNames[2] = Save("blue.bmp", Bitmap24(16, 16, kBlue));
        for (int column = 1; column <= 3; ++column)
            for (int row = 1; row <= 2; ++row)
                Pick(column, row, 1);
    }
    std::string Save(const std::string& name, const Bitmap24& picture)
    {
        EXPECT_EQ(SaveBmp(picture, folder.File(name)), "");
        return folder.File(name);
    }
    void Pick(int column, int row, int picture)
    {
        engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)] = picture;
    }
    // An alpha mask at list position 1: white on the left half, black on the right.
    void UseHalfMask(float enlargement = 1.0f, float turn = 0.0f)
    {
        Bitmap24 mask(16, 16, Rgb8{0, 0, 0});
        FillRect(mask, {0, 0, 8, 16}, Rgb8{255, 255, 255});
        Save("m_Half.bmp", mask);
        host.options.alphaMaskIndex = 1;
        host.options.alphaMaskName = "m_Half";
        engine.MaskFactorTables.alphaMask[0][1] = enlargement;
        engine.MaskFactorTables.alphaMask[2][1] = turn;
    }
    Rgb8 At(int x, int y) const { return engine.ResultBitmap.Pixel(x, y); }
};

TEST_F(RenderFixture, CellsWithoutMaskAreDrawnAsTheyAre)
{
    Pick(2, 1, 2);
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(8, 0), kBlue); // column 2, row 1
    EXPECT_EQ(At(15, 7), kBlue);
    EXPECT_EQ(At(23, 15), kRed);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(host.statuses.back(), " Ready");
}

TEST_F(RenderFixture, MaskBlendsTheCellOverTheSource)
{
    UseHalfMask();
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), kRed);  // white mask: the picture
    EXPECT_EQ(At(7, 0), kGrey); // black mask: the source beneath
    EXPECT_EQ(At(11, 9), kRed);
}

TEST_F(RenderFixture, MergeWhiteShowsTheResultUnderWhitishPixels)
{
    Bitmap24 picture(8, 8, Rgb8{224, 10, 10});
    FillRect(picture, {4, 0, 8, 8}, Rgb8{225, 250, 250});
    engine.CellFileNames[1] = Save("whitish.bmp", picture);
    host.options.mergeWhite = true;
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), (Rgb8{224, 10, 10}));
    EXPECT_EQ(At(5, 0), kGrey);
}

TEST_F(RenderFixture, MissingAndUnreadablePicturesLeaveTheirCellsAndAreReported)
{
    engine.CellFileNames[2] = folder.File("gone.bmp");
    std::ofstream(folder.File("broken.bmp")) << "BM broken";
    engine.CellFileNames[1] = folder.File("broken.bmp");
    Pick(1, 1, 2);
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), kGrey);
    EXPECT_EQ(engine.RunLog.front(), "ERR: Cell file 2 does not exist");
    EXPECT_EQ(engine.RunLog.size(), 6u); // one line per cell
    EXPECT_EQ(host.warnings,
              std::vector<std::string>{"Mosaic generated with errors (file not found).\r\nPlease "
                                       "check your log file for details"});
    EXPECT_FALSE(engine.CellFileMissing);
}

TEST_F(RenderFixture, EnlargedCellsStayWithinTheLargestCellSide)
{
    engine.CellWidth = engine.CellHeight = 196;
    engine.ResultWidth = 3 * 196;
    engine.ResultHeight = 2 * 196;
    engine.ShowCellGrid();
    engine.ScaledSource = Bitmap24(engine.ResultWidth, engine.ResultHeight, kGrey);
    UseHalfMask(1.2f); // 196 + 2 x 39 = 274 would pass 255
    engine.GenerateMosaic();
    EXPECT_LE(engine.CellBitmap.Width(), 255);
    EXPECT_EQ(engine.CellWidth, 196); // the engine's cell size is never changed
}

TEST_F(RenderFixture, TurnedMaskOfOblongCellsIsFittedToTheCell)
{
    engine.CellWidth = 8;
    engine.CellHeight = 4;
    engine.ResultHeight = 8;
    engine.ShowCellGrid();
    UseHalfMask(1.0f, -1.0f);
    engine.GenerateMosaic(); // the sanitizer build sees any read past the turned mask
    EXPECT_EQ(engine.CellBitmap.Width(), 8);
    EXPECT_EQ(engine.CellBitmap.Height(), 4);
}

TEST_F(RenderFixture, LaterPartOfARandomBuildDrawsEveryCellButTheSharedColumn)
{
    engine.CurrentPart = engine.PartCount = 2;
    engine.CellsAcross = engine.CellsDown = 3;
    engine.ResultWidth = engine.ResultHeight = 24;
    engine.ShowCellGrid();
    engine.ScaledSource = Bitmap24(24, 24, kGrey);
    for (int k = 1; k <= 9; ++k)
        engine.RandomBuildOrder[k] = 10 - k; // column 1 comes last
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 3; ++row)
            Pick(column, row, 2);
    host.options.randomBuild = true;
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), kGrey); // column 1: the previous part's last column
    for (int x : {8, 16})
        for (int y : {0, 8, 16})
            EXPECT_EQ(At(x, y), kBlue) << x << "," << y;
}

TEST_F(RenderFixture, ColorizeMixesTheCellWithItsSourceMean)
{
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 2; ++row) {
            engine.CellGrid[Engine::GridIndex(Engine::kMeanRed, column, row)] = 0;
            engine.CellGrid[Engine::GridIndex(Engine::kMeanGreen, column, row)] = 100;
            engine.CellGrid[Engine::GridIndex(Engine::kMeanBlue, column, row)] = 0;
        }
    host.options.colorizeCells = true;
    const struct {
        const char* amount;
        Rgb8 want;
    } cases[] = {
        {"25", {150, 25, 0}}, // picture weighted 75
        {"x", {150, 25, 0}},  // not a number: 25
        {"250", {0, 100, 0}}, // clamped to 100: the mean alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        host.options.colorizeAmount = c.amount;
        engine.GenerateMosaic();
        EXPECT_EQ(At(0, 0), c.want);
    }
}

TEST_F(RenderFixture, SourceMaskAndOverlayThresholdsAreInclusive)
{
    // Source mask red 128 at the left, 127 at the right; threshold 128.
    engine.SourceMaskPicture = Bitmap24(24, 16, Rgb8{128, 0, 0});
    FillRect(engine.SourceMaskPicture, {12, 0, 24, 16}, Rgb8{127, 0, 0});
    host.options.sourceMaskIndex = 1;
    engine.MaskFactorTables.sourceMask[0][1] = 128;
    // "Average mix" overlay of red 128 with threshold 128: the overlay has full weight.
    Save("o_Plain.bmp", Bitmap24(8, 8, Rgb8{128, 60, 60}));
    host.options.overlayIndex = 1;
    host.options.overlayName = "o_Plain";
    engine.MaskFactorTables.overlay[0][1] = 1.0f;
    engine.MaskFactorTables.overlay[1][1] = 128;
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), (Rgb8{128, 60, 60})); // drawn, showing the overlay
    EXPECT_EQ(At(16, 0), kGrey);              // not drawn
}

TEST_F(RenderFixture, VideoFramesAreNumberedAcrossParts)
{
    host.options.saveVideo = true;
    host.options.videoSizeIndex = 0;
    engine.GenerateMosaic();
    engine.PartCount = engine.CurrentPart = 2;
    engine.GenerateMosaic(); // starts at column 2: four more cells
    for (int frame = 1; frame <= 10; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "Video_%4.4d.jpg", frame);
        Bitmap24 picture;
        EXPECT_TRUE(LoadAnyFile(folder.File(name), picture).Loaded()) << name;
        EXPECT_EQ(picture.Width(), 240);
    }
}

TEST_F(RenderFixture, AbortStopsBeforeTheNextCell)
{
    engine.AbortRequested = true;
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), kGrey);
}

} // namespace
