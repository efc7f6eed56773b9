// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QThreadPool>

/// Sets the global thread pool's thread count for one scope and restores it after.
struct PoolThreads {
    int saved = QThreadPool::globalInstance()->maxThreadCount();
    explicit PoolThreads(int count) { QThreadPool::globalInstance()->setMaxThreadCount(count); }
    ~PoolThreads() { QThreadPool::globalInstance()->setMaxThreadCount(saved); }
    PoolThreads(const PoolThreads&) = delete;
    PoolThreads& operator=(const PoolThreads&) = delete;
};
