// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

/// Keeps a second instance of the program out of a folder for as long as the lock
/// lives: an exclusive lock (flock) on the file `kFileName` in the folder. The system
/// drops it when the process ends, however it ends, so a crashed or killed instance
/// never leaves the folder locked. The file itself stays; its content means nothing.
/// Every user who may use the folder must be able to take it: the file is readable and
/// writable by all (mode 0666, whatever the creator's umask).
class InstanceLock {
  public:
    static constexpr const char* kFileName = "Quorvex.lock";

    enum class State {
        Held,          ///< this process holds the folder
        HeldElsewhere, ///< another live process holds it
        Unavailable,   ///< the lock cannot be taken: see `problem()` and `reason()`
    };

    /// Why a lock is Unavailable.
    enum class Problem {
        None,           ///< it is not
        NoFolder,       ///< the folder does not exist
        FolderReadOnly, ///< no lock file yet, and this user may not create one there
        ReadOnlyDisk,   ///< no lock file yet, and the folder's file system is read-only
        FileUnreadable, ///< the lock file exists, but this user may not read it
        NotAFile,       ///< something else (a folder, a link, a pipe) has its name
        NoLocks,        ///< the folder's file system offers no locks
        Other,          ///< any other failure of the system
    };

    /// The problem of an `open` of the lock file failing with `error` (an errno
    /// value), `fileExists` telling whether something had its name.
    static Problem OpenProblem(int error, bool fileExists);
    /// The problem of a `flock` of the open lock file failing with `error`.
    static Problem LockProblem(int error);
    /// What is wrong and what the user can do about it, for `problem`; `systemText`
    /// (the system's own words for the failure) stands for what is wrong where the
    /// problem is none of those named.
    static std::string ReasonFor(Problem problem, const std::string& systemText);

    /// Tries once, without waiting, to lock `folder`. Never blocks, whatever lies at
    /// the lock file's name: anything but a regular file (a folder, a pipe, a link) is
    /// never opened for use and leaves the lock Unavailable. A lock file of this user's
    /// is given mode 0666.
    explicit InstanceLock(const std::string& folder);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&&) = delete;
    InstanceLock(const InstanceLock&) = delete;
    /// Releases the lock.
    ~InstanceLock();

    State state() const { return state_; }
    /// The lock file's path.
    const std::string& path() const { return path_; }
    Problem problem() const { return problem_; }
    /// Why the lock is Unavailable and what the user can do about it, in sentences for
    /// the user; empty otherwise.
    const std::string& reason() const { return reason_; }

  private:
    void Refuse(Problem problem, const std::string& detail);

    int fd_ = -1;
    State state_ = State::Unavailable;
    Problem problem_ = Problem::None;
    std::string path_;
    std::string reason_;
};
