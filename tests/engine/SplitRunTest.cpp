// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallRun.h"

#include "FileText.h"

#include "run/PrintFiles.h"
#include "run/SplitParts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

// Red, green and blue bands of a third of the width each.
Bitmap24 ThreeBands(int width, int height)
{
    Bitmap24 bands(width, height, Rgb8{255, 0, 0});
    FillRect(bands, {width / 3, 0, 2 * width / 3, height}, Rgb8{0, 255, 0});
    FillRect(bands, {2 * width / 3, 0, width, height}, Rgb8{0, 0, 255});
    return bands;
}

// A source of many colours, so that neighbouring cells differ.
Bitmap24 Gradient(int width, int height)
{
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height), 90});
    return picture;
}

// The three-band source in 25 columns of 40 pixels (1000 x 1000, 2 MB), split into 3
// parts of 8, 8 and 9 columns.
struct SplitRun : SmallRun {
    void SetUp() override
    {
        SmallRun::SetUp();
        host.options.cellSizeIndex = k40Px;
        engine.SplitLimitMegabytes = 1;
        UseSource(ThreeBands(120, 120));
    }
    /// An alpha mask that draws every cell half a cell larger, so that cells reach over
    /// the joins of the parts.
    void UseLargeMask()
    {
        Bitmap24 mask(8, 8, Rgb8{0, 0, 0});
        FillRect(mask, {1, 1, 7, 7}, Rgb8{255, 255, 255});
        ASSERT_EQ(SaveBmp(mask, folder.File("Masks/m_Large.bmp")), "");
        host.options.alphaMaskIndex = 1;
        host.options.alphaMaskName = "m_Large";
        engine.MaskFactorTables.alphaMask[0][1] = 1.5f;
    }
    /// Every name in the result folder, hidden ones and folders included, sorted.
    std::vector<std::string> ResultFolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(engine.ResultFolder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    /// A run cancelled by a second click on the start button once part 2 has begun.
    void RunCancelledInPart2()
    {
        host.onPump = [&] {
            if (engine.CurrentPart == 2 && !engine.AbortRequested)
                engine.StartProcess();
        };
        engine.StartProcess();
        host.onPump = nullptr;
    }
};

TEST_F(SplitRun, ThePartsSideBySideAreTheAnnouncedResult)
{
    const std::string announced = host.labels[Control::ResultPixels];
    // The run keeps its strips in memory: nothing is written to the Temp folder.
    bool tempUsed = false;
    host.onPump = [&] { tempUsed = tempUsed || !std::filesystem::is_empty(folder.File("Temp")); };
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    ASSERT_EQ(engine.CellsAcross, 25);
    const int w = engine.ResultWidth, h = engine.ResultHeight, side = engine.CellWidth;
    EXPECT_EQ(announced, "Pixels: " + std::to_string(w) + " (H) x " + std::to_string(h) + " (V)");
    const Bitmap24 joined = JoinedParts();
    ASSERT_EQ(joined.Width(), w);
    ASSERT_EQ(joined.Height(), h);
    EXPECT_FALSE(tempUsed);

    for (int row = 1; row <= engine.CellsDown; ++row) {
        SCOPED_TRACE(row);
        // Every cell, at its corners and centre, shows the picture the grid names:
        // no canvas column, no column twice.
        for (int column = 1; column <= engine.CellsAcross; ++column) {
            const int picture = Picked(column, row);
            ASSERT_TRUE(picture >= 1 && picture <= 6) << column;
            const int x = (column - 1) * side, y = (row - 1) * side;
            for (const auto& [dx, dy] :
                 {std::pair{1, 1}, {side - 2, side - 2}, {side / 2, side / 2}})
                ASSERT_EQ(joined.Pixel(x + dx, y + dy), kLibrary[picture - 1]) << column;
        }
        // The bands lie where the source has them, within one cell.
        EXPECT_EQ(Picked(1, row), 2);
        EXPECT_EQ(Picked(engine.CellsAcross, row), 4);
        for (const auto& [picture, edge] : {std::pair{3, w / 3}, {4, 2 * w / 3}}) {
            int first = 1;
            while (first <= engine.CellsAcross && Picked(first, row) != picture)
                ++first;
            EXPECT_LE(std::abs((first - 1) * side - edge), side) << picture;
        }
    }
}

// A mask larger than its cell, with a shadow, blended, and the logo and text under the
// result: the joined parts are, pixel for pixel, the result the same run makes in one
// part.
TEST_F(SplitRun, TheJoinedPartsAreTheOnePartResultWithItsTextAndLogoOnce)
{
    UseSource(Gradient(120, 120));
    UseLargeMask();
    host.options.effectIndex = 4; // with a shadow
    host.options.blend = true;    // each part blends its own strip of the source
    host.options.printTextOn = true;
    host.options.printText = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM";
    host.options.printLogoOn = true;
    engine.LogoPicture = Bitmap24(16, 16, Rgb8{0, 255, 0});
    // The text is longer than a part is wide.

    engine.SplitLimitMegabytes = 100;
    engine.LoadPicture();
    engine.StartProcess();
    Bitmap24 whole;
    ASSERT_TRUE(LoadAnyFile(WholeFile(), whole).Loaded());
    ASSERT_EQ(engine.PartCount, 1);

    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    const Bitmap24 joined = JoinedParts();
    ASSERT_EQ(joined.Width(), whole.Width());
    int differing = 0;
    for (int y = 0; y < whole.Height(); ++y)
        for (int x = 0; x < whole.Width(); ++x)
            differing += joined.Pixel(x, y) == whole.Pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(engine.ScaledSource.IsEmpty()) << "the last strip is let go with the run";
}

// Cells over a join are drawn by both parts, with the one picture the grid names: the
// joined parts are the whole grid drawn at once, even where random variation would
// let two parts choose differently.
TEST_F(SplitRun, ColumnsDrawnByTwoPartsShowThePictureTheGridNames)
{
    UseSource(Gradient(120, 120));
    UseLargeMask();
    engine.VariationCount = 3;
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    const Bitmap24 joined = JoinedParts();

    engine.PartCount = 1;
    engine.LoadPicture(); // the whole source at the whole size; the grid stays
    ASSERT_TRUE(engine.GenerateMosaic());
    ASSERT_EQ(joined.Width(), engine.ResultBitmap.Width());
    EXPECT_TRUE(joined == engine.ResultBitmap);
}

// A split result cannot be held for a later save: its parts are written whatever
// "Autosave" says, and the viewer lets the earlier result go rather than offer it.
TEST_F(SplitRun, PartsAreSavedWithoutAutosaveAndTheViewerDropsTheEarlierResult)
{
    engine.SplitLimitMegabytes = 100;
    engine.LoadPicture();
    engine.StartProcess(); // a one-part result, now in the viewer
    ASSERT_FALSE(host.pictures[Control::ViewerPicture].IsEmpty());
    ASSERT_FALSE(engine.ResultJpeg.IsEmpty());

    host.options.autosave = false;
    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    for (int part = 1; part <= 3; ++part)
        EXPECT_TRUE(FileExists(PartFile(part))) << part;
    EXPECT_TRUE(Logged("Autosave is off, but the parts of a split run are saved all the same"));
    EXPECT_TRUE(host.pictures[Control::ViewerPicture].IsEmpty());
    EXPECT_TRUE(engine.ResultJpeg.IsEmpty()) << "the viewer's Save has nothing to save";
}

// After a split run the post stage holds the last part: a re-blend mixes in that part's
// source, through its strip of the source mask, and a recolorize flattens that source
// by the part's own cells.
TEST_F(SplitRun, ReblendAndRecolorizeBlendTheLastPartsSource)
{
    host.options.coloredCanvas = true;
    engine.CanvasColor = Rgb8{0, 200, 0};
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    const Bitmap24 lastPart = engine.PostResult;
    const int x = lastPart.Width() / 2, y = lastPart.Height() / 2;
    ASSERT_EQ(lastPart.Pixel(x, y), kLibrary[3]); // blue
    // The run keeps no scaled source beside its result: the re-blend draws its own.
    EXPECT_TRUE(engine.ScaledSource.IsEmpty());

    // 12 % of the blue source: red 40 x 88 / 100 = 35; the first part's red would give 65.
    engine.PostEnhancement(PostAction::Reblend);
    EXPECT_EQ(engine.PostResult.Pixel(x, y), (Rgb8{35, 35, 206}));

    // The source mask is black over the right half of the picture, which holds the
    // last part: all of the part becomes its source.
    engine.PostResult = lastPart;
    Bitmap24 mask(10, 10, Rgb8{255, 255, 255});
    FillRect(mask, {5, 0, 10, 10}, Rgb8{0, 0, 0});
    ASSERT_EQ(SaveBmp(mask, folder.File("Masks/m_Right.bmp")), "");
    host.options.useAsAlpha = true;
    host.options.sourceMaskIndex = 1;
    host.options.sourceMaskName = "m_Right";
    engine.PostEnhancement(PostAction::Reblend);
    EXPECT_EQ(engine.PostResult.Pixel(x, y), (Rgb8{0, 0, 255}));
    // The source stretched over the whole result, cut at the last part's columns.
    const int w = engine.ResultWidth, h = engine.ResultHeight, side = engine.CellWidth;
    Bitmap24 whole(w, h);
    StretchDraw(whole, engine.SourceCopy);
    Bitmap24 strip(lastPart.Width(), h);
    CopyRect(strip, 0, 0, whole, {w - lastPart.Width(), 0, w, h});
    EXPECT_TRUE(engine.PostResult == strip);

    // Through the same mask, a recolorized part is its source flattened cell by cell: a
    // cell across the join of the green and blue bands takes its first column's green.
    engine.PostResult = lastPart;
    engine.PostEnhancement(PostAction::Recolorize);
    for (int px = 0; px < strip.Width(); ++px)
        ASSERT_EQ(engine.PostResult.Pixel(px, y), strip.Pixel(px / side * side, y)) << px;
    EXPECT_FALSE(Logged("ERR: "));
}

// "Use every picture" starts its cycle again with every part, as a part's own query
// would start it: the parts' first cells take library position 1.
TEST_F(SplitRun, UseEveryPictureStartsItsCycleAgainInEveryPart)
{
    host.options.useEveryPicture = true;
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    const int rows = engine.CellsDown;
    for (const auto& [first, last] : {std::pair{1, 8}, {9, 16}, {17, 25}})
        for (int column = first; column <= last; ++column)
            for (int row = 1; row <= rows; ++row) {
                const int k = (column - first) * rows + row;
                ASSERT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)],
                          (k - 1) % 6 + 1)
                    << column << ", " << row;
            }
}

TEST_F(SplitRun, TheCellsMeanColoursAreTheWholePicturesAfterTheRun)
{
    UseSource(Gradient(120, 120));
    const int cells = engine.CellsAcross * engine.CellsDown;
    const std::vector<std::int16_t> red(&engine.CellMeanR[1], &engine.CellMeanR[1] + cells);
    const std::vector<std::int16_t> blue(&engine.CellMeanB[1], &engine.CellMeanB[1] + cells);
    engine.CharacterizeLibrary();
    const std::string coverage = host.labels[Control::ProfileCoverage];
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    EXPECT_EQ(std::vector(&engine.CellMeanR[1], &engine.CellMeanR[1] + cells), red);
    EXPECT_EQ(std::vector(&engine.CellMeanB[1], &engine.CellMeanB[1] + cells), blue);
    engine.CharacterizeLibrary();
    EXPECT_EQ(host.labels[Control::ProfileCoverage], coverage);
}

TEST_F(SplitRun, SourcesWithoutARowOfCellsAreRefusedAndNarrowOnesSplit)
{
    // 5000 x 1: no row of cells at any size.
    UseSource(Bitmap24(5000, 1, Rgb8{100, 100, 100}));
    host.warnings.clear();
    engine.StartProcess();
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings.front(), "Warning: The source picture is too narrow or too tall for a "
                                     "photo mosaic at any dpi.");
    EXPECT_FALSE(DirectoryExists(engine.ResultFolder)) << "no result, no log";
    EXPECT_FALSE(engine.EngineBusy);

    // Five pixels across a result of many parts: every part has its columns.
    UseSource(ThreeBands(5, 10));
    host.warnings.clear();
    engine.StartProcess();
    EXPECT_TRUE(host.warnings.empty());
    ASSERT_GT(engine.PartCount, 2);
    EXPECT_EQ(JoinedParts().Width(), engine.ResultWidth);
}

// A cancel during part 2 removes part 1, which was written but is no print; a cancel at
// the start of a part's saving writes nothing. The log ends saying what the run left on
// disk, and the status says it was aborted; the earlier print is untouched.
TEST_F(SplitRun, ACancelledRunLeavesTheEarlierPrint)
{
    ForceDirectories(engine.ResultFolder);
    std::ofstream(PartFile(1)) << "earlier print";
    RunCancelledInPart2();
    EXPECT_EQ(ReadFileText(PartFile(1)), "earlier print");
    EXPECT_EQ(engine.RunLog.back(), "------------ Mosaic creation cancelled: its unfinished "
                                    "result files were removed ------------");
    EXPECT_EQ(host.statuses.back(), " Aborted by user");
    EXPECT_EQ(ResultFolderEntries(), (std::vector<std::string>{"Harbour (Result 1).bmp",
                                                               "Harbour.log"}));

    host.onPump = [&] {
        if (host.statuses.back() == " Saving results..." && !engine.AbortRequested)
            engine.StartProcess();
    };
    engine.StartProcess();
    EXPECT_EQ(ReadFileText(PartFile(1)), "earlier print");
    EXPECT_TRUE(Logged("Saving aborted: " + PartFile(1) + " was not written"));
    EXPECT_EQ(engine.RunLog.back(),
              "------------ Mosaic creation cancelled: no result file was written ------------");
    EXPECT_FALSE(Logged("------------ End of mosaic creation"));
    EXPECT_EQ(host.statuses.back(), " Aborted by user");
}

// What a killed run left, and a cancelled one, never blocks the next run, which
// replaces the earlier print whole, logs each file it replaced and leaves nothing else.
TEST_F(SplitRun, ARunCutShortNeverBlocksTheNext)
{
    ForceDirectories(engine.ResultFolder);
    for (const char* name : {"Harbour (Result).jpg", "Harbour (Result 4).bmp"})
        std::ofstream(folder.File(std::string("Results/") + name)) << "earlier print";
    // A program killed while it wrote part 2 of a print of this source.
    const pid_t killed = ::fork();
    if (killed == 0) {
        NewPrint print(engine.ResultFolder, "Harbour");
        SaveFileAtomically(print.FileFor("Harbour (Result 1).bmp"), "killed run");
        ::_exit(0);
    }
    ::waitpid(killed, nullptr, 0);
    RunCancelledInPart2();
    EXPECT_FALSE(Logged("---- Calculating part 3 ----")) << "no part starts after the cancel";
    EXPECT_FALSE(Logged("Number of unique photos used")) << "no statistics of a cut grid";
    EXPECT_TRUE(engine.SavedPrintFiles.empty());

    engine.StartProcess();
    const std::vector<std::string> parts{PartFile(1), PartFile(2), PartFile(3)};
    EXPECT_EQ(engine.SavedPrintFiles, parts);
    for (const std::string& part : parts)
        EXPECT_TRUE(Logged("Result saved: " + part)) << part;
    for (const char* name : {"Harbour (Result).jpg", "Harbour (Result 4).bmp"})
        EXPECT_TRUE(Logged("Earlier result replaced: " + folder.File(std::string("Results/") + name)))
            << name;
    EXPECT_EQ(ResultFolderEntries(),
              (std::vector<std::string>{"Harbour (Result 1).bmp", "Harbour (Result 2).bmp",
                                        "Harbour (Result 3).bmp", "Harbour.log"}));
}

// A program killed while its print took its names: the next start finishes that
// print and says so in the run log.
TEST_F(SplitRun, TheNextStartFinishesAPrintKilledWhileTakingItsNames)
{
    ForceDirectories(engine.ResultFolder);
    std::ofstream(WholeFile()) << "earlier print";
    const pid_t killed = ::fork();
    if (killed == 0) {
        NewPrint print(engine.ResultFolder, "Harbour", [](std::string_view what, const std::string&) {
            if (what == "name")
                ::_exit(0);
        });
        for (int part = 1; part <= 2; ++part)
            SaveFileAtomically(print.FileFor(ExtractFileName(PartFile(part))), "killed run");
        print.Commit();
        ::_exit(1);
    }
    int status = 1;
    ::waitpid(killed, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(FileExists(WholeFile()));

    engine.RemoveRunLeftovers();
    EXPECT_TRUE(Logged("Earlier result replaced: " + WholeFile()));
    for (int part = 1; part <= 2; ++part) {
        EXPECT_EQ(ReadFileText(PartFile(part)), "killed run");
        EXPECT_TRUE(Logged("Result saved by a run cut short: " + PartFile(part)));
    }
    EXPECT_EQ(ResultFolderEntries(), (std::vector<std::string>{"Harbour (Result 1).bmp",
                                                               "Harbour (Result 2).bmp"}));
}

// When the saved parts cannot all take their final names, the earlier print stays as
// it was and the new files go; the message names the file and the reason.
TEST_F(SplitRun, APrintThatCannotTakeItsNamesLeavesTheEarlierPrint)
{
    ForceDirectories(engine.ResultFolder);
    std::ofstream(WholeFile()) << "earlier print";
    ForceDirectories(PartFile(2)); // in the way of part 2's final name
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    EXPECT_EQ(ReadFileText(WholeFile()), "earlier print");
    EXPECT_FALSE(FileExists(PartFile(1)));
    EXPECT_FALSE(FileExists(PartFile(3)));
    EXPECT_TRUE(engine.SavedPrintFiles.empty());
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find(PartFile(2) + ": Is a directory"), std::string::npos)
        << host.warnings[0];
    EXPECT_TRUE(Logged("ERR: " + host.warnings[0]));
    EXPECT_EQ(engine.RunLog.back(), "------------ Mosaic creation failed: its unfinished result "
                                    "files were removed ------------");
    EXPECT_EQ(ResultFolderEntries(), (std::vector<std::string>{"Harbour (Result 2).bmp",
                                                               "Harbour (Result).bmp", "Harbour.log"}));
}

// A run refused before it starts (too many parts) or at its first save (another run
// holds the result folder) says why in the log file beside the result, in the folder
// the options choose, as in the log window.
TEST_F(SplitRun, ARefusedRunsReasonReachesTheLogFile)
{
    const std::string elsewhere = folder.File("Elsewhere");
    ForceDirectories(elsewhere);
    const struct {
        const char* name;
        std::function<void()> refuse;
        std::string reason;
    } cases[] = {
        {"more than 48 parts",
         [&] {
             host.options.printSizeIndex = 5;
             host.options.densityIndex = 22;
             engine.LoadPicture();
         },
         "------------ Mosaic creation refused: The photo mosaic would need more than 48 parts"},
        {"the result folder held by another run",
         [&] {
             host.options.printSizeIndex = kA5;
             host.options.densityIndex = k175Dpi;
             engine.LoadPicture();
         },
         "ERR: Another run is saving its print in " + elsewhere},
    };
    host.options.differentSaveLocation = true;
    host.options.saveLocation = elsewhere;
    // Another program's lock on the folder, held for as long as the test runs.
    const int held = ::open(elsewhere.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.refuse();
        host.warnings.clear();
        engine.StartProcess();
        EXPECT_EQ(host.warnings.size(), 1u);
        EXPECT_TRUE(Logged(c.reason));
        EXPECT_NE(ReadFileText(elsewhere + "/Harbour.log").find("\r\n" + c.reason),
                  std::string::npos);
    }
    ::close(held);
    EXPECT_FALSE(FileExists(LogFile()));
}

TEST(SplitPartColumns, EveryColumnBelongsToOnePartAndEachPartStartsOnce)
{
    const struct {
        int columns, parts;
    } cases[] = {{620, 9}, {620, 4}, {25, 3}, {7, 7}, {2000, 48}, {5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + " in " + std::to_string(c.parts));
        int next = 1;
        for (int part = 1; part <= c.parts; ++part) {
            const PartColumns p = SplitPartColumns(c.columns, c.parts, part);
            EXPECT_EQ(p.first, next);
            EXPECT_GE(p.last, p.first);
            EXPECT_LE(p.last - p.first + 1, c.columns / c.parts + 1);
            next = p.last + 1;
        }
        EXPECT_EQ(next, c.columns + 1);
        for (int column = 1; column <= c.columns; ++column) {
            bool starts = false;
            for (int part = 1; part <= c.parts; ++part)
                starts = starts || SplitPartColumns(c.columns, c.parts, part).first == column;
            EXPECT_EQ(StartsPart(column, c.columns, c.parts), starts) << column;
        }
    }
}

} // namespace
