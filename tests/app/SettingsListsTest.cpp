// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/SettingsLists.h"
#include "FileText.h"

#include "FakeControls.h"
#include "IniFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Builds the names stem1.lst through stemN.lst, so Numbered("old", 2) gives old1.lst and old2.lst;
// a count below 1 gives an empty list.
std::vector<std::string> Numbered(const std::string& stem, int count)
{
    std::vector<std::string> names;
    for (int k = 1; k <= count; ++k)
        names.push_back(stem + std::to_string(k) + ".lst");
    return names;
}

// Writes a CRLF [Libraries] section whose declared count and number of path entries are set apart,
// so LibrarySection(300, 0) declares 300 libraries but lists no path, letting a case test the
// count alone.
std::string LibrarySection(int count, int entries)
{
    std::string text = "[Libraries]\r\nNumber of libraries=" + std::to_string(count) + "\r\n";
    for (int k = 1; k <= entries; ++k)
        text += "Library Path " + std::to_string(k) + "=lib" + std::to_string(k) + ".lst\r\n";
    return text;
}

} // namespace

// Each case rewrites one file and reads one list. A negative count or one that is no number reads
// as zero with no warning. The library count reads as 256 → 0 and 300 → 44, as the case names say
// of eight bits. A count beyond the list's slots is held to them with a warning: 30 → 25, 60 → 51,
// 100 → 99.
TEST(ReadList, CountsAreHeldToTheList)
{
    TempFolder folder;
    const std::string path = folder.File("Quorvex.ini");
    const struct {
        const char* name;
        ListSection list;
        std::string file;
        std::size_t want;
        bool warns;
    } cases[] = {
        {"no file", kSourceHistoryList, "", 0, false},
        {"negative count", kSourceHistoryList, "[SourceFiles]\nNumber of files=-3\n", 0, false},
        {"count not a number", kPatternList, "[Patterns]\nNumber of patterns=two\n", 0, false},
        {"history beyond its 25 slots", kSourceHistoryList, "[SourceFiles]\nNumber of files=30\n",
         25, true},
        {"256 libraries are none in eight bits", kLibraryList, LibrarySection(256, 3), 0, false},
        {"300 libraries are 44", kLibraryList, LibrarySection(300, 0), 44, false},
        {"60 libraries fill the 51 slots", kLibraryList, LibrarySection(60, 60), 51, true},
        {"mask list beyond 99", kOverlayList, "[Overlays]\nNumber of overlays=100\n", 99, true},
    };
    for (const auto& c : cases) {
        // Labels any failure with the case name, since all cases share one loop.
        SCOPED_TRACE(c.name);
        // The file is rewritten on every pass, so no case reads what an earlier one left.
        WriteFileText(path, c.file);
        const ListEntries read = ReadList(IniFile(path), c.list);
        EXPECT_EQ(read.entries.size(), c.want);
        // A warning is expected exactly when `warns` is set; the warning text is printed if the
        // check fails.
        EXPECT_EQ(!read.warning.empty(), c.warns) << read.warning;
    }
}

// The key "number of MASKS" differs in case from the other files, yet three entries are read, so
// the count key matches regardless of case. Slot 2 is absent, and it still yields an empty entry
// and an empty factor, so entries and factors stay aligned by position.
TEST(ReadList, MissingEntriesReadEmptyAndMaskListsCarryTheirFactors)
{
    TempFolder folder;
    const std::string path = folder.File("Quorvex.ini");
    WriteFileText(path, "[AlfaMasks]\nnumber of MASKS=3\nMask 1=m_a.bmp\nMask Factor 1=1, 0, 0, 0\n"
                        "Mask 3=m_c.bmp\nMask Factor 3=2, 0, 1, 0\n");
    const ListEntries read = ReadList(IniFile(path), kAlphaMaskList);
    EXPECT_EQ(read.entries, (std::vector<std::string>{"m_a.bmp", "", "m_c.bmp"}));
    EXPECT_EQ(read.factors, (std::vector<std::string>{"1, 0, 0, 0", "", "2, 0, 1, 0"}));
}

// Writing five libraries and then two must leave only two paths and the count in [Libraries], so
// the old slots 3 to 5 are removed, not left behind, while the [Other] section survives.
TEST(WriteList, ReplacesTheWholeListAndKeepsTheRestOfTheFile)
{
    TempFolder folder;
    IniFile settings(folder.File("Quorvex.ini"));
    // WriteList returns an empty string on success and a message otherwise.
    ASSERT_EQ(WriteList(settings, kLibraryList, Numbered("old", 5)), "");
    ASSERT_TRUE(settings.WriteString("Other", "Key", "kept"));

    const std::vector<std::string> entries = Numbered("new", 2);
    EXPECT_EQ(WriteList(settings, kLibraryList, entries), "");
    EXPECT_EQ(ReadList(settings, kLibraryList).entries, entries);
    EXPECT_EQ(
        settings.SectionKeys("Libraries"),
        (std::vector<std::string>{"Library Path 1", "Library Path 2", "Number of libraries"}));
    EXPECT_EQ(settings.ReadString("Other", "Key", ""), "kept");

    const std::vector<std::string> masks{"m_a.bmp", "m_b.bmp"};
    const std::vector<std::string> factors{"1, 0", "0.5, 128"};
    // Passing factors stores each factor string beside its mask, and reading the list gives both
    // back in order.
    EXPECT_EQ(WriteList(settings, kOverlayList, masks, factors), "");
    const ListEntries read = ReadList(settings, kOverlayList);
    EXPECT_EQ(read.entries, masks);
    EXPECT_EQ(read.factors, factors);
}

// Both refusals must leave the file byte for byte as it was: 52 libraries exceed the 51 slots, and
// an entry holding a newline cannot be one ini value.
TEST(WriteList, RefusesWhatTheFileOrTheTablesCannotHold)
{
    TempFolder folder;
    IniFile settings(folder.File("Quorvex.ini"));
    ASSERT_EQ(WriteList(settings, kLibraryList, Numbered("lib", 3)), "");
    const std::string before = ReadFileText(settings.Path());

    EXPECT_NE(WriteList(settings, kLibraryList, Numbered("lib", 52)), "");
    EXPECT_NE(WriteList(settings, kLibraryList, std::vector<std::string>{"two\nlines.lst"}), "");
    EXPECT_EQ(ReadFileText(settings.Path()), before);

    // The folder does not exist, so the write fails and the message names the file's path.
    IniFile unwritable(folder.File("no such folder/Quorvex.ini"));
    EXPECT_EQ(WriteList(unwritable, kLibraryList, Numbered("lib", 1)),
              "Unable to write to " + unwritable.Path());
}

// The fixture creates the Masks folder but not the Libraries folder, and the engine reports
// warnings through the recording host.
class LoadListSectionsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        engine.SettingsFile = folder.File("Quorvex.ini");
        engine.MasksFolder = folder.Path() + "Masks/";
        engine.LibrariesFolder = folder.Path() + "Libraries/";
        std::filesystem::create_directory(engine.MasksFolder);
    }
    // Creates a small file under the mask's name in the Masks folder.
    void AddMask(const std::string& name) { WriteFileText(engine.MasksFolder + name, "BM"); }

    TempFolder folder;
    RecordingHost host;
    Engine engine{host};
    FakeControls controls;
};

// With no settings file, the two messages are appended after the log's earlier line. The mask
// combos hold only their none entry, and the host gets no warning.
TEST_F(LoadListSectionsTest, WithoutASettingsFileEveryListIsEmpty)
{
    controls.items[Control::RunLog] = {"earlier line"};
    LoadListSections(engine, controls);
    EXPECT_EQ(controls.items[Control::RunLog],
              (std::vector<std::string>{"earlier line", "Warning: No sourcefile available",
                                        "ERR: No library available"}));
    EXPECT_EQ(engine.LibraryListCount, 0);
    EXPECT_EQ(controls.items[Control::AlphaMask], std::vector<std::string>{"m_None"});
    EXPECT_EQ(controls.items[Control::Overlay32], std::vector<std::string>{"o32_None"});
    EXPECT_TRUE(host.warnings.empty());
}

// Sixty listed libraries fill the table to its 51 slots. Slot 50 holds the folder plus lib51.lst,
// and the combo shows names without their extension. The overflow raises one host warning. A count
// of 256 then reads as zero, which empties both the table and the combo.
TEST_F(LoadListSectionsTest, LibrariesFillTheTableAndTheCombo)
{
    WriteFileText(engine.SettingsFile, LibrarySection(60, 60));
    LoadListSections(engine, controls);
    EXPECT_EQ(engine.LibraryListCount, 51);
    EXPECT_EQ(engine.LibraryPathTable[50], engine.LibrariesFolder + "lib51.lst");
    ASSERT_EQ(controls.items[Control::Library].size(), 51u);
    EXPECT_EQ(controls.items[Control::Library][0], "lib1");
    EXPECT_EQ(host.warnings.size(), 1u);

    WriteFileText(engine.SettingsFile, LibrarySection(256, 2));
    LoadListSections(engine, controls);
    EXPECT_EQ(engine.LibraryListCount, 0);
    EXPECT_TRUE(controls.items[Control::Library].empty());
    EXPECT_EQ(controls.items[Control::RunLog].back(), "ERR: No library available");
}

// Factor tables are indexed [factor][combo position]. Position 0 is m_None with 1, 0, 0, 0.
// m_second has no file, so it is skipped, m_third takes position 2, and the 9s never appear.
TEST_F(LoadListSectionsTest, MissingMasksLeaveNoGapBetweenComboAndFactors)
{
    AddMask("m_first.bmp");
    AddMask("m_third.bmp");
    AddMask("o_bad.bmp");
    WriteFileText(engine.SettingsFile, "[AlfaMasks]\r\nNumber of masks=3\r\n"
                                       "Mask 1=m_first.bmp\r\nMask Factor 1=1.5, 0, -1, 1\r\n"
                                       "Mask 2=m_second.bmp\r\nMask Factor 2=9, 9, 9, 9\r\n"
                                       "Mask 3=m_third.bmp\r\nMask Factor 3=0.5, 0, 1, 0\r\n"
                                       "[Overlays]\r\nNumber of overlays=1\r\n"
                                       "Overlay 1=o_bad.bmp\r\nOverlay Factor 1=1, oops\r\n");
    // Planting a stale value shows that a factor string which fails to read resets its entry
    // instead of keeping the old one.
    engine.MaskFactorTables.overlay[0][1] = 7; // left from an earlier read
    LoadListSections(engine, controls);

    EXPECT_EQ(controls.items[Control::AlphaMask],
              (std::vector<std::string>{"m_None", "m_first", "m_third"}));
    const auto& alpha = engine.MaskFactorTables.alphaMask;
    const std::array<float, 4> want[] = {{1, 0, 0, 0}, {1.5f, 0, -1, 1}, {0.5f, 0, 1, 0}};
    for (std::size_t position = 0; position < 3; ++position)
        for (std::size_t f = 0; f < 4; ++f)
            EXPECT_EQ(alpha[f][position], want[position][f]) << position << " F" << f + 1;

    // A factor string that does not read leaves its entry at 0, the mask still listed.
    EXPECT_EQ(controls.items[Control::Overlay], (std::vector<std::string>{"o_None", "o_bad"}));
    // This is factor 1 at position 1; it would be 1 if the leading number alone were taken from
    // "1, oops".
    EXPECT_EQ(engine.MaskFactorTables.overlay[0][1], 0.0f);
}

// [SourceFiles] fills the source combo and the [Quorvex] section, with the same keys, fills the
// sub-picture combo. Patterns lose their extension, and the masker combo copies them. With sources
// present, only the library error is logged.
TEST_F(LoadListSectionsTest, HistoriesAndPatternsGoToTheirCombos)
{
    WriteFileText(engine.SettingsFile, "[SourceFiles]\nNumber of files=2\nSource Path 1=/p/a.jpg\n"
                                       "Source Path 2=/p/b.jpg\n[Patterns]\nNumber of patterns=2\n"
                                       "Pattern 1=Square.bmp\nPattern 2=Brick.bmp\n"
                                       "[Quorvex]\nNumber of files=1\nSource Path 1=/q/c.jpg\n");
    LoadListSections(engine, controls);
    EXPECT_EQ(controls.items[Control::SourceFile],
              (std::vector<std::string>{"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(controls.items[Control::Pattern], (std::vector<std::string>{"Square", "Brick"}));
    EXPECT_EQ(controls.items[Control::MaskerPattern], controls.items[Control::Pattern]);
    EXPECT_EQ(controls.items[Control::SubPictureFile], std::vector<std::string>{"/q/c.jpg"});
    EXPECT_EQ(controls.items[Control::RunLog],
              std::vector<std::string>{"ERR: No library available"});
}

TEST_F(LoadListSectionsTest, TheLibraryComboKeepsShowingTheLoadedLibraryRegisteredOrNot)
{
    const std::string temporary = engine.LibrariesFolder + "Temporary.lst";
    // Before each refill lib1 and lib2 are registered and the temporary library follows.
    // A loaded library that the file does not register stays in use, so it stays shown.
    constexpr int kRegistered = 2;
    const struct {
        const char* name;
        int loaded;           // the loaded library's slot
        std::string settings; // the file the refill reads
        std::vector<std::string> items;
        int selected;
    } cases[] = {
        {"temporary, same list", 2, LibrarySection(2, 2), {"lib1", "lib2", "Temporary"}, 2},
        {"temporary, one more", 2, LibrarySection(3, 3), {"lib1", "lib2", "lib3", "Temporary"}, 3},
        {"registered and still listed", 1, LibrarySection(3, 3), {"lib1", "lib2", "lib3"}, 1},
        {"registered and dropped", 1, LibrarySection(1, 1), {"lib1", "lib2"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table and loaded index are reset each pass, because FillListCombos rewrites both.
        engine.LibraryListCount = kRegistered;
        for (int i = 0; i < kRegistered; ++i)
            engine.LibraryPathTable[std::size_t(i)] =
                engine.LibrariesFolder + "lib" + std::to_string(i + 1) + ".lst";
        engine.LibraryPathTable[std::size_t(kRegistered)] = temporary;
        engine.LoadedLibraryIndex = c.loaded;
        WriteFileText(engine.SettingsFile, c.settings);
        // For "temporary, one more", three libraries are now registered, so the temporary library
        // moves from slot 2 to slot 3. For "registered and dropped", lib2 is no longer registered
        // but stays at slot 1 because it is loaded.
        FillListCombos(engine, controls);
        EXPECT_EQ(controls.items[Control::Library], c.items);
        EXPECT_EQ(controls.ItemIndex(Control::Library), c.selected);
        EXPECT_EQ(engine.LoadedLibraryIndex, c.selected);
        if (c.selected >= 0) {
            // Whichever slot it ends in, the selected slot still holds the loaded library's path.
            EXPECT_EQ(engine.LibraryPathTable[std::size_t(c.selected)],
                      c.loaded == kRegistered ? temporary : engine.LibrariesFolder + "lib2.lst");
        }
    }
}
