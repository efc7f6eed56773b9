// SPDX-License-Identifier: GPL-3.0-or-later
#include "library/LibraryList.h"
#include "Engine.h"
#include "FileText.h"
#include "IniFile.h"
#include "PictureFile.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

// Each case rewrites the same list file, so one folder serves them all; the expected paths show
// that CR LF and a bare LF both end a line, that a last line without a break still counts, that
// empty lines are dropped, and that leading or trailing spaces and tabs stay part of the path.
TEST(ReadLibraryList, KeepsNonEmptyLinesUnchanged)
{
    TempFolder folder;
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> paths;
    } cases[] = {
        {"CR LF", "/a.jpg\r\n/b.jpg\r\n", {"/a.jpg", "/b.jpg"}},
        {"LF, last line open", "/a.jpg\n/b.jpg", {"/a.jpg", "/b.jpg"}},
        {"empty lines skipped", "\r\n/a.jpg\r\n\r\n\n\r\n/b.jpg\r\n\r\n", {"/a.jpg", "/b.jpg"}},
        {"spaces kept", " /a b.jpg \r\n\t/c.jpg\n", {" /a b.jpg ", "\t/c.jpg"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileText(folder.File("List.lst"), c.bytes);
        // The limit of 5000 is far above any case here, so no case is cut short by it.
        const LibraryListRead read = ReadLibraryList(folder.File("List.lst"), 5000);
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.paths, c.paths);
    }
}

// Worked: each of the 5003 paths is followed by an empty line, giving 10006 lines; because only
// paths count towards the limit of 5000, the reader keeps /p1.jpg to /p5000.jpg and reports 3 left
// over, where counting empty lines too would have stopped at /p2500.jpg.
TEST(ReadLibraryList, StopsAtTheLimitCountingOnlyPaths)
{
    TempFolder folder;
    std::string bytes;
    for (int i = 1; i <= 5003; ++i)
        bytes += "/p" + std::to_string(i) + ".jpg\r\n\r\n";
    WriteFileText(folder.File("Big.lst"), bytes);
    const LibraryListRead read = ReadLibraryList(folder.File("Big.lst"), 5000);
    ASSERT_EQ(read.paths.size(), 5000u);
    EXPECT_EQ(read.paths.back(), "/p5000.jpg");
    // The paths after the limit are not dropped without a word.
    EXPECT_NE(read.leftOut.find(folder.File("Big.lst") + ": 3 picture path(s) after the first 5000"),
              std::string::npos)
        << read.leftOut;
}

TEST(ReadLibraryList, LeavesOutLinesTooLongForAPath)
{
    TempFolder folder;
    // This line is exactly kMaxListLineBytes bytes (a slash plus kMaxListLineBytes - 1 letters),
    // so it is kept; the same line with one more byte, and the 3 MiB run of 'c', are over the
    // limit and make up the "2 line(s) too long".
    const std::string longest = "/" + std::string(kMaxListLineBytes - 1, 'a');
    WriteFileText(folder.File("Long.lst"), "/a.jpg\r\n" + longest + "\r\n" + longest + "b\n" +
                                               std::string(3 << 20, 'c') + "\r\n/b.jpg");
    const LibraryListRead read = ReadLibraryList(folder.File("Long.lst"), 5000);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.paths, (std::vector<std::string>{"/a.jpg", longest, "/b.jpg"}));
    EXPECT_NE(read.leftOut.find("2 line(s) too long"), std::string::npos);
    // The report stays under 300 bytes plus the folder path, so the text of the over-long lines is
    // not copied into it.
    EXPECT_LT(read.leftOut.size(), 300u + folder.Path().size());
}

TEST(ReadLibraryList, ReportsFilesThatCannotBeRead)
{
    TempFolder folder;
    // A missing file and a folder are both unreadable as a list; each error must name the path,
    // and no paths come back.
    for (const std::string& path : {folder.File("Missing.lst"), folder.Path()}) {
        SCOPED_TRACE(path);
        const LibraryListRead read = ReadLibraryList(path, 5000);
        EXPECT_NE(read.error.find(path), std::string::npos);
        EXPECT_TRUE(read.paths.empty());
    }
}

TEST(WriteLibraryList, EndsEveryLineWithCrLfAndReadsBack)
{
    TempFolder folder;
    const std::vector<std::string> paths{"/a.jpg", " /spaced name.jpg "};
    // An empty string means the write succeeded; a refused write returns a non-empty message.
    ASSERT_EQ(WriteLibraryList(folder.File("L.lst"), paths), "");
    // CR LF follows every path, the last one included, and reading the file back gives the same
    // vector, spaces and all.
    EXPECT_EQ(ReadFileText(folder.File("L.lst")), "/a.jpg\r\n /spaced name.jpg \r\n");
    EXPECT_EQ(ReadLibraryList(folder.File("L.lst"), 5000).paths, paths);

    // A path with a line break would come back as two: the old list stays.
    EXPECT_NE(WriteLibraryList(folder.File("L.lst"), {"/x.jpg", "/bad\nname.jpg"}), "");
    // The earlier content is still there byte for byte, so the refused write left neither /x.jpg
    // nor any part of the new list in the file.
    EXPECT_EQ(ReadFileText(folder.File("L.lst")), "/a.jpg\r\n /spaced name.jpg \r\n");
}

// The engine takes the host by reference, and members are built in declaration order, so host must
// stay declared before engine.
struct LibraryListFixture : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        // Every folder and the settings file point into the temporary folder, so nothing outside
        // it is read or written.
        engine.LibrariesFolder = folder.Path();
        engine.MasksFolder = folder.Path();
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.SeedFromClock = false;
        // An 8 by 8 cell matches the 8 by 8 pictures that Picture makes.
        engine.CellWidth = engine.CellHeight = 8;
    }
    // The save is checked with EXPECT rather than ASSERT, so a failed save is reported but the
    // path is still returned.
    std::string Picture(const std::string& name, Rgb8 colour)
    {
        const std::string path = folder.File(name);
        EXPECT_EQ(SaveBmp(Bitmap24(8, 8, colour), path), "");
        return path;
    }
    // Registers a list file as library `index` of the combo and selects it.
    void Register(int index, const std::string& listFile)
    {
        // LibraryListCount only grows here: registering index 1 after index 0 gives 2, and
        // registering index 0 again leaves it unchanged.
        engine.LibraryPathTable[std::size_t(index)] = listFile;
        engine.LibraryListCount = std::max(engine.LibraryListCount, index + 1);
        host.options.libraryIndex = index;
    }
    // Slot 0 of CellFileNames is not part of the library; the library's pictures sit at 1 to
    // LibraryCount.
    std::vector<std::string> Library() const
    {
        return {engine.CellFileNames.begin() + 1,
                engine.CellFileNames.begin() + 1 + engine.LibraryCount};
    }
};

TEST_F(LibraryListFixture, DatabaseReadLoadsAndAnalysesTheChosenLibrary)
{
    const std::string dark = Picture("Dark.bmp", {10, 10, 10});
    const std::string light = Picture("Light.bmp", {200, 200, 200});
    // The light picture (mean red 200) comes first in the file, with an empty line after it, so
    // the order dark (10), light (200) can only come from sorting by mean red.
    WriteFileText(folder.File("Two.lst"), light + "\r\n\r\n" + dark + "\n");
    Register(0, folder.File("Two.lst"));

    engine.DatabaseRead();
    EXPECT_EQ(Library(), (std::vector<std::string>{dark, light})); // sorted by mean red
    EXPECT_EQ(host.labels[Control::LibraryEntries], "2 entries");
    EXPECT_FALSE(host.visible[Control::FirstUseHint]);
    EXPECT_FALSE(engine.LibraryDirty);
    EXPECT_EQ(engine.EffectPreviewPicture, 1);
    ASSERT_FALSE(host.statuses.empty());
    // Both status texts start with a space, and the comparison is exact.
    EXPECT_EQ(host.statuses.front(), " Loading database...");
    EXPECT_EQ(host.statuses.back(), " Ready");
    EXPECT_TRUE(host.warnings.empty());

    // Reading a library ends single-cell mode; the library then waits for the next run
    // to be analysed.
    engine.SingleCellMode = true;
    // This second read starts with SingleCellMode set, unlike the first.
    engine.DatabaseRead();
    EXPECT_FALSE(engine.SingleCellMode);
    EXPECT_TRUE(engine.LibraryDirty);
    EXPECT_FALSE(host.checkBoxes[Control::SingleCell].checked);
    EXPECT_EQ(host.checkBoxes[Control::SingleCell].caption, "Use a single cell");
}

TEST_F(LibraryListFixture, EmptyListGivesAnEmptyLibrary)
{
    WriteFileText(folder.File("Empty.lst"), "");
    Register(0, folder.File("Empty.lst"));
    // An empty list is not an error: the library becomes empty, and the one warning says so.
    engine.DatabaseRead();
    EXPECT_EQ(engine.LibraryCount, 0);
    EXPECT_EQ(host.labels[Control::LibraryEntries], "0 entries");
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Library is empty"});
}

TEST_F(LibraryListFixture, AHugeLineNeverReachesTheLogWhole)
{
    const std::string picture = Picture("P.bmp", {1, 2, 3});
    // 2 << 20 gives a 2 MiB line of 'x', far over the line limit, so it is left out, while the
    // picture on the next line is still loaded.
    WriteFileText(folder.File("Huge.lst"), std::string(2 << 20, 'x') + "\r\n" + picture + "\r\n");
    Register(0, folder.File("Huge.lst"));
    engine.DatabaseRead();
    EXPECT_EQ(Library(), std::vector<std::string>{picture});
    ASSERT_FALSE(engine.RunLog.empty());
    // rfind with position 0 matches only at the start, so this checks that the first log line
    // begins with the left-out note.
    EXPECT_EQ(engine.RunLog.front().rfind("Left out of the library list", 0), 0u);
    for (const std::string& line : engine.RunLog)
        EXPECT_LE(line.size(), RunLogLines::kMaxLineBytes + 3);

    // Whoever adds a line, the log keeps it shortened, cut between characters.
    engine.RunLog.push_back("ERR: Cell file /" + std::string(20000, 'y') + " does not exist");
    // Worked: kMaxLineBytes - 1 letters followed by two 2-byte UTF-8 characters is kMaxLineBytes +
    // 3 bytes; a cut at kMaxLineBytes would fall between the two bytes of the first character, so
    // the cut moves back before it and only the letters plus "..." remain.
    const std::string umlauts =
        std::string(RunLogLines::kMaxLineBytes - 1, 'z') + "\xC3\xBC\xC3\xBC";
    engine.RunLog.push_back(umlauts);
    // The long ASCII line is cut at exactly kMaxLineBytes, and "..." brings it to kMaxLineBytes +
    // 3.
    EXPECT_EQ(engine.RunLog[engine.RunLog.size() - 2].size(), RunLogLines::kMaxLineBytes + 3);
    EXPECT_EQ(engine.RunLog.back(), std::string(RunLogLines::kMaxLineBytes - 1, 'z') + "...");
}

TEST_F(LibraryListFixture, EffectPreviewPictureIsNeverTheLast)
{
    std::string list;
    for (int i = 0; i < 5; ++i)
        list += Picture("P" + std::to_string(i) + ".bmp", {std::uint8_t(i * 40), 0, 0}) + "\r\n";
    WriteFileText(folder.File("Five.lst"), list);
    Register(0, folder.File("Five.lst"));
    // The seeds include both ends of the 32-bit range, 0 and 0xFFFFFFFF, so no seed may push the
    // choice outside 1 to 3.
    for (std::uint32_t seed : {0u, 1u, 77u, 0xFFFFFFFFu, 123456789u}) {
        SetRandomSeed(seed);
        engine.DatabaseRead();
        EXPECT_GE(engine.EffectPreviewPicture, 1);
        EXPECT_LE(engine.EffectPreviewPicture, 3);
    }
}

// Library 0, with its one picture, is loaded first so that each failing read below has a library
// that must stay in use.
TEST_F(LibraryListFixture, ListsThatCannotBeReadAreToldAndThePreviousLibraryStaysChosen)
{
    const std::string only = Picture("Only.bmp", {1, 2, 3});
    WriteFileText(folder.File("One.lst"), only + "\r\n");
    Register(0, folder.File("One.lst"));
    engine.DatabaseRead();
    ASSERT_EQ(Library(), std::vector<std::string>{only});
    // A named pipe with no writer stands in for a list that is not a regular file; the case below
    // expects DatabaseRead to return and give a warning naming it.
    ASSERT_EQ(::mkfifo(folder.File("Pipe.lst").c_str(), 0600), 0);

    const struct {
        const char* name;
        std::string listFile;
        // The number of warnings each case expects: an empty list path stays silent, while a
        // missing list and a pipe each give one.
        std::size_t warnings;
    } cases[] = {
        {"missing list", folder.File("Gone.lst"), 1},
        {"no list at all", "", 0},
        {"a pipe", folder.File("Pipe.lst"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        Register(1, c.listFile);
        // The combo is set to the new entry as if it had been picked; after the failed read it
        // must be back on 0.
        host.comboIndexes[Control::Library] = 1;
        engine.DatabaseRead();
        EXPECT_EQ(Library(), std::vector<std::string>{only});
        EXPECT_EQ(host.warnings.size(), c.warnings);
        // The combo shows the library a run would use.
        EXPECT_EQ(host.comboIndexes[Control::Library], 0);
    }
    // The warnings are cleared at the start of each case, so only the pipe case, the last, is left
    // here.
    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_NE(host.warnings[0].find("Pipe.lst"), std::string::npos);
    host.warnings.clear();
    Register(1, folder.File("Gone.lst"));
    engine.DatabaseRead();
    // The exact text, with CR LF between its two sentences.
    EXPECT_EQ(host.warnings, std::vector<std::string>{"The library list " + folder.File("Gone.lst") +
                                                      " does not exist.\r\nThe library that was "
                                                      "loaded stays in use."});
}

TEST_F(LibraryListFixture, SaveLibraryWritesRegistersAndReads)
{
    const std::vector<std::string> first{Picture("A.bmp", {9, 9, 9}), Picture("B.bmp", {1, 1, 1})};
    engine.NewLibraryFolder = folder.Path();
    host.options.newLibraryName = "Beaches";
    host.options.libraryFiles = first;
    // The list is written to NewLibraryFolder under the new name with .lst added; the settings
    // keep the bare file name under a 1-based "Library Path N" key, while LibraryPathTable holds
    // the full path at a 0-based index.
    engine.SaveLibrary();

    const std::string listFile = folder.File("Beaches.lst");
    IniFile settings(engine.SettingsFile);
    EXPECT_EQ(ReadFileText(listFile), first[0] + "\r\n" + first[1] + "\r\n");
    EXPECT_EQ(settings.ReadString("Libraries", "Library Path 1", ""), "Beaches.lst");
    EXPECT_EQ(settings.ReadInteger("Libraries", "Number of libraries", 0), 1);
    EXPECT_EQ(host.comboItems[Control::Library], std::vector<std::string>{"Beaches"});
    EXPECT_EQ(engine.LibraryPathTable[0], listFile);
    EXPECT_EQ(engine.LibraryListCount, 1);
    // Saving also loads the library just saved, so its two pictures are counted.
    EXPECT_EQ(engine.LibraryCount, 2);
    // The list file did not exist yet, so no overwrite question is asked.
    EXPECT_TRUE(host.questions.empty());

    // Declining the overwrite changes nothing.
    host.options.libraryFiles = {first[0]};
    // The host answers the queued questions in order, so this save gets "no".
    host.questionAnswers = {false};
    engine.SaveLibrary();
    EXPECT_EQ(host.questions,
              std::vector<std::string>{"Library already exists. Do you want to overwrite?"});
    EXPECT_EQ(ReadFileText(listFile), first[0] + "\r\n" + first[1] + "\r\n");
    EXPECT_EQ(settings.ReadInteger("Libraries", "Number of libraries", 0), 1);
    EXPECT_EQ(host.comboItems[Control::Library].size(), 1u);
    EXPECT_EQ(engine.LibraryListCount, 1);

    // Accepting it writes the new list and registers the name a second time.
    host.questionAnswers = {true};
    engine.SaveLibrary();
    // Overwriting gives a second registration of the same file rather than reusing the first, so
    // there are two "Beaches" entries, and LibraryCount follows the new one-picture list.
    EXPECT_EQ(ReadFileText(listFile), first[0] + "\r\n");
    EXPECT_EQ(settings.ReadString("Libraries", "Library Path 2", ""), "Beaches.lst");
    EXPECT_EQ(settings.ReadInteger("Libraries", "Number of libraries", 0), 2);
    EXPECT_EQ(host.comboItems[Control::Library], (std::vector<std::string>{"Beaches", "Beaches"}));
    EXPECT_EQ(engine.LibraryPathTable[1], listFile);
    EXPECT_EQ(engine.LibraryListCount, 2);
    EXPECT_EQ(engine.LibraryCount, 1);
}

TEST_F(LibraryListFixture, SaveLibraryLeavesOutANameWithALineBreakAndSavesTheRest)
{
    const std::string good = Picture("Good.bmp", {9, 9, 9});
    engine.NewLibraryFolder = folder.Path();
    host.options.newLibraryName = "Mixed";
    // Both an LF and a lone CR in a name count as a line break.
    host.options.libraryFiles = {good, folder.File("two\nlines.bmp"), folder.File("cr\r.bmp")};
    engine.SaveLibrary();

    EXPECT_EQ(ReadFileText(folder.File("Mixed.lst")), good + "\r\n");
    // The log shows each line break as a backslash followed by n or r, so every entry stays on one
    // line.
    EXPECT_EQ(engine.RunLog, (std::vector<std::string>{
                                 "Left out of the library, its name holds a line break: " +
                                     folder.File("two\\nlines.bmp"),
                                 "Left out of the library, its name holds a line break: " +
                                     folder.File("cr\\r.bmp")}));
    EXPECT_EQ(engine.LibraryListCount, 1);
    EXPECT_EQ(engine.LibraryCount, 1);
    // The names left out go only to the run log; there is no warning, and the other picture is
    // still saved.
    EXPECT_TRUE(host.warnings.empty());
}

TEST_F(LibraryListFixture, SaveLibraryRefusesWithoutWritingAnything)
{
    engine.NewLibraryFolder = folder.Path();
    host.options.libraryFiles = {"/a.jpg"};
    const struct {
        const char* name;
        std::string libraryName;
        int registered;
    } cases[] = {
        {"a 52nd library", "Fine", 51},
        {"a name leaving the folder", "../Escape", 0},
        {"a name with a folder", "sub/Name", 0},
        {"no name", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.warnings.clear();
        host.options.newLibraryName = c.libraryName;
        engine.LibraryListCount = c.registered;
        engine.SaveLibrary();
        // Each refusal gives exactly one warning and leaves the count, the list file and the
        // settings file as they were.
        EXPECT_EQ(host.warnings.size(), 1u);
        EXPECT_EQ(engine.LibraryListCount, c.registered);
        // For the empty name this checks a file named just ".lst".
        EXPECT_FALSE(std::filesystem::exists(folder.File(c.libraryName + ".lst")));
        EXPECT_FALSE(std::filesystem::exists(engine.SettingsFile));
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("../Escape.lst")));
}

} // namespace
