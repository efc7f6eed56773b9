// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// Numbers in the program's texts, independent of the locale.

/// `value` with `decimals` digits after a point, rounded half away from zero (as
/// "%4.1f" shows a number in the program's labels, not printf's half-to-even), padded
/// with leading spaces to at least `width` characters. Not-a-number and infinities
/// print as "0".
std::string FormatFixed(double value, int width, int decimals);

/// `value` truncated toward zero and limited to the int range; 0 for not-a-number.
int TruncToInt(double value);

/// The integer that `text` holds (surrounding spaces allowed), or `fallback` when it
/// holds anything else, as an edit box's number is read.
int IntegerOr(std::string_view text, int fallback);

/// The decimal number `text` holds, written with a point whatever the locale (an
/// optional sign, digits, a fraction, an exponent); nullopt for anything else,
/// surrounding blanks included, and for infinities and not-a-number.
std::optional<double> DecimalIn(std::string_view text);
