// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterBarPainting.h"

#include "RasterQtRects.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <stdexcept>

// Draws the flat look's pieces with a QPainter: colour shading and blending, 1-pixel outlines and
// bevels that can shrink the rectangle past what they drew, a filled arrow triangle and a 2-by-2
// checker fill. DrawRectSides and DrawBevel take `r` by reference, so callers chain them and fill
// whatever is left inside. This function adds `delta` to each channel and clamps it, and the
// result is opaque.
QColor ShadeColor(const QColor& c, int delta)
{
    return QColor(std::clamp(c.red() + delta, 0, 255), std::clamp(c.green() + delta, 0, 255),
                  std::clamp(c.blue() + delta, 0, 255));
}

QColor BlendTwoColors(const QColor& c1, const QColor& c2, int weight)
{
    if (weight < 0 || weight >= 256)
        throw std::logic_error("Assertion failure");
    // The shift divides by 256, not 255, so white at weight 255 over black gives 254.
    auto mix = [weight](int a, int b) { return (a * weight + b * (255 - weight)) >> 8; };
    return QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue()));
}

void DrawRectSides(QPainter& p, TRect& r, std::uint8_t sides, const QColor& c)
{
    if (sides & SideTop) {
        // The sides are drawn top, bottom, left, right, and left and right use the already shrunk
        // top and bottom, so no corner is painted twice.
        p.fillRect(ToQRect({r.Left, r.Top, r.Right, r.Top + 1}), c);
        ++r.Top;
    }
    if (sides & SideBottom) {
        p.fillRect(ToQRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}), c);
        --r.Bottom;
    }
    if (sides & SideLeft) {
        p.fillRect(ToQRect({r.Left, r.Top, r.Left + 1, r.Bottom}), c);
        ++r.Left;
    }
    if (sides & SideRight) {
        p.fillRect(ToQRect({r.Right - 1, r.Top, r.Right, r.Bottom}), c);
        --r.Right;
    }
}

void DrawBevel(QPainter& p, TRect& r, const QColor& light, bool adjust, const QColor& dark)
{
    p.fillRect(ToQRect({r.Left, r.Top, r.Right, r.Top + 1}), light);
    p.fillRect(ToQRect({r.Left, r.Top, r.Left + 1, r.Bottom}), light);
    p.fillRect(ToQRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}), dark);
    p.fillRect(ToQRect({r.Right - 1, r.Top, r.Right, r.Bottom}), dark);
    if (adjust)
        InflateRectBy(r, -1, -1);
}

void DrawArrowGlyph(QPainter& p, const TRect& r, int direction, const QColor& c)
{
    const int cx = (r.Left + r.Right - 1) / 2;
    const int cy = (r.Top + r.Bottom - 1) / 2;
    // For a 16-by-16 rectangle, cx - Left = 7, so d = 7 * 3 / 4 = 5, less one gives 4. A d of 1 is
    // kept, so small rectangles still get a glyph.
    int d = std::min(cx - r.Left, cy - r.Top) * 3 / 4;
    if (d != 1)
        --d;
    if (d <= 0)
        return;
    // The base sits across the centre, moved away from the tip so that the triangle looks
    // centred; the tip is d pixels from the base.
    QPolygon triangle;
    switch (direction) {
    case 0: { // left
        // With d = 4, the base is at cx + 1 and the tip at cx - 3.
        const int base = cx + (d + 1) / 3;
        triangle << QPoint(base, cy - d) << QPoint(base, cy + d) << QPoint(base - d, cy);
        break;
    }
    case 1: { // up
        const int base = cy + (d + 1) / 3;
        triangle << QPoint(cx - d, base) << QPoint(cx + d, base) << QPoint(cx, base - d);
        break;
    }
    case 2: { // right
        const int base = cx - d / 3;
        triangle << QPoint(base, cy - d) << QPoint(base, cy + d) << QPoint(base + d, cy);
        break;
    }
    default: { // down
        const int base = cy - d / 3;
        triangle << QPoint(cx - d, base) << QPoint(cx + d, base) << QPoint(cx, base + d);
        break;
    }
    }
    p.save();
    // Antialiasing is off so that the edges stay on whole pixels. save and restore keep the
    // caller's pen, brush and hints.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(c);
    p.setBrush(c);
    p.drawPolygon(triangle);
    p.restore();
}

void FillChecker(QPainter& p, const TRect& r, const QColor& c1, const QColor& c2)
{
    if (c1 == c2) {
        p.fillRect(ToQRect(r), c1);
        return;
    }
    // As a brush texture, the 2-by-2 tile repeats across `r`, alternating the two colours on every
    // pixel.
    QImage tile(2, 2, QImage::Format_RGB32);
    tile.setPixel(0, 0, c1.rgb());
    tile.setPixel(1, 1, c1.rgb());
    tile.setPixel(1, 0, c2.rgb());
    tile.setPixel(0, 1, c2.rgb());
    p.save();
    p.setBrushOrigin(0, 0); // the pattern lines up across neighbouring parts
    p.fillRect(ToQRect(r), QBrush(tile));
    p.restore();
}
