// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "EngineHost.h"

#include <cstdint>
#include <functional>
#include <string>

/// Filters on 24-bit pictures, shared by the analyses, the post stage, the pre-filters
/// and the renderer. Common rules:
/// - Pixels are worked on channel by channel with integer arithmetic; every division
///   truncates toward zero, and every tone filter stores its result through `ClampByte`.
/// - "In place" filters read the picture while they write it, row 0 first and left to
///   right, so some reads see pixels this pass has already changed; that is part of
///   their result.
/// - A picture too small for a routine is left as it is; nothing reads outside it.
/// - Routines with a `gauge` move it once per row, pass or stretch of work and clear it
///   at the end; where the progress would divide by zero (a single row) they show none.
///   The default gauge is silent.

/// `value` limited to 0..255.
constexpr std::uint8_t ClampByte(std::int64_t value)
{
    return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

/// `dest` := `source` turned a quarter anticlockwise (its width is the source's height).
/// `source` and `dest` may be the same picture.
void RotateLeft90(const Bitmap24& source, Bitmap24& dest);
/// `dest` := `source` turned a quarter clockwise. `source` and `dest` may be the same picture.
void RotateRight90(const Bitmap24& source, Bitmap24& dest);

/// The 16.16 fixed-point weights of `Sharpen` for strength `alpha`: `centre` =
/// alpha x 65536 and `neighbours` = (alpha - 1) / 5 x 65536, each rounded to the
/// nearest integer, halves to even (alpha 1.1 gives 72090 and 1311).
struct SharpenWeights {
    int centre = 0;
    int neighbours = 0;
};
SharpenWeights SharpenWeightsFor(float alpha);

/// Five-point sharpen: `dest` gets the size of `source`, its outer frame of one pixel
/// is copied, and every inner channel becomes
/// ((centre weight x centre + 32767) >> 16) - ((neighbour weight x sum + 32767) >> 16),
/// where sum adds the pixel and its four edge neighbours. `source` and `dest` may be the
/// same picture; then the row above and the pixel to the left are read already
/// sharpened. Returns "" on success, else the error text, changing nothing:
/// "Bitmap must be at least 3x3" or "Alpha must be >1 and <6".
std::string Sharpen(const Bitmap24& source, Bitmap24& dest, float alpha, ProgressGauge gauge = {});

/// In place, each channel := the sum of the four pixels `distance` away diagonally,
/// shifted right by 2. A neighbour row or column that would fall outside the picture is
/// replaced by the pixel's own row or column. Nothing happens for a distance of 0 or less.
void BlurDiagonal4(Bitmap24& picture, int distance);
/// Called by the long filters on the calling thread between stretches of their work,
/// while no other thread works on the picture; returning false stops the filter there,
/// leaving its picture part-filtered.
using FilterPause = std::function<bool()>;
/// The most blur work between two pauses unless the caller asks for less, in
/// pixel-passes (pixels times passes): about 15 ms on all the cores of an 8-core
/// machine, 0.1 s on one of them.
constexpr std::int64_t kBlurWorkPerPause = std::int64_t{1} << 27;
/// `amount` + 1 passes of `BlurDiagonal4` at distance 1 (none when `amount` is negative),
/// pixel for pixel. The passes go down the picture together, on all the pool's threads
/// when the picture is large; `pause` is called after every stretch of at most
/// `workPerPause` pixel-passes (at least one row of one pass), and the gauge shows the
/// share of the work done at each pause. False when `pause` stopped it.
bool BlurRepeat(Bitmap24& picture, int amount, ProgressGauge gauge = {},
                const FilterPause& pause = {}, std::int64_t workPerPause = kBlurWorkPerPause);
/// Writes row `y` (0 at the top) of a picture into `row`: its width's blue, green, red
/// bytes.
using PictureRows = std::function<void(int y, std::uint8_t* row)>;
/// Takes row `y` of a filtered picture once it is final: its width's blue, green, red bytes.
using FinishedRows = std::function<void(int y, const std::uint8_t* row)>;
/// What `BlurRepeat` makes of the `width` x `height` picture that `rows` gives, for a
/// picture too large to hold: each row is asked for once, from the top, and handed to
/// `finished` once final, from the top, both on the calling thread between stretches of
/// work; only about 2 x `amount` + 70 rows are kept at a time. Every pixel is the one
/// `BlurRepeat` gives, although a pass carries each pixel's influence sideways by one
/// column a row. Pauses and gauge as for `BlurRepeat`; once `pause` stopped it, no row
/// is asked for or handed on, and it returns false.
bool BlurRepeatRows(int width, int height, const PictureRows& rows, const FinishedRows& finished,
                    int amount, ProgressGauge gauge = {}, const FilterPause& pause = {},
                    std::int64_t workPerPause = kBlurWorkPerPause);
/// Into `columns`: its width of columns from `left` (within the picture) of what
/// `BlurRepeatRows` makes of the `wholeWidth` x `height` picture that `rows` gives, row
/// by row as they are final. `columns` must be `height` rows high. Pauses and gauge as
/// for `BlurRepeatRows`; false when `pause` stopped it.
bool BlurRepeatColumns(int wholeWidth, int height, const PictureRows& rows, int left,
                       Bitmap24& columns, int amount, ProgressGauge gauge = {},
                       const FilterPause& pause = {},
                       std::int64_t workPerPause = kBlurWorkPerPause);

/// Pushes channels away from 127 (`amount` > 0) or toward it (< 0), by
/// |127 - c| x amount / 255. `amount` is meant to be -100..100.
void AdjustContrast(Bitmap24& picture, int amount, ProgressGauge gauge = {});

/// In place, each channel of the pixels in the rectangle from (x1, y1) to (x2, y2), both
/// corners included and given in either order, := the sum of its four edge neighbours
/// shifted right by 2. The rectangle is clipped to the picture less its outer frame of
/// one pixel, which never changes. The gauge shows rows done over the rectangle's height.
void SmoothRect(Bitmap24& picture, int x1, int y1, int x2, int y2, ProgressGauge gauge = {});

/// Every channel := blue x `percent` / 100 (0..100), truncated.
void GreyFromBlue(Bitmap24& picture, int percent);
/// Moves channels toward 255: c + (255 - c) x amount / 255, `amount` 0..255.
void Lighten(Bitmap24& picture, int amount, ProgressGauge gauge = {});
/// Moves channels toward 0: c - c x amount / 255, `amount` 0..255.
void Darken(Bitmap24& picture, int amount, ProgressGauge gauge = {});
/// Scales each channel's distance from the pixel's grey (the channels' sum / 3):
/// grey + (c - grey) x amount / 255. 255 keeps the picture, 0 makes it grey, up to 510
/// strengthens colours.
void AdjustSaturation(Bitmap24& picture, int amount, ProgressGauge gauge = {});

/// Nearest-pixel copy of the whole of `source` onto the whole of `dest`, which keeps its
/// size: destination column i takes source column `NearestSourceIndex(i, Ws, Wd)`, and
/// likewise for rows. An empty `source` leaves `dest` as it is.
void ResizeNearest(const Bitmap24& source, Bitmap24& dest);
