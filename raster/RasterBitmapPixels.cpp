// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterCore.h"

namespace {

/// The four pixels mixed by the 24.8 fractions of x and y, each weight taken through the
/// gamma table: first across each row, then between the rows.
TColor32 Mix(TColor32 upperLeft, TColor32 upperRight, TColor32 lowerLeft, TColor32 lowerRight,
             int x, int y)
{
    // Index 255 minus the fraction puts full weight on the left or upper pixel: fraction 0 reads
    // GammaTable[255], and PixelCombine with weight 255 returns that pixel unchanged.
    const std::uint32_t wx = GammaTable[std::size_t(255 - (x & 255))];
    const std::uint32_t wy = GammaTable[std::size_t(255 - (y & 255))];
    return PixelCombine(PixelCombine(upperLeft, upperRight, wx),
                        PixelCombine(lowerLeft, lowerRight, wx), wy);
}

/// A 16.16 coordinate in 24.8: (v + 127) shr 8, without overflow near the 32-bit limits.
int To256(TFixed16 v)
{
    // The 64-bit sum keeps v + 127 from overflowing at INT_MAX, and the arithmetic shift floors
    // negatives; 1.5 (98304) becomes 384, that is 0x180.
    return int((std::int64_t(v) + 127) >> 8);
}

} // namespace

TColor32 TBitmap32::PixelClipped(int x, int y) const
{
    return PointInRect(clipRect_, {x, y}) ? PixelAt(x, y) : OuterColor;
}

TColor32 TBitmap32::PixelWrapped(int x, int y) const
{
    // An empty clip leaves no pixel for the wrap procedure to land on.
    if (RectIsEmpty(clipRect_))
        return OuterColor;
    const TWrapProc wrap = WrapModeProcs[wrapMode_];
    return PixelAt(wrap(x, clipRect_.Left, clipRect_.Right - 1),
                   wrap(y, clipRect_.Top, clipRect_.Bottom - 1));
}

TColor32 TBitmap32::PixelBilinear256(int x, int y) const
{
    // Unchecked: it also reads the pixels right of and below (x >> 8, y >> 8), so the caller must
    // keep both inside the bitmap; rows lie width_ pixels apart.
    const TColor32* upper = PixelAddress(x >> 8, y >> 8);
    const TColor32* lower = upper + width_;
    return Mix(upper[0], upper[1], lower[0], lower[1], x, y);
}

TColor32 TBitmap32::PixelBilinear256Safe(int x, int y) const
{
    if (x < clipRect256_.Left || y < clipRect256_.Top)
        return OuterColor;
    const int column = x >> 8;
    const int row = y >> 8;
    // Both neighbours exist only left of the last clip column and above the last clip row; on that
    // column or row the single pixel is returned unmixed.
    if (column < clipRect_.Right - 1 && row < clipRect_.Bottom - 1)
        return PixelBilinear256(x, y);
    if (column < clipRect_.Right && row < clipRect_.Bottom)
        return PixelAt(column, row);
    return OuterColor;
}

TColor32 TBitmap32::PixelBilinearFixed(TFixed16 x, TFixed16 y) const
{
    const TColor32 result = PixelBilinear256(To256(x), To256(y));
    EndMmxState();
    return result;
}

TColor32 TBitmap32::PixelBilinearFixedSafe(TFixed16 x, TFixed16 y) const
{
    const TColor32 result = PixelBilinear256Safe(To256(x), To256(y));
    EndMmxState();
    return result;
}

TColor32 TBitmap32::PixelBilinearWrapped(int x, int y) const
{
    if (RectIsEmpty(clipRect_))
        return OuterColor;
    const TWrapProc wrap = WrapModeProcs[wrapMode_];
    const TRect& c = clipRect_;
    // Each neighbour is wrapped on its own, so at the clip's last column the right neighbour is
    // wherever the wrap mode sends column Right.
    const int left = wrap(x >> 8, c.Left, c.Right - 1);
    const int right = wrap((x >> 8) + 1, c.Left, c.Right - 1);
    const int top = wrap(y >> 8, c.Top, c.Bottom - 1);
    const int bottom = wrap((y >> 8) + 1, c.Top, c.Bottom - 1);
    return Mix(PixelAt(left, top), PixelAt(right, top), PixelAt(left, bottom),
               PixelAt(right, bottom), x, y);
}
