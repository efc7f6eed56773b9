// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/SplitParts.h"

#include <algorithm>
#include <cstdint>

PartColumns SplitPartColumns(int columns, int parts, int part)
{
    return {int(std::int64_t{part - 1} * columns / parts) + 1,
            int(std::int64_t{part} * columns / parts)};
}

int WidestPartColumns(int columns, int parts)
{
    int widest = 0;
    for (int part = 1; part <= parts; ++part) {
        const PartColumns p = SplitPartColumns(columns, parts, part);
        widest = std::max(widest, p.last - p.first + 1);
    }
    return widest;
}

bool StartsPart(int column, int columns, int parts)
{
    // Part p starts at (p - 1) x columns div parts + 1: the column is a start when
    // some p reaches it, and the first p whose start is not before it does.
    const std::int64_t p = (std::int64_t{column - 1} * parts + columns - 1) / columns + 1;
    return p >= 1 && p <= parts && SplitPartColumns(columns, parts, int(p)).first == column;
}

ResultWindow PartWindow(const PartColumns& columns, int pitch, int wholeWidth, int height)
{
    return {wholeWidth, height, pitch * (columns.first - 1),
            pitch * (columns.last - columns.first + 1)};
}
