// SPDX-License-Identifier: GPL-3.0-or-later
// The "Settings " page and its three sub-pages driven as a user drives them, each control
// checked by what it changes: the result file, the picture, the window, the engine.
//
// Covered elsewhere: every settings control saved and shown again by a new window
// (WindowSettingsTest), so controls whose only effect is their key (`AlwaysBlend`,
// `DefaultBlend`, `EmptyCanvas`, `LimitHistory`, `ResizeEditWindow`, `SubCellPrefixOn`)
// and those read at start-up (`DeleteTemporaryCells`: StartUpTest, `LoadDefaultPreset`:
// PresetsTest) are not clicked again here; `Preset` and `PresetLoad` (PresetsTest);
// `OpenHelp`, `OpenIniManager`, `JpgQuality`'s label and key, the distance gauge
// `MinimumDistanceAmount`, both colour swatch bars (SmallServicesTest, IniManagerTest);
// `BlurAmount` (OptionHandlersTest).
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "FileSystem.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "RasterRangeBars.h"
#include "TestPictures.h"
#include "mainwindow/QtEngineHost.h"
#include "settings/Presets.h"

#include "dialogs/AboutWindow.h"
#include "ui_About.h"
#include "viewer/CellLocator.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <tuple>

namespace {

/// Types `text` over the whole of `edit`, key by key.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

class SettingsPage : public ::testing::Test {
  protected:
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        answerer.boxes.clear();
        Widget<QTabWidget>(form, Control::Pages)
            ->setCurrentWidget(Widget<QWidget>(form, Control::SettingsPage));
        form.show();
    }

    Engine& engine() { return form.engine(); }
    template <class T = QWidget> T* Find(Control control) { return Widget<T>(form, control); }
    void Click(Control control) { Find<QAbstractButton>(control)->click(); }
    void ShowSubPage(Control page)
    {
        Find<QTabWidget>(Control::SettingsPages)->setCurrentWidget(Find(page));
    }
    void Create()
    {
        Click(Control::Create);
        ASSERT_FALSE(engine().ResultBitmap.IsEmpty());
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
};

} // namespace

TEST_F(SettingsPage, SaveFormatQualityAndAutosaveDecideTheResultFile)
{
    ShowSubPage(Control::QualitySettingsPage);
    ChooseQuickRunOptions(form, folder); // "Autosave" on, results in "Results"
    const auto savedFile = [&] {
        Bitmap24 saved;
        EXPECT_TRUE(LoadAnyFile(engine().ResultFileName, saved).Loaded())
            << engine().ResultFileName;
        return saved;
    };

    Click(Control::SaveAsBitmap);
    Create();
    EXPECT_EQ(ExtractFileExt(engine().ResultFileName), ".bmp");
    EXPECT_EQ(ExtractFilePath(engine().ResultFileName), folder.Path("Results/"));
    EXPECT_EQ(savedFile(), engine().ResultBitmap) << "a bitmap is saved as it is";

    Click(Control::SaveAsJpg);
    std::vector<std::uintmax_t> bytes;
    for (const int quality : {100, 20}) {
        dynamic_cast<TGaugeBar*>(Find(Control::JpgQuality))->SetPosition(quality);
        Create();
        EXPECT_EQ(ExtractFileExt(engine().ResultFileName), ".jpg");
        EXPECT_EQ(engine().ResultJpegQuality, quality);
        EXPECT_EQ(savedFile().Width(), engine().ResultBitmap.Width());
        bytes.push_back(std::filesystem::file_size(engine().ResultFileName));
    }
    EXPECT_LT(bytes[1], bytes[0]) << "the lower quality is the smaller file";

    // Without "Autosave" the run names its result but writes nothing.
    Click(Control::Autosave);
    ASSERT_TRUE(std::filesystem::remove(engine().ResultFileName));
    Create();
    EXPECT_FALSE(FileExists(engine().ResultFileName));
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "settings-quality");
}

TEST_F(SettingsPage, TextAndLogoChosenOnTheFileLocationPageArePrintedUnderTheResult)
{
    ShowSubPage(Control::FileLocationPage);
    ChooseQuickRunOptions(form, folder);
    const Rgb8 logoColour{250, 5, 5};
    const std::string logo = folder.Path("logo.bmp");
    SaveBmp(Bitmap24(12, 12, logoColour), logo);

    DialogAnswerer dialogs; // nothing chosen yet: the first dialog is cancelled
    Click(Control::PrintLogoChoose);
    EXPECT_EQ(dialogs.answered, 1);
    EXPECT_EQ(form.Text(Control::PrintLogo), "");
    EXPECT_TRUE(engine().LogoPicture.IsEmpty());

    dialogs.file = logo;
    Click(Control::PrintLogoChoose);
    EXPECT_EQ(dialogs.answered, 2);
    EXPECT_EQ(form.Text(Control::PrintLogo), logo);
    EXPECT_EQ(folder.Settings().ReadString("Logo", "Logo File", ""), "logo.bmp");
    EXPECT_EQ(Find<QLabel>(Control::PrintLogoPicture)->pixmap().toImage().pixelColor(5, 5),
              QColor(250, 5, 5));

    QFont font = QApplication::font();
    font.setPointSize(10);
    dialogs.font = font;
    Click(Control::PrintTextFont);
    EXPECT_EQ(dialogs.answered, 3);
    const int chosenSize = engine().ResultTextFont.pointSize;
    EXPECT_EQ(chosenSize, 10);

    // The library and the noise source hold no pure black: only printed text is black.
    const auto blackPixels = [&] {
        std::vector<std::pair<int, int>> black;
        const Bitmap24& result = engine().ResultBitmap;
        for (int y = 0; y < result.Height(); ++y)
            for (int x = 0; x < result.Width(); ++x)
                if (result.Pixel(x, y) == Rgb8{0, 0, 0})
                    black.emplace_back(x, y);
        return black;
    };
    Create();
    EXPECT_TRUE(blackPixels().empty());
    EXPECT_NE(engine().ResultBitmap.Pixel(engine().ResultWidth - 60, engine().ResultHeight - 60),
              logoColour);

    Click(Control::PrintTextOn);
    Type(Find<QLineEdit>(Control::PrintText), "HELLO");
    EXPECT_EQ(folder.Settings().ReadString("Extras", "Mosaic Text", ""), "HELLO");
    Click(Control::PrintLogoOn);
    Create();
    const int width = engine().ResultWidth, height = engine().ResultHeight;
    // The text starts four times the chosen size in from the left and the bottom; the
    // logo's top-left corner lies 60 pixels in from the bottom right.
    const int margin = 4 * chosenSize;
    const std::vector<std::pair<int, int>> black = blackPixels();
    EXPECT_FALSE(black.empty());
    int top = height, bottom = 0, left = width;
    for (const auto& [x, y] : black) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
    }
    EXPECT_GE(top, height - margin);
    EXPECT_LT(bottom, height - margin + 2 * chosenSize);
    EXPECT_GE(left, margin);
    EXPECT_LT(left, margin + 2 * chosenSize) << "within the first letter";
    // Capitals of the chosen 10-point font stand some 10 pixels high, those of the
    // 18-point font the start-up source brought some 17.
    EXPECT_LE(bottom - top + 1, 12);
    const Bitmap24& result = engine().ResultBitmap;
    EXPECT_EQ(result.Pixel(width - 60, height - 60), logoColour);
    EXPECT_EQ(result.Pixel(width - 49, height - 49), logoColour);
    EXPECT_NE(result.Pixel(width - 48, height - 48), logoColour);
    SavePicture(result, "settings-printed-result");
    SaveScreenshot(form, "settings-file-location");
}

TEST_F(SettingsPage, ProgramControlChecksActOnTheWindowAtOnce)
{
    ShowSubPage(Control::ProgramControlPage);
    QWidget* frame = Find(Control::PreviewFrame);
    for (const bool on : {true, false}) {
        Click(Control::ShowPreviewWindow);
        EXPECT_EQ(frame->isHidden(), !on);
    }

    // A size change plots the cell grid in the result thumbnail only with "Show the grid".
    const auto thumbnail = [&] { return form.host().ShownPicture(Control::ResultThumbnail); };
    const auto changeSize = [&](int index) {
        Find<QComboBox>(Control::CellSize)->setCurrentIndex(index);
    };
    changeSize(1);
    EXPECT_EQ(thumbnail(), nullptr);
    Click(Control::ShowGrid);
    changeSize(0);
    ASSERT_NE(thumbnail(), nullptr);
    EXPECT_EQ(thumbnail()->Pixel(thumbnail()->Width() - 1, thumbnail()->Height() - 1), kButtonFace);
    EXPECT_EQ(thumbnail()->Pixel(0, 0), (Rgb8{0, 0, 0})) << "the first cell's corner";

    // "Automatically characterize" draws both colour spectra at the next size change.
    const auto spectrum = [&] { return form.host().ShownPicture(Control::ProfileLibrary); };
    changeSize(1);
    EXPECT_EQ(spectrum(), nullptr);
    Click(Control::AutoCharacterize);
    changeSize(0);
    EXPECT_NE(spectrum(), nullptr);
    EXPECT_NE(form.host().ShownPicture(Control::ProfileSource), nullptr);
    EXPECT_TRUE(form.Text(Control::ProfileCoverage).ends_with("%"));

    // A split limit typed by hand holds while its box is checked; unchecked, free
    // memory sets it again.
    const int fromMemory = engine().SplitLimitMegabytes;
    Click(Control::SplitSizeLimit);
    Type(Find<QLineEdit>(Control::SplitSizeMegabytes), "7");
    EXPECT_EQ(engine().SplitLimitMegabytes, 7);
    Type(Find<QLineEdit>(Control::SplitSizeMegabytes), "x");
    EXPECT_EQ(engine().SplitLimitMegabytes, 45) << "text that is no number";
    Click(Control::SplitSizeLimit);
    EXPECT_NE(engine().SplitLimitMegabytes, 45);
    EXPECT_NEAR(engine().SplitLimitMegabytes, fromMemory, fromMemory / 4)
        << "a fifth of the free memory, which moves a little";
    EXPECT_TRUE(answerer.boxes.empty());
    SaveScreenshot(form, "settings-program-control");
}

TEST_F(SettingsPage, MinimumDistanceEnablesItsGaugeAndLabels)
{
    ShowSubPage(Control::QualitySettingsPage);
    for (const bool on : {false, true}) {
        Click(Control::MinimumDistance);
        for (const Control c : {Control::MinimumDistanceAmount, Control::MinimumDistanceNear,
                                Control::MinimumDistanceFar})
            EXPECT_EQ(Find(c)->isEnabled(), on) << ObjectName(c) << " " << on;
        EXPECT_EQ(form.Options().minimumDistance, on);
    }
}

TEST_F(SettingsPage, OptionsTheRunReadsFollowTheirControls)
{
    using O = const MosaicOptions&;
    const struct {
        Control control;
        const char* typed; ///< nullptr: the control is clicked
        bool (*changed)(O);
    } cases[] = {
        {Control::ColorizeCells, nullptr, [](O o) { return !o.colorizeCells; }},
        {Control::ColorizeAmount, "40", [](O o) { return o.colorizeAmount == "40"; }},
        {Control::RandomPixels, nullptr, [](O o) { return o.randomPixels; }},
        {Control::RandomPixelCount, "300", [](O o) { return o.randomPixelCount == "300"; }},
        {Control::AlwaysBlur, nullptr, [](O o) { return !o.alwaysBlur; }},
        {Control::BlurForAnalysis, nullptr, [](O o) { return !o.blurForAnalysis; }},
        {Control::AddSourceToHistory, nullptr, [](O o) { return !o.addSourceToHistory; }},
        {Control::HistoryLimit, "4", [](O o) { return o.historyLimit == "4"; }},
        {Control::SubCellPrefixOn, nullptr, [](O o) { return o.subCellPrefixOn; }},
        {Control::SubCellPrefix, "Part_", [](O o) { return o.subCellPrefix == "Part_"; }},
        {Control::DifferentSaveLocation, nullptr, [](O o) { return o.differentSaveLocation; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ObjectName(c.control));
        EXPECT_FALSE(c.changed(form.Options()));
        if (c.typed)
            Type(Find<QLineEdit>(c.control), c.typed);
        else
            Click(c.control);
        EXPECT_TRUE(c.changed(form.Options()));
    }
    EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(SettingsPage, TheEditWindowTakesTheChosenSize)
{
    ShowSubPage(Control::ProgramControlPage);
    CellLocatorWindow locator(form);
    ChooseQuickRunOptions(form, folder);
    Create();
    // Width by the list, height three quarters of it; "Full screen" is 1280 wide.
    const std::tuple<int, int, int> cases[] = {{1, 640, 480}, {5, 1280, 960}, {0, 320, 240}};
    for (const auto& [index, width, height] : cases) {
        auto* sizes = Find<QComboBox>(Control::EditWindowSize);
        sizes->setCurrentIndex(index);
        emit sizes->activated(index);
        Click(Control::EditMosaic);
        EXPECT_TRUE(locator.isVisible());
        EXPECT_EQ(std::pair(locator.width(), locator.height()), std::pair(width, height)) << index;
    }
}

TEST_F(SettingsPage, AboutShowsTheVersionAndSaveWritesAPresetOfTheWindow)
{
    AboutWindow about(form);
    about.FormCreate();
    Click(Control::OpenAbout);
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(about.ui->AboutVersion->text().startsWith("Quorvex "));
    about.hide();

    Click(Control::Autosave); // away from the shipped state
    const std::string preset = folder.Path("Presets/night.kvt");
    form.presets().ChooseSaveFile = [&] { return folder.Path("Presets/night"); };
    Click(Control::PresetSave);
    ASSERT_TRUE(FileExists(preset));
    EXPECT_EQ(form.Items(Control::Preset), (std::vector<std::string>{"Default settings", "night"}));
    EXPECT_EQ(form.Text(Control::Preset), "Default settings");

    // Loading it after the box is turned off again brings the saved state back.
    Click(Control::Autosave);
    form.presets().ChooseOpenFile = [&] { return preset; };
    Click(Control::PresetLoad);
    EXPECT_TRUE(form.Checked(Control::Autosave));
}
