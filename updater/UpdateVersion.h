// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

/// A version as four bytes: major, minor, release, build.
using VersionBytes = std::array<std::uint8_t, 4>;

/// Reads a dotted version text ("6.0.0.12", blanks around it ignored). Every part up to
/// the third goes to bytes 0, 1, 2 in order, except the last part, which always goes
/// to byte 3; bytes not named stay 0, so "5.1" reads as 5.0.0.1 and "7" as 0.0.0.7.
/// Parts after the fourth are ignored; a part above 255 keeps its low 8 bits. Nullopt
/// when the text is empty or a part is not a decimal number that fits an int.
std::optional<VersionBytes> ParseVersionString(std::string_view text);

/// The version as one comparable number: b0 * 1000000 + b1 * 10000 + b2 * 100 + b3.
int VersionValue(const VersionBytes& version);

/// A version whose value lies above this (a major number beyond 10.0.0.0) is told as
/// a broken version definition.
inline constexpr int kVersionValueLimit = 10000000;
