// SPDX-License-Identifier: GPL-3.0-or-later
#include "cells/Bmp32.h"

#include <algorithm>

// Alpha 0 and 255 return early, so fully clear and fully opaque pixels skip the arithmetic.
Rgb8 BlendColor(Rgb8 dest, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    if (a == 0)
        return dest;
    if (a == 255)
        return {r, g, b};
    // The division truncates: r = 255 over 0 at a = 128 gives 255 x 128 / 255 = 128.
    const auto mix = [a](int source, int under) {
        return std::uint8_t((source * a + under * (255 - a)) / 255);
    };
    return {mix(r, dest.r), mix(g, dest.g), mix(b, dest.b)};
}

// Swaps the first and third bytes of each pixel and appends one alpha for all.
void RowBgrToRgba(const std::uint8_t* source, std::uint8_t* dest, int count, std::uint8_t alpha)
{
    for (int i = 0; i < count; ++i, source += 3, dest += 4) {
        dest[0] = source[2];
        dest[1] = source[1];
        dest[2] = source[0];
        dest[3] = alpha;
    }
}

void RowBgraToRgba(const std::uint8_t* source, std::uint8_t* dest, int count)
{
    for (int i = 0; i < count; ++i, source += 4, dest += 4) {
        dest[0] = source[2];
        dest[1] = source[1];
        dest[2] = source[0];
        dest[3] = source[3];
    }
}

void TBmp32::Resize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // Every byte becomes 0, so a resized picture is transparent black until rows are written.
    bits_.assign(RowBytes() * std::size_t(height_), 0);
}

void TBmp32::LoadFromBitmap(const Bitmap24& bitmap, std::uint8_t alpha)
{
    Resize(bitmap.Width(), bitmap.Height());
    // One coverage for all pixels, so the alpha is not the picture's own.
    ownAlpha_ = false;
    for (int y = 0; y < height_; ++y)
        RowBgrToRgba(bitmap.ScanLine(y), Row(y), width_, alpha);
}

void TBmp32::LoadFromBitmap(const BgraPicture& picture)
{
    // Negative sides count as 0, so the check below passes for them with no bytes.
    const std::size_t pixels =
        std::size_t(std::max(0, picture.width)) * std::size_t(std::max(0, picture.height));
    // Rows are read as width x 4 bytes packed back to back, which is this picture's RowBytes once
    // resized to the same width.
    if (picture.pixels.size() < pixels * 4) {
        Resize(0, 0);
        ownAlpha_ = false;
        return;
    }
    Resize(picture.width, picture.height);
    ownAlpha_ = true;
    for (int y = 0; y < height_; ++y)
        RowBgraToRgba(picture.pixels.data() + RowBytes() * std::size_t(y), Row(y), width_);
}

PictureLoad TBmp32::LoadFromFile(const std::string& fileName)
{
    // A 32-bit BMP is tried first so its alpha survives; any other file loads opaque through
    // LoadAnyFile.
    if (const std::optional<BgraPicture> withAlpha = LoadBmpWithAlpha(fileName)) {
        LoadFromBitmap(*withAlpha);
        return {PictureLoad::Status::Loaded, {}};
    }
    Bitmap24 picture;
    PictureLoad load = LoadAnyFile(fileName, picture);
    if (load.Loaded())
        LoadFromBitmap(picture, 255);
    return load;
}

Pixel32 TBmp32::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const std::uint8_t* p = Row(y) + 4 * std::size_t(x);
    // Red goes in the low byte, matching the Pixel32 layout and ColorWithAlpha.
    return Pixel32{p[0]} | Pixel32{p[1]} << 8 | Pixel32{p[2]} << 16 | Pixel32{p[3]} << 24;
}

void TBmp32::DrawTo(Bitmap24& bitmap) const
{
    const int width = std::min(width_, bitmap.Width());
    const int height = std::min(height_, bitmap.Height());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = Row(y);
        for (int x = 0; x < width; ++x, in += 4) {
            // The match covers the alpha byte too, so a colour with another alpha is still drawn.
            if (UseTransparent && GetPixel(x, y) == TransparentColor)
                continue;
            bitmap.SetPixel(x, y, BlendColor(bitmap.Pixel(x, y), in[0], in[1], in[2], in[3]));
        }
    }
}
