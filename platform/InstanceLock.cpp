// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps other instances of the program out of a folder by taking an exclusive, non-blocking flock
// on a lock file there, and turns each failure into a Problem with a reason the user can act on.
// The constructor builds the path, opens or creates the file, refuses anything that is not a
// regular file, widens the file's mode when this user owns it, and then tries the lock once. Every
// failure passes through Refuse, which records the problem and its text and closes the descriptor.
// OpenProblem and LockProblem map errno values to Problems, and ReasonFor maps those to sentences.
// A descriptor stays open only in state Held, and the destructor closes it.
constexpr mode_t kSharedMode = 0666;

std::string LockPath(const std::string& folder)
{
    // An empty folder means the current directory.
    if (folder.empty())
        return std::string("./") + InstanceLock::kFileName;
    // A slash is added only when missing: "/data" and "/data/" both give "/data/" followed by
    // kFileName.
    return folder + (folder.back() == '/' ? "" : "/") + InstanceLock::kFileName;
}

bool Exists(const std::string& path)
{
    struct stat status {};
    // lstat does not follow a link, so a symbolic link at the name counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

// What is wrong, then what the user can do.
std::string InstanceLock::ReasonFor(Problem problem, const std::string& systemText)
{
    switch (problem) {
    case Problem::NoFolder:
        return "the folder does not exist. Please start Quorvex from an existing folder.";
    case Problem::FolderReadOnly:
        return "there is none yet, and this user may not create files in the folder. Please "
               "ask the folder's owner to start Quorvex there once, which makes a lock file "
               "every user can take, or copy Quorvex to a folder of your own and start it "
               "from there.";
    case Problem::ReadOnlyDisk:
        return "there is none yet, and the folder lies on a read-only disk. Please copy "
               "Quorvex to a folder on a writable disk and start it from there.";
    case Problem::FileUnreadable:
        return "it exists, but this user may not read it. Please ask its owner to make it "
               "readable and writable for every user, or to remove it (Quorvex makes it "
               "anew).";
    case Problem::NotAFile:
        return "something other than a file (a folder, a link or a pipe) has its name. "
               "Please remove that or give it another name.";
    case Problem::NoLocks:
        return "the file system of the folder offers no file locks. Please copy Quorvex to "
               "a folder on a local disk and start it from there.";
    case Problem::Other:
    case Problem::None:
        break;
    }
    // Other, and None if it is ever passed, lead with the system's own text, followed by the
    // general advice.
    return systemText + ". Please check the folder and the lock file.";
}

InstanceLock::Problem InstanceLock::OpenProblem(int error, bool fileExists)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Problem::NoFolder;
    case EACCES:
    case EPERM:
        // When something already has the name, reading it was refused; otherwise creating it in
        // the folder was.
        return fileExists ? Problem::FileUnreadable : Problem::FolderReadOnly;
    case EROFS:
        return Problem::ReadOnlyDisk;
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and a folder at the name gives EISDIR.
    case ELOOP:
    case EISDIR:
    case ENXIO:
        return Problem::NotAFile;
    default:
        return Problem::Other;
    }
}

InstanceLock::Problem InstanceLock::LockProblem(int error)
{
    switch (error) {
    case ENOLCK:
    case EOPNOTSUPP:
    // All three are taken to mean that the file system cannot lock this file.
    case EINVAL:
        return Problem::NoLocks;
    default:
        return Problem::Other;
    }
}

InstanceLock::InstanceLock(const std::string& folder) : path_(LockPath(folder))
{
    // Close-on-exec: a program started from here (the updater's restart script) must
    // not keep the folder locked after this process has ended. Non-blocking: a pipe
    // of that name would otherwise wait for a writer before the type check below.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK,
                 kSharedMode);
    if (fd_ < 0) {
        const int error = errno;
        // errno is saved first because the lstat inside Exists may overwrite it.
        Refuse(OpenProblem(error, Exists(path_)), std::strerror(error));
        return;
    }
    struct stat status {};
    // O_NONBLOCK lets an open of a pipe or device succeed, so its type is checked here and it is
    // refused.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        Refuse(Problem::NotAFile, {});
        return;
    }
    // The umask must not keep other users out: a file made under 077 would shut them
    // out for good. A file of this user's made so earlier is opened up too.
    if (status.st_uid == ::geteuid() && (status.st_mode & 07777) != kSharedMode)
        ::fchmod(fd_, kSharedMode);
    // Only an interrupted call is retried; LOCK_NB makes a held lock fail at once instead of
    // waiting.
    int result;
    do
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::Held;
        return;
    }
    // A lock held by someone else is not a Problem: problem_ stays None and reason_ stays empty.
    if (errno == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    const int error = errno;
    Refuse(LockProblem(error), std::strerror(error));
}

void InstanceLock::Refuse(Problem problem, const std::string& detail)
{
    state_ = State::Unavailable;
    problem_ = problem;
    reason_ = ReasonFor(problem, detail);
    // The descriptor is already -1 when the open itself failed.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(other.fd_), state_(other.state_), problem_(other.problem_),
      path_(std::move(other.path_)), reason_(std::move(other.reason_))
{
    // The moved-from object must not close the descriptor it handed over, and it reports
    // Unavailable from then on.
    other.fd_ = -1;
    other.state_ = State::Unavailable;
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
