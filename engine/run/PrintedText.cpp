// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PrintedText.h"

#include <algorithm>

int ResultTextPointSize(int width)
{
    return std::max(width / 80, 8);
}

std::optional<PrintedText> PlacePrintedText(const std::string& text, FontSpec font, int width,
                                            int height)
{
    for (int size = std::max(font.pointSize, 1); size >= 1; --size) {
        font.pointSize = size;
        const int margin = 4 * size;
        const PixelRect extent = TextExtent(text, font);
        const int x = margin, y = height - margin;
        if (x + extent.left >= 0 && x + extent.right <= width && y + extent.top >= 0 &&
            y + extent.bottom <= height)
            return PrintedText{font, x, y};
    }
    return std::nullopt;
}
