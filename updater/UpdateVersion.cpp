// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateVersion.h"

#include "UpdateNames.h"

#include <charconv>
#include <string>
#include <vector>

namespace {

// from_chars reads a leading "-", so the range test is what rejects "-1". A "+", a leading blank
// or a trailing letter leaves the part unread or unfinished and fails too, and "256" fails on
// range.
std::optional<std::uint8_t> VersionPart(std::string_view part)
{
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || error != std::errc() || end != part.data() + part.size() || value < 0 ||
        value > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

} // namespace

std::optional<VersionBytes> ParseVersionString(std::string_view text)
{
    const std::string trimmed = Trimmed(text);
    text = trimmed;
    if (text.empty())
        return std::nullopt;
    std::vector<std::uint8_t> parts;
    // At most four parts are read, so "1.2.3.4.5" stops before "5"; an empty part, as in "1..2",
    // fails.
    for (std::size_t start = 0; parts.size() < 4;) {
        const std::size_t dot = text.find('.', start);
        const auto part = VersionPart(text.substr(start, dot - start));
        if (!part)
            return std::nullopt;
        parts.push_back(*part);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    VersionBytes version{};
    // For "5.1" this puts 5 in byte 0, and the line after it puts 1 in byte 3, giving 5.0.0.1.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        version[i] = parts[i];
    version[3] = parts.back();
    return version;
}
