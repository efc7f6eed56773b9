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
        Unavailable,   ///< the lock cannot be taken: see `reason()`
    };

    /// Tries once, without waiting, to lock `folder`. Never blocks, whatever lies at
    /// the lock file's name: anything but a regular file (a folder, a pipe, a link) is
    /// never opened for use and leaves the lock Unavailable.
    explicit InstanceLock(const std::string& folder);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    InstanceLock(const InstanceLock&) = delete;
    /// Releases the lock.
    ~InstanceLock();

    State state() const { return state_; }
    /// The lock file's path.
    const std::string& path() const { return path_; }
    /// Why the lock is Unavailable, for the user; empty otherwise.
    const std::string& reason() const { return reason_; }

  private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string path_;
    std::string reason_;
};
