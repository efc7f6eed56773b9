// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <string>

/// Thumbnails of the source pictures: a picture fitted into a picture box keeping its
/// proportions, drawn at the box's top-left on the button-face colour.

/// A picture fitted into a box: it takes the box's height when the box is relatively
/// wider than the picture, else its width, the other side truncated (`fittedWidth` x
/// `fittedHeight`); `box` is the whole picture box as shown.
struct Thumbnail {
    int fittedWidth = 0, fittedHeight = 0;
    Bitmap24 box;
};

/// The size a picture of `width` x `height` (both positive) takes in a box of
/// `boxWidth` x `boxHeight`, its proportions kept: the box's height when the box is
/// relatively as wide as the picture or wider, else the box's width; the other side
/// truncated.
struct FittedSize {
    int width = 0, height = 0;
};
FittedSize FitIntoBox(int width, int height, int boxWidth, int boxHeight);

/// `picture` (not empty) stretched into the fitted top-left part of a box of
/// `boxWidth` x `boxHeight` (each at least 1).
Thumbnail FitThumbnail(const Bitmap24& picture, int boxWidth, int boxHeight);

/// "width x height pix".
std::string PixelSizeText(const Bitmap24& picture);
