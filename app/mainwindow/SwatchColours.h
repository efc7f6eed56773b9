// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

/// The ten colours offered for the progress bar and for the preview frame. Indexes
/// are 1-based, as the settings file stores them; the colour is the standard colour
/// named "cl" + name.
struct SwatchColour {
    std::string_view name;
    Rgb8 colour;
};

inline constexpr std::array<SwatchColour, 10> BarColorNames{{
    {"Maroon", {128, 0, 0}},
    {"Green", {0, 128, 0}},
    {"Olive", {128, 128, 0}},
    {"Navy", {0, 0, 128}},
    {"Purple", {128, 0, 128}},
    {"Teal", {0, 128, 128}},
    {"Yellow", {255, 255, 0}},
    {"Aqua", {0, 255, 255}},
    {"MoneyGreen", {192, 220, 192}},
    {"SkyBlue", {166, 202, 240}},
}};

inline constexpr std::array<SwatchColour, 10> PreviewColorNames{{
    {"White", {255, 255, 255}},
    {"Silver", {192, 192, 192}},
    {"Gray", {128, 128, 128}},
    {"Black", {0, 0, 0}},
    {"Yellow", {255, 255, 0}},
    {"Fuchsia", {255, 0, 255}},
    {"Lime", {0, 255, 0}},
    {"Aqua", {0, 255, 255}},
    {"Green", {0, 128, 0}},
    {"Navy", {0, 0, 128}},
}};

/// The entries chosen at start: MoneyGreen for the bar, Aqua for the preview frame.
inline constexpr std::uint8_t kBarColorDefault = 9, kPreviewColorDefault = 8;

/// Entry `index` of a swatch table; indexes outside 1..10 are held to that range.
inline const SwatchColour& Swatch(const std::array<SwatchColour, 10>& table, int index)
{
    return table[std::size_t(std::clamp(index, 1, 10) - 1)];
}
