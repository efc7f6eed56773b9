// SPDX-License-Identifier: GPL-3.0-or-later
// The "Libravex " page used as a user uses it: a folder chosen in the tree is scanned,
// "Add Library" asks for a name (or, with "Resize", for a new folder) and makes and
// selects the library. The folder's file list and its preview are checked with the
// other small services, and the drive combo (its one root, "/") with the control walk;
// "Resize to:" sets the size of both kinds of resized copies.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "ProgramEventLoop.h"
#include "TestPictures.h"
#include "dialogs/LibraryNameDialog.h"
#include "dialogs/NewDirectoryDialog.h"
#include "mainwindow/FolderBrowser.h"
#include "ui_LibraryNameDialog.h"
#include "ui_NewDirectoryDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Looks up a child of the window by its object name; Qt's findChild yields null when no child has
// that name.
template <class T> T* In(QWidget& window, const char* name)
{
    return window.findChild<T*>(name);
}

// Each test starts on a fresh portable folder with the window already created on it and both
// library dialogs built on that window, so a click on "Add Library" shows one of them and the
// tests only check which one is visible.
struct LibraryTabFixture : ::testing::Test {
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    LibraryNameDialog names{form};
    NewDirectoryDialog directories{form};

    void SetUp() override
    {
        // Start-up must reach Ready; the boxes it answered are then dropped, so every box count
        // below holds only the current test's boxes.
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        answerer.boxes.clear();
        ForceDirectories(folder.Path("Photos"));
        // Two noise pictures, 120 x 80 and 40 x 60, give the count of 2 and the smallest and
        // largest sizes the first test reads.
        SaveBmp(MakeNoise(120, 80), folder.Path("Photos/beach.bmp"));
        SaveBmp(MakeNoise(40, 60, 3), folder.Path("Photos/dune.bmp"));
        // Index 5 is the library page, the same index LongOperations.h names kLibraryPage.
        Widget<QTabWidget>(form, Control::Pages)->setCurrentIndex(5);
        form.show();
        // Choosing the folder after show already scans it, so the count caption reads 2 before any
        // button is pressed.
        form.folderBrowser().SetFolder(folder.Path("Photos"));
    }
    template <class T> T* Main(Control control) { return Widget<T>(form, control); }
    QComboBox* Libraries() { return Main<QComboBox>(Control::Library); }
    QString Count() { return Main<QLabel>(Control::BitmapCount)->text(); }
};

TEST_F(LibraryTabFixture, ChoosingAFolderScansItAndTheNameWindowMakesTheLibrary)
{
    EXPECT_EQ(Main<QLabel>(Control::BitmapCount)->text(), "Total number of bitmaps: 2");
    // Only the analysis fills the size captions; the count came from the scan during set-up.
    Main<QPushButton>(Control::AnalyzeDir)->click();
    EXPECT_EQ(Main<QLabel>(Control::SmallestSize)->text(), "40 x 60");
    EXPECT_EQ(Main<QLabel>(Control::LargestSize)->text(), "120 x 80");
    // Comparing with an empty list makes a failure print every cut-off, out-of-parent or
    // overlapping widget.
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "libravex-page");

    Main<QPushButton>(Control::AddLibrary)->click();
    ASSERT_TRUE(names.isVisible());
    EXPECT_TRUE(names.ui->LibraryName->text().isEmpty());
    SaveScreenshot(names, "library-name-window");
    // Saving with no name is refused with one message box and makes no library.
    In<QPushButton>(names, "Save")->click();
    EXPECT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes.back().text, "No name chosen");

    names.ui->LibraryName->setText("Beach");
    In<QPushButton>(names, "Save")->click();
    EXPECT_FALSE(names.isVisible());
    // A valid name closes the window, selects the new library, loads its two pictures and records
    // it in the settings by file name only.
    EXPECT_EQ(Libraries()->currentText(), "Beach");
    EXPECT_EQ(form.engine().LibraryCount, 2);
    EXPECT_EQ(ReadLibraryList(folder.Path("Libraries/Beach.lst"), 5000).paths.size(), 2u);
    EXPECT_EQ(folder.Settings().ReadString("Libraries", "Library Path 1", ""), "Beach.lst");
}

TEST_F(LibraryTabFixture, ANameThatIsNoFileNameMakesNothing)
{
    Main<QPushButton>(Control::AddLibrary)->click();
    // A name that climbs out of the Libraries folder is refused with one box, leaving no combo
    // entry and no list file where the climb would have led.
    names.ui->LibraryName->setText("../Outside");
    In<QPushButton>(names, "Save")->click();
    EXPECT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(Libraries()->count(), 0);
    EXPECT_FALSE(FileExists(folder.Path("Outside.lst")));
}

TEST_F(LibraryTabFixture, AnEmptyFolderHasNoLibraryToAdd)
{
    ForceDirectories(folder.Path("Empty"));
    form.folderBrowser().SetFolder(folder.Path("Empty"));
    Main<QPushButton>(Control::AddLibrary)->click();
    ASSERT_EQ(answerer.boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks how the message begins;
    // the name window must stay hidden.
    EXPECT_EQ(answerer.boxes[0].text.rfind("For library creation no valid files", 0), 0u);
    EXPECT_FALSE(names.isVisible());
}

TEST_F(LibraryTabFixture, ResizeMakesTheCopiesInANewFolder)
{
    // With Resize on, Add opens the new-folder window instead of the name window; Resize-to
    // position 0 gives the 48 x 48 copies checked further down.
    Main<QCheckBox>(Control::ResizeLibrary)->setChecked(true);
    form.SetPosition(Control::ResizeTo, 0);
    Main<QPushButton>(Control::AddLibrary)->click();
    ASSERT_TRUE(directories.isVisible());
    EXPECT_EQ(directories.folderBrowser().Folder(), folder.Path("Photos"));

    directories.ui->FolderName->setText("Squares");
    // Making a folder keeps the window open, in the library-making role that its title and caption
    // show.
    directories.ui->CreateFolder->click();
    EXPECT_TRUE(DirectoryExists(folder.Path("Photos/Squares")));
    EXPECT_EQ(directories.windowTitle(), "Select New Library");
    EXPECT_EQ(directories.ui->NameCaption->text(), "Library name");
    SaveScreenshot(directories, "new-directory-window");

    directories.ui->FolderName->setText("Small");
    // What is queued meanwhile acts in the save's own pauses or after the click, never
    // between the window's hide and the save, outside busy work.
    bool clicked = false, fired = false, actedBeforeTheSave = false;
    // A zero-delay timer queued before the click runs when events are next processed; running
    // before clicked is set while the engine is not busy would mean it slipped in between the hide
    // and the save.
    QTimer::singleShot(0, &form, [&] {
        fired = true;
        actedBeforeTheSave = !clicked && !form.engine().EngineBusy;
    });
    directories.ui->MakeLibrary->click();
    clicked = true;
    // Waiting for the timer proves it ran, so a false actedBeforeTheSave cannot come from a timer
    // that never fired.
    EXPECT_TRUE(ProcessEventsUntil([&] { return fired; }));
    EXPECT_FALSE(actedBeforeTheSave);
    EXPECT_FALSE(directories.isVisible());
    EXPECT_EQ(answerer.boxes.size(), 0u);
    // The name box's "Small" names the library, while both copies land in Photos/Squares, the
    // folder made above; ExtractFilePath keeps the trailing slash.
    EXPECT_EQ(Libraries()->currentText(), "Small");
    const std::vector<std::string> copies =
        ReadLibraryList(folder.Path("Libraries/Small.lst"), 5000).paths;
    ASSERT_EQ(copies.size(), 2u);
    for (const std::string& copy : copies) {
        EXPECT_EQ(ExtractFilePath(copy), folder.Path("Photos/Squares/"));
        Bitmap24 picture;
        ASSERT_TRUE(LoadAnyFile(copy, picture).Loaded());
        EXPECT_EQ(picture.Width(), 48);
        EXPECT_EQ(picture.Height(), 48);
    }
    // The tab now shows the new folder.
    EXPECT_EQ(form.folderBrowser().Folder(), folder.Path("Photos/Squares"));
}

TEST_F(LibraryTabFixture, MultiFileQuorvexingTakesOverTheAddButton)
{
    auto* multiFile = Main<QCheckBox>(Control::MultiFile);
    auto* add = Main<QPushButton>(Control::AddLibrary);
    auto* resize = Main<QCheckBox>(Control::ResizeLibrary);
    // Turning multi-file on renames Add and forces Resize on and locked; the estimate 18 - 23 is 2
    // x 3 x 3 = 18 to Trunc(2 x 1.3 x 9) = 23, three pieces along the shorter side by default.
    multiFile->setChecked(true);
    EXPECT_EQ(add->text(), "Multi-Quorvexize");
    EXPECT_TRUE(resize->isChecked());
    EXPECT_FALSE(resize->isEnabled());
    EXPECT_EQ(Main<QLabel>(Control::CellEstimate)->text(), "Est. number of cells: 18 - 23");

    add->click();
    // Multi-file writes its cells as a library named MultiQuorvex, selects it and switches to page
    // 2.
    EXPECT_EQ(Libraries()->currentText(), "MultiQuorvex");
    EXPECT_EQ(Widget<QTabWidget>(form, Control::Pages)->currentIndex(), 2);
    EXPECT_GT(form.engine().LibraryCount, 0);

    multiFile->setChecked(false);
    EXPECT_EQ(add->text(), "Add Library");
    // Turning it off restores the caption and unchecks and frees Resize.
    EXPECT_FALSE(resize->isChecked());
    EXPECT_TRUE(resize->isEnabled());
}

TEST_F(LibraryTabFixture, TheTreeAndTheSubFolderBoxChooseWhatIsScanned)
{
    ForceDirectories(folder.Path("Photos/Trip"));
    ForceDirectories(folder.Path("Photos/.cache"));
    SaveBmp(MakeNoise(30, 30), folder.Path("Photos/Trip/hill.bmp"));
    SaveBmp(MakeNoise(30, 30), folder.Path("Photos/.cache/thumb.bmp"));

    auto* subFolders = Main<QCheckBox>(Control::IncludeSubfolders);
    // Each click toggles the box and rescans; the second one goes back to the top folder only.
    subFolders->click();
    EXPECT_EQ(Count(), "Total number of bitmaps: 3"); // the dot folder is no sub-folder
    EXPECT_EQ(form.Options().libraryFiles.size(), 3u);
    subFolders->click();
    EXPECT_EQ(Count(), "Total number of bitmaps: 2");

    // The user picks the sub-folder in the tree.
    auto* tree = Main<QTreeView>(Control::FolderTree);
    // The tree's model is a QFileSystemModel, whose index for a path selects that folder as a
    // user's click would, and the scan follows the current index.
    const auto* model = qobject_cast<const QFileSystemModel*>(tree->model());
    ASSERT_NE(model, nullptr);
    tree->setCurrentIndex(model->index(QString::fromStdString(folder.Path("Photos/Trip"))));
    EXPECT_EQ(Count(), "Total number of bitmaps: 1");
    // The option holds full paths, the folder file list bare names.
    EXPECT_EQ(form.Options().libraryFiles,
              std::vector<std::string>{folder.Path("Photos/Trip/hill.bmp")});
    EXPECT_EQ(form.Items(Control::FolderFiles), std::vector<std::string>{"hill.bmp"});
}

TEST_F(LibraryTabFixture, CellsPerFileSetsTheEstimateAndHowMultiFileCutsThePictures)
{
    // These three controls are enabled only while multi-file is on.
    const Control multiFileControls[] = {Control::CellsPerFile, Control::CellsPerFileCaption,
                                         Control::CellEstimate};
    auto* multiFile = Main<QCheckBox>(Control::MultiFile);
    multiFile->click();
    for (const Control control : multiFileControls)
        EXPECT_TRUE(Main<QWidget>(control)->isEnabled()) << control;

    // Two pictures, k pieces along the shorter side: 2 k k to Trunc(2 * 1.3 * k * k) cells.
    auto* cellsPerFile = Main<QComboBox>(Control::CellsPerFile);
    const struct {
        int index;
        const char* estimate;
    } cases[] = {{7, "Est. number of cells: 200 - 260"}, {1, "Est. number of cells: 32 - 41"}};
    for (const auto& c : cases) {
        cellsPerFile->setCurrentIndex(c.index);
        EXPECT_EQ(Main<QLabel>(Control::CellEstimate)->text(), c.estimate);
    }

    SaveScreenshot(form, "libravex-multi-file");

    // Four pieces along the shorter side of 120 x 80 and 40 x 60: 6 x 4 squares each,
    // made 72 x 72 by "Resize to:".
    RadioButtonOf(form, Control::ResizeTo, 2)->click();
    // The last case leaves index 1, k = 4: 80 / 4 = 20-pixel squares give 120 / 20 = 6 by 4 = 24
    // cells, and 40 / 4 = 10 gives 4 by 60 / 10 = 6 = 24, so 48 in all, each resized to 72 x 72 by
    // position 2.
    Main<QPushButton>(Control::AddLibrary)->click();
    const std::vector<std::string> cells =
        ReadLibraryList(folder.Path("Libraries/MultiQuorvex.lst"), 5000).paths;
    ASSERT_EQ(cells.size(), 48u);
    // The first and last cells serve as samples of the resized size.
    for (const std::string& cell : {cells.front(), cells.back()}) {
        Bitmap24 picture;
        ASSERT_TRUE(LoadAnyFile(cell, picture).Loaded()) << cell;
        EXPECT_EQ(std::pair(picture.Width(), picture.Height()), std::pair(72, 72)) << cell;
    }

    // Clicking again turns multi-file off and disables the three controls.
    multiFile->click();
    for (const Control control : multiFileControls)
        EXPECT_FALSE(Main<QWidget>(control)->isEnabled()) << control;
}

} // namespace
