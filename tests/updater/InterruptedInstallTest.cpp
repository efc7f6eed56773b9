// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplacement.h"
#include "FileText.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using FileSet = std::map<std::string, std::string>; // name -> text; absent files left out

// Two installed files are replaced, c.txt is new. "Quorvex.ini" stands for the file
// whose loss a start would not notice: it would simply start with its defaults.
const FileSet kOld = {{"Data/b.txt", "old b"}, {"Quorvex.ini", "old settings"}};
const FileSet kNew = {
    {"Data/b.txt", "new b"}, {"Quorvex.ini", "new settings"}, {"c.txt", "new c"}};

struct InstallFolders {
    TempFolder app, downloads;
    InstallFolders()
    {
        fs::create_directory(app.File("Data"));
        for (const auto& [name, text] : kOld)
            WriteFileText(app.File(name), text);
        fs::create_directory(downloads.File("Data"));
        for (const auto& [name, text] : kNew)
            WriteFileText(downloads.File(name), text);
    }

    // Every file of the set as it now stands, and the names of any other files.
    FileSet Installed(std::vector<std::string>& others) const
    {
        FileSet set;
        for (const auto& entry : fs::recursive_directory_iterator(app.Path())) {
            const std::string name = fs::relative(entry.path(), app.Path()).string();
            if (kNew.count(name) && entry.is_regular_file())
                set[name] = ReadFileText(entry.path().string());
            else if (!entry.is_directory())
                others.push_back(name);
        }
        return set;
    }
};

enum class Ending {
    Kept,
    CommitFails,       // a folder in the way of the last file
    UndoneAfterCommit, // every copy in place, then put back (the restart did not start)
};

// Installs the new set in a child process, which dies on the spot (no unwinding, no
// clean-up) right after its rename number `killAfter`. Returns the child's exit code:
// 9 when it was killed, 0 when it ran to its end.
int InstallInChild(const InstallFolders& f, Ending ending, int killAfter)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int renames = 0;
        FileReplacement replacement(f.app.Path(), [&] {
            if (++renames == killAfter)
                ::_exit(9);
        });
        for (const auto& [name, text] : kNew)
            if (!replacement.Stage(f.downloads.File(name), f.app.File(name)).empty())
                ::_exit(2);
        const bool committed = replacement.Commit().empty();
        if (committed != (ending != Ending::CommitFails))
            ::_exit(3);
        if (ending == Ending::Kept)
            replacement.Keep();
        else
            replacement.Rollback();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(InterruptedInstall, AStartFinishesOrUndoesAnInstallKilledAfterAnyRename)
{
    const struct {
        const char* name;
        Ending ending;
    } cases[] = {{"install that succeeds", Ending::Kept},
                 {"install that fails at its last file", Ending::CommitFails},
                 {"install put back once complete", Ending::UndoneAfterCommit}};
    for (const auto& c : cases) {
        for (int killAfter = 1;; ++killAfter) {
            SCOPED_TRACE(testing::Message() << c.name << ", killed after rename " << killAfter);
            InstallFolders f;
            if (c.ending == Ending::CommitFails)
                fs::create_directory(f.app.File("c.txt")); // a folder in the new file's way

            const int exit = InstallInChild(f, c.ending, killAfter);
            ASSERT_TRUE(exit == 9 || exit == 0) << exit;
            const std::string told = RecoverInterruptedInstall(f.app.Path());

            std::vector<std::string> others;
            const FileSet installed = f.Installed(others);
            EXPECT_TRUE(others.empty()) << "left behind: " << others.front();
            if (c.ending != Ending::Kept && exit == 0) {
                EXPECT_EQ(installed, kOld);
            } else {
                EXPECT_TRUE(installed == kOld || installed == kNew)
                    << "a mixed or incomplete set";
            }
            if (exit == 0) {
                EXPECT_EQ(told, "") << "nothing was pending";
                EXPECT_GE(killAfter, 3) << "every run renames";
                if (c.ending == Ending::Kept) {
                    EXPECT_EQ(installed, kNew);
                }
                break;
            }
            EXPECT_NE(told, "") << "the log tells what the start did";
        }
    }
}

TEST(InterruptedInstall, CopiesStagedBeforeAKillAreRemovedAndTheTargetsKept)
{
    for (std::size_t staged = 1; staged <= kNew.size(); ++staged) {
        SCOPED_TRACE(testing::Message() << "killed after staging " << staged << " file(s)");
        InstallFolders f;
        const pid_t child = ::fork();
        if (child == 0) {
            FileReplacement replacement(f.app.Path());
            auto file = kNew.begin();
            for (std::size_t i = 0; i < staged; ++i, ++file)
                replacement.Stage(f.downloads.File(file->first), f.app.File(file->first));
            ::_exit(9);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(WEXITSTATUS(status), 9);

        EXPECT_EQ(RecoverInterruptedInstall(f.app.Path()),
                  "An interrupted update was undone before it changed any file: its " +
                      std::to_string(staged) + " copied file(s) are removed.");
        std::vector<std::string> others;
        EXPECT_EQ(f.Installed(others), kOld);
        EXPECT_TRUE(others.empty()) << "left behind: " << others.front();
    }
}

TEST(InterruptedInstall, ARecordLeadingThroughALinkOutOfTheFolderChangesNothing)
{
    InstallFolders f;
    // Killed after the first rename: Data/b.txt is set aside. Then "Data" becomes a
    // link to a folder outside, holding files of those names.
    ASSERT_EQ(InstallInChild(f, Ending::Kept, 1), 9);
    TempFolder outside;
    for (const auto& entry : fs::directory_iterator(f.app.File("Data")))
        WriteFileText(outside.File(entry.path().filename().string()), "outside");
    fs::remove_all(f.app.File("Data"));
    fs::create_directory_symlink(outside.Path(), f.app.File("Data"));
    const std::vector<fs::path> outsideBefore{fs::directory_iterator(outside.Path()), {}};

    EXPECT_NE(RecoverInterruptedInstall(f.app.Path()).find("does not read; no file was changed"),
              std::string::npos);
    const std::vector<fs::path> outsideAfter{fs::directory_iterator(outside.Path()), {}};
    EXPECT_EQ(std::set<fs::path>(outsideAfter.begin(), outsideAfter.end()),
              std::set<fs::path>(outsideBefore.begin(), outsideBefore.end()));
    for (const fs::path& file : outsideAfter)
        EXPECT_EQ(ReadFileText(file.string()), "outside") << file;
}

TEST(InterruptedInstall, AllCopiesInPlaceAreKept)
{
    // Killed after the fifth and last rename of a successful install: only the old
    // files kept aside remain to be deleted.
    InstallFolders f;
    ASSERT_EQ(InstallInChild(f, Ending::Kept, 5), 9);

    EXPECT_EQ(RecoverInterruptedInstall(f.app.Path()),
              "An interrupted update was completed: its 3 file(s) are installed.");

    std::vector<std::string> others;
    EXPECT_EQ(f.Installed(others), kNew);
    EXPECT_TRUE(others.empty());
}

TEST(InterruptedInstall, ARecordThatDoesNotReadChangesNothing)
{
    const struct {
        const char* name;
        std::function<std::string(const std::string&)> damage;
    } cases[] = {
        {"empty", [](const std::string&) { return std::string(); }},
        {"cut in half", [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        {"its last line cut", [](const std::string& text) { return text.substr(0, text.size() - 2); }},
        {"a name climbing out",
         [](const std::string& text) {
             std::string damaged = text;
             damaged.replace(damaged.find("Data/b.txt"), 10, "../b.txt");
             return damaged;
         }},
        {"a name from the root",
         [](const std::string& text) {
             std::string damaged = text;
             damaged.replace(damaged.find("Data/b.txt"), 10, "/tmp/b.txt");
             return damaged;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstallFolders f;
        // Killed after the first rename: Data/b.txt is set aside, its place empty.
        ASSERT_EQ(InstallInChild(f, Ending::Kept, 1), 9);
        const std::string record = InstallRecordPath(f.app.Path());
        WriteFileText(record, c.damage(ReadFileText(record)));
        std::vector<std::string> before;
        const FileSet installedBefore = f.Installed(before);

        EXPECT_NE(RecoverInterruptedInstall(f.app.Path()).find("does not read; no file was changed"),
                  std::string::npos);

        std::vector<std::string> after;
        EXPECT_EQ(f.Installed(after), installedBefore);
        EXPECT_EQ(after, before) << "the record and the copies stay for a closer look";
    }
}

TEST(InterruptedInstall, ARecordThatIsAPipeIsNeverWaitedOn)
{
    // Opened for reading, a pipe without a writer would hold the start before any window.
    InstallFolders f;
    ASSERT_EQ(::mkfifo(InstallRecordPath(f.app.Path()).c_str(), 0600), 0);

    EXPECT_NE(RecoverInterruptedInstall(f.app.Path()).find("does not read; no file was changed"),
              std::string::npos);
    EXPECT_TRUE(fs::is_fifo(InstallRecordPath(f.app.Path())));
}

TEST(InterruptedInstall, ARecoveryThatCannotPutAFileBackIsTriedAgainAtTheNextStart)
{
    InstallFolders f;
    // Killed after the first rename: Data/b.txt is set aside, and a folder then takes
    // its place, so that the old file cannot go back.
    ASSERT_EQ(InstallInChild(f, Ending::Kept, 1), 9);
    fs::create_directories(f.app.File("Data/b.txt/in the way"));

    EXPECT_NE(RecoverInterruptedInstall(f.app.Path()).find("the next start tries again"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(InstallRecordPath(f.app.Path())));

    fs::remove_all(f.app.File("Data/b.txt"));
    EXPECT_EQ(RecoverInterruptedInstall(f.app.Path()).rfind("An interrupted update was undone", 0),
              0u);
    std::vector<std::string> others;
    EXPECT_EQ(f.Installed(others), kOld);
    EXPECT_TRUE(others.empty());
}
