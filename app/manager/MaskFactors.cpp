// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/MaskFactors.h"

#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace {

// Reads and writes the comma-separated factor strings of mask-list entries. ParseMaskFactors cuts
// the text into FactorCount fields, trims each of blanks and tabs, and reads it through DecimalIn.
// MaskFactorsText builds the string from floats with to_chars. trimformat swaps separator
// characters in a text.
std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    // A non-blank exists at first, so the last search also finds one; for example "  1.5\t" gives
    // "1.5".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<float> FactorIn(std::string_view field)
{
    const std::optional<double> value = DecimalIn(TrimBlanks(field));
    return value ? std::optional<float>(float(*value)) : std::nullopt;
}

} // namespace

int FactorCount(MaskList list)
{
    return list == MaskList::AlphaMasks ? 4 : 2;
}

std::optional<std::array<float, 4>> ParseMaskFactors(std::string_view text, MaskList list)
{
    std::array<float, 4> factors{};
    const int count = FactorCount(list);
    for (int i = 0; i < count; ++i) {
        const bool last = i == count - 1;
        // Only the last field runs to the end of the text; for an alpha mask "1, 0, 0, 0", three
        // find(',') calls end F1 to F3, and F4 is " 0".
        const std::size_t comma = last ? text.size() : text.find(',');
        if (comma == std::string_view::npos)
            return std::nullopt;
        const std::optional<float> factor = FactorIn(text.substr(0, comma));
        if (!factor)
            return std::nullopt;
        factors[std::size_t(i)] = *factor;
        // Past the last field the view is emptied instead of cut after a comma, since no comma
        // ends it.
        text.remove_prefix(last ? text.size() : comma + 1);
    }
    return factors;
}

std::string MaskFactorsText(std::span<const float> factors)
{
    std::string text;
    for (const float factor : factors) {
        char buffer[32];
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, double(factor),
                                                std::chars_format::general, 3);
        if (!text.empty())
            text += ", ";
        // If to_chars fails, end is replaced by buffer, so an empty field is appended.
        text.append(buffer, error == std::errc() ? end : buffer);
    }
    return text;
}

std::string trimformat(std::string_view text)
{
    std::string result(text);
    for (char& c : result) {
        if (c == ',')
            c = '.';
        else if (c == '*')
            c = ',';
    }
    return result;
}
