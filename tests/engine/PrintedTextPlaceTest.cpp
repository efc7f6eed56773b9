// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "run/PrintedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every pixel the text darkens, drawn where it is placed on a canvas larger than the
// result by `border` on each side, lies on the result.
bool DrawnWhollyInside(const std::string& text, const PrintedText& placed, int width, int height)
{
    // Ink is looked for up to 100 pixels past each edge of the result. Any pixel there that is not
    // white counts as text spilling off the result.
    constexpr int border = 100;
    Bitmap24 canvas(width + 2 * border, height + 2 * border);
    DrawText(canvas, placed.x + border, placed.y + border, text, placed.font);
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const bool onResult =
                x >= border && x < border + width && y >= border && y < border + height;
            if (!onResult && !(canvas.Pixel(x, y) == Rgb8{255, 255, 255}))
                return false;
        }
    return true;
}

TEST(PlacePrintedText, TheTextLiesWhollyInsideAtTheLargestSizeThatFits)
{
    const std::string longText(30, 'W');
    const struct {
        const char* name;
        std::string text;
        int size, width, height;
        bool keepsSize;
    } cases[] = {
        {"fits at its size", "HELLO", 10, 400, 300, true},
        {"too wide for its size", longText, 40, 400, 300, false},
        {"its margin past the top", "Hg", 60, 400, 200, false},
        {"a one-pixel wide result", "HELLO", 8, 1, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Black text, starting at the case's point size.
        FontSpec font{"Trebuchet MS", c.size, true, true, {0, 0, 0}};
        const std::optional<PrintedText> placed = PlacePrintedText(c.text, font, c.width, c.height);
        // A result one pixel wide cannot hold the text at any size, so no placement is returned.
        if (c.width == 1) {
            EXPECT_FALSE(placed.has_value()) << "no size fits";
            continue;
        }
        ASSERT_TRUE(placed.has_value());
        const int size = placed->font.pointSize;
        EXPECT_EQ(size == c.size, c.keepsSize) << size;
        // Placement keeps a margin of four pixels per point from the left and bottom edges. At
        // size 10 on a 300-high result, x is 40 and y is 260.
        EXPECT_EQ(placed->x, 4 * size);
        EXPECT_EQ(placed->y, c.height - 4 * size);
        EXPECT_TRUE(DrawnWhollyInside(c.text, *placed, c.width, c.height));
        // When the size shrank, one point more must fail: either it spills, or its margin 4 x
        // (size + 1) exceeds the height. An example is size 60 on 200 rows, where 240 > 200.
        if (size < c.size) {
            font.pointSize = size + 1;
            const PrintedText larger{font, 4 * (size + 1), c.height - 4 * (size + 1)};
            EXPECT_FALSE(DrawnWhollyInside(c.text, larger, c.width, c.height) &&
                         4 * (size + 1) <= c.height)
                << "the next size would fit as well";
        }
    }
}

} // namespace
