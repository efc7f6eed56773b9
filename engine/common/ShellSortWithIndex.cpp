// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ShellSortWithIndex.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <utility>

void ShellSortWithIndex(std::span<std::int32_t> keys, std::span<std::int32_t> index, int n)
{
    const std::size_t held = std::min(keys.size(), index.size());
    assert(n < 0 || std::size_t(n) < held);
    if (n <= 0 || held == 0)
        return;
    const int last = int(std::min(std::size_t(n), held - 1));

    for (int gap = last == 1 ? 1 : last / 2; gap > 0; gap /= 2) {
        for (int i = 0; i <= last - gap; ++i) {
            int j = i;
            while (keys[std::size_t(j + gap)] < keys[std::size_t(j)]) {
                std::swap(keys[std::size_t(j)], keys[std::size_t(j + gap)]);
                std::swap(index[std::size_t(j)], index[std::size_t(j + gap)]);
                // Falling back to position 0 (rather than stopping) when the step would
                // leave the array decides where equal keys end up; keep it.
                j = gap >= j ? 0 : j - gap;
            }
        }
    }
}
