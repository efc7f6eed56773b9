// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/VersionText.h"

std::optional<std::string> ShortVersion(std::string_view fileVersion)
{
    const std::size_t first = fileVersion.find('.');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Each search starts past the dot found before it, so three separate dots are needed.
    const std::size_t second = fileVersion.find('.', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::size_t third = fileVersion.find('.', second + 1);
    if (third == std::string_view::npos)
        return std::nullopt;
    std::string version{fileVersion.front(), '.', fileVersion[second - 1], '.'};
    // substr stops at the end of the text, so "1.2.3." gives "1.2." with no tail.
    version += fileVersion.substr(third + 1, 3);
    return version;
}
