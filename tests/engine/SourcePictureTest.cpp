// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct SourceFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        engine.MasksFolder = folder.Path();
        engine.SettingsFile = folder.File("Quorvex.ini");
        host.options.sourceBoxWidth = 200;
        host.options.sourceBoxHeight = 200;
    }
    std::string SavePicture(const std::string& name, const Bitmap24& picture)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(SaveBmp(picture, path), "");
        return path;
    }
};

TEST_F(SourceFixture, LoadPictureShowsTheSourceAndSizesTheResult)
{
    host.options.sourceFile = SavePicture("Harbour.bmp", Bitmap24(300, 200, Rgb8{10, 20, 30}));
    engine.ScaledSource = Bitmap24(64, 48); // as an earlier blend left it
    engine.LoadPicture();
    EXPECT_EQ(engine.SourceLoaded, 1);
    EXPECT_EQ(engine.SourceFileName, host.options.sourceFile);
    EXPECT_EQ(host.labels[Control::SourceSize], "300 x 200 pix");
    EXPECT_EQ(host.labels[Control::PaintSize], "Size: 300 x 200 pix");
    EXPECT_EQ(host.caption, "Quorvex 6.0 - Harbour");
    // A landscape picture in a square box fills its width.
    EXPECT_EQ(engine.PreviewBoxWidth, 200);
    EXPECT_EQ(engine.PreviewBoxHeight, 133);
    EXPECT_EQ(host.pictures[Control::SourceThumbnail].Pixel(199, 132), (Rgb8{10, 20, 30}));
    EXPECT_EQ(host.pictures[Control::SourceThumbnail].Pixel(199, 133), (Rgb8{240, 240, 240}));
    // The 3:2 picture fills the width of an A4 sheet turned landscape: 297 mm at
    // 300 dpi are 3507 pixels, 73 cells of 48.
    EXPECT_EQ(engine.ResultWidth, 3504);
    EXPECT_EQ(engine.ResultTextFont.pointSize, 3504 / 80);
    EXPECT_EQ(engine.CellMeanB[1], 30);
    // The cells are read through the stretch: no result-sized copy of the source, nor
    // one of the earlier source, stays.
    EXPECT_TRUE(engine.ScaledSource.IsEmpty());
}

TEST_F(SourceFixture, PortraitPictureFillsTheBoxHeight)
{
    host.options.sourceFile = SavePicture("Tower.bmp", Bitmap24(100, 400));
    engine.LoadPicture();
    EXPECT_EQ(engine.PreviewBoxHeight, 200);
    EXPECT_EQ(engine.PreviewBoxWidth, 50);
}

TEST_F(SourceFixture, UnreadableSourcesKeepThePreviousPicture)
{
    host.options.sourceFile = SavePicture("First.bmp", Bitmap24(64, 48, Rgb8{1, 2, 3}));
    engine.LoadPicture();
    std::ofstream(folder.File("Broken.bmp")) << "BM not really";
    std::ofstream(folder.File("Notes.txt")) << "text";
    const struct {
        std::string file;
        std::size_t warnings;
    } cases[] = {
        {folder.File("Missing.bmp"), 0},
        {folder.File("Notes.txt"), 0},
        {folder.File("Broken.bmp"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        host.warnings.clear();
        host.options.sourceFile = c.file;
        engine.LoadPicture();
        EXPECT_EQ(host.warnings.size(), c.warnings);
        EXPECT_EQ(engine.SourceBitmap.Width(), 64);
        EXPECT_EQ(engine.SourceFileName, folder.File("First.bmp"));
    }
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Wrong bitmap format of: filename"});
}

// A source is held twice, so one whose two copies exceed the memory the system can
// give is refused with a message before it is decoded; the previous source stays.
TEST_F(SourceFixture, SourcesLargerThanTheMemoryCanHoldAreRefused)
{
    engine.AvailableMemory = [] { return 1; }; // 512 KB for each copy
    host.options.sourceFile = SavePicture("Small.bmp", Bitmap24(300, 200));
    engine.LoadPicture();
    ASSERT_EQ(engine.SourceBitmap.Width(), 300);
    const std::string jpeg = folder.File("Large.jpg");
    ASSERT_EQ(SaveJpeg(Bitmap24(500, 400), jpeg, 90), "");
    for (const std::string& file : {SavePicture("Large.bmp", Bitmap24(500, 400)), jpeg}) {
        SCOPED_TRACE(file);
        host.warnings.clear();
        host.options.sourceFile = file;
        engine.LoadPicture();
        EXPECT_EQ(host.warnings, std::vector<std::string>{"Cannot read the picture " + file +
                                                          ": there is not enough memory for it"});
        EXPECT_EQ(engine.SourceBitmap.Width(), 300);
        EXPECT_EQ(engine.SourceFileName, folder.File("Small.bmp"));
    }
}

// The pre-filter previews are small copies, not two more copies of the whole source.
TEST_F(SourceFixture, PrefilterPreviewsAreReducedCopies)
{
    host.options.sourceFile = SavePicture("Wide.bmp", Bitmap24(1200, 600, Rgb8{7, 8, 9}));
    engine.LoadPicture();
    EXPECT_EQ(engine.SourceBitmap.Width(), 1200);
    for (const Bitmap24* preview : {&engine.PrefilterOriginal, &engine.PrefilterPreview}) {
        EXPECT_EQ(preview->Width(), Engine::kPrefilterPreviewSide);
        EXPECT_EQ(preview->Height(), Engine::kPrefilterPreviewSide / 2);
        EXPECT_EQ(preview->Pixel(10, 10), (Rgb8{7, 8, 9}));
    }
}

// Two 48-pixel cells, each red in its centre 16 x 16 pixels and blue around it.
Bitmap24 CentredCells()
{
    Bitmap24 picture(96, 48, Rgb8{0, 0, 100});
    FillRect(picture, {16, 16, 32, 32}, Rgb8{200, 0, 0});
    FillRect(picture, {64, 16, 80, 32}, Rgb8{200, 0, 0});
    return picture;
}

TEST_F(SourceFixture, MaskGreenOnlyInItsCentreSamplesOnlyTheCentre)
{
    Bitmap24 mask(48, 48, Rgb8{255, 0, 255});
    FillRect(mask, {16, 16, 32, 32}, Rgb8{0, 255, 0});
    SavePicture("m_Centre.bmp", mask);
    SavePicture("m_Black.bmp", Bitmap24(48, 48, Rgb8{0, 0, 0}));

    const struct {
        const char* mask;
        Rgb8 mean;
    } cases[] = {
        {"m_Centre", {200, 0, 0}},
        // Sampling every third pixel: 16 x 16 points, 5 x 5 of them red.
        {"m_None", {200 * 25 / 256, 0, (100 * 231) / 256}},
        // A mask that selects nothing falls back to every sampling point.
        {"m_Black", {200 * 25 / 256, 0, (100 * 231) / 256}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        host.options.alphaMaskName = c.mask;
        engine.SourceCopy = CentredCells();
        engine.CalculateSize(96, 48); // 51 x 25 cells of 48 at A4 300 dpi
        engine.ResultWidth = 96;
        engine.ResultHeight = 48;
        engine.CellsAcross = 2;
        engine.CellsDown = 1;
        engine.ShowCellGrid();
        engine.AnalyseSource();
        ASSERT_EQ(engine.CellDivisions, 15);
        for (int k = 1; k <= 2; ++k) {
            EXPECT_EQ(engine.CellMeanR[k], c.mean.r);
            EXPECT_EQ(engine.CellMeanG[k], c.mean.g);
            EXPECT_EQ(engine.CellMeanB[k], c.mean.b);
        }
    }
}

TEST_F(SourceFixture, HistoryPutsTheNewFileFirstWithinTheLimit)
{
    IniFile settings(engine.SettingsFile);
    settings.WriteInteger("SourceFiles", "Number of files", 3);
    for (int i = 1; i <= 3; ++i)
        settings.WriteString("SourceFiles", "Source Path " + std::to_string(i),
                             "old" + std::to_string(i));

    host.options.historyLimit = "2";
    engine.SourceFileList("new");
    EXPECT_EQ(settings.ReadInteger("SourceFiles", "Number of files", 0), 3);
    EXPECT_EQ(settings.ReadString("SourceFiles", "Source Path 1", ""), "new");
    EXPECT_EQ(settings.ReadString("SourceFiles", "Source Path 3", ""), "old2");
    EXPECT_FALSE(settings.KeyExists("SourceFiles", "Source Path 4"));
    EXPECT_EQ(host.comboItems[Control::SourceFile],
              (std::vector<std::string>{"new", "old1", "old2"}));

    // A file opened again moves to the front; the history holds it once.
    engine.SourceFileList("old1");
    EXPECT_EQ(host.comboItems[Control::SourceFile], (std::vector<std::string>{"old1", "new", "old2"}));
    EXPECT_EQ(settings.ReadInteger("SourceFiles", "Number of files", 0), 3);

    // A settings file claiming more entries than the history holds, and a limit that is
    // not a number: at most 25 entries remain.
    settings.WriteInteger("SourceFiles", "Number of files", 400);
    host.options.historyLimit = "many";
    engine.SourceFileList("newer");
    EXPECT_EQ(settings.ReadInteger("SourceFiles", "Number of files", 0), 25);
    EXPECT_EQ(host.comboItems[Control::SourceFile].size(), 25u);
}

TEST_F(SourceFixture, OpenButtonLoadsAndRemembersThePicture)
{
    const std::string path = SavePicture("Chosen.bmp", Bitmap24(40, 40));
    host.chosenFiles.push_back(path);
    engine.SourceFileRead(SourceButton::Creator);
    EXPECT_EQ(engine.SourceFileName, path);
    EXPECT_EQ(IniFile(engine.SettingsFile).ReadString("SourceFiles", "Source Path 1", ""), path);

    engine.SourceFileRead(SourceButton::Creator); // cancelled: nothing changes
    EXPECT_EQ(host.comboItems[Control::SourceFile].size(), 1u);
}

} // namespace
