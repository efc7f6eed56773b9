// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PictureFilters.h"

#include "RecordingHost.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace {

/// Channel c (0 blue, 1 green, 2 red) of pixel (x, y).
int Channel(const Bitmap24& picture, int x, int y, int c)
{
    // A scan line holds 3 bytes per pixel, so byte 3x + c of row y is channel c of pixel x.
    return picture.ScanLine(y)[3 * x + c];
}
void SetChannel(Bitmap24& picture, int x, int y, int c, int value)
{
    picture.ScanLine(y)[3 * x + c] = std::uint8_t(value);
}

using Widths = std::vector<int>;

/// The gauge widths a filter shows on a gauge 100 pixels wide.
Widths GaugeWidths(const std::function<void(ProgressGauge)>& filter)
{
    RecordingHost host;
    filter(ProgressGauge(host, 100));
    return host.gaugeWidths;
}

TEST(ClampByte, LimitsToAByte)
{
    EXPECT_EQ(ClampByte(-1), 0);
    EXPECT_EQ(ClampByte(0), 0);
    EXPECT_EQ(ClampByte(200), 200);
    EXPECT_EQ(ClampByte(255), 255);
    EXPECT_EQ(ClampByte(256), 255);
    // The int32 extremes check that clamping cannot overflow at either end.
    EXPECT_EQ(ClampByte(std::numeric_limits<std::int32_t>::min()), 0);
    EXPECT_EQ(ClampByte(std::numeric_limits<std::int32_t>::max()), 255);
}

// ---- Quarter turns

TEST(Rotate90, MovesEveryPixelToItsTurnedPlace)
{
    const Bitmap24 source = MakeNoise(5, 3);
    Bitmap24 left, right;
    RotateLeft90(source, left);
    RotateRight90(source, right);
    ASSERT_EQ(left.Width(), 3);
    ASSERT_EQ(left.Height(), 5);
    ASSERT_EQ(right.Width(), 3);
    ASSERT_EQ(right.Height(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // Turning left sends (x, y) to (y, width - 1 - x). Turning right sends it to (height -
            // 1 - y, x).
            EXPECT_EQ(left.Pixel(y, 4 - x), source.Pixel(x, y));
            EXPECT_EQ(right.Pixel(2 - y, x), source.Pixel(x, y));
        }
}

TEST(Rotate90, TurnsBackAndWorksInPlace)
{
    const Bitmap24 source = MakeNoise(7, 4);
    Bitmap24 turned, back;
    RotateLeft90(source, turned);
    RotateRight90(turned, back);
    EXPECT_EQ(back, source);
    RotateRight90(source, turned);
    RotateLeft90(turned, back);
    EXPECT_EQ(back, source);

    // The same object passed as both source and destination must give the same result as a
    // separate destination.
    Bitmap24 inPlace = source;
    RotateLeft90(inPlace, inPlace);
    RotateLeft90(source, turned);
    EXPECT_EQ(inPlace, turned);
    RotateRight90(inPlace, inPlace);
    EXPECT_EQ(inPlace, source);
}

TEST(Rotate90, EmptyPictureStaysEmpty)
{
    // The destination starts at 2 x 2, so it must be emptied and not just left alone.
    Bitmap24 turned(2, 2);
    RotateLeft90(Bitmap24(), turned);
    EXPECT_TRUE(turned.IsEmpty());
    RotateRight90(Bitmap24(), turned);
    EXPECT_TRUE(turned.IsEmpty());
}

// ---- Sharpen

/// The sharpen written pixel by pixel; `inPlace` reads the picture as it is being written.
Bitmap24 SharpenOracle(const Bitmap24& source, float alpha, bool inPlace)
{
    const SharpenWeights w = SharpenWeightsFor(alpha);
    Bitmap24 out = source;
    // In place, a pixel's upper and left neighbours have already been sharpened by the time it is
    // read.
    const Bitmap24& in = inPlace ? out : source;
    for (int y = 1; y < source.Height() - 1; ++y)
        for (int x = 1; x < source.Width() - 1; ++x)
            for (int c = 0; c < 3; ++c) {
                const int centre = Channel(in, x, y, c);
                const int sum = Channel(in, x, y - 1, c) + Channel(in, x - 1, y, c) + centre +
                                Channel(in, x + 1, y, c) + Channel(in, x, y + 1, c);
                // Each term is a 16.16 fixed-point product, rounded by adding 32767 before the
                // shift. The four neighbours and the centre are summed before the neighbour weight
                // is applied.
                const int value =
                    ((w.centre * centre + 32767) >> 16) - ((w.neighbours * sum + 32767) >> 16);
                SetChannel(out, x, y, c, std::clamp(value, 0, 255));
            }
    return out;
}

TEST(Sharpen, WeightsRoundHalvesToEven)
{
    const struct {
        float alpha;
        int centre, neighbours;
    } cases[] = {
        {1.1f, 72090, 1311},              // 0.02 x 65536 = 1310.72
        {2.0f, 131072, 13107},            // 0.2 x 65536 = 13107.2
        {1.0f + 1.0f / 131072, 65536, 0}, // 65536.5: down to even
        {1.0f + 3.0f / 131072, 65538, 0}, // 65537.5: up to even
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        const SharpenWeights w = SharpenWeightsFor(c.alpha);
        EXPECT_EQ(w.centre, c.centre);
        EXPECT_EQ(w.neighbours, c.neighbours);
    }
}

TEST(Sharpen, RefusesSmallPicturesAndAlphaOutOfRange)
{
    const struct {
        int width, height;
        float alpha;
        const char* error;
    } cases[] = {
        {2, 5, 2.0f, "Bitmap must be at least 3x3"},
        {5, 2, 2.0f, "Bitmap must be at least 3x3"},
        {0, 0, 2.0f, "Bitmap must be at least 3x3"},
        {3, 3, 1.0f, "Alpha must be >1 and <6"},
        {3, 3, 6.0f, "Alpha must be >1 and <6"},
        {3, 3, -2.0f, "Alpha must be >1 and <6"},
        {3, 3, std::nanf(""), "Alpha must be >1 and <6"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const Bitmap24 source = MakeNoise(c.width, c.height);
        const Bitmap24 untouched = MakeNoise(4, 4, 99);
        Bitmap24 dest = untouched;
        EXPECT_EQ(Sharpen(source, dest, c.alpha), c.error);
        EXPECT_EQ(dest, untouched);
    }
}

TEST(Sharpen, ThreeByThreeChangesOnlyTheCentre)
{
    // Grey 100 around a centre of 50, alpha 2: (131072 x 50 + 32767) >> 16 = 100 less
    // (13107 x 450 + 32767) >> 16 = 90 leaves 10.
    Bitmap24 source(3, 3, Rgb8{100, 100, 100});
    source.SetPixel(1, 1, Rgb8{50, 50, 50});
    Bitmap24 dest;
    ASSERT_EQ(Sharpen(source, dest, 2.0f), "");
    Bitmap24 expected = source;
    expected.SetPixel(1, 1, Rgb8{10, 10, 10});
    EXPECT_EQ(dest, expected);
}

TEST(Sharpen, MatchesThePixelRuleApartAndInPlace)
{
    const Bitmap24 source = MakeNoise(9, 6);
    Bitmap24 apart(2, 2);
    ASSERT_EQ(Sharpen(source, apart, 1.7f), "");
    EXPECT_EQ(apart, SharpenOracle(source, 1.7f, false));

    Bitmap24 inPlace = source;
    ASSERT_EQ(Sharpen(inPlace, inPlace, 1.7f), "");
    EXPECT_EQ(inPlace, SharpenOracle(source, 1.7f, true));
    // This guards the test itself: if the noise happened to sharpen the same way apart and in
    // place, the in-place check would prove nothing.
    EXPECT_NE(inPlace, apart) << "the fixture does not tell the two readings apart";
}

TEST(Sharpen, GaugeFollowsTheInnerRows)
{
    // A 4 x 5 picture has 3 inner rows, so the gauge reads 0 and then 100 x 1/3 and 100 x 2/3
    // truncated. It ends at 100 and is then cleared to 0.
    const Bitmap24 source = MakeNoise(4, 5);
    Bitmap24 dest;
    EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { Sharpen(source, dest, 2.0f, g); }),
              (Widths{0, 33, 66, 100, 0}));
}

// ---- Diagonal blur

/// The diagonal blur written pixel by pixel, in place.
Bitmap24 BlurOracle(Bitmap24 picture, int d)
{
    const int w = picture.Width(), h = picture.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int above = y - d < 0 ? y : y - d, below = y + d >= h ? y : y + d;
            const int left = x - d < 0 ? x : x - d, right = x + d >= w ? x : x + d;
            for (int c = 0; c < 3; ++c) {
                const int sum =
                    Channel(picture, left, above, c) + Channel(picture, left, below, c) +
                    Channel(picture, right, above, c) + Channel(picture, right, below, c);
                // The shift truncates the mean of the four corners. When all four corners are the
                // pixel itself, 4v >> 2 gives v back.
                SetChannel(picture, x, y, c, sum >> 2);
            }
        }
    return picture;
}

TEST(BlurDiagonal4, MatchesThePixelRule)
{
    // Thin and tiny pictures have neighbours that fall outside on every side.
    for (auto [w, h] : {std::pair{6, 5}, {1, 5}, {5, 1}, {2, 2}, {1, 1}, {0, 0}})
        for (int distance : {1, 2, 7}) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << " at " << distance);
            Bitmap24 picture = MakeNoise(w, h);
            BlurDiagonal4(picture, distance);
            EXPECT_EQ(picture, BlurOracle(MakeNoise(w, h), distance));
        }
}

TEST(BlurDiagonal4, NoDistanceLeavesThePicture)
{
    for (int distance : {0, -3}) {
        Bitmap24 picture = MakeNoise(4, 4);
        BlurDiagonal4(picture, distance);
        EXPECT_EQ(picture, MakeNoise(4, 4));
    }
}

TEST(BlurRepeat, MakesAmountPlusOnePasses)
{
    // The loop runs amount + 1 times, so -1 makes no pass, 0 makes one pass and 2 makes three
    // passes.
    for (int amount : {-1, 0, 2}) {
        SCOPED_TRACE(amount);
        Bitmap24 repeated = MakeNoise(6, 5), passes = repeated;
        BlurRepeat(repeated, amount);
        for (int k = 0; k <= amount; ++k)
            BlurDiagonal4(passes, 1);
        EXPECT_EQ(repeated, passes);
    }
}

TEST(BlurRepeatColumns, AreTheColumnsOfTheWholeBlurredPicture)
{
    // The oracle is BlurRepeat on the whole picture; the cases take pictures a pixel
    // wide or tall, where a row or column is its own neighbour, and windows at both
    // edges and inside.
    const struct {
        int width, height, amount, left, count;
    } cases[] = {{9, 7, 0, 0, 9},  {9, 7, 3, 2, 4},  {9, 7, 5, 6, 3},  {1, 6, 2, 0, 1},
                 {8, 1, 4, 3, 5},  {1, 1, 3, 0, 1},  {30, 40, 12, 11, 7}, {5, 4, -1, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " amount " +
                     std::to_string(c.amount) + " from " + std::to_string(c.left));
        // The seed width x height gives each shape its own noise.
        const Bitmap24 picture = MakeNoise(c.width, c.height, unsigned(c.width * c.height));
        Bitmap24 whole = picture;
        BlurRepeat(whole, c.amount);
        std::vector<int> asked;
        Bitmap24 columns(c.count, c.height);
        // BlurRepeatColumns never receives the picture. It asks for each row through the callback,
        // which copies that row into the buffer given, and it keeps count columns starting at
        // left.
        BlurRepeatColumns(
            c.width, c.height,
            [&](int y, std::uint8_t* row) {
                asked.push_back(y);
                std::copy_n(picture.ScanLine(y), 3 * std::size_t(c.width), row);
            },
            c.left, columns, c.amount);
        ASSERT_EQ(columns.Width(), c.count);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.count; ++x)
                ASSERT_EQ(columns.Pixel(x, y), whole.Pixel(c.left + x, y)) << x << ", " << y;
        std::vector<int> once(std::size_t(c.height));
        std::iota(once.begin(), once.end(), 0);
        // Each row must be asked for exactly once, in order from row 0.
        EXPECT_EQ(asked, once) << "every row once, from the top";
    }
}

TEST(BlurRepeat, GaugeShowsTheWorkDoneAndNeverDividesByZero)
{
    // A small picture's passes are one stretch of work: the gauge fills once, then clears.
    Bitmap24 picture = MakeNoise(3, 3);
    // Four passes or one pass both fill the gauge once and then clear it.
    EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { BlurRepeat(picture, 4, g); }),
              (Widths{100, 0}));
    EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { BlurRepeat(picture, 0, g); }),
              (Widths{100, 0}));
    Bitmap24 empty;
    // An empty picture only clears the gauge, so it leaves nothing to divide.
    EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { BlurRepeat(empty, 4, g); }), Widths{0});
}

// ---- Tone filters

struct ToneCase {
    const char* name;
    std::function<void(Bitmap24&)> filter;
    Rgb8 in, out; // worked by hand
};

// Contrast moves a channel away from 128 by (c - 128) x amount / 255, truncated toward zero: 200 +
// 28 = 228 and 50 - 30 = 20. Lighten 100 adds 100 x (255 - c) / 255, and darken 100 takes away 100
// x c / 255. Saturation starts from the truncated mean: {10, 20, 20} gives 16. Grey from blue sets
// all three channels to blue x amount / 100: 255 x 50 / 100 = 127.
const ToneCase kToneCases[] = {
    // 255 + 128 x 100 / 255 = 305 and 0 - 49 are clamped.
    {"contrast 100 at the ends",
     [](Bitmap24& p) { AdjustContrast(p, 100); },
     {255, 127, 0},
     {255, 127, 0}},
    {"contrast 100", [](Bitmap24& p) { AdjustContrast(p, 100); }, {200, 50, 128}, {228, 20, 128}},
    // 73 x -100 / 255 = -28.6 goes to -28, not -29.
    {"contrast -100", [](Bitmap24& p) { AdjustContrast(p, -100); }, {200, 50, 127}, {172, 80, 127}},
    {"lighten 255", [](Bitmap24& p) { Lighten(p, 255); }, {0, 100, 255}, {255, 255, 255}},
    {"lighten 100", [](Bitmap24& p) { Lighten(p, 100); }, {0, 100, 255}, {100, 160, 255}},
    {"darken 255", [](Bitmap24& p) { Darken(p, 255); }, {0, 100, 255}, {0, 0, 0}},
    {"darken 100", [](Bitmap24& p) { Darken(p, 100); }, {0, 100, 255}, {0, 61, 155}},
    {"saturation 0", [](Bitmap24& p) { AdjustSaturation(p, 0); }, {10, 20, 20}, {16, 16, 16}},
    {"saturation 510", [](Bitmap24& p) { AdjustSaturation(p, 510); }, {30, 60, 90}, {0, 60, 120}},
    // Grey 3; red: -3 x 100 / 255 goes to -1, not -2.
    {"saturation 100", [](Bitmap24& p) { AdjustSaturation(p, 100); }, {0, 0, 10}, {2, 2, 5}},
    {"grey from blue 100", [](Bitmap24& p) { GreyFromBlue(p, 100); }, {10, 20, 30}, {30, 30, 30}},
    {"grey from blue 50", [](Bitmap24& p) { GreyFromBlue(p, 50); }, {10, 20, 255}, {127, 127, 127}},
    {"grey from blue 0", [](Bitmap24& p) { GreyFromBlue(p, 0); }, {10, 20, 255}, {0, 0, 0}},
};

TEST(ToneFilters, WorkedPixels)
{
    for (const ToneCase& c : kToneCases) {
        SCOPED_TRACE(c.name);
        Bitmap24 pixel(1, 1, c.in);
        c.filter(pixel);
        EXPECT_EQ(pixel.Pixel(0, 0), c.out);
    }
}

// The 5-pixel rows are 15 bytes long, so this check also catches a filter that reads row padding
// as pixels or skips pixels near it.
TEST(ToneFilters, WholePictureEqualsEachPixelAlone)
{
    // A width of 5 leaves padding at the end of every row.
    const Bitmap24 source = MakeNoise(5, 4);
    for (const ToneCase& c : kToneCases) {
        SCOPED_TRACE(c.name);
        Bitmap24 whole = source;
        c.filter(whole);
        for (int y = 0; y < source.Height(); ++y)
            for (int x = 0; x < source.Width(); ++x) {
                Bitmap24 alone(1, 1, source.Pixel(x, y));
                c.filter(alone);
                ASSERT_EQ(whole.Pixel(x, y), alone.Pixel(0, 0)) << x << "," << y;
            }
    }
}

TEST(ToneFilters, NeutralAndFullAmounts)
{
    const Bitmap24 source = MakeNoise(6, 3);
    Bitmap24 picture = source;
    // A saturation of 255 and a contrast of 0 are the neutral amounts; the picture must come back
    // unchanged.
    AdjustSaturation(picture, 255);
    AdjustContrast(picture, 0);
    EXPECT_EQ(picture, source);
    Lighten(picture, 255);
    EXPECT_EQ(picture, Bitmap24(6, 3, Rgb8{255, 255, 255}));
    Darken(picture, 255);
    EXPECT_EQ(picture, Bitmap24(6, 3, Rgb8{0, 0, 0}));
}

TEST(ToneFilters, GaugeFollowsTheRowsAndStaysStillForOneRow)
{
    using Filter = void (*)(Bitmap24&, int, ProgressGauge);
    const struct {
        const char* name;
        Filter filter;
    } filters[] = {{"contrast", AdjustContrast},
                   {"lighten", Lighten},
                   {"darken", Darken},
                   {"saturation", AdjustSaturation}};
    for (const auto& f : filters) {
        SCOPED_TRACE(f.name);
        Bitmap24 threeRows = MakeNoise(2, 3), oneRow = MakeNoise(4, 1);
        // Three rows move the gauge by 100 x k / 2: 0, 50 and 100, and then it is cleared. A
        // single row only clears it.
        EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { f.filter(threeRows, 50, g); }),
                  (Widths{0, 50, 100, 0}));
        EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { f.filter(oneRow, 50, g); }), Widths{0});
    }
}

// ---- Rectangle smoothing

/// The smoothing written pixel by pixel, in place, over the inclusive rectangle.
Bitmap24 SmoothOracle(Bitmap24 picture, int x1, int y1, int x2, int y2)
{
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            for (int c = 0; c < 3; ++c) {
                const int sum = Channel(picture, x, y - 1, c) + Channel(picture, x, y + 1, c) +
                                Channel(picture, x - 1, y, c) + Channel(picture, x + 1, y, c);
                SetChannel(picture, x, y, c, sum >> 2);
            }
    return picture;
}

TEST(SmoothRect, SmoothsInsideTheFrameOnly)
{
    const Bitmap24 source = MakeNoise(7, 6);
    const struct {
        const char* name;
        int x1, y1, x2, y2;
        // On a 7 x 6 picture clipping keeps columns 1..5 and rows 1..4. A rectangle entirely
        // outside ends up with left past right, so the oracle smooths nothing.
        PixelRect smoothed; // inclusive corners after ordering and clipping
    } cases[] = {
        {"whole picture", 0, 0, 6, 5, {1, 1, 5, 4}},
        {"far past the edges", -100, -100, 100, 100, {1, 1, 5, 4}},
        {"corners swapped", 4, 3, 2, 1, {2, 1, 4, 3}},
        {"one pixel", 3, 3, 3, 3, {3, 3, 3, 3}},
        {"outside", 20, 20, 30, 30, {20, 20, 5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap24 picture = source;
        SmoothRect(picture, c.x1, c.y1, c.x2, c.y2);
        const PixelRect& r = c.smoothed;
        EXPECT_EQ(picture, SmoothOracle(source, r.left, r.top, r.right, r.bottom));
    }
}

TEST(SmoothRect, WholePictureKeepsTheOuterFrame)
{
    const Bitmap24 source = MakeNoise(6, 5);
    Bitmap24 picture = source;
    SmoothRect(picture, 0, 0, 5, 4);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(picture.Pixel(x, 0), source.Pixel(x, 0));
        EXPECT_EQ(picture.Pixel(x, 4), source.Pixel(x, 4));
    }
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(picture.Pixel(0, y), source.Pixel(0, y));
        EXPECT_EQ(picture.Pixel(5, y), source.Pixel(5, y));
    }
    // This makes sure the smoothing did change something inside the frame, so the frame checks
    // above are not passing on an unchanged picture.
    EXPECT_NE(picture, source);
}

TEST(SmoothRect, GaugeRunsOverTheRectangleRows)
{
    Bitmap24 picture = MakeNoise(4, 5);
    // Rows 0..4 clip to the 3 inner rows 1..3, so the gauge reads 0, 50, 100 and then 0. A single
    // row only clears it.
    EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { SmoothRect(picture, 0, 0, 3, 4, g); }),
              (Widths{0, 50, 100, 0}));
    EXPECT_EQ(GaugeWidths([&](ProgressGauge g) { SmoothRect(picture, 0, 2, 3, 2, g); }), Widths{0});
}

// ---- Pictures too small for a filter

TEST(PictureFilters, PicturesWithoutInnerPixelsAreLeftAlone)
{
    const struct {
        const char* name;
        std::function<void(Bitmap24&)> filter;
    } filters[] = {
        {"smooth", [](Bitmap24& p) { SmoothRect(p, 0, 0, 10, 10); }},
        {"sharpen in place", [](Bitmap24& p) { Sharpen(p, p, 2.0f); }},
    };
    for (const auto& f : filters)
        for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {2, 2}, {2, 7}, {7, 2}}) {
            SCOPED_TRACE(testing::Message() << f.name << " " << w << "x" << h);
            Bitmap24 picture = MakeNoise(w, h);
            f.filter(picture);
            EXPECT_EQ(picture, MakeNoise(w, h));
        }
}

// ---- Nearest-pixel resize

/// A picture whose pixel (x, y) is {x, y, 0}.
Bitmap24 MakeCoordinates(int width, int height)
{
    // Coordinates are stored as bytes, so this only serves pictures up to 256 on a side.
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, Rgb8{std::uint8_t(x), std::uint8_t(y), 0});
    return picture;
}

TEST(ResizeNearest, TakesTheNearestSourcePixels)
{
    Bitmap24 small(4, 4);
    ResizeNearest(MakeCoordinates(10, 10), small);
    // The source index is the destination index x source size / destination size, truncated. For
    // 10 to 4 that gives 0, 2, 5 and 7 (from 2.5 and 7.5).
    const int taken[] = {0, 2, 5, 7};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(small.Pixel(x, y), (Rgb8{std::uint8_t(taken[x]), std::uint8_t(taken[y]), 0}));

    Bitmap24 wide(7, 1);
    ResizeNearest(MakeCoordinates(3, 1), wide);
    // For 3 to 7 the source column is x x 3 / 7: 0, 0, 0, 1, 1, 2 and 2.
    const int repeated[] = {0, 0, 0, 1, 1, 2, 2};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(wide.Pixel(x, 0).r, repeated[x]) << x;
}

TEST(ResizeNearest, EmptySourceOrSamePictureChangesNothing)
{
    Bitmap24 dest = MakeNoise(3, 3);
    ResizeNearest(Bitmap24(), dest);
    EXPECT_EQ(dest, MakeNoise(3, 3));
    // The destination is passed as its own source, with the same size, and must come back
    // unchanged.
    ResizeNearest(dest, dest);
    EXPECT_EQ(dest, MakeNoise(3, 3));
}

} // namespace
