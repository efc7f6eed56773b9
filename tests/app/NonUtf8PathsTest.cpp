// SPDX-License-Identifier: GPL-3.0-or-later
// Linux file names are bytes: a folder or picture whose name is not UTF-8 is used as it
// is, and a stored path comes back from the windows byte for byte.
#include "Engine.h"
#include "FileSystem.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "mainwindow/QtEngineHost.h"
#include "mainwindow/StartUp.h"
#include "manager/IniManager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(NonUtf8Paths, StoredPathsAreUsedAsTheyAreAndNeverRewritten)
{
    PortableFolder folder;
    const std::string results = folder.Path("R\xE9sultats"); // Latin-1, not UTF-8
    const std::string source = folder.Path("Port \xE9t\xE9.bmp");
    ForceDirectories(results);
    folder.AddSource("Port \xE9t\xE9.bmp", Bitmap24(40, 30, Rgb8{10, 20, 30}));
    IniFile settings = folder.Settings();
    settings.WriteString("Directories", "Result Path", results);
    settings.WriteString("Mixer", "Source Path 1", source);

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    EXPECT_EQ(form.Text(Control::SourceFile), source);
    EXPECT_EQ(form.engine().SourceLoaded, 1);
    EXPECT_EQ(form.Text(Control::SaveLocation), results);
    EXPECT_EQ(form.Text(Control::MixLeftFile), source);

    // Any option change writes the settings from the windows.
    form.SetChecked(Control::ShowGrid, !form.Checked(Control::ShowGrid));
    EXPECT_EQ(settings.ReadString("Directories", "Result Path", ""), results);
    EXPECT_EQ(settings.ReadString("SourceFiles", "Source Path 1", ""), source);
    EXPECT_FALSE(DirectoryExists(folder.Path("R\xEF\xBF\xBDsultats")));

    // The library tab's scan lists such a picture by its own name.
    const std::string picture = folder.Path("Pictures/caf\xE9.jpg");
    ForceDirectories(folder.Path("Pictures"));
    SaveJpeg(Bitmap24(8, 8), picture, 90);
    form.host().ShowFolder(Control::FolderTree, folder.Path("Pictures"));
    EXPECT_EQ(form.Items(Control::LibraryFiles), std::vector<std::string>{picture});
}

// A result folder whose name is not UTF-8 reaches the engine byte for byte from every
// place a user can give it, and every file goes there; no save writes another name back.
TEST(NonUtf8Paths, TheResultFolderIsTheOneNamedWhereverItWasGiven)
{
    PortableFolder folder;
    AddColourLibraryAndSource(folder);
    const std::string results = folder.Path("R\xE9sultats");
    const std::string other = folder.Path("Autres r\xE9sultats");
    ForceDirectories(results);
    ForceDirectories(other);
    IniFile settings = folder.Settings();
    settings.WriteString("Directories", "Result Path", results);
    for (const char* key : {"Source Path 1", "Source Path 2"}) // the two pictures to mix
        settings.WriteString("Mixer", key, folder.Path("source.bmp"));

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    EXPECT_EQ(form.engine().ResultFolder, results) << "as start-up read it";
    ChooseQuickRunOptions(form, folder); // the result box now says "Results"
    IniManagerWindow manager(form);
    const auto saveLocation = [&] { return Widget<QLineEdit>(form, Control::SaveLocation); };
    const struct {
        const char* name;
        std::function<void()> give;
        std::string folder;
    } places[] = {
        {"the result box, as a preset sets it", [&] { form.SetText(Control::SaveLocation, other); },
         other},
        {"the settings file, through the manager's reload",
         [&] {
             settings.WriteString("Directories", "Result Path", results);
             manager.FormInitiate();
         },
         results},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        saveLocation()->setText("elsewhere");
        place.give();
        EXPECT_EQ(form.engine().ResultFolder, place.folder);

        // The manager's save and an option change write the folder back as it is.
        ASSERT_TRUE(manager.SaveToFile());
        EXPECT_EQ(settings.ReadString("Directories", "Result Path", ""), place.folder);
        form.SetChecked(Control::ShowGrid, !form.Checked(Control::ShowGrid));
        EXPECT_EQ(settings.ReadString("Directories", "Result Path", ""), place.folder);

        Widget<QPushButton>(form, Control::Mix)->click();
        EXPECT_TRUE(FileExists(place.folder + "/Photo-Mix.jpg"));
        Widget<QPushButton>(form, Control::Create)->click();
        QCoreApplication::processEvents();
        for (const char* written : {"/source (Result).jpg", "/source.log"})
            EXPECT_TRUE(FileExists(place.folder + written)) << written;
    }
    // No folder was made under a name changed on the way.
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path("")))
        if (entry.is_directory() && entry.path().filename().string().ends_with("sultats"))
            made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"Autres r\xE9sultats", "R\xE9sultats"}));
}

// A mask whose name is not UTF-8 is found when chosen on the Masker page.
TEST(NonUtf8Paths, AMaskIsFoundByItsOwnName)
{
    PortableFolder folder;
    SaveBmp(Bitmap24(48, 48, Rgb8{255, 255, 255}), folder.Path("Masks/m_\xE9toile.bmp"));
    IniFile settings = folder.Settings();
    settings.WriteInteger("AlfaMasks", "Number of masks", 1);
    settings.WriteString("AlfaMasks", "Mask 1", "m_\xE9toile.bmp");
    settings.WriteString("AlfaMasks", "Mask Factor 1", "1, 0, 0, 0");

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    answerer.boxes.clear();
    auto* masks = Widget<QComboBox>(form, Control::AlphaMask);
    ASSERT_EQ(form.Items(Control::AlphaMask), (std::vector<std::string>{"m_None", "m_\xE9toile"}));
    masks->setCurrentIndex(1);
    emit masks->activated(1);
    EXPECT_EQ(form.engine().MaskIndex, 1);
    for (const auto& box : answerer.boxes)
        ADD_FAILURE() << box.text;
}

} // namespace
