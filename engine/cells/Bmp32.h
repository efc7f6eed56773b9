// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "PictureFile.h"

#include <cstdint>
#include <string>
#include <vector>

/// A 32-bit pixel value: red + green x 256 + blue x 65536 + alpha x 2^24, i.e. a
/// window-system colour value with the alpha in the top byte.
using Pixel32 = std::uint32_t;

/// `alpha` shl 24 or `color`.
constexpr Pixel32 ColorWithAlpha(Pixel32 color, std::uint8_t alpha)
{
    return Pixel32{alpha} << 24 | color;
}

/// `dest` with a source pixel of colour (`r`, `g`, `b`) and coverage `a` drawn over it:
/// `dest` for a = 0, the source for a = 255, else per channel
/// (source x a + dest x (255 - a)) div 255.
Rgb8 BlendColor(Rgb8 dest, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

/// `count` pixels of blue, green, red bytes to red, green, blue, `alpha` bytes.
void RowBgrToRgba(const std::uint8_t* source, std::uint8_t* dest, int count, std::uint8_t alpha);
/// `count` pixels of blue, green, red, alpha bytes to red, green, blue, alpha bytes.
void RowBgraToRgba(const std::uint8_t* source, std::uint8_t* dest, int count);

/// The engine's small RGBA picture: pixels of red, green, blue and alpha bytes, rows from
/// the top, drawn onto 24-bit pictures by alpha blending, optionally skipping one
/// transparent colour. A new picture is 0 x 0.
class TBmp32 {
  public:
    /// When `UseTransparent` is on, `DrawTo` skips every pixel whose value equals
    /// `TransparentColor` (alpha included).
    Pixel32 TransparentColor = 0;
    bool UseTransparent = false;

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// True when the width or the height is 0.
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    /// Takes the pixels of `bitmap`, each with coverage `alpha`.
    void LoadFromBitmap(const Bitmap24& bitmap, std::uint8_t alpha);
    /// Takes the pixels of `picture` with their own alpha; a picture whose bytes do not
    /// cover its size leaves this one empty.
    void LoadFromBitmap(const BgraPicture& picture);
    /// Loads a picture file: a 32-bit BMP file with its alpha, any other picture opaque.
    /// On failure the picture is left as it was and the result says why.
    PictureLoad LoadFromFile(const std::string& fileName);
    /// Whether the pixels came with their own alpha (a 32-bit BMP file or picture)
    /// rather than one coverage for all.
    bool HasOwnAlpha() const { return ownAlpha_; }

    /// The pixel value at (x, y); 0 outside the picture.
    Pixel32 GetPixel(int x, int y) const;

    /// Blends the picture onto `bitmap` with its top-left corners together; the part
    /// that does not fit on `bitmap` is left out. An empty picture draws nothing.
    void DrawTo(Bitmap24& bitmap) const;

  private:
    void Resize(int width, int height);
    const std::uint8_t* Row(int y) const { return bits_.data() + RowBytes() * std::size_t(y); }
    std::uint8_t* Row(int y) { return bits_.data() + RowBytes() * std::size_t(y); }
    std::size_t RowBytes() const { return std::size_t(width_) * 4; }

    std::vector<std::uint8_t> bits_;
    int width_ = 0;
    int height_ = 0;
    bool ownAlpha_ = false;
};
