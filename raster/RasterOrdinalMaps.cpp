// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterOrdinalMaps.h"

// Frees the old array before allocating, so no old value survives; a zero or negative side leaves
// it empty.
void TIntegerMap::ResizeStorage(int& width, int& height, int newWidth, int newHeight)
{
    values_.clear();
    values_.shrink_to_fit();
    if (newWidth > 0 && newHeight > 0)
        values_.assign(std::size_t(newWidth) * std::size_t(newHeight), 0);
    width = newWidth;
    height = newHeight;
}
