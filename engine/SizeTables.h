// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

/// The size options' tables, indexed like their combo boxes' items.

/// Print densities in dots per inch ("50 dpi" .. "1200 dpi").
inline constexpr int kDensityDpi[] = {50,  75,  100, 125, 150, 175, 200, 225, 250,  275,  300, 375,
                                      450, 525, 600, 675, 750, 825, 900, 975, 1050, 1125, 1200};
/// Print sizes: the paper's short and long sides in millimetres (A5 .. A0). The sheet
/// is turned to the picture's orientation.
inline constexpr int kPrintShortSideMm[] = {148, 210, 297, 420, 594, 840};
inline constexpr int kPrintLongSideMm[] = {210, 297, 420, 594, 840, 1188};
/// Cell sides in pixels.
inline constexpr int kCellSides[] = {16, 20, 24, 28,  32,  36,  40,  44,  48,  52, 60,
                                     64, 72, 96, 108, 124, 132, 148, 160, 172, 196};
/// Sides of the square cells the library-building tab makes ("48 x 48" .. "196 x 196").
inline constexpr int kResizeSides[] = {48, 60, 72, 96, 144, 196};
