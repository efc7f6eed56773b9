// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PrintedText.h"

#include <algorithm>

int ResultTextPointSize(int width)
{
    // One eightieth of the width, floored at 8: a width of 4000 gives 50 points, and a width of
    // 400 gives 5, raised to 8.
    return std::max(width / 80, 8);
}

std::optional<PrintedText> PlacePrintedText(const std::string& text, FontSpec font, int width,
                                            int height)
{
    // Tries each size from the font's own (at least 1) down to 1, and takes the first one whose
    // text extent, placed at the margin corner, lies inside the result.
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

PixelRect PlaceLogo(int logoWidth, int logoHeight, int width, int height)
{
    constexpr int kCorner = 60;
    if (logoWidth <= 0 || logoHeight <= 0 || width <= 0 || height <= 0)
        return {};
    // Never enlarges the logo. A 2000 x 1000 logo on a 1000 x 1000 result gets scale 0.5, which
    // makes it 1000 x 500.
    const double scale =
        std::min({1.0, double(width) / logoWidth, double(height) / logoHeight});
    const int w = std::clamp(int(logoWidth * scale), 1, width);
    const int h = std::clamp(int(logoHeight * scale), 1, height);
    // On a result 1000 wide, a logo 40 wide gets x = 940 and ends at 980. A logo 100 wide gets x =
    // 900 and ends at 1000.
    const int x = std::max(width - std::max(w, kCorner), 0);
    const int y = std::max(height - std::max(h, kCorner), 0);
    return {x, y, x + w, y + h};
}
