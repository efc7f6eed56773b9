// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

/// Moving the pixels of one `TBitmap32` into another: unscaled block transfer, scaled
/// transfer through a resampler, and the stretching cores behind the resamplers.
///
/// Shared rules: rectangles are Left, Top, Right, Bottom with Right and Bottom exclusive.
/// Pixels are written by a combine operation: `dmOpaque` copies, `dmBlend` blends by the
/// source bitmap's `CombineMode` and `MasterAlpha`, `dmCustom` calls the callback with the
/// source's `MasterAlpha`, `dmTransparent` copies every pixel that differs from the source's
/// `OuterColor`. The cores write only inside the destination clip, read only inside the
/// source rectangle, and produce channels in 0..255.

class TCustomKernel;

/// Raised for a missing destination or source bitmap.
class EBitmapException : public ERasterError {
  public:
    using ERasterError::ERasterError;
};
/// Raised for a source rectangle that reaches outside its bitmap.
class ESrcInvalidException : public ERasterError {
  public:
    using ERasterError::ERasterError;
};

/// Throws EBitmapException "Destination bitmap is nil", else "Source bitmap is nil".
void CheckTransferBitmaps(const TBitmap32* dst, const TBitmap32* src);
/// False for an empty `srcRect`; throws ESrcInvalidException "Source rectangle is invalid"
/// when it reaches outside `src`; else true.
bool ValidateSourceRect(const TBitmap32& src, const TRect& srcRect);

/// Combines the source pixels from (srcX, srcY) onto `dstRect` of `dst`, row by row, without
/// clipping of its own: the caller keeps both rectangles inside their bitmaps.
void CombineBlock(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, int srcX, int srcY,
                  TDrawMode combineOp, const TPixelCombineEvent& combineCallBack);

/// Copies `srcRect` of `src` unscaled to (dstX, dstY) of `dst`, clipped to `dstClip`, to
/// dst's bounds and to src's bounds. Nothing happens for an empty bitmap or a fully
/// transparent `dmBlend` source; otherwise dst reports the area (dstX, dstY) sized like the
/// given `srcRect` (unclipped), also when nothing was inside the clip. A `dmCustom`
/// operation without a callback copies like `dmOpaque`. Measuring only reports.
void TransferBlock(TBitmap32* dst, int dstX, int dstY, const TRect& dstClip, const TBitmap32* src,
                   const TRect& srcRect, TDrawMode combineOp,
                   const TPixelCombineEvent& combineCallBack);

/// Maps `srcRect` of `src` onto `dstRect` of `dst`, writing only inside `dstClip` and dst's
/// bounds: equal sizes by `CombineBlock`, others through `resampler` (the nearest core when
/// it is null). An invalid `srcRect` throws as `ValidateSourceRect`; an empty one, an empty
/// bitmap, a fully transparent `dmBlend` source or a clip that misses `dstRect` does nothing
/// and reports nothing; otherwise dst reports `dstRect`.
void TransferStretched(TBitmap32* dst, const TRect& dstRect, const TRect& dstClip,
                       const TBitmap32* src, const TRect& srcRect, TCustomResampler* resampler,
                       TDrawMode combineOp, const TPixelCombineEvent& combineCallBack);

/// Nearest neighbour. A destination column i maps to Trunc(i' * SrcW / DstW) + SrcRect.Left
/// (i' counted from dstRect.Left, the scale a single-precision float), a destination one
/// pixel wide to the middle column (Left + Right - 1) div 2; rows likewise. Throws
/// ERasterError "Invalid SrcRect" for a source rectangle outside `src`.
void StretchNearestCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                        const TPixelCombineEvent& combineCallBack);
/// Bilinear: each destination pixel's centre mapped into the source and mixed from the 2 x 2
/// block around it, positions kept inside `srcRect`.
void StretchLinearCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                       const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                       const TPixelCombineEvent& combineCallBack);
/// Separable filtering by `kernel` through `BuildKernelMapping` in both directions.
void ResampleKernelCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, const TCustomKernel& kernel,
                        TDrawMode combineOp, const TPixelCombineEvent& combineCallBack);
/// Reductions: each destination pixel the `BoxAverage` of the source block that maps onto
/// it. Enlargements: `StretchLinearCore`, or `ResampleKernelCore` for a source narrower or
/// lower than 2 pixels.
void ResampleDraftCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                       const TBitmap32& src, const TRect& srcRect, const TCustomKernel& kernel,
                       TDrawMode combineOp, const TPixelCombineEvent& combineCallBack);

/// One source position and its weight in 1/256.
struct TKernelWeight {
    int position = 0;
    int weight = 0;
    friend bool operator==(const TKernelWeight&, const TKernelWeight&) = default;
};
/// The weights of one destination column (or row); they add up to 256.
using TKernelEntry = std::vector<TKernelWeight>;
/// One entry per destination column of the clip, clipLo .. clipHi - 1.
using TKernelMapping = std::vector<TKernelEntry>;

/// Per destination column of clipLo .. clipHi - 1 (the destination spanning dstLo .. dstHi)
/// the source columns of srcLo .. srcHi - 1 with their kernel weights. Empty for an empty
/// source; every entry (srcLo, 256) for a source one pixel wide; a single entry at the
/// source's middle for an empty destination. Every position lies in srcLo .. srcHi - 1.
TKernelMapping BuildKernelMapping(int dstLo, int dstHi, int clipLo, int clipHi, int srcLo,
                                  int srcHi, const TCustomKernel& kernel);

/// The colour of four channel sums weighted in 1/65536 (blue first): each rounded to
/// nearest and limited to 0..255.
TColor32 ColorFromWeightedSums(const std::array<std::int64_t, 4>& sums);

/// Per channel, the truncated mean of the `width` x `height` block of pixels from `first`,
/// rows `pitchBytes` apart. Sums are 64-bit and the division exact, so a uniform block gives
/// its own colour at any size; an empty block gives 0.
TColor32 BoxAverage(int width, int height, const TColor32* first, std::ptrdiff_t pitchBytes);

/// Mixes the 2 x 2 block upper[0], upper[1], lower[0], lower[1]: each weight is (w shr 16)
/// limited to 255 and weighs the left (upper) pixels; the mix is
/// PixelCombine(PixelCombine(upper[0], upper[1], wx), PixelCombine(lower[0], lower[1], wx), wy).
TColor32 InterpolateBilinear(std::uint32_t wx, std::uint32_t wy, const TColor32* upper,
                             const TColor32* lower);
