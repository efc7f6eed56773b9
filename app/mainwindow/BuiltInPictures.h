// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <QPixmap>

#include <array>
#include <string_view>

/// The pictures built into the program (the Qt resource file "pictures.qrc", under
/// ":/pictures/"), by the 1-based index the callers use: 1 "Cancel", 2 "Create",
/// 4 "Match" (button glyphs), 3 "Eye", 5 "Puppets" (48 x 48 demos), 6..11 the cell
/// patterns "Square" .. "Fence", 14 "m_Empty" (84 x 84), 16 "Eye32" (32 x 32).
/// "m_None", "o_None" and "s_None" (12, 13, 15) name list items that carry no picture.
inline constexpr std::array<std::string_view, 16> ResourcePictureNames{
    "Cancel", "Create",   "Eye",   "Match",  "Puppets", "Square",  "Mosaic", "Rectangle",
    "Brick",  "Portrait", "Fence", "m_None", "o_None",  "m_Empty", "s_None", "Eye32",
};

/// The built-in picture `name` in 24 bits; an empty picture when the program carries
/// no picture of that name.
Bitmap24 LoadFromResource(std::string_view name);

/// Loads the built-in picture `ResourcePictureNames`[index - 1] into `picture`. Returns
/// false, leaving `picture` as it was, for an index outside 1..16 or one whose name
/// carries no picture.
bool LoadFromResource(Bitmap24& picture, int index);

/// The built-in picture `name` as a button glyph: the colour of its bottom-left pixel
/// is its background and shows the button through. A null pixmap when the program
/// carries no picture of that name.
QPixmap GlyphPixmap(std::string_view name);
