// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <QColor>

#include <cstdint>

class QPainter;

/// Colour arithmetic and drawing helpers of the bars' flat look. Rectangles are in the
/// painter's coordinates, right and bottom exclusive.

/// `c` with `delta` added to red, green and blue, each clamped to 0..255.
QColor ShadeColor(const QColor& c, int delta);
/// Per channel (c1 * weight + c2 * (255 - weight)) shr 8. A weight outside 0..255 is a
/// programming error: throws std::logic_error "Assertion failure".
QColor BlendTwoColors(const QColor& c1, const QColor& c2, int weight);

/// Sides of a rectangle for `DrawRectSides`.
enum TRectSide : std::uint8_t { SideTop = 1, SideBottom = 2, SideLeft = 4, SideRight = 8 };
constexpr std::uint8_t AllSides = SideTop | SideBottom | SideLeft | SideRight;

/// Draws the selected 1-pixel sides of `r` in `c` (top, bottom, left, right), shrinking
/// `r` past each side drawn.
void DrawRectSides(QPainter& p, TRect& r, std::uint8_t sides, const QColor& c);
/// Left and top edges in `light`, right and bottom in `dark`; shrinks `r` by 1 on every side
/// when `adjust`.
void DrawBevel(QPainter& p, TRect& r, const QColor& light, bool adjust, const QColor& dark);
/// A filled triangle pointing left (0), up (1), right (2) or down (3), centred in `r`.
void DrawArrowGlyph(QPainter& p, const TRect& r, int direction, const QColor& c);
/// Fills `r` with a 1-pixel checker of `c1` and `c2` (solid when they are equal).
void FillChecker(QPainter& p, const TRect& r, const QColor& c1, const QColor& c2);
