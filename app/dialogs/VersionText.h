// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The short version shown to the user, made from a dotted file version of four
/// numbers: its first character, ".", the character just before the second ".", ".",
/// and up to three characters after the third ".". "6.0.0.12" gives "6.0.12" and
/// "10.2.0.7" gives "1.2.7" (one character for each of the first two parts). Nullopt
/// when the text holds fewer than three ".".
std::optional<std::string> ShortVersion(std::string_view fileVersion);
