// SPDX-License-Identifier: GPL-3.0-or-later
#include "PoolWork.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <vector>

void ForEachOnPool(int count, const std::function<void(int)>& work)
{
    std::atomic<int> next{0};
    const auto takeUntilDone = [&] {
        for (int i = next++; i < count; i = next++)
            work(i);
    };
    const int helpers = std::min(count, QThreadPool::globalInstance()->maxThreadCount()) - 1;
    std::vector<QFuture<void>> running;
    for (int h = 0; h < helpers; ++h)
        running.push_back(QtConcurrent::run(takeUntilDone));
    takeUntilDone();
    // A helper that has not started yet is run here and finds nothing left to do.
    for (QFuture<void>& helper : running)
        helper.waitForFinished();
}
