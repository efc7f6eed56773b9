// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up removes what a killed instance left in the program's folders, and nothing else.
#include "EndedProcess.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "PortableFolder.h"
#include "mainwindow/StartUp.h"

#include <gtest/gtest.h>

namespace {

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
    };
    const std::vector<std::string> kept{"Temp/Cell_1.jpg",
                                        "Temp/run-notes.txt",
                                        "Temp/run-kept/a.bmp",
                                        "Updates/Quorvex",
                                        "Updates/Backup/old.part-1",
                                        "Results/Harbour (Result).jpg",
                                        "Results/.quorvex-" + std::to_string(getpid()) + "-0.tmp"};
    for (const std::string& name : leftovers) {
        ForceDirectories(ExtractFilePath(folder.Path(name)));
        WriteFileText(folder.Path(name), "left over");
    }
    for (const std::string& name : kept) {
        ForceDirectories(ExtractFilePath(folder.Path(name)));
        WriteFileText(folder.Path(name), "keep");
    }

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    for (const std::string& name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(folder.Path(name))) << name;
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Temp/run-Ab12Cd")));
    for (const std::string& name : kept)
        EXPECT_EQ(ReadFileText(folder.Path(name)), "keep") << name;
    const auto& log = form.engine().RunLog;
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Removed 6 temporary file(s) or folder(s) left by work that was cut short"),
              log.end());
}

} // namespace
