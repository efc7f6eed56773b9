// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "MatchingTestLibrary.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The colour the tests expect beside and below the sheet and inside empty tiles.
const Rgb8 kButtonFace{240, 240, 240};
const Rgb8 kBlack{0, 0, 0};
// Sorted by red, as the analysis leaves a library.
const std::vector<Rgb8> kLibrary{{30, 60, 90}, {120, 40, 40}, {220, 200, 10}};

// Each test gets a fresh temporary folder, host and engine. The engine reads its options from the
// host and reports pictures, warnings and statuses back to it.
struct SimilaritySearch : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        // The masks folder is the temporary folder, where SaveMask writes m_Test.bmp.
        engine.MasksFolder = folder.Path();
        host.options.quality = 0; // rank the whole library
        host.options.gridBoxWidth = 420;
        host.options.gridBoxHeight = 300;
        SetLibrary(engine, kLibrary, folder.Path());
        SaveLibraryPictures(engine, kLibrary);
        engine.LibraryDirty = false;
    }
    // An ASSERT failure here only returns from this helper, and the calling test goes on.
    void SaveMask(Rgb8 colour)
    {
        ASSERT_EQ(SaveBmp(Bitmap24(10, 10, colour), folder.File("m_Test.bmp")), "");
        host.options.alphaMaskName = "m_Test";
    }
};

// City-block distance: black to the button face is 240 x 3 = 720.
int Distance(Rgb8 a, Rgb8 b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Whether text of colour `ink` was drawn in `box` over a tile of colour `tile`: some
// pixel lies nearer the ink than halfway from the tile.
bool HasInk(const Bitmap24& sheet, const PixelRect& box, Rgb8 tile, Rgb8 ink)
{
    // The box is half-open. Example: tile {30, 60, 90} and black ink are 180 apart, so a pixel
    // counts as ink when it lies within 89 of black.
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (2 * Distance(sheet.Pixel(x, y), ink) < Distance(tile, ink))
                return true;
    return false;
}

// The pixels checked place tiles 50 pixels apart, with tile 4 starting at x = 150 and tile 35
// ending at (349, 249). That makes a 7 x 5 grid of 350 x 250 pixels inside the 420 x 300 picture.
TEST_F(SimilaritySearch, ProbeOfThreePicturesTakesTheFirstAndLeavesTheRestEmpty)
{
    engine.SearchSimilar(SimilarityCaller::Probe);
    ASSERT_TRUE(host.warnings.empty());
    EXPECT_EQ(host.pictures[Control::MatchProbe], Bitmap24(48, 48, kLibrary[0]));
    // Candidate arrays are read from 1. Index 0 at position 4 marks a tile with no picture.
    EXPECT_EQ(engine.CandidateIndices[1], 1);
    EXPECT_EQ(engine.CandidateScores[1], 0);
    EXPECT_EQ(engine.CandidateIndices[4], 0);

    const Bitmap24& sheet = host.pictures[Control::ResultThumbnail];
    ASSERT_EQ(sheet.Width(), 420);
    ASSERT_EQ(sheet.Height(), 300);
    EXPECT_EQ(sheet.Pixel(45, 25), kLibrary[0]);   // tile 1: the probe itself
    EXPECT_EQ(sheet.Pixel(150, 0), kBlack);        // tile 4: an empty framed tile
    EXPECT_EQ(sheet.Pixel(175, 25), kButtonFace);  //
    EXPECT_EQ(sheet.Pixel(349, 249), kBlack);      // tile 35's frame
    EXPECT_EQ(sheet.Pixel(10, 280), kButtonFace);  // below the sheet
    EXPECT_EQ(sheet.Pixel(400, 100), kButtonFace); // beside it
    EXPECT_EQ(host.statuses.back(), " Ready");
    EXPECT_EQ(host.gaugeWidths.back(), 0);
}

TEST_F(SimilaritySearch, EditorWritesInTheInverseOfTheTargetsColour)
{
    // Each ink is the opposite of the other case's. The probe's other ink is 255 minus the first
    // picture {30, 60, 90}, and the editor's ink is 255 minus target 2 {120, 40, 40}, which is
    // {135, 215, 215}.
    const struct {
        const char* name;
        SimilarityCaller caller;
        int target;
        Control control;
        Rgb8 ink, otherInk;
    } cases[] = {
        {"probe: the canvas's black",
         SimilarityCaller::Probe,
         1,
         Control::ResultThumbnail,
         kBlack,
         {225, 195, 165}},
        {"editor: 255 - the mean",
         SimilarityCaller::CellEditor,
         2,
         Control::ReplacementSheet,
         {135, 215, 215},
         kBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.SearchSimilar(c.caller, c.target);
        const Bitmap24& sheet = host.pictures[c.control];
        const Rgb8 tile = kLibrary[std::size_t(c.target - 1)];
        ASSERT_EQ(sheet.Pixel(45, 25), tile);
        // The boxes where the tile's number and name are drawn, given as left, top, right, bottom.
        const PixelRect number{5, 5, 20, 18}, name{5, 34, 45, 48};
        EXPECT_TRUE(HasInk(sheet, number, tile, c.ink));
        EXPECT_TRUE(HasInk(sheet, name, tile, c.ink));
        EXPECT_FALSE(HasInk(sheet, number, tile, c.otherInk));
    }
    EXPECT_EQ(host.pictures[Control::ReplacementSheet].Width(), 200);
    EXPECT_EQ(host.pictures[Control::ReplacementSheet].Height(), 400);
}

TEST_F(SimilaritySearch, EveryMethodRanksTheTargetFirst)
{
    // Method 0 turns both flags off; 1 and 2 each turn one on.
    for (const int method : {0, 1, 2}) {
        SCOPED_TRACE(method);
        host.options.colorImpression = method == 1;
        host.options.pixelComparison = method == 2;
        engine.SearchSimilar(SimilarityCaller::CellEditor, 2);
        EXPECT_EQ(engine.CandidateIndices[1], 2);
        EXPECT_EQ(engine.CandidateScores[1], 0);
        // Under every method, the second candidate must score strictly better than the third.
        EXPECT_LT(engine.CandidateScores[2], engine.CandidateScores[3]);
    }
    // Average colours: 90² + 20² + 50² to the first picture against 100² + 160² + 30².
    EXPECT_EQ(engine.CandidateIndices[2], 1);
}

TEST_F(SimilaritySearch, MaskBlendsEachTileWithTheFramedBackground)
{
    // A black mask shows the background: the button face inside and the black frame at the corner.
    // Grey mixes halfway: (120 + 240) / 2 = 180 and (40 + 240) / 2 = 140 inside, and 120 / 2 = 60
    // at the black corner.
    const struct {
        const char* name;
        Rgb8 mask;
        Rgb8 inside, corner;
    } cases[] = {
        {"white mask: the picture whole", {255, 255, 255}, kLibrary[1], kLibrary[1]},
        {"black mask: the framed background", kBlack, kButtonFace, kBlack},
        // a = Trunc(128 x 100 / 255.0) = 50: halfway between picture and background.
        {"grey mask: half and half", {128, 128, 128}, {180, 140, 140}, {60, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveMask(c.mask);
        engine.SearchSimilar(SimilarityCaller::CellEditor, 2);
        const Bitmap24& sheet = host.pictures[Control::ReplacementSheet];
        EXPECT_EQ(sheet.Pixel(45, 25), c.inside);
        EXPECT_EQ(sheet.Pixel(0, 0), c.corner);
    }
}

TEST_F(SimilaritySearch, TargetThatCannotBeReadGivesOneWarning)
{
    // Picture 3 loses its file, so target 3 names a picture that cannot be read. Targets 9 and -1
    // lie outside the three-picture library.
    std::remove(engine.CellFileNames[3].c_str());
    for (const int target : {3, 9, -1}) {
        SCOPED_TRACE(target);
        // Warnings and pictures are cleared each round, so each target must give exactly one
        // warning on its own.
        host.warnings.clear();
        host.pictures.clear();
        engine.SearchSimilar(SimilarityCaller::CellEditor, target);
        EXPECT_EQ(host.warnings, std::vector<std::string>{"Color checked processed with errors "
                                                          "(file not found).\r\nPlease check "
                                                          "your ini file"});
        EXPECT_TRUE(host.pictures.empty());
    }
}

TEST_F(SimilaritySearch, LibraryOfMissingPicturesIsRefusedAfterTheAnalysis)
{
    // All three library pictures are marked missing, which leaves no usable candidate.
    engine.PictureMissing[1] = engine.PictureMissing[2] = engine.PictureMissing[3] = true;
    engine.SearchSimilar(SimilarityCaller::CellEditor, 1);
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Library is empty"});
    EXPECT_TRUE(engine.AbortRequested);
    EXPECT_EQ(host.pictures.count(Control::ReplacementSheet), 0u);
}

} // namespace
