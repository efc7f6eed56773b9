// SPDX-License-Identifier: GPL-3.0-or-later
// A run the memory cannot hold is split further, and one that runs out of memory all
// the same ends with a message instead of ending the program.
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Positions in the host's print-size and density lists, which the options store as indexes.
constexpr int kA5 = 0, k175Dpi = 5;

// A run in its own temporary folder with a two-picture library and a flat 120 x 120 source; only
// the memory reported as available differs from case to case.
struct MemoryRun {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    explicit MemoryRun(int availableMegabytes)
    {
        ForceDirectories(folder.File("Masks"));
        ForceDirectories(folder.File("Temp"));
        engine.MasksFolder = folder.File("Masks/");
        engine.TempFolder = folder.File("Temp/");
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.ResultFolder = folder.File("Results");
        for (int i = 1; i <= 2; ++i) {
            const std::string path = folder.File("library" + std::to_string(i) + ".bmp");
            EXPECT_EQ(SaveBmp(Bitmap24(16, 16, Rgb8{std::uint8_t(i * 100), 9, 9}), path), "");
            engine.CellFileNames[std::size_t(i)] = path;
        }
        engine.LibraryCount = 2;
        engine.LibraryDirty = true;
        host.options.printSizeIndex = kA5;
        host.options.densityIndex = k175Dpi; // 1008 x 1008 pixels, 3 MB
        host.options.autosave = true;
        host.options.sourceFile = folder.File("Harbour.bmp");
        EXPECT_EQ(SaveBmp(Bitmap24(120, 120, Rgb8{100, 100, 100}), host.options.sourceFile), "");
        // The engine asks this lambda for free memory, so the split follows the case and not the
        // machine running the test.
        engine.AvailableMemory = [availableMegabytes] { return availableMegabytes; };
        engine.SplitLimitMegabytes = 100; // the limit alone never splits this run
        // Loaded last, after every option is set, so the result sizes come from them: ResultWidth
        // is checked to be 1008 below.
        engine.LoadPicture();
    }
};

// With 1 MB even one part does not fit, so the part count stays 1, nothing is saved and one
// warning is shown; 0 MB counts as unknown and the run goes on whole.
TEST(RunMemory, TheSplitCountsEveryPictureARunHolds)
{
    const struct {
        const char* name;
        int availableMegabytes;
        int parts;
        bool saved;
    } cases[] = {
        {"room for all", 1000, 1, true},
        // Five result-sized pictures of 3 MB do not fit in 10 MB; halves do.
        {"room for halves", 10, 2, true},
        {"room for no part", 1, 1, false},
        {"memory unknown", 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryRun run(c.availableMegabytes);
        ASSERT_EQ(run.engine.ResultWidth, 1008);
        run.engine.StartProcess();
        EXPECT_EQ(run.engine.PartCount, c.parts);
        // Split results carry their part number in the file name, so a two-part run is checked by
        // its second part's file.
        EXPECT_EQ(FileExists(run.folder.File(c.parts == 1 ? "Results/Harbour (Result).jpg"
                                                          : "Results/Harbour (Result 2).jpg")),
                  c.saved);
        EXPECT_EQ(run.host.warnings.size(), c.saved ? 0u : 1u);
        if (!c.saved) {
            EXPECT_EQ(run.host.warnings[0].rfind("There is not enough memory", 0), 0u);
        }
        // A refused run must end idle too.
        EXPECT_FALSE(run.engine.EngineBusy);
    }
}

TEST(RunMemory, ARunPastTheAddressSpaceCapEndsWithAMessageAndTheProgramGoesOn)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer's operator new ends the process on a refused "
                    "allocation instead of throwing";
#endif
    TempFolder folder;
    QProcess child;
    // The child gets the temporary folder as its only argument and reports what happened as lines
    // on its standard output.
    child.start(QUORVEX_RUN_UNDER_MEMORY_CAP, {QString::fromStdString(folder.Path())});
    // A timeout of -1 waits without limit.
    ASSERT_TRUE(child.waitForStarted(-1));
    ASSERT_TRUE(child.waitForFinished(-1));
    const std::string out = child.readAllStandardOutput().toStdString();
    SCOPED_TRACE(out + child.readAllStandardError().toStdString());
    // A normal exit with code 0 shows the refused allocation did not end the process.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_NE(out.find("warning There is not enough memory for this photo mosaic."),
              std::string::npos);
    EXPECT_NE(out.find("busy 0"), std::string::npos);
    EXPECT_NE(out.find("source 200 x 283"), std::string::npos);
    // The failed run leaves no file in Temp.
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("Temp")));
}

} // namespace
