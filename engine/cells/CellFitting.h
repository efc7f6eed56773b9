// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

/// The part of `picture` that a cell of `cellWidth` x `cellHeight` shows, stretched to
/// the cell with whole pixels. A square cell takes the whole picture (its aspect is not
/// kept); any other cell takes the largest centred rectangle of the cell's aspect. An
/// empty picture gives an empty result.
Bitmap24 FitToCell(const Bitmap24& picture, int cellWidth, int cellHeight);

/// Sampling step along a cell side of `side` pixels split into `divisions`:
/// Trunc(side / divisions + 0.5), at least 1.
int SamplingStep(int side, double divisions);
