// SPDX-License-Identifier: GPL-3.0-or-later
#include "Thumbnail.h"

#include "Canvas.h"
#include "EngineHost.h"
#include "NumberText.h"

#include <algorithm>

// Fits the picture, aspect kept, into a box-sized picture filled with the button face colour,
// drawn from the top-left corner; the fitted size says how much of the box it covers.
Thumbnail FitThumbnail(const Bitmap24& picture, int boxWidth, int boxHeight)
{
    // Sides below 1 become 1, so the box is never empty and bh can divide below.
    const int bw = std::max(boxWidth, 1), bh = std::max(boxHeight, 1);
    const double aspect = double(picture.Width()) / picture.Height();
    Thumbnail thumbnail;
    // A box relatively wider than the picture fills its height: a 400 x 200 picture (aspect 2) in
    // a 100 x 100 box takes the else branch, 100 x 50.
    if (double(bw) / bh >= aspect) {
        thumbnail.fittedHeight = bh;
        thumbnail.fittedWidth = TruncToInt(bh * aspect);
    } else {
        thumbnail.fittedWidth = bw;
        thumbnail.fittedHeight = TruncToInt(bw / aspect);
    }
    thumbnail.box = Bitmap24(bw, bh, kButtonFace);
    StretchDraw(thumbnail.box, {0, 0, thumbnail.fittedWidth, thumbnail.fittedHeight}, picture,
                picture.Bounds());
    return thumbnail;
}

std::string PixelSizeText(const Bitmap24& picture)
{
    return std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) + " pix";
}
