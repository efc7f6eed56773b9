// SPDX-License-Identifier: GPL-3.0-or-later
#include "cells/CellEffects.h"

#include "Canvas.h"
#include "Random.h"
#include "common/PictureFilters.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int kChannels = 3;
constexpr Rgb8 kBlack{0, 0, 0};

/// Every channel of pixel (x, y) := `newValue`(channel); nothing outside the picture.
template <typename ChannelFunction>
void MapPixel(Bitmap24& picture, int x, int y, ChannelFunction newValue)
{
    if (x < 0 || y < 0 || x >= picture.Width() || y >= picture.Height())
        return;
    std::uint8_t* p = picture.ScanLine(y) + kChannels * x;
    for (int c = 0; c < kChannels; ++c)
        p[c] = newValue(p[c]);
}

void LightenPixel(Bitmap24& picture, int x, int y, int amount)
{
    MapPixel(picture, x, y, [amount](std::uint8_t c) { return LightenChannel(c, amount); });
}

void DarkenPixel(Bitmap24& picture, int x, int y, int amount)
{
    MapPixel(picture, x, y, [amount](std::uint8_t c) { return DarkenChannel(c, amount); });
}

// ---- Ring map of ButtonizeCircle

enum class Light : std::uint8_t { None, Darken, Lighten };

struct RingMark {
    int ring = 0;
    Light light = Light::None;
};

/// Columns lo..hi of one row; empty when hi < lo.
struct Span {
    int lo = 0;
    int hi = -1;
    bool Empty() const { return hi < lo; }
};

/// The pixels of row y whose centres lie inside the ellipse inscribed in `rect`.
Span EllipseRow(const PixelRect& rect, int y)
{
    if (y < rect.top || y >= rect.bottom)
        return {};
    const double a = rect.Width() / 2.0, b = rect.Height() / 2.0;
    const double cx = rect.left + a, cy = rect.top + b;
    const double dy = (y + 0.5 - cy) / b;
    const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
    return {int(std::ceil(cx - 0.5 - half)), int(std::floor(cx - 0.5 + half))};
}

/// Which rings light or shade each pixel: the outline a one-pixel pen draws for each
/// ellipse, split into the lower-right and the upper-left half by the line through the
/// centre towards the picture's corners (0, H) and (W, 0).
class RingMap {
  public:
    RingMap(int width, int height)
        : width_(width), height_(height), marks_(std::size_t(width) * std::size_t(height))
    {
    }

    /// Outlines the ellipse inscribed in the picture less `inset` pixels on every side.
    /// A later ring replaces an earlier one where they share pixels.
    void AddRing(int inset, RingMark lowerRight, RingMark upperLeft)
    {
        const PixelRect rect{inset, inset, width_ - inset, height_ - inset};
        if (rect.IsEmpty())
            return;
        for (int y = rect.top; y < rect.bottom; ++y) {
            const Span row = EllipseRow(rect, y);
            const Span inner = InnerPixels(row, EllipseRow(rect, y - 1), EllipseRow(rect, y + 1));
            if (inner.Empty()) {
                MarkSpan(row, y, lowerRight, upperLeft);
                continue;
            }
            MarkSpan({row.lo, inner.lo - 1}, y, lowerRight, upperLeft);
            MarkSpan({inner.hi + 1, row.hi}, y, lowerRight, upperLeft);
        }
    }

    /// Lightens or darkens every marked pixel by Trunc(ring / band x amount).
    void Apply(Bitmap24& picture, int band, int amount) const
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const RingMark& mark = marks_[Index(x, y)];
                if (mark.light == Light::None)
                    continue;
                const int a = int(std::clamp(double(mark.ring) / band * amount, -1e9, 1e9));
                if (mark.light == Light::Lighten)
                    LightenPixel(picture, x, y, a);
                else
                    DarkenPixel(picture, x, y, a);
            }
    }

  private:
    /// Pixels of `row` whose four edge neighbours all lie inside the ellipse too.
    static Span InnerPixels(Span row, Span above, Span below)
    {
        if (row.Empty() || above.Empty() || below.Empty())
            return {};
        return {std::max({row.lo + 1, above.lo, below.lo}),
                std::min({row.hi - 1, above.hi, below.hi})};
    }

    void MarkSpan(Span span, int y, RingMark lowerRight, RingMark upperLeft)
    {
        for (int x = span.lo; x <= span.hi; ++x) {
            // Twice the pixel centre's offset from the picture centre, against the diagonal.
            const std::int64_t side = std::int64_t{2 * x + 1 - width_} * height_ +
                                      std::int64_t{2 * y + 1 - height_} * width_;
            // The upper-left arc is drawn second, so it takes the pixels on the line.
            marks_[Index(x, y)] = side > 0 ? lowerRight : upperLeft;
        }
    }

    std::size_t Index(int x, int y) const
    {
        return std::size_t(y) * std::size_t(width_) + std::size_t(x);
    }

    int width_;
    int height_;
    std::vector<RingMark> marks_;
};

/// The ring map of a button of `band` rings in `style`; no rings for an unknown style.
RingMap ButtonRings(int width, int height, int band, const std::string& style)
{
    RingMap rings(width, height);
    const auto addRimmed = [&](int ring) {
        rings.AddRing(ring, {ring, Light::Lighten}, {ring, Light::Darken});
    };
    if (style == "Rimmed") {
        for (int i = 0; i < band; ++i)
            addRimmed(i);
    } else if (style == "Round" || style == "Doubleround") {
        for (int i = 0; i < band; ++i)
            rings.AddRing(i, {band - 1 - i, Light::Darken}, {band - 1 - i, Light::Lighten});
        if (style == "Doubleround")
            for (int j = band; j < 2 * band; ++j)
                addRimmed(j);
    }
    return rings;
}

// ---- Column shifts of Ripple and WaveRows

/// Copies pixel x of row `from` to row `to` when that row lies in the picture.
void CopyPixelDown(Bitmap24& picture, const std::uint8_t* from, std::int64_t to, int x)
{
    if (to < 0 || to >= picture.Height())
        return;
    std::uint8_t* out = picture.ScanLine(int(to)) + kChannels * x;
    const std::uint8_t* in = from + kChannels * x;
    if (out != in)
        std::copy(in, in + kChannels, out);
}

/// The ripple loop shared by every kind: `next`(o, x, m) is the offset after pixel x.
template <typename NextOffset> void PushColumnsDown(Bitmap24& picture, int n, NextOffset next)
{
    const int m = std::min(picture.Height() / 2, n);
    if (m < 0)
        return;
    for (int y = picture.Height() - 1 - m; y >= 0; --y) {
        const std::uint8_t* row = picture.ScanLine(y);
        int o = 0;
        for (int x = 0; x < picture.Width(); ++x) {
            CopyPixelDown(picture, row, std::int64_t{y} + o, x);
            o = next(o, x, m);
        }
    }
}

/// f(phase) of the wave of `kind`.
double WaveShape(int kind, double phase)
{
    const double s = std::sin(phase);
    switch (kind) {
    case wkSine:
        return s;
    case wkSineCosine:
        return s * std::cos(phase);
    default:
        return s * s;
    }
}

// ---- RotateBilinear

/// Writes the pixel of `source` at (sx, sy), interpolated between the four pixels from
/// the nearest one on, to `out`; false, writing nothing, when the nearest pixel lies
/// outside the source.
struct BilinearSampler {
    const Bitmap24& source;

    bool Sample(float sx, float sy, std::uint8_t* out) const
    {
        const int w = source.Width(), h = source.Height();
        const int ix = int(std::nearbyint(sx)), iy = int(std::nearbyint(sy));
        if (ix < 0 || ix >= w || iy < 0 || iy >= h)
            return false;
        const int ix1 = EnsureRange(ix + 1, 0, w - 1), iy1 = EnsureRange(iy + 1, 0, h - 1);
        const float fx = sx - float(ix), fy = sy - float(iy);
        const std::uint8_t* row = source.ScanLine(iy);
        const std::uint8_t* next = source.ScanLine(iy1);
        for (int c = 0; c < kChannels; ++c) {
            const float p00 = row[kChannels * ix + c], p10 = row[kChannels * ix1 + c];
            const float p01 = next[kChannels * ix + c], p11 = next[kChannels * ix1 + c];
            const float top = p00 + (p10 - p00) * fx;
            const float bottom = p01 + (p11 - p01) * fx;
            out[c] = ClampByte(std::lrint(top + (bottom - top) * fy));
        }
        return true;
    }
};

/// Writes into `turned` every pixel that `source`, turned by t (cos t and sin t given)
/// about the centre of `turned`, reaches.
void TurnInto(const Bitmap24& source, Bitmap24& turned, float cosT, float sinT)
{
    const int cx = turned.Width() / 2, cy = turned.Height() / 2;
    const int dx = (turned.Width() - source.Width()) / 2;
    const int dy = (turned.Height() - source.Height()) / 2;
    const BilinearSampler sampler{source};
    for (int y = 0; y < turned.Height(); ++y) {
        const float ty = float(2 * (y - cy) + 1);
        std::uint8_t* out = turned.ScanLine(y);
        for (int x = 0; x < turned.Width(); ++x, out += kChannels) {
            const float tx = float(2 * (x - cx) + 1);
            const float sx = (tx * cosT - ty * sinT - 1.0f) / 2.0f + float(cx) - float(dx);
            const float sy = (tx * sinT + ty * cosT - 1.0f) / 2.0f + float(cy) - float(dy);
            sampler.Sample(sx, sy, out);
        }
    }
}

} // namespace

std::uint8_t LightenChannel(std::uint8_t c, int amount)
{
    return ClampByte((255 - c) * std::int64_t{amount} / 255 + c);
}

std::uint8_t DarkenChannel(std::uint8_t c, int amount)
{
    return ClampByte(c - c * std::int64_t{amount} / 255);
}

void ButtonizeSquare(Bitmap24& picture, std::uint8_t band, int amount)
{
    const int n = band + 1;
    if (n <= 1)
        return;
    const int w = picture.Width(), h = picture.Height();
    const auto lighten = [&](int x, int y) { LightenPixel(picture, x, y, amount); };
    const auto darken = [&](int x, int y) { DarkenPixel(picture, x, y, amount); };
    for (int i = 0; i < n; ++i) {
        for (int x = i; x <= w - 1 - i; ++x) {
            lighten(x, i);
            darken(x, h - 1 - i);
        }
        for (int x = 0; x <= i; ++x) {
            lighten(x, i);
            darken(w - 1 - x, i);
            lighten(x, h - 1 - i);
            darken(w - 1 - x, h - 1 - i);
        }
    }
    for (int y = n; y <= h - 2 - band; ++y)
        for (int x = 0; x < n; ++x) {
            lighten(x, y);
            darken(w - 1 - x, y);
        }
}

void ButtonizeCircle(Bitmap24& picture, std::uint8_t band, int amount, const std::string& style)
{
    const int w = picture.Width(), h = picture.Height();
    ButtonRings(w, h, band, style).Apply(picture, band, amount);
    SmoothRect(picture, 1, 1, w - 2, h - 2);
}

void Emboss(Bitmap24& picture)
{
    const int reach = kChannels * 3; // three pixels to the right
    const int end = kChannels * (picture.Width() - 3);
    for (int y = 0; y + 1 < picture.Height(); ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        const std::uint8_t* below = picture.ScanLine(y + 1);
        for (int i = 0; i < end; ++i)
            row[i] = std::uint8_t((255 - below[i + reach] + row[i]) >> 1);
    }
}

void CastShadow(const Bitmap24& mask, Bitmap24& shadow, int softness, int offsetY, int offsetX,
                int darkness)
{
    Bitmap24 silhouette(shadow.Width(), shadow.Height(), kBlack);
    const int marginX = (shadow.Width() - mask.Width()) / 2;
    const int marginY = (shadow.Height() - mask.Height()) / 2;
    CopyRect(silhouette, offsetX + marginX, offsetY + marginY, mask, mask.Bounds());
    GreyFromBlue(silhouette, darkness * 5 + 50);
    InvertColors(silhouette);
    const int amount = softness / 2;
    for (int pass = 0; pass <= amount; ++pass)
        BlurRepeat(silhouette, amount);
    shadow = std::move(silhouette);
}

void InvertColors(Bitmap24& picture)
{
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int i = 0; i < kChannels * picture.Width(); ++i)
            row[i] = std::uint8_t(255 - row[i]);
    }
}

void WaveRows(Bitmap24& picture, int amplitude, int frequency, int kind)
{
    if (amplitude <= 0 || kind < wkSine || kind > wkSineSquared)
        return;
    const Bitmap24 copy = picture;
    const double k = std::numbers::pi / 2 / amplitude;
    const std::int64_t first = std::int64_t{picture.Height() - 1} - 2 * std::int64_t{amplitude};
    for (std::int64_t y = first; y >= amplitude; --y) {
        const std::uint8_t* row = copy.ScanLine(int(y));
        std::int64_t offset = 0;
        for (int x = 0; x < picture.Width(); ++x) {
            CopyPixelDown(picture, row, y + amplitude + offset, x);
            offset = std::int64_t(std::nearbyint(amplitude * WaveShape(kind, frequency * k * x)));
        }
    }
}

void Ripple(Bitmap24& picture, int depth, int kind)
{
    // No ripple reaches past half the height, so a larger depth changes nothing.
    const int n = depth < 0 ? 0 : std::min(depth, Bitmap24::kMaxSide) + 1;
    switch (kind) {
    case rkSawtooth:
        RippleSawtooth(picture, n);
        break;
    case rkPingPong:
        RipplePingPong(picture, n);
        break;
    case rkRandom:
        RippleRandom(picture, n);
        break;
    default:
        break;
    }
}

void RippleSawtooth(Bitmap24& picture, int n)
{
    PushColumnsDown(picture, n, [](int o, int, int m) { return o + 1 > m ? 0 : o + 1; });
}

void RipplePingPong(Bitmap24& picture, int n)
{
    PushColumnsDown(picture, n, [](int, int x, int m) {
        if (m == 0)
            return 0;
        const int phase = (x + 1) % (2 * m);
        return phase <= m ? phase : 2 * m - phase;
    });
}

void RippleRandom(Bitmap24& picture, int n)
{
    Randomize();
    PushColumnsDown(picture, n, [](int, int, int m) { return Random(m); });
}

void RotateBilinear(const Bitmap24& source, Bitmap24& destination, float angle)
{
    if (source.IsEmpty() || !std::isfinite(angle))
        return;
    const float t = float(-double(angle) * std::numbers::pi / 180.0);
    const float cosT = std::cos(t), sinT = std::sin(t);
    const int w = source.Width(), h = source.Height();
    const int turnedHeight = int(std::fabs(cosT * float(h)) + std::fabs(sinT * float(w)));
    const int turnedWidth = int(std::fabs(sinT * float(h)) + std::fabs(cosT * float(w)));
    if (!Bitmap24::SizeIsAllowed(turnedWidth, turnedHeight))
        return;
    Bitmap24 turned(turnedWidth, turnedHeight, kBlack);
    CopyRect(turned, 0, 0, destination, destination.Bounds());
    TurnInto(source, turned, cosT, sinT);
    const int dx = (turnedWidth - w) / 2, dy = (turnedHeight - h) / 2;
    Bitmap24 cut(w, h, kBlack);
    CopyRect(cut, 0, 0, turned, {dx, dy, dx + w, dy + h});
    destination = std::move(cut);
}
