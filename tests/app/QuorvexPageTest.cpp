// SPDX-License-Identifier: GPL-3.0-or-later
// The "Quorvex " page used as a user uses it: the sub-picture remembered from the last
// session, cut into pieces with "Quorvexize !", and a single cell switched on and off.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "TestPictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

TEST(QuorvexPage, StartUpLoadsTheSubPictureAndQuorvexizeMakesTheTemporaryLibrary)
{
    PortableFolder folder;
    folder.AddLibrary("Colours", {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}});
    SaveBmp(MakeNoise(400, 300), folder.Path("Harbour.bmp"));
    {
        IniFile settings = folder.Settings();
        settings.WriteInteger("Quorvex", "Number of files", 1);
        settings.WriteString("Quorvex", "Source Path 1", folder.Path("Harbour.bmp"));
    }
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    auto* page = Widget<QTabWidget>(form, Control::Pages);
    page->setCurrentIndex(2);
    form.show();

    // 400 div 40 = 10 pieces across, 7 down.
    EXPECT_TRUE(form.engine().SubPictureLoaded);
    EXPECT_EQ(Widget<QLabel>(form, Control::SubPictureSize)->text(), "400 x 300 pix");
    EXPECT_EQ(Widget<QLabel>(form, Control::SubCells)->text(), "Cells: 10 (H) x 7 (V) = 70");

    auto* libraries = Widget<QComboBox>(form, Control::Library);
    auto* singleCell = Widget<QCheckBox>(form, Control::SingleCell);
    singleCell->click();
    EXPECT_EQ(libraries->currentText(), "Single cell Quorvexing");
    singleCell->click();
    EXPECT_EQ(libraries->count(), 1);
    EXPECT_EQ(libraries->currentText(), "Colours");

    Widget<QPushButton>(form, Control::Quorvexize)->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(answerer.boxes.empty());
    EXPECT_EQ(libraries->currentText(), "Temporary");
    EXPECT_EQ(form.engine().LibraryCount, 70);
    EXPECT_FALSE(form.engine().EngineBusy);
    EXPECT_FALSE(Widget<QLabel>(form, Control::SubCellMap)->pixmap().isNull());
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "quorvex-page");
}
