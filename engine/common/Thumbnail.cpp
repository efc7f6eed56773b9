// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/Thumbnail.h"

#include "Canvas.h"
#include "EngineHost.h"
#include "NumberText.h"

#include <algorithm>

// Compares width-to-height ratios: a 200 x 100 picture (2.0) in a 100 x 100 box (1.0) takes the
// box's width, giving 100 x 50; equal ratios take the box's height.
FittedSize FitIntoBox(int width, int height, int boxWidth, int boxHeight)
{
    const double aspect = double(width) / height;
    if (double(boxWidth) / boxHeight >= aspect)
        return {TruncToInt(boxHeight * aspect), boxHeight};
    return {boxWidth, TruncToInt(boxWidth / aspect)};
}

Thumbnail FitThumbnail(const Bitmap24& picture, int boxWidth, int boxHeight)
{
    // Box sides below 1 are raised to 1, so the box's ratio never divides by zero and the box
    // bitmap has a size.
    const int bw = std::max(boxWidth, 1), bh = std::max(boxHeight, 1);
    const FittedSize fitted = FitIntoBox(picture.Width(), picture.Height(), bw, bh);
    Thumbnail thumbnail;
    thumbnail.fittedWidth = fitted.width;
    thumbnail.fittedHeight = fitted.height;
    thumbnail.box = Bitmap24(bw, bh, kButtonFace);
    // Only the fitted top-left rectangle is drawn over; the rest of the box keeps its button-face
    // fill.
    StretchDraw(thumbnail.box, {0, 0, fitted.width, fitted.height}, picture, picture.Bounds());
    return thumbnail;
}

std::string PixelSizeText(const Bitmap24& picture)
{
    return std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) + " pix";
}
