// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterFilters.h"

#include <algorithm>

namespace {

// moOr breaks out of the switch to the shared final return, which also handles any value outside
// the three enumerators.
TColor32 Masked(TColor32 value, TColor32 mask, TMaskOp op)
{
    switch (op) {
    case moXor:
        return value ^ mask;
    case moAnd:
        return value & mask;
    case moOr:
        break;
    }
    return value | mask;
}

// Op is a template argument, so each instantiation passes Masked a fixed operation; a count of 0
// or less leaves dst untouched.
template <TMaskOp Op> void MaskLine(const TColor32* src, TColor32* dst, int count, TColor32 mask)
{
    for (int i = 0; i < count; ++i)
        dst[i] = Masked(src[i], mask, Op);
}

template <TMaskOp Op> void MaskLineInPlace(TColor32* dst, TColor32 mask, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = Masked(dst[i], mask, Op);
}

/// `r` intersected with the bitmap's bounds and ClipRect; false when they do not meet.
/// (A meeting of zero width or height counts.)
bool ClipToBitmap(TRect& r, const TBitmap32& bitmap)
{
    TRect inBounds;
    // The bounds are applied first, then ClipRect; r is written only by the second intersection,
    // so a rectangle that misses the bounds comes back unchanged.
    if (!IntersectRects(inBounds, r, bitmap.BoundsRect()))
        return false;
    return IntersectRects(r, inBounds, bitmap.ClipRect());
}

/// Runs `work` inside an update bracket that is closed also when it throws.
template <class Work> void InUpdate(TBitmap32& bitmap, Work work)
{
    bitmap.BeginUpdate();
    try {
        work();
    } catch (...) {
        // Closes the bracket before rethrowing, so the update count stays paired when work throws.
        bitmap.EndUpdate();
        throw;
    }
    bitmap.EndUpdate();
}

} // namespace

// The compiler vectorises the plain loops, which serves every processor alike.
std::array<TMaskLineOp, 3> MaskLineOps = {MaskLine<moXor>, MaskLine<moAnd>, MaskLine<moOr>};
// Both tables are indexed by TMaskOp, so their order must follow moXor, moAnd, moOr.
std::array<TMaskLineOpInPlace, 3> MaskLineOpsInPlace = {
    MaskLineInPlace<moXor>, MaskLineInPlace<moAnd>, MaskLineInPlace<moOr>};

void CheckFilterParams(TBitmap32* dst, const TBitmap32* src, bool resizeDst)
{
    // The source is checked first, so two null pointers report the source; resizing happens only
    // after both checks pass.
    if (src == nullptr)
        throw ERasterError("The source is nil");
    if (dst == nullptr)
        throw ERasterError("Destination is nil");
    if (resizeDst)
        dst->SetSize(src->Width(), src->Height());
}

void AlphaToGray(TBitmap32* dst, const TBitmap32* src)
{
    CheckFilterParams(dst, src, true);
    // The pixel count is formed in size_t, as Width times Height can pass INT_MAX (50000 x 50000
    // is 2.5e9).
    const std::size_t count = std::size_t(src->Width()) * std::size_t(src->Height());
    const TColor32* from = src->PixelData();
    TColor32* to = dst->PixelData();
    // Each pixel is read before its slot is written, so dst may be src; the whole buffer is
    // converted, ClipRect ignored.
    for (std::size_t i = 0; i < count; ++i)
        to[i] = GrayColor(AlphaOf(from[i]), 255);
    dst->Changed();
}

TColor32 ComponentMask(TChannelSet channels)
{
    TColor32 mask = 0;
    // Channel n owns byte n: red (2) adds 0xFF << 16, and kRgbChannels gives 0x00FFFFFF. Bits
    // above 3 are ignored.
    for (int channel = chBlue; channel <= chAlpha; ++channel)
        if (channels & ChannelBit(TColorChannel(channel)))
            mask |= TColor32(0xFF) << (8 * channel);
    return mask;
}

void InvertColor(TBitmap32* dst, TBitmap32* src, TChannelSet channels)
{
    // Only the four channel bits count, and this return comes before the null checks.
    if ((channels & 15) == 0)
        return;
    const TColor32 mask = ComponentMask(channels);
    if (dst == src) {
        CheckFilterParams(dst, src, false);
        ApplyMaskOpInPlace(src, src->BoundsRect(), mask, moXor);
    } else {
        CheckFilterParams(dst, src, true);
        // dst is first sized like src, then receives the inverted pixels from (0, 0), clipped to
        // its ClipRect.
        ApplyMaskOp(dst, 0, 0, src, src->BoundsRect(), mask, moXor);
    }
}

void InvertColorRGB(TBitmap32* dst, TBitmap32* src)
{
    InvertColor(dst, src, kRgbChannels);
}

void ApplyMaskOp(TBitmap32* dst, int dstX, int dstY, const TBitmap32* src, const TRect& srcRect,
                 TColor32 mask, TMaskOp op)
{
    CheckFilterParams(dst, src, false);
    const TMaskLineOp line = MaskLineOps[op];
    // The tables are mutable globals; a null entry turns the call into a no-op with no report.
    if (line == nullptr)
        return;
    TRect s;
    // The source is clipped only to its bounds, not to its ClipRect.
    if (!IntersectRects(s, srcRect, src->BoundsRect()))
        return;
    // (dstX, dstY) receives the clipped source's corner. A corner left of or above the
    // destination moves the source origin along instead of being clamped, so every pixel
    // keeps its offset.
    TRect d{dstX, dstY, dstX + s.Width(), dstY + s.Height()};
    if (!ClipToBitmap(d, *dst))
        return;
    // Example: srcRect (0,0,10,10) sent to dstX -3, dstY 2 gives d (-3,2,7,12), clipped to
    // (0,2,7,12); sourceX = 0 + 0 + 3 = 3, so the first three source columns fall away.
    const int sourceX = s.Left + d.Left - dstX;
    const int sourceY = s.Top + d.Top - dstY;
    if (!dst->Measuring()) {
        InUpdate(*dst, [&] {
            // The copy goes row by row, since src and dst may have different widths.
            for (int row = 0; row < d.Height(); ++row)
                line(src->PixelAddress(sourceX, sourceY + row),
                     dst->PixelAddress(d.Left, d.Top + row), d.Width(), mask);
        });
    }
    dst->ChangedArea(d, AreaInfoRect);
}

void ApplyMaskOpInPlace(TBitmap32* bitmap, const TRect& rect, TColor32 mask, TMaskOp op)
{
    if (bitmap == nullptr)
        throw ERasterError("The bitmap is nil");
    const TMaskLineOpInPlace line = MaskLineOpsInPlace[op];
    if (line == nullptr)
        return;
    TRect r = rect;
    if (!ClipToBitmap(r, *bitmap))
        return;
    if (!bitmap->Measuring()) {
        InUpdate(*bitmap, [&] {
            // A zero-width or zero-height clip passes ClipToBitmap; it writes nothing here but is
            // still reported below.
            if (r.Width() <= 0 || r.Height() <= 0)
                return;
            // A full-width rectangle goes through as one run of Width x Height pixels from its
            // top-left corner, treating consecutive rows as adjacent in memory.
            if (r.Width() == bitmap->Width())
                line(bitmap->PixelAddress(r.Left, r.Top), mask, r.Width() * r.Height());
            else
                for (int row = r.Top; row < r.Bottom; ++row)
                    line(bitmap->PixelAddress(r.Left, row), mask, r.Width());
        });
    }
    bitmap->ChangedArea(r, AreaInfoRect);
}
