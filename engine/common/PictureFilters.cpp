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

/// `at` - `distance` when that stays at 0 or more, else `at` itself.
int Before(int at, int distance)
{
    return distance <= at ? at - distance : at;
}
/// `at` + `distance` when that stays below `size`, else `at` itself.
int After(int at, int distance, int size)
{
    return distance < size - at ? at + distance : at;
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

namespace {

// One row of `BlurDiagonal4`: `out` from the rows `distance` above and below it, which
// may be `out` itself at the picture's top and bottom (then read as it is rewritten).
void BlurRowDiagonal4(const std::uint8_t* above, const std::uint8_t* below, std::uint8_t* out,
                      int width, int distance)
{
    for (int x = 0; x < width; ++x) {
        const int left = kChannels * Before(x, distance);
        const int right = kChannels * After(x, distance, width);
        for (int c = 0; c < kChannels; ++c)
            out[kChannels * x + c] = std::uint8_t(
                (above[left + c] + below[left + c] + above[right + c] + below[right + c]) >> 2);
    }
}

} // namespace

void BlurDiagonal4(Bitmap24& picture, int distance)
{
    if (distance <= 0)
        return;
    const int width = picture.Width(), height = picture.Height();
    for (int y = 0; y < height; ++y)
        BlurRowDiagonal4(picture.ScanLine(Before(y, distance)),
                         picture.ScanLine(After(y, distance, height)), picture.ScanLine(y), width,
                         distance);
}

bool BlurRepeat(Bitmap24& picture, int amount, ProgressGauge gauge, const FilterPause& pause)
{
    for (std::int64_t done = 0; done <= amount; ++done) {
        BlurDiagonal4(picture, 1);
        gauge.Set(done, amount);
        if (pause && !pause())
            return false;
    }
    gauge.Clear();
    return true;
}

// Pass p rewrites row y once pass p - 1 has rewritten row y + 1, which it reads; so at
// step t every pass p takes its row t - 2p, and a row is final 2 x (passes - 1) steps
// after the first pass took it. Between the row last loaded and the row last finished
// lie at most 2 x passes + 1 rows: a ring of them holds every row still in work.
bool BlurRepeatRows(int width, int height, const PictureRows& rows, const FinishedRows& finished,
                    int amount, ProgressGauge gauge, const FilterPause& pause)
{
    if (width <= 0 || height <= 0)
        return true;
    const int passes = std::max(amount + 1, 0);
    const int ring = 2 * passes + 4;
    const std::size_t stride = std::size_t(kChannels) * std::size_t(width);
    std::vector<std::uint8_t> kept(stride * std::size_t(ring));
    const auto row = [&](int y) { return kept.data() + stride * std::size_t(y % ring); };
    int loaded = -1;
    const int lastStep = height - 1 + 2 * std::max(passes - 1, 0);
    for (int t = 0; t <= lastStep; ++t) {
        while (loaded < std::min(t + 1, height - 1)) {
            ++loaded;
            rows(loaded, row(loaded));
        }
        for (int p = 0; p < passes; ++p)
            if (const int y = t - 2 * p; y >= 0 && y < height)
                BlurRowDiagonal4(row(Before(y, 1)), row(After(y, 1, height)), row(y), width, 1);
        if (const int done = t - 2 * std::max(passes - 1, 0); done >= 0 && done < height) {
            finished(done, row(done));
            gauge.Set(done, height - 1);
            if (pause && !pause())
                return false;
        }
    }
    gauge.Clear();
    return true;
}

Bitmap24 BlurRepeatColumns(int wholeWidth, int height, const PictureRows& rows, int left,
                           int width, int amount, ProgressGauge gauge)
{
    Bitmap24 columns(std::max(width, 0), std::max(height, 0));
    if (width <= 0)
        return columns;
    BlurRepeatRows(
        wholeWidth, height, rows,
        [&](int y, const std::uint8_t* row) {
            std::copy_n(row + kChannels * left, std::size_t(kChannels) * std::size_t(width),
                        columns.ScanLine(y));
        },
        amount, gauge);
    return columns;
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
