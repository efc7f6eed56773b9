// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/TimeModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TimedRun {
    double size, seconds;
};

// Each row: runs recorded on one machine, then runs of other sizes whose real times
// the estimate must meet within a factor of 2. The times follow fixed + perUnit x size
// with the noise of real runs (up to 25 % either way).
TEST(TimeModel, AFewRunsOfDifferentSizesPredictTheNextWithinAFactorOfTwo)
{
    const struct {
        const char* name;
        std::vector<TimedRun> recorded;
        std::vector<TimedRun> next;
    } cases[] = {
        {"processing, fixed costs dominate small runs (1.5 s + 0.02 s/MB)",
         {{2, 1.6}, {6, 1.45}, {30, 2.6}, {120, 3.4}},
         {{1, 1.52}, {45, 2.4}, {500, 11.5}, {1400, 29.5}}},
        {"processing, small runs first, then one large (0.8 s + 0.014 s/MB)",
         {{1, 1.0}, {3, 0.7}, {400, 6.9}},
         {{2, 0.83}, {60, 1.64}, {1400, 20.4}}},
        {"saving against the formula's seconds (0.3 s + 0.6 x formula)",
         {{0.05, 0.4}, {0.8, 0.7}, {4, 2.9}, {12, 7.0}},
         {{0.02, 0.31}, {2, 1.5}, {25, 15.3}}},
        {"larger runs were not slower: the times' level",
         {{5, 2.0}, {50, 1.8}, {20, 2.2}},
         {{10, 2.0}, {100, 2.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TimeModel model;
        for (const TimedRun& run : c.recorded)
            model.Record(run.size, run.seconds);
        for (const TimedRun& run : c.next) {
            SCOPED_TRACE(run.size);
            const std::optional<double> estimate = model.Seconds(run.size);
            ASSERT_TRUE(estimate);
            EXPECT_LE(*estimate, 2 * run.seconds);
            EXPECT_GE(*estimate, run.seconds / 2);
        }
    }
}

TEST(TimeModel, WorkWithoutFixedCostsTakesNoNoiseForAFixedCost)
{
    // A blur at 0.01 s per megapixel, the smaller run 25 % slow, the larger 20 % fast:
    // a fit with fixed costs would give the small runs a second that no run spends.
    TimeModel model(TimeModel::Costs::Growing);
    model.Record(100, 1.25);
    model.Record(400, 3.2);
    for (const double size : {1.0, 1000.0}) {
        SCOPED_TRACE(size);
        EXPECT_GE(*model.Seconds(size), 0.8 * 0.01 * size);
        EXPECT_LE(*model.Seconds(size), 1.25 * 0.01 * size);
    }
    EXPECT_EQ(TimeModel::FromText(model.Text(), TimeModel::Costs::Growing).Seconds(1000),
              model.Seconds(1000));
}

TEST(TimeModel, KnowsNothingBeforeItsFirstRunAndScalesItAlone)
{
    TimeModel model;
    EXPECT_FALSE(model.Seconds(10));
    model.Record(0, 3); // nothing to learn from
    model.Record(4, -1);
    EXPECT_FALSE(model.Seconds(10));
    model.Record(10, 2);
    EXPECT_DOUBLE_EQ(*model.Seconds(20), 4);
}

TEST(TimeModel, KeepsTheRecentRunsInTheSettingsText)
{
    TimeModel model;
    for (int i = 1; i <= 10; ++i)
        model.Record(i, i * 0.5);
    EXPECT_EQ(model.Text(), "3.0000:1.5000;4.0000:2.0000;5.0000:2.5000;6.0000:3.0000;"
                            "7.0000:3.5000;8.0000:4.0000;9.0000:4.5000;10.0000:5.0000");
    EXPECT_EQ(TimeModel::FromText(model.Text()).Text(), model.Text());

    // A damaged value forgets only its damaged runs, among them those of a speed no
    // machine has: a second for 10^15 units, 10^15 seconds or 10^7 seconds per unit.
    EXPECT_EQ(TimeModel::FromText("abc;1:2;-1:3;5:inf;;7;3,5:1;3:4;").Text(),
              "1.0000:2.0000;3.0000:4.0000");
    EXPECT_EQ(TimeModel::FromText("5:1e15;1e15:5;0.0001:1000;1e6:0.001;2:1").Text(),
              "2.0000:1.0000");
    EXPECT_EQ(TimeModel::FromText("").Text(), "");
}

} // namespace
