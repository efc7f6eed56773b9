// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"

#include <QThreadPool>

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
        engine.SourceBitmap = Bitmap24(24, 16, kGrey);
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
    engine.SourceBitmap = Bitmap24(engine.ResultWidth, engine.ResultHeight, kGrey);
    UseHalfMask(1.2f); // 196 + 2 x 39 = 274 would pass 255
    engine.GenerateMosaic();
    EXPECT_LE(engine.CellBitmap.Width(), 255);
    EXPECT_EQ(engine.CellWidth, 196); // the engine's cell size is never changed
}

TEST_F(RenderFixture, TurnedMaskOfOblongCellsIsFittedToTheCell)
{
    // 8 x 4 cells; the half mask keeps columns 0..3. Turned it is 4 x 8: anticlockwise
    // its rows 4..7 are white, clockwise its rows 0..3. Fitted back to 8 x 4 (rows 0,
    // 2, 4, 6 of it), the white half is the bottom or the top. Cell (1, 1) has the
    // alternate parity 0 and takes the turned mask; cell (2, 1) keeps the mask.
    engine.CellWidth = 8;
    engine.CellHeight = 4;
    engine.ResultHeight = 8;
    engine.ShowCellGrid();
    for (const float turn : {-1.0f, 1.0f}) {
        SCOPED_TRACE(turn);
        UseHalfMask(1.0f, turn);
        engine.GenerateMosaic();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool alternate = x < 8;
                const bool shown = !alternate ? x - 8 < 4 : turn < 0 ? y >= 2 : y < 2;
                EXPECT_EQ(At(x, y), shown ? kRed : kGrey) << x << "," << y;
            }
    }
}

TEST_F(RenderFixture, TheAlternateParityFollowsTheLastColumnIntoTheNextRun)
{
    // 2 x 1 cells, the half mask turned anticlockwise for the alternate cells: its white
    // half is then the bottom. The first run starts with parity 0: cell (1, 1) is turned.
    // It ends with parity (1 + 2) mod 2 = 1, so the next run turns cell (2, 1) instead.
    engine.CellsAcross = 2;
    engine.CellsDown = 1;
    engine.ResultWidth = 16;
    engine.ResultHeight = 8;
    engine.ShowCellGrid();
    UseHalfMask(1.0f, -1.0f);
    const auto turned = [&](int column) {
        const int left = (column - 1) * 8;
        return At(left + 6, 0) == kGrey && At(left + 1, 0) == kGrey && At(left + 1, 7) == kRed;
    };
    const auto plain = [&](int column) {
        const int left = (column - 1) * 8;
        return At(left + 1, 0) == kRed && At(left + 6, 0) == kGrey && At(left + 6, 7) == kGrey;
    };
    ASSERT_EQ(engine.AlternateParity, 0);
    engine.GenerateMosaic();
    EXPECT_TRUE(turned(1));
    EXPECT_TRUE(plain(2));
    EXPECT_EQ(engine.AlternateParity, 1);
    engine.GenerateMosaic();
    EXPECT_TRUE(plain(1));
    EXPECT_TRUE(turned(2));
}

TEST_F(RenderFixture, ShadowDarkensTheResultWhereTheMaskLetsItShow)
{
    // An 8 x 8 mask with a white 4 x 4 centre. The shadow picture is 14 x 14 (margin 3);
    // darkness 10 makes the silhouette black, pushed 5 right and down: shadow pixels
    // 10..13, i.e. result pixels 7..10 of cell (1, 1). Softness 1 blurs it once: shadow
    // (9, 9) = (255 + 255 + 255 + 0) >> 2 = 191, (11, 9) = 127, then (10, 10) =
    // (191 + 127 + 255 + 0) >> 2 = 143. The grey beneath becomes
    // 100 - 100 x (255 - 143) div 255 = 57, and shows through the mask's black rim.
    Bitmap24 mask(8, 8, Rgb8{0, 0, 0});
    FillRect(mask, {2, 2, 6, 6}, Rgb8{255, 255, 255});
    Save("m_Centre.bmp", mask);
    host.options.alphaMaskIndex = 1;
    host.options.alphaMaskName = "m_Centre";
    engine.MaskFactorTables.alphaMask[0][1] = 1.0f;
    host.options.effectIndex = 4;
    host.options.effectGauge1 = 1;
    host.options.effectGauge2 = 10;
    engine.GenerateMosaic();
    EXPECT_EQ(At(7, 7), (Rgb8{57, 57, 57}));
    EXPECT_EQ(At(1, 1), kGrey);                                   // rim outside the shadow
    EXPECT_EQ(At(3, 3), kRed);                                    // the cell's centre
    EXPECT_EQ(host.pictures[Control::EffectPicture].Width(), 14); // the shadow's preview
}

TEST_F(RenderFixture, OverlaysMixOrMultiplyByTheirRed)
{
    // A two-colour overlay: red 255 on the left half, red 51 on the right; threshold 100.
    Bitmap24 overlay(8, 8, Rgb8{255, 0, 0});
    FillRect(overlay, {4, 0, 8, 8}, Rgb8{51, 200, 150});
    Save("o_Two.bmp", overlay);
    host.options.overlayIndex = 1;
    host.options.overlayName = "o_Two";
    engine.MaskFactorTables.overlay[0][1] = 1.0f;
    engine.MaskFactorTables.overlay[1][1] = 100;
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 2; ++row)
            engine.CellGrid[Engine::GridIndex(Engine::kMeanGreen, column, row)] = 100;
    const struct {
        const char* name;
        bool averageMix, colorize;
        Rgb8 left, right;
    } cases[] = {
        // Red 255 above the threshold: a = 100, the cell; red 51: a = 0, the overlay.
        {"average mix", true, false, kRed, {51, 200, 150}},
        // c - c x (255 - 51) div 255: 200 -> 40.
        {"transparent multiplies", false, false, kRed, {40, 0, 0}},
        // The cell becomes its source mean {0, 100, 0}, then is multiplied: 100 -> 20.
        {"colorize multiplies the mean", false, true, {0, 100, 0}, {0, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.averageMix = c.averageMix;
        host.options.colorize = c.colorize;
        engine.GenerateMosaic();
        EXPECT_EQ(At(1, 5), c.left);
        EXPECT_EQ(At(6, 5), c.right);
        EXPECT_EQ(At(17, 9), c.left); // every cell
    }
}

TEST_F(RenderFixture, RandomMaskRotationTurnsAndShrinksTheMask)
{
    // The half mask turned a quarter clockwise keeps the top half, anticlockwise the
    // bottom half; the limits being equal, every cell gets the same angle.
    UseHalfMask();
    host.options.rotateMasks = true;
    host.options.rotateMinScale = "100";
    const struct {
        const char* from;
        const char* to;
        Rgb8 topRight, bottomLeft;
    } cases[] = {
        {"90", "90", kRed, kGrey},
        {"-90", "-90", kGrey, kRed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        host.options.rotateFrom = c.from;
        host.options.rotateTo = c.to;
        engine.GenerateMosaic();
        EXPECT_EQ(At(7, 0), c.topRight);
        EXPECT_EQ(At(0, 7), c.bottomLeft);
        EXPECT_EQ(At(23, 8), c.topRight); // cell (3, 2)
    }

    // Sizes: a white mask shrunk to 7/8 or less of the cell, centred, leaves the cell's
    // bottom-right pixel to the source. Each of the 24 cells draws one of ten sizes, the
    // first of them whole, so some cell is smaller (all whole: once in 10^24).
    engine.CellsAcross = 6;
    engine.CellsDown = 4;
    engine.ShowCellGrid();
    engine.SourceBitmap = Bitmap24(48, 32, kGrey);
    engine.ResultWidth = 48;
    engine.ResultHeight = 32;
    for (int column = 1; column <= 6; ++column)
        for (int row = 1; row <= 4; ++row)
            Pick(column, row, 1);
    Save("m_Half.bmp", Bitmap24(8, 8, Rgb8{255, 255, 255}));
    host.options.rotateFrom = host.options.rotateTo = "0";
    host.options.rotateMinScale = "50";
    engine.GenerateMosaic();
    int shrunk = 0;
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(At(8 * column + 4, 8 * row + 4), kRed); // the centre always shows
            shrunk += At(8 * column + 7, 8 * row + 7) == kGrey;
        }
    EXPECT_GT(shrunk, 0);
}

TEST_F(RenderFixture, EffectsChangeTheFittedCell)
{
    // An 8 x 8 picture with a bright 4 x 4 centre and a dark rim, drawn without a mask.
    const Rgb8 rim{20, 20, 20}, centre{220, 220, 220};
    Bitmap24 picture(8, 8, rim);
    FillRect(picture, {2, 2, 6, 6}, centre);
    engine.CellFileNames[1] = Save("centre.bmp", picture);
    struct Pixel {
        int x, y;
        std::uint8_t want;
    };
    const struct {
        const char* name;
        int effect, p1, p2;
        std::vector<Pixel> pixels;
    } cases[] = {
        // "Tooth" (item 1); depth Trunc(8 x 10 / 100) = 0: odd columns go down one row
        // (sawtooth of 1).
        {"ripple", 1, 10, 1, {{3, 2, 20}, {3, 6, 220}, {2, 2, 220}}},
        // Band Trunc(8 x 4 / 25) = 1, amount 100: (0, 0) lightened twice,
        // 20 -> 112 -> 168; (7, 4) darkened, 20 -> 13; the centre untouched.
        {"buttonize square", 2, 4, 5, {{0, 0, 168}, {7, 4, 13}, {2, 2, 220}}},
        // Band Trunc(8 x 1 / 25) = 0: no rings, only the in-place smoothing of the
        // interior: (2, 1) = (20 + 220 + 20 + 20) >> 2 = 70, then
        // (2, 2) = (70 + 220 + 70 + 220) >> 2 = 145; the frame is kept.
        {"buttonize circle", 3, 1, 5, {{2, 2, 145}, {2, 1, 70}, {0, 0, 20}}},
        // Amplitude 1, frequency 1: rows 1..5 go down by 1 + Round(sin(pi/2 x (x - 1))):
        // column 2 by 2, column 4 by 0.
        {"wave", 5, 1, 1, {{2, 3, 20}, {2, 7, 220}, {4, 2, 220}}},
        // (255 - c(x + 3, y + 1) + c) >> 1: (0, 0) = (255 - 20 + 20) >> 1,
        // (1, 1) = (255 - 220 + 20) >> 1; the last row is kept.
        {"emboss", 6, 1, 1, {{0, 0, 127}, {1, 1, 27}, {1, 7, 20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.effectIndex = c.effect;
        host.options.effectGauge1 = c.p1;
        host.options.effectGauge2 = c.p2;
        host.options.effectStyleIndex = c.effect == 1 ? 1 : 0;
        engine.GenerateMosaic();
        for (const Pixel& p : c.pixels)
            EXPECT_EQ(At(p.x, p.y), (Rgb8{p.want, p.want, p.want})) << p.x << "," << p.y;
    }
}

TEST_F(RenderFixture, BackgroundPictureAndCanvasStripLieUnderTheCells)
{
    // A background of yellow on the left half and cyan on the right, under the half
    // mask; a part with later parts follows, and its bitmap is its cells' alone.
    Bitmap24 background(2, 1, Rgb8{250, 250, 0});
    background.SetPixel(1, 0, Rgb8{0, 250, 250});
    host.options.backgroundIndex = 1;
    host.options.backgroundFile = Save("background.bmp", background);
    host.options.coloredCanvas = true;
    engine.CanvasColor = Rgb8{0, 128, 0};
    engine.PartCount = 2;
    engine.CurrentPart = 1;
    UseHalfMask();
    engine.GenerateMosaic();
    ASSERT_EQ(engine.ResultBitmap.Width(), 24);
    EXPECT_EQ(At(0, 0), kRed);
    EXPECT_EQ(At(7, 0), (Rgb8{250, 250, 0}));
    EXPECT_EQ(At(23, 15), (Rgb8{0, 250, 250}));

    // A background that does not exist: a warning, and no cell is drawn.
    engine.PartCount = engine.CurrentPart = 1;
    host.options.backgroundFile = folder.File("gone.bmp");
    engine.GenerateMosaic();
    EXPECT_EQ(host.warnings, std::vector<std::string>{"background picture does not exist."});
    EXPECT_EQ(At(0, 0), engine.CanvasColor);
}

TEST_F(RenderFixture, ALaterPartOfARandomBuildDrawsEveryCell)
{
    engine.CurrentPart = engine.PartCount = 2;
    engine.CellsAcross = engine.CellsDown = 3;
    engine.ResultWidth = engine.ResultHeight = 24;
    engine.ShowCellGrid();
    engine.SourceBitmap = Bitmap24(24, 24, kGrey);
    for (int k = 1; k <= 9; ++k)
        engine.RandomBuildOrder[k] = 10 - k; // column 1 comes last
    for (int column = 1; column <= 3; ++column)
        for (int row = 1; row <= 3; ++row)
            Pick(column, row, 2);
    host.options.randomBuild = true;
    engine.GenerateMosaic();
    for (int x : {0, 8, 16})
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

TEST_F(RenderFixture, ColumnsDrawnSideBySideMatchTheCellsDrawnOneByOne)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(4);
    engine.CellsAcross = 12;
    engine.CellsDown = 5;
    engine.ResultWidth = 96;
    engine.ResultHeight = 40;
    engine.ShowCellGrid();
    engine.SourceBitmap = MakeNoise(96, 40);
    engine.LibraryCount = 4;
    for (int i = 1; i <= 4; ++i)
        engine.CellFileNames[std::size_t(i)] =
            Save("noise" + std::to_string(i) + ".bmp", MakeNoise(16, 16, unsigned(i)));
    for (int column = 1; column <= 12; ++column)
        for (int row = 1; row <= 5; ++row)
            Pick(column, row, (7 * column + 3 * row) % 4 + 1);
    int pumps = 0;
    host.onPump = [&] { ++pumps; };
    const struct {
        const char* name;
        int effect;
        bool colorize, mergeWhite;
    } cases[] = {{"plain", 0, false, false},
                 {"buttonized and colourised", 2, true, false},
                 {"waved, white merged", 5, false, true},
                 {"embossed", 6, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.effectIndex = c.effect;
        host.options.colorizeCells = c.colorize;
        host.options.colorizeAmount = 40;
        host.options.mergeWhite = c.mergeWhite;
        host.options.saveVideo = false;
        pumps = 0;
        engine.GenerateMosaic();
        EXPECT_LT(pumps, 12) << "drawn a band of columns at a time";
        const Bitmap24 sideBySide = engine.ResultBitmap;
        host.options.saveVideo = true; // a frame after every cell: one by one
        engine.GenerateMosaic();
        EXPECT_EQ(engine.ResultBitmap, sideBySide);
    }
    // The shifted rows of a brick pattern reach into the next column.
    host.options.saveVideo = false;
    engine.PatternKind = 1;
    engine.ShowCellGrid();
    pumps = 0;
    engine.GenerateMosaic();
    EXPECT_GE(pumps, 60) << "drawn one by one";
    pool->setMaxThreadCount(threads);
}

TEST_F(RenderFixture, AbortStopsBeforeTheNextCell)
{
    engine.AbortRequested = true;
    engine.GenerateMosaic();
    EXPECT_EQ(At(0, 0), kGrey);
}

} // namespace
