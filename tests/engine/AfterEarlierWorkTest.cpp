// SPDX-License-Identifier: GPL-3.0-or-later
// The cell editor, the paint board, the mixer and the post stage after earlier work:
// nothing a run, a preview or a library read left behind changes what they draw.
#include "OperationBench.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <utility>

namespace {

Rgb8 PictureColour(const Bench& b, int picture)
{
    Bitmap24 loaded;
    EXPECT_TRUE(LoadAnyFile(b.engine.CellFileNames[std::size_t(picture)], loaded).Loaded());
    return loaded.Pixel(0, 0);
}

TEST(CellEditorAfterARun, AReplacedCellOfTheFirstColumnIsDrawn)
{
    Bench b;
    b.Create(b.Defaults());
    const Engine::GridPitch pitch = b.engine.CellPitch();
    for (const int row : {1, 2}) {
        SCOPED_TRACE(row);
        const auto located = b.engine.LocateCell(pitch.across / 2, (row - 1) * pitch.down + 1);
        ASSERT_TRUE(located);
        ASSERT_EQ(located->column, 1);
        const int replacement = located->picture % 6 + 1;
        EXPECT_EQ(b.engine.ReplaceCell(*located, replacement, false), 1);
        const Rgb8 want = PictureColour(b, replacement);
        // The result, the post stage's copy of it (saved by the next post action) and
        // the editor's picture all show the new picture.
        EXPECT_EQ(b.CellMiddle(b.engine.ResultBitmap, 1, row), want);
        EXPECT_EQ(b.CellMiddle(b.engine.PostResult, 1, row), want);
        EXPECT_EQ(b.CellMiddle(b.host.cellEditor.result, 1, row), want);
    }
}

TEST(CellEditorAfterARun, APatternResultIsRedrawnWithTheLayoutItWasDrawnWith)
{
    Bench b;
    MosaicOptions options = b.Defaults();
    options.patternOn = true;
    b.Create(options);
    const Bitmap24 drawn = b.engine.ResultBitmap;
    const Engine::GridPitch pitch = b.engine.CellPitch();
    const auto located = b.engine.LocateCell(pitch.across + 1, pitch.down + 1);
    ASSERT_TRUE(located);
    // The cell takes the picture it has: the redrawn result is the one drawn by the run.
    EXPECT_EQ(b.engine.ReplaceCell(*located, located->picture, false), 1);
    EXPECT_TRUE(b.engine.ResultBitmap == drawn);
}

TEST(PaintBoardAfterARun, PaintsAPatternAsOnAFreshEngine)
{
    constexpr std::uint32_t kSeed = 5;
    Bench fresh;
    SetRandomSeed(kSeed);
    fresh.PaintPattern();
    // The first cell of the first column is painted on the white canvas.
    ASSERT_EQ(fresh.engine.PaintCellState[1], 1);
    ASSERT_NE(
        fresh.host.board.Pixel(fresh.engine.CellOriginX[1] + 1, fresh.engine.CellOriginY[1] + 1),
        (Rgb8{255, 255, 255}));
    const std::pair<const char*, void (*)(Bench&)> earlier[] = {
        {"a run", [](Bench& b) { b.Create(b.Defaults()); }},
        {"a run of three parts", [](Bench& b) { b.CreateInThreeParts(); }},
        {"a run of three parts out of memory in its second",
         [](Bench& b) {
             b.host.onPump = [&b] {
                 if (b.engine.CurrentPart == 2)
                     throw std::bad_alloc();
             };
             b.CreateInThreeParts();
             b.host.onPump = nullptr;
             ASSERT_EQ(b.host.warnings.size(), 1u);
         }},
    };
    for (const auto& [name, work] : earlier) {
        SCOPED_TRACE(name);
        Bench b;
        work(b);
        SetRandomSeed(kSeed);
        b.PaintPattern();
        EXPECT_TRUE(b.host.board == fresh.host.board);
    }
}

// A split run of three parts blending its source, with the options of `setUp`; what a
// re-blend and then a recolorize of its post result make, after `between`: the post
// result and the post-process file each one autosaves.
std::vector<std::pair<Bitmap24, std::string>> PostActionsAfterASplitRun(void (*setUp)(Bench&),
                                                                        void (*between)(Bench&))
{
    Bench b;
    setUp(b);
    b.CreateInThreeParts(b.host.options);
    EXPECT_EQ(b.engine.PartCount, 3);
    between(b);
    std::vector<std::pair<Bitmap24, std::string>> made;
    for (const PostAction action : {PostAction::Reblend, PostAction::Recolorize}) {
        b.engine.PostEnhancement(action);
        std::ifstream file(b.root.File("Results/Harbour (Post-Process Result).jpg"),
                           std::ios::binary);
        made.emplace_back(b.engine.PostResult, std::string(std::istreambuf_iterator<char>(file),
                                                           std::istreambuf_iterator<char>()));
    }
    return made;
}

// Runs `b` with its options at 200 dpi (4 parts over a limit of 1 MB), calling `onPump`
// whenever it pumps messages; then goes back to the options of before.
void SplitRunOfFourParts(Bench& b, std::function<void()> onPump = {})
{
    const MosaicOptions options = b.host.options;
    b.host.options.densityIndex = 6;
    b.host.onPump = std::move(onPump);
    b.engine.StartProcess(StartButton::Create);
    EXPECT_EQ(b.engine.PartCount, 4);
    b.host.onPump = nullptr;
    b.host.options = options;
}

// After a split run the post stage holds its last part. Whatever other work comes
// between, a re-blend and a recolorize blend that part's own strip of the source (on a
// coloured canvas, through its strip of the source mask) and autosave the same picture
// as right after the run.
TEST(PostStageAfterASplitRun, BlendsAndSavesAsRightAfterTheRun)
{
    const std::pair<const char*, void (*)(Bench&)> setUps[] = {
        {"blend on a coloured canvas, blurred",
         [](Bench& b) {
             b.host.options.blend = true;
             b.host.options.coloredCanvas = true;
             b.host.options.alwaysBlur = true;
             b.host.options.blurAmount = 2;
             b.engine.CanvasColor = Rgb8{0, 200, 0};
         }},
        {"source mask as alpha, over a lightened source",
         [](Bench& b) {
             // The source matches the library's colours: lightened, it differs from them.
             b.engine.PrefilterSequence[0] = 2;
             b.engine.PrefilterCount = 1;
             Bitmap24 mask(40, 10, Rgb8{255, 255, 255});
             FillRect(mask, {20, 0, 40, 10}, Rgb8{0, 0, 0});
             FillRect(mask, {30, 5, 40, 10}, Rgb8{128, 128, 128});
             EXPECT_EQ(SaveBmp(mask, b.root.File("Masks/s_Half.bmp")), "");
             b.engine.SourceMaskPicture = mask;
             b.host.options.useAsAlpha = true;
             b.host.options.sourceMaskIndex = 1;
             b.host.options.sourceMaskName = "s_Half";
         }},
    };
    const std::pair<const char*, void (*)(Bench&)> between[] = {
        {"a preview", [](Bench& b) { b.engine.ShowPreview(true); }},
        {"the paint board's colour map",
         [](Bench& b) {
             b.engine.StartPaintbrush();
             b.engine.MapTheColors();
         }},
        {"a run cancelled at its start",
         [](Bench& b) {
             b.engine.SplitLimitMegabytes = 45;
             b.host.onPump = [&b] {
                 if (!b.engine.AbortRequested)
                     b.engine.StartProcess(StartButton::Create);
             };
             b.engine.StartProcess(StartButton::Create);
             b.host.onPump = nullptr;
             b.engine.SplitLimitMegabytes = 1;
         }},
        {"a split run failing at its first save",
         [](Bench& b) {
             // A folder in the way of the first file the run writes.
             b.engine.BeforePrintFileOperation = [](std::string_view what, const std::string& path) {
                 if (what == "write")
                     ForceDirectories(path);
             };
             SplitRunOfFourParts(b);
             b.engine.BeforePrintFileOperation = nullptr;
             EXPECT_FALSE(b.host.warnings.empty());
         }},
        {"a split run whose files cannot take their names",
         [](Bench& b) {
             ForceDirectories(b.root.File("Results/Harbour (Result 4).jpg"));
             SplitRunOfFourParts(b);
             EXPECT_FALSE(b.host.warnings.empty());
             EXPECT_TRUE(b.engine.SavedPrintFiles.empty());
         }},
        {"a split run cancelled at its last save",
         [](Bench& b) {
             SplitRunOfFourParts(b, [&b] {
                 if (b.engine.PartCount == 4 && b.engine.CurrentPart == 4 &&
                     b.host.statuses.back() == " Saving results..." && !b.engine.AbortRequested)
                     b.engine.StartProcess(StartButton::Create);
             });
         }},
    };
    for (const auto& [setting, setUp] : setUps) {
        SCOPED_TRACE(setting);
        const auto rightAfter = PostActionsAfterASplitRun(setUp, [](Bench&) {});
        for (const auto& [work, doWork] : between) {
            SCOPED_TRACE(work);
            const auto after = PostActionsAfterASplitRun(setUp, doWork);
            for (std::size_t action = 0; action < after.size(); ++action) {
                SCOPED_TRACE(action == 0 ? "re-blend" : "recolorize");
                EXPECT_TRUE(after[action].first == rightAfter[action].first);
                EXPECT_TRUE(after[action].second == rightAfter[action].second);
            }
        }
    }
}

TEST(MixerAfterAnEmptyLibrary, TheReadLeavesNoStopRequestAndTheMixIsMade)
{
    for (const bool pixelComparison : {false, true}) {
        SCOPED_TRACE(pixelComparison ? "indexed" : "analysed");
        Bench b;
        b.host.options.pixelComparison = pixelComparison;
        b.host.SelectLibrary(Bench::kEmpty);
        b.engine.DatabaseRead();
        EXPECT_EQ(b.host.warnings, std::vector<std::string>{"Library is empty"});
        EXPECT_FALSE(b.engine.AbortRequested);

        b.host.options = b.Defaults();
        b.engine.MixFileRead(MixSender::LeftList);
        b.engine.MixFileRead(MixSender::RightList);
        b.engine.CreateMix();
        EXPECT_TRUE(FileExists(b.root.File("Results/Photo-Mix.jpg")));
    }
}

} // namespace
