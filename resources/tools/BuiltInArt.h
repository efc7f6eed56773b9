// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <string>
#include <vector>

/// One picture built into the program: button glyphs, demo pictures, the pictures of
/// the six cell patterns and the empty mask.
struct BuiltInArt {
    std::string name; ///< resource name; the file is "<name>.bmp"
    Bitmap24 picture;
};

/// Every built-in picture: 48 x 48 except "Eye32" (32 x 32) and "m_Empty" (84 x 84).
std::vector<BuiltInArt> BuiltInArtPictures();
