// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/StartUp.h"
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "IniFile.h"
#include "PortableFolder.h"
#include "ProgramEventLoop.h"
#include "mainwindow/BuiltInPictures.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

// Looks up the widget of type T for a control and records a non-fatal failure that names the
// control when none is found; the pointer is returned either way.
template <class T> T* Existing(const QWidget& form, Control control)
{
    T* widget = Widget<T>(form, control);
    EXPECT_NE(widget, nullptr) << control;
    return widget;
}

// Copies every run-log item's text in list order, so tests can compare the whole log at once or
// count single lines with standard algorithms.
std::vector<std::string> LogLines(const MainWindow& form)
{
    std::vector<std::string> lines;
    const auto* list = Existing<QListWidget>(form, Control::RunLog);
    for (int i = 0; i < list->count(); ++i)
        lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

} // namespace

// With no settings file and no library, start-up still ends Ready: the gaps go to the log and to
// one warning box, and the tab control is left on page 5 with the first-use hint visible.
TEST(StartUp, WithoutSettingsFileShowsTheFirstUseHintAndCompletes)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    // Asserted rather than expected, so that no later check looks at a form whose start-up did not
    // finish.
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);

    EXPECT_EQ(LogLines(form), (std::vector<std::string>{"Warning: No sourcefile available",
                                                        "ERR: No library available"}));
    // answerer.boxes holds each message box raised during start-up, and here there must be exactly
    // one.
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(answerer.boxes[0].text, "Before you can start, you need to define a library");
    EXPECT_EQ(Existing<QTabWidget>(form, Control::Pages)->currentIndex(), 5);
    const auto* hint = Existing<QLabel>(form, Control::FirstUseHint);
    EXPECT_FALSE(hint->isHidden());
    // The hint uses CRLF line breaks, so the prefix only matches with them written out.
    EXPECT_TRUE(hint->text().startsWith("Hint for a first-time use:\r\n\r\nTo make a new library"));

    EXPECT_EQ(form.windowTitle(), "Quorvex 6.0");
    // The window starts centred on the screen.
    EXPECT_EQ(form.geometry().center(), form.screen()->availableGeometry().center());
    // The status text carries a leading space.
    EXPECT_EQ(form.Text(Control::Status), " Ready");
    EXPECT_TRUE(form.engine().StartupComplete);
    EXPECT_FALSE(form.engine().SettingsLoading);
    // Without a source the accuracy handler has nothing to show and does not run.
    EXPECT_EQ(form.engine().AccuracyValue, 20);
    // Libraries, Temp and Video are made; Masks and Presets never are.
    for (const char* made : {"Libraries", "Temp", "Video"})
        EXPECT_TRUE(DirectoryExists(folder.Path(made))) << made;
    // Only Presets is checked for absence.
    EXPECT_FALSE(DirectoryExists(folder.Path("Presets")));
}

// At start-up each of the four post-filter previews holds the built-in 32-pixel Eye picture.
TEST(StartUp, ThePostFilterPreviewsStartFromTheBuiltInEye)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    // The width is asserted first, so that a missing resource fails here and not in the four
    // comparisons below.
    const Bitmap24 eye = LoadFromResource("Eye32");
    ASSERT_EQ(eye.Width(), 32);
    const Engine& e = form.engine();
    for (const Bitmap24* preview :
         {&e.SharpenPreview, &e.ContrastPreview, &e.LightenPreview, &e.SaturationPreview})
        EXPECT_EQ(*preview, eye);
    // A picture with detail and colour, so that every filter step shows.
    EXPECT_NE(eye, Bitmap24(32, 32, eye.Pixel(0, 0)));
}

// Both cell-size combos hold 21 square sizes, and start-up selects 32 for cells, 40 for sub-cells,
// an A3 print at 125 dpi and position 1 of ResizeTo.
TEST(StartUp, FillsTheSizeCombosAndSelectsTheirStartItems)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);

    for (const Control combo : {Control::CellSize, Control::SubCellSize}) {
        const std::vector<std::string> items = form.Items(combo);
        // Streaming the control into the message tells which of the two combos failed.
        ASSERT_EQ(items.size(), 21u) << combo;
        EXPECT_EQ(items.front(), "16 x 16");
        EXPECT_EQ(items.back(), "196 x 196");
    }
    EXPECT_EQ(form.Text(Control::CellSize), "32 x 32");
    EXPECT_EQ(form.Text(Control::SubCellSize), "40 x 40");
    EXPECT_EQ(form.Text(Control::PrintSize), "A3 (297 x 420 mm)");
    EXPECT_EQ(form.Text(Control::Density), "125 dpi");
    EXPECT_EQ(form.Position(Control::ResizeTo), 1);
}

// This folder has no Masks sub-directory. Start-up stops with Ended after one critical box, leaves
// StartupComplete false and creates nothing.
TEST(StartUp, WithoutMasksFolderEndsAfterTheMessageAndTouchesNothing)
{
    PortableFolder folder(false);
    MessageBoxAnswerer answerer;
    MainWindow form;
    EXPECT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ended);

    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answerer.boxes[0].text, "Error: the masks path is not valid.\r\nPlease check if the "
                                      "sub-directory \"/Masks\" exists.");
    EXPECT_FALSE(form.engine().StartupComplete);
    // An empty root means that neither a settings file nor the Libraries, Temp or Video folders
    // were written.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("")));
}

// One registered library whose list names two pictures that do not exist; each must be logged
// once, and the log must keep uniform item sizes.
TEST(StartUp, ALibraryOfMissingPicturesLogsEachInAListThatLaysOutInConstantTime)
{
    PortableFolder folder;
    std::filesystem::create_directories(folder.Path("Libraries"));
    WriteLibraryList(folder.Path("Libraries/Unmounted.lst"), {"/unmounted/a.jpg", "/unmounted/b.jpg"});
    // Settings() writes into the portable folder's settings file, which FormCreate reads later.
    folder.Settings().WriteInteger("Libraries", "Number of libraries", 1);
    folder.Settings().WriteString("Libraries", "Library Path 1", "Unmounted.lst");
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);

    const std::vector<std::string> lines = LogLines(form);
    for (const char* name : {"/unmounted/a.jpg", "/unmounted/b.jpg"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(),
                             std::string("ERR: Cell file ") + name + " does not exist"),
                  1);
    // Items of one size: a line added never makes the list measure every line again,
    // which froze a start with thousands of missing pictures.
    EXPECT_TRUE(Existing<QListWidget>(form, Control::RunLog)->uniformItemSizes());
}

// A settings file over the size limit is reported in a box that is not under the splash, start-up
// goes on with defaults, and the file is never rewritten.
TEST(StartUp, ASettingsFileTooLargeToReadIsToldInFrontAndKept)
{
    PortableFolder folder;
    const std::string settingsPath = folder.Path("Quorvex.ini");
    {
        // Appending in binary keeps the file's existing settings and adds a comment line of
        // kMaxFileBytes characters plus three bytes, so the file is over the limit whatever it
        // held before.
        std::ofstream padded(settingsPath, std::ios::binary | std::ios::app);
        padded << ";" << std::string(IniFile::kMaxFileBytes, 'x') << "\r\n";
    }
    const std::string before = ReadFileText(settingsPath);
    MessageBoxAnswerer answerer;
    StartUpResult result = StartUpResult::Ended;
    // All program windows are built as a real start does, so each box records whether the splash
    // was still showing.
    ProgramWindows windows = CreateProgramWindows(folder.Paths(), result);
    ASSERT_EQ(result, StartUpResult::Ready);
    // A setting changed afterwards is not saved over the user's file either.
    windows.main->SetChecked(Control::PrintTextOn, !windows.main->Checked(Control::PrintTextOn));

    const auto told = std::find_if(answerer.boxes.begin(), answerer.boxes.end(), [&](const auto& box) {
        // rfind with position 0 only matches at the start, so this is a starts-with test.
        return box.text.rfind("The settings file " + settingsPath + " is larger than 16 MB", 0) == 0;
    });
    ASSERT_NE(told, answerer.boxes.end());
    EXPECT_NE(told->text.find("default settings"), std::string::npos);
    for (const auto& box : answerer.boxes)
        EXPECT_FALSE(box.underSplash) << box.text;
    // The comparison sits inside EXPECT_TRUE, so a failure prints the short note and not both
    // texts of more than 16 MB.
    EXPECT_TRUE(ReadFileText(settingsPath) == before) << "the settings file was written over";
}

// The first registered source is missing, so the second is selected, and the mask list skips the
// mask whose file is missing.
TEST(StartUp, ReadsTheRegisteredListsAndTheFirstSourceThatExists)
{
    PortableFolder folder;
    // AddLibrary writes Libraries/Colours.lst with two colours, which matches the LibraryCount of
    // 2 checked below.
    folder.AddLibrary("Colours", {{200, 0, 0}, {0, 200, 0}});
    IniFile settings = folder.Settings();
    settings.WriteInteger("SourceFiles", "Number of files", 2);
    settings.WriteString("SourceFiles", "Source Path 1", folder.Path("gone.bmp"));
    settings.WriteString("SourceFiles", "Source Path 2", folder.Path("source.bmp"));
    SaveBmp(Bitmap24(64, 48, {10, 20, 30}), folder.Path("source.bmp"));
    // The second mask's file is missing: the list shows the first and the third.
    settings.WriteInteger("AlfaMasks", "Number of masks", 3);
    for (int k = 1; k <= 3; ++k)
        settings.WriteString("AlfaMasks", "Mask " + std::to_string(k),
                             "m_Shape" + std::to_string(k) + ".bmp");
    for (int k : {1, 3})
        SaveBmp(Bitmap24(48, 48), folder.Path("Masks/m_Shape" + std::to_string(k) + ".bmp"));

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);

    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(form.Items(Control::Library), std::vector<std::string>{"Colours"});
    EXPECT_EQ(form.engine().LibraryPathTable[0], folder.Path("Libraries/Colours.lst"));
    EXPECT_EQ(form.engine().LibraryCount, 2);
    // Index 1 is the second source path, the first that exists.
    EXPECT_EQ(form.ItemIndex(Control::SourceFile), 1);
    EXPECT_EQ(form.engine().SourceLoaded, 1);
    // m_None leads the list, followed by the masks whose files exist, named without the .bmp
    // extension.
    EXPECT_EQ(form.Items(Control::AlphaMask),
              (std::vector<std::string>{"m_None", "m_Shape1", "m_Shape3"}));
    EXPECT_TRUE(LogLines(form).empty());
}

// The registered count is kept modulo 256: 256 becomes 0 (no library, and the error line), 257
// becomes 1 (the Colours library), and 0 stays 0.
TEST(StartUp, LibraryCountIsHeldInEightBits)
{
    const struct {
        int count;
        int libraries;
        bool errorLine;
    } cases[] = {{256, 0, true}, {257, 1, false}, {0, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        PortableFolder folder;
        folder.AddLibrary("Colours", {{200, 0, 0}});
        folder.Settings().WriteInteger("Libraries", "Number of libraries", c.count);
        MessageBoxAnswerer answerer;
        MainWindow form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        EXPECT_EQ(form.engine().LibraryListCount, c.libraries);
        const std::vector<std::string> log = LogLines(form);
        EXPECT_EQ(std::count(log.begin(), log.end(), "ERR: No library available"),
                  c.errorLine ? 1 : 0);
    }
}

// A count of 60 is capped at kLibraryLists, both in the engine and in the combo, and the refusal
// shows up in the first message box.
TEST(StartUp, RefusesLibrariesBeyondThePathTable)
{
    PortableFolder folder;
    folder.AddLibrary("Colours", {{200, 0, 0}});
    folder.Settings().WriteInteger("Libraries", "Number of libraries", 60);
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    EXPECT_EQ(form.engine().LibraryListCount, EngineLimits::kLibraryLists);
    EXPECT_EQ(form.Items(Control::Library).size(), std::size_t(EngineLimits::kLibraryLists));
    ASSERT_FALSE(answerer.boxes.empty());
    EXPECT_NE(answerer.boxes[0].text.find("51"), std::string::npos);
}

// An old Temp sub-folder holding a file is removed when the box is checked: Temp itself stays but
// ends up empty.
TEST(StartUp, DeletesTemporaryCellsWhenAsked)
{
    PortableFolder folder;
    std::filesystem::create_directories(folder.Path("Temp/old"));
    SaveBmp(Bitmap24(4, 4), folder.Path("Temp/old/cell.bmp"));
    MessageBoxAnswerer answerer;
    MainWindow form;
    // The box is set before FormCreate, because the clean-up happens during start-up.
    form.SetChecked(Control::DeleteTemporaryCells, true);
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    EXPECT_TRUE(DirectoryExists(folder.Path("Temp")));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path("Temp")));
}

// The stored quality reaches the slider, its percent label and the host options used when saving,
// whether it is mid-range (37) or the maximum (100).
TEST(StartUp, TakesTheJpegQualityFromTheSettingsFile)
{
    for (const int quality : {37, 100}) {
        SCOPED_TRACE(quality);
        PortableFolder folder;
        folder.Settings().WriteInteger("Settings", "JpgQuality", quality);
        MessageBoxAnswerer answerer;
        MainWindow form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        EXPECT_EQ(form.Position(Control::JpgQuality), quality);
        EXPECT_EQ(form.Text(Control::JpgQualityValue), std::to_string(quality) + "%");
        EXPECT_EQ(form.engine().Host().Options().jpgQuality, quality) << "what a save uses";
        // Read back after start-up, to show the stored value was not overwritten.
        EXPECT_EQ(folder.Settings().ReadInteger("Settings", "JpgQuality", 0), quality);
    }
}

// ShowMemory sets the split limit to a fifth of its first argument, rounded down (2048 / 5 = 409),
// unless the limit is set by hand. The label shows the second argument beside the limit.
TEST(ShowRAM, SplitLimitIsAFifthOfTheFreeMemoryUnlessSetByHand)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);

    form.ShowMemory(2048, 37);
    EXPECT_EQ(form.engine().SplitLimitMegabytes, 409);
    EXPECT_EQ(form.Text(Control::Memory), "37 Mb / 409 Mb");

    // With SplitSizeLimit checked, the hand-set 45 survives the next call.
    form.engine().SplitLimitMegabytes = 45;
    form.SetChecked(Control::SplitSizeLimit, true);
    form.ShowMemory(2048, 38);
    EXPECT_EQ(form.engine().SplitLimitMegabytes, 45);
    EXPECT_EQ(form.Text(Control::Memory), "38 Mb / 45 Mb");
}

// Closing the main window ends the event loop with 0 even while windows without a parent stay
// open.
TEST(MainBlock, ClosingTheMainWindowEndsTheProgramWhileOtherWindowsAreOpen)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    StartUpResult result = StartUpResult::Ended;
    ProgramWindows windows = CreateProgramWindows(folder.Paths(), result);
    ASSERT_EQ(result, StartUpResult::Ready);
    windows.main->show();
    // The About window, the manager and the viewer have no parent window.
    for (const int number : {4, 6, 7})
        windows.others[std::size_t(number - 2)]->show();
    // The zero-delay timer only fires once the loop below runs, so the close happens inside it.
    QTimer::singleShot(0, windows.main.get(), [&] { windows.main->close(); });
    EXPECT_EQ(RunProgramEventLoop(), 0) << "the program did not end";
}

// The main window plus nine others make ten, created in the fixed order below, and the splash ends
// up hidden.
TEST(MainBlock, CreatesTheTenWindowsInOrderAndHidesTheSplash)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    StartUpResult result = StartUpResult::Ended;
    ProgramWindows windows = CreateProgramWindows(folder.Paths(), result);
    EXPECT_EQ(result, StartUpResult::Ready);
    EXPECT_TRUE(windows.splash->isHidden());
    ASSERT_EQ(windows.others.size(), 9u);
    const struct {
        const char* objectName;
        const char* caption;
    } expected[] = {{"CellLocatorWindow", "Edit Multi-Photo Result"},
                    {"CellReplacementWindow", "Edit Information"},
                    {"AboutWindow", "About"},
                    {"LibraryNameDialog", "Library Name"},
                    {"IniManagerWindow", "Quorvex - Ini-file Manager"},
                    {"ViewerWindow", "Quorvex Viewer"},
                    {"DefaultDirectoryDialog", "Default Directory Selection"},
                    {"LibraryRenameDialog", "Library Rename"},
                    {"NewDirectoryDialog", "Select New Directory"}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(windows.others[i]->objectName(), expected[i].objectName);
        EXPECT_EQ(windows.others[i]->windowTitle(), expected[i].caption);
    }
    EXPECT_EQ(QApplication::applicationDisplayName(), "Quorvex 6.0");
    // Only the name is set: a display name of its own would be appended to every window
    // title ("Quorvex 6.0 - Sample source — Quorvex 6.0").
    EXPECT_EQ(QApplication::applicationName(), "Quorvex 6.0");
}
