// SPDX-License-Identifier: GPL-3.0-or-later
#include "PoolWork.h"
#include "PoolThreads.h"

#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

TEST(ForEachOnPool, CallsEveryIndexOnce)
{
    for (const int threads : {1, 4}) {
        const PoolThreads pool(threads);
        for (const int count : {0, 1, 3, 1000}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", count " + std::to_string(count));
            std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
            ForEachOnPool(count, [&](int i) { ++calls[std::size_t(i)]; });
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(calls[std::size_t(i)], 1) << i;
        }
    }
}

TEST(ForEachOnPool, ABusyPoolLeavesTheWorkToTheCallingThread)
{
    // Every pool thread waits on `release`, which only comes after ForEachOnPool has
    // returned. Were ForEachOnPool to wait for a pool thread, the blockers would give up
    // after a minute instead and the count below would show it.
    const PoolThreads pool(2);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> gaveUp{0};
    std::vector<QFuture<void>> blockers;
    for (int i = 0; i < 2; ++i)
        blockers.push_back(QtConcurrent::run([released, &gaveUp] {
            if (released.wait_for(std::chrono::minutes(1)) != std::future_status::ready)
                ++gaveUp;
        }));

    std::atomic<int> done{0};
    ForEachOnPool(50, [&](int) { ++done; });
    EXPECT_EQ(gaveUp, 0);
    release.set_value();
    for (QFuture<void>& blocker : blockers)
        blocker.waitForFinished();
    EXPECT_EQ(done, 50);
}

} // namespace
