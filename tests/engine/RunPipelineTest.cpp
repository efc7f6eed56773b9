// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

constexpr int kA5 = 0, k50Dpi = 0, k175Dpi = 5;

// A library of six flat colours, a source picture of a flat colour and the folders of
// a portable installation in a temporary folder; results and logs go there too.
struct RunFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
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
    bool TempIsEmpty() const { return std::filesystem::is_empty(folder.File("Temp")); }
    bool Logged(const std::string& prefix) const
    {
        return std::any_of(engine.RunLog.begin(), engine.RunLog.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

TEST_F(RunFixture, AWholeRunSavesItsResultAndItsLog)
{
    engine.StartProcess();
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
    // Under 1 MB the speed factors learn nothing.
    EXPECT_FALSE(IniFile(engine.SettingsFile).KeyExists("Settings", "ProcessSpeed"));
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
    host.options.densityIndex = k175Dpi; // 1008 x 1008 pixels: 2 MB
    host.options.printTextOn = true;
    host.options.printText = "never printed on parts";
    engine.SplitLimitMegabytes = 1;
    engine.LoadPicture();
    engine.StartProcess();
    for (int part = 1; part <= 3; ++part) {
        SCOPED_TRACE(part);
        EXPECT_TRUE(
            FileExists(folder.File("Results/Harbour (Result " + std::to_string(part) + ").jpg")));
        EXPECT_TRUE(Logged("---- Calculating part " + std::to_string(part) + " ----"));
    }
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_EQ(engine.CellsAcross, 21); // the whole result's sizes are back
    EXPECT_EQ(engine.PartCount, 3);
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
        ASSERT_TRUE(
            LoadAnyFile(folder.File("Results/Harbour (Result " + std::to_string(part) + ").jpg"),
                        result)
                .Loaded());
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
    host.options.densityIndex = k175Dpi;
    engine.LoadPicture();
    const int width = engine.ResultWidth;
    engine.ShowPreview(true);
    EXPECT_FALSE(FileExists(folder.File("Results/Harbour (Result).jpg")));
    EXPECT_TRUE(FileExists(LogFile()));
    EXPECT_EQ(host.options.densityIndex, k175Dpi);
    EXPECT_EQ(engine.ResultWidth, width);
    EXPECT_EQ(engine.PreviewMode, 0);
}

TEST_F(RunFixture, ALargeSavedResultTeachesTheSpeedFactors)
{
    host.options.densityIndex = k175Dpi; // 2 MB, under the split limit
    engine.LoadPicture();
    engine.StartProcess();
    const IniFile settings(engine.SettingsFile);
    const std::string speed = settings.ReadString("Settings", "ProcessSpeed", "");
    EXPECT_NE(speed.find('.'), std::string::npos) << speed;
    EXPECT_GT(settings.ReadFloat("Settings", "MemoryMatchFactor", 0), 0);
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

    // More parts than the split table holds: refused before any part is made.
    host.warnings.clear();
    engine.ResultMegabytes = 100;
    engine.SplitLimitMegabytes = 1;
    engine.StartProcess();
    ASSERT_FALSE(host.warnings.empty());
    EXPECT_NE(host.warnings.front().find("more than 48 parts"), std::string::npos);
    EXPECT_FALSE(engine.EngineBusy);
}

TEST_F(RunFixture, SpeedFactorsReadBackAreSane)
{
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

TEST(ColourText, NamesStandardColoursAndSpellsOthers)
{
    EXPECT_EQ(ColourText(Rgb8{255, 255, 255}), "clWhite");
    EXPECT_EQ(ColourText(Rgb8{255, 0, 0}), "clRed");
    EXPECT_EQ(ColourText(Rgb8{0x12, 0x34, 0x56}), "$00563412");
}

} // namespace
