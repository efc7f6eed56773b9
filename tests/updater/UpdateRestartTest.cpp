// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TEST(UpdateRestart, TheScriptReplacesTheEndedProgramAndStartsItAgain)
{
    namespace fs = std::filesystem;
    TempFolder web, app;
    const std::string program = app.File("quorvex");
    fs::copy_file(QUORVEX_RESTART_STANDIN, program);
    fs::permissions(program, fs::perms(0755));
    WriteFileText(app.File("a.txt"), "old a");
    fs::create_directory(web.File("Updates"));
    // The new program tells how it was started, and whether the old one had ended.
    const std::string newProgram = "#!/bin/sh\n[ -e Quorvex.ini ] || set -- 'before the end'\n"
                                   "echo \"restarted $1 in $(pwd)\" > ran.txt\n";
    WriteFileText(web.File("Updates/a.txt"), "new a");
    WriteFileText(web.File("Updates/quorvex"), newProgram);
    WriteFileText(web.File("Updates/QuorvexUpdate.xml"),
                  UpdateDescription({{"a.txt", "", "no"}, {"quorvex", "", "yes"}}));

    const std::string run =
        "cd '" + app.Path() + "' && ./quorvex 'file://" + web.Path() + "Updates' 2>/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0) << "the update asked the program to end";
    EXPECT_TRUE(fs::exists(app.File("Quorvex.ini"))) << "the program ended cleanly";

    // The script waits for the program's end, then works on its own; a loaded machine may
    // take its time, so the wait ends when the file appears or after two minutes.
    std::string ran;
    for (int i = 0; i < 2400 && ran.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ran = ReadFileText(app.File("ran.txt"));
    }
    const std::string folder = fs::canonical(app.Path()).string();
    EXPECT_EQ(ran, "restarted /r in " + folder + "\n") << "the new program ran in its folder";
    EXPECT_EQ(ReadFileText(program), newProgram);
    EXPECT_EQ(fs::status(program).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(ReadFileText(app.File("a.txt")), "new a");
    EXPECT_FALSE(fs::exists(app.File("Updates")));
    EXPECT_FALSE(fs::exists(app.File("quorvex.sh")));
    EXPECT_EQ(ReadFileText(app.File("Backup/Version 6.1.0.0/quorvex")),
              ReadFileText(QUORVEX_RESTART_STANDIN));
}
