// SPDX-License-Identifier: GPL-3.0-or-later
// The downloads of an update run killed before its end are removed by the next start.
#include "DownloadRecord.h"
#include "UpdateFolders.h"
#include "UrlDownload.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// Runs an update of a.txt, data/b.txt and the program, and copies the application
// folder as it stands when every file is downloaded and nothing installed yet: the
// folder a kill at that moment leaves.
void RunUpdateKilledBeforeInstalling(UpdateFolders& f, const std::string& killed)
{
    // Three files are published: two data files, one of them in a subfolder, and the program
    // itself.
    f.Publish("a.txt", "new a");
    f.Publish("data/b.txt", "new b");
    f.Publish("quorvex", "new program");
    // The third field of each entry is Terminate. Only the program is marked "yes".
    f.PublishDescription(
        UpdateDescription({{"a.txt", "", "no"}, {"data/b.txt", "", "no"}, {"quorvex", "", "yes"}}));
    // The single restart question is answered Abort (false), so the live run installs nothing. Any
    // later question would get Yes, because Answer returns true once the deque is empty.
    f.host.restartAnswers = {false};
    // The copy runs inside YesAbort, before the answer returns. It therefore catches Updates with
    // every download and the download record still in it, as a kill at that moment would leave it.
    f.host.onRestartQuestion = [&] { fs::copy(f.app.Path(), killed, fs::copy_options::recursive); };
    f.updater.CheckForUpdates();
}

TEST(KilledUpdateDownloads, TheNextStartRemovesThemAndKeepsTheUsersFiles)
{
    UpdateFolders f;
    TempFolder killed;
    // notes.txt is put in Updates before the run, so it stands for a user's own file that the
    // later removal must not touch.
    fs::create_directory(f.app.File("Updates"));
    WriteFileText(f.app.File("Updates/notes.txt"), "the user's");
    RunUpdateKilledBeforeInstalling(f, killed.File("app"));
    const std::string updates = killed.File("app/Updates");
    // This confirms that the copy really holds a download. Without it, the absence checks below
    // could pass because nothing was ever downloaded, not because something was removed.
    ASSERT_EQ(ReadFileText(updates + "/data/b.txt"), "new b");

    // The count is 3, one for each described file: a.txt, data/b.txt and quorvex. The record
    // itself is checked separately below.
    EXPECT_EQ(RemoveRecordedDownloads(updates), 3);
    EXPECT_FALSE(fs::exists(updates + "/a.txt"));
    EXPECT_FALSE(fs::exists(updates + "/data/b.txt"));
    EXPECT_FALSE(fs::exists(updates + "/quorvex"));
    EXPECT_FALSE(fs::exists(updates + "/" + DownloadRecordName()));
    EXPECT_EQ(ReadFileText(updates + "/notes.txt"), "the user's");
    // The program outside Updates is still the old one in the copy, which shows the kill came
    // before any install.
    EXPECT_EQ(ReadFileText(killed.File("app/quorvex")), "old program");
    // The run itself, answered "Abort", left nothing of its own.
    EXPECT_FALSE(fs::exists(f.app.File("Updates/" + DownloadRecordName())));
    EXPECT_FALSE(fs::exists(f.app.File("Updates/a.txt")));
}

TEST(KilledUpdateDownloads, DownloadsTheUserKeepsAreNotListed)
{
    UpdateFolders f;
    // With downloads kept on completion, the record lists none of them. So removal finds 0 to
    // remove and a.txt stays.
    f.updater.DeleteUpdatesOnComplete = false;
    TempFolder killed;
    RunUpdateKilledBeforeInstalling(f, killed.File("app"));
    EXPECT_EQ(RemoveRecordedDownloads(killed.File("app/Updates")), 0);
    EXPECT_EQ(ReadFileText(killed.File("app/Updates/a.txt")), "new a");
}

TEST(KilledUpdateDownloads, OnlyTheUsersOwnFilesInsideTheFolderAreRemoved)
{
    TempFolder app, users;
    const std::string updates = app.File("Updates");
    fs::create_directories(updates + "/data");
    WriteFileText(users.File("x.txt"), "the user's");
    WriteFileText(app.File("Outside.txt"), "the user's");
    fs::create_directory_symlink(users.Path(), updates + "/Linked");
    fs::create_symlink(users.File("x.txt"), updates + "/link.txt");
    WriteFileText(updates + "/notes.txt", "the user's");
    // Only data/a.txt is a real download. The other names escape Updates through "..", through a
    // folder link, through a file link, or as an absolute path.
    const std::string named =
        "data/a.txt\n../Outside.txt\nLinked/x.txt\nlink.txt\n" + users.File("x.txt") + "\n";
    const struct {
        const char* name;
        std::string record;
        int removed;
    } cases[] = {
        {"a whole record", "Quorvex download record 1\n" + named + "end\n", 1},
        {"a record cut short", "Quorvex download record 1\n" + named, 0},
        {"another file", "data/a.txt\nend\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are rewritten on each pass, because the whole-record case removes them.
        WriteFileText(updates + "/data/a.txt", "download");
        WriteFileText(updates + "/" + DownloadRecordName(), c.record);
        EXPECT_EQ(RemoveRecordedDownloads(updates), c.removed);
        // The download and the record go together, and only when the record is whole.
        EXPECT_EQ(fs::exists(updates + "/data/a.txt"), c.removed == 0);
        EXPECT_EQ(fs::exists(updates + "/" + DownloadRecordName()), c.removed == 0);
        EXPECT_EQ(ReadFileText(users.File("x.txt")), "the user's");
        EXPECT_EQ(ReadFileText(app.File("Outside.txt")), "the user's");
        EXPECT_EQ(ReadFileText(updates + "/notes.txt"), "the user's");
        // link.txt stays a link: neither the link nor the user's file it points to is removed.
        EXPECT_TRUE(fs::is_symlink(updates + "/link.txt"));
    }
}

TEST(KilledUpdateDownloads, AFolderOrRecordThatIsALinkIsLeftAlone)
{
    TempFolder app, users;
    WriteFileText(users.File("a.txt"), "the user's");
    WriteFileText(users.File("record"), "Quorvex download record 1\na.txt\nend\n");
    fs::create_directory(app.File("Updates"));
    // Here the record itself is a link into the user's folder, and its text names a.txt.
    fs::create_symlink(users.File("record"), app.File("Updates/" + DownloadRecordName()));
    WriteFileText(app.File("Updates/a.txt"), "download");
    // LinkedUpdates is a folder link to the user's folder, which also holds a real copy of the
    // record naming its a.txt.
    fs::create_directory_symlink(users.Path(), app.File("LinkedUpdates"));
    fs::copy_file(users.File("record"), users.File(DownloadRecordName()));

    // A record that is a link is ignored, so the download a.txt beside it survives.
    EXPECT_EQ(RemoveRecordedDownloads(app.File("Updates")), 0);
    // A folder that is a link is not searched, so the user's a.txt and record both survive.
    EXPECT_EQ(RemoveRecordedDownloads(app.File("LinkedUpdates")), 0);
    EXPECT_EQ(ReadFileText(app.File("Updates/a.txt")), "download");
    EXPECT_EQ(ReadFileText(users.File("a.txt")), "the user's");
    EXPECT_TRUE(fs::exists(users.File(DownloadRecordName())));
}

} // namespace
