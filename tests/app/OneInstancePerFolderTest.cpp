// SPDX-License-Identifier: GPL-3.0-or-later
// Two instances started on one folder: the second says so and ends before it reads,
// cleans or writes anything there, so that the first loses none of its work.
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "LockHolder.h"
#include "PortableFolder.h"
#include "mainwindow/StartUp.h"

#include <functional>
#include <memory>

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

TEST(OneInstancePerFolder, AFolderThatCannotBeLockedEndsTheStartWithAMessageInFront)
{
    const struct {
        const char* name;
        std::function<std::unique_ptr<LockHolder>(const PortableFolder&)> hold;
        std::string told;
    } cases[] = {
        {"another instance holds it",
         [](const PortableFolder& folder) {
             return std::make_unique<LockHolder>(folder.Paths().programFolder);
         },
         "Quorvex is already running from this folder."},
        // A folder in the lock file's place stands for another user's lock file that
        // this process cannot open: whether an instance works there cannot be told.
        {"the lock file cannot be opened",
         [](const PortableFolder& folder) {
             std::filesystem::create_directory(folder.Path("Quorvex.lock"));
             return nullptr;
         },
         "Quorvex cannot take its lock file "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PortableFolder folder;
        const std::unique_ptr<LockHolder> other = c.hold(folder);
        const std::string settingsBefore = ReadFileText(folder.Path("Quorvex.ini"));
        MessageBoxAnswerer answerer;
        StartUpResult result = StartUpResult::Ready;
        const ProgramWindows windows = CreateProgramWindows(folder.Paths(), result);

        EXPECT_EQ(result, StartUpResult::Ended);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Warning);
        EXPECT_EQ(answerer.boxes[0].text.rfind(c.told, 0), 0u) << answerer.boxes[0].text;
        EXPECT_FALSE(answerer.boxes[0].underSplash);
        EXPECT_FALSE(windows.main->engine().StartupComplete);
        EXPECT_EQ(ReadFileText(folder.Path("Quorvex.ini")), settingsBefore);
    }
}

} // namespace
