// SPDX-License-Identifier: GPL-3.0-or-later
// The library manager's work on library list files: checking and repairing a list,
// renaming and combining libraries, and choosing the default folders.
#include "manager/IniManagerLibraries.h"

#include "FileSystem.h"
#include "FileText.h"
#include "ManagerViews.h"
#include "PathText.h"
#include "PortableFolder.h"
#include "mainwindow/MainWindow.h"
#include "manager/DefaultDirectoryDialog.h"
#include "manager/IniManager.h"
#include "manager/LibraryRenameDialog.h"
#include "ui_DefaultDirectoryDialog.h"
#include "ui_IniManager.h"
#include "ui_LibraryRenameDialog.h"

#include <QCheckBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ends every line, the last one too, with CR LF; an empty list gives an empty string.
std::string CrLfLines(const Texts& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Tests write .lst files into the portable folder, then call Start, which registers them in the
// settings and loads the main window and the manager from them.
class IniManagerLibrariesTest : public ::testing::Test {
  public:
    IniManagerLibrariesTest()
    {
        // Only Libraries and Pictures exist at first; the Gone folder of Missing is never made, so
        // its paths never exist.
        for (const char* made : {"Libraries", "Pictures"})
            std::filesystem::create_directory(folder.Path(made));
    }

    /// A picture file that exists (its content does not matter to the manager).
    std::string Picture(const std::string& name)
    {
        // Written only once, so calling Picture again with the same name, as expectations do,
        // returns the same path and leaves the file alone.
        const std::string path = folder.Path("Pictures/" + name);
        if (!FileExists(path))
            WriteFileText(path, "x");
        return path;
    }
    std::string Missing(const std::string& name) const { return folder.Path("Gone/" + name); }
    std::string Library(const std::string& name) const
    {
        return folder.Path("Libraries/" + name + ".lst");
    }

    /// Registers the libraries `names` (in this order) and loads the manager.
    void Start(const Texts& names)
    {
        IniFile settings = folder.Settings();
        // Entries are numbered from 1 in the order of `names`; each holds only the file name,
        // which the program reads as a name inside Libraries (see LibraryPathTable).
        settings.WriteInteger("Libraries", "Number of libraries", int(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i)
            settings.WriteString("Libraries", "Library Path " + std::to_string(i + 1),
                                 names[i] + ".lst");
        // Start-up creates the result and logo folders.
        for (const auto& [key, name] : {std::pair{"Source Path", "Pictures"},
                                        {"Result Path", "Results"},
                                        {"Logo Path", "Logos"}})
            settings.WriteString("Directories", key, folder.Path(name));
        // The settings must be written before FormCreate, which reads them; the manager loads only
        // after the form is ready.
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        manager.FormInitiate();
        // Boxes shown during start-up are dropped, so each test sees only the boxes its own steps
        // cause.
        answerer.boxes.clear();
    }

    Texts Boxes() const
    {
        Texts texts;
        for (const auto& box : answerer.boxes)
            texts.push_back(box.text);
        return texts;
    }
    std::string Read(const char* section, const std::string& key)
    {
        // The "<missing>" default tells an absent key apart from an empty value.
        return folder.Settings().ReadString(section, key, "<missing>");
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    // Declared before the manager and the dialogs, which take the form in their constructors and
    // so need it built first.
    MainWindow form;
    IniManagerWindow manager{form};
    DefaultDirectoryDialog folders{&form};
    LibraryRenameDialog rename;
};

TEST_F(IniManagerLibrariesTest, CheckSortsTheLinesAndRepairKeepsOnlyThoseThatExist)
{
    // The list mixes three existing pictures with two missing paths and an empty line, each ending
    // in CR LF, in the order valid, missing, valid, empty, missing, valid.
    const Texts valid{Picture("a.jpg"), Picture("b.jpg"), Picture("c.jpg")};
    WriteFileText(Library("lib"), CrLfLines({valid[0], Missing("x.jpg"), valid[1], "",
                                             Missing("y.jpg"), valid[2]}));
    Start({"lib"});

    // No library selected: the check takes the first.
    manager.ui->CheckSelectedLibrary->click();
    // Page index 2 is the library page, the one whose tab text the other tests read.
    EXPECT_EQ(Find<QTabWidget>(manager, "ManagerPages")->currentIndex(), 2);
    EXPECT_EQ(manager.ui->LibraryTitle->text(), "Library: lib.lst");
    EXPECT_EQ(ItemTexts(manager.ui->ValidEntries), valid);
    // Missing entries keep their file order: x.jpg, the empty line, y.jpg.
    EXPECT_EQ(ItemTexts(manager.ui->MissingFiles), (Texts{Missing("x.jpg"), "", Missing("y.jpg")}))
        << "an empty line counts as missing";
    EXPECT_EQ(manager.ui->ValidEntryCount->text(), "3 valid entries");
    EXPECT_EQ(manager.ui->MissingFileCount->text(), "3 files missing");
    EXPECT_EQ(manager.ui->MissingFileCount->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(manager.ui->RepairLibrary->isHidden());
    EXPECT_FALSE(manager.ui->RenameLibrary->isHidden());

    manager.ui->RepairLibrary->click();
    // Repair rewrites the list with only the valid lines, in their old order and with CR LF
    // endings.
    EXPECT_EQ(ReadFileText(Library("lib")), CrLfLines(valid));
    EXPECT_EQ(manager.ui->MissingFiles->count(), 0);
    // The labels tell what the repaired list holds.
    EXPECT_EQ(manager.ui->ValidEntryCount->text(), "3 valid entries");
    EXPECT_EQ(manager.ui->MissingFileCount->text(), "0 files missing");
    EXPECT_EQ(manager.ui->MissingFileCount->palette().color(QPalette::WindowText),
              QColor(Qt::black));
    EXPECT_TRUE(manager.ui->RepairLibrary->isHidden());
    // Only lib.lst is left in the folder after the repair.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("Libraries")),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";

    // Checking again reads the repaired file, which now has nothing missing.
    manager.ui->CheckLibrary->click();
    EXPECT_EQ(manager.ui->MissingFileCount->text(), "0 files missing");
    EXPECT_EQ(manager.ui->MissingFileCount->palette().color(QPalette::WindowText),
              QColor(Qt::black));
    EXPECT_TRUE(manager.ui->RepairLibrary->isHidden());
    EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(IniManagerLibrariesTest, ListsThatAreMissingEmptyOrUnreadableAreReported)
{
    WriteFileText(Library("good"), CrLfLines({Missing("x.jpg")}));
    WriteFileText(Library("empty"), "");
    // A named pipe with the list's name: it exists, but it is not a regular file.
    ASSERT_EQ(mkfifo(Library("pipe").c_str(), 0600), 0);
    Start({"good", "gone", "empty", "pipe"});
    // Rows follow the names given to Start: 1 has no file, 2 is empty and 3 is the pipe.
    const struct {
        int row;
        const char* message;
        bool repairable;
    } cases[] = {
        {1, "Error: library file can not be located", false},
        {2, "The library empty.lst holds no pictures.", false},
        {3, "it is not a regular file", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A good check first shows the repair button, which a failed check must hide.
        Find<QListWidget>(manager, "LibraryList")->setCurrentRow(0);
        manager.ui->CheckLibrary->click();
        // The list of row 0 names one missing picture, so its check shows the repair button.
        ASSERT_FALSE(manager.ui->RepairLibrary->isHidden());
        answerer.boxes.clear();
        Find<QListWidget>(manager, "LibraryList")->setCurrentRow(c.row);
        manager.ui->CheckLibrary->click();
        // Exactly one box for each failed check.
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_NE(answerer.boxes[0].text.find(c.message), std::string::npos)
            << answerer.boxes[0].text;
        EXPECT_TRUE(manager.ui->RepairLibrary->isHidden());
    }
    // No repair was clicked, so the good list is unchanged.
    EXPECT_EQ(ReadFileText(Library("good")), CrLfLines({Missing("x.jpg")}));
}

TEST_F(IniManagerLibrariesTest, ShowLibNamesTheClickedLibraryOnTheLibraryPage)
{
    WriteFileText(Library("here"), "");
    Start({"here", "gone"});
    for (const auto& [row, label] :
         {std::pair{0, "Library: here.lst"}, std::pair{1, "Library does not exist"}}) {
        Find<QListWidget>(manager, "LibraryList")->setCurrentRow(row);
        // The click is emitted by hand; setCurrentRow alone does not send itemClicked.
        emit Find<QListWidget>(manager, "LibraryList")
            ->itemClicked(Find<QListWidget>(manager, "LibraryList")->currentItem());
        // Row 0 has a file, even an empty one, and is named; row 1 has none.
        EXPECT_EQ(manager.ui->LibraryTitle->text(), label);
    }
    EXPECT_EQ(Find<QTabWidget>(manager, "ManagerPages")->tabText(2), "Library [gone.lst]");
    // No check has run, so the rename button stays hidden.
    EXPECT_TRUE(manager.ui->RenameLibrary->isHidden()) << "hidden until a check";
}

// Each test starts with the rename dialog open on the second library, reached through a check,
// because the rename button only shows after one.
class RenameTest : public IniManagerLibrariesTest {
  protected:
    void SetUp() override
    {
        WriteFileText(Library("first"), CrLfLines({Picture("a.jpg")}));
        WriteFileText(Library("second"), CrLfLines({Picture("b.jpg")}));
        // A list file that is not registered, so its name is taken without being a library.
        WriteFileText(Library("stray"), "");
        Start({"first", "second"});
        // The main window's combo also points at the second library, so the tests can check that
        // its selection survives the rename.
        form.SetItemIndex(Control::Library, 1);
        Find<QListWidget>(manager, "LibraryList")->setCurrentRow(1);
        manager.ui->CheckLibrary->click();
        manager.ui->RenameLibrary->click();
    }
};

TEST_F(RenameTest, RenamesTheFileTheSettingsEntryAndTheMainWindowsCombo)
{
    ASSERT_TRUE(rename.isVisible());
    EXPECT_EQ(rename.ui->OldLibraryName->text(), "second");
    rename.ui->NewLibraryName->setText("renamed");
    rename.ui->Save->click();

    EXPECT_FALSE(rename.isVisible());
    EXPECT_FALSE(FileExists(Library("second")));
    EXPECT_EQ(ReadFileText(Library("renamed")), CrLfLines({Picture("b.jpg")}));
    EXPECT_EQ(Read("Libraries", "Library Path 2"), "renamed.lst");
    EXPECT_EQ(Read("Libraries", "Library Path 1"), "first.lst");
    // The combo shows names without .lst, keeps its order and keeps the renamed entry selected.
    EXPECT_EQ(form.Items(Control::Library), (Texts{"first", "renamed"}));
    EXPECT_EQ(form.ItemIndex(Control::Library), 1);
    EXPECT_EQ(form.engine().LibraryPathTable[1], Library("renamed"));
    EXPECT_EQ(ItemTexts(Find<QListWidget>(manager, "LibraryList")),
              (Texts{"first.lst", "renamed.lst"}));
    EXPECT_EQ(ItemTexts(Find<QListWidget>(manager, "CombineLibraries")),
              (Texts{"first.lst", "renamed.lst"}));
    EXPECT_EQ(manager.ui->LibraryTitle->text(), "Library: renamed.lst");
    EXPECT_EQ(Find<QTabWidget>(manager, "ManagerPages")->tabText(2), "Library [renamed.lst]");
    EXPECT_TRUE(answerer.boxes.empty());

    // A save keeps the new name, and the renamed library can be checked.
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(Read("Libraries", "Library Path 2"), "renamed.lst");
    manager.ui->CheckLibrary->click();
    EXPECT_EQ(manager.ui->ValidEntryCount->text(), "1 valid entries");
}

TEST_F(RenameTest, NamesThatCannotBeFileNamesOrAreTakenAreRefused)
{
    const std::string settings = ReadFileText(folder.Path("Quorvex.ini"));
    // Refused names in turn: empty, holding a separator, leaving the folder, the parent folder
    // itself, holding a control character, a registered library and an unregistered file.
    for (const char* name : {"", "sub/dir", "../up", "..", "tab\there", "first", "stray"}) {
        SCOPED_TRACE(name);
        answerer.boxes.clear();
        rename.ui->NewLibraryName->setText(name);
        rename.ui->Save->click();
        EXPECT_EQ(answerer.boxes.size(), 1u);
        EXPECT_TRUE(rename.isVisible()) << "the user may correct the name";
        EXPECT_TRUE(FileExists(Library("second")));
        // The settings file is compared byte for byte, so no refusal writes to it.
        EXPECT_EQ(ReadFileText(folder.Path("Quorvex.ini")), settings);
        EXPECT_EQ(form.Items(Control::Library), (Texts{"first", "second"}));
        EXPECT_EQ(ItemTexts(Find<QListWidget>(manager, "LibraryList")),
                  (Texts{"first.lst", "second.lst"}));
    }
    EXPECT_EQ(ReadFileText(Library("stray")), "");

    rename.ui->NewLibraryName->setText("other");
    rename.ui->Cancel->click();
    EXPECT_FALSE(rename.isVisible());
    // Cancel closes the dialog and clears the typed name.
    EXPECT_EQ(rename.ui->NewLibraryName->text(), "");
    EXPECT_TRUE(FileExists(Library("second")));
}

TEST_F(RenameTest, ASettingsFileThatCannotBeWrittenGivesTheFileItsNameBack)
{
    // A folder in place of the settings file cannot be written.
    std::filesystem::remove(folder.Path("Quorvex.ini"));
    // The settings file is replaced by a folder of the same name.
    std::filesystem::create_directory(folder.Path("Quorvex.ini"));
    rename.ui->NewLibraryName->setText("renamed");
    rename.ui->Save->click();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    // The settings could not be written, so the list file is back under its old name and nothing
    // under the new one.
    EXPECT_TRUE(FileExists(Library("second")));
    EXPECT_FALSE(FileExists(Library("renamed")));
    EXPECT_EQ(form.Items(Control::Library), (Texts{"first", "second"}));
    EXPECT_EQ(form.engine().LibraryPathTable[1], Library("second"));
}

// Two Latin-1 names that differ only in bytes that are not UTF-8: a name carried as
// text with those bytes replaced makes them one name, or one that no file has.
TEST_F(IniManagerLibrariesTest, ALibraryWhoseNameIsNotUtf8IsRenamedByteForByte)
{
    const std::string kept = "Plage \xE9t\xE9", renamed = "Plage \xE8t\xE8";
    const std::string newName = "\xC3\x89t\xC3\xA9 \xE2\x80\x93 2"; // UTF-8, as typed
    WriteFileText(Library(kept), CrLfLines({Picture("a.jpg")}));
    WriteFileText(Library(renamed), CrLfLines({Picture("b.jpg"), Picture("c.jpg")}));
    Start({kept, renamed});
    // Kept so that the settings after the rename can be compared byte for byte.
    const std::string settingsBefore = ReadFileText(folder.Path("Quorvex.ini"));

    Find<QListWidget>(manager, "LibraryList")->setCurrentRow(1);
    manager.ui->CheckLibrary->click();
    manager.ui->RenameLibrary->click();
    ASSERT_TRUE(rename.isVisible());
    // The dialog shows the old name as text that gives back the file's exact bytes.
    EXPECT_EQ(BytesOfText(rename.ui->OldLibraryName->text()), renamed);
    rename.ui->NewLibraryName->setText(TextOfBytes(newName));
    rename.ui->Save->click();
    EXPECT_EQ(Boxes(), Texts{});
    EXPECT_FALSE(rename.isVisible());

    // The file moved with its lines; the other library and every other setting stay.
    Texts files;
    // Reads the real directory entries, so a file under a changed name would be seen.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("Libraries")))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Texts{kept + ".lst", newName + ".lst"}));
    EXPECT_EQ(ReadFileText(Library(newName)), CrLfLines({Picture("b.jpg"), Picture("c.jpg")}));
    EXPECT_EQ(ReadFileText(Library(kept)), CrLfLines({Picture("a.jpg")}));
    // The settings expected after the rename are the old ones with just the value of Library Path
    // 2 changed.
    std::string settingsAfter = settingsBefore;
    const std::string oldEntry = "Library Path 2=" + renamed + ".lst";
    settingsAfter.replace(settingsAfter.find(oldEntry), oldEntry.size(),
                          "Library Path 2=" + newName + ".lst");
    EXPECT_EQ(ReadFileText(folder.Path("Quorvex.ini")), settingsAfter);

    // The lists that name it follow, and only its entries.
    EXPECT_EQ(form.Items(Control::Library), (Texts{kept, newName}));
    // The other library's path must be unchanged, not merged with the renamed one.
    EXPECT_EQ(form.engine().LibraryPathTable[0], Library(kept));
    EXPECT_EQ(form.engine().LibraryPathTable[1], Library(newName));
    for (const char* list : {"LibraryList", "CombineLibraries"})
        EXPECT_EQ(ItemTexts(Find<QListWidget>(manager, list)),
                  (Texts{kept + ".lst", newName + ".lst"}))
            << list;

    // A save writes both names back as they are.
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(Read("Libraries", "Library Path 1"), kept + ".lst");
    EXPECT_EQ(Read("Libraries", "Library Path 2"), newName + ".lst");
}

TEST_F(IniManagerLibrariesTest, ALibraryCombinedIntoAFullListIsCountedOnTheCombinePage)
{
    Texts names;
    // Registers exactly as many libraries as the engine's table holds, each list naming one
    // picture.
    for (int i = 0; i < EngineLimits::kLibraryLists; ++i) {
        names.push_back("lib" + std::to_string(i));
        WriteFileText(Library(names.back()), CrLfLines({Picture(names.back() + ".jpg")}));
    }
    Start(names);
    QListWidget* list = Find<QListWidget>(manager, "CombineLibraries");
    // All rows are unchecked first, so only the first two are combined.
    manager.CheckUnCheck(false);
    for (int row : {0, 1})
        list->item(row)->setCheckState(Qt::Checked);
    manager.ui->CombinedName->setText("extra");
    manager.ui->CreateCombinedLibrary->click();
    // The list is full, so the save is refused and the new row stays unsaved.
    EXPECT_EQ(Read("Libraries", "Number of libraries"), std::to_string(names.size()));
    // The combined library is still added to the list as an extra row.
    ASSERT_EQ(list->count(), int(names.size()) + 1);

    manager.CheckUnCheck(true);
    emit list->itemClicked(list->item(0));
    // With every row checked and each of the full lists holding one picture, the count is one per
    // list plus the two pictures of the extra row (lib0 and lib1), so names.size() + 2.
    EXPECT_EQ(manager.ui->CombinedPictureCount->text().toStdString(),
              std::to_string(names.size() + 2));
}

class CombineTest : public IniManagerLibrariesTest {
  protected:
    void SetUp() override
    {
        // Both lists name the two shared pictures, in opposite orders; only the first list names a
        // missing one.
        shared = {Picture("s1.jpg"), Picture("s2.jpg")};
        WriteFileText(Library("one"),
                      CrLfLines({Picture("a.jpg"), shared[0], Missing("x.jpg"), shared[1]}));
        WriteFileText(Library("two"), CrLfLines({shared[1], shared[0], Picture("b.jpg")}));
        Start({"one", "two"});
    }
    void Combine(const char* name)
    {
        manager.ui->CombinedName->setText(name);
        manager.ui->CreateCombinedLibrary->click();
    }
    Texts shared;
};

TEST_F(CombineTest, WritesTheExistingPicturesOfTheCheckedLibrariesAndRegistersThem)
{
    // The first combine combines both libraries, so both rows are checked at the start.
    Combine("both");
    // The result takes the checked libraries in row order and each file's lines in order; the
    // missing path is skipped and repeated pictures are kept.
    EXPECT_EQ(ReadFileText(Library("both")), CrLfLines({Picture("a.jpg"), shared[0], shared[1],
                                                        shared[1], shared[0], Picture("b.jpg")}))
        << "pictures in both stay twice; the missing one is left out";
    EXPECT_EQ(Boxes(), Texts{"New library successfully created and saved in ini-file"});
    EXPECT_EQ(Read("Libraries", "Number of libraries"), "3");
    EXPECT_EQ(Read("Libraries", "Library Path 3"), "both.lst");
    EXPECT_EQ(form.Items(Control::Library), (Texts{"one", "two", "both"}));
    // The new library is the third entry of the engine's table.
    EXPECT_EQ(form.engine().LibraryPathTable[2], Library("both"));
    EXPECT_EQ(ItemTexts(Find<QListWidget>(manager, "CombineLibraries")),
              (Texts{"one.lst", "two.lst", "both.lst"}));

    // Unregistered: the file is written, the settings file stays.
    answerer.boxes.clear();
    // Row 2 is the new "both" library; with rows 0 and 2 unchecked only "two" is combined.
    manager.ui->AddToLibraryList->setChecked(false);
    Find<QListWidget>(manager, "CombineLibraries")->item(0)->setCheckState(Qt::Unchecked);
    Find<QListWidget>(manager, "CombineLibraries")->item(2)->setCheckState(Qt::Unchecked);
    Combine("only two");
    EXPECT_EQ(ReadFileText(Library("only two")),
              CrLfLines({shared[1], shared[0], Picture("b.jpg")}));
    EXPECT_EQ(Boxes(), Texts{"New library successfully created but not yet saved in ini-file"});
    // The settings still count three libraries, so the unregistered library was not added.
    EXPECT_EQ(Read("Libraries", "Number of libraries"), "3");
}

TEST_F(CombineTest, RefusalsWriteNothing)
{
    // Each case gives a new name, an optional step that sets up the refusal, and the text the last
    // box must hold.
    const struct {
        const char* name;
        const char* newName;
        std::function<void(CombineTest&)> prepare;
        const char* message;
    } cases[] = {
        {"no name", "", {}, "Error: no valid name for the new combined library"},
        {"a name leaving the folder", "../escape", {}, "cannot be used as a file name"},
        {"the name of a library, answered No", "one",
         [](CombineTest& t) { t.answerer.answer = QMessageBox::No; }, "No new library was created"},
        {"a checked library whose file is gone", "new",
         [](CombineTest& t) { std::filesystem::remove(t.Library("two")); },
         "Error: library file can not be located"},
        {"no library checked", "new", [](CombineTest& t) { t.manager.CheckUnCheck(false); },
         "Please check the libraries"},
        {"more pictures than a library holds", "new",
         [](CombineTest& t) {
             Texts many;
             // 2501 pictures in each list, so combining both gives 5002.
             for (int i = 0; i < 2501; ++i) {
                 const std::string name = std::string("m").append(std::to_string(i)).append(".jpg");
                 many.push_back(t.Picture(name));
             }
             WriteFileText(t.Library("one"), CrLfLines(many));
             WriteFileText(t.Library("two"), CrLfLines(many));
             t.manager.CheckUnCheck(true);
         },
         "would hold 5002 pictures"},
    };
    const std::string settings = ReadFileText(folder.Path("Quorvex.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string one = ReadFileText(Library("one"));
        // Reloads the manager, clears the boxes and resets the answer, so each case starts from
        // the fixture's state.
        manager.FormInitiate();
        answerer.boxes.clear();
        answerer.answer = QMessageBox::NoButton;
        if (c.prepare)
            c.prepare(*this);
        Combine(c.newName);
        // Only the case that reuses the name "one" has both a prepare step and that name; its
        // question answered No adds a box before the message.
        ASSERT_EQ(answerer.boxes.size(), c.prepare && c.newName == std::string("one") ? 2u : 1u);
        EXPECT_NE(answerer.boxes.back().text.find(c.message), std::string::npos)
            << answerer.boxes.back().text;
        // Neither the name "new" nor the escaping name made a file, neither in Libraries nor in
        // the folder above it.
        EXPECT_FALSE(FileExists(Library("new")));
        EXPECT_FALSE(FileExists(folder.Path("escape.lst")));
        // Answering No must leave the existing list of that name as it was.
        if (c.newName == std::string("one")) {
            EXPECT_EQ(ReadFileText(Library("one")), one);
        }
        // No refusal changes the settings file.
        EXPECT_EQ(ReadFileText(folder.Path("Quorvex.ini")), settings);
    }
}

/// Picks `path` in the folder window's tree, as a click would.
void PickFolder(DefaultDirectoryDialog& window, const std::string& path)
{
    // Goes through the tree's file system model, so the path must lie in a folder the model can
    // index.
    auto* model = qobject_cast<QFileSystemModel*>(Find<QTreeView>(window, "FolderTree")->model());
    Find<QTreeView>(window, "FolderTree")
        ->setCurrentIndex(model->index(QString::fromStdString(path)));
}

// Each folder is first picked and cancelled, then picked again and accepted, then saved; the
// checks at the end see all three changes.
TEST_F(IniManagerLibrariesTest, EachDefaultFolderIsChangedThroughTheFolderWindow)
{
    Start({});
    const auto* menu = manager.findChild<QMenu*>("DefaultLocationMenu");
    ASSERT_NE(menu, nullptr);
    const struct {
        const char* item;
        const char* caption;
        int row;
        const char* key;
    } cases[] = {
        {"Change default location for Sources", "Default Directory [Sources]", 0, "Source Path"},
        {"Change default location for Results", "Default Directory [Results]", 1, "Result Path"},
        {"Change default location for Logo's", "Default Directory [Logo`s]", 2, "Logo Path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // A separate existing folder for each key, named after it.
        const std::string chosen = folder.Path(std::string("Chosen") + c.key);
        std::filesystem::create_directory(chosen);
        QAction* action = nullptr;
        for (QAction* item : menu->actions())
            if (item->text() == c.item)
                action = item;
        ASSERT_NE(action, nullptr);

        action->trigger();
        ASSERT_TRUE(folders.isVisible());
        EXPECT_EQ(folders.windowTitle(), c.caption);
        // Rows 0, 1 and 2 of DefaultLocations are the source, result and logo folders.
        const std::string before = manager.ui->DefaultLocations->item(c.row)->text().toStdString();
        EXPECT_EQ(folders.ui->FolderPath->text().toStdString(), before)
            << "opened on the current one";
        PickFolder(folders, chosen);
        EXPECT_EQ(folders.ui->FolderPath->text().toStdString(), chosen);
        // Cancel closes the window without changing the row.
        Find<QAbstractButton>(folders, "Cancel")->click();
        EXPECT_FALSE(folders.isVisible());
        EXPECT_EQ(manager.ui->DefaultLocations->item(c.row)->text().toStdString(), before)
            << "cancelled";

        action->trigger();
        PickFolder(folders, chosen);
        Find<QAbstractButton>(folders, "Accept")->click();
        EXPECT_FALSE(folders.isVisible());
        EXPECT_EQ(manager.ui->DefaultLocations->item(c.row)->text().toStdString(), chosen);
        ASSERT_TRUE(manager.SaveToFile());
        // The accepted folder reaches the settings file only through SaveToFile.
        EXPECT_EQ(Read("Directories", c.key), chosen);
    }
    // After all three cases the main window and the engine use the chosen folders.
    EXPECT_EQ(form.SourceFolder, folder.Path("ChosenSource Path"));
    EXPECT_EQ(form.engine().ResultFolder, folder.Path("ChosenResult Path"));
    EXPECT_EQ(form.LogoFolder, folder.Path("ChosenLogo Path"));
    EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(IniManagerLibrariesTest, FoldersThatDoNotExistOrCannotBeWrittenAreRefused)
{
    Start({});
    const std::string locked = folder.Path("Locked");
    std::filesystem::create_directory(locked);
    // The folder's write permission is taken away.
    chmod(locked.c_str(), 0555);
    // Run as root, a folder without write permission can still be written; a folder of
    // the kernel's cannot.
    Texts bad{folder.Path("Nowhere"), ""};
    for (const char* unwritable : {locked.c_str(), "/proc/sys"})
        if (DirectoryExists(unwritable) && ::access(unwritable, W_OK) != 0) {
            bad.push_back(unwritable);
            break;
        }
    // The bad folders are one that does not exist, an empty path and one that cannot be written.
    EXPECT_EQ(bad.size(), 3u) << "no folder here that cannot be written";
    const std::string results = form.engine().ResultFolder;
    for (const std::string& folderName : bad) {
        SCOPED_TRACE(folderName);
        answerer.boxes.clear();
        manager.libraries().ChangeDefaultLocation(DefaultFolder::Results);
        // Every bad folder is refused with one box, and neither the engine's result folder nor the
        // manager's row changes.
        EXPECT_FALSE(manager.libraries().ChangeDir(folderName));
        EXPECT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(form.engine().ResultFolder, results);
        EXPECT_EQ(manager.ui->DefaultLocations->item(1)->text().toStdString(), results);
    }
    // Write permission is given back to the folder when the test ends.
    chmod(locked.c_str(), 0755);
}

} // namespace
