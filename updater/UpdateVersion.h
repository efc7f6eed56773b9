// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

/// A version as four bytes: major, minor, release, build. Versions compare part by
/// part, major first (the array's own ordering), so 6.0.1.0 is newer than 6.0.0.103.
using VersionBytes = std::array<std::uint8_t, 4>;

/// Reads a dotted version text ("6.0.0.12", blanks around it ignored). Every part up to
/// the third goes to bytes 0, 1, 2 in order, except the last part, which always goes
/// to byte 3; bytes not named stay 0, so "5.1" reads as 5.0.0.1 and "7" as 0.0.0.7.
/// Parts after the fourth are ignored. Nullopt when the text is empty or a part is not
/// a decimal number from 0 to 255.
std::optional<VersionBytes> ParseVersionString(std::string_view text);
