// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The arithmetic of the library-building tab and the multi-file mode: how pictures
/// are scaled and cut into square cells, and how the cells are laid out in the
/// overview. Sizes are in pixels.

/// The size a `width` x `height` picture is scaled to so that it covers a square of
/// `side`: its shorter side becomes `side`, the longer one follows the aspect ratio
/// (single precision, truncated). Both sides are at least `side`.
struct CoverSize {
    int width = 0, height = 0;
};
CoverSize CoverScale(int width, int height, int side);

/// How the multi-file mode cuts a `width` x `height` picture: `k` squares of `side`
/// along its shorter side and as many whole ones along the longer side as fit. `side`
/// is 0 for a picture shorter than `k` on its shorter side (and for an empty one).
struct CellCut {
    int columns = 0, rows = 0, side = 0;
};
CellCut MultiFileCut(int width, int height, int k);

/// The grid of the multi-file overview: `columns` x `rows` tiles of `tile` pixels in a
/// `width` x `height` picture for `cells` cells, about as many across as the picture's
/// proportion gives (at least one column and one row). All 0 when there are no cells
/// or the picture is empty. Cells beyond columns x rows are not shown.
struct OverviewGrid {
    int columns = 0, rows = 0, tile = 0;
};
OverviewGrid MultiFileOverviewGrid(int width, int height, int cells);

/// The side of the square cells for item `index` of the " Resize to: " group, clamped
/// to its items.
int ResizeSide(int index);
