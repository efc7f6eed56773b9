// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "matching/ColourScores.h"

#include <cstdint>
#include <string>
#include <vector>

/// Sampling the mean colour of a cell's patch (or of a small picture) for matching.
/// Sums are kept as running totals, so no sampling allocates.

/// Running sums of the pixels of a patch.
struct ColourSums {
    std::int64_t r = 0, g = 0, b = 0, n = 0;
    /// Adds the pixel whose blue, green, red bytes start at `bgr`.
    void Add(const std::uint8_t* bgr)
    {
        b += bgr[0];
        g += bgr[1];
        r += bgr[2];
        ++n;
    }
    /// The mean colour of the pixels added; black when there are none.
    PatchColour Mean() const;
};

/// `cell` (which keeps its size) := the patch of `source` whose top-left corner is at
/// (x0, y0). Pixels of the patch that lie past the source's edge repeat the nearest
/// edge pixel, so a cell that a pattern moved past the edge still has a colour. An
/// empty `source` leaves `cell` as it is.
void CopyCellPatch(const Bitmap24& source, int x0, int y0, Bitmap24& cell);

/// Cell patches of a picture stretched onto a canvas, read from the picture itself:
/// `CopyPatch` gives what CopyCellPatch gives on a `width` x `height` canvas onto whose
/// `destRect` StretchDraw drew the whole of `source`, without drawing the canvas. So a
/// query or an analysis needs no result-sized copy of the source.
class StretchedPatchReader {
  public:
    /// `source` must outlive the reader and stay unchanged while it is used.
    StretchedPatchReader(const Bitmap24& source, int width, int height, const PixelRect& destRect);

    /// As CopyCellPatch(canvas, x0, y0, cell). Canvas pixels the stretch does not reach
    /// read black; an empty source or canvas leaves `cell` as it is. Safe to call from
    /// several threads at once.
    void CopyPatch(int x0, int y0, Bitmap24& cell) const;

  private:
    const Bitmap24& source_;
    /// Byte offset in a source row, and source row, of every canvas column and row;
    /// -1 where the stretch does not reach.
    std::vector<int> columnOffsets_, rows_;
};

/// Mean colour of `picture` at the points (x, y) = (0, 0), (stepX, 0), ... inside it
/// (steps of at least 1), counting a point when `mask` is empty or its green byte there
/// is above `maskThreshold`. When the mask passes no point, every point counts; an
/// empty picture gives black. `mask`, when not empty, must cover `picture`.
PatchColour MaskedMeanColour(const Bitmap24& picture, const Bitmap24& mask, int stepX, int stepY,
                             int maskThreshold);

/// Mean colour of `count` pixels of `picture` drawn with the program's random
/// generator, y first, then x. An empty picture or a count below 1 gives black.
PatchColour RandomPixelsMeanColour(const Bitmap24& picture, int count);

/// The random-pixel count typed in the options: a whole number (surrounding spaces
/// allowed) limited to 10..2500; 10 when the text is not a number.
int RandomPixelCount(const std::string& text);
