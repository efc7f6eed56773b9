// SPDX-License-Identifier: GPL-3.0-or-later
#include "cells/CellFitting.h"

#include "Canvas.h"
#include "NumberText.h"

#include <algorithm>

Bitmap24 FitToCell(const Bitmap24& picture, int cellWidth, int cellHeight)
{
    if (picture.IsEmpty() || cellWidth <= 0 || cellHeight <= 0)
        return {};
    PixelRect cut = picture.Bounds();
    if (cellWidth != cellHeight) {
        const double w = picture.Width(), h = picture.Height();
        const double cellAspect = double(cellWidth) / cellHeight;
        // A picture wider than the cell's aspect loses columns on both sides. For example, a 400 x
        // 200 picture in a 60 x 40 cell: 1.5 < 2, so cropWidth = Trunc(200 x 1.5) = 300 and the
        // cut runs from column 50 to 350.
        if (cellAspect < w / h) {
            const int cropWidth = TruncToInt(h * cellAspect);
            cut.left = TruncToInt((w - cropWidth) / 2.0);
            cut.right = TruncToInt((w + cropWidth) / 2.0);
        } else {
            const int cropHeight = TruncToInt(w * (double(cellHeight) / cellWidth));
            cut.top = TruncToInt((h - cropHeight) / 2.0);
            cut.bottom = TruncToInt((h + cropHeight) / 2.0);
        }
    }
    // A sliver of a picture still gives one row or column to stretch.
    cut.right = std::max(cut.right, cut.left + 1);
    cut.bottom = std::max(cut.bottom, cut.top + 1);
    Bitmap24 cell(cellWidth, cellHeight);
    StretchDraw(cell, cell.Bounds(), picture, cut);
    return cell;
}

int SamplingStep(int side, double divisions)
{
    // Adding 0.5 before truncating rounds halves up: side 25 with 10 divisions gives Trunc(3.0) =
    // 3.
    return std::max(TruncToInt(side / divisions + 0.5), 1);
}
