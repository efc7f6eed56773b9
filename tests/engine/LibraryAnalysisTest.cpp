// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "HostilePictures.h"
#include "PictureFile.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>

namespace {

// Each test gets its own temporary folder, a host that records what the engine shows, and an
// engine bound to that host. Members are built in declaration order, so host must stay above
// engine, which takes it in its constructor.
struct AnalysisFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        // Masks are looked up in the temporary folder, so the m_*.bmp files that tests save there
        // are the ones the analysis finds.
        engine.MasksFolder = folder.Path();
        // With clock seeding off, the random-pixel draws depend only on the seeds the tests set
        // through SetRandomSeed, which the repeat-run and thread comparisons rely on.
        engine.SeedFromClock = false;
        // 8 x 8 cells match the 8 x 8 pictures most tests save, so the picture is used without
        // scaling or cutting unless a test changes the size.
        engine.CellWidth = engine.CellHeight = 8;
    }
    // Writes the picture as a BMP in the temporary folder and returns its path; an empty string
    // from SaveBmp means success, so any error text fails the test.
    std::string Save(const std::string& name, const Bitmap24& picture)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(SaveBmp(picture, path), "");
        return path;
    }
    // Library slots are numbered from 1: slot 0 of CellFileNames is left alone and picture i goes
    // to slot i + 1. Marking the library dirty is what lets the next AnalyseLibrary call do any
    // work.
    void UseLibrary(const std::vector<std::string>& paths)
    {
        engine.LibraryCount = int(paths.size());
        for (std::size_t i = 0; i < paths.size(); ++i)
            engine.CellFileNames[i + 1] = paths[i];
        engine.LibraryDirty = true;
    }
    // Reads slots 1 to LibraryCount back in their current order. Analysis changes that order by
    // sorting, so tests find pictures through PositionOf rather than by the index they were given.
    std::vector<std::string> Library() const
    {
        return {engine.CellFileNames.begin() + 1,
                engine.CellFileNames.begin() + 1 + engine.LibraryCount};
    }
    // Returns the 1-based slot of path; a path not in the library gives LibraryCount + 1.
    std::size_t PositionOf(const std::string& path) const
    {
        const auto library = Library();
        return std::size_t(std::find(library.begin(), library.end(), path) - library.begin()) + 1;
    }
    // Narrows the float means to bytes by truncation, so a mean of 127.5 reads as 127; tests
    // comparing exact halves read the planes directly instead.
    Rgb8 MeanAt(std::size_t i) const
    {
        const auto& p = engine.LibraryColorPlanes;
        return {std::uint8_t(p.red[i]), std::uint8_t(p.green[i]), std::uint8_t(p.blue[i])};
    }
};

TEST_F(AnalysisFixture, OnePictureGetsItsSignatureAndAFlatLookup)
{
    UseLibrary({Save("Brick.bmp", Bitmap24(8, 8, {200, 100, 50}))});
    engine.AnalyseLibrary();

    const auto& planes = engine.LibraryColorPlanes;
    EXPECT_EQ(planes.red[1], 200.0f);
    EXPECT_EQ(planes.green[1], 100.0f);
    EXPECT_EQ(planes.blue[1], 50.0f);
    // Red 200 is the largest channel and blue 50 the smallest, so the hue is 60 x (100 - 50) /
    // (200 - 50) = 20 degrees.
    EXPECT_FLOAT_EQ(planes.hue[1], 20.0f);
    EXPECT_FLOAT_EQ(planes.lightness[1], 0.4901f); // 250 / 510 cut to four decimals
    // Lightness is below one half, so saturation is (200 - 50) / (200 + 50) = 0.6.
    EXPECT_NEAR(planes.saturation[1], 0.6f, 1e-4);
    // Both this key and the grey picture's 900 000 in a later test equal the red mean times 10
    // 000.
    EXPECT_EQ(engine.LibraryRedKeys[1], 2'000'000);
    // With a single picture, every red value can only map to slot 1.
    for (std::int32_t entry : engine.MeanRedLookup)
        EXPECT_EQ(entry, 1);
    // A completed analysis clears the flag, so calling again without re-marking does nothing.
    EXPECT_FALSE(engine.LibraryDirty);
    // There is one status line for the whole analysis, and the progress gauge is emptied at the
    // end.
    EXPECT_EQ(host.statuses, std::vector<std::string>{" Analysing database..."});
    EXPECT_EQ(host.gaugeWidths.back(), 0);
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(AnalysisFixture, SamplesEveryStepOfTheGridAndBlursFirstWhenAsked)
{
    // One-pixel stripes: red at the even columns, black at the odd ones. Four divisions of
    // an 8-pixel cell give a step of Trunc(8 / 4 + 0.5) = 2: only the red columns are
    // sampled. Blurred first, the stripes run together and the red halves.
    Bitmap24 stripes(8, 8, Rgb8{0, 0, 0});
    // Columns 0, 2, 4 and 6 are red; the right edge x + 1 is not filled, so each stripe is one
    // pixel wide.
    for (int x = 0; x < 8; x += 2)
        FillRect(stripes, {x, 0, x + 1, 8}, Rgb8{200, 0, 0});
    UseLibrary({Save("Stripes.bmp", stripes)});
    engine.CellDivisions = 4;
    host.options.blurForAnalysis = false;
    engine.AnalyseLibrary();
    EXPECT_EQ(engine.LibraryColorPlanes.red[1], 200.0f);

    // The first analysis cleared LibraryDirty; without setting it again, the second call would
    // leave the unblurred 200 in place.
    host.options.blurForAnalysis = true;
    engine.LibraryDirty = true;
    engine.AnalyseLibrary();
    // The bounds bracket the halved value of 100 without pinning down the exact blur result.
    EXPECT_GT(engine.LibraryColorPlanes.red[1], 60.0f);
    EXPECT_LT(engine.LibraryColorPlanes.red[1], 140.0f);
}

TEST_F(AnalysisFixture, SamplesEveryRowDownThePicture)
{
    // A bright sky over dark ground: the rows differ, so a picture read along its top
    // alone would be filed as a light one and placed in light cells.
    Bitmap24 landscape(8, 8, Rgb8{20, 40, 10});
    // The top two rows become sky; the other six keep the ground colour.
    FillRect(landscape, {0, 0, 8, 2}, Rgb8{240, 240, 255});
    UseLibrary({Save("Landscape.bmp", landscape)});
    // Both grid densities give the same blue: (2 x 255 + 6 x 10) / 8 = 71.25 over every row and
    // (255 + 3 x 10) / 4 = 71.25 over every second row, both truncated to 71 by MeanAt.
    const struct {
        int divisions;
        Rgb8 mean;
    } cases[] = {
        // Every row: (2 x 240 + 6 x 20) / 8 = 75, (2 x 240 + 6 x 40) / 8 = 90, ...
        {8, {75, 90, 71}},
        // Rows 0, 2, 4 and 6: (240 + 3 x 20) / 4 = 75, (240 + 3 x 40) / 4 = 90, ...
        {4, {75, 90, 71}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.divisions);
        engine.CellDivisions = c.divisions;
        // Each case must re-mark the library, since the previous analysis cleared the flag.
        engine.LibraryDirty = true;
        engine.AnalyseLibrary();
        EXPECT_EQ(MeanAt(1), c.mean);
        // Means of (75, 90, 71) give a lightness of (90 + 71) / 510, about 0.32, whereas the sky
        // alone would give (255 + 240) / 510, about 0.97.
        EXPECT_LT(engine.LibraryColorPlanes.lightness[1], 0.4f);
    }
}

TEST_F(AnalysisFixture, RunsOnlyForADirtyLibraryOutsideSingleCellMode)
{
    // Each case sets the flags, runs one analysis and checks three outcomes: whether slot 1 got
    // its key, whether a run-wide abort was requested, and whether the empty-library warning
    // appeared.
    const struct {
        const char* name;
        int pictures;
        bool dirty, singleCell, busy;
        bool analysed, aborted, warned;
    } cases[] = {
        {"clean library", 1, false, false, false, false, false, false},
        {"single-cell mode", 1, true, true, false, false, false, false},
        // Only the work it is part of is stopped: a library read alone leaves no request.
        {"empty library during a run", 0, true, false, true, false, true, true},
        {"empty library read alone", 0, true, false, false, false, false, true},
        {"dirty library", 1, true, false, false, true, false, false},
    };
    const std::string picture = Save("Grey.bmp", Bitmap24(8, 8, {90, 90, 90}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        // Flags and warnings carry over between cases, so each is reset. Slot 1's key is set to -1
        // so that only a fresh analysis can produce 900 000, which is grey 90 times 10 000.
        engine.AbortRequested = false;
        engine.LibraryRedKeys[1] = -1;
        // A count of 0 leaves the library empty; otherwise the same grey picture fills every slot.
        UseLibrary(std::vector<std::string>(std::size_t(c.pictures), picture));
        engine.LibraryDirty = c.dirty;
        engine.SingleCellMode = c.singleCell;
        // An engaged BusyWork, built on the engine, is what the busy cases mean. It is destroyed
        // at the end of the loop body, after AnalyseLibrary has run.
        std::optional<Engine::BusyWork> run;
        if (c.busy)
            run.emplace(engine);
        engine.AnalyseLibrary();
        EXPECT_EQ(engine.LibraryRedKeys[1] == 900'000, c.analysed);
        EXPECT_EQ(engine.AbortRequested, c.aborted);
        EXPECT_EQ(host.warnings, c.warned ? std::vector<std::string>{"Library is empty"}
                                          : std::vector<std::string>{});
    }
}

TEST_F(AnalysisFixture, SquareCellsStretchThePictureWholeOtherCellsCutItsCentre)
{
    // 120 x 90 (4:3): red, blue and green bands, 30, 60 and 30 pixels wide.
    Bitmap24 bands(120, 90, {0, 0, 255});
    // Red covers columns 0-29, blue 30-89 and green 90-119, so two 30-pixel side bands frame a
    // 60-pixel centre.
    FillRect(bands, {0, 0, 30, 90}, {255, 0, 0});
    FillRect(bands, {90, 0, 120, 90}, {0, 255, 0});
    const std::string path = Save("Bands.bmp", bands);
    const struct {
        int width, height;
        Rgb8 mean;
    } cases[] = {
        // Every second column of the 30 stretched ones (step 2) shows source column
        // 8k: 4 red, 8 blue and 3 green of 15.
        {30, 30, {255 * 4 / 15, 255 * 3 / 15, 255 * 8 / 15}},
        // A 2:3 cut of a 90 pixel high picture is 60 wide: the blue band exactly.
        {20, 30, {0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        engine.CellWidth = c.width;
        engine.CellHeight = c.height;
        // UseLibrary re-marks the library dirty, so each cell size is analysed afresh.
        UseLibrary({path});
        engine.AnalyseLibrary();
        // The expected means divide exactly (1020 / 15 = 68, 765 / 15 = 51, 2040 / 15 = 136), so
        // MeanAt's truncation cannot shift them.
        EXPECT_EQ(MeanAt(1), c.mean);
    }
}

TEST_F(AnalysisFixture, GridSamplesFollowTheMaskOrTakeEveryPointWhenItSelectsNone)
{
    Bitmap24 halves(8, 8, {0, 0, 255});
    FillRect(halves, {0, 0, 4, 8}, {255, 0, 0});
    const std::string path = Save("Halves.bmp", halves);
    // The mask's green left half selects the grid points over the red half of the picture; the
    // all-black mask selects none.
    Bitmap24 leftMask(8, 8, {0, 0, 0});
    FillRect(leftMask, {0, 0, 4, 8}, {0, 255, 0});
    Save("m_Left.bmp", leftMask);
    Save("m_Black.bmp", Bitmap24(8, 8, {0, 0, 0}));
    engine.CellDivisions = 8; // every pixel is a grid point
    const struct {
        const char* mask;
        float red, blue;
    } cases[] = {
        {"m_Left", 255, 0},
        {"m_Black", 127.5f, 127.5f},
        {"m_None", 127.5f, 127.5f}, // no such file: every pixel counts
    };
    // m_Left samples only red. A mask selecting nothing and a missing mask both fall back to every
    // point, averaging 255 and 0 to 127.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // The mask is given by name alone, without folder or extension.
        host.options.alphaMaskName = c.mask;
        UseLibrary({path});
        engine.AnalyseLibrary();
        EXPECT_EQ(engine.LibraryColorPlanes.red[1], c.red);
        EXPECT_EQ(engine.LibraryColorPlanes.blue[1], c.blue);
    }
}

TEST_F(AnalysisFixture, UnreadablePicturesAreLoggedAndKeepTheirPlace)
{
    const std::string missing = folder.File("Missing.bmp");
    const std::string empty = folder.File("Empty.bmp");
    const std::string corrupt = folder.File("Broken.jpg");
    const std::string text = folder.File("Notes.txt");
    // A temporary stream that is opened and flushed at once leaves an empty file.
    std::ofstream(empty, std::ios::binary).flush();
    // These are a few bytes that do not form a decodable picture.
    std::ofstream(corrupt, std::ios::binary) << "\xFF\xD8 not really a JPEG";
    std::ofstream(text) << "a note";
    const std::vector<std::string> paths{
        Save("Dark.bmp", Bitmap24(8, 8, {20, 0, 0})),   missing, empty,
        Save("Light.bmp", Bitmap24(8, 8, {240, 0, 0})), corrupt, text};
    UseLibrary(paths);
    engine.AnalyseLibrary();

    // There is one entry for each of the four bad files, in library order: the missing file first,
    // then the three that exist but cannot be decoded.
    ASSERT_EQ(engine.RunLog.size(), 4u);
    // Shown at once, though no run is going on.
    EXPECT_EQ(engine.RunLog, host.shownRunLog);
    EXPECT_EQ(engine.RunLog[0], "ERR: Cell file " + missing + " does not exist");
    const std::string unreadable[] = {empty, corrupt, text};
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string prefix = "ERR: Cell file " + unreadable[k] + " cannot be read: ";
        // rfind at position 0 checks for the prefix; the size check then requires some reason text
        // after it.
        EXPECT_EQ(engine.RunLog[k + 1].rfind(prefix, 0), 0u) << engine.RunLog[k + 1];
        EXPECT_GT(engine.RunLog[k + 1].size(), prefix.size());
    }
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Library processed errors (file not "
                                                      "found).\r\nPlease check your log file "
                                                      "for details"});
    EXPECT_FALSE(engine.MissingFileFlag);
    EXPECT_FALSE(engine.LibraryDirty);

    // Sorting both lists shows that the analysis reordered the paths but kept each of them exactly
    // once.
    std::vector<std::string> after = Library(), before = paths;
    std::sort(after.begin(), after.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(after, before);
    for (const std::string& path : paths)
        EXPECT_EQ(engine.PictureMissing[PositionOf(path)], path != paths[0] && path != paths[3]);
    // Slots 0 to 6 are in key order, including slot 0 and the four unreadable pictures.
    EXPECT_TRUE(std::is_sorted(engine.LibraryRedKeys.begin(), engine.LibraryRedKeys.begin() + 7));
    // The missing picture is filed as mid grey, reading back as 128 in every channel.
    EXPECT_EQ(MeanAt(PositionOf(missing)), (Rgb8{128, 128, 128}));
}

// Varied pictures: a gradient, a blob and noise, each in its own colours.
// Eight JPEGs whose headers claim 32768 x 32768 pixels (3.2 GB each) and a GIF whose
// screen claims as much, between two ordinary pictures: the lies are logged once each
// as unreadable and never chosen, the ordinary pictures analysed as always.
TEST_F(AnalysisFixture, HostilePicturesAreUnreadableAndCostNoMemory)
{
    // Writes the hostile bytes unchanged to a file and returns its path.
    const auto write = [&](const std::string& name, const hostile::Bytes& bytes) {
        const std::string path = folder.File(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    };
    std::vector<std::string> paths{Save("Red.bmp", Bitmap24(8, 8, {200, 0, 0}))};
    // Eight copies of the same lying JPEG are saved under different names, so each must be
    // rejected on its own.
    for (int k = 1; k <= 8; ++k)
        paths.push_back(
            write("Huge" + std::to_string(k) + ".jpg", hostile::JpegClaiming32768Square()));
    paths.push_back(write("Huge.gif", hostile::GifOf29BytesClaiming32768Square()));
    paths.push_back(Save("Blue.bmp", Bitmap24(8, 8, {0, 0, 200})));
    UseLibrary(paths);
    engine.AnalyseLibrary();

    EXPECT_FALSE(engine.LibraryDirty);
    // Nine entries means one per hostile file and none for the two ordinary pictures.
    ASSERT_EQ(engine.RunLog.size(), 9u);
    // paths[1] to paths[9] are the hostile files, logged in that order.
    for (std::size_t k = 1; k <= 9; ++k) {
        const std::string prefix = "ERR: Cell file " + paths[k] + " cannot be read: ";
        EXPECT_EQ(engine.RunLog[k - 1].rfind(prefix, 0), 0u) << engine.RunLog[k - 1];
        EXPECT_TRUE(engine.PictureMissing[PositionOf(paths[k])]);
    }
    // Both ordinary pictures keep their exact colours, whatever slots sorting gave them.
    EXPECT_EQ(MeanAt(PositionOf(paths.front())), (Rgb8{200, 0, 0}));
    EXPECT_EQ(MeanAt(PositionOf(paths.back())), (Rgb8{0, 0, 200}));
    EXPECT_FALSE(engine.PictureMissing[PositionOf(paths.front())]);
}

// Builds count JPEGs in the temporary folder, the same ones on every call because the generator is
// seeded with 7. Sizes cycle through 24-28 by 18-20; red rises with x from a random base below
// 200, green rises with y plus noise, blue is noise, and a filled ellipse adds a patch of another
// colour.
std::vector<std::string> VariedLibrary(const TempFolder& folder, int count)
{
    std::mt19937 random(7);
    std::vector<std::string> paths;
    for (int k = 0; k < count; ++k) {
        Bitmap24 picture(24 + k % 5, 18 + k % 3);
        const int base = int(random() % 200);
        // Values stay below 256: red is at most 199 + 2 x 27 = 253 and green at most 10 x 19 + 19
        // = 209.
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x)
                picture.SetPixel(x, y,
                                 {std::uint8_t(base + x * 2), std::uint8_t(y * 10 + random() % 20),
                                  std::uint8_t(random() % 256)});
        DrawEllipse(picture, {4, 4, 14, 12}, Pen{}, Rgb8{std::uint8_t(random() % 256), 40, 90});
        paths.push_back(folder.File("V" + std::to_string(k) + ".jpg"));
        // Saved at quality 85; an empty return means the write worked.
        EXPECT_EQ(SaveJpeg(picture, paths.back(), 85), "");
    }
    return paths;
}

TEST_F(AnalysisFixture, OneThreadAndAllThreadsGiveTheSameResult)
{
    // Holds everything the analysis produces: the sorted paths, the six colour planes, the keys,
    // the sort order and the red lookup.
    struct Result {
        std::vector<std::string> paths;
        Engine::ColorPlanes planes;
        std::array<std::int32_t, EngineLimits::kLibraryPictures + 1> keys, order;
        std::array<std::int32_t, 256> lookup;
        bool operator==(const Result& o) const
        {
            const auto same = [](const auto& a, const auto& b) { return a == b; };
            return paths == o.paths && keys == o.keys && order == o.order && lookup == o.lookup &&
                   same(planes.red, o.planes.red) && same(planes.green, o.planes.green) &&
                   same(planes.blue, o.planes.blue) && same(planes.hue, o.planes.hue) &&
                   same(planes.lightness, o.planes.lightness) &&
                   same(planes.saturation, o.planes.saturation);
        }
    };
    const std::vector<std::string> paths = VariedLibrary(folder, 150); // several batches
    // Runs one analysis with the global Qt thread pool limited to threads, where 0 means its full
    // count. The old limit is restored afterwards so that later tests see the usual pool.
    const auto analyse = [&](int threads) {
        QThreadPool& pool = *QThreadPool::globalInstance();
        const int allThreads = pool.maxThreadCount();
        pool.setMaxThreadCount(threads > 0 ? threads : allThreads);
        // The seed is reset before each run, so the random-pixel mode draws the same pixels
        // whatever the thread count.
        SetRandomSeed(99);
        UseLibrary(paths);
        engine.AnalyseLibrary();
        pool.setMaxThreadCount(allThreads);
        return Result{Library(), engine.LibraryColorPlanes, engine.LibraryRedKeys,
                      engine.LibrarySortOrder, engine.MeanRedLookup};
    };
    // 12 x 9 cells are not square, so every picture is cut to its centre rather than stretched
    // whole.
    engine.CellWidth = 12;
    engine.CellHeight = 9;
    const struct {
        const char* name;
        bool blur, randomPixels;
    } modes[] = {{"grid", false, false}, {"blurred", true, false}, {"random pixels", false, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        host.options.blurForAnalysis = mode.blur;
        host.options.randomPixels = mode.randomPixels;
        const Result one = analyse(1);
        const Result all = analyse(0);
        EXPECT_TRUE(one == all);
        EXPECT_NE(one.paths, paths); // the library was really sorted
    }
}

// Pixel (x, y) of a 7 x 5 picture is (30 x, 50 y, 0), so a mean tells where was drawn.
Bitmap24 PositionPicture()
{
    Bitmap24 picture(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture.SetPixel(x, y, {std::uint8_t(30 * x), std::uint8_t(50 * y), 0});
    return picture;
}

TEST_F(AnalysisFixture, RandomPixelsAreWholePixelsOfTheWholePictureFromOneSeed)
{
    // The two pictures are identical, so different means can only come from different pixels being
    // drawn.
    const std::vector<std::string> paths{Save("First.bmp", PositionPicture()),
                                         Save("Second.bmp", PositionPicture())};
    Save("m_Black.bmp", Bitmap24(8, 8, {0, 0, 0}));
    host.options.alphaMaskName = "m_Black"; // has no effect here
    host.options.randomPixels = true;
    // The 48 x 48 cells are far larger than the 7 x 5 pictures, yet each draw is still one whole
    // source pixel.
    engine.CellWidth = engine.CellHeight = 48;
    // Pairs the pixel-count text with the count it yields: 12 is taken as given; 3, a word and
    // empty text all give 10; and a number beyond int range gives 2500.
    const struct {
        std::string text;
        int count;
    } cases[] = {{"12", 12}, {"3", 10}, {"many", 10}, {"", 10}, {"99999999999", 2500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        host.options.randomPixelCount = c.text;
        float red[2], green[2];
        // The second pass repeats the first with the same seed and must match it draw for draw.
        for (const bool again : {false, true}) {
            SetRandomSeed(2024);
            UseLibrary(paths);
            engine.AnalyseLibrary();
            for (int k = 0; k < 2; ++k) {
                const std::size_t i = PositionOf(paths[std::size_t(k)]);
                const float r = engine.LibraryColorPlanes.red[i];
                const float g = engine.LibraryColorPlanes.green[i];
                if (again) { // the same seed draws the same pixels
                    EXPECT_EQ(r, red[k]);
                    EXPECT_EQ(g, green[k]);
                }
                red[k] = r;
                green[k] = g;
            }
        }
        for (int k = 0; k < 2; ++k) {
            // Means of `count` whole pixels: red = 30 x (sum of columns) / count, green
            // = 50 x (sum of rows) / count, kept to four decimals.
            const double columns = red[k] * c.count / 30.0, rows = green[k] * c.count / 50.0;
            EXPECT_NEAR(columns, std::round(columns), 0.01);
            EXPECT_NEAR(rows, std::round(rows), 0.01);
        }
        EXPECT_NE(red[0], red[1]); // the second picture got other pixels
        if (c.count == 2500) {
            // Over the whole 7 x 5 picture, mask or not: the mean column of 2500 draws
            // is near 3 (red 90) and the mean row near 2 (green 100).
            EXPECT_NEAR(red[0], 90, 6);
            EXPECT_NEAR(green[0], 100, 6);
        }
    }
}

// A host whose message pump requests an abort, so the analysis stops at the first point where it
// pumps messages.
struct AbortingHost : RecordingHost {
    Engine* engine = nullptr;
    void PumpMessages() override { engine->AbortRequested = true; }
};

// Not a fixture test: the host must be handed the engine after both exist, and the library is
// filled by hand.
TEST(AnalyseLibraryAbort, LeavesTheLibraryUnsortedAndDirty)
{
    TempFolder folder;
    AbortingHost host;
    Engine engine(host);
    host.engine = &engine;
    const std::vector<std::string> paths = VariedLibrary(folder, 70);
    engine.LibraryCount = 70;
    std::copy(paths.begin(), paths.end(), engine.CellFileNames.begin() + 1);
    engine.LibraryDirty = true;
    engine.AnalyseLibrary();
    // An aborted analysis leaves the library dirty, keeps the 70 paths in the order given, and
    // warns about nothing.
    EXPECT_TRUE(engine.LibraryDirty);
    EXPECT_TRUE(std::equal(paths.begin(), paths.end(), engine.CellFileNames.begin() + 1));
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(AnalysisFixture, SpectraPlaceWhiteAtTheTopLeftAndMeasureCoverage)
{
    // Six source cells, 3 across and 2 down, all white, at slots 1 to 6.
    engine.CellsAcross = 3;
    engine.CellsDown = 2;
    for (std::size_t k = 1; k <= 6; ++k)
        engine.CellMeanR[k] = engine.CellMeanG[k] = engine.CellMeanB[k] = 255;
    engine.LibraryCount = 2;
    // A red and green of 255.9 still draw at the white spot of the library spectrum.
    engine.LibraryColorPlanes.red[1] = engine.LibraryColorPlanes.green[1] = 255.9f;
    engine.LibraryColorPlanes.blue[1] = 255;
    // A picture that could not be read: its grey is not drawn.
    engine.LibraryColorPlanes.red[2] = engine.LibraryColorPlanes.green[2] = 128;
    engine.LibraryColorPlanes.blue[2] = 128;
    engine.PictureMissing[2] = true;

    engine.CharacterizeLibrary();
    const Rgb8 background{0xFF, 0xFB, 0xF0}, white{255, 255, 255}, black{0, 0, 0};
    // Both spectra share the same size, frame and layout.
    for (const Control image : {Control::ProfileSource, Control::ProfileLibrary}) {
        SCOPED_TRACE(image);
        const Bitmap24& spectrum = host.pictures[image];
        // The 360 x 154 size includes the black frame, whose corners are checked at (0, 30) and
        // (359, 153).
        ASSERT_EQ(spectrum.Width(), 360);
        ASSERT_EQ(spectrum.Height(), 154);
        EXPECT_EQ(spectrum.Pixel(0, 30), black); // the frame
        EXPECT_EQ(spectrum.Pixel(359, 153), black);
        // White is drawn around (2, 52), just inside the frame, and only there: 8 pixels up, 6 to
        // the right and far below, the pixels are background.
        EXPECT_EQ(spectrum.Pixel(2, 52), white);
        EXPECT_EQ(spectrum.Pixel(2, 44), background);
        EXPECT_EQ(spectrum.Pixel(8, 52), background);
        EXPECT_EQ(spectrum.Pixel(2, 104), background);
    }
    // The white library picture matches every white source point.
    EXPECT_EQ(host.labels[Control::ProfileCoverage], "100%");
    EXPECT_EQ(host.statuses, (std::vector<std::string>{" Generating color spectra...", " Ready"}));

    // A red library covers none of the white: only the frame counts.
    engine.LibraryCount = 1;
    // Picture 1 becomes pure red (255.9, 0, 0).
    engine.LibraryColorPlanes.green[1] = engine.LibraryColorPlanes.blue[1] = 0;
    engine.CharacterizeLibrary();
    EXPECT_EQ(host.pictures[Control::ProfileLibrary].Pixel(2, 52), background);
    // Covered: the frame's 152 + 358 - 1 = 509 pixels inside x, y >= 2; the total adds
    // the white dot's pixels right of x = 1, counted in the source spectrum as shown.
    const Bitmap24& source = host.pictures[Control::ProfileSource];
    int dot = 0;
    // Counts every pixel of the source spectrum from x, y = 2 inward that is not background.
    for (int y = 2; y < 153; ++y)
        for (int x = 2; x < 359; ++x)
            dot += source.Pixel(x, y) != background;
    ASSERT_GT(dot, 0);
    char want[16];
    // The percentage is rounded to a whole number and padded to width 2.
    std::snprintf(want, sizeof want, "%2.0f%%", 509 * 100.0 / (509 + dot));
    EXPECT_EQ(host.labels[Control::ProfileCoverage], want);
}

} // namespace
