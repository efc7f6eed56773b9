// SPDX-License-Identifier: GPL-3.0-or-later
// Where a picture a run made lies in the run's whole result, and the source under it.
#pragma once

#include "Bitmap24.h"
#include "ResultWindow.h"

/// A picture of a run, the whole result or one part of a split run, placed in the
/// run's whole result, with the source picture the run drew under it. A blend of the
/// source into that picture, then or later, takes its geometry from here alone.
struct PartGeometry {
    ResultWindow window; ///< the columns of the whole result the picture holds
    /// The whole result's cells, with which "Recolorize" flattens the source over the
    /// whole result before the picture takes its columns.
    int cellsAcross = 0, cellsDown = 0;
    /// The source as the run used it (pre-filters applied), stretched over the whole
    /// result.
    Bitmap24 source;

    /// Draws `source` onto `picture`, a picture of the window's columns.
    void DrawSource(Bitmap24& picture) const;
};
