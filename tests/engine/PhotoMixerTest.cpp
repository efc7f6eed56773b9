// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "modes/PhotoMixing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

namespace {

constexpr Rgb8 kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlue{0, 0, 255};

bool Near(Rgb8 a, Rgb8 b)
{
    return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

struct MixerFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override { engine.ResultFolder = folder.File("Results"); }
    std::string SavePicture(const std::string& name, const Bitmap24& picture)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(SaveBmp(picture, path), "");
        return path;
    }
    std::string MixFile() const { return folder.File("Results/Photo-Mix.jpg"); }
    /// Loads `file` as the right picture `times` times and selects `left` on the left.
    void LoadRight(const std::string& file, int times, const std::string& left)
    {
        host.options.mixRightFile = file;
        for (int i = 0; i < times; ++i)
            engine.MixFileRead(MixSender::RightList);
        host.options.mixLeftFile = left;
    }
};

// Each case sets the options that DefineMixer reads (shape, divisions, ratio) and the division
// counts, sizes and black cells it should produce on a 60 x 40 thumbnail.
TEST_F(MixerFixture, PatternFollowsShapeDivisionsAndRatio)
{
    using Oracle = std::function<bool(int x, int y)>; // true where the pattern is black
    // In these rows a division's size is the side divided by one less than the count, with one
    // pixel added when that many divisions fall short of the side. For example, 60 / (4 - 1) = 20
    // and 40 / (4 - 1) = 13. A side without bars gets one division a pixel longer than the
    // picture, as 41 and 61 show.
    const struct {
        const char* name;
        int shape, divisions, ratio;
        int nx, ny, wx, wy;
        Oracle black;
    } cases[] = {
        {"vertical bars", 0, 4, 0, 4, 0, 20, 41, [](int x, int) { return x / 20 % 2 == 0; }},
        // 60 / 24 = 2 leaves 25 bars short of the width: one pixel more each.
        {"many vertical bars", 0, 25, 0, 25, 0, 3, 41, [](int x, int) { return x / 3 % 2 == 0; }},
        {"horizontal bars", 1, 4, 0, 0, 4, 61, 13, [](int, int y) { return y / 13 % 2 == 0; }},
        {"square checkerboard", 2, 4, 0, 4, 4, 20, 13,
         [](int x, int y) { return (x / 20 + y / 13) % 2 == 0; }},
        {"portrait checkerboard", 2, 4, -2, 8, 4, 8, 13,
         [](int x, int y) { return (x / 8 + y / 13) % 2 == 0; }},
        {"landscape checkerboard", 2, 4, 2, 4, 8, 20, 5,
         [](int x, int y) { return (x / 20 + y / 5) % 2 == 0; }},
    };
    // DefineMixer takes the pattern size from the left thumbnail, so it is set once here for every
    // case.
    engine.MixLeftThumbnail = Bitmap24(60, 40);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.mixShape = c.shape;
        host.options.mixDivisions = c.divisions;
        host.options.mixRatio = c.ratio;
        // DefineMixer is rerun for each case, so the checks below see only that case's options.
        engine.DefineMixer();
        EXPECT_EQ(engine.MixDivisionsAcross, c.nx);
        EXPECT_EQ(engine.MixDivisionsDown, c.ny);
        EXPECT_EQ(engine.MixDivisionWidth, c.wx);
        EXPECT_EQ(engine.MixDivisionHeight, c.wy);
        ASSERT_EQ(engine.MixPattern.Width(), 60);
        ASSERT_EQ(engine.MixPattern.Height(), 40);
        // The loop counts the mismatched pixels instead of expecting each one, so a broken pattern
        // gives one failure per case rather than thousands.
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                wrong += engine.MixPattern.Pixel(x, y) != (c.black(x, y) ? kBlack : kWhite);
        EXPECT_EQ(wrong, 0);
    }
}

// The mix takes the larger width and the larger height. Here that is 6 from the right picture and
// 3 from the left picture.
TEST(ReplaceMix, BlackTakesTheLeftPictureElsewhereTheRightOrWhite)
{
    const Bitmap24 left(4, 3, kRed), right(6, 2, kBlue);
    Bitmap24 pattern(4, 3);
    // Only these three pattern pixels are set black; every other pattern pixel is left as it was
    // built.
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {3, 2}})
        pattern.SetPixel(x, y, kBlack);
    const Bitmap24 mix = ReplaceMix(left, right, pattern);
    ASSERT_EQ(mix.Width(), 6);
    ASSERT_EQ(mix.Height(), 3);
    const struct {
        int x, y;
        Rgb8 want;
    } pixels[] = {{0, 0, kRed},  {1, 1, kRed},   {3, 2, kRed},  {1, 0, kBlue},
                  {5, 1, kBlue}, {0, 2, kWhite}, {4, 2, kWhite}};
    for (const auto& p : pixels) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(mix.Pixel(p.x, p.y), p.want);
    }
}

// Line i of a gradient carries red = first + i, along columns or rows.
Bitmap24 Gradient(int lines, bool columns, int first)
{
    // With columns the picture is `lines` wide and 2 tall; otherwise it is 2 wide and `lines`
    // tall.
    Bitmap24 picture(columns ? lines : 2, columns ? 2 : lines);
    for (int i = 0; i < lines; ++i)
        for (int k = 0; k < 2; ++k)
            picture.SetPixel(columns ? i : k, columns ? k : i, {std::uint8_t(first + i), 0, 0});
    return picture;
}

TEST(StretchMix, StripsAreOneLineWiderThanADivision)
{
    // A 12-line left and a 4-line right picture, 3 divisions of 4: strip i takes lines
    // 4(i - 1) .. 4i of each picture, copied line by line, left before right, so the
    // left strip's fifth line covers the right strip's first. The right picture ends
    // after its first strip. -1 is white.
    const std::vector<int> want{0, 1, 2, 3, 4, 101, 102, 103, 4, 5, 6, 7, 8, -1, -1, -1};
    // Both directions share the same expectations, so strips along columns and along rows must be
    // built alike.
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "by columns" : "by rows");
        const Bitmap24 mix =
            StretchMix(Gradient(12, columns, 0), Gradient(4, columns, 100), columns, 3, 4);
        ASSERT_EQ(columns ? mix.Width() : mix.Height(), 16);
        ASSERT_EQ(columns ? mix.Height() : mix.Width(), 2);
        for (int i = 0; i < 16; ++i) {
            const Rgb8 got = columns ? mix.Pixel(i, 1) : mix.Pixel(1, i);
            const Rgb8 expected = want[i] < 0 ? kWhite : Rgb8{std::uint8_t(want[i]), 0, 0};
            EXPECT_EQ(got, expected) << "line " << i;
        }
    }
}

TEST_F(MixerFixture, LoadingShowsTheThumbnailSizeAndWarnsOfDifferentSizes)
{
    // A 300 x 200 picture has a ratio of 1.5. Its thumbnail fits the wider side into 151 and takes
    // the height from the ratio.
    host.options.mixLeftFile = SavePicture("wide.bmp", Bitmap24(300, 200, kRed));
    engine.MixFileRead(MixSender::LeftList);
    EXPECT_EQ(engine.MixPicturesLoaded, 1);
    EXPECT_EQ(engine.MixLeftThumbnail.Width(), 151);
    EXPECT_EQ(engine.MixLeftThumbnail.Height(), 100); // Trunc(151 / 1.5)
    EXPECT_EQ(host.pictures[Control::MixLeftThumbnail].Pixel(150, 99), kRed);
    EXPECT_EQ(host.labels[Control::MixLeftSize], "300 x 200 pix");
    EXPECT_FALSE(host.pictures.contains(Control::MixPreview)); // one picture: no preview yet

    host.options.mixRightFile = SavePicture("tall.bmp", Bitmap24(100, 200, kBlue));
    engine.MixFileRead(MixSender::RightList);
    // The right picture is 100 x 200, with a ratio of 0.5. Its taller side gets 151, and its width
    // is 151 x 0.5 truncated.
    EXPECT_EQ(engine.MixRightThumbnail.Width(), 75); // Trunc(151 * 0.5)
    EXPECT_EQ(engine.MixRightThumbnail.Height(), 151);
    EXPECT_TRUE(host.visible[Control::MixSizeWarning]);
    // Horizontal bars by replacement: the first bar is left, the second right.
    const Bitmap24& preview = host.pictures[Control::MixPreview];
    ASSERT_EQ(preview.Width(), 151);
    EXPECT_EQ(preview.Pixel(10, 0), kRed);
    // Row MixDivisionHeight is the first row of the second bar.
    EXPECT_EQ(preview.Pixel(10, engine.MixDivisionHeight), kBlue);

    // A right picture of the same 300 x 200 size as the left one hides the warning again.
    host.options.mixRightFile = SavePicture("same.bmp", Bitmap24(300, 200, kBlue));
    engine.MixFileRead(MixSender::RightList);
    EXPECT_FALSE(host.visible[Control::MixSizeWarning]);
}

TEST_F(MixerFixture, AButtonAddsThePictureToBothListsAndKeepsTheOtherSide)
{
    host.comboItems[Control::MixLeftFile] =
        host.comboItems[Control::MixRightFile] = {"a.bmp", "b.bmp"};
    host.SetComboIndex(Control::MixLeftFile, 0);
    host.SetComboIndex(Control::MixRightFile, 1);
    // host.chosenFiles is still empty here, so the file dialog comes back with nothing.
    engine.MixFileRead(MixSender::RightButton); // cancelled: nothing happens
    EXPECT_EQ(host.comboItems[Control::MixRightFile].size(), 2u);

    const std::string chosen = SavePicture("chosen.bmp", Bitmap24(20, 20));
    host.chosenFiles.push_back(chosen);
    // The queued file is returned as the dialog's choice. It is appended to both lists, it becomes
    // the right picture, and it counts as one load.
    engine.MixFileRead(MixSender::RightButton);
    EXPECT_EQ(host.comboItems[Control::MixLeftFile].back(), chosen);
    EXPECT_EQ(host.comboItems[Control::MixRightFile].back(), chosen);
    EXPECT_EQ(host.options.mixRightFile, chosen);
    EXPECT_EQ(host.options.mixLeftFile, "a.bmp");
    EXPECT_EQ(engine.MixPicturesLoaded, 1);
}

TEST_F(MixerFixture, UnreadablePicturesLoadNothing)
{
    const std::string damaged = folder.File("damaged.jpg");
    // The file carries a .jpg name, but its contents cannot be read as a picture.
    std::ofstream(damaged) << "\xFF\xD8 not really";
    host.options.mixLeftFile = damaged;
    engine.MixFileRead(MixSender::LeftList);
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("damaged.jpg"), std::string::npos);

    // A missing file, such as an empty history entry, passes without a word.
    host.options.mixLeftFile = "";
    engine.MixFileRead(MixSender::LeftList);
    host.options.mixLeftFile = folder.File("gone.bmp");
    engine.MixFileRead(MixSender::LeftList);
    EXPECT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(engine.MixPicturesLoaded, 0);
    // After the failed and skipped loads the left thumbnail is still the blank 151 x 151 picture.
    EXPECT_EQ(engine.MixLeftThumbnail, Bitmap24(151, 151));
}

TEST_F(MixerFixture, MixNeedsTwoLoadsEvenOfOneSide)
{
    const std::string red = SavePicture("red.bmp", Bitmap24(40, 30, kRed));
    LoadRight(SavePicture("blue.bmp", Bitmap24(40, 30, kBlue)), 1, red);
    // Only one load has been made so far, so CreateMix does nothing: it sets no status and writes
    // no file.
    engine.CreateMix();
    EXPECT_TRUE(host.statuses.empty());
    EXPECT_FALSE(FileExists(MixFile()));

    // Loading the same right file again counts as the second load.
    LoadRight(host.options.mixRightFile, 1, red);
    ASSERT_EQ(engine.MixPicturesLoaded, 2);
    engine.CreateMix();
    EXPECT_EQ(host.statuses, (std::vector<std::string>{" Creating Photo-Mix...", " Ready"}));
    EXPECT_TRUE(host.warnings.empty());
    Bitmap24 saved;
    ASSERT_TRUE(LoadAnyFile(MixFile(), saved).Loaded());
    EXPECT_EQ(saved.Width(), 40);
    // The blank left thumbnail's bars of 25 rows in 151, stretched to 30 rows: 5 each.
    EXPECT_TRUE(Near(saved.Pixel(20, 2), kRed));  // first bar: left
    EXPECT_TRUE(Near(saved.Pixel(20, 7), kBlue)); // second bar: right
    EXPECT_FALSE(host.pictures[Control::MixResult].IsEmpty());
    // The progress gauge ends cleared to zero.
    EXPECT_EQ(host.gaugeWidths.back(), 0);
}

TEST_F(MixerFixture, FullSizeResultFollowsShapeAndType)
{
    const struct {
        const char* name;
        // radioSet is the value CreateMix is expected to put in the MixType radio group, or -1
        // when it should not touch it.
        int shape, type, width, height, radioSet;
    } cases[] = {
        {"replace keeps the larger size", 0, 0, 90, 60, -1},
        {"vertical stretch: side by side", 0, 1, 150, 60, -1},
        {"horizontal stretch: one above the other", 1, 1, 90, 100, -1},
        {"rectangles always replace", 2, 1, 90, 60, 0},
    };
    const std::string left = SavePicture("left.bmp", Bitmap24(90, 60, kRed));
    // The right picture is loaded twice, so the load count reaches the two that CreateMix needs.
    LoadRight(SavePicture("right.bmp", Bitmap24(60, 40, kBlue)), 2, left);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the recorded radio groups makes each case see only the change its own
        // MixTypeChange makes.
        host.radioGroups.clear();
        host.options.mixShape = c.shape;
        host.options.mixType = c.type;
        engine.MixTypeChange();
        EXPECT_EQ(host.radioGroups.contains(Control::MixType) ? host.radioGroups[Control::MixType]
                                                              : -1,
                  c.radioSet);
        engine.CreateMix();
        Bitmap24 saved;
        ASSERT_TRUE(LoadAnyFile(MixFile(), saved).Loaded());
        // A stretch puts whole pictures together. Side by side gives 90 + 60 = 150 wide, and one
        // above the other gives 60 + 40 = 100 tall. The other side takes the larger of the two.
        EXPECT_EQ(saved.Width(), c.width);
        EXPECT_EQ(saved.Height(), c.height);
    }
}

TEST_F(MixerFixture, DivisionsWiderThan255PixelsKeepTheirSize)
{
    const std::string left = SavePicture("left.bmp", Bitmap24(1200, 16, kRed));
    // Both pictures are 1200 wide, and with 3 divisions each division is 1200 / (3 - 1) = 600
    // pixels wide.
    LoadRight(SavePicture("right.bmp", Bitmap24(1200, 16, kBlue)), 2, left);
    host.options.mixShape = 0;
    host.options.mixType = 1;
    host.options.mixDivisions = 3;
    engine.MixPreview();
    engine.CreateMix();
    EXPECT_EQ(engine.MixDivisionWidth, 600);
    Bitmap24 saved;
    ASSERT_TRUE(LoadAnyFile(MixFile(), saved).Loaded());
    // A vertical stretch of two 1200-wide pictures is 2400 wide. The strips alternate every 600
    // columns, so the checks sample the middle of each strip.
    ASSERT_EQ(saved.Width(), 2400);
    for (auto [x, want] : {std::pair{300, kRed}, {900, kBlue}, {1500, kRed}, {2100, kBlue}})
        EXPECT_TRUE(Near(saved.Pixel(x, 8), want)) << "column " << x;
}

TEST_F(MixerFixture, MixRefusesWhatItCannotReadOrWrite)
{
    const std::string red = SavePicture("red.bmp", Bitmap24(40, 30, kRed));
    // Results under blocker.bmp cannot be a folder, because blocker.bmp is a file.
    const std::string blocker = SavePicture("blocker.bmp", Bitmap24(2, 2));
    const struct {
        const char* name;
        std::string left, right, resultFolder, warning;
    } cases[] = {
        {"missing right picture", red, folder.File("gone.bmp"), folder.File("Results"), "gone.bmp"},
        {"no left picture chosen", "", red, folder.File("Results"), "Choose a left"},
        {"result folder under a file", red, red, blocker + "/Results", "Photo-Mix.jpg"},
        {"no result folder", red, red, "", "no result folder"},
    };
    // Two loads are made before the loop, so only each case's file names and folder decide whether
    // the mix fails.
    LoadRight(red, 2, red);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        host.options.mixLeftFile = c.left;
        host.options.mixRightFile = c.right;
        engine.ResultFolder = c.resultFolder;
        engine.CreateMix();
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_NE(host.warnings[0].find(c.warning), std::string::npos) << host.warnings[0];
        EXPECT_FALSE(FileExists(MixFile()));
        // Even a refused mix ends by showing " Ready".
        EXPECT_EQ(host.statuses.back(), " Ready");
    }
}

} // namespace
