// SPDX-License-Identifier: GPL-3.0-or-later
// The library-building tab's scan, the resized copies of a saved library, and the
// multi-file mode that cuts the scanned pictures into a library of cells.
#include "library/LibraryBuilding.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "library/LibraryList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace {

// These are combo indices: resize item 3 is 96 pixels and item 5 is 196; cells-per-file item 0
// cuts pictures 3 x 3 and item 2 cuts them 5 x 5.
constexpr int k96Pixels = 3, k196Pixels = 5; // items of " Resize to: "
constexpr int k3Pieces = 0, k5Pieces = 2;    // items of the cells-per-file combo

// Each test gets a temporary tree with Libraries, Temp and Pictures folders, a recording host, and
// an engine pointed at that tree; scans start from Pictures.
struct LibraryBuildingFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        for (const char* sub : {"Libraries", "Temp", "Pictures"})
            ForceDirectories(folder.File(sub));
        // Library lists are written as Libraries/<name>.lst, which Listed reads back.
        engine.LibrariesFolder = folder.File("Libraries/");
        engine.TempFolder = folder.File("Temp/");
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.SeedFromClock = false;
        host.options.scanFolder = folder.File("Pictures");
    }
    // Writes a noise picture under Pictures. It is a BMP when the lower-cased extension is .bmp,
    // so small.BMP is a BMP too, and a JPEG at quality 90 for anything else, .jpeg included.
    std::string Picture(const std::string& name, int width, int height)
    {
        const std::string path = folder.File("Pictures/" + name);
        std::string extension = ExtractFileExt(name);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        const std::string error = extension == ".bmp"
                                      ? SaveBmp(MakeNoise(width, height), path)
                                      : SaveJpeg(MakeNoise(width, height), path, 90);
        EXPECT_EQ(error, "");
        return path;
    }
    // Loads any supported picture and fails the test, naming the path, if it does not load.
    static Bitmap24 Load(const std::string& path)
    {
        Bitmap24 picture;
        EXPECT_TRUE(LoadAnyFile(path, picture).Loaded()) << path;
        return picture;
    }
    // Reads the named library's list file with a cap of 5000 entries and returns its paths.
    std::vector<std::string> Listed(const std::string& library) const
    {
        return ReadLibraryList(folder.File("Libraries/" + library + ".lst"), 5000).paths;
    }
};

using LibraryScan = LibraryBuildingFixture;

// Counting goes by file name: broken.jpg is counted though it does not decode, while notes.txt and
// the extensionless file are not.
TEST_F(LibraryScan, CountsPicturesWithAndWithoutSubFoldersAndMeasuresThem)
{
    Picture("wide.jpg", 30, 20);
    Picture("small.BMP", 10, 10);
    Picture("big.jpeg", 50, 40);
    WriteFileText(folder.File("Pictures/notes.txt"), "not a picture");
    WriteFileText(folder.File("Pictures/broken.jpg"), "not a JPEG either");
    WriteFileText(folder.File("Pictures/empty"), "");
    ForceDirectories(folder.File("Pictures/sub/deeper"));
    ForceDirectories(folder.File("Pictures/.hidden"));
    Picture("sub/deeper/tall.bmp", 12, 60);
    Picture(".hidden/secret.jpg", 8, 8);
    // A link back up the tree would make a scan that follows links go round for ever.
    std::filesystem::create_directory_symlink(folder.File("Pictures"),
                                              folder.File("Pictures/sub/loop"));

    // Four pictures are found at the top level; sub-folders add tall.bmp, but neither the hidden
    // folder's picture nor a second pass through the loop link.
    const struct {
        const char* name;
        bool subFolders;
        std::size_t count;
    } cases[] = {{"this folder", false, 4}, {"with sub-folders", true, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.includeSubfolders = c.subFolders;
        engine.CountBitmapFiles();
        EXPECT_EQ(host.options.libraryFiles.size(), c.count);
        EXPECT_EQ(host.labels[Control::BitmapCount],
                  "Total number of bitmaps: " + std::to_string(c.count));
        // The scan flag is down again after each count.
        EXPECT_FALSE(engine.ScanRunning);
    }
    EXPECT_EQ(host.labels.count(Control::SmallestSize), 0u) << "sizes are measured only on request";

    // Measuring reads each picture: the smallest is small.BMP at 10 x 10, the largest big.jpeg at
    // 50 x 40, and tall.bmp at 12 x 60 is neither.
    engine.AnalyseDirectory();
    EXPECT_EQ(host.labels[Control::SmallestSize], "10 x 10");
    EXPECT_EQ(host.labels[Control::LargestSize], "50 x 40");
    // The picture that fails to decode is logged once, without a warning.
    EXPECT_EQ(engine.RunLog,
              std::vector<std::string>{"Invalid file: " + folder.File("Pictures/broken.jpg")});
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_FALSE(engine.MeasureSizes);
    // The scanned folder is remembered with a trailing separator.
    EXPECT_EQ(engine.LastScannedFolder, folder.File("Pictures/"));
}

// The cases run in order on one fixture, each starting from the labels the previous one left.
TEST_F(LibraryScan, TheSizesShownBelongToTheFolderScanned)
{
    ForceDirectories(folder.File("Pictures/other"));
    ForceDirectories(folder.File("Pictures/broken"));
    Picture("small.bmp", 10, 10);
    Picture("other/big.jpg", 50, 40);
    WriteFileText(folder.File("Pictures/broken/b.jpg"), "not a JPEG");
    host.options.includeSubfolders = false;
    // Only small.bmp is at the top level, so both sizes start at 10 x 10.
    engine.AnalyseDirectory();
    ASSERT_EQ(host.labels[Control::SmallestSize], "10 x 10");
    const struct {
        const char* name;
        const char* subFolder;
        bool measure;
        const char* smallest;
        const char* largest;
    } cases[] = {
        {"the same folder again", "", false, "10 x 10", "10 x 10"},
        {"another folder, not measured", "other", false, "0 x 0 pix", "0 x 0 pix"},
        {"measured", "other", true, "50 x 40", "50 x 40"},
        {"measured, nothing reads", "broken", true, "0 x 0 pix", "0 x 0 pix"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty subFolder gives Pictures/ itself, the folder measured just before.
        host.options.scanFolder = folder.File("Pictures/") + c.subFolder;
        if (c.measure)
            engine.AnalyseDirectory();
        else
            engine.CountBitmapFiles();
        // Counting keeps the sizes shown for the folder measured last and shows 0 x 0 pix for any
        // other; measuring a folder where nothing decodes also gives 0 x 0 pix.
        EXPECT_EQ(host.labels[Control::SmallestSize], c.smallest);
        EXPECT_EQ(host.labels[Control::LargestSize], c.largest);
    }
}

TEST_F(LibraryScan, ShowsTheMultiFileEstimate)
{
    Picture("a.jpg", 20, 20);
    Picture("b.jpg", 20, 20);
    Picture("c.jpg", 20, 20);
    // In multi-file mode with 5 x 5 pieces, the picture count is shown as a range of cells.
    host.options.multiFile = true;
    host.options.cellsPerFileIndex = k5Pieces;
    engine.CountBitmapFiles();
    // 3 x 25 = 75 and Trunc(3 x 1.3 x 25) = 97.
    EXPECT_EQ(host.labels[Control::CellEstimate], "Est. number of cells: 75 - 97");
}

TEST_F(LibraryScan, StopsAtFiveThousandPicturesWithAWarning)
{
    // Empty files named .jpg are enough because counting goes by name, and 5003 of them pass the
    // limit.
    for (int i = 0; i < 5003; ++i)
        WriteFileText(folder.File("Pictures/p" + std::to_string(i) + ".jpg"), "");
    engine.CountBitmapFiles();
    EXPECT_EQ(host.options.libraryFiles.size(), 5000u);
    EXPECT_EQ(host.warnings, std::vector<std::string>{
                                 "Directory(ies) contain more than 5000 bitmaps.\r\nThe list has "
                                 "been reduced to the max allowed (5000)."});
    // Messages are pumped during the long scan.
    EXPECT_GT(host.pumps, 0);
}

TEST_F(LibraryScan, FindsNothingInAFolderThatCannotBeListed)
{
    // A folder that does not exist lists nothing, with or without sub-folders, and raises no
    // warning.
    host.options.scanFolder = folder.File("missing");
    host.options.includeSubfolders = true;
    engine.AnalyseDirectory();
    EXPECT_TRUE(host.options.libraryFiles.empty());
    EXPECT_EQ(host.labels[Control::BitmapCount], "Total number of bitmaps: 0");
    EXPECT_TRUE(host.warnings.empty());
}

TEST(LibraryBuildingArithmetic, CoverScaleCutsAndOverview)
{
    const struct {
        int width, height, side;
        CoverSize want;
    } covers[] = {
        {300, 200, 96, {144, 96}}, // a = 1.5, the square cut from x = 24
        {200, 300, 48, {48, 71}},  // a is a little above 2/3 in single precision
        {100, 100, 60, {60, 60}},
    };
    for (const auto& c : covers) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The shorter side becomes side and the other keeps the aspect: 300 x 200 at 96 gives 96 x
        // 1.5 = 144 across.
        const CoverSize got = CoverScale(c.width, c.height, c.side);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
    }

    const struct {
        int width, height, k;
        CellCut want;
    } cuts[] = {
        {1200, 800, 5, {7, 5, 160}},
        {800, 1200, 5, {5, 7, 160}},
        {500, 500, 3, {3, 3, 166}},
        {4, 30, 5, {5, 37, 0}}, // narrower than k: no usable side
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // In the first three rows, the square's side is the shorter side over k (800 / 5 = 160),
        // and the longer side holds 1200 / 160 = 7.5, so 7 whole squares.
        const CellCut got = MultiFileCut(c.width, c.height, c.k);
        EXPECT_EQ(got.columns, c.want.columns);
        EXPECT_EQ(got.rows, c.want.rows);
        EXPECT_EQ(got.side, c.want.side);
    }

    const struct {
        int width, height, cells;
        OverviewGrid want;
    } grids[] = {
        {400, 300, 100, {11, 9, 33}}, // the last cell shown is 99
        {300, 400, 1, {1, 1, 300}},   // Trunc(Sqrt(0.75)) would be no column at all
        {400, 300, 0, {0, 0, 0}},
    };
    for (const auto& c : grids) {
        SCOPED_TRACE(c.cells);
        // In the first row the tile fits both ways: 11 x 33 = 363 across is within 400, and 9 x 33
        // = 297 down is within 300.
        const OverviewGrid got = MultiFileOverviewGrid(c.width, c.height, c.cells);
        EXPECT_EQ(got.columns, c.want.columns);
        EXPECT_EQ(got.rows, c.want.rows);
        EXPECT_EQ(got.tile, c.want.tile);
    }
}

using ResizedLibrary = LibraryBuildingFixture;

// Resizing writes each readable picture as a 96 x 96 JPEG named after it in the new folder, lists
// the copies in the scanned order, and replaces the scanned file list with them.
TEST_F(ResizedLibrary, CopiesEveryPictureSquareIntoTheNewFolder)
{
    const std::string wide = Picture("wide.bmp", 300, 200);
    const std::string tall = Picture("tall.jpeg", 200, 300);
    const std::string broken = folder.File("Pictures/broken.jpg");
    WriteFileText(broken, "garbage");
    ForceDirectories(folder.File("Copies"));
    engine.NewLibraryFolder = folder.File("Copies");
    host.options.newLibraryName = "Squares";
    host.options.resizeLibrary = true;
    host.options.resizeIndex = k96Pixels;
    host.options.libraryFiles = {wide, broken, tall};
    // Kept to show that the source picture is not touched.
    const std::string wideBefore = ReadFileText(wide);

    engine.SaveLibrary();

    const std::vector<std::string> copies{folder.File("Copies/wide.jpg"),
                                          folder.File("Copies/tall..jpg")};
    EXPECT_EQ(Listed("Squares"), copies);
    EXPECT_EQ(host.options.libraryFiles, copies);
    for (const std::string& copy : copies) {
        const Bitmap24 picture = Load(copy);
        EXPECT_EQ(picture.Width(), 96);
        EXPECT_EQ(picture.Height(), 96);
    }
    // The unreadable file is logged and left out of the copies.
    EXPECT_EQ(engine.RunLog, std::vector<std::string>{"Invalid file: " + broken});
    EXPECT_EQ(ReadFileText(wide), wideBefore);
    // The folder tree moves to the new folder, and the new library is selected holding the two
    // copies.
    EXPECT_EQ(host.folders[Control::FolderTree], folder.File("Copies"));
    EXPECT_EQ(host.options.libraryItem, "Squares");
    EXPECT_EQ(engine.LibraryCount, 2);
}

TEST_F(ResizedLibrary, NeverWritesOverAFileThatIsThere)
{
    // Copies made in the pictures' own folder would take the pictures' names.
    const std::string picture = Picture("harbour.jpg", 120, 80);
    const std::string before = ReadFileText(picture);
    engine.NewLibraryFolder = folder.File("Pictures");
    host.options.newLibraryName = "Same";
    host.options.resizeLibrary = true;
    host.options.libraryFiles = {picture};

    engine.SaveLibrary();

    // The existing picture is kept byte for byte and listed itself in place of a copy, still 120
    // pixels wide.
    EXPECT_EQ(ReadFileText(picture), before);
    EXPECT_EQ(Listed("Same"), std::vector<std::string>{picture});
    EXPECT_EQ(Load(picture).Width(), 120);
}

TEST_F(ResizedLibrary, ARetryAfterAnInterruptionListsEveryCopyOnce)
{
    // The first try made the copy of "a" inside the scanned folder before it was cut
    // short; the new scan finds that copy beside the pictures, and "c.bmp" and "c.jpg"
    // share one copy name.
    const std::vector<std::string> pictures{Picture("a.bmp", 60, 40), Picture("b.jpg", 40, 60),
                                            Picture("c.bmp", 50, 50), Picture("c.jpg", 50, 50)};
    ForceDirectories(folder.File("Pictures/Copies"));
    engine.NewLibraryFolder = folder.File("Pictures/Copies");
    host.options.resizeLibrary = true;
    // The first save copies only a.bmp, leaving Pictures/Copies/a.jpg behind.
    host.options.libraryFiles = {pictures[0]};
    host.options.newLibraryName = "First";
    engine.SaveLibrary();

    host.options.libraryFiles = pictures;
    // The retried list holds a.bmp and also its earlier copy, and both lead to Copies/a.jpg.
    host.options.libraryFiles.push_back(folder.File("Pictures/Copies/a.jpg"));
    host.options.newLibraryName = "Retried";
    engine.SaveLibrary();
    // There are three entries: a, b and the shared c, each once.
    EXPECT_EQ(Listed("Retried"), (std::vector<std::string>{folder.File("Pictures/Copies/a.jpg"),
                                                           folder.File("Pictures/Copies/b.jpg"),
                                                           folder.File("Pictures/Copies/c.jpg")}));
    EXPECT_EQ(engine.LibraryCount, 3);
}

// Each case must end with exactly one warning and nothing listed: the first has a missing target
// folder, the others a name that climbs out with .. or holds a tab.
TEST_F(ResizedLibrary, RefusesAMissingFolderAndAnUnusableName)
{
    const std::string picture = Picture("a.jpg", 50, 50);
    host.options.libraryFiles = {picture};
    host.options.resizeLibrary = true;
    const struct {
        const char* name;
        const char* newFolder;
    } cases[] = {{"Fine", "Gone"}, {"up/../../out", "Pictures"}, {"tab\there", "Pictures"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        engine.NewLibraryFolder = folder.File(c.newFolder);
        host.options.newLibraryName = c.name;
        engine.SaveLibrary();
        EXPECT_EQ(host.warnings.size(), 1u);
        EXPECT_TRUE(host.comboItems[Control::Library].empty());
        EXPECT_EQ(engine.LibraryListCount, 0);
    }
    // No list file was written to Libraries by any case.
    EXPECT_TRUE(FindFiles(folder.File("Libraries"), "*").empty());
}

using MultiFileMode = LibraryBuildingFixture;

// Turning the option on relabels the add button, checks and disables resizing, and enables the
// cells-per-file controls; turning it off reverses each of these.
TEST_F(MultiFileMode, ControlsFollowTheOption)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        host.options.multiFile = on;
        engine.ApplyMultiFileQorvexing();
        EXPECT_EQ(host.buttonTexts[Control::AddLibrary], on ? "Multi-Quorvexize" : "Add Library");
        EXPECT_EQ(host.checkBoxes[Control::ResizeLibrary].checked, on);
        EXPECT_EQ(host.enabled[Control::ResizeLibrary], !on);
        for (const Control control :
             {Control::CellsPerFile, Control::CellsPerFileCaption, Control::CellEstimate})
            EXPECT_EQ(host.enabled[control], on) << control;
    }
}

// Each picture is cut into squares saved into Temp as MultiQvx_<n>.jpg and listed in the
// MultiQuorvex library. 1200 x 800 at k = 5 gives 7 x 5 = 35 cells scaled to 60, and 90 x 90 at k
// = 3 gives 9 cells scaled up to 196.
TEST_F(MultiFileMode, CutsEveryPictureIntoSquareCellsOfTheChosenSize)
{
    const struct {
        const char* name;
        int width, height, piecesIndex, sizeIndex;
        std::size_t cells;
        int side;
    } cases[] = {
        {"1200 x 800, k = 5", 1200, 800, k5Pieces, 1, 35, 60},
        {"square, k = 3", 90, 90, k3Pieces, k196Pixels, 9, 196},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is the same in each case, so the second picture replaces the first.
        host.options.libraryFiles = {Picture("picture.bmp", c.width, c.height)};
        host.options.cellsPerFileIndex = c.piecesIndex;
        host.options.resizeIndex = c.sizeIndex;
        engine.MultiQuorvexize();

        const std::vector<std::string> cells = Listed("MultiQuorvex");
        ASSERT_EQ(cells.size(), c.cells);
        // Cells are numbered from 1, so the last name carries the count.
        EXPECT_EQ(cells.back(), folder.File("Temp/MultiQvx_" + std::to_string(c.cells) + ".jpg"));
        const Bitmap24 cell = Load(cells.front());
        EXPECT_EQ(cell.Width(), c.side);
        EXPECT_EQ(cell.Height(), c.side);
        EXPECT_EQ(engine.LibraryCount, int(c.cells));
    }
    // The second run found its item in the combo.
    EXPECT_EQ(host.comboItems[Control::Library], std::vector<std::string>{"MultiQuorvex"});
    EXPECT_EQ(host.options.libraryIndex, 0);
    // After the run the blend amount is at 100, the Pages control is on page 2, and the sub-cell
    // map is as wide as the overview option.
    EXPECT_EQ(host.gaugePositions[Control::BlendAmount], 100);
    EXPECT_EQ(host.pages[Control::Pages], 2);
    EXPECT_EQ(host.statuses.back(), "Ready");
    EXPECT_EQ(host.pictures[Control::SubCellMap].Width(), host.options.overviewWidth);
}

TEST_F(MultiFileMode, CutsRowByRowOnePixelInsideTheGridLines)
{
    // 1200 x 800, k = 5: squares of 160, 7 across and 5 down. Square (q, r) is coloured
    // {30 q, 40 r, 0} and its grid lines (x or y a multiple of 160) white; a cut from
    // one pixel past the line shows the square's colour alone, edges included.
    Bitmap24 picture(1200, 800);
    for (int y = 0; y < 800; ++y)
        for (int x = 0; x < 1200; ++x) {
            // Grid lines fall on multiples of 160, the first column and row of each square.
            const bool line = x % 160 == 0 || y % 160 == 0;
            // Squares are numbered from 1, so x / 160 + 1 is q. Colours stay in byte range: 30 x 8
            // = 240 on the partial eighth column.
            picture.SetPixel(
                x, y,
                line ? Rgb8{255, 255, 255}
                     : Rgb8{std::uint8_t(30 * (x / 160 + 1)), std::uint8_t(40 * (y / 160 + 1)), 0});
        }
    const std::string path = folder.File("Pictures/grid.bmp");
    ASSERT_EQ(SaveBmp(picture, path), "");
    host.options.libraryFiles = {path};
    host.options.cellsPerFileIndex = k5Pieces;
    host.options.resizeIndex = 1; // 60 x 60
    engine.MultiQuorvexize();
    const std::vector<std::string> cells = Listed("MultiQuorvex");
    ASSERT_EQ(cells.size(), 35u);
    // JPEG loss is allowed up to 6 levels per channel.
    const auto near = [](Rgb8 a, Rgb8 b) {
        return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
    };
    // Cell n = (r - 1) x 7 + q.
    for (const auto& [q, r] : {std::pair{1, 1}, {7, 1}, {1, 2}, {2, 2}, {7, 5}}) {
        SCOPED_TRACE(std::to_string(q) + "," + std::to_string(r));
        // Cells are listed row by row, so square (q, r) is entry (r - 1) x 7 + q - 1, counting
        // from zero.
        const Bitmap24 cell = Load(cells[std::size_t((r - 1) * 7 + q - 1)]);
        const Rgb8 want{std::uint8_t(30 * q), std::uint8_t(40 * r), 0};
        // Checks the centre, the four edges and the corner; a cut that took in the grid line would
        // make (0, 0) white.
        for (const auto& [x, y] : {std::pair{30, 30}, {0, 0}, {0, 30}, {30, 0}, {59, 59}})
            EXPECT_TRUE(near(cell.Pixel(x, y), want)) << x << "," << y;
    }
}

// Three bad inputs: a file that does not exist, one that does not decode, and one only 4 pixels
// wide.
TEST_F(MultiFileMode, SkipsWhatCannotBeCutAndStillMakesTheEmptyLibrary)
{
    const std::string broken = folder.File("Pictures/broken.jpg");
    WriteFileText(broken, "garbage");
    const std::string narrow = Picture("narrow.bmp", 4, 40);
    host.options.libraryFiles = {folder.File("Pictures/missing.jpg"), broken, narrow};
    host.options.cellsPerFileIndex = k5Pieces;

    engine.MultiQuorvexize();

    // There are no cells, yet the list file is still written and its library selected.
    EXPECT_TRUE(Listed("MultiQuorvex").empty());
    EXPECT_TRUE(FileExists(folder.File("Libraries/MultiQuorvex.lst")));
    EXPECT_EQ(host.options.libraryItem, "MultiQuorvex");
    EXPECT_EQ(engine.LibraryCount, 0);
    // The missing file gets no log entry; the other two each get their own message.
    EXPECT_EQ(engine.RunLog,
              (std::vector<std::string>{"Invalid file: " + broken,
                                        "Too small to cut into 5 x 5 cells: " + narrow}));
    // Nothing is left in Temp when every picture fails.
    EXPECT_TRUE(FindFiles(folder.File("Temp"), "*").empty());
    EXPECT_EQ(host.statuses.back(), "Ready");
}

} // namespace
