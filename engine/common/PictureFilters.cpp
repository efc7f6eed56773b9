// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/PictureFilters.h"

#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kChannels = 3;

/// `dest` := a picture of `width` x `height` whose pixel at `target(x, y)` is the source
/// pixel (x, y). Built aside first, so that `dest` may be `source` itself.
template <typename Target>
void Turn(const Bitmap24& source, Bitmap24& dest, int width, int height, Target target)
{
    Bitmap24 turned(width, height);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x) {
            const auto [tx, ty] = target(x, y);
            turned.SetPixel(tx, ty, source.Pixel(x, y));
        }
    dest = std::move(turned);
}

/// Calls `mapRow(row, width)` on every row from the top, moving the gauge to
/// y / (H - 1) after each one.
template <typename RowFunction>
void MapRows(Bitmap24& picture, ProgressGauge gauge, RowFunction mapRow)
{
    const int lastRow = picture.Height() - 1;
    for (int y = 0; y <= lastRow; ++y) {
        mapRow(picture.ScanLine(y), picture.Width());
        gauge.Set(y, lastRow);
    }
    gauge.Clear();
}

/// Every channel c := ClampByte(newValue(c)), with the row progress of `MapRows`.
template <typename ChannelFunction>
void MapChannels(Bitmap24& picture, ProgressGauge gauge, ChannelFunction newValue)
{
    MapRows(picture, gauge, [&](std::uint8_t* row, int width) {
        for (int i = 0; i < kChannels * width; ++i)
            row[i] = ClampByte(newValue(std::int64_t{row[i]}));
    });
}

/// One sharpened row y (1 .. H - 2) of `dest`, read from `source`, which may be `dest`.
void SharpenRow(const Bitmap24& source, Bitmap24& dest, int y, SharpenWeights w)
{
    const std::uint8_t* up = source.ScanLine(y - 1);
    const std::uint8_t* row = source.ScanLine(y);
    const std::uint8_t* down = source.ScanLine(y + 1);
    std::uint8_t* out = dest.ScanLine(y);
    const int end = kChannels * (source.Width() - 1);
    for (int i = kChannels; i < end; ++i) {
        const int centre = row[i];
        const int sum = up[i] + row[i - kChannels] + centre + row[i + kChannels] + down[i];
        out[i] =
            ClampByte(((w.centre * centre + 32767) >> 16) - ((w.neighbours * sum + 32767) >> 16));
    }
}

} // namespace

void RotateLeft90(const Bitmap24& source, Bitmap24& dest)
{
    const int w = source.Width();
    Turn(source, dest, source.Height(), w, [w](int x, int y) { return std::pair{y, w - 1 - x}; });
}

void RotateRight90(const Bitmap24& source, Bitmap24& dest)
{
    const int h = source.Height();
    Turn(source, dest, h, source.Width(), [h](int x, int y) { return std::pair{h - 1 - y, x}; });
}

SharpenWeights SharpenWeightsFor(float alpha)
{
    const float beta = (alpha - 1.0f) / 5.0f;
    // Exact products in double; lrint rounds halves to even in the default rounding mode.
    return {int(std::lrint(double(alpha) * 65536.0)), int(std::lrint(double(beta) * 65536.0))};
}

std::string Sharpen(const Bitmap24& source, Bitmap24& dest, float alpha, ProgressGauge gauge)
{
    if (source.Width() <= 2 || source.Height() <= 2)
        return "Bitmap must be at least 3x3";
    if (!(alpha > 1.0f && alpha < 6.0f))
        return "Alpha must be >1 and <6";
    const SharpenWeights weights = SharpenWeightsFor(alpha);
    // The copy supplies the frame; the inner pixels are overwritten from `source`. In
    // place, the rows read are the rows written, sharpened ones above.
    if (&dest != &source)
        dest = source;
    else
        dest.Detach();
    gauge.Clear();
    const int lastInner = source.Height() - 2;
    for (int y = 1; y <= lastInner; ++y) {
        SharpenRow(source, dest, y, weights);
        gauge.Set(y, lastInner);
    }
    gauge.Clear();
    return {};
}

void AdjustContrast(Bitmap24& picture, int amount, ProgressGauge gauge)
{
    MapChannels(picture, gauge, [amount](std::int64_t c) {
        const std::int64_t delta = std::abs(127 - c) * amount / 255;
        return c > 127 ? c + delta : c - delta;
    });
}

void SmoothRect(Bitmap24& picture, int x1, int y1, int x2, int y2, ProgressGauge gauge)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    x1 = std::max(1, x1);
    y1 = std::max(1, y1);
    x2 = std::min(picture.Width() - 2, x2);
    y2 = std::min(picture.Height() - 2, y2);
    for (int y = y1; y <= y2; ++y) {
        const std::uint8_t* above = picture.ScanLine(y - 1);
        const std::uint8_t* below = picture.ScanLine(y + 1);
        std::uint8_t* row = picture.ScanLine(y);
        for (int i = kChannels * x1; i < kChannels * (x2 + 1); ++i)
            row[i] =
                std::uint8_t((above[i] + below[i] + row[i - kChannels] + row[i + kChannels]) >> 2);
        // Rows done within the rectangle, so that the bar ends at its full width.
        gauge.Set(y - y1, y2 - y1);
    }
    gauge.Clear();
}

void GreyFromBlue(Bitmap24& picture, int percent)
{
    MapRows(picture, ProgressGauge{}, [percent](std::uint8_t* row, int width) {
        for (std::uint8_t* p = row; p < row + kChannels * width; p += kChannels)
            p[0] = p[1] = p[2] = ClampByte(std::int64_t(p[0] * double(percent) / 100.0));
    });
}

void Lighten(Bitmap24& picture, int amount, ProgressGauge gauge)
{
    MapChannels(picture, gauge, [amount](std::int64_t c) { return c + (255 - c) * amount / 255; });
}

void Darken(Bitmap24& picture, int amount, ProgressGauge gauge)
{
    MapChannels(picture, gauge, [amount](std::int64_t c) { return c - c * amount / 255; });
}

void AdjustSaturation(Bitmap24& picture, int amount, ProgressGauge gauge)
{
    MapRows(picture, gauge, [amount](std::uint8_t* row, int width) {
        for (std::uint8_t* p = row; p < row + kChannels * width; p += kChannels) {
            const std::int64_t grey = (p[0] + p[1] + p[2]) / 3;
            for (int c = 0; c < kChannels; ++c)
                p[c] = ClampByte(grey + (p[c] - grey) * amount / 255);
        }
    });
}

void ResizeNearest(const Bitmap24& source, Bitmap24& dest)
{
    // A picture onto itself keeps its size, so every pixel would map to itself.
    if (&dest != &source)
        StretchDraw(dest, source);
}
