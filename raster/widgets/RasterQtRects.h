// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <QRect>

#include <algorithm>

/// Conversions between the raster library's rectangles (right and bottom exclusive) and
/// Qt's. An inverted raster rectangle becomes an empty QRect at its top-left corner.

inline QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, std::max(r.Width(), 0), std::max(r.Height(), 0));
}

inline TRect FromQRect(const QRect& r)
{
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}
