// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <span>

/// For a mean red v (0..255), the first position of the red-sorted library whose mean
/// red truncates to v. `sortedKeys` holds Trunc(mean red x 10000) at positions 1..n in
/// ascending order. Entries start at 1, which also marks an unset entry; entry 255 is
/// n; set entries are the first position of their value; every unset entry from 2 up
/// takes the truncated midpoint of the entry below and the nearest set entry above
/// (n when none above is set). Entries 0 and 1 are never filled in.
std::array<std::int32_t, 256> BuildMeanRedLookup(std::span<const std::int32_t> sortedKeys, int n);

/// Library positions `first`..`last` whose mean red lies near a cell's.
struct CandidateRange {
    int first = 1;
    int last = 0;
};

/// The candidates for a cell of mean red `meanRed` (0..255): the lookup's positions at
/// meanRed - w and meanRed + w (clamped to 0..255), w = 105 - `accuracy`; the whole
/// library 1..n when the two are equal or `accuracy` is 0.
CandidateRange MeanRedWindow(const std::array<std::int32_t, 256>& lookup, int meanRed, int accuracy,
                             int n);
