// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "ResultWindow.h"

#include <array>
#include <cstddef>
#include <vector>

/// What drawing the cells of one part needs, prepared once per part: the enlarged
/// cell, its margins, the mask, its rotated twin and random rotations, the overlay,
/// and the shadow pictures. The engine's own cell size stays as it is; the enlarged
/// size lives here only.
struct CellRenderContext {
    int cellWidth0 = 0, cellHeight0 = 0; ///< the cell before enlargement
    int cellWidth = 0, cellHeight = 0;   ///< the enlarged cell, at most 255 a side
    int marginX = 0, marginY = 0;        ///< enlargement per side
    bool hasMask = false, hasOverlay = false;
    float alternateFactor = 0;  ///< alpha mask F3: the alternate mask's turn
    float overlayThreshold = 0; ///< overlay F2 of "Average mix"
    Bitmap24 maskCell, alternateMask, overlayCell, backgroundCell;
    Bitmap24 shadowPicture, shadowWork;
    int shadowMarginX = 0, shadowMarginY = 0;
    bool shadowShown = false; ///< the shadow preview has been shown this part
    int alternateParity = 0;  ///< cells with (column + row) mod 2 equal to it
                              ///< take the alternate mask
    /// Random mask rotations: [scale step][angle step]; empty when not used.
    std::array<std::array<Bitmap24, 10>, 10> rotatedMasks;
    bool rotateMasks = false;
    int colorizeWeight = 100; ///< weight of the picture when colourising
    bool colorizing = false;
    /// Library pictures already decoded and fitted to the enlarged cell, by library
    /// number, so that a picture used by many cells is read once per part. The cache
    /// stops growing at `kFittedCacheBytes`.
    std::vector<Bitmap24> fittedPictures;
    std::size_t fittedBytes = 0;
    static constexpr std::size_t kFittedCacheBytes = std::size_t(512) << 20;

    /// Whether a cell whose origin lies at whole-result column `x` draws into `window`:
    /// the enlarged cell round it, or its shadow.
    bool Reaches(const ResultWindow& window, int x) const
    {
        const int from = x - marginX - shadowMarginX;
        return window.Overlaps(from, from + cellWidth + 2 * shadowMarginX);
    }
};
