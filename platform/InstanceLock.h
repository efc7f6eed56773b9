// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/// Keeps a second instance of the program out of a folder for as long as the lock
/// lives: an exclusive lock (flock) on the file `kFileName` in the folder. The system
/// drops it when the process ends, however it ends, so a crashed or killed instance
/// never leaves the folder locked. The file itself stays; its content means nothing.
class InstanceLock {
  public:
    static constexpr const char* kFileName = "Quorvex.lock";

    enum class State {
        Held,          ///< this process holds the folder
        HeldElsewhere, ///< another live process holds it
        Unavailable,   ///< the lock file cannot be opened (a read-only folder, say)
    };

    /// Tries once, without waiting, to lock `folder`.
    explicit InstanceLock(const std::string& folder);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    InstanceLock(const InstanceLock&) = delete;
    /// Releases the lock.
    ~InstanceLock();

    State state() const { return state_; }

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};
