// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

/// Sorts positions 0 to `n` (the last position, not a count) of `keys` ascending and
/// moves each entry of `index` with its key. The gaps are n / 2, n / 4, ... 1 (just 1
/// when n is 1); equal keys are never swapped with each other directly, so their final
/// order is the one these passes leave, which callers rely on (the sort is not stable).
///
/// The engine's 1-based tables keep key 0 at position 0 and pass their last position;
/// lists that start at 0 pass count - 1. Nothing happens for `n` of 0 or less. `n` past
/// the end of either span is a programmer error: it asserts, and in a release build
/// only the positions both spans hold are sorted.
void ShellSortWithIndex(std::span<std::int32_t> keys, std::span<std::int32_t> index, int n);
