// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <optional>
#include <string>
#include <vector>

/// Drawing on a Bitmap24, in place of a window-system device context. Every routine
/// clips to the picture; coordinates are pixels with (0, 0) at the top-left.

/// A font chosen by name, with a fallback through fontconfig when the name is missing.
struct FontSpec {
    std::string family = "DejaVu Sans";
    int pointSize = 10;
    bool bold = false;
    bool italic = false;
    Rgb8 colour{0, 0, 0};
};

/// Outline drawn around rectangles and ellipses; none when `width` is 0.
struct Pen {
    Rgb8 colour{0, 0, 0};
    int width = 1;
};

void Fill(Bitmap24& picture, Rgb8 colour);
void FillRect(Bitmap24& picture, const PixelRect& rect, Rgb8 colour);
/// Rectangle filled with `brush` (none when empty) and outlined with `pen`.
void DrawRectangle(Bitmap24& picture, const PixelRect& rect, const Pen& pen,
                   std::optional<Rgb8> brush);
/// Ellipse inscribed in `rect`, filled with `brush` (none when empty) and outlined with `pen`.
void DrawEllipse(Bitmap24& picture, const PixelRect& rect, const Pen& pen,
                 std::optional<Rgb8> brush);
/// Text with its top-left corner at (x, y), drawn without a background.
void DrawText(Bitmap24& picture, int x, int y, const std::string& text, const FontSpec& font);
/// The pixels `DrawText` may cover for `text` drawn at (0, 0): its line, from the
/// origin to its advance and line height, and wherever its glyphs reach past that (to
/// the left or below, for slanted or descending letters).
PixelRect TextExtent(const std::string& text, const FontSpec& font);

/// Source column (or row) that destination column `i` of a stretch from `sourceSize`
/// to `destSize` pixels takes: floor(i * sourceSize / destSize). Every nearest-pixel
/// copy of the program uses this rule, so 10 pixels onto 4 take columns 0, 2, 5, 7.
constexpr int NearestSourceIndex(int i, int sourceSize, int destSize)
{
    return int(std::int64_t{i} * sourceSize / destSize);
}

/// Visible destination pixels from which StretchDraw draws its rows on the thread pool;
/// smaller pictures (cells, thumbnails) are drawn on the calling thread alone.
constexpr std::int64_t kStretchDrawPoolPixels = std::int64_t{1} << 20;

/// Stretches `sourceRect` of `source` onto `destRect` of `dest` keeping whole pixels:
/// rows and columns are dropped or repeated, never averaged. Parts of either rectangle
/// outside its picture are skipped (the mapping is that of the full rectangles); an
/// empty rectangle draws nothing. `source` and `dest` must be different pictures, and
/// no other thread may change them meanwhile.
void StretchDraw(Bitmap24& dest, const PixelRect& destRect, const Bitmap24& source,
                 const PixelRect& sourceRect);
/// The rows of a source `sourceHeight` rows high that StretchDraw reads when it draws
/// `sourceRect` onto `destRect` of a picture whose bounds are `destBounds`: a flag by
/// source row.
std::vector<bool> StretchDrawSourceRows(const PixelRect& destBounds, const PixelRect& destRect,
                                        int sourceHeight, const PixelRect& sourceRect);
/// The whole of `source` stretched onto the whole of `dest` (its size kept).
void StretchDraw(Bitmap24& dest, const Bitmap24& source);
/// Copies `sourceRect` of `source` to `dest` at (x, y), without scaling, clipped to both.
void CopyRect(Bitmap24& dest, int x, int y, const Bitmap24& source, const PixelRect& sourceRect);
