// SPDX-License-Identifier: GPL-3.0-or-later
// The text and the logo printed at the bottom of a result: their size and place.
#pragma once

#include "Canvas.h"

#include <optional>
#include <string>

/// The text under a result, placed in the whole result's pixels.
struct PrintedText {
    FontSpec font;    ///< the font as printed, at the size that fits
    int x = 0, y = 0; ///< the top-left corner `DrawText` takes
};

/// The size of the text under a result `width` pixels wide when the user chose none:
/// one eightieth of the width, at least 8 points.
int ResultTextPointSize(int width);

/// `text` in `font` at the bottom-left of a result `width` x `height`: its corner four
/// times its point size in from the left edge and up from the bottom, at the font's
/// size or, where the text would not lie wholly inside the result so, at the largest
/// smaller size at which it does. nullopt when it fits at no size.
std::optional<PrintedText> PlacePrintedText(const std::string& text, FontSpec font, int width,
                                            int height);

/// Where a logo of `logoWidth` x `logoHeight` lies on a result `width` x `height`, in
/// the whole result's pixels: wholly inside it at its bottom-right corner. A logo of at
/// most 60 x 60 pixels starts 60 pixels in from the right and from the bottom; a larger
/// one ends at the corner; one larger than the result is shrunk, in its proportions, to
/// the largest size that fits. Empty when the logo or the result has no pixels.
PixelRect PlaceLogo(int logoWidth, int logoHeight, int width, int height);
