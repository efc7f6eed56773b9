// SPDX-License-Identifier: GPL-3.0-or-later
// A program killed while it saves a new library leaves, once started again, either no
// trace of that library or the whole library, registered and readable.
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Thrown from the step hook, it stands for the program being killed at that step: the rest of
// SaveLibrary does not run.
struct Killed {};

struct LibrarySaveKill : ::testing::Test {
    TempFolder folder;

    // Both the killed engine and the restarted one get the same folders, settings file and library
    // name, so the restart sees exactly what the killed save left.
    void Prepare(Engine& engine, RecordingHost& host)
    {
        engine.LibrariesFolder = folder.Path();
        engine.MasksFolder = folder.Path();
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.CellWidth = engine.CellHeight = 8;
        engine.NewLibraryFolder = folder.Path();
        host.options.newLibraryName = "Coast";
    }
    std::string Picture(const std::string& name)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(SaveBmp(Bitmap24(8, 8, Rgb8{5, 6, 7}), path), "");
        return path;
    }
    int Registered() const
    {
        // The count is read fresh from the settings file each time, and is 0 when the file or key
        // is missing.
        return IniFile(folder.File("Quorvex.ini"))
            .ReadInteger("Libraries", "Number of libraries", 0);
    }
};

TEST_F(LibrarySaveKill, EveryKillPointLeavesNothingOrAWholeLibrary)
{
    const std::vector<std::string> pictures{Picture("A.bmp"), Picture("B.bmp")};
    const std::string wholeList = pictures[0] + "\r\n" + pictures[1] + "\r\n";
    const struct {
        const char* name;
        Engine::LibrarySaveStep step;
        bool registered;
    } cases[] = {
        {"killed with the list written", Engine::LibrarySaveStep::ListWrittenAside, false},
        {"killed with the library registered", Engine::LibrarySaveStep::Registered, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without settings or a list; removing a file that does not exist is not
        // an error.
        std::filesystem::remove(folder.File("Quorvex.ini"));
        std::filesystem::remove(folder.File("Coast.lst"));
        {
            RecordingHost host;
            Engine engine{host};
            Prepare(engine, host);
            host.options.libraryFiles = pictures;
            engine.AfterLibrarySaveStep = [&](Engine::LibrarySaveStep step) {
                if (step == c.step)
                    throw Killed{};
            };
            EXPECT_THROW(engine.SaveLibrary(), Killed);
        }

        // The next start settles what the killed save left.
        RecordingHost host;
        Engine engine{host};
        Prepare(engine, host);
        // FinishLibrarySaves settles what a killed save left: no .pending file may remain in
        // either case, and each case adds exactly one line to the log.
        engine.FinishLibrarySaves();
        EXPECT_EQ(FindFiles(folder.Path(), "*.pending"), std::vector<std::string>{});
        EXPECT_EQ(Registered(), c.registered ? 1 : 0);
        if (c.registered) {
            EXPECT_EQ(ReadFileText(folder.File("Coast.lst")), wholeList);
            EXPECT_EQ(
                IniFile(folder.File("Quorvex.ini")).ReadString("Libraries", "Library Path 1", ""),
                "Coast.lst");
        } else {
            EXPECT_FALSE(FileExists(folder.File("Coast.lst")));
        }
        EXPECT_EQ(engine.RunLog.size(), 1u);
    }
}

// A save that runs to the end already leaves no .pending file, so a later FinishLibrarySaves finds
// nothing to do and changes neither the list nor the settings.
TEST_F(LibrarySaveKill, AnUninterruptedSaveLeavesNothingAside)
{
    RecordingHost host;
    Engine engine{host};
    Prepare(engine, host);
    host.options.libraryFiles = {Picture("A.bmp")};
    engine.SaveLibrary();
    EXPECT_EQ(ReadFileText(folder.File("Coast.lst")), folder.File("A.bmp") + "\r\n");
    EXPECT_EQ(Registered(), 1);
    EXPECT_EQ(FindFiles(folder.Path(), "*.pending"), std::vector<std::string>{});
    EXPECT_EQ(engine.LibraryCount, 1);

    // A start with nothing to settle changes nothing.
    engine.FinishLibrarySaves();
    EXPECT_EQ(ReadFileText(folder.File("Coast.lst")), folder.File("A.bmp") + "\r\n");
    EXPECT_EQ(Registered(), 1);
}

} // namespace
