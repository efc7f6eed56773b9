// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <cstdint>

/// Geometry of the image controls and the image view, free of any widget. Sizes and
/// positions are in device pixels of the control (one bitmap pixel per device pixel at
/// scale 1). Rounding is half to even throughout.

enum TScaleMode : std::uint8_t {
    smNormal,
    smStretch,
    smScale,
    smResize,
    smOptimal,
    smOptimalScaled
};
enum TBitmapAlign : std::uint8_t { baTopLeft, baCenter, baTile, baCustom };

struct TSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TSize&, const TSize&) = default;
};

/// Size of `bitmap` as shown in a viewport of `view` inside a control of `control`, by
/// `mode` and the zoom factors. (0, 0) for an empty bitmap or a control without area;
/// `smOptimal` and `smOptimalScaled` shrink to fit only when the bitmap would not fit.
TSize DisplayedBitmapSize(TSize bitmap, TSize view, TSize control, TScaleMode mode, float zoomX,
                          float zoomY);
/// Where a bitmap of displayed size `shown` lands in the control: at the top left, centred
/// in the whole control (offsets truncated toward zero, negative when it is wider), or at the
/// rounded custom offsets. All zero when `bitmapEmpty`.
TRect DisplayedBitmapRect(bool bitmapEmpty, TSize shown, TSize control, TBitmapAlign align,
                          float offsetX, float offsetY);

/// New length of a back buffer of `buffer` pixels for a view of `view` pixels: grown to
/// view + `slack` when too small, shrunk to the view when more than `slack` too large,
/// else kept; at least 1.
int FittedBufferLength(int buffer, int view, int slack);

/// The 16.16 transform between bitmap and control coordinates of a shown bitmap.
struct TImageTransform {
    TFixed16 scaleX = 0x10000;
    TFixed16 scaleY = 0x10000;
    int shiftX = 0;
    int shiftY = 0;
    TFixed16 reverseScaleX = 0x10000;
    TFixed16 reverseScaleY = 0x10000;
    friend bool operator==(const TImageTransform&, const TImageTransform&) = default;
};
/// The transform of `bitmap` shown at `shown`: scales = shown * 65536 / bitmap, reverse
/// scales the opposite, shifts its top left. An empty bitmap, or one shown with no area
/// (a tiny scale rounds its size to 0), gets the unit transform, whose reverse scale does
/// not divide by the zero size.
TImageTransform ImageTransformOf(TSize bitmap, const TRect& shown);
/// `area` of the bitmap in control coordinates through `t`, rounded outward.
TRect BitmapToControl(const TImageTransform& t, const TRect& area);

/// Offset of the bitmap along one axis of an image view: centred (halves kept) when
/// `centered` and the viewport exceeds the bitmap with its two margins; else the margin
/// less the scroll position.
float PlacedOffset(bool centered, int viewLength, int shownLength, int margin, float position);
/// The scroll position that puts bitmap coordinate `point` (at `zoom`) in the middle of a
/// viewport of `viewLength`, with the bitmap's `margin` (already scaled) in front.
float CenteredPosition(float point, float zoom, int viewLength, int margin);
