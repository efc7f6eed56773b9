// SPDX-License-Identifier: GPL-3.0-or-later
#include "cells/CellEffects.h"

#include "common/PictureFilters.h"

#include "TestPictures.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

constexpr Rgb8 kBlack{0, 0, 0};
constexpr Rgb8 kWhite{255, 255, 255};
constexpr Rgb8 kGrey{100, 100, 100};

/// Red tells the row and green the column of every pixel, so any move shows.
Bitmap24 MakeCoordinates(int width, int height)
{
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y, Rgb8{std::uint8_t(10 * y), std::uint8_t(10 * x), 7});
    return picture;
}

/// `picture` where, reading from the original, row y of column x (y = first..last) has
/// gone to row y + shift + offsets[x].
Bitmap24 ShiftedColumns(const Bitmap24& picture, const std::vector<int>& offsets, int first,
                        int last, int shift)
{
    Bitmap24 expected = picture;
    for (int x = 0; x < picture.Width(); ++x)
        for (int y = last; y >= first; --y)
            expected.SetPixel(x, y + shift + offsets[std::size_t(x)], picture.Pixel(x, y));
    return expected;
}

// ---- ButtonizeSquare

TEST(ButtonizeSquare, LightsTopLeftAndShadesBottomRightInOrder)
{
    // Band 1 on 6 x 6: what happens to each pixel, in order (L lighten, D darken).
    const std::vector<std::vector<std::string>> steps = {
        {"LL", "L", "L", "L", "L", "LD"}, {"L", "LL", "L", "L", "LD", "D"},
        {"L", "L", "", "", "D", "D"},     {"L", "L", "", "", "D", "D"},
        {"L", "DL", "D", "D", "DD", "D"}, {"DL", "D", "D", "D", "D", "DD"},
    };
    // Grey 100 by amount 100: L = 100 + 155 x 100 div 255 = 160, D = 100 - 39 = 61.
    const auto apply = [](const std::string& ops) {
        std::uint8_t c = 100;
        for (char op : ops)
            c = op == 'L' ? std::uint8_t(c + (255 - c) * 100 / 255)
                          : std::uint8_t(c - c * 100 / 255);
        return c;
    };
    Bitmap24 picture(6, 6, kGrey);
    ButtonizeSquare(picture, 1, 100);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const std::uint8_t c = apply(steps[std::size_t(y)][std::size_t(x)]);
            EXPECT_EQ(picture.Pixel(x, y), (Rgb8{c, c, c})) << x << "," << y;
        }
    EXPECT_EQ(picture.Pixel(4, 4).r, 38); // darkened twice: 61 - 61 x 100 div 255
}

TEST(ButtonizeSquare, BandZeroChangesNothing)
{
    const Bitmap24 noise = MakeNoise(7, 5);
    Bitmap24 picture = noise;
    ButtonizeSquare(picture, 0, 200);
    EXPECT_EQ(picture, noise);
}

// ---- ButtonizeCircle

/// Mean red over a square quarter of `picture`.
double QuarterMean(const Bitmap24& picture, bool right, bool bottom)
{
    const int w = picture.Width() / 2, h = picture.Height() / 2;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            sum += picture.Pixel(x + (right ? w : 0), y + (bottom ? h : 0)).r;
    return sum / (w * h);
}

TEST(ButtonizeCircle, RoundLightsTheUpperLeftRimByTheOuterRingsWeight)
{
    // Outer ring of 4 has weight 3 / 4 x 200 = 150: lighten 100 -> 191, darken -> 42.
    // The outer frame is not smoothed, so its pixels show the rings as drawn.
    Bitmap24 picture(20, 20, kGrey);
    ButtonizeCircle(picture, 4, 200, "Round");
    EXPECT_EQ(picture.Pixel(10, 0).r, 191); // top
    EXPECT_EQ(picture.Pixel(0, 10).r, 191); // left
    EXPECT_EQ(picture.Pixel(10, 19).r, 42); // bottom
    EXPECT_EQ(picture.Pixel(19, 10).r, 42); // right
    EXPECT_EQ(picture.Pixel(0, 0).r, 100);  // corners lie outside every ring
    EXPECT_EQ(picture.Pixel(19, 19).r, 100);
}

TEST(ButtonizeCircle, RimmedAndRoundLightOppositeHalves)
{
    for (const char* style : {"Rimmed", "Round"}) {
        SCOPED_TRACE(style);
        Bitmap24 picture(24, 24, kGrey);
        ButtonizeCircle(picture, 5, 200, style);
        const double upperLeft = QuarterMean(picture, false, false);
        const double lowerRight = QuarterMean(picture, true, true);
        if (std::string(style) == "Rimmed")
            EXPECT_GT(lowerRight, upperLeft + 20);
        else
            EXPECT_GT(upperLeft, lowerRight + 20);
    }
}

TEST(ButtonizeCircle, DoubleroundAddsInnerRimmedRings)
{
    // Band 4 on 24 x 24 grey 100, amount 100. "Doubleround" adds rings at insets 4..7
    // with weights j / 4 x 100 = 100..175: on the middle column the tops of those rings
    // (rows 4..7) are darkened to 61, 51, 42, 32 and their bottoms (rows 19..16)
    // lightened to 160, 175, 191, 206, so even after the smoothing, which averages four
    // such neighbours, row 5 stays below 70 and row 18 above 140. "Round" has no ring
    // there: its smoothing of unmarked grey keeps about 100.
    const struct {
        const char* style;
        int topLow, topHigh, bottomLow, bottomHigh;
    } cases[] = {
        {"Doubleround", 0, 70, 140, 255},
        {"Round", 95, 105, 95, 105},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        Bitmap24 picture(24, 24, kGrey);
        ButtonizeCircle(picture, 4, 100, c.style);
        const int top = picture.Pixel(12, 5).r, bottom = picture.Pixel(12, 18).r;
        EXPECT_GE(top, c.topLow);
        EXPECT_LE(top, c.topHigh);
        EXPECT_GE(bottom, c.bottomLow);
        EXPECT_LE(bottom, c.bottomHigh);
    }
}

TEST(ButtonizeCircle, UnknownStyleOnlySmoothsTheInterior)
{
    const Bitmap24 noise = MakeNoise(9, 7);
    Bitmap24 expected = noise;
    SmoothRect(expected, 1, 1, 7, 5);
    Bitmap24 picture = noise;
    ButtonizeCircle(picture, 3, 200, "round"); // styles are matched exactly
    EXPECT_EQ(picture, expected);
}

// ---- Emboss

TEST(Emboss, MixesEachPixelWithTheInverseOfItsNeighbourThreeRightOneDown)
{
    const Bitmap24 noise = MakeNoise(7, 5);
    Bitmap24 picture = noise;
    Emboss(picture);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            Rgb8 want = noise.Pixel(x, y);
            if (y < 4 && x < 4) {
                const Rgb8 n = noise.Pixel(x + 3, y + 1);
                want = {std::uint8_t((255 - n.r + want.r) >> 1),
                        std::uint8_t((255 - n.g + want.g) >> 1),
                        std::uint8_t((255 - n.b + want.b) >> 1)};
            }
            EXPECT_EQ(picture.Pixel(x, y), want) << x << "," << y;
        }

    for (const auto& [w, h] : {std::pair{3, 5}, {7, 1}, {0, 0}}) {
        const Bitmap24 small = MakeNoise(w, h);
        picture = small;
        Emboss(picture);
        EXPECT_EQ(picture, small) << w << " x " << h;
    }
}

// ---- CastShadow

TEST(CastShadow, CentresTheSilhouetteAcrossAndDownSeparately)
{
    // A 48 x 32 cell with a shadow 1.8 times its size: margins 19 across and 12 down.
    const Bitmap24 mask(48, 32, kWhite);
    const struct {
        const char* name;
        int offsetX, offsetY, darkness;
        int darkX, darkY, lightX, lightY;
        std::uint8_t core; // deep inside the silhouette, where the blur changes nothing
    } cases[] = {
        {"centred", 0, 0, 10, 42, 15, 42, 47, 0},
        {"centred, light", 0, 0, 0, 42, 15, 42, 47, 128}, // 255 - 255 x 50 div 100
        {"pushed right and up, cut off", 30, -10, 10, 75, 10, 30, 45, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap24 shadow(86, 57, kGrey);
        CastShadow(mask, shadow, 1, c.offsetY, c.offsetX, c.darkness);
        ASSERT_EQ(shadow.Width(), 86);
        ASSERT_EQ(shadow.Height(), 57);
        EXPECT_EQ(shadow.Pixel(c.darkX, c.darkY + 10).r, c.core);
        EXPECT_LT(shadow.Pixel(c.darkX, c.darkY).r, c.core + 64);
        EXPECT_GT(shadow.Pixel(c.lightX, c.lightY).r, 192);
        EXPECT_EQ(shadow.Pixel(0, 0), kWhite);
    }
}

// ---- WaveRows

TEST(WaveRows, PushesColumnsDownByTheRoundedWave)
{
    // Amplitude 2 on 7 x 12: rows 2..7 go down by 2 + the column's offset, which for
    // column x is Round(2 x f(frequency x pi / 4 x (x - 1))), 0 for column 0.
    const struct {
        const char* name;
        int kind, frequency;
        std::vector<int> offsets;
    } cases[] = {
        {"sine", wkSine, 2, {0, 0, 2, 0, -2, 0, 2}},
        {"sine x cosine", wkSineCosine, 1, {0, 0, 1, 0, -1, 0, 1}},
        {"sine squared", wkSineSquared, 1, {0, 0, 1, 2, 1, 0, 1}},
        {"flat", wkSine, 0, {0, 0, 0, 0, 0, 0, 0}},
    };
    const Bitmap24 original = MakeCoordinates(7, 12);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap24 picture = original;
        WaveRows(picture, 2, c.frequency, c.kind);
        EXPECT_EQ(picture, ShiftedColumns(original, c.offsets, 2, 7, 2));
    }
}

TEST(WaveRows, ChangesNothingWithoutAmplitudeOrRoom)
{
    const Bitmap24 original = MakeCoordinates(5, 6);
    for (const auto& [amplitude, kind] : {std::pair{0, 0}, {-3, 0}, {2, 0}, {1, 3}}) {
        Bitmap24 picture = original;
        WaveRows(picture, amplitude, 1, kind); // 6 rows leave no room for amplitude 2
        EXPECT_EQ(picture, original) << amplitude << ", kind " << kind;
    }
}

// ---- Ripple

TEST(Ripple, PushesColumnsDownBySawtoothOrTriangle)
{
    // Kinds by the style combo's item index: 1 "Tooth", 2 "Triangle".
    const struct {
        const char* name;
        int kind, depth, width, height;
        std::vector<int> offsets;
    } cases[] = {
        {"Tooth", 1, 2, 8, 10, {0, 1, 2, 3, 0, 1, 2, 3}},
        {"Triangle", 2, 2, 8, 10, {0, 1, 2, 3, 2, 1, 0, 1}},
        {"depth past half the height", rkSawtooth, 9, 6, 4, {0, 1, 2, 0, 1, 2}},
        {"one row", rkPingPong, 3, 4, 1, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap24 original = MakeCoordinates(c.width, c.height);
        const int m = std::min(c.height / 2, c.depth + 1);
        Bitmap24 picture = original;
        Ripple(picture, c.depth, c.kind);
        EXPECT_EQ(picture, ShiftedColumns(original, c.offsets, 0, c.height - 1 - m, 0));
    }
}

TEST(Ripple, RandomKindTakesEveryPixelFromAtMostDepthRowsAbove)
{
    const Bitmap24 original = MakeCoordinates(8, 10);
    Bitmap24 picture = original;
    Ripple(picture, 2, 0); // item 0, "Random"; m = 3: offsets 0..2
    int moved = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x) {
            const Rgb8 p = picture.Pixel(x, y);
            const int drop = y - p.r / 10;
            ASSERT_EQ(p.g, 10 * x);
            ASSERT_TRUE(drop >= 0 && drop <= 2) << x << "," << y;
            EXPECT_TRUE(x > 0 || drop == 0);
            moved += drop > 0;
        }
    EXPECT_GT(moved, 0);

    picture = original;
    Ripple(picture, 2, 3);
    EXPECT_EQ(picture, original);
}

// ---- RotateBilinear

TEST(RotateBilinear, QuarterTurnsMoveEveryPixelWhereItBelongs)
{
    const Bitmap24 square = MakeNoise(4, 4);
    Bitmap24 right, left, half;
    RotateRight90(square, right);
    RotateLeft90(square, left);
    RotateRight90(right, half);
    const struct {
        float angle;
        const Bitmap24& source;
        const Bitmap24& want;
    } cases[] = {
        {0, square, square}, {90, square, right}, {-90, square, left},
        {180, square, half}, {270, square, left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        Bitmap24 turned(4, 4, kBlack);
        RotateBilinear(c.source, turned, c.angle);
        EXPECT_EQ(turned, c.want);
    }

    const Bitmap24 oblong = MakeNoise(5, 3);
    Bitmap24 same = oblong;
    RotateBilinear(same, same, 0);
    EXPECT_EQ(same, oblong);
}

TEST(RotateBilinear, KeepsTheSourceSizeAndBlacksWhatTheTurnDoesNotCover)
{
    // 4 x 2 turned clockwise is 2 x 4; cut to 4 x 2 around the centre, its middle two
    // rows fill columns 1 and 2: column 1 is the source's bottom row, column 2 its top.
    const Bitmap24 source = MakeNoise(4, 2);
    Bitmap24 turned(4, 2, kBlack);
    RotateBilinear(source, turned, 90);
    ASSERT_EQ(turned.Width(), 4);
    ASSERT_EQ(turned.Height(), 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(turned.Pixel(0, y), kBlack);
        EXPECT_EQ(turned.Pixel(1, y), source.Pixel(y + 1, 1));
        EXPECT_EQ(turned.Pixel(2, y), source.Pixel(y + 1, 0));
        EXPECT_EQ(turned.Pixel(3, y), kBlack);
    }

    // An eighth turn of a white square leaves black corners, even where the turned
    // picture outgrows the destination it was given.
    Bitmap24 eighth;
    RotateBilinear(Bitmap24(8, 8, kWhite), eighth, 45);
    ASSERT_EQ(eighth.Width(), 8);
    EXPECT_EQ(eighth.Pixel(4, 4), kWhite);
    for (const auto& [x, y] : {std::pair{0, 0}, {7, 0}, {0, 7}, {7, 7}})
        EXPECT_EQ(eighth.Pixel(x, y), kBlack) << x << "," << y;
}

// ---- Every effect on pictures too small for it

TEST(CellEffects, KeepTheSizeOfTinyPicturesAndStayInsideThem)
{
    // The sanitizer build shows any access outside the pictures.
    for (const auto& [w, h] : {std::pair{0, 0}, {1, 1}, {3, 1}, {1, 3}, {2, 2}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Bitmap24 original = MakeNoise(w, h);
        Bitmap24 picture = original;
        ButtonizeSquare(picture, 4, 100);
        ButtonizeCircle(picture, 3, 100, "Doubleround");
        Emboss(picture);
        InvertColors(picture);
        for (int kind : {rkSawtooth, rkPingPong, rkRandom})
            Ripple(picture, 4, kind);
        WaveRows(picture, 1, 3, wkSineSquared);
        RotateBilinear(original, picture, 30);
        CastShadow(original, picture, 3, 2, 2, 5);
        EXPECT_EQ(picture.Width(), w);
        EXPECT_EQ(picture.Height(), h);
    }
}

} // namespace
