// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>

// Converts numbers to and from text with std::to_chars and std::from_chars, which ignore the
// locale. Formatting rounds and pads the number, truncation clamps it to int, and both parsers
// reject text that is not wholly a number.
std::string FormatFixed(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    const double scale = std::pow(10.0, decimals);
    // Example: -0.5 with 0 decimals gives scale 1, round gives -1, and the text is "-1".
    const double rounded = std::round(value * scale) / scale; // std::round: half away from zero
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, decimals);
    std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
    // Width only pads on the left and never cuts: "3.14" at width 6 becomes "  3.14".
    if (int(text.size()) < width)
        text.insert(0, std::size_t(width) - text.size(), ' ');
    return text;
}

int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The range is checked in double because converting an out-of-range value to int is undefined.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

int IntegerOr(std::string_view text, int fallback)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return fallback;
    // Spaces and tabs are trimmed at both ends, and one leading plus is dropped because from_chars
    // rejects it: "  +42 " gives 42.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters such as those in "12ab", or a value out of int range, return the
    // fallback.
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

std::optional<double> DecimalIn(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Unlike IntegerOr, no blanks are trimmed here, so " 1" gives nothing; "inf" and "nan" parse
    // but are rejected by isfinite.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}
