// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file as the user meets it through the main window: what one window
// saves, the next one shows, and what the library manager sets stays set.
#include "FileSystem.h"
#include "IniManager.h"
#include "PortableFolder.h"
#include "SettingsFile.h"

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
    DefaultsFolder()
    {
        fs::copy_file(QUORVEX_RESOURCES "/defaults/Quorvex.ini", Path("Quorvex.ini"));
        fs::create_directory(Path("Logo"));
        SaveBmp(Bitmap24(8, 8, Rgb8{10, 20, 30}), Path("Logo/mark.bmp"));
        Settings().WriteString("Directories", "Logo Path", Path("Logo"));
    }
};

/// The value a settings control shows, as text.
std::string Shown(TForm1& form, std::string_view name)
{
    const QString qName = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (form.findChild<QCheckBox*>(qName))
        return form.Checked(name) ? "checked" : "unchecked";
    if (form.findChild<QComboBox*>(qName))
        return "item " + std::to_string(form.ItemIndex(name));
    if (form.findChild<QGroupBox*>(qName))
        return "item " + std::to_string(form.Position(name));
    return form.Text(name);
}

} // namespace

TEST(WindowSettings, EverySavedControlComesBackInANewWindow)
{
    DefaultsFolder folder;
    MessageBoxAnswerer answerer;
    // Values away from the shipped ones; the check boxes are all flipped.
    const std::map<std::string_view, std::string> texts{
        {"Edit2", folder.Path("Elsewhere")}, {"Edit3", "Made by the test"},
        {"Edit4", folder.Path("Logo/mark.bmp")}, {"Edit5", "Cell_"}, {"Edit6", "30"},
        {"Edit7", "60"}, {"Edit8", "250"}, {"Edit9", "120"}, {"Edit10", "-10"},
        {"Edit11", "20"}, {"Edit12", "35"}};
    // Controls without a key of their own: CheckBox4 follows "AlwaysBlend", Edit10 to
    // Edit12 are kept in presets, and start-up always sets RadioGroup1 to "60 x 60".
    const std::set<std::string_view> keyless{"CheckBox4", "Edit10", "Edit11", "Edit12",
                                             "RadioGroup1"};
    std::map<std::string_view, std::string> saved;
    {
        TForm1 form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        for (const std::string_view name : kSettingsControls) {
            const QString qName = QString::fromUtf8(name.data(), qsizetype(name.size()));
            ASSERT_NE(form.findChild<QWidget*>(qName), nullptr) << name << " is no control";
            if (auto* box = form.findChild<QCheckBox*>(qName)) {
                // CheckBox21 and ComboBox12 share one key: the box stays checked so that
                // the chosen size is kept.
                if (name != "CheckBox21")
                    box->click();
            } else if (auto* combo = form.findChild<QComboBox*>(qName)) {
                combo->setCurrentIndex(4);
                emit combo->activated(4);
            } else if (form.findChild<QGroupBox*>(qName)) {
                form.SetPosition(name, 4);
            } else {
                ASSERT_TRUE(texts.contains(name)) << name;
                form.findChild<QLineEdit*>(qName)->setText(QString::fromStdString(texts.at(name)));
            }
        }
        for (const std::string_view name : kSettingsControls)
            saved[name] = Shown(form, name);
    }
    EXPECT_EQ(saved["CheckBox27"], "checked"); // "Autosave" is on

    answerer.boxes.clear();
    TForm1 fresh;
    ASSERT_EQ(fresh.FormCreate(folder.Paths()), StartUpResult::Ready);
    for (const std::string_view name : kSettingsControls) {
        if (!keyless.contains(name)) {
            EXPECT_EQ(Shown(fresh, name), saved[name]) << name;
        }
    }
    EXPECT_EQ(fresh.engine().ResultFolder, folder.Path("Elsewhere"));
}

TEST(WindowSettings, ASettingsChangeKeepsTheShippedTextAndTheLogoFolder)
{
    DefaultsFolder folder;
    MessageBoxAnswerer answerer;
    {
        TForm1 form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        EXPECT_EQ(form.Text("Edit3"), "Made with Quorvex 6.0");
        EXPECT_EQ(form.Text("Edit4"), ""); // no logo file is named
        form.findChild<QCheckBox*>("CheckBox8")->click();
    }
    const IniFile settings = folder.Settings();
    EXPECT_EQ(settings.ReadString("Settings", "ShowText", ""), "1");
    EXPECT_EQ(settings.ReadString("Extras", "Mosaic Text", ""), "Made with Quorvex 6.0");
    EXPECT_EQ(settings.ReadString("Directories", "Logo Path", ""), folder.Path("Logo"));
}

TEST(WindowSettings, FoldersSetInTheManagerAreShownAndKeptByTheNextChange)
{
    DefaultsFolder folder;
    folder.Settings().WriteString("Logo", "Logo File", "mark.bmp");
    fs::create_directories(folder.Path("New logos"));
    fs::copy_file(folder.Path("Logo/mark.bmp"), folder.Path("New logos/mark.bmp"));
    MessageBoxAnswerer answerer;
    TForm1 form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    TForm6 manager{form};
    manager.FormInitiate();
    // What "Accept" in the manager's folder chooser does, then "Save".
    form.engine().ResultFolder = folder.Path("New results");
    form.LogoFolder = folder.Path("New logos");
    ASSERT_TRUE(manager.SaveToFile());

    EXPECT_EQ(form.Text("Edit2"), folder.Path("New results"));
    EXPECT_EQ(form.Text("Edit4"), folder.Path("New logos/mark.bmp"));
    form.findChild<QCheckBox*>("CheckBox8")->click();
    const IniFile settings = folder.Settings();
    EXPECT_EQ(settings.ReadString("Directories", "Result Path", ""), folder.Path("New results"));
    EXPECT_EQ(settings.ReadString("Directories", "Logo Path", ""), folder.Path("New logos"));
    EXPECT_EQ(settings.ReadString("Logo", "Logo File", ""), "mark.bmp");
    EXPECT_EQ(form.engine().ResultFolder, folder.Path("New results"));

    // A folder typed into Edit2 is where the next result goes, and what the manager keeps.
    form.findChild<QLineEdit*>("Edit2")->setText(QString::fromStdString(folder.Path("Typed")));
    EXPECT_EQ(form.engine().ResultFolder, folder.Path("Typed"));
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(folder.Settings().ReadString("Directories", "Result Path", ""), folder.Path("Typed"));
}
