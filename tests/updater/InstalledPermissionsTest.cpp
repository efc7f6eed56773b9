// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(InstalledPermissions, AReplacedFileKeepsItsModeAndANewOneTakesTheDownloadsMode)
{
    namespace fs = std::filesystem;
    UpdateFolders f;
    // Downloads are made with the process's umask; the installed files' own modes differ
    // from that on purpose.
    const struct {
        const char* name;
        fs::perms installed; // none: the file is new
    } cases[] = {{"tool.sh", fs::perms(0755)},
                 {"private.txt", fs::perms(0600)},
                 {"shared.txt", fs::perms(0664)},
                 {"new.txt", fs::perms::none}};
    std::vector<DescribedFile> listed;
    for (const auto& c : cases) {
        f.Publish(c.name, std::string("new ") + c.name);
        listed.push_back({c.name, "", "no"});
        if (c.installed != fs::perms::none) {
            // Only cases with an installed mode get an old copy first, its mode set explicitly so
            // that it differs from what the 022 umask would give.
            WriteFileText(f.app.File(c.name), "old");
            fs::permissions(f.app.File(c.name), c.installed);
        }
    }
    f.PublishDescription(UpdateDescription(listed));
    // Sets the umask to 022 while the update runs, so the mode a new download takes is known in
    // advance; the call returns the previous mask, which is put back once the update is done.
    const mode_t mask = ::umask(022);

    EXPECT_TRUE(f.updater.CheckForUpdates());
    ::umask(mask);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.AppText(c.name), std::string("new ") + c.name);
        // A new file must come out as 0644, which is what the 022 umask leaves. A replaced file
        // keeps its installed mode, so private.txt stays 0600.
        const fs::perms want = c.installed == fs::perms::none ? fs::perms(0644) : c.installed;
        EXPECT_EQ(fs::status(f.app.File(c.name)).permissions(), want);
    }
}
