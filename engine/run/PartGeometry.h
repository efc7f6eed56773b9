// SPDX-License-Identifier: GPL-3.0-or-later
// Where a picture a run made lies in the run's whole result, and the source under it.
#pragma once

#include "Bitmap24.h"

/// A picture of a run, the whole result or one part of a split run, placed in the
/// run's whole result, with the source picture the run drew under it. A blend of the
/// source into that picture, then or later, takes its geometry from here alone.
struct PartGeometry {
    int part = 1, parts = 1; ///< which part of its run it is (1..parts)
    /// Its left edge in the whole result, and the whole result's width, in pixels;
    /// both unused when the run had one part.
    int left = 0, wholeWidth = 0;
    /// The cells of its own grid, with which "Recolorize" flattens the source.
    int cellsAcross = 0, cellsDown = 0;
    /// The source as the run used it (pre-filters applied), stretched over the whole
    /// result.
    Bitmap24 source;

    /// Where `source` lies on a picture `width` x `height` that holds this one: the
    /// whole picture for a run of one part, else from `left` on of the whole result.
    PixelRect SourceArea(int width, int height) const;
    /// Draws `source` onto the whole of `picture` through `SourceArea`.
    void DrawSource(Bitmap24& picture) const;
};
