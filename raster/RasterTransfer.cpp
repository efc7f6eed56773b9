// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterTransfer.h"

#include "RasterResamplers.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Returns the intersection instead of filling an out-parameter, so clips can be built by nesting
// calls.
TRect Intersection(const TRect& a, const TRect& b)
{
    TRect r;
    IntersectRects(r, a, b);
    return r;
}

/// The part of `dstClip` that is inside both `dst` and `dstRect`.
TRect DestinationClip(const TBitmap32& dst, const TRect& dstRect, const TRect& dstClip)
{
    return Intersection(Intersection(dstClip, dst.BoundsRect()), dstRect);
}

/// A custom operation without a callback copies.
TDrawMode EffectiveOp(TDrawMode op, const TPixelCombineEvent& callBack)
{
    // The result is dmCustom only when a callback exists, so the dmCustom branches below call the
    // callback without testing it.
    return op == dmCustom && !callBack ? dmOpaque : op;
}

/// Writes single colours onto destination pixels by a combine operation.
class TPixelWriter {
  public:
    // The blend routine for the source's combine mode, the master alpha and the outer colour are
    // read once here, so each per-pixel call needs no lookups.
    TPixelWriter(const TBitmap32& src, TDrawMode op, const TPixelCombineEvent& callBack)
        : op_(EffectiveOp(op, callBack)), callBack_(callBack),
          blendInto_(PixelBlendMasterIntoByMode[src.CombineMode()]),
          masterAlpha_(src.MasterAlpha()), outerColor_(src.OuterColor)
    {
    }

    // Unlike CombineLine, dmBlend here always goes through the master-alpha routine, even at
    // MasterAlpha 255.
    void operator()(TColor32 color, TColor32& dst) const
    {
        switch (op_) {
        case dmOpaque:
            dst = color;
            break;
        case dmBlend:
            blendInto_(color, dst, masterAlpha_);
            break;
        case dmCustom:
            callBack_(color, dst, masterAlpha_);
            break;
        case dmTransparent:
            if (color != outerColor_)
                dst = color;
            break;
        }
    }

  private:
    TDrawMode op_;
    // This is a reference, so the writer must not outlive the callback passed to the constructor;
    // each writer here is a local inside one core call.
    const TPixelCombineEvent& callBack_;
    TBlendMasterIntoProc blendInto_;
    std::uint32_t masterAlpha_;
    TColor32 outerColor_;
};

/// Combines a run of `count` source pixels onto a destination run: whole runs through
/// one routine where the operation has one.
void CombineLine(const TColor32* srcLine, TColor32* dstLine, int count, const TBitmap32& src,
                 TDrawMode op, const TPixelCombineEvent& callBack)
{
    // dmBlend takes the routine without master alpha when MasterAlpha is 255; dmTransparent and
    // dmCustom work pixel by pixel.
    switch (EffectiveOp(op, callBack)) {
    case dmOpaque:
        MoveWords32(srcLine, dstLine, count);
        break;
    case dmBlend:
        if (src.MasterAlpha() < 255)
            LineBlendMasterByMode[src.CombineMode()](srcLine, dstLine, count, src.MasterAlpha());
        else
            LineBlendByMode[src.CombineMode()](srcLine, dstLine, count);
        break;
    case dmTransparent:
        for (int i = 0; i < count; ++i)
            if (srcLine[i] != src.OuterColor)
                dstLine[i] = srcLine[i];
        break;
    case dmCustom:
        for (int i = 0; i < count; ++i)
            callBack(srcLine[i], dstLine[i], src.MasterAlpha());
        break;
    }
}

/// Source positions srcLo .. srcLo + srcW - 1 of the nearest neighbours of `count`
/// destination positions from clipLo, the destination spanning dstW from dstLo.
std::vector<int> NearestMap(int dstLo, int dstW, int clipLo, int count, int srcLo, int srcW)
{
    std::vector<int> map(static_cast<std::size_t>(count));
    if (dstW == 1) {
        // A one-pixel destination takes the middle source position; for example, srcLo 10 and srcW
        // 5 give (10 + 14) / 2 = 12.
        std::fill(map.begin(), map.end(), (srcLo + srcLo + srcW - 1) / 2);
        return map;
    }
    // Example: dstW 4, srcW 2 and srcLo 0 give scale 0.5, positions 0, 0.5, 1 and 1.5, and columns
    // 0, 0, 1 and 1. Positions never decrease as i grows, so equal source rows come in consecutive
    // runs, which StretchNearestCore relies on.
    const float scale = float(srcW) / float(dstW);
    for (int i = 0; i < count; ++i) {
        const double position = double(clipLo + i - dstLo) * double(scale) + srcLo;
        // A scale rounded up in single precision could reach one past the last column.
        map[std::size_t(i)] = ClampRange(int(std::trunc(position)), srcLo, srcLo + srcW - 1);
    }
    return map;
}

/// A bilinear tap: the left (upper) source position and its weight 0..256; the right
/// (lower) neighbour takes the rest.
struct TLinearTap {
    int position;
    int weight;
};

std::vector<TLinearTap> LinearMap(int dstLo, int dstW, int clipLo, int count, int srcLo, int srcW)
{
    std::vector<TLinearTap> map(static_cast<std::size_t>(count));
    const float scale = float(srcW) / float(dstW);
    const int last = srcLo + srcW - 1;
    for (int i = 0; i < count; ++i) {
        // The destination pixel's centre is mapped back into source coordinates, minus half a
        // pixel, so that a whole number means the centre of a source pixel.
        float fx = float((clipLo + i - dstLo + 0.5) * double(scale) + srcLo - 0.5);
        // Kept inside the source rectangle, not only inside the bitmap.
        fx = std::clamp(fx, float(srcLo), float(last));
        const float whole = std::floor(fx);
        // The left weight is 256 minus the rounded fraction; fx 0.25 gives {0, 192}, which leaves
        // 64 for the right neighbour.
        map[std::size_t(i)] = {int(whole), 256 - int(std::lrint((fx - whole) * 256))};
    }
    // A tap on the last column would read a right neighbour outside the rectangle, so it moves one
    // left with weight 0; the right pixel then gets all the weight, and the colour is the same.
    // Example: srcW 2 and dstW 4 give fx -0.25, 0.25, 0.75 and 1.25, clamped to 0 and 1. The taps
    // are {0,256}, {0,192}, {0,64}, and {1,256}, which becomes {0,0}.
    if (srcW >= 2)
        for (TLinearTap& tap : map)
            if (tap.position == last)
                tap = {last - 1, 0};
    return map;
}

TColor32 LinearSample(const TBitmap32& src, const TLinearTap& column, const TLinearTap& row,
                      int lastColumn, int lastRow)
{
    // Clamping to the last column and row lets a source one pixel wide or high read the same pixel
    // twice instead of leaving the rectangle.
    const int right = std::min(column.position + 1, lastColumn);
    const int lower = std::min(row.position + 1, lastRow);
    const TColor32 upper[2] = {src.PixelAt(column.position, row.position),
                               src.PixelAt(right, row.position)};
    const TColor32 below[2] = {src.PixelAt(column.position, lower), src.PixelAt(right, lower)};
    // The weight goes in the upper 16 bits because InterpolateBilinear reads w >> 16 and caps it
    // at 255, so a tap weight of 256 is used as 255.
    const auto carried = [](int w) { return std::uint32_t(w) << 16 | std::uint32_t(w); };
    return InterpolateBilinear(carried(column.weight), carried(row.weight), upper, below);
}

std::uint8_t Channel(TColor32 c, int channel)
{
    // Channel 0 is the lowest byte, matching the blue-first order of ColorFromWeightedSums, and
    // channel 3 is the highest.
    return std::uint8_t(c >> (8 * channel));
}

void ThrowUnlessInside(const TBitmap32& src, const TRect& srcRect)
{
    // Only the bounds are tested, so an empty rectangle inside the bitmap passes; the callers test
    // emptiness themselves.
    if (srcRect.Left < 0 || srcRect.Top < 0 || srcRect.Right > src.Width() ||
        srcRect.Bottom > src.Height())
        throw ERasterError("Invalid SrcRect");
}

} // namespace

void CheckTransferBitmaps(const TBitmap32* dst, const TBitmap32* src)
{
    // The destination is tested first, so when both are null the message names the destination.
    if (dst == nullptr)
        throw EBitmapException("Destination bitmap is nil");
    if (src == nullptr)
        throw EBitmapException("Source bitmap is nil");
}

bool ValidateSourceRect(const TBitmap32& src, const TRect& srcRect)
{
    // An empty rectangle returns before the bounds test, so it never throws, even with coordinates
    // outside src.
    if (RectIsEmpty(srcRect))
        return false;
    if (srcRect.Left < 0 || srcRect.Right > src.Width() || srcRect.Top < 0 ||
        srcRect.Bottom > src.Height())
        throw ESrcInvalidException("Source rectangle is invalid");
    return true;
}

void CombineBlock(TBitmap32& dst, const TRect& dstRect, const TBitmap32& src, int srcX, int srcY,
                  TDrawMode combineOp, const TPixelCombineEvent& combineCallBack)
{
    // Every row has dstRect's width and starts at source row srcY + row; nothing is clipped here.
    const int width = dstRect.Width();
    for (int row = 0; row < dstRect.Height(); ++row)
        CombineLine(src.PixelAddress(srcX, srcY + row),
                    dst.PixelAddress(dstRect.Left, dstRect.Top + row), width, src, combineOp,
                    combineCallBack);
}

void TransferBlock(TBitmap32* dst, int dstX, int dstY, const TRect& dstClip, const TBitmap32* src,
                   const TRect& srcRect, TDrawMode combineOp,
                   const TPixelCombineEvent& combineCallBack)
{
    CheckTransferBitmaps(dst, src);
    // A dmBlend source with master alpha 0 leaves the destination unchanged, so both the transfer
    // and its change report are skipped.
    if (dst->Empty() || src->Empty() || (combineOp == dmBlend && src->MasterAlpha() == 0))
        return;
    if (!dst->Measuring()) {
        const TRect clip = Intersection(dstClip, dst->BoundsRect());
        // Example: srcRect (-5, 0, 10, 10) at dstX 20, dstY 0 clips to (0, 0, 10, 10) and shifts
        // by (25, 0) to (25, 0, 35, 10). The source start is then 25 + (-5) - 20 = 0, the first
        // readable column.
        TRect area = Intersection(srcRect, src->BoundsRect());
        OffsetRectBy(area, dstX - srcRect.Left, dstY - srcRect.Top);
        area = Intersection(area, clip);
        if (!RectIsEmpty(area)) {
            CombineBlock(*dst, area, *src, area.Left + srcRect.Left - dstX,
                         area.Top + srcRect.Top - dstY, EffectiveOp(combineOp, combineCallBack),
                         combineCallBack);
            EndMmxState();
        }
    }
    // The area is reported even while measuring or when nothing fell inside the clip, and it keeps
    // srcRect's size before clipping.
    dst->ChangedArea({dstX, dstY, dstX + srcRect.Width(), dstY + srcRect.Height()}, AreaInfoRect);
}

void TransferStretched(TBitmap32* dst, const TRect& dstRect, const TRect& dstClip,
                       const TBitmap32* src, const TRect& srcRect, TCustomResampler* resampler,
                       TDrawMode combineOp, const TPixelCombineEvent& combineCallBack)
{
    CheckTransferBitmaps(dst, src);
    // Short-circuiting means ValidateSourceRect runs only for non-empty bitmaps and a visible
    // source, so an out-of-range srcRect on an empty bitmap does not throw.
    if (src->Empty() || dst->Empty() || (combineOp == dmBlend && src->MasterAlpha() == 0) ||
        !ValidateSourceRect(*src, srcRect))
        return;
    if (!dst->Measuring()) {
        const TRect clip = DestinationClip(*dst, dstRect, dstClip);
        if (RectIsEmpty(clip))
            return;
        const TDrawMode op = EffectiveOp(combineOp, combineCallBack);
        // With equal sizes, the source offset equals the clip's offset inside dstRect, so no
        // resampling is needed; the resampler and the nearest core receive the clip computed
        // above.
        if (srcRect.Width() == dstRect.Width() && srcRect.Height() == dstRect.Height())
            CombineBlock(*dst, clip, *src, srcRect.Left + clip.Left - dstRect.Left,
                         srcRect.Top + clip.Top - dstRect.Top, op, combineCallBack);
        else if (resampler != nullptr)
            resampler->TransferScaled(*dst, dstRect, clip, *src, srcRect, op, combineCallBack);
        else
            StretchNearestCore(*dst, dstRect, clip, *src, srcRect, op, combineCallBack);
        EndMmxState();
    }
    // While measuring, nothing is drawn, but dstRect is still reported.
    dst->ChangedArea(dstRect, AreaInfoRect);
}

void StretchNearestCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                        const TPixelCombineEvent& combineCallBack)
{
    // The core clips again on its own, so a resampler that calls it directly gets the same limits
    // as TransferStretched.
    const TRect clip = DestinationClip(dst, dstRect, dstClip);
    if (RectIsEmpty(clip))
        return;
    // This runs after the clip test, so a clip that misses dstRect returns without checking
    // srcRect. The check comes before the emptiness test, so an empty srcRect lying outside src
    // still throws.
    ThrowUnlessInside(src, srcRect);
    if (RectIsEmpty(srcRect))
        return;
    if (dstRect.Width() == srcRect.Width() && dstRect.Height() == srcRect.Height()) {
        CombineBlock(dst, clip, src, srcRect.Left + clip.Left - dstRect.Left,
                     srcRect.Top + clip.Top - dstRect.Top, combineOp, combineCallBack);
        EndMmxState();
        return;
    }
    const int clipW = clip.Width();
    const std::vector<int> columns =
        NearestMap(dstRect.Left, dstRect.Width(), clip.Left, clipW, srcRect.Left, srcRect.Width());
    const std::vector<int> rows = NearestMap(dstRect.Top, dstRect.Height(), clip.Top, clip.Height(),
                                             srcRect.Top, srcRect.Height());
    const TDrawMode op = EffectiveOp(combineOp, combineCallBack);
    // Opaque rows are filled in place; other operations go through a line buffer that is
    // refilled only when the source row changes.
    std::vector<TColor32> buffer(op == dmOpaque ? 0 : std::size_t(clipW));
    const TColor32* previousRow = nullptr;
    int previousSource = -1;
    for (int j = 0; j < clip.Height(); ++j) {
        TColor32* dstRow = dst.PixelAddress(clip.Left, clip.Top + j);
        TColor32* line = op == dmOpaque ? dstRow : buffer.data();
        const int sourceRow = rows[std::size_t(j)];
        // A new source row is sampled through the column map into line; for dmOpaque, line is the
        // destination row itself.
        if (sourceRow != previousSource) {
            const TColor32* srcRow = src.ScanLine(sourceRow);
            for (int i = 0; i < clipW; ++i)
                line[i] = srcRow[columns[std::size_t(i)]];
        } else if (op == dmOpaque) {
            MoveWords32(previousRow, dstRow, clipW);
        }
        // Only non-opaque operations combine here; opaque rows were written directly above.
        if (op != dmOpaque)
            CombineLine(line, dstRow, clipW, src, op, combineCallBack);
        previousRow = dstRow;
        previousSource = sourceRow;
    }
    EndMmxState();
}

void StretchLinearCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                       const TBitmap32& src, const TRect& srcRect, TDrawMode combineOp,
                       const TPixelCombineEvent& combineCallBack)
{
    const TRect clip = DestinationClip(dst, dstRect, dstClip);
    if (RectIsEmpty(clip) || RectIsEmpty(srcRect))
        return;
    // Here emptiness is tested first, so an empty srcRect never throws.
    ThrowUnlessInside(src, srcRect);
    const std::vector<TLinearTap> columns = LinearMap(dstRect.Left, dstRect.Width(), clip.Left,
                                                      clip.Width(), srcRect.Left, srcRect.Width());
    const std::vector<TLinearTap> rows = LinearMap(dstRect.Top, dstRect.Height(), clip.Top,
                                                   clip.Height(), srcRect.Top, srcRect.Height());
    // The writer turns dmCustom without a callback into a copy and blends through the master-alpha
    // routine, one pixel at a time.
    const TPixelWriter write(src, combineOp, combineCallBack);
    for (int j = 0; j < clip.Height(); ++j) {
        TColor32* dstRow = dst.PixelAddress(clip.Left, clip.Top + j);
        for (int i = 0; i < clip.Width(); ++i)
            write(LinearSample(src, columns[std::size_t(i)], rows[std::size_t(j)],
                               srcRect.Right - 1, srcRect.Bottom - 1),
                  dstRow[i]);
    }
    EndMmxState();
}

void ResampleKernelCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                        const TBitmap32& src, const TRect& srcRect, const TCustomKernel& kernel,
                        TDrawMode combineOp, const TPixelCombineEvent& combineCallBack)
{
    const TRect clip = DestinationClip(dst, dstRect, dstClip);
    if (RectIsEmpty(clip) || RectIsEmpty(srcRect))
        return;
    ThrowUnlessInside(src, srcRect);
    // Each destination column (and row) gets a list of source positions with weights in 1/256 that
    // add up to 256.
    const TKernelMapping columns = BuildKernelMapping(
        dstRect.Left, dstRect.Right, clip.Left, clip.Right, srcRect.Left, srcRect.Right, kernel);
    const TKernelMapping rows = BuildKernelMapping(
        dstRect.Top, dstRect.Bottom, clip.Top, clip.Bottom, srcRect.Top, srcRect.Bottom, kernel);
    // Every position lies inside srcRect, so the buffer spans at most its width.
    const int first = srcRect.Left;
    // Holds one set of channel sums per source column of srcRect, even when the clip needs only
    // some of them.
    std::vector<std::array<std::int64_t, 4>> columnSums(std::size_t(srcRect.Width()));
    const TPixelWriter write(src, combineOp, combineCallBack);
    for (int j = 0; j < clip.Height(); ++j) {
        std::fill(columnSums.begin(), columnSums.end(), std::array<std::int64_t, 4>{});
        // This is the vertical pass: each source row's channels, times that row's weight,
        // accumulate per column in 1/256 units.
        for (const TKernelWeight& row : rows[std::size_t(j)]) {
            const TColor32* srcRow = src.ScanLine(row.position);
            for (std::size_t x = 0; x < columnSums.size(); ++x)
                for (int channel = 0; channel < 4; ++channel)
                    columnSums[x][channel] +=
                        std::int64_t(Channel(srcRow[first + int(x)], channel)) * row.weight;
        }
        TColor32* dstRow = dst.PixelAddress(clip.Left, clip.Top + j);
        for (int i = 0; i < clip.Width(); ++i) {
            std::array<std::int64_t, 4> sums{};
            // The horizontal pass multiplies by a second 1/256 weight, so the sums end up in
            // 1/65536, the scale ColorFromWeightedSums shifts away. Example: a uniform channel of
            // 200, with weights adding up to 256 in both passes, gives 200 * 65536 and converts
            // back to 200.
            for (const TKernelWeight& column : columns[std::size_t(i)])
                for (int channel = 0; channel < 4; ++channel)
                    sums[channel] +=
                        columnSums[std::size_t(column.position - first)][channel] * column.weight;
            write(ColorFromWeightedSums(sums), dstRow[i]);
        }
    }
    EndMmxState();
}

void ResampleDraftCore(TBitmap32& dst, const TRect& dstRect, const TRect& dstClip,
                       const TBitmap32& src, const TRect& srcRect, const TCustomKernel& kernel,
                       TDrawMode combineOp, const TPixelCombineEvent& combineCallBack)
{
    const int srcW = srcRect.Width();
    const int srcH = srcRect.Height();
    const int dstW = dstRect.Width();
    const int dstH = dstRect.Height();
    // Enlarging in either direction leaves the box path, even while the other direction shrinks.
    // The linear core is used when both source sides are at least 2; otherwise the kernel core is
    // used.
    if (dstW > srcW || dstH > srcH) {
        if (srcW >= 2 && srcH >= 2)
            StretchLinearCore(dst, dstRect, dstClip, src, srcRect, combineOp, combineCallBack);
        else
            ResampleKernelCore(dst, dstRect, dstClip, src, srcRect, kernel, combineOp,
                               combineCallBack);
        return;
    }
    // This comes after the enlargement branch because those cores clip and check srcRect
    // themselves.
    const TRect clip = DestinationClip(dst, dstRect, dstClip);
    if (RectIsEmpty(clip) || RectIsEmpty(srcRect))
        return;
    ThrowUnlessInside(src, srcRect);
    // The source block of destination position d spans [d * src / dst, (d + 1) * src / dst).
    const auto blockStart = [](int d, int srcSize, int dstSize) {
        // The 64-bit product keeps d * srcSize from overflowing int. Example: srcSize 10 and
        // dstSize 4 give blocks [0,2), [2,5), [5,7) and [7,10). With dst no larger than src, each
        // block holds at least one pixel.
        return int(std::int64_t(d) * srcSize / dstSize);
    };
    const TPixelWriter write(src, combineOp, combineCallBack);
    // BoxAverage steps from row to row in bytes, so the pitch is the source width times the pixel
    // size.
    const std::ptrdiff_t pitch = std::ptrdiff_t(src.Width()) * std::ptrdiff_t(sizeof(TColor32));
    for (int y = clip.Top; y < clip.Bottom; ++y) {
        const int top = srcRect.Top + blockStart(y - dstRect.Top, srcH, dstH);
        const int bottom = srcRect.Top + blockStart(y + 1 - dstRect.Top, srcH, dstH);
        TColor32* dstRow = dst.ScanLine(y);
        for (int x = clip.Left; x < clip.Right; ++x) {
            const int left = srcRect.Left + blockStart(x - dstRect.Left, srcW, dstW);
            const int right = srcRect.Left + blockStart(x + 1 - dstRect.Left, srcW, dstW);
            write(BoxAverage(right - left, bottom - top, src.PixelAddress(left, top), pitch),
                  dstRow[x]);
        }
    }
    EndMmxState();
}

TKernelMapping BuildKernelMapping(int dstLo, int dstHi, int clipLo, int clipHi, int srcLo,
                                  int srcHi, const TCustomKernel& kernel)
{
    const int srcW = srcHi - srcLo;
    const int clipW = std::max(clipHi - clipLo, 0);
    if (srcW <= 0)
        return {};
    if (srcW == 1)
        return TKernelMapping(std::size_t(clipW), TKernelEntry{{srcLo, 256}});
    const float scale = float(dstHi - dstLo) / float(srcW);
    // Catches a destination of zero or negative extent. The result has max(clipW, 1) entries, all
    // at the middle; for example, srcLo 4 and srcHi 10 give position 7.
    if (!(scale > 0))
        return TKernelMapping(std::size_t(std::max(clipW, 1)),
                              TKernelEntry{{(srcLo + srcHi) / 2, 256}});
    const bool reducing = scale < 1;
    // When reducing, the kernel is stretched by 1/scale in source pixels, so each destination
    // pixel gathers every source pixel it covers. For example, filter width 1 at scale 0.5 spans 2
    // source pixels on each side; enlarging keeps the kernel's own width.
    const double width = reducing ? kernel.FilterWidth() / double(scale) : kernel.FilterWidth();
    TKernelMapping mapping(static_cast<std::size_t>(clipW));
    for (int i = 0; i < clipW; ++i) {
        // This is the same centre mapping as the bilinear taps: destination offset 1 at scale 2
        // with srcLo 0 maps to 1.5 / 2 - 0.5 = 0.25.
        const double centre = (i - dstLo + clipLo + 0.5) / double(scale) + srcLo - 0.5;
        TKernelEntry& entry = mapping[std::size_t(i)];
        int sum = 0;
        const int last = int(std::ceil(centre + width));
        for (int k = int(std::floor(centre - width)); k <= last; ++k) {
            // When reducing, the kernel is read at distances scaled back to destination units, and
            // each weight is multiplied by scale to keep the total near 256.
            const double weight = reducing
                                      ? kernel.Evaluate(float((centre - k) * scale)) * 256.0 * scale
                                      : kernel.Evaluate(float(centre - k)) * 256.0;
            // Weights that round to 0 are dropped. Positions beyond the source are clamped to its
            // edge, so an edge pixel can appear in one entry more than once.
            const int w = int(std::lrint(weight));
            if (w != 0) {
                entry.push_back({ClampRange(k, srcLo, srcHi - 1), w});
                sum += w;
            }
        }
        // If every weight rounded to 0, the pixel under the centre takes all 256. Otherwise the
        // rounding remainder goes to the middle tap, so the entry adds up to exactly 256.
        if (entry.empty())
            entry.push_back({ClampRange(int(std::floor(centre)), srcLo, srcHi - 1), 256});
        else if (sum != 256)
            entry[entry.size() / 2].weight += 256 - sum;
    }
    return mapping;
}

TColor32 ColorFromWeightedSums(const std::array<std::int64_t, 4>& sums)
{
    TColor32 color = 0;
    for (int channel = 0; channel < 4; ++channel) {
        // Adding 32768 before the shift rounds to nearest, so a sum of 128.5 * 65536 becomes 129.
        // A negative sum stays negative after the shift and is clamped to 0; anything above 255 is
        // clamped to 255.
        const std::int64_t value = std::clamp<std::int64_t>((sums[channel] + 32768) >> 16, 0, 255);
        color |= TColor32(value) << (8 * channel);
    }
    return color;
}

TColor32 BoxAverage(int width, int height, const TColor32* first, std::ptrdiff_t pitchBytes)
{
    if (width <= 0 || height <= 0 || first == nullptr)
        return 0;
    std::array<std::uint64_t, 4> sums{};
    // Rows are stepped through a byte pointer because the pitch is given in bytes.
    const auto* rowStart = reinterpret_cast<const unsigned char*>(first);
    for (int y = 0; y < height; ++y, rowStart += pitchBytes) {
        const auto* row = reinterpret_cast<const TColor32*>(rowStart);
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 4; ++channel)
                sums[channel] += Channel(row[x], channel);
    }
    // The count is at least 1 here, because empty blocks returned above.
    const std::uint64_t count = std::uint64_t(width) * std::uint64_t(height);
    TColor32 color = 0;
    // Each quotient is at most 255 because every addend is, so no channel spills into the next
    // byte.
    for (int channel = 0; channel < 4; ++channel)
        color |= TColor32(sums[channel] / count) << (8 * channel);
    return color;
}

TColor32 InterpolateBilinear(std::uint32_t wx, std::uint32_t wy, const TColor32* upper,
                             const TColor32* lower)
{
    // After the shift, weights above 255 are capped at 255.
    wx = std::min<std::uint32_t>(wx >> 16, 255);
    wy = std::min<std::uint32_t>(wy >> 16, 255);
    return PixelCombine(PixelCombine(upper[0], upper[1], wx), PixelCombine(lower[0], lower[1], wx),
                        wy);
}
