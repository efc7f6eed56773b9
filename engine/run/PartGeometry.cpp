// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PartGeometry.h"

#include "Canvas.h"

PixelRect PartGeometry::SourceArea(int width, int height) const
{
    if (parts <= 1)
        return {0, 0, width, height};
    return {-left, 0, wholeWidth - left, height};
}

void PartGeometry::DrawSource(Bitmap24& picture) const
{
    StretchDraw(picture, SourceArea(picture.Width(), picture.Height()), source, source.Bounds());
}
