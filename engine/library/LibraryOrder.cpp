// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryOrder.h"

#include "Engine.h"
#include "PoolWork.h"

#include <algorithm>
#include <vector>

// Bucket v of a key is key / 10000, truncated, and only keys in 0..255 are bucketed. Each entry
// starts at 1, which also marks it as not yet set, and entry 255 starts at n. Each set entry holds
// the first position in the 1-based sorted keys whose bucket is v.
std::array<std::int32_t, 256> BuildMeanRedLookup(std::span<const std::int32_t> sortedKeys, int n)
{
    std::array<std::int32_t, 256> lookup;
    lookup.fill(1);
    lookup[255] = n;
    for (int i = 1; i <= n; ++i) {
        const int v = int(sortedKeys[std::size_t(i)] / 10000.0);
        if (v >= 0 && v <= 255 && lookup[std::size_t(v)] == 1)
            lookup[std::size_t(v)] = i;
    }
    // Unset entries from 2 upward take the midpoint of the entry below, already filled, and the
    // next set entry above. For n = 10 with buckets 3 and 7 first at positions 4 and 8: entry 4 is
    // (4+8)/2 = 6, entry 5 is 7 and entry 6 is 7. Entries 0 and 1 stay 1.
    for (int v = 2; v <= 255; ++v) {
        if (lookup[std::size_t(v)] != 1)
            continue;
        int above = n; // no set entry above: the last position
        for (int u = v + 1; u <= 255; ++u) {
            if (lookup[std::size_t(u)] != 1) {
                above = lookup[std::size_t(u)];
                break;
            }
        }
        lookup[std::size_t(v)] = int((above + lookup[std::size_t(v - 1)]) / 2.0);
    }
    return lookup;
}

CandidateRange MeanRedWindow(const std::array<std::int32_t, 256>& lookup, int meanRed, int accuracy,
                             int n)
{
    // For example, accuracy 95 gives w = 10, so mean red 100 searches the positions from
    // lookup[90] to lookup[110]; a lower accuracy widens the window.
    const int w = 105 - accuracy;
    const int first = lookup[std::size_t(std::clamp(meanRed - w, 0, 255))];
    const int last = lookup[std::size_t(std::clamp(meanRed + w, 0, 255))];
    // An empty window, or accuracy 0, searches the whole library instead.
    if (first == last || accuracy == 0)
        return {1, n};
    return {first, last};
}

namespace {

// Sample grids one task writes.
constexpr int kGridsPerTask = 64;

template <typename Table> void Permute(Table& table, std::span<const std::int32_t> order, int n)
{
    // Position i takes the entry that was at order[i]. The old copy is needed because later reads
    // may hit slots already overwritten.
    const Table old = table;
    for (int i = 1; i <= n; ++i)
        table[std::size_t(i)] = old[std::size_t(order[std::size_t(i)])];
}

} // namespace

void Engine::ReorderLibrary()
{
    if (PausedForInput())
        return;
    const int n = LibraryCount;
    const std::span<const std::int32_t> order(LibrarySortOrder);
    Permute(CellFileNames, order, n);
    for (auto* plane :
         {&LibraryColorPlanes.red, &LibraryColorPlanes.green, &LibraryColorPlanes.blue,
          &LibraryColorPlanes.hue, &LibraryColorPlanes.lightness, &LibraryColorPlanes.saturation})
        Permute(*plane, order, n);
    Permute(PictureMissing, order, n);
    const float* red = LibraryColorPlanes.red.data();
    // This is the last position through which red does not decrease. For red 1,2,5,3 the first
    // position out of order is 4, so it is 3. With n = 0 it is 0.
    RedInOrderThrough = int(std::is_sorted_until(red + 1, red + std::max(n, 0) + 1) - red) - 1;
    FittedLibraryPictures.Reorder(order, n);

    // Cells keep their pictures: picture `old` is now at the position that took it.
    // When no picture moved (a library already in order), no cell changes.
    std::vector<std::int32_t> newPosition(std::size_t(n) + 1, 0);
    bool moved = false;
    for (int i = 1; i <= n; ++i) {
        // This inverts the order: if order[2] = 5, picture 5 is now at position 2.
        newPosition[std::size_t(order[std::size_t(i)])] = i;
        moved = moved || order[std::size_t(i)] != i;
    }
    if (!moved)
        return;
    std::int32_t* numbers = &CellGrid[GridIndex(kLibraryNumber, 1, 1)];
    const std::size_t cells = std::size_t(EngineLimits::kGridColumns) * EngineLimits::kGridRows;
    for (std::size_t k = 0; k < cells; ++k)
        if (numbers[k] >= 1 && numbers[k] <= n)
            numbers[k] = newPosition[std::size_t(numbers[k])];
}

void Engine::PermuteCellSamples(const std::function<void(int old, std::uint8_t* grid)>& write)
{
    if (PausedForInput())
        return;
    const int n = std::clamp(LibraryCount, 0, EngineLimits::kLibraryPictures);
    // The pictures are split into tasks of 64 by rounding up, so 130 pictures give 3 tasks, the
    // last covering positions 129 and 130. Each position belongs to only one task, so no two tasks
    // write the same grid.
    const int tasks = (n + kGridsPerTask - 1) / kGridsPerTask;
    ForEachOnPool(tasks, [&](int task) {
        const int first = 1 + task * kGridsPerTask;
        for (int i = first; i <= std::min(first + kGridsPerTask - 1, n); ++i) {
            std::uint8_t* grid = ComparisonSamples.data() + kComparisonGridBytes * std::size_t(i);
            if (PictureMissing[std::size_t(i)])
                std::fill_n(grid, kComparisonGridBytes, std::uint8_t{0});
            else
                write(LibrarySortOrder[std::size_t(i)], grid);
        }
    });
}
