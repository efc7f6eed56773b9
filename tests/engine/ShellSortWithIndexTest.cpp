// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ShellSortWithIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Builds the starting index 0, 1, ..., count - 1, so that after a sort each entry names the
// position its key came from; the large test also uses it as the permutation to compare against.
std::vector<std::int32_t> Identity(std::size_t count)
{
    std::vector<std::int32_t> index(count);
    std::iota(index.begin(), index.end(), 0);
    return index;
}

// The sort only covers positions 0 to last and leaves everything above last where it was: with {9,
// 8, 1} and last 1 only the first two swap. A last of 0 or below leaves both arrays as they are.
TEST(ShellSortWithIndex, OrdersKeysAndCarriesTheirIndexes)
{
    // Expected orders worked through by hand, pass by pass.
    const struct {
        const char* name;
        std::vector<std::int32_t> keys;
        int last;
        std::vector<std::int32_t> sortedKeys, sortedIndex;
    } cases[] = {
        {"two entries", {7, 2}, 1, {2, 7}, {1, 0}},
        {"duplicates", {5, 3, 3, 1}, 3, {1, 3, 3, 5}, {3, 1, 2, 0}},
        // The first pass at gap 2 moves the last 0 ahead of the other: not stable.
        {"gap order of equal keys", {0, 0, 1, 0, 0}, 4, {0, 0, 0, 0, 1}, {0, 1, 4, 3, 2}},
        {"only up to the last position", {9, 8, 1}, 1, {8, 9, 1}, {1, 0, 2}},
        {"nothing to sort", {9, 8}, 0, {9, 8}, {0, 1}},
        {"negative last position", {9, 8}, -1, {9, 8}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The index starts as the identity, so the expected index lists where each key started: in
        // {5, 3, 3, 1} the 1 came from position 3, giving {3, 1, 2, 0}.
        std::vector<std::int32_t> keys = c.keys, index = Identity(keys.size());
        ShellSortWithIndex(keys, index, c.last);
        EXPECT_EQ(keys, c.sortedKeys);
        EXPECT_EQ(index, c.sortedIndex);
    }
}

// The key at position 0 ties with the one at position 2, yet its index entry must stay at position
// 0 while the rest are sorted around it.
TEST(ShellSortWithIndex, OneBasedTableKeepsPositionZero)
{
    std::vector<std::int32_t> keys{0, 40, 0, 25, 3}, index{0, 1, 2, 3, 4};
    ShellSortWithIndex(keys, index, 4);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{0, 0, 3, 25, 40}));
    EXPECT_EQ(index[0], 0);
}

TEST(ShellSortWithIndex, SortsMoreThanSixteenBitsOfPositions)
{
    // A count past 65,535 once left most of a large random build unsorted.
    constexpr std::size_t kCount = 90'000;
    // The fixed seed makes every run sort the same keys, so a failure can be repeated.
    std::mt19937 random(12345);
    std::uniform_int_distribution<std::int32_t> key(0, 5000);
    std::vector<std::int32_t> keys(kCount);
    for (auto& k : keys)
        k = key(random);
    const std::vector<std::int32_t> original = keys;
    std::vector<std::int32_t> index = Identity(kCount);

    // A last of 89,999 needs more than 16 bits to hold.
    ShellSortWithIndex(keys, index, int(kCount) - 1);

    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Sorting a copy of the index and matching the identity shows that each original position
    // appears exactly once.
    std::vector<std::int32_t> seen = index;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, Identity(kCount)) << "index is not a permutation";
    // ASSERT stops at the first mismatch instead of reporting up to 90,000 of them.
    for (std::size_t i = 0; i < kCount; ++i)
        ASSERT_EQ(keys[i], original[std::size_t(index[i])]) << "at " << i;
}

TEST(ShellSortWithIndex, LastPositionPastTheSpansTouchesNothingOutside)
{
    // Both spans view the front of larger arrays whose tails must stay as they are.
    std::vector<std::int32_t> keys{4, 3, 2, 1, -7, -8}, index{0, 1, 2, 3, -9, -9};
    // The keys span has positions 0 to 4 and the index span only 0 to 3, so a last of 5 lies past
    // both.
    const std::span<std::int32_t> keySpan(keys.data(), 5), indexSpan(index.data(), 4);
    EXPECT_DEBUG_DEATH(ShellSortWithIndex(keySpan, indexSpan, 5), "");
#ifdef NDEBUG
    // In release builds the call runs: the -7 at position 4 lies inside the keys span and is the
    // smallest key, yet it stays put, so the sort reaches no further than the index's four
    // entries.
    EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 2, 3, 4, -7, -8}));
    EXPECT_EQ(index, (std::vector<std::int32_t>{3, 2, 1, 0, -9, -9}));
#endif
}

} // namespace
