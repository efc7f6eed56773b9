// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as the user meets it through the main window: what one window
// saves, the next one shows, and what the library manager sets stays set.
#include "ControlWidgets.h"
#include "FileSystem.h"
#include "PortableFolder.h"
#include "manager/DefaultDirectoryDialog.h"
#include "manager/IniManager.h"
#include "manager/IniManagerLibraries.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

/// A program folder with the shipped settings file and a logo picture.
class DefaultsFolder : public PortableFolder {
  public:
    // Prepares the folder every test starts from: the shipped settings file, a Logo folder holding
    // one 8 x 8 bitmap, and that folder written as "Logo Path". No "Logo File" is written, so the
    // window starts with an empty logo path.
    DefaultsFolder()
    {
        // overwrite_existing keeps the copy from failing when a settings file is already at that
        // path.
        fs::copy_file(QUORVEX_RESOURCES "/defaults/Quorvex.ini", Path("Quorvex.ini"),
                      fs::copy_options::overwrite_existing);
        fs::create_directory(Path("Logo"));
        SaveBmp(Bitmap24(8, 8, Rgb8{10, 20, 30}), Path("Logo/mark.bmp"));
        // Written before any window exists, so FormCreate reads the logo folder from the file.
        Settings().WriteString("Directories", "Logo Path", Path("Logo"));
    }
};

/// The value a settings control shows, as text.
std::string Shown(MainWindow& form, Control control)
{
    // The checks run in this order and the first match wins. A check box reads as "checked" or
    // "unchecked", a combo box as "item" plus its item index, a group box as "item" plus its
    // position, and anything else as its text. A combo box set to index 4 reads "item 4".
    if (Widget<QCheckBox>(form, control))
        return form.Checked(control) ? "checked" : "unchecked";
    if (Widget<QComboBox>(form, control))
        return "item " + std::to_string(form.ItemIndex(control));
    if (Widget<QGroupBox>(form, control))
        return "item " + std::to_string(form.Position(control));
    return form.Text(control);
}

} // namespace

TEST(WindowSettings, EverySavedControlComesBackInANewWindow)
{
    DefaultsFolder folder;
    MessageBoxAnswerer answerer;
    // Values away from the shipped ones; the check boxes are all flipped.
    const std::map<Control, std::string> texts{
        {Control::HistoryLimit, "7"},
        {Control::SaveLocation, folder.Path("Elsewhere")},
        {Control::PrintText, "Made by the test"},
        {Control::PrintLogo, folder.Path("Logo/mark.bmp")},
        {Control::SubCellPrefix, "Cell_"},
        {Control::DefaultBlend, "30"},
        {Control::ColorizeAmount, "60"},
        {Control::RandomPixelCount, "250"},
        {Control::SplitSizeMegabytes, "120"},
        {Control::RotateFrom, "-10"},
        {Control::RotateTo, "20"},
        {Control::MaskMinimumSize, "35"}};
    // Controls without a key of their own: `Blend` follows "AlwaysBlend", the mask
    // rotation and size are kept in presets, and start-up always sets `ResizeTo` to
    // "60 x 60".
    const std::set<Control> keyless{Control::Blend, Control::RotateFrom, Control::RotateTo,
                                    Control::MaskMinimumSize, Control::ResizeTo};
    // Filled while the first window still exists. The window is destroyed at the closing brace,
    // and the fresh window below has only the settings file to go by.
    std::map<Control, std::string> saved;
    {
        MainWindow form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        // Each settings control is changed according to its type. Check boxes are clicked, except
        // ResizeEditWindow. Combo boxes move to item 4, group boxes to position 4, and line edits
        // take the text from `texts`.
        for (const Control control : kSettingsControls) {
            SCOPED_TRACE(ObjectName(control));
            // Stops the test on a name in kSettingsControls that the window does not have, before
            // any type checks run.
            ASSERT_NE(Widget<QWidget>(form, control), nullptr) << "no such control";
            if (auto* box = Widget<QCheckBox>(form, control)) {
                // The check box and the size list of the edit window share one key: the
                // box stays checked so that the chosen size is kept.
                if (control != Control::ResizeEditWindow)
                    box->click();
            } else if (auto* combo = Widget<QComboBox>(form, control)) {
                combo->setCurrentIndex(4);
                // setCurrentIndex does not emit activated in Qt, so the signal is sent by hand.
                // Without it, the handlers that run on a user's choice would not run.
                emit combo->activated(4);
            } else if (Widget<QGroupBox>(form, control)) {
                form.SetPosition(control, 4);
            } else {
                // A line edit without a test value stops the test here, before texts.at can throw.
                ASSERT_TRUE(texts.contains(control));
                Widget<QLineEdit>(form, control)
                    ->setText(QString::fromStdString(texts.at(control)));
            }
        }
        // Read only after every control has changed, so each value is the one the window shows at
        // the end.
        for (const Control control : kSettingsControls)
            saved[control] = Shown(form, control);
    }
    // Autosave is one of the clicked boxes; after the click it must show as checked.
    EXPECT_EQ(saved[Control::Autosave], "checked");

    // Clears what the first window left recorded in the answerer before the second window starts.
    answerer.boxes.clear();
    MainWindow fresh;
    ASSERT_EQ(fresh.FormCreate(folder.Paths()), StartUpResult::Ready);
    for (const Control control : kSettingsControls) {
        // Keyless controls are skipped: they have no key of their own to bring back.
        if (!keyless.contains(control)) {
            EXPECT_EQ(Shown(fresh, control), saved[control]) << ObjectName(control);
        }
    }
    // The saved location reaches the engine at start-up as well as the line edit.
    EXPECT_EQ(fresh.engine().ResultFolder, folder.Path("Elsewhere"));
}

TEST(WindowSettings, ASettingsChangeKeepsTheShippedTextAndTheLogoFolder)
{
    DefaultsFolder folder;
    MessageBoxAnswerer answerer;
    {
        MainWindow form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        EXPECT_EQ(form.Text(Control::PrintText), "Made with Quorvex 6.0");
        EXPECT_EQ(form.Text(Control::PrintLogo), ""); // no logo file is named
        // A single settings change. The file must then hold ShowText "1" and still keep the
        // shipped text and the logo folder that the window never touched.
        Widget<QCheckBox>(form, Control::PrintTextOn)->click();
    }
    // Read after the window is gone, so only what was written to the file counts.
    const IniFile settings = folder.Settings();
    EXPECT_EQ(settings.ReadString("Settings", "ShowText", ""), "1");
    EXPECT_EQ(settings.ReadString("Extras", "Mosaic Text", ""), "Made with Quorvex 6.0");
    EXPECT_EQ(settings.ReadString("Directories", "Logo Path", ""), folder.Path("Logo"));
}

TEST(WindowSettings, FoldersSetInTheManagerAreShownAndKeptByTheNextChange)
{
    DefaultsFolder folder;
    // Names a logo file before start-up, so the logo path shown is built from the logo folder plus
    // this name.
    folder.Settings().WriteString("Logo", "Logo File", "mark.bmp");
    fs::create_directories(folder.Path("New logos"));
    // The same picture is placed in the new folder, so "New logos/mark.bmp" names a file that
    // exists.
    fs::copy_file(folder.Path("Logo/mark.bmp"), folder.Path("New logos/mark.bmp"));
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    IniManagerWindow manager{form};
    manager.FormInitiate();
    // What "Accept" in the manager's folder chooser does, then "Save".
    form.engine().ResultFolder = folder.Path("New results");
    form.LogoFolder = folder.Path("New logos");
    // The window must show the new folders right after the save: the result folder as typed, and
    // the logo as the new folder plus "mark.bmp".
    ASSERT_TRUE(manager.SaveToFile());

    EXPECT_EQ(form.Text(Control::SaveLocation), folder.Path("New results"));
    EXPECT_EQ(form.Text(Control::PrintLogo), folder.Path("New logos/mark.bmp"));
    // A later settings change must write the manager's folders and not the ones the window started
    // with.
    Widget<QCheckBox>(form, Control::PrintTextOn)->click();
    const IniFile settings = folder.Settings();
    EXPECT_EQ(settings.ReadString("Directories", "Result Path", ""), folder.Path("New results"));
    EXPECT_EQ(settings.ReadString("Directories", "Logo Path", ""), folder.Path("New logos"));
    EXPECT_EQ(settings.ReadString("Logo", "Logo File", ""), "mark.bmp");
    EXPECT_EQ(form.engine().ResultFolder, folder.Path("New results"));

    // A folder typed into Edit2 is where the next result goes, and what the manager keeps.
    Widget<QLineEdit>(form, Control::SaveLocation)
        ->setText(QString::fromStdString(folder.Path("Typed")));
    // Typing alone moves the engine's result folder, with no save in between; the manager's next
    // save writes that folder.
    EXPECT_EQ(form.engine().ResultFolder, folder.Path("Typed"));
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(folder.Settings().ReadString("Directories", "Result Path", ""), folder.Path("Typed"));
}

TEST(WindowSettings, AResultFolderChosenInTheManagerOutlivesSettingsChangesBeforeItsSave)
{
    DefaultsFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    IniManagerWindow manager{form};
    DefaultDirectoryDialog folders{&form};
    manager.FormInitiate();
    const std::string chosen = folder.Path("Chosen results");
    // The chosen folder exists before ChangeDir, which the test requires to succeed.
    fs::create_directories(chosen);
    // Selects which default folder the next ChangeDir sets; Results sets the engine's result
    // folder at once.
    manager.libraries().ChangeDefaultLocation(DefaultFolder::Results);
    ASSERT_TRUE(manager.libraries().ChangeDir(chosen));
    EXPECT_EQ(form.engine().ResultFolder, chosen) << "used at once";

    // This settings change comes before the manager's save. It must not bring back the "Result
    // Path" still held in the file.
    Widget<QCheckBox>(form, Control::PrintTextOn)->click();
    EXPECT_EQ(form.engine().ResultFolder, chosen) << "a settings change keeps it";
    EXPECT_EQ(form.Text(Control::SaveLocation), chosen);
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(folder.Settings().ReadString("Directories", "Result Path", ""), chosen);
    EXPECT_EQ(form.engine().ResultFolder, chosen);
}

TEST(WindowSettings, EachSavedControlIsSavedWhenItAloneChanges)
{
    DefaultsFolder folder;
    MessageBoxAnswerer answerer;
    // Each control is changed alone in its own pair of windows, so a key is proved written by its
    // own change and no other.
    const std::pair<Control, std::string> changes[] = {
        {Control::HistoryLimit, "4"},
        {Control::PrintText, "Only this"},
    };
    // Both passes share the folder, so the second pass starts with the limit the first one saved.
    for (const auto& [control, text] : changes) {
        SCOPED_TRACE(ObjectName(control));
        {
            MainWindow form;
            ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
            // The only change made. The window is destroyed at the end of the block, and the fresh
            // window reads the value back from the file.
            Widget<QLineEdit>(form, control)->setText(QString::fromStdString(text));
        }
        MainWindow fresh;
        ASSERT_EQ(fresh.FormCreate(folder.Paths()), StartUpResult::Ready);
        EXPECT_EQ(fresh.Text(control), text);
    }
}
