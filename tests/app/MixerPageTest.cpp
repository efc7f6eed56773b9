// SPDX-License-Identifier: GPL-3.0-or-later
// The "Mixer " page driven as a user drives it: pictures chosen in the history lists,
// then a click on "Mix !".
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "TestPictures.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

TEST(MixerPage, HistoryChoicesThenMixSavePhotoMix)
{
    PortableFolder folder;
    const std::string left = folder.Path("left.bmp"), right = folder.Path("right.bmp");
    SaveBmp(MakeNoise(120, 80, 1), left);
    SaveBmp(MakeNoise(90, 90, 2), right);
    {
        IniFile settings = folder.Settings();
        settings.WriteString("Directories", "Result Path", folder.Path("Results"));
        // Start-up loads the first entry on the left and the second on the right.
        settings.WriteString("Mixer", "Source Path 1", right);
        settings.WriteString("Mixer", "Source Path 2", left);
    }
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    EXPECT_EQ(form.engine().MixPicturesLoaded, 2);

    // The user swaps the two pictures through the history lists.
    for (const auto& [name, index] :
         {std::pair{Control::MixLeftFile, 1}, {Control::MixRightFile, 0}}) {
        auto* list = Widget<QComboBox>(form, name);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    EXPECT_EQ(form.engine().MixPicturesLoaded, 4);
    EXPECT_EQ(Widget<QLabel>(form, Control::MixLeftSize)->text(), "120 x 80 pix");
    EXPECT_EQ(Widget<QLabel>(form, Control::MixRightSize)->text(), "90 x 90 pix");

    Widget<QTabWidget>(form, Control::Pages)->setCurrentIndex(4);
    form.show();
    const std::size_t boxes = answerer.boxes.size(); // the first-use hint: no library
    Widget<QPushButton>(form, Control::Mix)->click();
    EXPECT_EQ(answerer.boxes.size(), boxes);
    const QLabel* warning = Widget<QLabel>(form, Control::MixSizeWarning);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), "Warning: the two source files have diferent sizes. The results "
                               "may not be satisfactory.");
    EXPECT_FALSE(Widget<QLabel>(form, Control::MixResult)->pixmap().isNull());
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "mixer-after-mix");

    const auto savedSize = [&] {
        Bitmap24 saved;
        EXPECT_TRUE(LoadAnyFile(folder.Path("Results/Photo-Mix.jpg"), saved).Loaded());
        return std::pair{saved.Width(), saved.Height()};
    };
    EXPECT_EQ(savedSize(), std::pair(120, 90));

    // "Stretch" with horizontal bars puts the strips one above the other.
    RadioButtonOf(form, Control::MixType, 1)->click();
    Widget<QPushButton>(form, Control::Mix)->click();
    SaveScreenshot(form, "mixer-after-stretch");
    EXPECT_EQ(savedSize(), std::pair(120, 170));
    // "Rectangles" mixes only by replacement and says so in the type group.
    RadioButtonOf(form, Control::MixShape, 2)->click();
    EXPECT_TRUE(RadioButtonOf(form, Control::MixType, 0)->isChecked());
}

} // namespace
