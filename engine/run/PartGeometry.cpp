// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PartGeometry.h"

#include "Canvas.h"

void PartGeometry::DrawSource(Bitmap24& picture) const
{
    // Stretches all of `source` into the window's WholeOnPicture rectangle on `picture`.
    StretchDraw(picture, window.WholeOnPicture(), source, source.Bounds());
}
