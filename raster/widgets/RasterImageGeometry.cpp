// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImageGeometry.h"

#include "RasterBarGeometry.h"

#include <algorithm>

namespace {

/// a * b / c rounded to nearest, in 64 bits; `c` must not be 0.
std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // Halves round away from zero: 2 * 65536 / 3 = 43690.67 gives 43691, and 1 * 65536 / 3 =
    // 21845.33 gives 21845.
    const std::int64_t product = a * b;
    const std::int64_t half = c / 2;
    return std::int32_t(product >= 0 ? (product + half) / c : (product - half) / c);
}

std::int64_t FloorShift16(std::int64_t v)
{
    return v >> 16; // arithmetic shift: floor
}
std::int64_t CeilShift16(std::int64_t v)
{
    // Ceiling by negating around the floor shift: 0x18000 (1.5) becomes -(-0x18000 >> 16) = 2.
    return -((-v) >> 16);
}

} // namespace

TSize DisplayedBitmapSize(TSize bitmap, TSize view, TSize control, TScaleMode mode, float zoomX,
                          float zoomY)
{
    // A viewport without area is still allowed; only an empty bitmap or a control without area
    // gives (0, 0).
    if (bitmap.Width <= 0 || bitmap.Height <= 0 || control.Width == 0 || control.Height == 0)
        return {};
    const int bw = bitmap.Width, bh = bitmap.Height, vw = view.Width, vh = view.Height;
    // The optimal modes settle on a concrete mode first: shrink to fit only when the plain or
    // zoomed bitmap overflows the viewport on either axis.
    if (mode == smOptimal)
        mode = vw < bw || vh < bh ? smResize : smNormal;
    else if (mode == smOptimalScaled)
        mode = vw < RoundHalfEven(double(bw) * zoomX) || vh < RoundHalfEven(double(bh) * zoomY)
                   ? smResize
                   : smScale;
    TSize size;
    switch (mode) {
    case smNormal:
        size = bitmap;
        break;
    case smStretch:
        size = view;
        break;
    // The aspect is kept by the smaller ratio: a 400 by 200 bitmap in a 200 by 200 view has ratios
    // 0.5 and 1, giving 200 by 100.
    case smResize: {
        const float rw = float(vw) / float(bw);
        const float rh = float(vh) / float(bh);
        size = rw < rh ? TSize{vw, RoundHalfEven(double(bh) * rw)}
                       : TSize{RoundHalfEven(double(bw) * rh), vh};
        break;
    }
    // smScale lands here, applying each axis's zoom.
    default:
        size = {RoundHalfEven(double(bw) * zoomX), RoundHalfEven(double(bh) * zoomY)};
        break;
    }
    // Sizes are clamped so no axis is negative.
    return {std::max(size.Width, 0), std::max(size.Height, 0)};
}

TRect DisplayedBitmapRect(bool bitmapEmpty, TSize shown, TSize control, TBitmapAlign align,
                          float offsetX, float offsetY)
{
    if (bitmapEmpty)
        return {};
    TRect r{0, 0, shown.Width, shown.Height};
    if (align == baCenter)
        OffsetRectBy(r, (control.Width - shown.Width) / 2, (control.Height - shown.Height) / 2);
    else if (align == baCustom)
        OffsetRectBy(r, RoundHalfEven(offsetX), RoundHalfEven(offsetY));
    return r;
}

int FittedBufferLength(int buffer, int view, int slack)
{
    // With slack 32: buffer 100, view 120 grows to 152; buffer 200 is 80 too large and shrinks to
    // 120; buffer 140 is kept.
    view = std::max(view, 0);
    int length = buffer;
    if (buffer < view)
        length = view + slack;
    else if (buffer - view > slack)
        length = view;
    return std::max(length, 1);
}

TImageTransform ImageTransformOf(TSize bitmap, const TRect& shown)
{
    TImageTransform t;
    if (bitmap.Width <= 0 || bitmap.Height <= 0 || shown.Width() <= 0 || shown.Height() <= 0)
        return t;
    // A bitmap 200 wide shown 300 wide gives scaleX 98304 (1.5) and reverseScaleX 43691.
    t.scaleX = MulDiv(shown.Width(), 0x10000, bitmap.Width);
    t.scaleY = MulDiv(shown.Height(), 0x10000, bitmap.Height);
    t.reverseScaleX = MulDiv(bitmap.Width, 0x10000, shown.Width());
    t.reverseScaleY = MulDiv(bitmap.Height, 0x10000, shown.Height());
    t.shiftX = shown.Left;
    t.shiftY = shown.Top;
    return t;
}

TRect BitmapToControl(const TImageTransform& t, const TRect& area)
{
    // Left and top floor, right and bottom ceil: at scale 1.5, bitmap columns 1 to 3 map to 1.5
    // and 4.5, giving 1 to 5.
    return {int(FloorShift16(std::int64_t(area.Left) * t.scaleX)) + t.shiftX,
            int(FloorShift16(std::int64_t(area.Top) * t.scaleY)) + t.shiftY,
            int(CeilShift16(std::int64_t(area.Right) * t.scaleX)) + t.shiftX,
            int(CeilShift16(std::int64_t(area.Bottom) * t.scaleY)) + t.shiftY};
}

float PlacedOffset(bool centered, int viewLength, int shownLength, int margin, float position)
{
    // View 500, bitmap 300, margin 20: 500 > 340, so the offset is 100; otherwise margin 20 at
    // position 150 gives -130.
    if (centered && viewLength > 2 * margin + shownLength)
        return float(viewLength - shownLength) / 2;
    return float(margin) - position;
}

float CenteredPosition(float point, float zoom, int viewLength, int margin)
{
    // Point 100 at zoom 2 in a 400 view with margin 10 gives 10, and PlacedOffset then yields 10 -
    // 10 = 0, putting the point at pixel 200, the middle.
    return point * zoom - float(viewLength) / 2 + float(margin);
}
