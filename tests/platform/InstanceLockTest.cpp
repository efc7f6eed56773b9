// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"
#include "LockHolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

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
