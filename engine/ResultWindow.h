// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

/// Where a picture being drawn lies in the whole result of a run: the whole result's
/// size and the columns of its pixels that the picture holds. A run of one part draws
/// the whole result; a part of a split run its own columns. Drawing, sampling and
/// blending take every position from here, in the whole result's coordinates less
/// `left`, so that the parts laid side by side are, pixel for pixel, the result the run
/// makes in one part.
struct ResultWindow {
    int wholeWidth = 0, height = 0; ///< the whole result, in pixels
    int left = 0, width = 0;        ///< the picture holds columns left..left + width - 1

    /// The window of a picture that holds the whole result.
    static ResultWindow Whole(int width, int height) { return {width, height, 0, width}; }
    bool IsWhole() const { return left == 0 && width == wholeWidth; }
    /// Whether the picture holds the whole result's last column.
    bool ReachesRightEdge() const { return left + width >= wholeWidth; }
    /// Where the whole result lies on the picture (it reaches past the picture's sides
    /// unless the window is whole).
    PixelRect WholeOnPicture() const { return {-left, 0, wholeWidth - left, height}; }
    /// Whether the whole-result columns x0..x1 - 1 fall on the picture.
    bool Overlaps(int x0, int x1) const { return x0 < left + width && x1 > left; }
};
