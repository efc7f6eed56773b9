// SPDX-License-Identifier: GPL-3.0-or-later
#include "matching/PatchSampling.h"

#include "Canvas.h"
#include "Random.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

constexpr int kFewestRandomPixels = 10;
constexpr int kMostRandomPixels = 2500;

} // namespace

PatchColour ColourSums::Mean() const
{
    if (n == 0)
        return PatchColourOf(0, 0, 0);
    const double count = double(n);
    return PatchColourOf(double(r) / count, double(g) / count, double(b) / count);
}

// When the patch lies wholly inside the source, one CopyRect does the copy; otherwise each
// coordinate is clamped into the source, so x0 = -2 on a cell 4 wide reads source columns 0, 0, 0,
// 1.
void CopyCellPatch(const Bitmap24& source, int x0, int y0, Bitmap24& cell)
{
    if (source.IsEmpty())
        return;
    const PixelRect patch{x0, y0, x0 + cell.Width(), y0 + cell.Height()};
    const PixelRect all = source.Bounds();
    if (patch.left >= 0 && patch.top >= 0 && patch.right <= all.right &&
        patch.bottom <= all.bottom) {
        CopyRect(cell, 0, 0, source, patch);
        return;
    }
    for (int y = 0; y < cell.Height(); ++y) {
        const std::uint8_t* from = source.ScanLine(std::clamp(y0 + y, 0, all.bottom - 1));
        std::uint8_t* to = cell.ScanLine(y);
        for (int x = 0; x < cell.Width(); ++x)
            std::copy_n(from + 3 * std::clamp(x0 + x, 0, all.right - 1), 3, to + 3 * x);
    }
}

StretchedPatchReader::StretchedPatchReader(const Bitmap24& source, int width, int height,
                                           const PixelRect& destRect)
    : source_(source)
{
    if (source.IsEmpty() || destRect.IsEmpty() || width <= 0 || height <= 0)
        return;
    // For canvas index i, d = i - first is its place within destRect; inside it, the nearest
    // source index is stored, scaled by 3 for byte offsets in a row or by 1 for row numbers. With
    // destRect.left = 5, canvas column 5 maps to offset 0 and column 4 to -1.
    const auto map = [](int size, int first, int destSize, int sourceSize, int scale) {
        std::vector<int> at(std::size_t(size), -1);
        for (int i = 0; i < size; ++i)
            if (const int d = i - first; d >= 0 && d < destSize)
                at[std::size_t(i)] = scale * NearestSourceIndex(d, sourceSize, destSize);
        return at;
    };
    columnOffsets_ = map(width, destRect.left, destRect.Width(), source.Width(), 3);
    rows_ = map(height, destRect.top, destRect.Height(), source.Height(), 1);
}

void StretchedPatchReader::CopyPatch(int x0, int y0, Bitmap24& cell) const
{
    // rows_ stays empty only when the constructor returned early, because a positive height always
    // fills it.
    if (rows_.empty())
        return;
    // Cell positions past the canvas are clamped to its last column or row, as CopyCellPatch
    // repeats the canvas edge.
    const int lastColumn = int(columnOffsets_.size()) - 1, lastRow = int(rows_.size()) - 1;
    // The columns' offsets go in chunks on the stack: a patch allocates nothing.
    constexpr int kChunk = 256;
    std::array<int, kChunk> offsets;
    // Each chunk's offsets are looked up once and then reused for every row of the cell.
    for (int left = 0; left < cell.Width(); left += kChunk) {
        const int n = std::min(kChunk, cell.Width() - left);
        for (int x = 0; x < n; ++x)
            offsets[std::size_t(x)] =
                columnOffsets_[std::size_t(std::clamp(x0 + left + x, 0, lastColumn))];
        // -2 matches no row value, not even -1, so the first row is always written rather than
        // copied.
        int previousRow = -2;
        const std::uint8_t* previous = nullptr;
        for (int y = 0; y < cell.Height(); ++y) {
            const int row = rows_[std::size_t(std::clamp(y0 + y, 0, lastRow))];
            std::uint8_t* to = cell.ScanLine(y) + 3 * left;
            // An enlarged source repeats its rows: a repeated row is the row just read.
            if (row == previousRow) {
                std::memcpy(to, previous, 3 * std::size_t(n));
                continue;
            }
            previousRow = row;
            // `previous` points into the cell row just written, so a repeated row copies only this
            // chunk's n pixels from the cell itself.
            previous = to;
            if (row < 0) {
                std::memset(to, 0, 3 * std::size_t(n));
                continue;
            }
            const std::uint8_t* from = source_.ScanLine(row);
            for (int x = 0; x < n; ++x, to += 3) {
                const int offset = offsets[std::size_t(x)];
                if (offset < 0) {
                    to[0] = to[1] = to[2] = 0;
                } else {
                    to[0] = from[offset];
                    to[1] = from[offset + 1];
                    to[2] = from[offset + 2];
                }
            }
        }
    }
}

PatchColour MaskedMeanColour(const Bitmap24& picture, const Bitmap24& mask, int stepX, int stepY,
                             int maskThreshold)
{
    // Steps below 1 become 1, so both loops always advance.
    stepX = std::max(stepX, 1);
    stepY = std::max(stepY, 1);
    ColourSums masked, all;
    for (int y = 0; y < picture.Height(); y += stepY) {
        const std::uint8_t* row = picture.ScanLine(y);
        const std::uint8_t* maskRow = mask.IsEmpty() ? nullptr : mask.ScanLine(y);
        for (int x = 0; x < picture.Width(); x += stepX) {
            const std::uint8_t* pixel = row + 3 * x;
            all.Add(pixel);
            // The green byte, at offset 1, decides whether a point counts.
            if (!maskRow || maskRow[3 * x + 1] > maskThreshold)
                masked.Add(pixel);
        }
    }
    // When the mask passes no point, every point counts; an empty picture leaves both sums at
    // zero, and Mean then gives black.
    return (masked.n > 0 ? masked : all).Mean();
}

PatchColour RandomPixelsMeanColour(const Bitmap24& picture, int count)
{
    ColourSums sums;
    if (!picture.IsEmpty()) {
        // A count of zero or below skips the loop, and Mean then gives black.
        for (int i = 0; i < count; ++i) {
            const int y = Random(picture.Height());
            const int x = Random(picture.Width());
            sums.Add(picture.ScanLine(y) + 3 * x);
        }
    }
    return sums.Mean();
}

int RandomPixelCount(const std::string& text)
{
    // Only spaces are trimmed; text of spaces alone keeps the count at 10.
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    int count = kFewestRandomPixels;
    if (first != std::string::npos) {
        const char* begin = text.data() + first;
        const char* end = text.data() + last + 1;
        // from_chars takes a leading '-' but no '+', and any leftover character makes the text
        // invalid. So "  300 " gives 300, "12abc" gives 10, and "5" is clamped up to 10.
        const auto [stop, error] = std::from_chars(begin, end, count);
        // A whole number too large for int still chooses a limit by its sign: "99999999999" gives
        // 2500, and its negative gives 10.
        if (error == std::errc::result_out_of_range && stop == end)
            count = *begin == '-' ? kFewestRandomPixels : kMostRandomPixels;
        else if (error != std::errc() || stop != end)
            count = kFewestRandomPixels;
    }
    return std::clamp(count, kFewestRandomPixels, kMostRandomPixels);
}
