// SPDX-License-Identifier: GPL-3.0-or-later
#include "modes/PhotoMixing.h"

#include "Canvas.h"

#include <algorithm>

namespace {

// Implements both mixes: ReplaceMix takes left's pixels over right's where a pattern is black, and
// StretchMix interleaves strips of both, one line at a time through CopyLine.
constexpr Rgb8 kBlack{0, 0, 0};

// Line `from` of `source` onto line `to` of `dest`: a column, or a row; clipped to both.
void CopyLine(Bitmap24& dest, int to, const Bitmap24& source, int from, bool columns)
{
    // CopyRect does the clipping, so a line past either picture copies nothing.
    if (columns)
        CopyRect(dest, to, 0, source, {from, 0, from + 1, source.Height()});
    else
        CopyRect(dest, 0, to, source, {0, from, source.Width(), from + 1});
}

} // namespace

Bitmap24 ReplaceMix(const Bitmap24& left, const Bitmap24& right, const Bitmap24& pattern,
                    const ProgressGauge& gauge)
{
    Bitmap24 mix(std::max(left.Width(), right.Width()), std::max(left.Height(), right.Height()));
    CopyRect(mix, 0, 0, right, right.Bounds());
    const int width = std::min(left.Width(), pattern.Width());
    const int height = std::min(left.Height(), pattern.Height());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            if (pattern.Pixel(x, y) == kBlack)
                mix.SetPixel(x, y, left.Pixel(x, y));
        // Progress counts pixels of left done: after row y of a 100 x 50 picture, (y + 1) x 100 of
        // 5000.
        gauge.Set(double(y + 1) * left.Width(), double(left.Width()) * left.Height());
    }
    return mix;
}

Bitmap24 StretchMix(const Bitmap24& left, const Bitmap24& right, bool byColumns, int divisions,
                    int size, const ProgressGauge& gauge)
{
    Bitmap24 mix =
        byColumns ? Bitmap24(left.Width() + right.Width(), std::max(left.Height(), right.Height()))
                  : Bitmap24(std::max(left.Width(), right.Width()), left.Height() + right.Height());
    if (mix.IsEmpty())
        return mix;
    // Example with 3 divisions of 10: left's lines land at 0..10, 20..30 and 40..50, and right's
    // at 10..20, 30..40 and 50..60.
    const double lines = double(divisions) * size;
    for (int i = 1; i <= divisions; ++i)
        for (int x = (i - 1) * size; x <= i * size; ++x) {
            CopyLine(mix, (i - 1) * size + x, left, x, byColumns);
            CopyLine(mix, i * size + x, right, x, byColumns);
            if (x % 10 == 0)
                gauge.Set(x, lines);
        }
    return mix;
}
