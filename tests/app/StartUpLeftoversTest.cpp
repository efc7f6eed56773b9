// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up removes what a killed instance left in the program's folders, and nothing else.
#include "DownloadRecord.h"
#include "EndedProcess.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "PortableFolder.h"
#include "mainwindow/StartUp.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

/// A folder made as mkdtemp makes one: only its owner may enter it; or, `open`, as
/// folders are usually made.
void MakePrivateFolder(const std::string& path, bool open = false)
{
    ForceDirectories(path);
    using fs::perms;
    fs::permissions(path,
                    open ? perms::owner_all | perms::group_read | perms::group_exec |
                               perms::others_read | perms::others_exec
                         : perms::owner_all,
                    fs::perm_options::replace);
}

TEST(StartUpLeftovers, RemovesWhatKilledSavesRunsAndDownloadsLeft)
{
    PortableFolder folder;
    ForceDirectories(folder.Path("Results"));
    folder.Settings().WriteString("Directories", "Result Path", folder.Path("Results"));
    const std::string ended = std::to_string(EndedProcessId());
    const std::string saveLeftover = ".quorvex-" + ended + "-7.tmp";
    const std::vector<std::string> leftovers{
        saveLeftover,                  // the settings file's
        "Results/" + saveLeftover,     // a result's
        "Libraries/" + saveLeftover,   // a library list's
        "Temp/run-Ab12Cd/split_1.bmp", // a split run's strips
        "Updates/Quorvex.part-x1Y2z3", // a download's
        "Updates/data/Masks.zip.part-000000",
        "Updates/data/Masks.zip", // a download of an update run killed before its end
    };
    const std::vector<std::string> kept{"Temp/Cell_1.jpg",
                                        "Temp/run-notes.txt",
                                        "Temp/run-kept/a.bmp",
                                        "Updates/Quorvex",
                                        "Updates/Backup/old.part-1",
                                        "Results/Harbour (Result).jpg",
                                        "Results/.quorvex-" + std::to_string(getpid()) + "-0.tmp"};
    MakePrivateFolder(folder.Path("Temp/run-Ab12Cd"));
    for (const std::string& name : leftovers) {
        ForceDirectories(ExtractFilePath(folder.Path(name)));
        WriteFileText(folder.Path(name), "left over");
    }
    for (const std::string& name : kept) {
        ForceDirectories(ExtractFilePath(folder.Path(name)));
        WriteFileText(folder.Path(name), "keep");
    }
    const std::string downloadRecord = "Updates/" + DownloadRecordName();
    ASSERT_TRUE(SaveDownloadRecord(folder.Path(downloadRecord), {"data/Masks.zip"}));

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Temp/run-Ab12Cd")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path(downloadRecord)));
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFileText(folder.Path(name)), "keep") << name;
    const auto& log = form.engine().RunLog;
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Removed 7 temporary file(s) or folder(s) left by work that was cut short"),
              log.end());
}

TEST(StartUpLeftovers, KeepsTheUsersFilesThatOnlyLookLikeLeftovers)
{
    // The user's own folder, which `Temp` and `Updates` link to in the second case.
    const std::vector<std::string> usersFiles{
        "run-photos/beach.jpg",   // a private folder with a run's name
        "run-Ab12Cd/split_1.bmp", // exactly what a run leaves, but not the program's folder
        "run-Ab12Cd/split_2.bmp",
        "Quorvex.part-x1Y2z3", // what a download leaves, likewise
        "data/Masks.zip.part-000000",
    };
    const struct {
        const char* name;
        bool linked; ///< `Temp` and `Updates` are links to the user's folder
        std::vector<std::string> kept;
    } cases[] = {
        {"the program's own Temp",
         false,
         {"Temp/run-photos/beach.jpg",   // holds what no run writes
          "Temp/run-ab12cd/split_1.bmp", // open to others, as mkdtemp never makes it
          "Temp/run-Ab12Cd/notes.txt"}},
        {"Temp and Updates are links", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortableFolder folder;
        const std::string users = folder.Path("Users");
        for (const std::string& name : usersFiles) {
            MakePrivateFolder(ExtractFilePath(users + "/" + name));
            WriteFileText(users + "/" + name, "keep");
        }
        if (c.linked) {
            fs::create_directory_symlink(users, folder.Path("Temp"));
            fs::create_directory_symlink(users, folder.Path("Updates"));
        }
        for (const std::string& name : c.kept) {
            MakePrivateFolder(ExtractFilePath(folder.Path(name)),
                              name.starts_with("Temp/run-ab12cd"));
            WriteFileText(folder.Path(name), "keep");
        }

        MessageBoxAnswerer answerer;
        MainWindow form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        for (const std::string& name : usersFiles)
            EXPECT_EQ(ReadFileText(users + "/" + name), "keep") << name;
        for (const std::string& name : c.kept)
            EXPECT_EQ(ReadFileText(folder.Path(name)), "keep") << name;
        const auto& log = form.engine().RunLog;
        EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& line) {
            return line.starts_with("Removed ");
        }));
    }
}

} // namespace
