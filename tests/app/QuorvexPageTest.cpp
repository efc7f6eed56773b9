// SPDX-License-Identifier: GPL-3.0-or-later
// The "Quorvex " page used as a user uses it: the sub-picture remembered from the last
// session, cut into pieces with "Quorvexize !", and a single cell switched on and off;
// then every control of the page clicked, with its effect on the engine, the labels, the
// library and the files written.
// Covered elsewhere: the piece grid, pitch and colour map arithmetic in the engine's
// sub-picture tests; the page's values in and out of presets in PresetsTest.
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "FileSystem.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "RasterRangeBars.h"
#include "TestPictures.h"
#include "WidgetInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>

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

namespace {

// The page with a library and a sub-picture history of a 400 x 300 picture (loaded at
// start-up), a 200 x 480 one and one that is gone. The piece side starts at 40 pixels.
class QuorvexPageClicks : public ::testing::Test {
  protected:
    void SetUp() override
    {
        folder.AddLibrary("Colours", {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}});
        SaveBmp(MakeNoise(400, 300), harbour);
        SaveBmp(MakeNoise(200, 480, 3), tower);
        {
            IniFile settings = folder.Settings();
            settings.WriteInteger("Quorvex", "Number of files", 3);
            settings.WriteString("Quorvex", "Source Path 1", harbour);
            settings.WriteString("Quorvex", "Source Path 2", tower);
            settings.WriteString("Quorvex", "Source Path 3", folder.Path("gone.bmp"));
        }
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        Widget<QTabWidget>(form, Control::Pages)->setCurrentIndex(2);
        form.show();
        answerer.boxes.clear(); // the first-use hints of start-up
    }

    std::string Label(Control label) const { return form.Text(label); }
    QComboBox* Combo(Control combo) const { return Widget<QComboBox>(form, combo); }
    void SetGauge(Control control, int position)
    {
        auto* gauge = Widget<TGaugeBar>(form, control);
        gauge->SetPosition(position);
        Release(*gauge, {1, 1});
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : answerer.boxes)
            texts.push_back(box.text);
        return texts;
    }

    PortableFolder folder;
    const std::string harbour = folder.Path("Harbour.bmp"), tower = folder.Path("Tower.bmp");
    MessageBoxAnswerer answerer;
    DialogAnswerer dialogs;
    MainWindow form;
    Engine& engine = form.engine();
};

TEST_F(QuorvexPageClicks, OpenLoadsTheChosenPictureAsSubPictureAndCreatorSource)
{
    // Cancelled: nothing changes.
    Widget<QPushButton>(form, Control::SubPictureOpen)->click();
    EXPECT_EQ(dialogs.answered, 1);
    EXPECT_EQ(Combo(Control::SubPictureFile)->count(), 3);
    EXPECT_EQ(engine.SubPictureSource.Width(), 400);

    const std::string chosen = folder.Path("Chosen.bmp");
    SaveBmp(MakeNoise(240, 360, 5), chosen);
    dialogs.file = chosen;
    Widget<QPushButton>(form, Control::SubPictureOpen)->click();
    EXPECT_EQ(Combo(Control::SubPictureFile)->currentText().toStdString(), chosen);
    EXPECT_EQ(Combo(Control::SourceFile)->currentText().toStdString(), chosen);
    EXPECT_EQ(engine.SourceFileName, chosen);
    EXPECT_EQ(engine.SubPictureSource.Width(), 240);
    // 240 div 40 = 6 across; 360 x 6 / 240 = 9 down; no overlap at a 40-pixel pitch.
    EXPECT_EQ(Label(Control::SubPictureSize), "240 x 360 pix");
    EXPECT_EQ(Label(Control::SubCells), "Cells: 6 (H) x 9 (V) = 54");
    EXPECT_EQ(Label(Control::SubOverlapText), "Overlap: 0 (%H) x 0 (%V)");
    // The thumbnail keeps the picture's 2 : 3 shape.
    EXPECT_NEAR(double(engine.SubPreviewBoxWidth) / engine.SubPreviewBoxHeight, 2.0 / 3, 0.02);
    // "Always add the source file to the history list" is on: the picture heads the history.
    EXPECT_EQ(folder.Settings().ReadString("Quorvex", "Source Path 1", ""), chosen);
    EXPECT_EQ(folder.Settings().ReadString("Quorvex", "Source Path 2", ""), harbour);
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
}

TEST_F(QuorvexPageClicks, ChoosingInTheListLoadsThatPictureOrSaysItIsGone)
{
    Combo(Control::SubPictureFile)->setCurrentIndex(1);
    EXPECT_EQ(Label(Control::SubPictureSize), "200 x 480 pix");
    EXPECT_EQ(engine.SubPictureFileName, tower);
    // 200 div 40 = 5 across (the gauge's minimum); 480 x 5 / 200 = 12 down.
    EXPECT_EQ(Label(Control::SubCells), "Cells: 5 (H) x 12 (V) = 60");
    EXPECT_EQ(Widget<TGaugeBar>(form, Control::SubOverlap)->Position(), 5);

    Combo(Control::SubPictureFile)->setCurrentIndex(2);
    EXPECT_EQ(Boxes(), std::vector<std::string>{folder.Path("gone.bmp") +
                                                " does not exist.\r\nYou are adviced to "
                                                "remove it from the list."});
    EXPECT_EQ(Label(Control::SubPictureSize), "200 x 480 pix");
    EXPECT_EQ(engine.SubPictureSource.Height(), 480);
}

TEST_F(QuorvexPageClicks, CellSizeAndDivisionsGaugeSetTheGridThatIsCut)
{
    // 400 x 300 pixels. Overlap: the piece side less the pitch the pieces are cut at, in %
    // of the side; pieces that fit side by side are cut at their own side.
    const struct {
        int sizeIndex;
        const char* cells;
        const char* overlap;
    } sizes[] = {
        {0, "Cells: 25 (H) x 18 (V) = 450", "Overlap: 0 (%H) x 0 (%V)"}, // 16 pixels: 25 fit
        {8, "Cells: 8 (H) x 6 (V) = 48", "Overlap: 0 (%H) x 0 (%V)"},    // 48 pixels: 8 fit
        // 96 pixels: 4 across, raised to the gauge's 5, which do not fit; the pitch is
        // Trunc(max(400 / 5, 300 / 3)) = 100, 4 pixels apart.
        {13, "Cells: 5 (H) x 3 (V) = 15", "Overlap: -4 (%H) x -4 (%V)"},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.sizeIndex);
        Combo(Control::SubCellSize)->setCurrentIndex(s.sizeIndex);
        EXPECT_EQ(Label(Control::SubCells), s.cells);
        EXPECT_EQ(Label(Control::SubOverlapText), s.overlap);
    }

    Combo(Control::SubCellSize)->setCurrentIndex(8);
    SetGauge(Control::SubOverlap, 20);
    EXPECT_EQ(engine.DivisionsAcross, 20);
    EXPECT_EQ(engine.DivisionsDown, 15);
    EXPECT_EQ(Label(Control::SubCells), "Cells: 20 (H) x 15 (V) = 300");
    // 20 pieces of 48 do not fit: pitch Trunc(max(400 / 20, 300 / 15)) = 20, 28 pixels over.
    EXPECT_EQ(Label(Control::SubOverlapText), "Overlap: 58 (%H) x 58 (%V)");

    // The pieces cut every 20 pixels that lie wholly inside the picture: 18 across by 13 down.
    Widget<QPushButton>(form, Control::Quorvexize)->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(Combo(Control::Library)->currentText(), "Temporary");
    EXPECT_EQ(engine.LibraryCount, 18 * 13);
    Bitmap24 piece;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Temp/Temp_1.jpg"), piece).Loaded());
    EXPECT_EQ(piece.Width(), 48);
}

TEST_F(QuorvexPageClicks, QuorvexizeRefusesASingleCellAndAsksAboutFewDivisions)
{
    auto* quorvexize = Widget<QPushButton>(form, Control::Quorvexize);
    auto* singleCell = Widget<QCheckBox>(form, Control::SingleCell);
    singleCell->click();
    EXPECT_TRUE(engine.SingleCellMode);
    EXPECT_EQ(engine.CellFileNames[0], harbour);
    quorvexize->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Quorvex does not work with a single cell"});
    singleCell->click();
    EXPECT_FALSE(engine.SingleCellMode);

    // 48-pixel pieces: 400 div 48 = 8 divisions across.
    Combo(Control::SubCellSize)->setCurrentIndex(8);
    answerer.boxes.clear();
    answerer.answer = QMessageBox::No;
    quorvexize->click();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Number of divisions is low (8). Do you want to continue?"});
    EXPECT_FALSE(std::filesystem::exists(folder.Path("Libraries/Temporary.lst")));
    EXPECT_EQ(Combo(Control::Library)->currentText(), "Colours");

    answerer.answer = QMessageBox::Yes;
    quorvexize->click();
    EXPECT_EQ(Combo(Control::Library)->currentText(), "Temporary");
    EXPECT_EQ(engine.LibraryCount, 8 * 6);
    // The blend goes to its maximum for a mosaic of the picture's own pieces.
    EXPECT_EQ(Widget<TGaugeBar>(form, Control::BlendAmount)->Position(), 100);
}

TEST_F(QuorvexPageClicks, CanvasColourButtonSetsTheCanvasOfEveryPage)
{
    auto* choose = Widget<QPushButton>(form, Control::SubCanvasColourChoose);
    const Rgb8 before = engine.CanvasColor;
    choose->click(); // cancelled
    EXPECT_EQ(dialogs.answered, 1);
    EXPECT_EQ(engine.CanvasColor, before);

    dialogs.colour = QColor(10, 200, 30);
    choose->click();
    EXPECT_EQ(engine.CanvasColor, (Rgb8{10, 200, 30}));
    for (const Control swatch :
         {Control::SubCanvasColour, Control::CanvasColour, Control::MaskerCanvasColour}) {
        SCOPED_TRACE(ObjectName(swatch));
        EXPECT_EQ(Widget<QWidget>(form, swatch)->palette().color(QPalette::Window),
                  QColor(10, 200, 30));
    }
    SaveScreenshot(form, "quorvex-page-after-clicks");
}

} // namespace
