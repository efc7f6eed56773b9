// SPDX-License-Identifier: GPL-3.0-or-later
// The "Mixer " page driven as a user drives it: pictures chosen in the history lists,
// then a click on "Mix !".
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
    TForm1 form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    EXPECT_EQ(form.engine().MixPicturesLoaded, 2);

    // The user swaps the two pictures through the history lists.
    for (const auto& [name, index] : {std::pair{"ComboBox9", 1}, {"ComboBox10", 0}}) {
        auto* list = form.findChild<QComboBox*>(name);
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    EXPECT_EQ(form.engine().MixPicturesLoaded, 4);
    EXPECT_EQ(form.findChild<QLabel*>("Label40")->text(), "120 x 80 pix");
    EXPECT_EQ(form.findChild<QLabel*>("Label41")->text(), "90 x 90 pix");

    form.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(4);
    form.show();
    const std::size_t boxes = answerer.boxes.size(); // the first-use hint: no library
    form.findChild<QPushButton*>("BitBtn2")->click();
    EXPECT_EQ(answerer.boxes.size(), boxes);
    const QLabel* warning = form.findChild<QLabel*>("Label94");
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), "Warning: the two source files have diferent sizes. The results "
                               "may not be satisfactory.");
    EXPECT_FALSE(form.findChild<QLabel*>("Image14")->pixmap().isNull());
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "mixer-after-mix");

    const auto savedSize = [&] {
        Bitmap24 saved;
        EXPECT_TRUE(LoadAnyFile(folder.Path("Results/Photo-Mix.jpg"), saved).Loaded());
        return std::pair{saved.Width(), saved.Height()};
    };
    EXPECT_EQ(savedSize(), std::pair(120, 90));

    // "Stretch" with horizontal bars puts the strips one above the other.
    form.findChild<QRadioButton*>("RadioGroup3_1")->click();
    form.findChild<QPushButton*>("BitBtn2")->click();
    SaveScreenshot(form, "mixer-after-stretch");
    EXPECT_EQ(savedSize(), std::pair(120, 170));
    // "Rectangles" mixes only by replacement and says so in the type group.
    form.findChild<QRadioButton*>("RadioGroup2_2")->click();
    EXPECT_TRUE(form.findChild<QRadioButton*>("RadioGroup3_0")->isChecked());
}

} // namespace
