// SPDX-License-Identifier: GPL-3.0-or-later
// StretchDraw gives the very bytes of a plain loop over destination pixels, on the
// calling thread and on the thread pool alike, whatever the pool's size.
#include "Canvas.h"
#include "PoolThreads.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The stretch pixel by pixel: each destination pixel inside `dest` takes the source
// pixel the nearest-pixel rule names, when that one lies inside `source`.
void ReferenceStretch(Bitmap24& dest, const PixelRect& to, const Bitmap24& source,
                      const PixelRect& from)
{
    for (int y = std::max(to.top, 0); y < std::min(to.bottom, dest.Height()); ++y)
        for (int x = std::max(to.left, 0); x < std::min(to.right, dest.Width()); ++x) {
            const int sx = from.left + NearestSourceIndex(x - to.left, from.Width(), to.Width());
            const int sy = from.top + NearestSourceIndex(y - to.top, from.Height(), to.Height());
            if (sx >= 0 && sx < source.Width() && sy >= 0 && sy < source.Height())
                dest.SetPixel(x, y, source.Pixel(sx, sy));
        }
}

TEST(StretchDrawIdentity, EveryRectangleAndThreadCountGivesThePlainLoopsBytes)
{
    // The large destinations hold just over kStretchDrawPoolPixels visible pixels.
    static_assert(1237 * 850 >= kStretchDrawPoolPixels);
    const struct {
        const char* name;
        int sourceWidth, sourceHeight, destWidth, destHeight;
        PixelRect to, from;
    } cases[] = {
        {"small, enlarged", 10, 7, 33, 21, {0, 0, 33, 21}, {0, 0, 10, 7}},
        {"small, shrunk", 45, 31, 13, 9, {0, 0, 13, 9}, {0, 0, 45, 31}},
        {"small, partly outside", 19, 11, 21, 17, {-5, -3, 25, 19}, {-2, -1, 20, 12}},
        {"large, enlarged", 321, 239, 1237, 850, {0, 0, 1237, 850}, {0, 0, 321, 239}},
        {"large, shrunk", 1999, 1501, 1237, 850, {0, 0, 1237, 850}, {0, 0, 1999, 1501}},
        {"large, same width", 1237, 301, 1237, 850, {0, 0, 1237, 850}, {0, 0, 1237, 301}},
        // The right half of a result twice as wide, as a split run's second part draws.
        {"large, right half", 321, 239, 1237, 850, {-1237, 0, 1237, 850}, {0, 0, 321, 239}},
        {"large, offset inside", 401, 333, 1300, 900, {40, 25, 1300, 900}, {0, 0, 401, 333}},
        {"large, partly outside", 401, 333, 1237, 850, {-50, -30, 1277, 871}, {-7, -4, 405, 330}},
    };
    for (const int threads : {1, 4}) {
        const PoolThreads pool(threads);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            const Bitmap24 source = MakeNoiseRows(c.sourceWidth, c.sourceHeight, 1);
            Bitmap24 drawn = MakeNoiseRows(c.destWidth, c.destHeight, 2);
            Bitmap24 expected = drawn;
            StretchDraw(drawn, c.to, source, c.from);
            ReferenceStretch(expected, c.to, source, c.from);
            EXPECT_EQ(FirstDifferentRow(drawn, expected), -1);
        }
    }
}

} // namespace
