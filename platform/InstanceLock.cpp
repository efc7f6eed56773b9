// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string LockPath(const std::string& folder)
{
    if (folder.empty())
        return std::string("./") + InstanceLock::kFileName;
    return folder + (folder.back() == '/' ? "" : "/") + InstanceLock::kFileName;
}

} // namespace

InstanceLock::InstanceLock(const std::string& folder) : path_(LockPath(folder))
{
    // Close-on-exec: a program started from here (the updater's restart script) must
    // not keep the folder locked after this process has ended. Non-blocking: a pipe
    // of that name would otherwise wait for a writer before the type check below.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd_ < 0) {
        reason_ = std::strerror(errno);
        return;
    }
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason_ = "it is not a regular file";
        ::close(fd_);
        fd_ = -1;
        return;
    }
    int result;
    do
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::Held;
        return;
    }
    if (errno == EWOULDBLOCK)
        state_ = State::HeldElsewhere;
    else
        reason_ = std::strerror(errno);
    ::close(fd_);
    fd_ = -1;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), state_(other.state_), path_(std::move(other.path_)),
      reason_(std::move(other.reason_))
{
    other.fd_ = -1;
    other.state_ = State::Unavailable;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
