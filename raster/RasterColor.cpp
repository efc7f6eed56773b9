// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterCore.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

/// The palette role that stands for each system colour index of the platform colours.
QPalette::ColorRole SystemColorRole(int index)
{
    static constexpr QPalette::ColorRole roles[] = {
        QPalette::Button,
        QPalette::Window,
        QPalette::Highlight,
        QPalette::Mid,
        QPalette::Window,
        QPalette::Base,
        QPalette::Shadow,
        QPalette::WindowText,
        QPalette::Text,
        QPalette::HighlightedText,
        QPalette::Window,
        QPalette::Window,
        QPalette::Dark,
        QPalette::Highlight,
        QPalette::HighlightedText,
        QPalette::Button,
        QPalette::Dark,
        QPalette::PlaceholderText,
        QPalette::ButtonText,
        QPalette::Text,
        QPalette::Light,
        QPalette::Shadow,
        QPalette::Midlight,
        QPalette::ToolTipText,
        QPalette::ToolTipBase,
        QPalette::Window,
        QPalette::Link,
        QPalette::Highlight,
        QPalette::Mid,
        QPalette::Highlight,
        QPalette::Window,
    };
    // Any index beyond the table, up to the 255 the caller can pass, falls back to Window.
    return index < int(std::size(roles)) ? roles[index] : QPalette::Window;
}

/// `v` converted to int, saturating instead of overflowing; NaN gives 0.
int SaturatedInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Clamping in double before the cast keeps the conversion defined; INT_MIN and INT_MAX are
    // exact as doubles.
    return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

} // namespace

TColor32 ColorFromWinColor(std::int32_t color)
{
    // A negative value selects a system colour by its low byte; without a running application a
    // default-constructed palette answers.
    if (color < 0) {
        const QPalette palette = qGuiApp ? QGuiApplication::palette() : QPalette();
        // The palette's alpha is discarded: the result is always opaque.
        return TColor32(palette.color(SystemColorRole(color & 255)).rgb()) | 0xFF000000;
    }
    const auto c = std::uint32_t(color);
    // Moves the low byte up to bits 16..23 and the third byte down to bits 0..7; for example
    // 0x0000FF becomes 0xFFFF0000.
    return 0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

TFixed16 FixedFromFloat(float x)
{
    // nearbyint follows the current rounding mode, which by default rounds halves to even; 1.5
    // gives 98304, and values beyond the int range saturate.
    return SaturatedInt(std::nearbyint(double(x) * 65536));
}

TFixedRect FixedRectFromRect(const TRect& r)
{
    return {FixedFromInt(r.Left), FixedFromInt(r.Top), FixedFromInt(r.Right),
            FixedFromInt(r.Bottom)};
}

TFloatRect FloatRectFromRect(const TRect& r)
{
    return {float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)};
}

namespace {

/// Inward rounding may cross the edges over: a crossed rectangle collapses to its start.
TRect Uncrossed(TRect r)
{
    // For example 0.5..0.7 rounded inward gives Left 1 and Right 0, which becomes 1..1, an empty
    // rectangle.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

} // namespace

TRect RectFromFloatRect(const TFloatRect& f, TRectRoundMode rounding)
{
    auto near = [](float v) { return SaturatedInt(std::nearbyint(double(v))); };
    auto down = [](float v) { return SaturatedInt(std::floor(double(v))); };
    auto up = [](float v) { return SaturatedInt(std::ceil(double(v))); };
    switch (rounding) {
    case RoundOutward:
        // Flooring the start and taking the ceiling of the end gives the smallest integer
        // rectangle that contains the float one.
        return {down(f.Left), down(f.Top), up(f.Right), up(f.Bottom)};
    case RoundInward:
        return Uncrossed({up(f.Left), up(f.Top), down(f.Right), down(f.Bottom)});
    case RoundNearest:
        break;
    }
    // RoundNearest, and any value the switch does not name, rounds each edge to the nearest
    // integer.
    return {near(f.Left), near(f.Top), near(f.Right), near(f.Bottom)};
}

TRect RectFromFixedRect(const TFixedRect& f, TRectRoundMode rounding)
{
    switch (rounding) {
    case RoundOutward:
        return {FixedToIntFloor(f.Left), FixedToIntFloor(f.Top), FixedToIntCeil(f.Right),
                FixedToIntCeil(f.Bottom)};
    case RoundInward:
        return Uncrossed({FixedToIntCeil(f.Left), FixedToIntCeil(f.Top), FixedToIntFloor(f.Right),
                          FixedToIntFloor(f.Bottom)});
    case RoundNearest:
        break;
    }
    return {FixedToIntRound(f.Left), FixedToIntRound(f.Top), FixedToIntRound(f.Right),
            FixedToIntRound(f.Bottom)};
}

bool IntersectRects(TRect& d, const TRect& r1, const TRect& r2)
{
    d = {std::max(r1.Left, r2.Left), std::max(r1.Top, r2.Top), std::min(r1.Right, r2.Right),
         std::min(r1.Bottom, r2.Bottom)};
    // Rectangles that only touch still return true with a zero-width or zero-height d; disjoint
    // ones return false with d zeroed.
    if (d.Right >= d.Left && d.Bottom >= d.Top)
        return true;
    d = {};
    return false;
}

bool SameRect(const TRect& r1, const TRect& r2)
{
    return r1 == r2;
}

void InflateRectBy(TRect& r, int dx, int dy)
{
    // Negative dx or dy shrinks the rectangle, and nothing stops the edges from crossing.
    r.Left -= dx;
    r.Top -= dy;
    r.Right += dx;
    r.Bottom += dy;
}

void OffsetRectBy(TRect& r, int dx, int dy)
{
    r.Left += dx;
    r.Right += dx;
    r.Top += dy;
    r.Bottom += dy;
}

bool RectIsEmpty(const TRect& r)
{
    // Zero or negative width or height both count as empty.
    return r.Right <= r.Left || r.Bottom <= r.Top;
}

bool PointInRect(const TRect& r, const TPoint& p)
{
    // Half-open: the Right column and the Bottom row are outside.
    return r.Left <= p.X && p.X < r.Right && r.Top <= p.Y && p.Y < r.Bottom;
}

// The identity until gammaSet below runs, which is after this initializer because it is defined
// later in the same file.
std::array<std::uint8_t, 256> GammaTable = [] {
    std::array<std::uint8_t, 256> identity{};
    for (int i = 0; i < 256; ++i)
        identity[std::size_t(i)] = std::uint8_t(i);
    return identity;
}();

void SetGammaTable(float g)
{
    for (int i = 0; i < 256; ++i) {
        // Endpoints stay fixed for any positive g: i = 0 gives 0 and i = 255 gives 255. A NaN
        // result gives 0, and an infinite one clamps to 255.
        const double v = std::nearbyint(255 * std::pow(i / 255.0, double(g)));
        GammaTable[std::size_t(i)] = std::uint8_t(std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 255.0));
    }
}

namespace {
const bool gammaSet = [] {
    // Replaces the identity at start-up, so table lookups in mixing use gamma 0.7 unless
    // SetGammaTable is called again.
    SetGammaTable(0.7f);
    return true;
}();
} // namespace
