// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>

#include <string>

/// Another process holding the instance lock of a folder, as a second instance of the
/// program would: the helper program `instance_lock_holder`. Waits are on the helper's
/// own answers and end, never on the clock (the limit only keeps a broken helper from
/// hanging the test).
class LockHolder {
  public:
    explicit LockHolder(const std::string& folder)
    {
        process_.start(QUORVEX_LOCK_HOLDER, {QString::fromStdString(folder)});
        process_.waitForStarted(kLimitMs);
        while (!process_.canReadLine() && process_.state() == QProcess::Running)
            process_.waitForReadyRead(kLimitMs);
        answer_ = process_.readLine().trimmed().toStdString();
    }
    ~LockHolder() { Kill(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    /// "held", "held elsewhere" or "unavailable".
    const std::string& Answer() const { return answer_; }
    /// Lets the helper end normally.
    void Release()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(kLimitMs);
    }
    /// Ends the helper with SIGKILL, as a crash would.
    void Kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(kLimitMs);
    }

  private:
    static constexpr int kLimitMs = 60000;
    QProcess process_;
    std::string answer_;
};
