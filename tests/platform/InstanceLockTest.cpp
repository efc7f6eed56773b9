// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"
#include "LockHolder.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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

} // namespace
