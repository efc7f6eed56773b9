// SPDX-License-Identifier: GPL-3.0-or-later
// The "Mixer " page driven as a user drives it: pictures chosen in the history lists,
// then a click on "Mix !"; the open buttons, gauges and radio groups with their effect on
// the preview; the video options with the frames a run writes.
// Covered elsewhere: the pattern, replace and stretch arithmetic in the engine's photo
// mixer tests; the page's values in and out of presets in PresetsTest.
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "FileSystem.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "RasterRangeBars.h"
#include "TestPictures.h"
#include "WidgetInput.h"
#include "mainwindow/QtEngineHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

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

constexpr Rgb8 kRed{200, 0, 0}, kBlue{0, 0, 200}, kGreen{0, 160, 0};

// Plain red on the left, plain blue on the right, both 100 x 100, from the history lists:
// black divisions of the pattern show red, white ones blue.
class MixerPageClicks : public ::testing::Test {
  protected:
    void SetUp() override
    {
        SaveBmp(Bitmap24(100, 100, kRed), red);
        SaveBmp(Bitmap24(100, 100, kBlue), blue);
        {
            IniFile settings = folder.Settings();
            settings.WriteString("Directories", "Result Path", folder.Path("Results"));
            settings.WriteString("Mixer", "Source Path 1", red);
            settings.WriteString("Mixer", "Source Path 2", blue);
        }
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        Widget<QTabWidget>(form, Control::Pages)->setCurrentIndex(4);
        form.show();
        ASSERT_EQ(engine.MixLeftThumbnail.Width(), 151);
        ASSERT_EQ(engine.MixPicturesLoaded, 2);
    }

    Rgb8 Preview(int x, int y)
    {
        const Bitmap24* shown = form.host().ShownPicture(Control::MixPreview);
        if (!shown || x >= shown->Width() || y >= shown->Height()) {
            ADD_FAILURE() << "no preview pixel " << x << ", " << y;
            return {};
        }
        return shown->Pixel(x, y);
    }
    void SetGauge(Control control, int position)
    {
        auto* gauge = Widget<TGaugeBar>(form, control);
        gauge->SetPosition(position);
        Release(*gauge, {1, 1});
    }

    PortableFolder folder;
    const std::string red = folder.Path("red.bmp"), blue = folder.Path("blue.bmp");
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    MainWindow form;
    Engine& engine = form.engine();
};

TEST_F(MixerPageClicks, OpenButtonsLoadTheirSideAndListThePictureOnBothSides)
{
    auto* left = Widget<QComboBox>(form, Control::MixLeftFile);
    auto* right = Widget<QComboBox>(form, Control::MixRightFile);
    const QLabel* warning = Widget<QLabel>(form, Control::MixSizeWarning);
    Widget<QPushButton>(form, Control::MixLeftOpen)->click(); // cancelled
    EXPECT_EQ(dialogs.answered, 1);
    EXPECT_EQ(engine.MixPicturesLoaded, 2);
    EXPECT_EQ(left->count(), 2);

    const std::string green = folder.Path("green.bmp"), lime = folder.Path("lime.bmp");
    SaveBmp(Bitmap24(50, 80, kGreen), green);
    SaveBmp(Bitmap24(50, 80, Rgb8{100, 220, 0}), lime);
    dialogs.file = green;
    Widget<QPushButton>(form, Control::MixLeftOpen)->click();
    EXPECT_EQ(engine.MixPicturesLoaded, 3);
    EXPECT_EQ(form.Text(Control::MixLeftSize), "50 x 80 pix");
    EXPECT_EQ(left->count(), 3);
    EXPECT_EQ(right->count(), 3);
    EXPECT_EQ(left->currentText().toStdString(), green);
    EXPECT_EQ(right->currentText().toStdString(), blue);
    EXPECT_TRUE(warning->isVisible());
    // The preview follows at once: its top row (a black division of the horizontal bars)
    // is the new left picture.
    EXPECT_EQ(Preview(0, 0), kGreen);

    dialogs.file = lime;
    Widget<QPushButton>(form, Control::MixRightOpen)->click();
    EXPECT_EQ(form.Text(Control::MixRightSize), "50 x 80 pix");
    EXPECT_EQ(right->currentText().toStdString(), lime);
    EXPECT_EQ(left->currentText().toStdString(), green);
    EXPECT_FALSE(warning->isVisible());

    // "Mix !" mixes the two pictures the lists now select.
    Widget<QPushButton>(form, Control::Mix)->click();
    Bitmap24 saved;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Results/Photo-Mix.jpg"), saved).Loaded());
    EXPECT_EQ(std::pair(saved.Width(), saved.Height()), std::pair(50, 80));
}

TEST_F(MixerPageClicks, ShapeDivisionsRatioAndTypeRedrawThePreview)
{
    // Divisions start at 7; a division of a 151-pixel thumbnail is 151 div (n - 1) wide.
    const int pw = Widget<QLabel>(form, Control::MixPreview)->width();
    const struct {
        const char* change;
        std::function<void()> act;
        int across, down;
        std::vector<std::tuple<int, int, Rgb8>> pixels;
    } steps[] = {
        {"vertical bars",
         [&] { RadioButtonOf(form, Control::MixShape, 0)->click(); },
         7,
         0,
         {{5, 30, kRed}, {30, 5, kBlue}}}, // 25-pixel bars
        {"3 divisions",
         [&] { SetGauge(Control::MixDivisions, 3); },
         3,
         0,
         {{30, 5, kRed}, {80, 5, kBlue}}}, // 75-pixel bars
        {"horizontal bars",
         [&] { RadioButtonOf(form, Control::MixShape, 1)->click(); },
         0,
         3,
         {{5, 30, kRed}, {5, 80, kBlue}}},
        // The picture of both, one strip above the other, in the middle half of the preview.
        {"stretch",
         [&] { RadioButtonOf(form, Control::MixType, 1)->click(); },
         0,
         3,
         {{2, 2, kButtonFace}, {pw / 2, 0, kRed}}},
        {"rectangles",
         [&] { RadioButtonOf(form, Control::MixShape, 2)->click(); },
         3,
         3,
         {{5, 5, kRed}, {80, 5, kBlue}, {80, 80, kRed}}}, // 75 x 75 checkerboard
        {"ratio 2",
         [&] { SetGauge(Control::MixRatio, 2); },
         3,
         6,
         {{5, 5, kRed}, {5, 35, kBlue}}}, // 30 pixels high
        {"ratio -2",
         [&] { SetGauge(Control::MixRatio, -2); },
         6,
         3,
         {{5, 5, kRed}, {35, 5, kBlue}, {35, 80, kRed}}}, // 30 pixels wide
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        step.act();
        EXPECT_EQ(engine.MixDivisionsAcross, step.across);
        EXPECT_EQ(engine.MixDivisionsDown, step.down);
        for (const auto& [x, y, colour] : step.pixels)
            EXPECT_EQ(Preview(x, y), colour) << x << ", " << y;
    }
    // Rectangles mix by replacement only.
    EXPECT_TRUE(RadioButtonOf(form, Control::MixType, 0)->isChecked());
    SaveScreenshot(form, "mixer-after-clicks");
}

TEST(MixerPageVideo, SaveVideoWritesAFrameOfTheChosenSizePerCell)
{
    PortableFolder folder;
    AddColourLibraryAndSource(folder);
    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    ChooseQuickRunOptions(form, folder);
    auto* create = Widget<QPushButton>(form, Control::Create);
    create->click();
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Video/Video_0001.jpg")));

    Widget<QCheckBox>(form, Control::SaveVideo)->click();
    Widget<QComboBox>(form, Control::VideoSize)->setCurrentIndex(0); // "240 x 160"
    create->click();
    const int cells = form.engine().CellsAcross * form.engine().CellsDown;
    ASSERT_GT(cells, 1);
    for (const int frame : {1, cells}) {
        SCOPED_TRACE(frame);
        char name[32];
        std::snprintf(name, sizeof name, "Video/Video_%4.4d.jpg", frame);
        Bitmap24 picture;
        ASSERT_TRUE(LoadAnyFile(folder.Path(name), picture).Loaded());
        EXPECT_EQ(std::pair(picture.Width(), picture.Height()), std::pair(240, 160));
    }
}

} // namespace
