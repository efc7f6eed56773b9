// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class QImage;

/// One pixel of a 24-bit picture. In memory a pixel is stored blue, green, red.
struct Rgb8 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

/// Pixel rectangle: left/top inclusive, right/bottom exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

/// The engine's 24-bit picture: rows of blue, green, red bytes, row 0 at the top,
/// every row padded to a multiple of 4 bytes. A default-constructed picture is 0 x 0.
///
/// Copies share their pixels until one of them is written: the non-const `ScanLine`,
/// `SetPixel` and `WrapAsImage` first give the picture pixels of its own. A copy kept
/// as it was (the result before its post-processing, say) thus costs no memory until
/// one side changes. A picture shared with another one must not be written from
/// several threads at once: take its row pointers on one thread first.
///
/// Sizes are limited to `kMaxSide` per side and `kMaxPixels` in all, so that a lying
/// file header can never make the program allocate without bound; `SetSize` returns
/// false (and changes nothing) for a size past those limits.
class Bitmap24 {
  public:
    static constexpr int kMaxSide = 65535;
    static constexpr std::int64_t kMaxPixels = std::int64_t{1} << 30;

    Bitmap24() = default;
    Bitmap24(int width, int height, Rgb8 fill = {255, 255, 255});
    Bitmap24(const Bitmap24&) = default;
    Bitmap24& operator=(const Bitmap24&) = default;
    /// A picture moved from keeps its size but no pixels, as a moved-from vector does.
    Bitmap24(Bitmap24&& other) noexcept;
    Bitmap24& operator=(Bitmap24&& other) noexcept;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    /// Bytes from the start of one row to the start of the next (a multiple of 4).
    std::size_t Stride() const { return stride_; }

    static bool SizeIsAllowed(int width, int height);
    static std::size_t StrideFor(int width)
    {
        return (std::size_t(width) * 3 + 3) & ~std::size_t{3};
    }

    /// Resizes the picture. The overlapping top-left part keeps its pixels; new
    /// pixels are white, as on a freshly resized canvas. Returns false, changing
    /// nothing, for a negative size or one past the limits. A picture that fits in the
    /// memory it already holds is laid out again there.
    bool SetSize(int width, int height);
    /// Makes the memory the picture holds, its own after this, large enough for
    /// `bytes` of rows, so that growing up to that needs no new memory.
    void Reserve(std::size_t bytes);
    /// Cuts the picture down to its columns `left` .. `left + width - 1` (clipped to the
    /// picture), in the memory it already holds.
    void KeepColumns(int left, int width);

    std::uint8_t* ScanLine(int y)
    {
        Detach();
        return bits_ + std::size_t(y) * stride_;
    }
    const std::uint8_t* ScanLine(int y) const { return bits_ + std::size_t(y) * stride_; }

    Rgb8 Pixel(int x, int y) const
    {
        const std::uint8_t* p = ScanLine(y) + 3 * x;
        return {p[2], p[1], p[0]};
    }
    void SetPixel(int x, int y, Rgb8 c)
    {
        std::uint8_t* p = ScanLine(y) + 3 * x;
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
    }

    PixelRect Bounds() const { return {0, 0, width_, height_}; }
    friend bool operator==(const Bitmap24&, const Bitmap24&);

    /// A QImage (Format_BGR888) that shares this picture's memory, for painting with
    /// QPainter. It is valid until the picture is resized or destroyed.
    QImage WrapAsImage();
    /// A QImage (Format_BGR888) with a copy of the pixels; a null image when empty.
    QImage ToImage() const;
    /// Deep copy of `image` converted to 24 bits; an empty picture for a null image or
    /// one past the size limits.
    static Bitmap24 FromImage(const QImage& image);

    /// Gives the picture pixels of its own now, when it shares them: for a routine
    /// that reads a picture through one reference and writes it through another, so
    /// that both see the same pixels.
    void Detach()
    {
        if (pixels_.use_count() > 1)
            CopyPixels();
    }

  private:
    void CopyPixels();
    /// Lays the picture out as `width` x `height` in its own memory, which must hold
    /// it: row y takes the old row y's pixels from column `left` on, as far as they
    /// go; the rest, row padding included, is white.
    void Relayout(int left, int width, int height);

    int width_ = 0;
    int height_ = 0;
    std::size_t stride_ = 0;
    std::shared_ptr<std::uint8_t[]> pixels_;
    std::uint8_t* bits_ = nullptr; ///< pixels_.get(), kept for the row accessors
    std::size_t capacity_ = 0;     ///< bytes of pixels_
};
