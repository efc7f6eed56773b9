// SPDX-License-Identifier: GPL-3.0-or-later
// Linux file names are bytes: a folder or picture whose name is not UTF-8 is used as it
// is, and a stored path comes back from the windows byte for byte.
#include "Engine.h"
#include "FileSystem.h"
#include "PortableFolder.h"
#include "mainwindow/QtEngineHost.h"
#include "mainwindow/StartUp.h"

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

} // namespace
