// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"
#include "LockHolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

struct Taken {
    InstanceLock::State state = InstanceLock::State::Unavailable;
    InstanceLock::Problem problem = InstanceLock::Problem::Other;
    std::string reason;
};

// The lock of `folder` as another user meets it: taken, and released at once, by a
// child process running as user and group "nobody".
Taken TakeAsAnotherUser(const std::string& folder)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(1);
        const InstanceLock lock(folder);
        const int answer[2] = {int(lock.state()), int(lock.problem())};
        const bool written = ::write(channel[1], answer, sizeof answer) == sizeof answer &&
                             ::write(channel[1], lock.reason().data(), lock.reason().size()) ==
                                 ssize_t(lock.reason().size());
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    Taken taken;
    int answer[2] = {-1, -1};
    if (::read(channel[0], answer, sizeof answer) == sizeof answer) {
        taken.state = InstanceLock::State(answer[0]);
        taken.problem = InstanceLock::Problem(answer[1]);
        char text[1024];
        for (ssize_t n; (n = ::read(channel[0], text, sizeof text)) > 0;)
            taken.reason.append(text, std::size_t(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not answer";
    return taken;
}

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The owner of a shared install (the folder is theirs, others may only read it) starts
// the program once under a umask that keeps others out; from then on every user can
// take the lock. Until then another user is told to ask the owner.
TEST(InstanceLock, ALockFileMadeUnderAStrictUmaskCanBeTakenByEveryUser)
{
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const Taken before = TakeAsAnotherUser(folder.Path());
    EXPECT_EQ(before.state, InstanceLock::State::Unavailable);
    EXPECT_EQ(before.problem, InstanceLock::Problem::FolderReadOnly);
    EXPECT_NE(before.reason.find("ask the folder's owner to start Quorvex there once"),
              std::string::npos)
        << before.reason;

    const mode_t umask = ::umask(077);
    const InstanceLock::State owner = InstanceLock(folder.Path()).state();
    ::umask(umask);
    ASSERT_EQ(owner, InstanceLock::State::Held);
    EXPECT_EQ(ModeOf(folder.File(InstanceLock::kFileName)), 0666u);
    EXPECT_EQ(TakeAsAnotherUser(folder.Path()).state, InstanceLock::State::Held);
}

// A lock file an earlier start left readable by its owner alone keeps others out until
// the owner's next start opens it up.
TEST(InstanceLock, AnUnreadableLockFileIsNamedAsSuchAndOpenedUpByItsOwner)
{
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const std::string file = folder.File(InstanceLock::kFileName);
    const int made = ::open(file.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(made, 0);
    ::close(made);
    ASSERT_EQ(ModeOf(file), 0600u);

    const Taken refused = TakeAsAnotherUser(folder.Path());
    EXPECT_EQ(refused.state, InstanceLock::State::Unavailable);
    EXPECT_EQ(refused.problem, InstanceLock::Problem::FileUnreadable);
    EXPECT_NE(refused.reason.find("ask its owner to make it readable"), std::string::npos)
        << refused.reason;

    ASSERT_EQ(InstanceLock(folder.Path()).state(), InstanceLock::State::Held);
    EXPECT_EQ(ModeOf(file), 0666u);
    EXPECT_EQ(TakeAsAnotherUser(folder.Path()).state, InstanceLock::State::Held);
}

// Every cause of a refusal tells what is wrong and what the user can do, and none
// sends the user after a file that is not there.
TEST(InstanceLock, EachCauseOfARefusalHasItsOwnAdvice)
{
    using Problem = InstanceLock::Problem;
    const struct {
        const char* name;
        Problem problem, expected;
        const char* advice;
    } causes[] = {
        {"no folder", InstanceLock::OpenProblem(ENOENT, false), Problem::NoFolder,
         "from an existing folder"},
        {"a folder this user may not write", InstanceLock::OpenProblem(EACCES, false),
         Problem::FolderReadOnly, "ask the folder's owner"},
        {"a read-only disk", InstanceLock::OpenProblem(EROFS, false), Problem::ReadOnlyDisk,
         "on a writable disk"},
        {"a file this user may not read", InstanceLock::OpenProblem(EACCES, true),
         Problem::FileUnreadable, "make it readable"},
        {"a link in its place", InstanceLock::OpenProblem(ELOOP, true), Problem::NotAFile,
         "remove that"},
        {"no locks", InstanceLock::LockProblem(ENOLCK), Problem::NoLocks, "on a local disk"},
        {"locks not offered", InstanceLock::LockProblem(EOPNOTSUPP), Problem::NoLocks,
         "on a local disk"},
        {"anything else", InstanceLock::OpenProblem(EIO, true), Problem::Other,
         "Input/output error. Please check the folder"},
    };
    for (const auto& c : causes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.problem, c.expected);
        const std::string reason = InstanceLock::ReasonFor(c.problem, std::strerror(EIO));
        EXPECT_NE(reason.find(c.advice), std::string::npos) << reason;
        EXPECT_EQ(reason.find("make it readable") != std::string::npos,
                  c.expected == Problem::FileUnreadable)
            << reason;
    }

    // Made for real: the folder is missing, and something else has the file's name.
    TempFolder folder;
    const InstanceLock missing(folder.File("missing"));
    EXPECT_EQ(missing.problem(), Problem::NoFolder);
    EXPECT_NE(missing.reason().find("from an existing folder"), std::string::npos);
    std::filesystem::create_directory(folder.File(InstanceLock::kFileName));
    const InstanceLock folderInPlace(folder.Path());
    EXPECT_EQ(folderInPlace.problem(), Problem::NotAFile);
    EXPECT_NE(folderInPlace.reason().find("remove that"), std::string::npos);
}

TEST(InstanceLock, OneProcessAtATimeAndNeverStuckAfterACrash)
{
    TempFolder folder;
    {
        LockHolder first(folder.Path());
        ASSERT_EQ(first.Answer(), "held");
        EXPECT_EQ(InstanceLock(folder.Path()).state(), InstanceLock::State::HeldElsewhere);
        LockHolder second(folder.Path());
        EXPECT_EQ(second.Answer(), "held elsewhere");

        // Killed, the first holder leaves the folder free.
        first.Kill();
        EXPECT_EQ(InstanceLock(folder.Path()).state(), InstanceLock::State::Held);
    }
    // Held here, the folder is refused to another process until this lock ends.
    {
        const InstanceLock mine(folder.Path());
        ASSERT_EQ(mine.state(), InstanceLock::State::Held);
        EXPECT_EQ(LockHolder(folder.Path()).Answer(), "held elsewhere");
    }
    LockHolder after(folder.Path());
    EXPECT_EQ(after.Answer(), "held");
}

TEST(InstanceLock, AFolderWithoutRoomForTheLockIsUnavailable)
{
    TempFolder folder;
    EXPECT_EQ(InstanceLock(folder.File("missing")).state(), InstanceLock::State::Unavailable);
    // A lock file that is a link is never followed.
    std::filesystem::create_symlink(folder.File("elsewhere"), folder.File(InstanceLock::kFileName));
    EXPECT_EQ(InstanceLock(folder.Path()).state(), InstanceLock::State::Unavailable);
    EXPECT_FALSE(std::filesystem::exists(folder.File("elsewhere")));
}

TEST(InstanceLock, ALockFileThatCannotBeTakenIsUnavailableAtOnceAndSaysWhy)
{
    // Tests run as root, to whom another user's file is open: a folder or a pipe in
    // the lock file's place stands for a lock file this process cannot take.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        // Opened for reading, a pipe without a writer would block the start for good.
        {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        c.make(folder.File(InstanceLock::kFileName));
        const InstanceLock lock(folder.Path());
        EXPECT_EQ(lock.state(), InstanceLock::State::Unavailable);
        EXPECT_FALSE(lock.reason().empty());
        EXPECT_EQ(lock.path(), folder.File(InstanceLock::kFileName));
    }
}

TEST(InstanceLock, AProgramStartedByTheHolderDoesNotInheritTheLock)
{
    // The updater's restart script is started while the lock is held and outlives the
    // program; the program it starts again must find the folder free.
    TempFolder folder, elsewhere;
    auto lock = std::make_unique<InstanceLock>(folder.Path());
    ASSERT_EQ(lock->state(), InstanceLock::State::Held);
    LockHolder startedMeanwhile(elsewhere.Path());
    ASSERT_EQ(startedMeanwhile.Answer(), "held");
    lock.reset();

    EXPECT_EQ(LockHolder(folder.Path()).Answer(), "held");
}

} // namespace
