// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "library/LibraryList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int k48Pixels = 8, k16Pixels = 0; // items of the sub-cell size combo

// Red follows the row and green the column (capped at 255), so a piece's place in
// the picture can be read back from its pixels even through JPEG.
Bitmap24 Gradient(int width, int height)
{
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(
                x, y, Rgb8{std::uint8_t(std::min(y, 255)), std::uint8_t(std::min(x / 4, 255)), 0});
    return picture;
}

// The folders of a portable installation in a temporary folder, and a library combo
// of three registered libraries with the second one chosen.
struct SubPictureFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};
    const std::vector<std::string> libraries{"Flowers", "Stones", "Sky"};

    void SetUp() override
    {
        for (const char* sub : {"Libraries", "Temp", "Masks", "Results"})
            ForceDirectories(folder.File(sub));
        engine.LibrariesFolder = folder.File("Libraries/");
        engine.TempFolder = folder.File("Temp/");
        engine.MasksFolder = folder.File("Masks/");
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.ResultFolder = folder.File("Results");
        engine.SeedFromClock = false;
        host.SetComboItems(Control::Library, libraries, 1);
        engine.LibraryListCount = 3;
        engine.LoadedLibraryIndex = 1;
        host.options.subCellSizeIndex = k48Pixels;
    }
    // Opens `picture`, saved under `name`, through the page's open button.
    std::string Open(const std::string& name, const Bitmap24& picture)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(SaveBmp(picture, path), "");
        host.chosenFiles.push_back(path);
        engine.SourceRead();
        return path;
    }
    void Divide(int across)
    {
        host.SetGaugePosition(Control::SubOverlap, across);
        engine.SetDivisions();
    }
    std::string ListFile() const { return folder.File("Libraries/Temporary.lst"); }
    std::vector<std::string> Listed() const { return ReadLibraryList(ListFile(), 5000).paths; }
    void ExpectEndedCleanly()
    {
        EXPECT_FALSE(engine.EngineBusy);
        EXPECT_FALSE(engine.AbortRequested);
        EXPECT_EQ(host.glyphs[Control::Quorvexize], "Create");
    }
    void ExpectLibraryComboUnchanged()
    {
        EXPECT_EQ(host.options.libraryItems, libraries);
        EXPECT_EQ(host.options.libraryIndex, 1);
    }
};

TEST_F(SubPictureFixture, OpeningAPictureShowsItsDivisionsAndKeepsItsHistory)
{
    const std::string path = Open("Harbour.bmp", Gradient(1000, 750));
    EXPECT_TRUE(engine.SubPictureLoaded);
    EXPECT_EQ(engine.SourceFileName, path);
    EXPECT_EQ(host.labels[Control::SubPictureSize], "1000 x 750 pix");
    // 1000 x 750 in a 160 x 120 box fills it exactly.
    EXPECT_EQ(engine.SubPreviewBoxWidth, 160);
    EXPECT_EQ(engine.SubPreviewBoxHeight, 120);
    EXPECT_EQ(host.pictures[Control::SubPictureThumbnail].Width(), 160);
    // 1000 div 48 = 20 pieces across, the gauge follows; down in proportion: 15.
    EXPECT_EQ(host.gaugePositions[Control::SubOverlap], 20);
    EXPECT_EQ(engine.DivisionsDown, 15);
    EXPECT_EQ(host.labels[Control::SubCells], "Cells: 20 (H) x 15 (V) = 300");
    // 20 pieces of 48 fit across: cut side by side, neither overlapping nor apart.
    EXPECT_EQ(host.labels[Control::SubOverlapText], "Overlap: 0 (%H) x 0 (%V)");
    // The path joins both source combos and heads the page's own history.
    EXPECT_EQ(host.options.subPictureFile, path);
    EXPECT_EQ(host.options.sourceFile, path);
    EXPECT_EQ(engine.SourceLoaded, 1);
    EXPECT_EQ(engine.SourceBitmap.Width(), 1000);
    EXPECT_EQ(IniFile(engine.SettingsFile).ReadString("Quorvex", "Source Path 1", ""), path);
    EXPECT_EQ(IniFile(engine.SettingsFile).ReadInteger("Quorvex", "Number of files", 0), 1);

    struct Case {
        int across;
        const char* cells;
        const char* overlap;
    } cases[] = {
        // Fewer pieces than fit are cut side by side from the corner: no gap between them.
        {5, "Cells: 5 (H) x 3 (V) = 15", "Overlap: 0 (%H) x 0 (%V)"},
        {20, "Cells: 20 (H) x 15 (V) = 300", "Overlap: 0 (%H) x 0 (%V)"},
        // 25 do not fit: pitch Trunc(Max(1000 / 25, 750 / 18)) = 41, 7 pixels over (14 %).
        {25, "Cells: 25 (H) x 18 (V) = 450", "Overlap: 14 (%H) x 14 (%V)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.across);
        Divide(c.across);
        EXPECT_EQ(host.labels[Control::SubCells], c.cells);
        EXPECT_EQ(host.labels[Control::SubOverlapText], c.overlap);
    }
}

TEST_F(SubPictureFixture, OnlyAPitchWiderThanAPieceIsShownAsAGap)
{
    // 10 pieces of 48 do not fit in 470 pixels, but 100 div 2 rows = 50 sets the pitch:
    // the pieces are 2 pixels apart, Trunc(-200 / 48) = -4 percent, as the cut makes them.
    Open("Strip.bmp", Gradient(470, 100));
    Divide(10);
    EXPECT_EQ(host.labels[Control::SubOverlapText], "Overlap: -4 (%H) x -4 (%V)");
}

TEST_F(SubPictureFixture, APictureThatCannotBeLoadedChangesNothing)
{
    const std::string good = Open("Harbour.bmp", Gradient(1000, 750));
    WriteFileText(folder.File("Broken.bmp"), "BM not really a picture");
    struct Case {
        const char* name;
        std::string file;
        std::string warning; // empty: any text
    } cases[] = {
        {"missing", folder.File("Gone.jpg"),
         folder.File("Gone.jpg") +
             " does not exist.\r\nYou are adviced to remove it from the list."},
        {"damaged", folder.File("Broken.bmp"), "Wrong bitmap format of: filename"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        host.options.subPictureFile = c.file;
        engine.SourceAnalyse(true);
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_EQ(host.warnings[0], c.warning);
        EXPECT_EQ(engine.SourceFileName, good);
        EXPECT_EQ(engine.SubPictureSource.Width(), 1000);
        EXPECT_EQ(host.labels[Control::SubPictureSize], "1000 x 750 pix");
        EXPECT_EQ(engine.DivisionsAcross, 20);
    }
}

TEST_F(SubPictureFixture, DecompositionCutsThePiecesThatFitAndReadsThemAsALibrary)
{
    // Red climbs 8 a row and green 8 a column from row and column 30 on, so row 3 of
    // piece 2 and column 3 of piece down + 1 show the pitch: 8 x (pitch + 3 - 30).
    Bitmap24 picture(1000, 750);
    for (int y = 0; y < 750; ++y)
        for (int x = 0; x < 1000; ++x)
            picture.SetPixel(x, y,
                             Rgb8{std::uint8_t(std::clamp(8 * (y - 30), 0, 255)),
                                  std::uint8_t(std::clamp(8 * (x - 30), 0, 255)), 0});
    Open("Harbour.bmp", picture);
    struct Case {
        int across, pitch, pieces, down;
    } cases[] = {
        {20, 48, 300, 15}, // no overlap: every piece of the 20 x 15 grid fits
        {25, 41, 432, 18}, // pitch Trunc(Max(1000 / 25, 750 / 18)) = 41: 24 x 18 fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.across);
        Divide(c.across);
        engine.StartQuorvexize();
        ExpectEndedCleanly();
        const std::vector<std::string> pieces = Listed();
        ASSERT_EQ(int(pieces.size()), c.pieces);
        EXPECT_EQ(pieces[0], folder.File("Temp/Temp_1.jpg"));
        // Column by column: piece 2 lies one pitch below piece 1, piece down + 1 one
        // pitch to its right (JPEG pieces: a little tolerance, well under the 8 that a
        // pixel of pitch is worth).
        const int edge = 8 * (c.pitch + 3 - 30);
        Bitmap24 piece;
        ASSERT_TRUE(LoadAnyFile(folder.File("Temp/Temp_2.jpg"), piece).Loaded());
        EXPECT_EQ(piece.Width(), 48);
        EXPECT_NEAR(piece.Pixel(24, 3).r, edge, 2);
        ASSERT_TRUE(LoadAnyFile(pieces[std::size_t(c.down)], piece).Loaded());
        EXPECT_NEAR(piece.Pixel(3, 24).g, edge, 2);

        // The pieces became the library "Temporary", read and analysed.
        EXPECT_EQ(host.options.libraryItem, "Temporary");
        EXPECT_EQ(host.options.libraryItems.size(), 4u); // added once, then reused
        EXPECT_EQ(engine.LibraryPathTable[3], ListFile());
        EXPECT_EQ(engine.LibraryCount, c.pieces);
        EXPECT_FALSE(engine.LibraryDirty);
        EXPECT_EQ(host.gaugePositions[Control::BlendAmount], 100);
        EXPECT_EQ(host.statuses.back(), "Ready");
        EXPECT_FALSE(host.pictures[Control::SubCellMap].IsEmpty());
    }
    // The registered libraries in the settings file stay as they were.
    EXPECT_FALSE(IniFile(engine.SettingsFile).KeyExists("Libraries", "Library Path 4"));
}

TEST_F(SubPictureFixture, ThePiecesAreAnalysedAsTheirFilesRead)
{
    // The analysis takes the pieces from the decomposition, decoded from the bytes it
    // wrote; analysing the files again must give the same signatures and order.
    Open("Noise.bmp", MakeNoise(480, 360, 3));
    Divide(10);
    engine.StartQuorvexize();
    ExpectEndedCleanly();
    ASSERT_GT(engine.LibraryCount, 1);
    EXPECT_TRUE(engine.DecodedPieces.empty()) << "nothing is kept after the analysis";
    const auto signatures = [this] {
        std::vector<std::vector<float>> all;
        const auto& p = engine.LibraryColorPlanes;
        for (int i = 1; i <= engine.LibraryCount; ++i) {
            const std::size_t at = std::size_t(i);
            all.push_back({p.red[at], p.green[at], p.blue[at], p.hue[at], p.lightness[at],
                           p.saturation[at], float(engine.LibraryRedKeys[at])});
        }
        return all;
    };
    const std::vector<std::vector<float>> handedOver = signatures();
    const std::vector<std::string> order(engine.CellFileNames.begin() + 1,
                                         engine.CellFileNames.begin() + 1 + engine.LibraryCount);
    engine.LibraryDirty = true;
    engine.AnalyseLibrary();
    EXPECT_EQ(signatures(), handedOver);
    EXPECT_EQ(std::vector<std::string>(engine.CellFileNames.begin() + 1,
                                       engine.CellFileNames.begin() + 1 + engine.LibraryCount),
              order);
}

TEST_F(SubPictureFixture, ADecompositionLaysOutTheCellsOfTheSourceItLoads)
{
    host.options.cellSizeIndex = 4; // 32 x 32
    const std::string path = Open("Harbour.bmp", Gradient(480, 360));
    ASSERT_EQ(host.options.sourceFile, path);
    Divide(10);
    engine.StartQuorvexize();
    ASSERT_GT(engine.CellsAcross, 1);
    // The paint board and the cell editor use these origins without a run.
    const int last = engine.CellsAcross * engine.CellsDown;
    EXPECT_EQ(engine.CellOriginX[last], (engine.CellsAcross - 1) * engine.CellWidth);
    EXPECT_EQ(engine.CellOriginY[last], (engine.CellsDown - 1) * engine.CellHeight);
}

TEST_F(SubPictureFixture, PiecesPastTheLibrarysCapacityAreNotCutAndTheUserIsTold)
{
    const TempFolder pieces(TempFolder::InMemory());
    engine.TempFolder = pieces.Path();
    host.options.subCellSizeIndex = k16Pixels;
    Open("Wide.bmp", Bitmap24(1152, 1120, {90, 120, 150})); // 72 x 70 = 5040 pieces
    Divide(72);
    engine.StartQuorvexize();
    ExpectEndedCleanly();
    EXPECT_EQ(Listed().size(), 5000u);
    EXPECT_EQ(engine.LibraryCount, 5000);
    EXPECT_TRUE(FileExists(pieces.File("Temp_5000.jpg")));
    EXPECT_FALSE(FileExists(pieces.File("Temp_5001.jpg")));
    EXPECT_EQ(host.informations,
              std::vector<std::string>{"The picture gives 5040 pieces, but a library holds at "
                                       "most 5000: the first 5000 pieces were kept."});
}

TEST_F(SubPictureFixture, RefusedDecompositionsWriteNothing)
{
    struct Case {
        const char* name;
        int width, height, sizeIndex, across;
        bool singleCell;
        std::string warning; // the start of it
    } cases[] = {
        {"pieces larger than the picture", 40, 30, k48Pixels, 5, false, "No piece of 48 x 48"},
        // 150 across a 100-pixel picture: pitch Trunc(Max(100 / 150, 60 / 90)) = 0.
        {"pitch of 0", 100, 60, k16Pixels, 150, false, "No piece of 16 x 16"},
        {"single-cell mode", 200, 200, k16Pixels, 12, true,
         "Quorvex does not work with a single cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        host.options.subCellSizeIndex = c.sizeIndex;
        Open("Picture.bmp", Gradient(c.width, c.height));
        Divide(c.across);
        engine.SingleCellMode = c.singleCell;
        engine.StartProcess(StartButton::Quorvexize);
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_EQ(host.warnings[0].rfind(c.warning, 0), 0u) << host.warnings[0];
        EXPECT_FALSE(FileExists(ListFile()));
        EXPECT_FALSE(FileExists(folder.File("Temp/Temp_1.jpg")));
        EXPECT_FALSE(engine.EngineBusy);
        ExpectLibraryComboUnchanged();
    }
}

TEST_F(SubPictureFixture, FilesThatCannotBeWrittenEndTheDecompositionCleanly)
{
    Open("Harbour.bmp", Gradient(480, 480));
    Divide(10);
    struct Case {
        const char* name;
        std::string tempFolder, librariesFolder;
    } cases[] = {
        {"piece file", folder.File("NoTemp/"), folder.File("Libraries/")},
        {"list file", folder.File("Temp/"), folder.File("NoLibraries/")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        engine.TempFolder = c.tempFolder;
        engine.LibrariesFolder = c.librariesFolder;
        engine.StartQuorvexize();
        EXPECT_EQ(host.warnings.size(), 1u);
        ExpectEndedCleanly();
        EXPECT_EQ(host.statuses.back(), " Ready");
        ExpectLibraryComboUnchanged();
        EXPECT_EQ(engine.LibraryCount, 0);
    }
}

TEST_F(SubPictureFixture, ASecondClickStopsTheDecompositionAndKeepsTheLibrary)
{
    Open("Harbour.bmp", Gradient(1000, 750));
    Divide(20);
    // The click arrives through the first pump; the loop sees it at the tenth piece.
    host.onPump = [this] { engine.StartProcess(StartButton::Quorvexize); };
    engine.StartProcess(StartButton::Quorvexize);
    host.onPump = nullptr;
    ExpectEndedCleanly();
    EXPECT_EQ(host.statuses.back(), " Ready");
    EXPECT_EQ(Listed().size(), 10u);
    ExpectLibraryComboUnchanged();
    EXPECT_EQ(engine.LibraryCount, 0);
}

TEST_F(SubPictureFixture, TheTemporaryLibraryNeedsAFreeSlot)
{
    Open("Harbour.bmp", Gradient(480, 480));
    Divide(10);
    const std::vector<std::string> full(EngineLimits::kLibraryLists, "Library");
    host.SetComboItems(Control::Library, full, 1);
    engine.StartQuorvexize();
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.options.libraryItems, full);
    EXPECT_EQ(host.options.libraryIndex, 1);
    ExpectEndedCleanly();
}

TEST_F(SubPictureFixture, TheColourMapPlacesHueAcrossAndLightnessDown)
{
    // Black, dark grey, red and white pieces: all of hue 0, so one column at x = 2.
    Bitmap24 picture(192, 48);
    const Rgb8 colours[] = {{0, 0, 0}, {60, 60, 60}, {200, 0, 0}, {255, 255, 255}};
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                picture.SetPixel(48 * i + x, y, colours[i]);
    Open("Greys.bmp", picture);
    Divide(4);
    engine.StartQuorvexize();
    const Bitmap24& map = host.pictures[Control::SubCellMap];
    ASSERT_FALSE(map.IsEmpty());
    for (int y = 0; y < map.Height(); ++y)
        for (int x = 0; x < map.Width(); ++x)
            if (x < 2 || x >= 26) {
                ASSERT_EQ(map.Pixel(x, y), kButtonFace) << x << ", " << y;
            }
    EXPECT_LT(map.Pixel(14, 14).r, 10);   // black: lightness 0 at y = 2
    EXPECT_GT(map.Pixel(14, 245).r, 245); // white: lightness 1 at y = 232
}

TEST_F(SubPictureFixture, SingleCellOnAndOffLeavesTheLibraryComboAsItWas)
{
    const std::string path = Open("Harbour.bmp", Gradient(200, 150));
    host.options.singleCell = true;
    engine.SingleCellMosaic();
    EXPECT_TRUE(engine.SingleCellMode);
    EXPECT_EQ(engine.CellFileNames[0], path);
    EXPECT_EQ(host.options.libraryItem, "Single cell Quorvexing");
    // Choosing the single cell's item again keeps it: it has no list, and it is in use.
    engine.DatabaseRead();
    EXPECT_EQ(host.options.libraryItem, "Single cell Quorvexing");
    EXPECT_TRUE(engine.SingleCellMode);

    host.options.singleCell = false;
    engine.SingleCellMosaic();
    EXPECT_FALSE(engine.SingleCellMode);
    ExpectLibraryComboUnchanged();

    // Choosing a library while a single cell is on ends the mode the same way, keeping
    // the library chosen.
    const std::string list = folder.File("Libraries/Sky.lst");
    ASSERT_EQ(WriteLibraryList(list, {path}), "");
    engine.LibraryPathTable[2] = list;
    host.options.singleCell = true;
    engine.SingleCellMosaic();
    host.SetComboIndex(Control::Library, 2);
    engine.DatabaseRead();
    EXPECT_FALSE(engine.SingleCellMode);
    EXPECT_EQ(host.options.libraryItems, libraries);
    EXPECT_EQ(host.options.libraryIndex, 2);

    // Leaving the mode goes back to the library that is loaded: with none, to no item,
    // so the combo never names a library that a run would not use.
    engine.LoadedLibraryIndex = -1;
    host.options.singleCell = true;
    engine.SingleCellMosaic();
    host.options.singleCell = false;
    engine.SingleCellMosaic();
    EXPECT_EQ(host.options.libraryItems, libraries);
    EXPECT_EQ(host.options.libraryIndex, -1);
}

// The whole point of the page: a mosaic of a picture built from its own pieces, and
// one built from the picture alone.
TEST_F(SubPictureFixture, WholeRunsFromThePicturesOwnPiecesAndFromOneCell)
{
    host.options.printSizeIndex = 0; // A5
    host.options.densityIndex = 0;   // 50 dpi
    host.options.cellSizeIndex = 4;  // 32 x 32
    host.options.autosave = true;
    Open("Harbour.bmp", Gradient(480, 360));
    Divide(10);
    engine.StartQuorvexize();
    ASSERT_EQ(engine.LibraryCount, 70);

    engine.StartProcess(StartButton::Create);
    EXPECT_TRUE(FileExists(folder.File("Results/Harbour (Result).jpg")));
    EXPECT_NE(std::find(engine.RunLog.begin(), engine.RunLog.end(), "Library: Temporary"),
              engine.RunLog.end());
    // Every cell took one of the pieces.
    for (int column = 1; column <= engine.CellsAcross; ++column)
        for (int row = 1; row <= engine.CellsDown; ++row) {
            const int picture =
                engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
            ASSERT_TRUE(picture >= 1 && picture <= 70) << column << ", " << row;
        }

    // One cell needs no library at all.
    engine.LibraryCount = 0;
    engine.RunLog.clear();
    host.options.singleCell = true;
    engine.SingleCellMosaic();
    engine.StartProcess(StartButton::Create);
    EXPECT_EQ(engine.RunLog.at(1), "Photo Mosaic made from only ONE CELL");
    EXPECT_TRUE(std::none_of(engine.RunLog.begin(), engine.RunLog.end(),
                             [](const std::string& line) { return line.rfind("ERR", 0) == 0; }));
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 1, 1)], 0);
}

} // namespace
