// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "run/PrintFiles.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <utility>

namespace {

constexpr int kA5 = 0, k50Dpi = 0, k175Dpi = 5;

// Records the gauge widths set while the result is being compressed. Its clock, when
// the engine is given it, moves only by `statusMilliseconds` of each status shown: the
// work that status announces takes that long.
struct RunHost : RecordingHost {
    std::vector<int> jpegWidths;
    void SetGaugeWidth(int pixels) override
    {
        RecordingHost::SetGaugeWidth(pixels);
        if (!statuses.empty() && statuses.back() == " Compressing jpg...")
            jpegWidths.push_back(pixels);
    }
    std::map<std::string, std::int64_t> statusMilliseconds;
    std::int64_t now = 0;
    void SetStatus(std::string_view text) override
    {
        RecordingHost::SetStatus(text);
        if (const auto cost = statusMilliseconds.find(std::string(text));
            cost != statusMilliseconds.end())
            now += cost->second;
    }
    int Shown(const std::string& status) const
    {
        return int(std::count(statuses.begin(), statuses.end(), status));
    }
};

// The smallest box holding every pixel of `picture` darker than `limit` in red; empty
// when there is none.
PixelRect DarkBox(const Bitmap24& picture, int limit)
{
    PixelRect box{picture.Width(), picture.Height(), 0, 0};
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y).r < limit) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// A library of six flat colours, a source picture of a flat colour and the folders of
// a portable installation in a temporary folder; results and logs go there too.
struct RunFixture : ::testing::Test {
    TempFolder folder;
    RunHost host;
    Engine engine{host};

    void SetUp() override
    {
        ForceDirectories(folder.File("Masks"));
        ForceDirectories(folder.File("Temp"));
        engine.MasksFolder = folder.File("Masks/");
        engine.TempFolder = folder.File("Temp/");
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.ResultFolder = folder.File("Results");
        engine.VideoFolder = folder.File("Video");
        const Rgb8 colours[] = {{250, 250, 250}, {200, 40, 40},   {40, 200, 40},
                                {40, 40, 200},   {100, 100, 100}, {10, 10, 10}};
        for (int i = 1; i <= 6; ++i) {
            const std::string path = folder.File("library" + std::to_string(i) + ".bmp");
            EXPECT_EQ(SaveBmp(Bitmap24(32, 32, colours[i - 1]), path), "");
            engine.CellFileNames[std::size_t(i)] = path;
        }
        engine.LibraryCount = 6;
        engine.LibraryDirty = true;
        host.options.printSizeIndex = kA5;
        host.options.densityIndex = k50Dpi;
        host.options.autosave = true;
        host.options.blend = false;
        host.options.sourceFile = folder.File("Harbour.bmp");
        UseSource(Bitmap24(120, 120, Rgb8{100, 100, 100}));
    }
    void UseSource(const Bitmap24& picture)
    {
        EXPECT_EQ(SaveBmp(picture, host.options.sourceFile), "");
        engine.LoadPicture();
    }
    std::string LogFile() const { return folder.File("Results/Harbour.log"); }
    /// The JPEG saved for part `part` of a split run.
    std::string PartFile(int part) const
    {
        return folder.File("Results/Harbour (Result " + std::to_string(part) + ").jpg");
    }
    bool TempIsEmpty() const { return std::filesystem::is_empty(folder.File("Temp")); }
    bool Logged(const std::string& prefix) const
    {
        return std::any_of(engine.RunLog.begin(), engine.RunLog.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

TEST_F(RunFixture, AWholeRunSavesItsResultAndItsLog)
{
    // The gauge's text shows grey while the result is being saved.
    std::vector<EngineHost::TextColour> savingColours;
    host.onPump = [&] {
        if (host.statuses.back() == " Saving results...")
            savingColours.push_back(host.labelColours[Control::Gauge]);
    };
    engine.StartProcess();
    EXPECT_EQ(savingColours, std::vector{EngineHost::TextColour::Grey});
    EXPECT_EQ(host.labelColours[Control::Gauge], EngineHost::TextColour::ButtonFace);
    EXPECT_EQ(host.cursors[Control::ResultThumbnail], EngineHost::Cursor::HandPoint);
    EXPECT_FALSE(engine.EngineBusy);
    EXPECT_TRUE(FileExists(folder.File("Results/Harbour (Result).jpg")));
    const std::string log = ReadFileText(LogFile());
    EXPECT_EQ(log.rfind("Source picture: ", 0), 0u);
    EXPECT_NE(log.find("\r\nLibrary analysed in "), std::string::npos);
    EXPECT_NE(log.find("------------ End of mosaic creation ------------\r\n"), std::string::npos);
    // The grey source matches the grey picture exactly.
    EXPECT_TRUE(Logged("Library match indicator: 100%"));
    EXPECT_EQ(host.titles.back(), "Quorvex 6.0");
    EXPECT_EQ(host.statuses.back(), " Ready");
    EXPECT_EQ(host.labels[Control::CreateCaption], "Create !");
    // This program's own rule, not the run's: a result under 1 MB teaches the speed
    // estimates nothing, since its times are mostly noise.
    EXPECT_FALSE(IniFile(engine.SettingsFile).KeyExists("Settings", "ProcessSpeed"));
    // The compression moves the gauge by whole percent up to its full width (the run's
    // end then clears it).
    ASSERT_FALSE(host.jpegWidths.empty());
    const auto full = std::max_element(host.jpegWidths.begin(), host.jpegWidths.end());
    EXPECT_EQ(*full, engine.GaugeFullWidth);
    EXPECT_TRUE(std::is_sorted(host.jpegWidths.begin(), full + 1));
    EXPECT_GT(full - host.jpegWidths.begin(), 1);
}

TEST_F(RunFixture, TextAndLogoArePrintedAtTheBottomOfABitmapResult)
{
    host.options.saveAsJpg = false;
    host.options.printTextOn = true;
    host.options.printText = "MMMM";
    engine.ResultTextFont.pointSize = 5;
    engine.ResultTextSizeChosen = true;
    host.options.printLogoOn = true;
    engine.LogoPicture = Bitmap24(8, 8, Rgb8{255, 0, 0});
    // The margin is four times the size chosen, 20 pixels, on the first run and on the
    // next one.
    const int margin = 20;
    for (const int run : {1, 2}) {
        SCOPED_TRACE(run);
        engine.StartProcess();
        Bitmap24 result;
        ASSERT_TRUE(LoadAnyFile(folder.File("Results/Harbour (Result).bmp"), result).Loaded());
        const int w = engine.ResultWidth, h = engine.ResultHeight;
        ASSERT_EQ(result.Width(), w);
        ASSERT_EQ(result.Height(), h);
        // Black text on the grey result, its top-left corner at (margin, h - margin).
        const PixelRect text = DarkBox(result, 50);
        EXPECT_GE(text.left, margin);
        EXPECT_LT(text.left, margin + 4);
        EXPECT_GE(text.top, h - margin);
        EXPECT_LT(text.top, h - margin + 8);
        EXPECT_GT(text.right, text.left + 10);
        // The logo's corner at (w - 60, h - 60).
        EXPECT_EQ(result.Pixel(w - 60, h - 60), (Rgb8{255, 0, 0}));
        EXPECT_EQ(result.Pixel(w - 53, h - 53), (Rgb8{255, 0, 0}));
        EXPECT_EQ(result.Pixel(w - 61, h - 61), (Rgb8{100, 100, 100}));
        EXPECT_EQ(result.Pixel(w - 52, h - 52), (Rgb8{100, 100, 100}));
    }
}

TEST_F(RunFixture, NoLibraryShowsTheErrorAndWritesNothing)
{
    engine.LibraryCount = 0;
    engine.StartProcess();
    EXPECT_EQ(host.warnings,
              std::vector<std::string>{"Error: No library chosen. Please make a choice first"});
    EXPECT_FALSE(FileExists(LogFile()));
    EXPECT_FALSE(engine.EngineBusy);
}

TEST_F(RunFixture, ASplitRunSavesEveryPartAndLeavesNoStrip)
{
    // Red on the left half of the source, blue on the right: the first part is red,
    // the last blue.
    Bitmap24 source(120, 120, Rgb8{200, 40, 40});
    FillRect(source, {60, 0, 120, 120}, Rgb8{40, 40, 200});
    UseSource(source);
    host.options.densityIndex = k175Dpi; // 1008 x 1008 pixels: 2 MB
    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    engine.StartProcess();
    ASSERT_EQ(engine.CellsAcross, 21);
    for (int part = 1; part <= 3; ++part) {
        SCOPED_TRACE(part);
        Bitmap24 result;
        ASSERT_TRUE(LoadAnyFile(PartFile(part), result).Loaded());
        EXPECT_TRUE(Logged("---- Calculating part " + std::to_string(part) + " ----"));
        EXPECT_EQ(result.Width(), 7 * engine.CellWidth);
    }
    // The thumbnail sheet holds each part's thumbnail at (part - 1) x (box width / 3).
    const Bitmap24& sheet = host.pictures[Control::ResultThumbnail];
    const int partWidth = engine.PreviewBoxWidth / 3;
    ASSERT_GT(partWidth, 0);
    EXPECT_EQ(sheet.Pixel(partWidth / 2, 2), (Rgb8{200, 40, 40}));
    EXPECT_EQ(sheet.Pixel(2 * partWidth + partWidth / 2, 2), (Rgb8{40, 40, 200}));
    EXPECT_TRUE(TempIsEmpty());
    // The viewer holds no split result, so the thumbnail does not offer it.
    EXPECT_EQ(host.cursors[Control::ResultThumbnail], EngineHost::Cursor::Arrow);
    EXPECT_EQ(engine.CellsAcross, 21); // the whole result's sizes are back
    EXPECT_EQ(engine.PartCount, 3);
}

// Part 1's JPEG is written while part 2 is queried; when it cannot be written the run
// still ends there, with the error logged at part 1 and no later part saved.
TEST_F(RunFixture, AFailedPartSaveEndsTheSplitRunAtThatPart)
{
    host.options.densityIndex = k175Dpi;
    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    // A folder in the way of part 1's file.
    engine.BeforePrintFileOperation = [](std::string_view what, const std::string& path) {
        if (what == "write" && path.ends_with("/1"))
            ForceDirectories(path);
    };
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    EXPECT_FALSE(host.warnings.empty());
    const std::vector<std::string>& log = engine.RunLog;
    const auto error = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("ERR: Cannot write the file", 0) == 0;
    });
    ASSERT_NE(error, log.end());
    // The user knows the file by its final name.
    EXPECT_EQ(error->rfind("ERR: Cannot write the file " + PartFile(1), 0), 0u) << *error;
    EXPECT_EQ(error[-1].rfind("Post-processing in", 0), 0u);
    EXPECT_EQ(error[1], "---- Calculating part 2 ----");
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& line) { return line.rfind("ERR: ", 0) == 0; }),
              1);
    // The window shows the error at part 1 too, as the saved log has it.
    EXPECT_EQ(host.shownRunLog, log);
    EXPECT_EQ(FindFiles(folder.File("Results"), "*"), std::vector<std::string>{"Harbour.log"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("Results")), {}), 1)
        << "nothing of the run's own is left";
    EXPECT_TRUE(TempIsEmpty());
}

// A click during part 2 may still catch part 1's save running on another core: it is
// waited for, and then removed with the run, which is no print. Nothing later is saved.
TEST_F(RunFixture, AnAbortDuringTheNextPartRemovesTheEarlierPartsSave)
{
    host.options.densityIndex = k175Dpi;
    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    host.onPump = [&] {
        if (engine.CurrentPart == 2 && !engine.AbortRequested)
            engine.StartProcess();
    };
    engine.StartProcess();
    EXPECT_FALSE(Logged("Saving aborted: "));
    EXPECT_EQ(engine.RunLog.back(), "------------ Mosaic creation cancelled: its unfinished "
                                    "result files were removed ------------");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.File("Results")), {}), 1)
        << "the log alone";
}

// Another copy of the program sharing the Temp folder writes its own strips there
// while this run is between parts: this run's parts still come from its own source,
// and an aborted split run leaves nothing behind either.
TEST_F(RunFixture, SplitRunsKeepTheirStripsApartFromOtherProgramsAndRemoveThem)
{
    host.options.densityIndex = k175Dpi;
    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    const Bitmap24 foreign(40, 120, Rgb8{200, 40, 40});
    bool written = false;
    host.onPump = [&] {
        if (written || engine.PartCount != 3)
            return; // the strips are not made yet
        for (int part = 1; part <= 3; ++part)
            SaveBmp(foreign, folder.File("Temp/split_" + std::to_string(part) + ".bmp"));
        written = true;
    };
    engine.StartProcess();
    ASSERT_TRUE(written);
    for (int part = 1; part <= 3; ++part) {
        SCOPED_TRACE(part);
        Bitmap24 result;
        ASSERT_TRUE(LoadAnyFile(PartFile(part), result).Loaded());
        // The grey source chooses the grey library picture, never the red one.
        EXPECT_NEAR(result.Pixel(result.Width() / 2, result.Height() / 2).r, 100, 8);
    }
    host.onPump = [&] {
        if (engine.CurrentPart == 2 && !engine.AbortRequested)
            engine.StartProcess();
    };
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("Temp")))
        std::filesystem::remove(entry.path());
    engine.StartProcess();
    EXPECT_TRUE(std::count(host.statuses.begin(), host.statuses.end(), " Aborted by user") == 1);
    EXPECT_TRUE(TempIsEmpty());
}

// The bytes of every part's saved result and the library numbers of the grid.
struct SavedRun {
    std::vector<std::string> parts;
    std::vector<int> grid;
    friend bool operator==(const SavedRun&, const SavedRun&) = default;
};

struct ReplayedRun : RunFixture {
    void SetUp() override
    {
        RunFixture::SetUp();
        // A source of many colours over three parts, so that the random choices among
        // the best pictures vary from cell to cell.
        Bitmap24 source(120, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x)
                source.SetPixel(x, y, {std::uint8_t(x * 2), std::uint8_t(y * 2), 90});
        UseSource(source);
        host.options.densityIndex = k175Dpi;
        engine.SplitLimitMegabytes = 1;
        engine.VariationCount = 3;
        engine.SeedFromClock = false;
        engine.LoadPicture();
    }
    SavedRun Run(int threads)
    {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
        SetRandomSeed(4242);
        engine.StartProcess();
        SavedRun run;
        for (int part = 1; part <= engine.PartCount; ++part)
            run.parts.push_back(ReadFileText(PartFile(part)));
        for (int c = 1; c <= engine.CellsAcross; ++c)
            for (int r = 1; r <= engine.CellsDown; ++r)
                run.grid.push_back(
                    engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, c, r)]);
        return run;
    }
    void TearDown() override { QThreadPool::globalInstance()->setMaxThreadCount(all); }
    const int all = QThreadPool::globalInstance()->maxThreadCount();
};

TEST_F(ReplayedRun, ASplitRunGivesTheSamePicturesEveryTimeOnAnyThreadCount)
{
    const struct {
        const char* name;
        bool pixelComparison, apart;
    } cases[] = {
        {"average colours", false, false},
        {"repeats kept apart", false, true},
        {"pixel comparison", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.pixelComparison = c.pixelComparison;
        host.options.minimumDistance = c.apart;
        host.options.distanceGauge = 3;
        engine.LibraryDirty = true;
        const SavedRun first = Run(all);
        ASSERT_EQ(first.parts.size(), 3u);
        EXPECT_EQ(Run(all), first);
        EXPECT_EQ(Run(1), first);
        EXPECT_TRUE(host.warnings.empty());
    }
}

TEST_F(ReplayedRun, CellsAreDrawnFromThePicturesTheAnalysisFitted)
{
    // The analysis of the first run keeps its fitted pictures: a second run with the
    // library files gone draws the same cells without reading a file.
    const SavedRun withFiles = Run(all);
    for (int i = 1; i <= 6; ++i)
        DeleteFile(engine.CellFileNames[std::size_t(i)]);
    engine.RunLog.clear();
    EXPECT_EQ(Run(all), withFiles);
    EXPECT_FALSE(Logged("ERR: "));
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(RunFixture, ASecondClickAbortsTheRun)
{
    host.onPump = [&] {
        if (engine.EngineBusy && !engine.AbortRequested)
            engine.StartProcess();
    };
    engine.StartProcess();
    EXPECT_TRUE(std::count(host.statuses.begin(), host.statuses.end(), " Aborted by user") == 1);
    EXPECT_FALSE(FileExists(folder.File("Results/Harbour (Result).jpg")));
    EXPECT_TRUE(FileExists(LogFile()));
    EXPECT_FALSE(engine.EngineBusy || engine.AbortRequested);
    EXPECT_EQ(host.labels[Control::CreateCaption], "Create !");
}

TEST_F(RunFixture, APreviewSavesOnlyItsLogAndRestoresTheSettings)
{
    const std::vector<std::string> sources{folder.File("Other.bmp"), host.options.sourceFile};
    host.SetComboItems(Control::SourceFile, sources, 1);
    host.options.densityIndex = k175Dpi;
    engine.LoadPicture();
    engine.StartProcess();
    ASSERT_EQ(host.pictures[Control::ResultThumbnail].Pixel(1, 1), (Rgb8{100, 100, 100}));
    DeleteFile(folder.File("Results/Harbour (Result).jpg"));
    const int width = engine.ResultWidth;
    // A source chosen while the preview runs does not outlast it.
    host.onPump = [&] {
        if (engine.PreviewMode == 1)
            host.SetComboIndex(Control::SourceFile, 0);
    };
    engine.ShowPreview(true);
    EXPECT_FALSE(FileExists(folder.File("Results/Harbour (Result).jpg")));
    EXPECT_TRUE(FileExists(LogFile()));
    EXPECT_EQ(host.options.densityIndex, k175Dpi);
    EXPECT_EQ(host.comboIndexes[Control::SourceFile], 1);
    EXPECT_EQ(engine.ResultWidth, width);
    EXPECT_EQ(engine.PreviewMode, 0);
    // The preview shows in the zoom box; the earlier result's thumbnail is cleared.
    const Bitmap24& thumbnail = host.pictures[Control::ResultThumbnail];
    EXPECT_FALSE(thumbnail.IsEmpty());
    EXPECT_TRUE(DarkBox(thumbnail, kButtonFace.r).IsEmpty());
    EXPECT_FALSE(host.pictures[Control::ZoomPreview].IsEmpty());
}

TEST_F(RunFixture, APreviewFillsABoxOfItsOwnAndLeavesTheCreatorsBoxAlone)
{
    engine.LoadPicture();
    const std::pair box{engine.PreviewBoxWidth, engine.PreviewBoxHeight};
    ASSERT_NE(box.first, Engine::kPreviewThumbnailSide);
    std::set<std::pair<int, int>> boxesMeanwhile;
    host.onPump = [&] {
        if (engine.PreviewMode == 1)
            boxesMeanwhile.insert({engine.PreviewBoxWidth, engine.PreviewBoxHeight});
    };
    engine.ShowPreview(true);
    EXPECT_EQ(boxesMeanwhile, std::set{box});
    const Bitmap24& sheet = host.pictures[Control::ResultThumbnail];
    EXPECT_EQ(sheet.Width(), Engine::kPreviewThumbnailSide);
    EXPECT_EQ(sheet.Height(), Engine::kPreviewThumbnailSide);
}

TEST_F(RunFixture, ACancelWhileAPreviewLoadsItsSourceStopsThePreview)
{
    // The source load pauses for input while it characterises the library.
    engine.StartupComplete = true;
    host.options.autoCharacterize = true;
    engine.LoadPicture();
    engine.StartProcess();
    const std::vector<std::string> print = engine.SavedPrintFiles;
    ASSERT_FALSE(print.empty());
    bool cancelled = false;
    host.onPump = [&] {
        // In the preview's source load, before its run has begun.
        if (engine.PreviewMode == 1 && !cancelled &&
            host.labels[Control::CreateCaption] != "Cancel !") {
            cancelled = true;
            engine.StartProcess();
        }
    };
    engine.ShowPreview(true);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(std::count(host.statuses.begin(), host.statuses.end(), " Aborted by user"), 1);
    // Stopped as the preview it was: the last run's print is still the one saved.
    EXPECT_EQ(engine.SavedPrintFiles, print);
    EXPECT_EQ(engine.PreviewMode, 0);
    EXPECT_FALSE(engine.EngineBusy || engine.AbortRequested);
}

TEST_F(RunFixture, ALargeSavedResultTeachesTheSpeedFactors)
{
    host.options.densityIndex = k175Dpi; // 2 MB, under the split limit
    engine.LoadPicture();
    engine.StartProcess();
    // Both factors are written at once, "%5.4f" with a decimal point, as they stand.
    const IniFile settings(engine.SettingsFile);
    const struct {
        const char* key;
        float value;
    } factors[] = {{"ProcessSpeed", engine.ProcessSpeed},
                   {"MemoryMatchFactor", engine.MemoryMatchFactor}};
    for (const auto& f : factors) {
        SCOPED_TRACE(f.key);
        const std::string text = settings.ReadString("Settings", f.key, "");
        const std::size_t point = text.find('.');
        ASSERT_NE(point, std::string::npos) << text;
        EXPECT_EQ(text.size() - point - 1, 4u) << text;
        EXPECT_GT(f.value, 0);
        EXPECT_NEAR(settings.ReadFloat("Settings", f.key, 0), f.value, 0.0001 + f.value * 1e-6);
    }
    // The run joins the recorded runs, which a new session reads back: the first run
    // analysed the library, the second did not.
    const std::string processTimes = settings.ReadString("Settings", "ProcessTimes", "");
    EXPECT_EQ(processTimes.rfind(std::to_string(engine.ResultMegabytes) + ".0000:", 0), 0u)
        << processTimes;
    const std::string saveTimes = settings.ReadString("Settings", "SaveWorkTimes", "");
    EXPECT_FALSE(saveTimes.empty());
    EXPECT_EQ(saveTimes.find(';'), std::string::npos);
    EXPECT_EQ(settings.ReadString("Settings", "AnalysisTimes", "").rfind("6.0000:", 0), 0u);
    engine.StartProcess();
    engine.ProcessTimes = engine.SaveTimes = engine.AnalysisTimes = TimeModel();
    engine.ReadSpeedFactors();
    EXPECT_EQ(engine.ProcessTimes.Text().find(';'), processTimes.size());
    EXPECT_EQ(engine.SaveTimes.Text().find(';'), saveTimes.size());
    EXPECT_EQ(engine.AnalysisTimes.Text().find(';'), std::string::npos);
}

// Each part's save, each blend and each blur takes its time on the run's clock; the
// querying of the first part is the only other work. A split run then teaches each
// term its own time: its processing without the earlier parts' saves (made while the
// next parts were drawn), the blend without the blur, and the last part's save.
TEST_F(RunFixture, ASplitBlendedRunTeachesEachTermItsOwnTime)
{
    host.options.densityIndex = k175Dpi; // 2 MB: three parts under a 1 MB limit
    host.options.blend = true;
    host.options.alwaysBlur = true;
    host.options.blurAmount = 2;
    engine.SplitLimitMegabytes = 1;
    engine.LibraryDirty = false; // no analysis, whose time is a term of its own
    engine.LoadPicture();
    host.statusMilliseconds = {{" Querying database...", 700},
                               {" Compressing jpg...", 1000},
                               {" Creating initial blur...", 300},
                               {" Blending...", 40}};
    engine.Milliseconds = [this] { return host.now; };
    host.statuses.clear();
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    ASSERT_EQ(host.Shown(" Compressing jpg..."), 3);
    const auto seconds = [&](const char* status) {
        return host.Shown(status) * host.statusMilliseconds[status] / 1000.0;
    };
    const auto recorded = [](double size, double seconds) {
        return TimeModel::FromText(std::to_string(size) + ":" + std::to_string(seconds)).Text();
    };
    const double megapixels = double(engine.ResultWidth) * engine.ResultHeight / 1e6;
    const std::string processing =
        recorded(engine.ResultMegabytes, seconds(" Querying database..."));
    const std::string blending = recorded(megapixels, seconds(" Blending..."));
    // Blurs of amount 2 make three passes.
    const std::string blurring = recorded(3 * megapixels, seconds(" Creating initial blur..."));
    EXPECT_EQ(engine.ProcessTimes.Text(), processing);
    EXPECT_EQ(engine.BlendTimes.Text(), blending);
    EXPECT_EQ(engine.BlurTimes.Text(), blurring);
    ASSERT_EQ(engine.SaveTimes.Text().find(';'), std::string::npos);
    EXPECT_EQ(engine.SaveTimes.Text().substr(engine.SaveTimes.Text().find(':')), ":1.0000");

    // A plain run of the same size teaches the same processing time, and neither a blend
    // nor a blur.
    host.options.blend = false;
    engine.StartProcess();
    EXPECT_EQ(engine.ProcessTimes.Text(), processing + ";" + processing);
    EXPECT_EQ(engine.BlendTimes.Text(), blending);
    EXPECT_EQ(engine.BlurTimes.Text(), blurring);
}

TEST_F(RunFixture, ARunWithoutAutosaveTeachesItsProcessingTimeAlone)
{
    host.options.densityIndex = k175Dpi; // 2 MB, one part
    host.options.autosave = false;
    engine.LoadPicture();
    engine.StartProcess();
    const IniFile settings(engine.SettingsFile);
    EXPECT_FALSE(settings.ReadString("Settings", "ProcessTimes", "").empty());
    EXPECT_TRUE(settings.KeyExists("Settings", "ProcessSpeed"));
    EXPECT_EQ(engine.ProcessTimes.Text(), settings.ReadString("Settings", "ProcessTimes", ""));
    // Nothing was saved: no saving time, and the factor of the saves stays as it was.
    EXPECT_FALSE(settings.KeyExists("Settings", "SaveWorkTimes"));
    EXPECT_FALSE(settings.KeyExists("Settings", "MemoryMatchFactor"));
    EXPECT_EQ(engine.SaveTimes.Text(), "");
}

TEST_F(RunFixture, PrefiltersAreReplayedOnceFromTheUnfilteredSource)
{
    engine.PrefilterSequence[0] = 2; // lighten by `PreLighten` x 10 = 20
    engine.PrefilterCount = 1;
    host.options.preLightenStrength = 2;
    engine.LoadPicture(); // analyses the source with the step applied once
    engine.StartProcess();
    // 100 + 155 x 20 div 255 = 112; a second replay would give 123.
    EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kMeanRed, 1, 1)], 112);
    EXPECT_EQ(engine.SourceCopy.Pixel(0, 0).r, 100);
}

TEST_F(RunFixture, VideoRunsClearOnlyTheirOwnFrames)
{
    ForceDirectories(engine.VideoFolder);
    std::ofstream(engine.VideoFolder + "/Video_0099.jpg") << "old frame";
    std::ofstream(engine.VideoFolder + "/holiday.jpg") << "keep me";
    host.options.saveVideo = true;
    engine.StartProcess();
    EXPECT_FALSE(FileExists(engine.VideoFolder + "/Video_0099.jpg"));
    EXPECT_TRUE(FileExists(engine.VideoFolder + "/holiday.jpg"));
    EXPECT_TRUE(FileExists(engine.VideoFolder + "/Video_0001.jpg"));
}

TEST_F(RunFixture, FilesThatCannotBeWrittenEndTheRunCleanly)
{
    // A file where the result folder should be: neither result nor log can be written.
    std::ofstream(engine.ResultFolder) << "in the way";
    engine.StartProcess();
    EXPECT_FALSE(host.warnings.empty());
    EXPECT_FALSE(engine.EngineBusy || engine.AbortRequested);
    EXPECT_EQ(host.statuses.back(), " Ready");
    EXPECT_EQ(ReadFileText(engine.ResultFolder), "in the way");
}

TEST_F(RunFixture, SplitsThatCannotBeMadeAreRefusedBeforeAnyPart)
{
    constexpr int kA0 = 5, k75Dpi = 1, k125Dpi = 3, k48Px = 8, k196Px = 20;
    const struct {
        const char* name;
        int density, cellSize;
        const char* says;
    } cases[] = {
        // 4133 x 4133 pixels, 50 MB: 51 parts.
        {"more parts than the split table holds", k125Dpi, k48Px, "more than 48 parts"},
        // 12 x 12 cells of 196 pixels, 16 MB: 17 parts.
        {"more parts than columns", k75Dpi, k196Px, "17 parts, more than its 12 columns"},
    };
    engine.SplitLimitMegabytes = 1;
    host.options.printSizeIndex = kA0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        host.options.densityIndex = c.density;
        host.options.cellSizeIndex = c.cellSize;
        engine.LoadPicture();
        engine.StartProcess();
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_NE(host.warnings.front().find(c.says), std::string::npos) << host.warnings.front();
        EXPECT_TRUE(engine.LibraryDirty) << "refused before the library is analysed";
        EXPECT_EQ(engine.RunLog.back().rfind("------------ Mosaic creation refused: ", 0), 0u);
        EXPECT_NE(engine.RunLog.back().find(c.says), std::string::npos);
        EXPECT_FALSE(Logged("Start process: "));
        EXPECT_TRUE(FindFiles(folder.File("Temp"), "split_*").empty());
        EXPECT_FALSE(FileExists(PartFile(1)));
        EXPECT_FALSE(engine.EngineBusy);
    }
}

// Red, green and blue bands of 40 pixels side by side.
Bitmap24 ThreeBands()
{
    Bitmap24 bands(120, 120, Rgb8{255, 0, 0});
    FillRect(bands, {40, 0, 80, 120}, Rgb8{0, 255, 0});
    FillRect(bands, {80, 0, 120, 120}, Rgb8{0, 0, 255});
    return bands;
}

// The fixture's number (1..6) of the picture chosen for a cell, whatever its place in
// the analysed library's order; 0 for none.
int Picked(const Engine& engine, int column, int row)
{
    const int picture = engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
    if (picture < 1 || picture > engine.LibraryCount)
        return 0;
    const std::string& path = engine.CellFileNames[std::size_t(picture)];
    return path[path.size() - 5] - '0'; // ".../library<n>.bmp"
}

TEST_F(RunFixture, EveryRunLaysOutItsOwnCells)
{
    UseSource(ThreeBands());
    // A layout left by other work: every cell at the top-left corner.
    for (int k = 1; k <= engine.CellsAcross * engine.CellsDown; ++k)
        engine.CellOriginX[k] = engine.CellOriginY[k] = 0;
    engine.StartProcess();
    // Every cell shows its library colour, none the pure source through a gap.
    const Rgb8 library[] = {{250, 250, 250}, {200, 40, 40},   {40, 200, 40},
                            {40, 40, 200},   {100, 100, 100}, {10, 10, 10}};
    for (int column = 1; column <= engine.CellsAcross; ++column)
        for (int row = 1; row <= engine.CellsDown; ++row) {
            const int picture = Picked(engine, column, row);
            ASSERT_TRUE(picture >= 1 && picture <= 6) << column << "," << row;
            const Rgb8 shown = engine.ResultBitmap.Pixel((column - 1) * engine.CellWidth + 2,
                                                         (row - 1) * engine.CellHeight + 2);
            EXPECT_EQ(shown, library[picture - 1]) << column << "," << row;
        }
}

TEST_F(RunFixture, ASplitRunKeepsEveryPartsCellsAtTheirColumns)
{
    UseSource(ThreeBands());
    host.options.densityIndex = k175Dpi; // 21 columns in 3 parts of 7
    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    ASSERT_EQ(engine.CellsAcross, 21);
    for (int row = 1; row <= engine.CellsDown; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Picked(engine, 1, row), 2);  // red
        EXPECT_EQ(Picked(engine, 11, row), 3); // green
        EXPECT_EQ(Picked(engine, 21, row), 4); // blue
        for (int column = 1; column <= 21; ++column)
            EXPECT_NE(Picked(engine, column, row), 0) << column;
    }
    EXPECT_FALSE(Logged("Number of unique photos used: 1 "));
    EXPECT_FALSE(Logged("Number of unique photos used: 2 "));
}

TEST_F(RunFixture, EveryPumpOfALongOperationIsBusyAndItsEndIsIdleOnce)
{
    // A run analyses its library itself: the analysis inside is one busy time with it,
    // which the start buttons stop. A library read analyses too, and no start button
    // stops it.
    const std::string list = folder.File("Two.lst");
    std::ofstream(list) << engine.CellFileNames[1] << "\r\n" << engine.CellFileNames[2] << "\r\n";
    engine.LibraryPathTable[0] = list;
    host.options.libraryIndex = 0;
    const struct {
        const char* name;
        std::function<void()> start;
        bool stoppable;
    } operations[] = {
        {"run", [&] { engine.StartProcess(); }, true},
        {"library read", [&] { engine.DatabaseRead(); }, false},
    };
    for (const auto& operation : operations) {
        SCOPED_TRACE(operation.name);
        int pumps = 0, idle = 0, busyPumps = 0, stoppablePumps = 0;
        host.onPump = [&] {
            ++pumps;
            busyPumps += engine.EngineBusy;
            stoppablePumps += engine.StartButtonStops();
        };
        engine.IdleHook = [&] {
            ++idle;
            EXPECT_FALSE(engine.EngineBusy);
        };
        engine.LibraryDirty = true;
        operation.start();
        EXPECT_FALSE(engine.LibraryDirty) << "analysed";
        EXPECT_GE(pumps, 2);
        EXPECT_EQ(busyPumps, pumps);
        EXPECT_EQ(stoppablePumps, operation.stoppable ? pumps : 0);
        EXPECT_EQ(idle, 1);
        EXPECT_FALSE(engine.StartButtonStops());
    }
}

TEST_F(RunFixture, TheRenderTimeIsTheMosaicRunsOnly)
{
    EXPECT_EQ(engine.RenderSeconds(), std::nullopt);
    std::optional<double> duringRun, duringSearch;
    host.onPump = [&] {
        if (engine.EngineBusy && !duringRun)
            duringRun = engine.RenderSeconds();
    };
    engine.StartProcess();
    ASSERT_TRUE(duringRun);
    EXPECT_GE(*duringRun, 0.0);
    EXPECT_LT(*duringRun, 600.0);
    EXPECT_EQ(engine.RenderSeconds(), std::nullopt);

    host.onPump = [&] {
        if (engine.EngineBusy)
            duringSearch = engine.RenderSeconds().value_or(-1);
    };
    engine.SearchSimilar(SimilarityCaller::Probe);
    EXPECT_EQ(duringSearch, -1.0) << "a search is no mosaic run";
}

TEST_F(RunFixture, TheRunEndForgetsThePaintBoardsMap)
{
    engine.PaintBoardMapped = true;
    engine.StartProcess();
    EXPECT_FALSE(engine.PaintBoardMapped);
}

TEST_F(RunFixture, PixelComparisonIndexesForTheCellsOfItsRun)
{
    constexpr int k16Px = 0, k196Px = 20;
    engine.StartProcess(); // a colour analysis: the library is clean now
    host.options.pixelComparison = true;
    host.options.cellSizeIndex = k16Px;
    engine.LoadPicture();
    engine.StartProcess();
    const int small = engine.SampleGridColumns;
    EXPECT_GT(small, 0);
    host.options.cellSizeIndex = k196Px;
    engine.LoadPicture();
    engine.StartProcess();
    EXPECT_GT(engine.SampleGridColumns, small);
}

TEST_F(RunFixture, AnUnreadableMaskFailsTheRunAndKeepsTheEarlierResult)
{
    const std::string result = folder.File("Results/Harbour (Result).jpg");
    engine.StartProcess();
    ASSERT_TRUE(FileExists(result));
    std::ofstream(result, std::ios::trunc) << "earlier result";
    engine.RunLog.clear();
    host.warnings.clear();
    host.options.alphaMaskIndex = 1;
    host.options.alphaMaskName = "m_Gone";
    engine.StartProcess();
    EXPECT_EQ(ReadFileText(result), "earlier result");
    EXPECT_EQ(host.warnings, std::vector<std::string>{"The mask or overlay file cannot be read."});
    EXPECT_TRUE(Logged("ERR: The mask or overlay file " + engine.MasksFolder + "m_Gone.bmp"));
    EXPECT_FALSE(engine.EngineBusy);
}

TEST_F(RunFixture, NoSourcePictureIsSaidBeforeAnything)
{
    Engine fresh(host);
    fresh.LibraryCount = 6;
    fresh.ResultFolder = engine.ResultFolder;
    fresh.StartProcess();
    EXPECT_EQ(host.warnings,
              std::vector<std::string>{
                  "No source picture is loaded. Please choose a source picture first."});
    EXPECT_TRUE(fresh.RunLog.empty());
    EXPECT_FALSE(fresh.EngineBusy);
    EXPECT_FALSE(DirectoryExists(engine.ResultFolder));
}

TEST_F(RunFixture, ACancelDuringTheJpegSaveWritesNoFile)
{
    const std::string result = folder.File("Results/Harbour (Result).jpg");
    engine.StartProcess();
    std::ofstream(result, std::ios::trunc) << "earlier result";
    host.onPump = [&] {
        if (engine.JpegProgressActive && !engine.AbortRequested)
            engine.StartProcess();
    };
    engine.StartProcess();
    EXPECT_EQ(ReadFileText(result), "earlier result");
    EXPECT_EQ(std::count(host.statuses.begin(), host.statuses.end(), " Aborted by user"), 1);
    EXPECT_TRUE(Logged("Saving aborted: " + result));
    EXPECT_EQ(FindFiles(folder.File("Results"), "*").size(), 2u) << "the result and the log";
}

TEST_F(RunFixture, SpeedFactorsReadBackAreSane)
{
    // This program's own rule, since the estimates divide by the factors: a factor
    // read back must be a positive finite number, kept within 0.001..1000, or it is
    // forgotten (1).
    const struct {
        const char* stored;
        float want;
    } cases[] = {{"2.5000", 2.5f}, {"0", 1.0f},   {"-3", 1.0f},
                 {"inf", 1.0f},    {"abc", 1.0f}, {"1e9", 1000.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        IniFile(engine.SettingsFile).WriteString("Settings", "ProcessSpeed", c.stored);
        engine.ReadSpeedFactors();
        EXPECT_FLOAT_EQ(engine.ProcessSpeed, c.want);
    }
}

TEST(RunLogLines, ParametersFollowTheOptions)
{
    MosaicOptions plain;
    plain.libraryItem = "Flowers";
    plain.cellSizeItem = "24 x 24";
    plain.printSizeItem = "A5 (148 x 210 mm)";
    plain.densityItem = "75 dpi";
    plain.patternItem = "Squares";
    plain.blend = false;
    plain.quality = 5;
    plain.jpgQuality = 90;
    const std::vector<std::string> plainLines{
        "Library: Flowers",
        "Cell size: 24 x 24 pixels",
        "Print size: A5 (148 x 210 mm)",
        "Print density: 75 dpi",
        "Form: Squares",
        "Quality: 95%",
        "Variation: Some",
        "120 cells",
        "2880 pixels",
        "1 MB",
        "Color matching method: Average colors",
        "Number of pixels analysed per cell: 9",
        "Pattern: Squares",
        "Random build: OFF",
        "Jpg quality: 90 %",
    };

    MosaicOptions full = plain;
    full.blend = true;
    full.blendGauge = 30;
    full.pixelComparison = true;
    full.blurForAnalysis = true;
    full.randomPixels = true;
    full.randomPixelCount = "40";
    full.alphaMaskIndex = 2;
    full.alphaMaskName = "m_Round";
    full.overlayIndex = 2;
    full.overlayName = "o_Frame";
    full.overlay32Index = 1;
    full.overlay32Name = "Leaf";
    full.sourceMaskIndex = 1;
    full.sourceMaskName = "s_Face";
    full.useAsAlpha = true;
    full.averageMix = false;
    full.effectIndex = 4;
    full.effectItem = "Shadow";
    full.effectGauge1 = 3;
    full.effectGauge2 = 4;
    full.randomBuild = true;
    full.randomPattern = true;
    full.randomPatternGauge = 7;
    full.alwaysBlur = true;
    full.blurAmount = 25;
    full.rotateMasks = true;
    full.randomMaskSize = true;
    full.coloredCanvas = true;
    full.useEveryPicture = true;
    full.minimumDistance = true;
    const std::vector<std::string> fullLines{
        "Photo Mosaic made from only ONE CELL",
        "Cell size: 24 x 24 pixels",
        "Print size: A5 (148 x 210 mm)",
        "Print density: 75 dpi",
        "Form: Squares",
        "Blend: 70%",
        "Quality: 95%",
        "Variation: Some",
        "120 cells",
        "2880 pixels",
        "1 MB",
        "Color matching method: Pixel comparison",
        "Cells blurred when analysed",
        "Cell analysed with 40 random pixels",
        "Pattern: Squares",
        "Alpha mask: m_Round",
        "Overlay: o_Frame",
        "32bit Overlay: Leaf",
        "Source mask: s_Face",
        "Source mask used an alpha mask",
        "Overlay type: Transparent",
        "3D effect: Shadow",
        "3D parameter 1: 3",
        "3D parameter 2: 4",
        "3D shadow horizontal position: 5",
        "3D shadow vertical position: 5",
        "Random build: ON",
        "Random pattern value: 7",
        "Blending pre-blurred. Value: 25%",
        "Blur for color analysis",
        "Random rotate mask between: -30 and 30",
        "Random mask size, minimum value: 50%",
        "Start with empty canvas. Color = clRed",
        "All library files must be used (no color match intended)",
        "Cell distance: 3 cells",
        "Jpg quality: 90 %",
    };

    // A wave: its type, no shadow lines; a mask whose F4 is 1.0 starts with a canvas.
    MosaicOptions wave = plain;
    wave.effectIndex = 5;
    wave.effectItem = "Wave";
    wave.effectStyle = "Sine";
    wave.alphaMaskIndex = 1; // list position 1 is not named
    wave.alphaMaskName = "m_First";
    wave.overlayIndex = 1;
    wave.colorize = true;
    wave.averageMix = false;
    std::vector<std::string> waveLines = plainLines;
    waveLines.insert(waveLines.begin() + 13,
                     {"Overlay type: Colorize", "3D effect: Wave", "3D parameter 1: 3",
                      "3D parameter 2: 4", "3D effect type: Sine"});
    waveLines.insert(waveLines.end() - 1, "Start with empty canvas. Color = clWhite");

    const struct {
        const char* name;
        const MosaicOptions& options;
        bool singleCell;
        const std::vector<std::string>& want;
    } cases[] = {
        {"plain", plain, false, plainLines},
        {"everything on", full, true, fullLines},
        {"wave", wave, false, waveLines},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Engine engine(host);
        host.options = c.options;
        host.labels = {{Control::VariationValue, "Some"},
                       {Control::ResultGrid, "120 cells"},
                       {Control::ResultPixels, "2880 pixels"},
                       {Control::ResultMegabytes, "1 MB"},
                       {Control::RepeatDistanceValue, "3 cells"}};
        engine.SingleCellMode = c.singleCell;
        engine.CellDivisions = 3;
        engine.CanvasColor = c.singleCell ? Rgb8{255, 0, 0} : Rgb8{255, 255, 255};
        engine.MaskFactorTables.alphaMask[3][1] = 1.0f;
        engine.LogMosaicParameters();
        EXPECT_EQ(engine.RunLog, c.want);
    }
}

TEST(RunLogLines, StatisticsCountUsedPicturesAndTheMostRepeatedOne)
{
    const struct {
        int library;
        std::vector<int> picks; // cells of a 3 x 2 grid, column by column
        const char* used;
        const char* repeats;
    } cases[] = {
        // Pictures 1, 2 and 3 of 4; picture 1 in 3 of 6 cells; an empty cell counts for none.
        {4,
         {1, 1, 1, 2, 0, 3},
         "Number of unique photos used: 3 (75%)",
         "Maximum photo repeats: 3 (50%)"},
        {3,
         {2, 2, 2, 2, 2, 2},
         "Number of unique photos used: 1 (33%)",
         "Maximum photo repeats: 6 (100%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.used);
        RecordingHost host;
        Engine engine(host);
        engine.LibraryCount = c.library;
        engine.CellsAcross = 3;
        engine.CellsDown = 2;
        for (int k = 0; k < 6; ++k)
            engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, k / 2 + 1, k % 2 + 1)] =
                c.picks[std::size_t(k)];
        engine.Statistics();
        EXPECT_EQ(engine.RunLog, (std::vector<std::string>{c.used, c.repeats}));
    }
}

TEST(ColourText, NamesStandardColoursAndSpellsOthers)
{
    EXPECT_EQ(ColourText(Rgb8{255, 255, 255}), "clWhite");
    EXPECT_EQ(ColourText(Rgb8{255, 0, 0}), "clRed");
    EXPECT_EQ(ColourText(Rgb8{0x12, 0x34, 0x56}), "$00563412");
}

TEST_F(RunFixture, SavedResultsCarryThePrintDensityTheyWereMadeAt)
{
    // Pixels per metre of the BMP header, rounded: 175 dpi are 6890.
    host.options.densityIndex = k175Dpi;
    host.options.saveAsJpg = false;
    engine.StartProcess();
    const std::string bmp = folder.File("Results/Harbour (Result).bmp");
    ASSERT_TRUE(FileExists(bmp));
    const std::string bytes = ReadFileText(bmp);
    ASSERT_GE(bytes.size(), 46u);
    const auto littleEndian = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(bytes[at])) |
               std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
               std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 |
               std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(littleEndian(38), 6890u);
    EXPECT_EQ(littleEndian(42), 6890u);

    // The post-process result is the same print: a density chosen after the run does
    // not change what it was made at. JFIF: units 1 (dots per inch) at byte 13, then
    // the densities big-endian.
    host.options.densityIndex = k50Dpi;
    engine.PostEnhancement(PostAction::Refresh);
    const std::string jpeg = ReadFileText(folder.File("Results/Harbour (Post-Process Result).jpg"));
    ASSERT_GE(jpeg.size(), 18u);
    EXPECT_EQ(jpeg.substr(6, 5), std::string("JFIF\0", 5));
    EXPECT_EQ(int(jpeg[13]), 1);
    EXPECT_EQ(std::uint8_t(jpeg[14]) << 8 | std::uint8_t(jpeg[15]), 175);
    EXPECT_EQ(std::uint8_t(jpeg[16]) << 8 | std::uint8_t(jpeg[17]), 175);
}

} // namespace
