// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "common/PictureFilters.h"
#include "run/RunLogFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

namespace {

const Rgb8 kSource{200, 40, 0};
const Rgb8 kResult{100, 100, 255};

Bitmap24 MakeGradient(int width, int height)
{
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             {std::uint8_t(5 * x + 3), std::uint8_t(250 - 6 * y),
                              std::uint8_t((x * 11 + y * 17) % 256)});
    return picture;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The state a finished 40 x 32 run of 10 x 8 cells leaves for the post stage.
struct PostFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        engine.ResultFolder = folder.Path();
        engine.SourceFileName = "/photos/Harbour.jpg";
        engine.LogBaseName = "Harbour";
        engine.ResultWidth = 40;
        engine.ResultHeight = 32;
        engine.CellsAcross = 10;
        engine.CellsDown = 8;
        engine.PreviewBoxWidth = 20;
        engine.PreviewBoxHeight = 16;
        engine.ResultBitmap = Bitmap24(40, 32, kResult);
        TakeResultOver(Bitmap24(40, 32, kSource));
        engine.RunLog = {"Quorvex finished: 12:00:00"};
        host.options.sourceFile = "/photos/Harbour.jpg";
        host.options.gridBoxWidth = 24;
        host.options.gridBoxHeight = 24;
    }
    /// The post stage takes the result of a run of one part made over `source`.
    void TakeResultOver(const Bitmap24& source)
    {
        engine.TakePostResult(engine.ResultBitmap, {ResultWindow::Whole(40, 32), 10, 8, source}, 96);
    }
    std::string PostResultFile() const { return folder.File("Harbour (Post-Process Result).jpg"); }
    std::string LogFile() const { return folder.File("Harbour.log"); }
};

TEST_F(PostFixture, ReblendBlendsThePostResultAgainAtTwelvePercent)
{
    engine.PostEnhancement(PostAction::Reblend);
    EXPECT_TRUE(host.checkBoxes[Control::Blend].checked);
    EXPECT_EQ(host.gaugePositions[Control::BlendAmount], 75);
    EXPECT_EQ(engine.PostResult.Pixel(39, 31), (Rgb8{112, 92, 224}));
    // Again: 12 % of the source over the already blended result.
    engine.PostEnhancement(PostAction::Reblend);
    EXPECT_EQ(engine.PostResult.Pixel(0, 0), (Rgb8{122, 85, 197}));
    EXPECT_EQ(engine.ResultBitmap, Bitmap24(40, 32, kResult));

    // Shown, handed to the viewer and to the JPEG picture, logged; not saved
    // without "Autosave", but named as the latest result all the same.
    const Bitmap24& shown = host.pictures[Control::ResultThumbnail];
    EXPECT_EQ(shown.Width(), 24);
    EXPECT_EQ(shown.Pixel(19, 15), engine.PostResult.Pixel(38, 30));
    EXPECT_EQ(shown.Pixel(20, 16), (Rgb8{240, 240, 240}));
    EXPECT_EQ(host.pictures[Control::ViewerPicture], engine.PostResult);
    EXPECT_EQ(engine.ResultJpeg, engine.PostResult);
    EXPECT_EQ(engine.ResultFileName, PostResultFile());
    EXPECT_FALSE(FileExists(PostResultFile()));
    EXPECT_EQ(ReadFile(LogFile()), "Quorvex finished: 12:00:00\r\n"
                                   "Post-process: blending\r\n"
                                   "Post-process: blending\r\n");
}

TEST_F(PostFixture, RecolorizeBlendsOneFlatColourPerCellForOneAction)
{
    const Bitmap24 source = MakeGradient(40, 32);
    TakeResultOver(source);
    engine.PostEnhancement(PostAction::Recolorize);

    // Each 4 x 4 cell takes the colour of one of its pixels, its top-left one.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 40; ++x) {
            const Rgb8 cell = source.Pixel(x / 4 * 4, y / 4 * 4);
            const auto mix = [](int s, int r) { return std::uint8_t((s * 12 + r * 88) / 100); };
            ASSERT_EQ(
                engine.PostResult.Pixel(x, y),
                (Rgb8{mix(cell.r, kResult.r), mix(cell.g, kResult.g), mix(cell.b, kResult.b)}))
                << x << ", " << y;
        }
    EXPECT_EQ(engine.RunLog.size(), 1u); // recolorizing adds no line

    // The flat colours last one action: a re-blend afterwards uses the source itself.
    engine.PostResult = Bitmap24(40, 32, kResult);
    engine.PostEnhancement(PostAction::Reblend);
    EXPECT_EQ(engine.PostResult.Pixel(1, 1).r, (source.Pixel(1, 1).r * 12 + 100 * 88) / 100);
}

TEST_F(PostFixture, AntiAliasSmoothsTheWholePostResult)
{
    const Bitmap24 picture = MakeGradient(40, 32);
    engine.PostResult = picture;
    engine.PostEnhancement(PostAction::AntiAlias);
    Bitmap24 want = picture;
    SmoothRect(want, 1, 1, 38, 30);
    EXPECT_EQ(engine.PostResult, want);
    EXPECT_EQ(engine.RunLog.back(), "Post-process: anti-aliasing");

    // A bright dot on grey 100, smoothed in place row by row, each pixel from its
    // four edge neighbours, those above and left already smoothed: (5, 4) and (4, 5)
    // see the dot, (100 x 3 + 200) >> 2 = 125; the dot sees them, (125 x 2 + 200) >> 2
    // = 112; (6, 4) = (125 + 300) >> 2 = 106, (6, 5) = (106 + 112 + 200) >> 2 = 104.
    engine.PostResult = Bitmap24(12, 12, Rgb8{100, 100, 100});
    engine.PostResult.SetPixel(5, 5, Rgb8{200, 200, 200});
    engine.PostEnhancement(PostAction::AntiAlias);
    for (const auto& [x, y, v] :
         {std::tuple{5, 4, 125}, {4, 5, 125}, {5, 5, 112}, {6, 4, 106}, {6, 5, 104}, {0, 0, 100}})
        EXPECT_EQ(engine.PostResult.Pixel(x, y).r, v) << x << "," << y;
}

TEST_F(PostFixture, ActionsWaitForPreviewsAndRuns)
{
    const struct {
        const char* name;
        std::uint8_t previewMode;
        bool busy;
        bool noResult;
    } cases[] = {
        {"preview run", 1, false, false},
        {"restoring after a preview", 2, false, false},
        {"run in progress", 0, true, false},
        {"no result yet", 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.PreviewMode = c.previewMode;
        engine.EngineBusy = c.busy;
        engine.PostResult = c.noResult ? Bitmap24() : Bitmap24(40, 32, kResult);
        const Bitmap24 before = engine.PostResult;
        engine.PostEnhancement(PostAction::Reblend);
        engine.FiltersMouse(FilterStep::PostLighten, 0);
        EXPECT_EQ(engine.PostResult, before);
        EXPECT_EQ(engine.RunLog.size(), 1u);
        EXPECT_TRUE(host.pictures.empty());
        EXPECT_FALSE(FileExists(LogFile()));
    }
}

TEST_F(PostFixture, AutosaveWritesThePostResultAndReportsAFolderItCannotWrite)
{
    host.options.autosave = true;
    engine.PostEnhancement(PostAction::Refresh);
    Bitmap24 saved;
    EXPECT_TRUE(LoadAnyFile(PostResultFile(), saved).Loaded());
    EXPECT_EQ(saved.Width(), 40);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(ReadFile(LogFile()), "Quorvex finished: 12:00:00\r\n");

    // A result folder that is a file: both files are refused with a warning each.
    std::ofstream(folder.File("taken")) << "x";
    engine.ResultFolder = folder.File("taken");
    engine.PostEnhancement(PostAction::AntiAlias);
    ASSERT_EQ(host.warnings.size(), 2u);
    EXPECT_NE(host.warnings[0].find("Harbour (Post-Process Result).jpg"), std::string::npos);
    EXPECT_NE(host.warnings[1].find("Harbour.log"), std::string::npos);
    EXPECT_EQ(engine.RunLog.back(), "Post-process: anti-aliasing");
}

TEST_F(PostFixture, PostStepsFilterTheResultAndTheirPreviewTile)
{
    // Fixtures of two colours p = {200, 100, 30} and q = {10, 60, 250}; every expected
    // value is the filter's formula worked by hand on them.
    host.options.sharpenStrength = 1; // sharpen alpha 1.1 (weights 72090, 1311), blur amount 1
    host.options.postContrastStrength = 5;
    host.options.postLightenStrength = 6;
    host.options.postSaturationStrength = 7;
    const Rgb8 p{200, 100, 30}, q{10, 60, 250};
    Bitmap24 halves(32, 32, q); // p on the left half, q on the right
    FillRect(halves, {0, 0, 16, 32}, p);
    Bitmap24 dot(32, 32, q); // one p pixel inside a frame of q
    dot.SetPixel(1, 1, p);
    Bitmap24 edge(32, 32, q); // p on the top half, q on the bottom
    FillRect(edge, {0, 0, 32, 16}, p);
    struct Pixel {
        int x, y;
        Rgb8 want;
    };
    const struct {
        FilterStep control;
        int position;
        Bitmap24 Engine::*preview;
        Control image;
        const char* line;
        const Bitmap24& fixture;
        std::vector<Pixel> pixels;
    } cases[] = {
        // c + (255 - c) x 60 div 255
        {FilterStep::PostLighten,
         0,
         &Engine::LightenPreview,
         Control::PostLightenPreview,
         "Post-process: lighten",
         halves,
         {{0, 0, {212, 136, 82}}, {31, 31, {67, 105, 251}}}},
        // c - c x 60 div 255
        {FilterStep::PostLighten,
         -1,
         &Engine::LightenPreview,
         Control::PostLightenPreview,
         "Post-process: darken",
         halves,
         {{0, 0, {153, 77, 23}}, {31, 31, {8, 46, 192}}}},
        // grey + (c - grey) x 325 div 255, grey 110 and 106, clamped
        {FilterStep::PostSaturation,
         0,
         &Engine::SaturationPreview,
         Control::PostSaturationPreview,
         "Post-process: saturate",
         halves,
         {{0, 0, {224, 98, 9}}, {31, 31, {0, 48, 255}}}},
        // the same with 185
        {FilterStep::PostSaturation,
         -1,
         &Engine::SaturationPreview,
         Control::PostSaturationPreview,
         "Post-process: de-saturate",
         halves,
         {{0, 0, {175, 103, 52}}, {31, 31, {37, 73, 210}}}},
        // away from 127 by |127 - c| x 50 div 255, clamped
        {FilterStep::PostContrast,
         0,
         &Engine::ContrastPreview,
         Control::PostContrastPreview,
         "Post-process: increase contrast",
         halves,
         {{0, 0, {214, 95, 11}}, {31, 31, {0, 47, 255}}}},
        // towards 127 by the same
        {FilterStep::PostContrast,
         -1,
         &Engine::ContrastPreview,
         Control::PostContrastPreview,
         "Post-process: decrease contrast",
         halves,
         {{0, 0, {186, 105, 49}}, {31, 31, {32, 73, 226}}}},
        // ((72090 x c + 32767) >> 16) - ((1311 x (c + 4 q) + 32767) >> 16); frame kept
        {FilterStep::PostSharpen,
         0,
         &Engine::SharpenPreview,
         Control::PostSharpenPreview,
         "Post-process: sharpen",
         dot,
         {{1, 1, {215, 103, 12}}, {0, 0, q}}},
        // Two passes of the diagonal blur over the edge: rows 15 and 16 meet halfway.
        {FilterStep::PostSharpen,
         -1,
         &Engine::SharpenPreview,
         Control::PostSharpenPreview,
         "Post-process: Un-sharpen",
         edge,
         {{10, 13, p}, {10, 15, {104, 80, 140}}, {10, 16, {68, 72, 181}}, {10, 18, {29, 64, 225}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DeleteFile(folder.File("Step.log")); // each case is a session of its own
        RecordingHost stepHost;
        stepHost.options = host.options;
        Engine stepEngine(stepHost);
        stepEngine.ResultFolder = folder.Path();
        stepEngine.LogBaseName = "Step";
        stepEngine.PostResult = c.fixture;
        stepEngine.*c.preview = c.fixture;
        stepEngine.FiltersMouse(c.control, c.position);

        const Bitmap24& tile = stepHost.pictures[c.image];
        ASSERT_EQ(tile.Width(), 32);
        for (const Pixel& pixel : c.pixels) {
            EXPECT_EQ(stepEngine.PostResult.Pixel(pixel.x, pixel.y), pixel.want)
                << pixel.x << "," << pixel.y;
            EXPECT_EQ(tile.Pixel(pixel.x, pixel.y), pixel.want) << pixel.x << "," << pixel.y;
        }
        EXPECT_EQ(stepEngine.*c.preview, tile);
        EXPECT_EQ(stepEngine.RunLog, std::vector<std::string>{c.line});
        EXPECT_EQ(stepHost.pictures[Control::ViewerPicture], stepEngine.PostResult); // refreshed
        EXPECT_EQ(ReadFile(folder.File("Step.log")), std::string(c.line) + "\r\n");
    }
}

TEST_F(PostFixture, ShadowSteppersMoveTheOffsets)
{
    engine.FiltersMouse(FilterStep::ShadowX, 0);
    EXPECT_EQ(engine.ShadowOffsetX, 6);
    EXPECT_EQ(host.labels[Control::ShadowX], "Left/Right       6");
    engine.FiltersMouse(FilterStep::ShadowX, 0); // below the remembered 1: down
    EXPECT_EQ(engine.ShadowOffsetX, 5);

    engine.FiltersMouse(FilterStep::ShadowY, 0); // up moves the shadow up
    EXPECT_EQ(engine.ShadowOffsetY, 4);
    EXPECT_EQ(host.labels[Control::ShadowY], "Up/Down       -4");
    engine.FiltersMouse(FilterStep::ShadowY, -5);
    EXPECT_EQ(engine.ShadowOffsetY, 5);
    EXPECT_EQ(host.labels[Control::ShadowY], "Up/Down       -5");
    EXPECT_TRUE(engine.RunLog.size() == 1u && host.pictures.empty());
}

TEST_F(PostFixture, APostStepOnPixelsSharedWithTheResultChangesThePostResultAlone)
{
    // A run leaves the post result sharing the result's pixels; sharpening works in
    // place, each row read after the rows above it were sharpened.
    host.options.sharpenStrength = 5; // alpha 1.5
    const Bitmap24 noise = MakeNoise(40, 32);
    engine.ResultBitmap = noise;
    engine.PostResult = engine.ResultBitmap;
    Bitmap24 expected = noise;
    expected.Detach();
    ASSERT_EQ(Sharpen(expected, expected, 1.5f), "");
    engine.FiltersMouse(FilterStep::PostSharpen, 0);
    EXPECT_EQ(engine.PostResult, expected);
    EXPECT_EQ(engine.ResultBitmap, MakeNoise(40, 32));
}

TEST_F(PostFixture, ResetStartsAgainFromTheResult)
{
    engine.PostResult = MakeGradient(40, 32);
    engine.LightenPreview = Bitmap24(32, 32, {1, 2, 3});
    engine.ResetPostProcesses();
    EXPECT_EQ(engine.PostResult, engine.ResultBitmap);
    EXPECT_EQ(engine.LightenPreview, engine.PostPreviewPicture);
    EXPECT_EQ(host.pictures[Control::PostLightenPreview], engine.PostPreviewPicture);
    EXPECT_EQ(engine.RunLog.back(), "Post-processes have reset");
    EXPECT_EQ(host.pictures[Control::ViewerPicture], engine.ResultBitmap);

    // A post result of another width is no post result of this result: kept.
    const Bitmap24 other = MakeGradient(12, 32);
    engine.PostResult = other;
    engine.ResetPostProcesses();
    EXPECT_EQ(engine.PostResult, other);
}

TEST_F(PostFixture, EditMosaicOpensTheCellEditorAtTheChosenSize)
{
    const struct {
        int index, width, height;
    } cases[] = {{0, 320, 240}, {3, 1024, 768}, {5, 1280, 960}, {-1, 320, 240}, {9, 1280, 960}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        host.options.editWindowSizeIndex = c.index;
        engine.EditMosaic();
        EXPECT_EQ(host.cellEditor.width, c.width);
        EXPECT_EQ(host.cellEditor.height, c.height);
        EXPECT_EQ(host.cellEditor.result, engine.ResultBitmap);
    }
}

TEST(SaveRunLog, WritesCrLfLinesAndNamesTheFileItCannotWrite)
{
    TempFolder folder;
    RunLogFiles files;
    const std::string path = FileInFolder(folder.Path(), "Run.log");
    EXPECT_EQ(path, folder.File("Run.log"));
    EXPECT_EQ(files.Save({"first", "", "third"}, path), "");
    EXPECT_EQ(ReadFile(path), "first\r\n\r\nthird\r\n");

    const std::string blocked = folder.File("missing/Run.log");
    EXPECT_NE(files.Save({"x"}, blocked).find(blocked), std::string::npos);
    EXPECT_NE(files.Save({"x"}, FileInFolder("", "Run.log")), "");
    EXPECT_EQ(FileInFolder("/results", "Run.log"), "/results/Run.log");
}

} // namespace
