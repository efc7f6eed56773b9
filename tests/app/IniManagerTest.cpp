// SPDX-License-Identifier: GPL-3.0-or-later
// The library manager: loading the settings file's lists, editing and saving them,
// and the refill of the main window that follows a save.
#include "manager/IniManager.h"
#include "ControlWidgets.h"

#include "FileText.h"
#include "ManagerViews.h"
#include "PortableFolder.h"
#include "mainwindow/MainWindow.h"
#include "ui_IniManager.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// One entry per row, true only for Qt::Checked, so a partially checked row reads as false.
std::vector<bool> CheckMarks(const QListWidget* list)
{
    std::vector<bool> marks;
    for (int row = 0; row < list->count(); ++row)
        marks.push_back(list->item(row)->checkState() == Qt::Checked);
    return marks;
}

// Builds count lines of made-up picture paths, each ending in CRLF, as a library's contents;
// Lines(2) gives two lines. No picture file is made.
std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "/pictures/p" + std::to_string(i) + ".jpg\r\n";
    return text;
}

// Looks a list up by object name inside window, through Find.
QListWidget* List(const QWidget& window, const char* name)
{
    return Find<QListWidget>(window, name);
}
QTreeWidget* View(const QWidget& window, const char* name)
{
    return Find<QTreeWidget>(window, name);
}
QAbstractButton* Button(const QWidget& window, const char* name)
{
    return Find<QAbstractButton>(window, name);
}

// Each test gets a portable folder with Libraries and Pictures, a main window and a manager bound
// to it; only tests that call WriteSettings get a settings file.
class IniManagerTest : public ::testing::Test {
  protected:
    IniManagerTest()
    {
        // The placeholder files below hold the text "x"; the tests use them only for whether they
        // exist.
        for (const char* made : {"Libraries", "Pictures"})
            std::filesystem::create_directory(folder.Path(made));
        for (const char* file :
             {"Pictures/a.bmp", "Pictures/c.bmp", "Pictures/q1.bmp", "Masks/m_a.bmp",
              "Masks/m_p.png", "Masks/o_x.bmp", "Masks/o32_y.bmp"})
            WriteFileText(folder.Path(file), "x");
        // lib1 holds one picture, an empty line and a picture that is gone; lib3 five
        // pictures. A combine takes 1 and 5 of them.
        WriteFileText(folder.Path("Libraries/lib1.lst"), Picture("a.bmp") + "\r\n\r\n/p/2.jpg");
        // Each of p0.bmp to p4.bmp is made in Pictures and listed by its full path, one per line.
        std::string lib3;
        for (int i = 0; i < 5; ++i) {
            const std::string name = std::string("p").append(std::to_string(i)).append(".bmp");
            const std::string picture = Picture(name.c_str());
            WriteFileText(picture, "x");
            lib3 += picture + "\r\n";
        }
        WriteFileText(folder.Path("Libraries/lib3.lst"), lib3);
    }

    // Full path of a file in the folder's Pictures directory.
    std::string Picture(const char* name) const { return folder.Path("Pictures/") + name; }

    /// A settings file registering existing and missing entries in every list.
    void WriteSettings()
    {
        // gone.bmp, lib2.lst and s_gone.bmp are never created, so those entries load unchecked.
        // Alpha masks take four factors; overlays, source masks and 32-bit overlays take two each.
        WriteFileText(
            folder.Path("Quorvex.ini"),
            "[Directories]\r\nSource Path=/src\r\nResult Path=" + folder.Path("Results") +
                "\r\nLogo Path=/logos\r\n"
                "[SourceFiles]\r\nNumber of files=3\r\nSource Path 1=" +
                Picture("a.bmp") + "\r\nSource Path 2=" + Picture("gone.bmp") +
                "\r\nSource Path 3=" + Picture("c.bmp") +
                "\r\n[Quorvex]\r\nNumber of files=1\r\nSource Path 1=" + Picture("q1.bmp") +
                "\r\n[Libraries]\r\nNumber of libraries=3\r\nLibrary Path 1=lib1.lst\r\n"
                "Library Path 2=lib2.lst\r\nLibrary Path 3=lib3.lst\r\n"
                "[Patterns]\r\nNumber of patterns=1\r\nPattern 1=brick.bmp\r\n"
                "[AlfaMasks]\r\nNumber of masks=2\r\nMask 1=m_a.bmp\r\n"
                "Mask Factor 1=2, 0.5, -1, 1\r\nMask 2=m_p.png\r\n"
                "Mask Factor 2=1, 0, 0, 0\r\n"
                "[Overlays]\r\nNumber of overlays=1\r\nOverlay 1=o_x.bmp\r\n"
                "Overlay Factor 1=0.25,3\r\n"
                "[SourceMasks]\r\nNumber of masks=1\r\nMask 1=s_gone.bmp\r\n"
                "Mask Factor 1=1, 0\r\n"
                "[32BitOverlays]\r\nNumber of overlays=1\r\n32Bit Overlay 1=o32_y.bmp\r\n"
                "32Bit Overlay Factor 1=1.5, 128\r\n");
    }

    // The boxes are cleared before FormInitiate, so messages the manager's load raises stay for
    // the test to read.
    void Start()
    {
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        answerer.boxes.clear();
        manager.FormInitiate();
    }

    // "<missing>" marks an absent key, so a test can tell it from an empty value.
    std::string Read(const char* section, const std::string& key)
    {
        return folder.Settings().ReadString(section, key, "<missing>");
    }
    /// The entries 1..count of a numbered list section of the settings file.
    Texts ListInFile(const char* section, const char* count, const char* prefix)
    {
        Texts entries;
        // Keys run from 1 to the count read from the section; a missing count gives an empty list.
        for (int k = 1; k <= folder.Settings().ReadInteger(section, count, 0); ++k)
            entries.push_back(Read(section, prefix + std::to_string(k)));
        return entries;
    }

    // Declaration order builds the folder first, and the manager after the form it is built on.
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    IniManagerWindow manager{form};
};

} // namespace

TEST_F(IniManagerTest, LoadShowsEveryListCheckingTheEntriesWhoseFilesExist)
{
    WriteSettings();
    Start();
    // The three Directories values, in file order.
    EXPECT_EQ(ItemTexts(manager.ui->DefaultLocations),
              (Texts{"/src", folder.Path("Results"), "/logos"}));
    EXPECT_EQ(ItemTexts(List(manager, "SourceFiles")),
              (Texts{Picture("a.bmp"), Picture("gone.bmp"), Picture("c.bmp")}));
    // Only gone.bmp, whose file is missing, loads unchecked.
    EXPECT_EQ(CheckMarks(List(manager, "SourceFiles")), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(ItemTexts(List(manager, "QuorvexFiles")), Texts{Picture("q1.bmp")});
    // The library page and the combine page show the same list; lib2 has no file and loads
    // unchecked.
    for (const QListWidget* libraries :
         {List(manager, "LibraryList"), List(manager, "CombineLibraries")}) {
        EXPECT_EQ(ItemTexts(libraries), (Texts{"lib1.lst", "lib2.lst", "lib3.lst"}));
        EXPECT_EQ(CheckMarks(libraries), (std::vector<bool>{true, false, true}));
    }
    // The engine's table holds each registered library's full path in the Libraries folder, at the
    // entry's number less one.
    EXPECT_EQ(form.engine().LibraryPathTable[2], folder.Path("Libraries/lib3.lst"));
    // lib1 counts 1, because its empty line and the missing /p/2.jpg are not counted; lib3 counts
    // 5. The checked libraries total 1 + 5 = 6.
    EXPECT_EQ(manager.LibraryLineCounts[0], 1);
    EXPECT_EQ(manager.LibraryLineCounts[2], 5);
    EXPECT_EQ(manager.ui->CombinedPictureCount->text(), "6");

    // Each row is its check mark, the name without its ending, then the factors as stored; m_p.png
    // is checked because its file exists.
    EXPECT_EQ(Rows(View(manager, "AlphaMaskList")), (Texts{"+ m_a 2 0.5 -1 1", "+ m_p 1 0 0 0"}));
    EXPECT_EQ(Rows(View(manager, "OverlayList")), Texts{"+ o_x 0.25 3"});
    EXPECT_EQ(Rows(View(manager, "SourceMaskList")), Texts{"- s_gone 1 0"});
    EXPECT_EQ(Rows(View(manager, "Overlay32BitList")), Texts{"+ o32_y 1.5 128"});
    EXPECT_TRUE(answerer.boxes.empty());
    // The manager opens on page 0, with the rename and repair buttons hidden.
    EXPECT_EQ(Find<QTabWidget>(manager, "ManagerPages")->currentIndex(), 0);
    EXPECT_TRUE(manager.ui->RenameLibrary->isHidden());
    EXPECT_TRUE(manager.ui->RepairLibrary->isHidden());
}

TEST_F(IniManagerTest, TheFirstLoadKeepsABackupThatLaterLoadsNeverOverwrite)
{
    WriteSettings();
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    // The backup path is the settings path with .bak appended.
    const std::string settings = folder.Path("Quorvex.ini"), backup = settings + ".bak";
    const std::string original = ReadFileText(settings);
    // The first FormInitiate copies the file as it was before any save.
    manager.FormInitiate();
    EXPECT_EQ(ReadFileText(backup), original);
    ASSERT_TRUE(manager.SaveToFile());
    // A later load after the save keeps the backup as it was, though the settings file has
    // changed.
    manager.FormInitiate();
    EXPECT_NE(ReadFileText(settings), original);
    EXPECT_EQ(ReadFileText(backup), original);

    // With the backup gone, the next load writes a new one from the current file.
    std::filesystem::remove(backup);
    manager.FormInitiate();
    EXPECT_EQ(ReadFileText(backup), ReadFileText(settings));
}

TEST_F(IniManagerTest, SaveWritesTheCheckedEntriesRenumberedInTheOrderShown)
{
    WriteSettings();
    Start();
    // c.bmp moves to the top, lib3 above lib1; entry 2 of each list (missing) is dropped.
    List(manager, "SourceFiles")->setCurrentRow(2);
    // Row 2 is c.bmp; two moves take it to row 0, giving c, a, gone.
    manager.UpSpin(List(manager, "SourceFiles"));
    manager.UpSpin(List(manager, "SourceFiles"));
    // The same for the libraries through the Up button, giving lib3, lib1, lib2.
    List(manager, "LibraryList")->setCurrentRow(2);
    Button(manager, "LibraryListUp")->click();
    Button(manager, "LibraryListUp")->click();
    // With q1 unchecked, Quorvex has no entries, so its count is 0 and its key is removed.
    List(manager, "QuorvexFiles")->item(0)->setCheckState(Qt::Unchecked);
    // A factor typed under a locale with a decimal comma is saved with a point.
    View(manager, "AlphaMaskList")->topLevelItem(0)->setText(2, "0,75");
    ASSERT_TRUE(manager.SaveToFile());

    // gone.bmp is dropped, leaving two entries renumbered from 1.
    EXPECT_EQ(Read("SourceFiles", "Number of files"), "2");
    EXPECT_EQ(Read("SourceFiles", "Source Path 1"), Picture("c.bmp"));
    EXPECT_EQ(Read("SourceFiles", "Source Path 2"), Picture("a.bmp"));
    // The old third key is removed, not left behind.
    EXPECT_EQ(Read("SourceFiles", "Source Path 3"), "<missing>");
    EXPECT_EQ(Read("Quorvex", "Number of files"), "0");
    EXPECT_EQ(Read("Quorvex", "Source Path 1"), "<missing>");
    EXPECT_EQ(Read("Libraries", "Number of libraries"), "2");
    EXPECT_EQ(Read("Libraries", "Library Path 1"), "lib3.lst");
    EXPECT_EQ(Read("Libraries", "Library Path 2"), "lib1.lst");
    EXPECT_EQ(Read("Libraries", "Library Path 3"), "<missing>");
    EXPECT_EQ(Read("AlfaMasks", "Mask 1"), "m_a.bmp");
    EXPECT_EQ(Read("AlfaMasks", "Mask Factor 1"), "2, 0.75, -1, 1");
    EXPECT_EQ(Read("AlfaMasks", "Mask 2"), "m_p.bmp") << "saved with .bmp in place of .png";
    EXPECT_EQ(Read("Overlays", "Overlay Factor 1"), "0.25, 3");
    // s_gone is dropped, leaving the section with count 0 and no entry keys.
    EXPECT_EQ(Read("SourceMasks", "Number of masks"), "0");
    EXPECT_EQ(Read("SourceMasks", "Mask 1"), "<missing>");
    EXPECT_EQ(Read("SourceMasks", "Mask Factor 1"), "<missing>");
    EXPECT_EQ(Read("32BitOverlays", "32Bit Overlay Factor 1"), "1.5, 128");
    // Directories and Patterns are not managed lists and keep their values.
    EXPECT_EQ(Read("Directories", "Logo Path"), "/logos");
    EXPECT_EQ(Read("Patterns", "Pattern 1"), "brick.bmp") << "other sections stay";

    // Loading again shows what was saved.
    manager.FormInitiate();
    EXPECT_EQ(ItemTexts(List(manager, "SourceFiles")), (Texts{Picture("c.bmp"), Picture("a.bmp")}));
    EXPECT_EQ(ItemTexts(List(manager, "LibraryList")), (Texts{"lib3.lst", "lib1.lst"}));
    // m_p is now saved as m_p.bmp, which does not exist, so it loads unchecked.
    EXPECT_EQ(Rows(View(manager, "AlphaMaskList")), (Texts{"+ m_a 2 0.75 -1 1", "- m_p 1 0 0 0"}));
    // The source mask list is empty, since its only entry was dropped.
    EXPECT_EQ(View(manager, "SourceMaskList")->topLevelItemCount(), 0);
}

TEST_F(IniManagerTest, SavingRefillsTheMainWindowsCombosAndTheTablesBehindThem)
{
    WriteSettings();
    Start();
    // lib3 moves up once, giving lib1, lib3, lib2; lib2, unchecked, is then dropped, so the combo
    // shows lib1 and lib3.
    List(manager, "LibraryList")->setCurrentRow(2);
    manager.UpSpin(List(manager, "LibraryList"));
    // The first alpha mask is dropped, so the second moves to combo position 1.
    View(manager, "AlphaMaskList")->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Creates m_p.bmp, the name m_p is saved under, so m_p counts as present when the combos are
    // refilled.
    WriteFileText(folder.Path("Masks/m_p.bmp"), "x");
    // Column 1 is F1: m_p's F1 becomes 3, and the overlay's F1 becomes 0.5 while its F2 keeps 3.
    View(manager, "AlphaMaskList")->topLevelItem(1)->setText(1, "3");
    View(manager, "OverlayList")->topLevelItem(0)->setText(1, "0.5");
    ASSERT_TRUE(manager.SaveToFile());

    const Engine& e = form.engine();
    // The source combo drops gone.bmp, whose entry was unchecked.
    EXPECT_EQ(form.Items(Control::SourceFile), (Texts{Picture("a.bmp"), Picture("c.bmp")}));
    EXPECT_EQ(form.Items(Control::Library), (Texts{"lib1", "lib3"}));
    EXPECT_EQ(e.LibraryListCount, 2);
    EXPECT_EQ(e.LibraryPathTable[1], folder.Path("Libraries/lib3.lst"));
    EXPECT_EQ(form.Items(Control::AlphaMask), (Texts{"m_None", "m_p"}));
    // m_p is combo item 1, so its F1 lands in column 0 at position 1.
    EXPECT_EQ(e.MaskFactorTables.alphaMask[0][1], 3.0f) << "m_p's F1 at its combo position";
    EXPECT_EQ(form.Items(Control::Overlay), (Texts{"o_None", "o_x"}));
    EXPECT_EQ(e.MaskFactorTables.overlay[0][1], 0.5f);
    EXPECT_EQ(e.MaskFactorTables.overlay[1][1], 3.0f);
    // The only source mask was dropped, leaving the none item.
    EXPECT_EQ(form.Items(Control::SourceMask), Texts{"s_None"});
    EXPECT_EQ(form.Items(Control::Overlay32), (Texts{"o32_None", "o32_y"}));
    // The Quorvex list fills the sub-picture combo, and the pattern combo shows brick, though its
    // file was never made.
    EXPECT_EQ(form.Items(Control::SubPictureFile), Texts{Picture("q1.bmp")});
    EXPECT_EQ(form.Items(Control::Pattern), Texts{"brick"});
    // Each refilled combo's current index returns to 0.
    for (const Control combo :
         {Control::SourceFile, Control::Library, Control::AlphaMask, Control::SubPictureFile})
        EXPECT_EQ(form.ItemIndex(combo), 0) << combo;
}

TEST_F(IniManagerTest, AfterASaveTheLibraryComboStillNamesTheLoadedLibrary)
{
    WriteSettings();
    Start();
    // lib1 is the library loaded at start.
    ASSERT_EQ(form.Text(Control::Library), "lib1");
    QListWidget* libraries = List(manager, "LibraryList");
    // Row 2 moves up, then row 1 moves up, giving lib3, lib1, lib2.
    for (int i = 0; i < 2; ++i) { // lib3 to the top
        libraries->setCurrentRow(2 - i);
        manager.UpSpin(libraries);
    }
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(form.Items(Control::Library), (Texts{"lib3", "lib1"}));
    // The combo keeps showing lib1, now at index 1, and the engine's loaded index follows it.
    EXPECT_EQ(form.Text(Control::Library), "lib1");
    EXPECT_EQ(form.engine().LoadedLibraryIndex, 1);

    // A library left out of the list stays in use, so it stays shown, after the
    // registered ones.
    libraries->item(1)->setCheckState(Qt::Unchecked);
    // Item 1 is now lib1; unchecking it leaves only lib3 in the file.
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(folder.Settings().ReadInteger("Libraries", "Number of libraries", -1), 1);
    // The loaded lib1 is still listed and shown, after lib3.
    EXPECT_EQ(form.Items(Control::Library), (Texts{"lib3", "lib1"}));
    EXPECT_EQ(form.Text(Control::Library), "lib1");
    EXPECT_EQ(form.engine().LoadedLibraryIndex, 1);
}

TEST_F(IniManagerTest, ListsLongerThanTheirTablesAreRefusedAndNothingIsWritten)
{
    WriteSettings();
    const struct {
        const char* name;
        // lengthen adds rows to the freshly loaded manager; only checked rows count.
        std::function<void(const IniManagerWindow&)> lengthen;
        const char* section;
    } cases[] = {
        {"26 source files",
         [](const IniManagerWindow& manager) {
             // 3 loaded entries plus 23 give 26, all checked, gone.bmp included.
             for (int i = 0; i < 23; ++i)
                 List(manager, "SourceFiles")->addItem("/extra.bmp");
             for (int row = 0; row < List(manager, "SourceFiles")->count(); ++row)
                 List(manager, "SourceFiles")->item(row)->setCheckState(Qt::Checked);
         },
         "SourceFiles"},
        {"52 libraries",
         [](const IniManagerWindow& manager) {
             // lib1 and lib3 are checked and lib2 is not, so 50 more checked rows make 52.
             for (int i = 0; i < 50; ++i) {
                 auto* item = new QListWidgetItem("more.lst", List(manager, "LibraryList"));
                 item->setCheckState(Qt::Checked);
             }
         },
         "Libraries"},
        {"100 overlays",
         [](const IniManagerWindow& manager) {
             // 1 loaded overlay plus 99 give 100 checked rows.
             for (int i = 0; i < 99; ++i)
                 new QTreeWidgetItem(View(manager, "OverlayList"), {"o_more", "1", "0"});
             for (int row = 0; row < View(manager, "OverlayList")->topLevelItemCount(); ++row)
                 View(manager, "OverlayList")->topLevelItem(row)->setCheckState(0, Qt::Checked);
         },
         "Overlays"},
    };
    Start();
    // Snapshot of the file; each refused save must leave it byte for byte the same.
    const std::string before = ReadFileText(folder.Path("Quorvex.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reloaded for each case, so the previous case's extra rows are gone.
        manager.FormInitiate();
        c.lengthen(manager);
        answerer.boxes.clear();
        EXPECT_FALSE(manager.SaveToFile());
        EXPECT_EQ(ReadFileText(folder.Path("Quorvex.ini")), before);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        // The one message names the section whose list is too long.
        EXPECT_NE(answerer.boxes[0].text.find(c.section), std::string::npos)
            << answerer.boxes[0].text;
        // A refused save does not refill the main window's combos.
        EXPECT_EQ(form.Items(Control::Library), (Texts{"lib1", "lib2", "lib3"})) << "no refill";
    }
}

TEST_F(IniManagerTest, FactorStringsThatDoNotReadShowTheDefaultsAndAreNamed)
{
    // m_a has three factors where an alpha mask takes four, m_p has no factor key, and the
    // overlay's first factor does not read.
    WriteFileText(folder.Path("Quorvex.ini"),
                  "[AlfaMasks]\r\nNumber of masks=2\r\nMask 1=m_a.bmp\r\nMask Factor 1=2, 0, 0\r\n"
                  "Mask 2=m_p.png\r\n"
                  "[Overlays]\r\nNumber of overlays=1\r\nOverlay 1=o_x.bmp\r\n"
                  "Overlay Factor 1=abc, 4\r\n");
    Start();
    // Each of these rows shows the defaults, 1 and then zeros.
    EXPECT_EQ(Rows(View(manager, "AlphaMaskList")), (Texts{"+ m_a 1 0 0 0", "+ m_p 1 0 0 0"}));
    EXPECT_EQ(Rows(View(manager, "OverlayList")), Texts{"+ o_x 1 0"});
    // One message collects all three keys and quotes the unreadable text.
    ASSERT_EQ(answerer.boxes.size(), 1u);
    for (const char* named : {"Mask Factor 1", "Mask Factor 2", "Overlay Factor 1", "abc, 4"})
        EXPECT_NE(answerer.boxes[0].text.find(named), std::string::npos) << named;
}

TEST_F(IniManagerTest, SpinButtonsMoveOnlyASelectedEntryWithinTheList)
{
    WriteSettings();
    Start();
    QListWidget* list = List(manager, "SourceFiles");
    const Texts loaded = ItemTexts(list);
    // No row is current, so neither move does anything.
    manager.UpSpin(list);
    manager.DownSpin(list);
    EXPECT_EQ(ItemTexts(list), loaded) << "no selection, nothing moves";
    // Row 0 cannot move up and row 2 cannot move down.
    list->setCurrentRow(0);
    manager.UpSpin(list);
    list->setCurrentRow(2);
    manager.DownSpin(list);
    EXPECT_EQ(ItemTexts(list), loaded) << "the ends stay";

    // Row 2 is still current, so Down is at the end too.
    Button(manager, "SourceFilesDown")->click();
    EXPECT_EQ(ItemTexts(list), loaded);
    // Moving row 1 up swaps it with row 0, and the current row follows to 0.
    list->setCurrentRow(1);
    Button(manager, "SourceFilesUp")->click();
    EXPECT_EQ(ItemTexts(list), (Texts{loaded[1], loaded[0], loaded[2]}));
    // The unchecked gone.bmp moved to row 0 along with its mark.
    EXPECT_EQ(CheckMarks(list), (std::vector<bool>{false, true, true})) << "marks move along";
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->currentItem()->isSelected());
}

TEST_F(IniManagerTest, TheCombineTotalFollowsClicksNotTheCheckAllButtons)
{
    WriteSettings();
    Start();
    QListWidget* list = List(manager, "CombineLibraries");
    // At load, the checked lib1 and lib3 give 1 + 5.
    EXPECT_EQ(manager.ui->CombinedPictureCount->text(), "6");
    // Unchecking all changes the marks but not the total.
    manager.ui->UncheckAllLibraries->click();
    EXPECT_EQ(CheckMarks(list), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(manager.ui->CombinedPictureCount->text(), "6")
        << "not recounted until the next click";
    // A click recounts; nothing is checked, so the total is 0.
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(manager.ui->CombinedPictureCount->text(), "0");

    manager.ui->CheckAllLibraries->click();
    EXPECT_EQ(CheckMarks(list), (std::vector<bool>{true, true, true}));
    // With lib1 unchecked, lib2 is checked but has no file and adds nothing, and lib3 gives 5.
    list->item(0)->setCheckState(Qt::Unchecked);
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(manager.ui->CombinedPictureCount->text(), "5");

    // A library whose file went missing keeps the count of the last load that found it.
    std::filesystem::remove(folder.Path("Libraries/lib3.lst"));
    // The reload keeps lib3's last count of 5, while the total of 1 is lib1 alone, as lib3 now
    // loads unchecked.
    manager.FormInitiate();
    EXPECT_EQ(manager.LibraryLineCounts[2], 5);
    EXPECT_EQ(manager.ui->CombinedPictureCount->text(), "1");
}

TEST_F(IniManagerTest, TheMainWindowsButtonsOpenTheManagerLoaded)
{
    WriteSettings();
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    // The main window's button opens the manager loaded, on page 0.
    Widget<QPushButton>(form, Control::OpenIniManager)->click();
    EXPECT_TRUE(manager.isVisible());
    EXPECT_EQ(List(manager, "LibraryList")->count(), 3);
    EXPECT_EQ(Find<QTabWidget>(manager, "ManagerPages")->currentIndex(), 0);
    // After the list is cleared, the mask settings button loads it again, as the count returns to
    // 3, and opens page 1.
    List(manager, "LibraryList")->clear();
    Widget<QPushButton>(form, Control::MaskSettings)->click();
    EXPECT_EQ(List(manager, "LibraryList")->count(), 3);
    EXPECT_EQ(Find<QTabWidget>(manager, "ManagerPages")->currentIndex(), 1);
}

TEST_F(IniManagerTest, ASaveKeepsWhatOtherWindowsAddedWhileTheManagerWasOpen)
{
    WriteSettings();
    WriteFileText(folder.Path("Libraries/Beach.lst"), Lines(2));
    WriteFileText(folder.Path("Pictures/new.bmp"), "x");
    // What the library build and opening a source write while the manager is open.
    const auto addMeanwhile = [this](const std::string& library) {
        // Registers a library as the next numbered entry and rewrites the first three history keys
        // with new.bmp first, as other windows do while the manager stays open; the history count
        // stays 3.
        IniFile settings = folder.Settings();
        const int libraries = settings.ReadInteger("Libraries", "Number of libraries", 0) + 1;
        settings.WriteString("Libraries", "Library Path " + std::to_string(libraries), library);
        settings.WriteInteger("Libraries", "Number of libraries", libraries);
        settings.WriteString("SourceFiles", "Source Path 1", Picture("new.bmp"));
        settings.WriteString("SourceFiles", "Source Path 2", Picture("a.bmp"));
        settings.WriteString("SourceFiles", "Source Path 3", Picture("c.bmp"));
    };
    // libraries is what the file should hold after the save; lib2, unchecked because its file is
    // missing, is dropped in both cases.
    const struct {
        const char* name;
        std::function<void()> edit;
        Texts libraries;
    } cases[] = {
        // Only a mask factor is edited: the library and history lists are read again.
        {"lists left alone",
         [this] { View(manager, "AlphaMaskList")->topLevelItem(0)->setText(2, "0.75"); },
         {"lib1.lst", "lib3.lst", "Beach.lst"}},
        // The user's order stays; the library built meanwhile comes last.
        {"libraries reordered",
         [this] {
             for (int row = 2; row > 0; --row) {
                 List(manager, "LibraryList")->setCurrentRow(row);
                 manager.UpSpin(List(manager, "LibraryList"));
             }
         },
         {"lib3.lst", "lib1.lst", "Beach.lst"}},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's file and a fresh load, so the previous case's save
        // does not carry over.
        WriteSettings();
        manager.FormInitiate();
        addMeanwhile("Beach.lst");
        c.edit();
        ASSERT_TRUE(manager.SaveToFile());
        Texts registered;
        // The first three library keys after the save.
        for (int k = 1; k <= 3; ++k)
            registered.push_back(Read("Libraries", "Library Path " + std::to_string(k)));
        EXPECT_EQ(registered, c.libraries);
        // The library registered meanwhile also ends the combo.
        EXPECT_EQ(form.Items(Control::Library).back(), "Beach");
        EXPECT_EQ(Read("SourceFiles", "Source Path 1"), Picture("new.bmp"));
        // new.bmp, written first meanwhile, heads both the file and the combo.
        EXPECT_EQ(form.Items(Control::SourceFile).front(), Picture("new.bmp"));
    }
    EXPECT_EQ(Read("AlfaMasks", "Mask Factor 1"), "2, 0.5, -1, 1") << "the last case kept it";
}

TEST_F(IniManagerTest, AnEntryWrittenAgainMeanwhileIsKeptAndOneTheUserRemovedIsNot)
{
    WriteSettings();
    Start();
    // The user removes lib1 and c.bmp; lib2 and gone.bmp show unchecked, their files missing.
    List(manager, "LibraryList")->item(0)->setCheckState(Qt::Unchecked);
    // Item 0 of the libraries, unchecked just above, is lib1; item 2 of the history is c.bmp.
    List(manager, "SourceFiles")->item(2)->setCheckState(Qt::Unchecked);
    ASSERT_EQ(CheckMarks(List(manager, "LibraryList")), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(CheckMarks(List(manager, "SourceFiles")), (std::vector<bool>{true, false, false}));

    // Meanwhile lib2 is built again and registered once more, and gone.bmp is made and
    // opened, which puts it first in the history.
    WriteFileText(folder.Path("Libraries/lib2.lst"), Lines(2));
    // lib2 now has a file and a fourth entry, so it is registered twice in the file.
    IniFile settings = folder.Settings();
    settings.WriteString("Libraries", "Library Path 4", "lib2.lst");
    settings.WriteInteger("Libraries", "Number of libraries", 4);
    WriteFileText(Picture("gone.bmp"), "x");
    // SourceFileList puts gone.bmp first in the main window's history.
    form.engine().SourceFileList(Picture("gone.bmp"));

    ASSERT_TRUE(manager.SaveToFile());
    // lib2 is kept though the manager showed it unchecked, and lib1 is gone; in the history
    // gone.bmp leads and c.bmp is gone.
    EXPECT_EQ(ListInFile("Libraries", "Number of libraries", "Library Path "),
              (Texts{"lib2.lst", "lib3.lst"}));
    EXPECT_EQ(ListInFile("SourceFiles", "Number of files", "Source Path "),
              (Texts{Picture("gone.bmp"), Picture("a.bmp")}));
    EXPECT_EQ(form.Items(Control::Library), (Texts{"lib2", "lib3", "lib1"}))
        << "lib1 stays loaded, after the registered ones";
}

// The two pictures' names differ only in bytes that are not UTF-8, so a comparison of
// names turned into text with those bytes replaced takes one for the other.
TEST_F(IniManagerTest, APictureOpenedAgainWhileTheManagerShowsItIsSavedOnce)
{
    // The two picture names are byte strings that are not valid UTF-8.
    const std::string a = Picture("a.bmp"), acute = Picture("\xE9t\xE9.bmp"),
                      grave = Picture("\xE8t\xE8.bmp");
    for (const std::string& picture : {acute, grave})
        WriteFileText(picture, "x");
    // In the first case, the user's move gives acute, a, grave, and reopening grave moves it to
    // the front: grave, acute, a. In the second case, the duplicate grave loads once, giving a,
    // grave, acute; the move gives grave, a, acute, and grave is already first.
    const struct {
        const char* name;
        Texts file;  // the history as the manager loads it
        Texts shown; // after the user moved the first entry down
        Texts saved; // after grave was opened again meanwhile
    } cases[] = {
        {"each picture once", {a, acute, grave}, {acute, a, grave}, {grave, acute, a}},
        {"grave twice in a file edited by hand",
         {a, grave, acute, grave},
         {grave, a, acute},
         {grave, a, acute}},
    };
    WriteSettings();
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile settings = folder.Settings();
        // The history is written into the file directly before each reload.
        settings.WriteInteger("SourceFiles", "Number of files", int(c.file.size()));
        for (std::size_t i = 0; i < c.file.size(); ++i)
            settings.WriteString("SourceFiles", "Source Path " + std::to_string(i + 1), c.file[i]);
        manager.FormInitiate();
        List(manager, "SourceFiles")->setCurrentRow(0);
        // Moves the first entry down one row.
        manager.DownSpin(List(manager, "SourceFiles"));
        EXPECT_EQ(ItemTexts(List(manager, "SourceFiles")), c.shown);
        // Opening it puts grave first in the main window's history, once.
        form.engine().SourceFileList(grave);

        ASSERT_TRUE(manager.SaveToFile());
        EXPECT_EQ(ListInFile("SourceFiles", "Number of files", "Source Path "), c.saved);
        // After the save, the manager's list and the main window's combo show the same order as
        // the file.
        EXPECT_EQ(ItemTexts(List(manager, "SourceFiles")), c.saved);
        EXPECT_EQ(form.Items(Control::SourceFile), c.saved);
    }
}

TEST_F(IniManagerTest, ASaveKeepsALoadedTemporaryLibraryShownAfterTheRegisteredOnes)
{
    WriteSettings();
    Start();
    // What a decomposition leaves: its cells as a library after the registered ones, loaded.
    Engine& e = form.engine();
    // Slot 3 of the path table follows the three registered libraries at slots 0 to 2.
    const std::string temporary = folder.Path("Libraries/Temporary.lst");
    WriteFileText(temporary, Picture("a.bmp") + "\r\n");
    e.LibraryPathTable[3] = temporary;
    Texts items = form.Items(Control::Library);
    items.push_back("Temporary");
    form.SetItems(Control::Library, items);
    // The temporary library is selected in the combo and marked as loaded in the engine.
    form.SetItemIndex(Control::Library, 3);
    e.LoadedLibraryIndex = 3;
    // The manager loads after the temporary library is in place.
    manager.FormInitiate();
    // A library registered while the manager is open takes the next place in the file.
    WriteFileText(folder.Path("Libraries/Beach.lst"), Lines(2));
    // Beach takes entry 4 in the file while the manager is open.
    IniFile settings = folder.Settings();
    settings.WriteString("Libraries", "Library Path 4", "Beach.lst");
    settings.WriteInteger("Libraries", "Number of libraries", 4);

    ASSERT_TRUE(manager.SaveToFile());
    // lib2 is dropped, so the registered libraries are lib1, lib3 and Beach; Temporary stays after
    // them at index 3, still current and loaded from the same path.
    EXPECT_EQ(form.Items(Control::Library), (Texts{"lib1", "lib3", "Beach", "Temporary"}));
    EXPECT_EQ(form.Text(Control::Library), "Temporary");
    ASSERT_EQ(e.LoadedLibraryIndex, 3);
    EXPECT_EQ(e.LibraryPathTable[3], temporary);
}
