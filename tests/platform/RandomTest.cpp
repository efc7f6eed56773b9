// SPDX-License-Identifier: GPL-3.0-or-later
#include "Random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

namespace {

// With the state known before each call, every draw has one exact answer to check, and each
// expectation works out the same formula by hand.
TEST(Random, StepsTheDocumentedGenerator)
{
    // seed := seed * 134775813 + 1: from 0 the states are 1, 134775814, 3698175007.
    SetRandomSeed(0);
    EXPECT_EQ(Random(1000), 0); // (1 * 1000) >> 32
    EXPECT_EQ(RandomSeed(), 1u);
    EXPECT_EQ(Random(1 << 16), 2056); // (134775814 << 16) >> 32 = 134775814 >> 16
    EXPECT_EQ(RandomSeed(), 134775814u);
    // RandomReal steps once and returns the new state divided by 2^32, here about 0.861.
    EXPECT_DOUBLE_EQ(RandomReal(), 3698175007.0 / 4294967296.0);
    EXPECT_EQ(RandomSeed(), 3698175007u);
}

TEST(Random, StaysInRange)
{
    // 1298181734 steps to 0xFFFFFFFF, the largest state: the top of every range.
    const std::uint32_t toLargestState = 1298181734u;
    // From the largest state, Random(n) works out (0xFFFFFFFF * n) >> 32, which is n - 1 for any
    // positive n, so 10 gives 9 and INT_MAX gives INT_MAX - 1; zero and negative n give 0.
    const struct {
        int n;
        int want;
    } cases[] = {{10, 9}, {1, 0}, {INT_MAX, INT_MAX - 1}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        SetRandomSeed(toLargestState);
        EXPECT_EQ(Random(c.n), c.want);
        EXPECT_EQ(RandomSeed(), 0xFFFFFFFFu) << "every draw steps the generator";
    }
    SetRandomSeed(toLargestState);
    // At the largest state the result is 4294967295 / 2^32, the closest it comes to 1 without
    // reaching it.
    EXPECT_LT(RandomReal(), 1.0);

    // An ordinary seed drawn from many times keeps both readers inside their half-open ranges.
    SetRandomSeed(12345);
    for (int i = 0; i < 10000; ++i) {
        const int value = Random(7);
        ASSERT_GE(value, 0);
        ASSERT_LT(value, 7);
        const double real = RandomReal();
        ASSERT_GE(real, 0.0);
        ASSERT_LT(real, 1.0);
    }
}

TEST(Random, SameSeedSameSequence)
{
    const auto draw = [](std::uint32_t seed) {
        SetRandomSeed(seed);
        std::vector<int> values;
        for (int i = 0; i < 100; ++i)
            values.push_back(Random(4000));
        return values;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));

    // Randomize seeds from the clock, but RandomSeed reads that seed back, so the run can be
    // replayed.
    Randomize();
    const std::uint32_t seed = RandomSeed();
    const std::vector<int> first = draw(seed);
    EXPECT_EQ(draw(seed), first) << "a clock seed can be read back and replayed";
}

TEST(Random, CoversTheRangeEvenly)
{
    // Chi-square over 10 buckets, 9 degrees of freedom: 27.88 is the 0.1% critical value.
    for (std::uint32_t seed : {0u, 1u, 2024u, 0xDEADBEEFu}) {
        SCOPED_TRACE(seed);
        SetRandomSeed(seed);
        constexpr int draws = 100000;
        // Random(10) indexes the buckets directly, so any value outside 0..9 would overrun the
        // array.
        std::array<int, 10> counts{};
        for (int i = 0; i < draws; ++i)
            ++counts[std::size_t(Random(10))];
        double chiSquare = 0;
        for (int count : counts) {
            const double expected = draws / 10.0;
            chiSquare += (count - expected) * (count - expected) / expected;
        }
        EXPECT_LT(chiSquare, 27.88);
    }
}

} // namespace
