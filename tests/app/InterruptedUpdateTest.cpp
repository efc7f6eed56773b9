// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"
#include "FileReplacement.h"
#include "FileText.h"
#include "PortableFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

TEST(InterruptedUpdate, StartUpPutsTheSettingsFileBackBeforeReadingIt)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    // The kept settings name the Results folder and the downloaded copy names another, so the
    // engine's result folder after start-up shows which copy was read.
    folder.Settings().WriteString("Directories", "Result Path", folder.Path("Results"));
    TempFolder downloads;
    WriteFileText(downloads.File("Quorvex.ini"), "[Directories]\r\nResult Path=elsewhere\r\n");
    WriteFileText(downloads.File("readme.txt"), "new readme");
    // An update dies right after setting the settings file aside: it is missing now.
    const pid_t child = ::fork();
    if (child == 0) {
        // The forked child works on the same folders; _exit skips destructors, so the child leaves
        // the temporary folders in place, and the callback's code 9 marks a stop inside Commit
        // rather than the 0 after it.
        FileReplacement replacement(folder.Path(""), [] { ::_exit(9); });
        for (const char* name : {"Quorvex.ini", "readme.txt"})
            replacement.Stage(downloads.File(name), folder.Path(name));
        replacement.Commit();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 9);
    ASSERT_FALSE(std::filesystem::exists(folder.Path("Quorvex.ini")));

    MainWindow form;
    // Start-up must still reach Ready, having put the set-aside settings back, removed the
    // half-copied readme and logged the undo in Updater.txt.
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);

    EXPECT_EQ(form.engine().ResultFolder, folder.Path("Results")) << "not the first-run default";
    EXPECT_FALSE(std::filesystem::exists(folder.Path("readme.txt")));
    EXPECT_NE(ReadFileText(folder.Path("Updater.txt")).find("An interrupted update was undone"),
              std::string::npos);
}
