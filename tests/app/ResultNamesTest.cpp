// SPDX-License-Identifier: GPL-3.0-or-later
// The names results, post results and logs are saved under, whatever the "Quorvex "
// page and the source box held meanwhile: the source each was made of.
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "PictureFile.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "TestPictures.h"
#include "manager/IniManager.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool Logged(const Engine& engine, const std::string& line)
{
    return std::find(engine.RunLog.begin(), engine.RunLog.end(), line) != engine.RunLog.end();
}

// A decomposition of one picture, another chosen on the "Quorvex " page, then a save
// of the library manager, which fills the source box again: the Creator's source stays
// the one shown, and "Create !" makes, names and logs the mosaic of it.
TEST(ResultNames, AfterADecompositionAndAManagerSaveTheRunIsNamedForItsSource)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    AddColourLibraryAndSource(folder); // "source.bmp", 96 x 64
    const std::string source = folder.Path("source.bmp");
    const std::string harbour = folder.Path("Harbour.bmp"), tower = folder.Path("Tower.bmp");
    SaveBmp(MakeNoise(400, 300), harbour);
    SaveBmp(MakeNoise(200, 480, 3), tower);
    {
        IniFile settings = folder.Settings();
        settings.WriteInteger("Quorvex", "Number of files", 2);
        settings.WriteString("Quorvex", "Source Path 1", harbour);
        settings.WriteString("Quorvex", "Source Path 2", tower);
    }
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    ChooseQuickRunOptions(form, folder);
    Widget<QPushButton>(form, Control::Quorvexize)->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(form.Text(Control::Library), "Temporary");
    Widget<QComboBox>(form, Control::SubPictureFile)->setCurrentIndex(1);
    ASSERT_EQ(form.engine().SubPictureSource.Height(), 480);

    IniManagerWindow manager(form);
    manager.FormInitiate();
    ASSERT_TRUE(manager.SaveToFile());
    EXPECT_EQ(form.Text(Control::SourceFile), source);
    EXPECT_EQ(form.engine().SourceFileName, source);

    Widget<QPushButton>(form, Control::Create)->click();
    QCoreApplication::processEvents();
    Bitmap24 saved;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Results/source (Result).jpg"), saved).Loaded());
    EXPECT_GT(saved.Width(), saved.Height()) << "the landscape source, not the tower";
    EXPECT_TRUE(FileExists(folder.Path("Results/source.log")));
    for (const char* other : {"Tower", "Harbour"}) {
        EXPECT_FALSE(FileExists(folder.Path("Results/" + std::string(other) + " (Result).jpg")));
        EXPECT_FALSE(FileExists(folder.Path("Results/" + std::string(other) + ".log")));
    }
    EXPECT_TRUE(Logged(form.engine(), "Source picture: " + source));
}

// Another source loaded after a run: a post step on that run's result saves it, and its
// log line, under the name of the source the result was made of.
TEST(ResultNames, APostResultKeepsTheNameOfTheSourceItWasMadeOf)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    AddColourLibraryAndSource(folder);
    const std::string other = folder.Path("other.bmp");
    SaveBmp(MakeNoise(64, 96, 7), other);
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    ChooseQuickRunOptions(form, folder);
    Widget<QPushButton>(form, Control::Create)->click();
    ASSERT_TRUE(FileExists(folder.Path("Results/source (Result).jpg")));

    DialogAnswerer dialogs;
    dialogs.file = other;
    Widget<QPushButton>(form, Control::SourceOpen)->click();
    ASSERT_EQ(form.engine().SourceFileName, other);

    Widget<QPushButton>(form, Control::PostReblend)->click();
    EXPECT_TRUE(FileExists(folder.Path("Results/source (Post-Process Result).jpg")));
    EXPECT_FALSE(FileExists(folder.Path("Results/other (Post-Process Result).jpg")));
    EXPECT_FALSE(FileExists(folder.Path("Results/other.log")));
    EXPECT_NE(ReadFileText(folder.Path("Results/source.log")).find("Post-process: blending"),
              std::string::npos);
}

} // namespace
