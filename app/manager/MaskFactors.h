// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/// The factor string of a mask-list entry (`MaskFactors`): decimal numbers with a
/// point whatever the locale, separated by a comma and a blank ("1.5, 0, -1, 1").
/// Alpha masks carry four factors F1..F4, the other three lists two (F1, F2).

/// The four mask lists of the settings file, numbered as the factor tables are.
enum class MaskList { AlphaMasks = 1, Overlays = 2, SourceMasks = 3, Overlays32 = 4 };

/// How many factors an entry of `list` carries: 4 for alpha masks, else 2.
int FactorCount(MaskList list);

/// The factors of `text`, F1 first; unused trailing factors are 0. The first
/// `FactorCount - 1` commas end F1, F2 (F3); the last factor is the rest of the text,
/// so a comma after it stays in it. Each field is trimmed of blanks and read with a
/// point as decimal separator. Nullopt when a field is missing, empty or not a
/// finite number.
std::optional<std::array<float, 4>> ParseMaskFactors(std::string_view text, MaskList list);

/// The factor string of `factors` (F1.. in order), each with at most three
/// significant digits in its shortest form ("1", "0.5", "128", "1e+03").
std::string MaskFactorsText(std::span<const float> factors);

/// `text` with every ',' turned into '.', then every '*' into ','; a '*' that became
/// a comma is not turned further ("1,5* 2" gives "1.5, 2").
std::string trimformat(std::string_view text);
