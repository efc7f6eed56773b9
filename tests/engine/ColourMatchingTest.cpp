// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "MatchingTestLibrary.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "matching/ColourScores.h"
#include "matching/PatchSampling.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <functional>
#include <numeric>
#include <set>

namespace {

/// A host whose message pump sets the engine's abort flag at the `abortAt`-th pump,
/// as a second click on "Create !" does.
struct AbortingHost : RecordingHost {
    Engine* engine = nullptr;
    int abortAt = 0;
    void PumpMessages() override
    {
        if (++pumps == abortAt)
            engine->AbortRequested = true;
    }
};

struct ColourMatching : ::testing::Test {
    TempFolder folder;
    AbortingHost host;
    Engine engine{host};

    void SetUp() override
    {
        host.engine = &engine;
        engine.MasksFolder = folder.Path();
        engine.SeedFromClock = false;
        engine.VariationCount = 1;
        SetRandomSeed(12345);
    }
    void Uniform(int across, int down, Rgb8 colour)
    {
        SetCells(engine, across, down, 4, [colour](int, int) { return colour; });
    }
    void SaveMask(const std::string& name, Rgb8 colour)
    {
        ASSERT_EQ(SaveBmp(Bitmap24(10, 10, colour), folder.File(name + ".bmp")), "");
        host.options.alphaMaskName = name;
    }
    std::vector<int> Grid()
    {
        std::vector<int> entries;
        for (int c = 1; c <= engine.CellsAcross; ++c)
            for (int r = 1; r <= engine.CellsDown; ++r)
                entries.push_back(Chosen(engine, c, r));
        return entries;
    }
};

const std::vector<Rgb8> kSixReds{{0, 0, 0},   {50, 0, 0},  {100, 0, 0},
                                 {150, 0, 0}, {200, 0, 0}, {250, 0, 0}};

TEST_F(ColourMatching, AccuracyNarrowsTheCandidatesToTheMeanRedWindow)
{
    // The reds 0, 50, ..., 250 of the shared table of windows.
    SetLibrary(engine, kSixReds);
    // Repeat avoidance ranks every candidate it may walk to: with the choice among
    // all but one of them, that is every candidate.
    engine.VariationCount = 36;
    host.options.minimumDistance = true;
    host.options.distanceGauge = 0;
    for (const AccuracyWindowCase& c : kSixRedsAccuracyWindows) {
        SCOPED_TRACE(c.name);
        host.options.quality = c.accuracy;
        Uniform(1, 1, {c.cellRed, 0, 0});
        engine.CandidateIndices.fill(0);
        engine.QueryLibrary();
        const std::set<int> scored(engine.CandidateIndices.begin() + 1,
                                   engine.CandidateIndices.begin() + 1 + int(c.candidates.size()));
        EXPECT_EQ(scored, c.candidates);
        EXPECT_EQ(engine.CandidateIndices[c.candidates.size() + 1], 0);
    }
}

TEST_F(ColourMatching, VariationOneTakesTheNearestPictureAndSumsItsDifference)
{
    const std::vector<Rgb8> library{{10, 20, 30}, {60, 60, 200}, {120, 10, 10}, {200, 200, 200}};
    SetLibrary(engine, library);
    // Each cell is its picture shifted by (3, 6, 9): a mean difference of 6.
    const auto cellColour = [&](int column, int row) {
        const Rgb8 p = library[std::size_t((column - 1) * 2 + row - 1)];
        return Rgb8{std::uint8_t(p.r + 3), std::uint8_t(p.g + 6), std::uint8_t(p.b + 9)};
    };
    for (const bool impression : {false, true}) {
        SCOPED_TRACE(impression ? "Color impression" : "Average colors");
        host.options.colorImpression = impression;
        SetCells(engine, 2, 2, 4, cellColour);
        engine.QueryLibrary();
        EXPECT_EQ(Grid(), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_DOUBLE_EQ(engine.MatchSum, 4 * 6.0);
        EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kMeanGreen, 2, 1)], 16);
        EXPECT_EQ(engine.CellMeanB[3], 19);
    }
}

TEST_F(ColourMatching, OnePictureLibraryFillsEveryCell)
{
    // Variation "random" asks for N - 2 = -1 candidates; variation 1 with repeat
    // avoidance leaves the next-candidate search no position to move to.
    SetLibrary(engine, {{90, 90, 90}});
    for (const int variation : {40, 1}) {
        for (const bool apart : {false, true}) {
            SCOPED_TRACE(testing::Message() << "variation " << variation << ", apart " << apart);
            engine.VariationCount = variation;
            host.options.minimumDistance = apart;
            Uniform(3, 3, {90, 90, 90});
            engine.QueryLibrary();
            EXPECT_EQ(Grid(), std::vector<int>(9, 1));
        }
    }
}

TEST_F(ColourMatching, UseEveryPictureCyclesDownTheColumns)
{
    const std::function<void(Engine&)> matchers[] = {&Engine::QueryLibrary, &Engine::QueryDatabase};
    host.options.useEveryPicture = true;
    for (const auto& match : matchers) {
        SetLibrary(engine, {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}});
        Uniform(3, 3, {0, 0, 0});
        host.options.randomizeEvery = false;
        match(engine);
        EXPECT_EQ(Grid(), (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3}));

        host.options.randomizeEvery = true;
        Uniform(8, 8, {0, 0, 0});
        match(engine);
        const std::vector<int> drawn = Grid();
        EXPECT_EQ(std::set<int>(drawn.begin(), drawn.end()), (std::set<int>{1, 2}));

        // Missing pictures drop out of the cycle and out of the draw.
        engine.PictureMissing[2] = true;
        host.options.randomizeEvery = false;
        Uniform(2, 2, {0, 0, 0});
        match(engine);
        EXPECT_EQ(Grid(), (std::vector<int>{1, 3, 1, 3}));
        host.options.randomizeEvery = true;
        Uniform(4, 4, {0, 0, 0});
        match(engine);
        EXPECT_EQ(Grid(), std::vector<int>(16, 1));
    }
}

TEST_F(ColourMatching, RandomizeWithoutUseEveryPictureChangesNothing)
{
    SetLibrary(engine, kSixReds);
    engine.VariationCount = 40;
    const auto colours = [](int column, int row) {
        return Rgb8{std::uint8_t(column * 40), std::uint8_t(row * 30), 0};
    };
    std::vector<int> grids[2];
    for (const bool randomize : {false, true}) {
        host.options.randomizeEvery = randomize;
        SetRandomSeed(777);
        SetCells(engine, 5, 5, 4, colours);
        engine.QueryLibrary();
        grids[randomize] = Grid();
    }
    EXPECT_EQ(grids[0], grids[1]);
    EXPECT_GT(std::set<int>(grids[0].begin(), grids[0].end()).size(), 1u);
}

TEST_F(ColourMatching, UsageIsCountedOnlyWhenRepeatsAreAvoided)
{
    SetLibrary(engine, kSixReds);
    engine.VariationCount = 4;
    host.options.minimumDistance = true;
    const struct {
        const char* name;
        int distance;
        bool colorize;
        int counted;
    } cases[] = {
        {"distance 0 picks at random", 0, false, 0},
        {"distance 6 counts every cell", 6, false, 16},
        {"Colorize turns avoidance off", 6, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.distanceGauge = c.distance;
        host.options.colorize = c.colorize;
        Uniform(4, 4, {100, 0, 0});
        engine.QueryLibrary();
        EXPECT_EQ(std::accumulate(engine.UsageCount.begin(), engine.UsageCount.end(), 0),
                  c.counted);
        for (const int chosen : Grid())
            EXPECT_TRUE(chosen >= 1 && chosen <= 6) << chosen;
    }
}

TEST_F(ColourMatching, RepeatAvoidanceKeepsIdenticalPicturesApart)
{
    // Twelve identical pictures for a uniform source: every candidate scores the same,
    // so only the repeat penalty tells them apart.
    SetLibrary(engine, std::vector<Rgb8>(12, Rgb8{80, 80, 80}));
    engine.VariationCount = 12;
    host.options.minimumDistance = true;
    host.options.distanceGauge = 1; // radius 2: neighbours up to distance 2 weigh in
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        SetRandomSeed(seed);
        Uniform(10, 10, {80, 80, 80});
        engine.QueryLibrary();
        for (int c = 1; c <= 10; ++c) {
            for (int r = 1; r <= 10; ++r) {
                if (r < 10) {
                    EXPECT_NE(Chosen(engine, c, r), Chosen(engine, c, r + 1));
                }
                if (c < 10) {
                    EXPECT_NE(Chosen(engine, c, r), Chosen(engine, c + 1, r));
                }
            }
        }
    }
}

TEST(IntelligentChoice, WeighsRepeatsByDistanceAndTriesTheLeastUsedNext)
{
    // Candidates at positions 1..3 show pictures 11, 12, 13; n = 3 starts at position 1
    // (Random(1) = 0) and keeps the positions 1 and 2 that NextCandidate returns. The
    // cell is (6, 2); distance 6 gives radius 7, and a repeat at distance k weighs
    // Trunc(7 / k). Only already decided cells count.
    struct Placed {
        int column, row, picture;
    };
    const struct {
        const char* name;
        int distance, count, n;
        std::vector<Placed> grid;
        std::vector<std::pair<int, int>> usage; // picture, uses before the choice
        int want;
    } cases[] = {
        // 11 five columns away weighs 1, 12 next door 7: the lighter repeat stays.
        {"nearer repeats weigh more", 6, 4, 3, {{1, 2, 11}, {5, 2, 12}}, {{11, 1}}, 11},
        // 11 next door; 12, used less, is tried next and has no repeat.
        {"the unused picture is tried next", 6, 3, 3, {{5, 2, 11}}, {{11, 1}}, 12},
        // Nothing unused: the first position of the fewest uses, 2.
        {"fewest uses when none is unused", 6, 3, 3, {{5, 2, 11}}, {{11, 3}, {12, 2}}, 12},
        // 11 beside and 12 above weigh 7 each: the later candidate wins the tie.
        {"a later candidate wins a tie", 6, 3, 3, {{5, 2, 11}, {6, 1, 12}}, {{11, 1}}, 12},
        // 11 three columns away, past the radius of 2 (distance 1), weighs nothing.
        {"repeats past the radius do not count", 1, 3, 3, {{3, 2, 11}}, {{11, 1}}, 11},
        // 11 three columns away, at the radius of 3 (distance 2), weighs Trunc(3 / 3) = 1.
        {"a repeat at the radius counts", 2, 3, 3, {{3, 2, 11}}, {{11, 1}}, 12},
        // Distance 0: a random one of the n best (n = 1: the first), nothing counted.
        {"distance 0 chooses without counting", 0, 3, 1, {{5, 2, 11}}, {}, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Engine engine(host);
        engine.CellsAcross = 8;
        engine.CellsDown = 2;
        host.options.distanceGauge = c.distance;
        for (int i = 1; i <= 3; ++i)
            engine.CandidateIndices[std::size_t(i)] = 10 + i;
        for (const Placed& p : c.grid)
            engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, p.column, p.row)] = p.picture;
        for (const auto& [picture, uses] : c.usage)
            engine.UsageCount[std::size_t(picture)] = uses;
        const auto before = engine.UsageCount;
        SetRandomSeed(1);
        engine.IntelligentChoice(c.count, 6, 2, c.n);
        EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 6, 2)], c.want);
        auto after = before;
        if (c.distance > 0)
            ++after[std::size_t(c.want)];
        EXPECT_EQ(engine.UsageCount, after);
    }
}

TEST_F(ColourMatching, SingleCellModeNamesTheSinglePictureEverywhere)
{
    const std::function<void(Engine&)> matchers[] = {&Engine::QueryLibrary, &Engine::QueryDatabase};
    for (const auto& match : matchers) {
        SetLibrary(engine, kSixReds);
        engine.SingleCellMode = true;
        Uniform(3, 2, {120, 30, 30});
        engine.MatchSum = 99;
        match(engine);
        EXPECT_EQ(Grid(), std::vector<int>(6, 0));
        EXPECT_EQ(engine.MatchSum, 0);
        EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kMeanRed, 3, 2)], 120);
        EXPECT_TRUE(host.warnings.empty());
    }
}

TEST_F(ColourMatching, AbortEndsTheQueryAfterTheCurrentBatch)
{
    // One pump before the cells, then one after each batch of cells: an abort seen
    // there leaves the cells after the batch as they were.
    SetLibrary(engine, kSixReds);
    Uniform(20, 10, {0, 0, 0});
    for (int c = 1; c <= 20; ++c)
        for (int r = 1; r <= 10; ++r)
            engine.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, c, r)] = -7;
    host.abortAt = 2;
    engine.QueryLibrary();
    ExpectStoppedAfterABatch(Grid(), 1, -7);
}

TEST_F(ColourMatching, MissingPicturesAreNeverChosen)
{
    // The nearest picture of every cell is missing; so is the whole window of red 5
    // at accuracy 100 (pictures 1 and 2), which falls back to the rest of the library.
    SetLibrary(engine, {{0, 0, 0}, {10, 0, 0}, {100, 100, 100}, {200, 0, 0}, {210, 0, 0}});
    engine.PictureMissing[1] = engine.PictureMissing[2] = engine.PictureMissing[5] = true;
    host.options.quality = 100;
    const auto colours = [](int column, int) {
        return column == 1 ? Rgb8{5, 0, 0} : Rgb8{210, 0, 0};
    };
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "repeat avoidance" : "random pick");
        host.options.minimumDistance = apart;
        engine.VariationCount = 3;
        SetCells(engine, 2, 3, 4, colours);
        engine.QueryLibrary();
        EXPECT_EQ(Grid(), (std::vector<int>{3, 3, 3, 4, 4, 4}));
    }
}

TEST_F(ColourMatching, EveryMatcherRefusesALibraryWithNothingToPlace)
{
    const struct {
        const char* name;
        std::function<void(Engine&)> match;
        bool readsTheFiles; // meets the missing files itself before any flag is read
        bool stopsTheRun;   // part of a run, which the abort ends; a search is no run
    } matchers[] = {
        {"QueryLibrary", &Engine::QueryLibrary, false, true},
        {"QueryDatabase", &Engine::QueryDatabase, false, true},
        {"IndexDatabase", &Engine::IndexDatabase, true, true},
        {"SearchSimilar", [](Engine& e) { e.SearchSimilar(SimilarityCaller::Probe); }, true, false},
    };
    for (const bool allMissing : {false, true}) {
        for (const auto& m : matchers) {
            if (allMissing && m.readsTheFiles)
                continue;
            SCOPED_TRACE(testing::Message() << m.name << (allMissing ? ", all missing" : ""));
            SetLibrary(engine, allMissing ? std::vector<Rgb8>(2) : std::vector<Rgb8>{});
            engine.PictureMissing[1] = engine.PictureMissing[2] = allMissing;
            Uniform(2, 2, {0, 0, 0});
            host.warnings.clear();
            engine.AbortRequested = false;
            std::optional<Engine::BusyWork> run;
            if (m.stopsTheRun)
                run.emplace(engine);
            m.match(engine);
            EXPECT_EQ(host.warnings, std::vector<std::string>{"Library is empty"});
            EXPECT_EQ(engine.AbortRequested, m.stopsTheRun);
        }
    }
}

TEST_F(ColourMatching, CellsHiddenByTheMaskAreSampledWhole)
{
    SetLibrary(engine, kSixReds);
    for (const Rgb8 mask : {Rgb8{255, 255, 255}, Rgb8{0, 0, 0}, Rgb8{255, 150, 255}}) {
        SCOPED_TRACE(testing::Message() << "mask green " << int(mask.g));
        SaveMask("m_Test", mask);
        SetCells(engine, 2, 1, 8, [](int column, int) {
            return Rgb8{std::uint8_t(40 * column), 7, 9};
        });
        engine.QueryLibrary();
        EXPECT_EQ(engine.CellGrid[Engine::GridIndex(Engine::kMeanRed, 2, 1)], 80);
        EXPECT_EQ(engine.CellMeanG[1], 7);
    }
}

TEST_F(ColourMatching, RandomPixelsSampleTheCellWithoutTheMask)
{
    SetLibrary(engine, kSixReds);
    SaveMask("m_Black", {0, 0, 0});
    host.options.randomPixels = true;
    host.options.randomPixelCount = "not a number";
    SetCells(engine, 3, 1, 8, [](int column, int) { return Rgb8{std::uint8_t(column), 60, 0}; });
    engine.QueryLibrary();
    EXPECT_EQ(engine.CellMeanR[3], 3);
    EXPECT_EQ(engine.CellMeanG[2], 60);
}

TEST(RandomPixelCount, TakesTheTypedCountWithinLimits)
{
    const struct {
        const char* text;
        int count;
    } cases[] = {{"100", 100},  {" 42 ", 42}, {"5", 10},        {"", 10},
                 {"12abc", 10}, {"-3", 10},   {"999999", 2500}, {"99999999999", 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RandomPixelCount(c.text), c.count);
    }
}

TEST(CopyCellPatch, RepeatsTheEdgeForPatchesPastThePicture)
{
    Bitmap24 source(4, 2, {1, 1, 1});
    source.SetPixel(3, 1, {200, 0, 0});
    Bitmap24 cell(3, 3);
    CopyCellPatch(source, 2, 0, cell); // columns 2..4 and rows 0..2 of a 4 x 2 picture
    EXPECT_EQ(cell.Pixel(0, 0), (Rgb8{1, 1, 1}));
    EXPECT_EQ(cell.Pixel(1, 1), (Rgb8{200, 0, 0}));
    EXPECT_EQ(cell.Pixel(2, 2), (Rgb8{200, 0, 0}));
    CopyCellPatch(source, -10, 5, cell); // wholly outside: the nearest corner
    EXPECT_EQ(cell.Pixel(1, 1), (Rgb8{1, 1, 1}));
}

// Patches read through the stretch are the patches of the drawn canvas: whole and
// split canvases, enlarged and reduced sources, patches inside, across and past the
// edges, and a stretch that leaves part of the canvas undrawn (black).
TEST(StretchedPatchReader, ReadsWhatTheDrawnCanvasHolds)
{
    const Bitmap24 source = MakeNoise(37, 23, 5);
    const struct {
        int width, height;
        PixelRect dest;
    } cases[] = {
        {160, 96, {0, 0, 160, 96}},   // enlarged, whole
        {61, 96, {-50, 0, 110, 96}},  // a middle part of a split canvas
        {30, 17, {0, 0, 30, 17}},     // reduced
        {37, 23, {0, 0, 37, 23}},     // same size
        {50, 40, {5, 3, 45, 30}},     // a margin the stretch leaves black
        {20, 12, {-100, -7, 60, 20}}, // reduced, offset both ways
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " from " << c.dest.left);
        Bitmap24 canvas(c.width, c.height, {0, 0, 0});
        StretchDraw(canvas, c.dest, source, source.Bounds());
        const StretchedPatchReader reader(source, c.width, c.height, c.dest);
        const std::pair<int, int> corners[] = {{0, 0},
                                               {3, 2},
                                               {c.width - 5, c.height - 4},
                                               {-4, 7},
                                               {c.width - 2, -3},
                                               {-30, -30},
                                               {c.width + 9, c.height + 9}};
        for (const auto& [x0, y0] : corners) {
            Bitmap24 expected(7, 6), read(7, 6);
            CopyCellPatch(canvas, x0, y0, expected);
            reader.CopyPatch(x0, y0, read);
            EXPECT_EQ(read, expected) << "patch at " << x0 << ", " << y0;
        }
    }
    Bitmap24 untouched(4, 4, {9, 9, 9});
    StretchedPatchReader(Bitmap24(), 10, 10, {0, 0, 10, 10}).CopyPatch(0, 0, untouched);
    EXPECT_EQ(untouched, Bitmap24(4, 4, {9, 9, 9}));
}

TEST(ColourScore, ScoresKnownDifferences)
{
    ColourDifferences grey{3, 4, 0, 30, 0.1f, 0.2f};
    ColourDifferences tinted{20, 0, 0, 0, 0, 0.5f};
    ColourDifferences spread{10, 4, 1, 0, 0, 0};
    const struct {
        const char* name;
        ColourScoring scoring;
        ColourDifferences d;
        int score;
    } cases[] = {
        {"average, channels within 15", ColourScoring::AverageColours, grey, 9 + 16},
        {"average, tinted adds saturation", ColourScoring::AverageColours, tinted, 400 + 2500},
        {"impression", ColourScoring::ColourImpression, grey, 15 + 30 + 20},
        {"channel balance", ColourScoring::ChannelBalance, spread, 15 + (6 + 9 + 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColourScore(c.scoring, c.d), c.score);
    }
}

TEST(ColourScore, HueDifferenceTakesTheShorterWayRound)
{
    const PatchColour reddish = PatchColourOf(255, 0, 40); // hue about 350.6
    const ColourDifferences d = DifferencesFrom(reddish, 255, 40, 0, RGBtoHLS(255, 40, 0));
    EXPECT_NEAR(d.h, 2 * (360 - reddish.hls.h), 1e-3);
    EXPECT_FLOAT_EQ(MeanColourDifference(d), 80.0f / 3);
}

} // namespace
