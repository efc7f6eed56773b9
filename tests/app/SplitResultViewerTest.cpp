// SPDX-License-Identifier: GPL-3.0-or-later
// A split run made from the window with "Autosave" off, after a result of one part was
// shown in the viewer.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "RasterImageView.h"
#include "WidgetInput.h"
#include "mainwindow/StartUp.h"
#include "viewer/ViewerWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The viewer neither shows nor saves a print of several files: a click on the result
// thumbnail and "Save..." say where its files are, and the earlier result is not
// offered as this one.
TEST(SplitResultViewer, ASplitRunSavesItsPartsAndTheViewerSaysWhereTheyAre)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    AddColourLibraryAndSource(folder);
    SplitAtOneMegabyte(folder);
    StartUpResult started = StartUpResult::Ended;
    ProgramWindows windows = CreateProgramWindows(folder.Paths(), started);
    ASSERT_EQ(started, StartUpResult::Ready);
    MainWindow& form = *windows.main;
    auto& viewer = static_cast<ViewerWindow&>(*windows.others[5]);
    TImgView32& image = *Widget<TImgView32>(viewer, Control::ViewerPicture);
    ChooseQuickRunOptions(form, folder);
    Widget<QPushButton>(form, Control::Create)->click();
    ASSERT_EQ(image.Bitmap().Width(), form.engine().ResultWidth);

    // "Autosave" off, and a result of a few MB over a split limit of 1 MB: several parts.
    Widget<QCheckBox>(form, Control::Autosave)->click();
    ASSERT_FALSE(Widget<QCheckBox>(form, Control::Autosave)->isChecked());
    Widget<QComboBox>(form, Control::Density)->setCurrentIndex(6); // 200 dpi
    Widget<QPushButton>(form, Control::Create)->click();
    const int parts = form.engine().PartCount;
    ASSERT_GE(parts, 2);
    for (int part = 1; part <= parts; ++part)
        EXPECT_TRUE(
            FileExists(folder.Path("Results/source (Result " + std::to_string(part) + ").jpg")))
            << part;

    const std::string notice = "The print was saved in " + std::to_string(parts) +
                               " files, \"source (Result 1).jpg\" to \"source (Result " +
                               std::to_string(parts) + ").jpg\",\r\nin the folder " +
                               folder.Path("Results") + ".";
    answerer.boxes.clear();
    Press(*Widget<QLabel>(form, Control::ResultThumbnail), {5, 5});
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(answerer.boxes[0].text, notice);
    EXPECT_FALSE(viewer.isVisible()) << "no blank viewer";
    EXPECT_EQ(image.Bitmap().Width(), 0) << "the earlier result is not shown as this one";

    EXPECT_FALSE(viewer.SaveImageTo(folder.Path("Results/copy.jpg")));
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[1].text, notice);
    EXPECT_FALSE(FileExists(folder.Path("Results/copy.jpg"))) << "nor saved as this one";
}

} // namespace
