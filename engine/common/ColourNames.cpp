// SPDX-License-Identifier: GPL-3.0-or-later
// Colour strings: the standard colour names and "$00BBGGRR" of a window colour.
#include "Engine.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

struct NamedColour {
    std::uint32_t bgr;
    const char* name;
};

// The standard colour names, as window colours (blue in the high byte).
constexpr NamedColour kNamedColours[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"},     {0x008000, "clGreen"},
    {0x008080, "clOlive"}, {0x800000, "clNavy"},       {0x800080, "clPurple"},
    {0x808000, "clTeal"},  {0x808080, "clGray"},       {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},   {0x00FF00, "clLime"},       {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},  {0xFF00FF, "clFuchsia"},    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"}, {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
};

// Numbers above 24 bits are rejected, so the high byte of "$00BBGGRR" must be zero.
constexpr std::uint32_t kLargestColour = 0xFFFFFF;

bool SameName(std::string_view a, std::string_view b)
{
    // Only ASCII letters fold, and lengths must match, so "CLRED" matches clRed but "clRed " does
    // not.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::optional<std::uint32_t> NumberIn(std::string_view text)
{
    int base = 10;
    // "$" switches to hexadecimal; "$" alone leaves an empty text, which is rejected below.
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The whole text must parse: a sign, a space or a trailing character fails. "$000000FF" and
    // "255" both give 255, which is red.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > kLargestColour)
        return std::nullopt;
    return std::uint32_t(value);
}

} // namespace

std::string ColourText(Rgb8 colour)
{
    // Blue goes in the high byte, so r 1, g 2, b 3 packs to 0x030201.
    const std::uint32_t value =
        std::uint32_t(colour.b) << 16 | std::uint32_t(colour.g) << 8 | colour.r;
    // A value with a standard name is written as that name and any other as eight hex digits,
    // giving "$00030201" for that example.
    for (const NamedColour& named : kNamedColours)
        if (named.bgr == value)
            return named.name;
    char text[16];
    std::snprintf(text, sizeof text, "$%08X", value);
    return text;
}

std::optional<Rgb8> ColourFromText(std::string_view text)
{
    std::optional<std::uint32_t> value;
    // Names are compared first and the scan goes through the whole table; since the names differ,
    // at most one matches.
    for (const NamedColour& named : kNamedColours)
        if (SameName(text, named.name))
            value = named.bgr;
    if (!value)
        value = NumberIn(text);
    if (!value)
        return std::nullopt;
    // The low byte is red and the third byte is blue, reversing ColourText.
    return Rgb8{std::uint8_t(*value & 0xFF), std::uint8_t(*value >> 8 & 0xFF),
                std::uint8_t(*value >> 16 & 0xFF)};
}
