// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateNames.h"

#include <algorithm>

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

} // namespace

std::string Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // Keeps the text from its first to its last non-blank character: "  a b \r\n" gives "a b".
    return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

std::string TrimmedLeft(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

// Counts only lead bytes, passing over 10xxxxxx continuation bytes, and cuts at the lead byte of
// character count+1. For "aé" (bytes 'a', 0xC3, 0xA9) with count 1, it cuts at byte 1 and returns
// "a".
std::string FirstCharacters(std::string_view text, std::size_t count)
{
    std::size_t end = 0, characters = 0;
    for (; end < text.size(); ++end) {
        const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (startsCharacter && characters++ == count)
            break;
    }
    return std::string(text.substr(0, end));
}

std::string FolderName(std::string_view folder)
{
    std::string name(folder);
    std::replace(name.begin(), name.end(), '\\', '/');
    // "a\\b" gives "a/b/"; an empty name gives "/".
    if (name.empty() || name.back() != '/')
        name += '/';
    return name;
}

bool IsInsideFolder(std::string_view path)
{
    if (!path.empty() && path.front() == '/')
        return false;
    if (std::any_of(path.begin(), path.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    // The `<=` lets the part after the last slash be tested too, so "a/.." fails while "a/..b"
    // passes; empty parts, as in "a//b", pass.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (path.substr(start, slash - start) == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

std::string JoinedLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}
