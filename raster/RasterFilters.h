// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <array>
#include <cstdint>

/// Whole-bitmap filters on `TBitmap32`: the alpha channel as a grey picture, and channel
/// inversion through bit-mask operations on every pixel. Every filter checks its bitmaps
/// before touching a pixel, clips its rectangles to the bitmaps, and reports what it changed
/// through the destination's `Changed` or `ChangedArea`.

enum TColorChannel : std::uint8_t { chBlue, chGreen, chRed, chAlpha };
/// A set of channels, one bit per `TColorChannel` (bit 0 blue .. bit 3 alpha).
using TChannelSet = std::uint8_t;
constexpr TChannelSet ChannelBit(TColorChannel channel)
{
    return TChannelSet(1u << channel);
}
constexpr TChannelSet kRgbChannels = ChannelBit(chRed) | ChannelBit(chGreen) | ChannelBit(chBlue);

enum TMaskOp : std::uint8_t { moXor, moAnd, moOr };

/// dst[i] := src[i] op mask for i = 0 .. count - 1; nothing for a count of 0 or less.
using TMaskLineOp = void (*)(const TColor32* src, TColor32* dst, int count, TColor32 mask);
/// dst[i] := dst[i] op mask for i = 0 .. count - 1; nothing for a count of 0 or less.
using TMaskLineOpInPlace = void (*)(TColor32* dst, TColor32 mask, int count);
/// The line routines of each `TMaskOp`, bound at start-up.
extern std::array<TMaskLineOp, 3> MaskLineOps;
extern std::array<TMaskLineOpInPlace, 3> MaskLineOpsInPlace;

/// Throws ERasterError "The source is nil", else "Destination is nil"; with `resizeDst`
/// then sizes `dst` like `src`.
void CheckFilterParams(TBitmap32* dst, const TBitmap32* src, bool resizeDst);

/// `dst` takes `src`'s size, and each pixel becomes opaque grey with the intensity of the
/// source pixel's alpha. `dst` may be `src`.
void AlphaToGray(TBitmap32* dst, const TBitmap32* src);

/// 0xFF in the byte of every channel in `channels`.
TColor32 ComponentMask(TChannelSet channels);

/// Inverts `channels` of every pixel: in place when `dst` is `src` (within its ClipRect),
/// else `dst` takes `src`'s size and the inverted pixels. An empty set does nothing.
void InvertColor(TBitmap32* dst, TBitmap32* src, TChannelSet channels);
/// `InvertColor` of red, green and blue: colours inverted, alpha kept.
void InvertColorRGB(TBitmap32* dst, TBitmap32* src);

/// Writes (src pixel op mask) for `srcRect` of `src` to (dstX, dstY) of `dst`, clipped to
/// dst's bounds and ClipRect; a destination corner left of or above dst's edge moves the
/// source origin along, so pixels keep their places. Reports the written rectangle (also
/// when it is empty but well formed, and while measuring); a rectangle that misses a bitmap
/// entirely ends the call without a report.
void ApplyMaskOp(TBitmap32* dst, int dstX, int dstY, const TBitmap32* src, const TRect& srcRect,
                 TColor32 mask, TMaskOp op);
/// Applies (pixel op mask) to `rect` of `bitmap` clipped to its bounds and ClipRect, in one
/// run when the rectangle spans whole rows. Throws ERasterError "The bitmap is nil".
void ApplyMaskOpInPlace(TBitmap32* bitmap, const TRect& rect, TColor32 mask, TMaskOp op);
