// SPDX-License-Identifier: GPL-3.0-or-later
// Two instances started on one folder: the second says so and ends before it reads,
// cleans or writes anything there, so that the first loses none of its work.
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "LockHolder.h"
#include "PortableFolder.h"
#include "mainwindow/StartUp.h"

#include <gtest/gtest.h>

namespace {

TEST(OneInstancePerFolder, ASecondStartEndsWithAMessageAndTouchesNothing)
{
    PortableFolder folder;
    // The first instance deletes temporary cells at start-up and is in a split run.
    folder.Settings().WriteInteger("Settings", "Quorvex", 1);
    ForceDirectories(folder.Path("Temp/run-live01"));
    WriteFileText(folder.Path("Temp/run-live01/split_1.bmp"), "strip");
    const std::string settingsBefore = ReadFileText(folder.Path("Quorvex.ini"));

    LockHolder first(folder.Paths().programFolder);
    ASSERT_EQ(first.Answer(), "held");
    {
        MessageBoxAnswerer answerer;
        MainWindow second;
        EXPECT_EQ(second.FormCreate(folder.Paths()), StartUpResult::Ended);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(answerer.boxes[0].text.rfind("Quorvex is already running from this folder.", 0),
                  0u);
        EXPECT_FALSE(second.engine().StartupComplete);
    }
    EXPECT_EQ(ReadFileText(folder.Path("Temp/run-live01/split_1.bmp")), "strip");
    EXPECT_EQ(ReadFileText(folder.Path("Quorvex.ini")), settingsBefore);

    // Once the first instance has ended, even killed, the folder is free again.
    first.Kill();
    MessageBoxAnswerer answerer;
    MainWindow next;
    EXPECT_EQ(next.FormCreate(folder.Paths()), StartUpResult::Ready);
    // While it runs, it holds the folder in turn.
    EXPECT_EQ(LockHolder(folder.Paths().programFolder).Answer(), "held elsewhere");
}

TEST(OneInstancePerFolder, AStartFolderApartFromTheProgramIsHeldToo)
{
    PortableFolder program;
    TempFolder start;
    std::filesystem::create_directory(start.File("Masks"));
    std::string startFolder = start.Path();
    startFolder.pop_back();

    LockHolder other(startFolder);
    ASSERT_EQ(other.Answer(), "held");
    MessageBoxAnswerer answerer;
    MainWindow second;
    EXPECT_EQ(second.FormCreate({program.Paths().programFolder, startFolder}),
              StartUpResult::Ended);
    EXPECT_EQ(answerer.boxes.size(), 1u);
}

} // namespace
