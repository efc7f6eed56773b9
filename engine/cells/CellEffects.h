// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <cstdint>
#include <string>

/// The 3D effects the renderer applies to a fitted cell picture, and the bilinear
/// rotation of the randomly turned masks. Common rules:
/// - Every effect works in place on a 24-bit picture, channel by channel, with integer
///   arithmetic unless a contract says otherwise; "div" truncates toward zero.
/// - A picture too small for an effect (0 x 0, 1 x 1, or narrower than an effect
///   reaches) is left as it is: nothing ever reads or writes outside a picture.

/// `value` limited to `min`..`max`: `max` when above it, else `min` when below it.
constexpr int EnsureRange(int value, int min, int max)
{
    return value > max ? max : value < min ? min : value;
}

/// Channel `c` moved toward 255 by `amount`: ClampByte((255 - c) x amount div 255 + c).
std::uint8_t LightenChannel(std::uint8_t c, int amount);
/// Channel `c` moved toward 0 by `amount`: ClampByte(c - c x amount div 255).
std::uint8_t DarkenChannel(std::uint8_t c, int amount);

/// A raised square button: a lit band of `band` + 1 pixels along the top and left
/// edges and a shaded one along the bottom and right, each pixel lightened or darkened
/// by `amount` (meant to be 0..255). Where the bands meet, pixels are treated twice in
/// the order top rows, bottom rows, side columns. Nothing happens for `band` 0.
void ButtonizeSquare(Bitmap24& picture, std::uint8_t band, int amount);

/// A round button: `band` concentric elliptic rings, the outermost inscribed in the
/// picture, each lit on one half and shaded on the other by
/// Trunc(ring value / band x amount). `style` is "Rimmed" (lit lower right, ring value
/// = ring number from the outside), "Round" (lit upper left, the outer rings
/// strongest) or "Doubleround" (the "Round" rings, then `band` more "Rimmed" rings
/// inside them); any other style draws no rings. Then every pixel inside the outer
/// frame of one pixel becomes the mean of its four edge neighbours, in place, row by
/// row.
void ButtonizeCircle(Bitmap24& picture, std::uint8_t band, int amount, const std::string& style);

/// Relief: for y = 0..H-2 and x = 0..W-4, c(x, y) := (255 - c(x + 3, y + 1) + c(x, y))
/// >> 1. The last row and the last three columns keep their pixels.
void Emboss(Bitmap24& picture);

/// `shadow` (its size kept) := the silhouette of `mask`, drawn centred on black and
/// moved by (`offsetX`, `offsetY`), turned grey from its blue at (`darkness` x 5 + 50)
/// percent, inverted and blurred softer with `softness`: BlurRepeat(softness div 2) run
/// softness div 2 + 1 times. The centring margins are computed separately across and
/// down, so cells that are not square stay centred; parts of the mask that fall outside
/// the shadow are cut off.
void CastShadow(const Bitmap24& mask, Bitmap24& shadow, int softness, int offsetY, int offsetX,
                int darkness);

/// Every channel c := 255 - c.
void InvertColors(Bitmap24& picture);

/// Wave kinds of `WaveRows`: the offset follows sin, sin x cos or sin squared.
enum WaveKind { wkSine = 0, wkSineCosine = 1, wkSineSquared = 2 };

/// Columns pushed down by a wave: reading from a copy, for each row y from
/// H - 1 - 2 x `amplitude` up to `amplitude`, pixel x of row y goes to row
/// y + amplitude + offset, where offset is 0 for x = 0 and then
/// Round(amplitude x f(frequency x k x (x - 1))), k = (pi / 2) / amplitude, rounding
/// halves to even. Rows 0..amplitude-1 are never written. Nothing happens for an
/// amplitude of 0 or less or an unknown kind.
void WaveRows(Bitmap24& picture, int amplitude, int frequency, int kind);

/// Ripple kinds of `Ripple`, numbered as the ripple style combo lists its items:
/// "Random", "Tooth", "Triangle".
enum RippleKind { rkRandom = 0, rkSawtooth = 1, rkPingPong = 2 };

/// Columns pushed down by up to `depth` + 1 rows (at most half the height), by the
/// ripple of `kind`; an unknown kind changes nothing.
void Ripple(Bitmap24& picture, int depth, int kind);
/// With m = Min(H div 2, `n`): for each row y from H - 1 - m up to 0, pixel x of row y
/// is copied, in place, to row y + o(x), where o goes 0, 1, .., m, 0, 1, .. along the row.
void RippleSawtooth(Bitmap24& picture, int n);
/// As `RippleSawtooth` with o going 0, 1, .., m, m - 1, .., 0, 1, .. along the row.
void RipplePingPong(Bitmap24& picture, int n);
/// As `RippleSawtooth` with o = 0 for the first pixel of a row and Random(m) for every
/// later one; the generator is seeded from the clock once per call.
void RippleRandom(Bitmap24& picture, int n);

/// `destination` := `source` turned by `angle` degrees (clockwise on screen for positive
/// angles) with bilinear sampling in single precision, cut to the source's size around
/// the centre. The turned picture is built over the destination's old pixels (black
/// beyond them), which stay wherever no source pixel reaches; where the turned picture
/// is narrower or lower than the source, the cut is black (callers clear the
/// destination to black). An empty source changes nothing. `source` and `destination`
/// may be the same picture.
void RotateBilinear(const Bitmap24& source, Bitmap24& destination, float angle);
