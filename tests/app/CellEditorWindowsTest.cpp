// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer, the cell locator and the cell replacement window over a small finished
// mosaic made as a user makes it.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "RasterImageView.h"
#include "RasterRangeBars.h"
#include "TestPictures.h"
#include "WidgetInput.h"
#include "mainwindow/QtEngineHost.h"
#include "mainwindow/StartUp.h"
#include "ui_CellLocator.h"
#include "ui_CellReplacement.h"
#include "ui_ViewerWindow.h"
#include "viewer/CellLocator.h"
#include "viewer/CellReplacement.h"
#include "viewer/ViewerWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The room is the screen less the margins: 1235 x 904. The least zoom on the gauge is half the fit
// zoom, truncated, at most 100 and at least 1.
TEST(FitToScreen, FitsThePictureAndKeepsTheZoomLimits)
{
    const QSize margins(45, 120), screen(1280, 1024);
    const struct {
        const char* name;
        QSize picture;
        float fitZoom;
        int gaugeMinimum, position;
    } cases[] = {
        // min(1235 / 3000, 904 / 2000) = 0.41167
        {"larger than the screen", {3000, 2000}, 41.1667f, 20, 41},
        // min(1235 / 800, 904 / 600) = 1.50667: above 100 %
        {"smaller than the screen", {800, 600}, 150.667f, 75, 150},
        {"tiny: the gauge can still go below 100 %", {4, 4}, 22600.0f, 100, 22600},
        {"huge: never below 1 %", {200000, 200000}, 1.0f, 1, 1},
        {"no picture", {0, 0}, 100.0f, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ViewerZoom zoom = FitToScreen(screen, margins, c.picture);
        EXPECT_NEAR(zoom.fitZoom, c.fitZoom, 0.001f);
        EXPECT_EQ(zoom.gaugeMinimum, c.gaugeMinimum);
        EXPECT_EQ(zoom.position, c.position);
    }
    // A screen smaller than the margins leaves no room, and the position falls back to 100.
    EXPECT_EQ(FitToScreen({40, 100}, margins, {10, 10}).position, 100); // no room at all
}

class EditorWindows : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The folder gets a colour library and a source picture before the windows are created.
        AddColourLibraryAndSource(folder);
        StartUpResult result = StartUpResult::Ended;
        windows = CreateProgramWindows(folder.Paths(), result);
        ASSERT_EQ(result, StartUpResult::Ready);
        ChooseQuickRunOptions(form(), folder);
    }
    template <class T> T* Find(Control control) { return Widget<T>(form(), control); }
    MainWindow& form() { return *windows.main; }
    Engine& engine() { return form().engine(); }
    // The other windows are taken by fixed index: 0 is the locator, 1 the replacement window and 5
    // the viewer.
    CellLocatorWindow& locator() { return static_cast<CellLocatorWindow&>(*windows.others[0]); }
    CellReplacementWindow& replacement()
    {
        return static_cast<CellReplacementWindow&>(*windows.others[1]);
    }
    ViewerWindow& viewer() { return static_cast<ViewerWindow&>(*windows.others[5]); }
    void Create()
    {
        Find<QPushButton>(Control::Create)->click();
        ASSERT_FALSE(engine().ResultJpeg.IsEmpty());
    }
    template <class T> static T* Child(QWidget& window, Control control)
    {
        return Widget<T>(window, control);
    }
    static std::string LabelOf(QLabel* label) { return label->text().toStdString(); }
    std::string LabelOf(QWidget& window, Control control)
    {
        return LabelOf(Widget<QLabel>(window, control));
    }
    // The middle of cell (column, row) in result pixels.
    QPoint CellMiddle(int column, int row)
    {
        // For example, with a pitch of 10 across, column 2 gives 10 + 5 = 15, the middle of the
        // second cell.
        const Engine::GridPitch pitch = engine().CellPitch();
        return {(column - 1) * pitch.across + pitch.across / 2,
                (row - 1) * pitch.down + pitch.down / 2};
    }

    // Declared before `windows`, so the folder outlives the windows when they are destroyed.
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    ProgramWindows windows;
};

TEST_F(EditorWindows, TheViewerFitsZoomsAndSavesTheResult)
{
    ViewerWindow& view = viewer();
    // Saving before any run fails and tells the user in a box.
    EXPECT_FALSE(view.SaveImageTo(folder.Path("early.jpg")));
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "There is no result to save yet.");

    Create();
    form().show();
    // A press on the result thumbnail opens the viewer.
    Press(*Find<QLabel>(Control::ResultThumbnail), {5, 5}); // the result thumbnail opens the viewer
    ASSERT_TRUE(view.isVisible());
    TImgView32& image = *Child<TImgView32>(view, Control::ViewerPicture);
    ASSERT_EQ(image.Bitmap().Width(), engine().ResultWidth);
    // At the fit zoom the whole picture is in the view (the gauge ends at 200 %).
    TGaugeBar& gauge = *view.ui->ZoomBar;
    // The gauge's position at opening is the fit zoom, capped at 200.
    const int fit = gauge.Position();
    EXPECT_EQ(fit, std::min(int(view.FitZoom), 200));
    EXPECT_LE(image.Bitmap().Width() * fit / 100, image.width());
    EXPECT_LE(image.Bitmap().Height() * fit / 100, image.height());
    EXPECT_EQ(LabelOf(view.ui->ZoomPercent), std::to_string(fit) + "%");
    SaveScreenshot(view, "viewer");
    EXPECT_EQ(LayoutFaults(&view), std::vector<std::string>{});

    // The buttons' zooms stay within the gauge, which starts at half the fit zoom.
    const int least = gauge.Min();
    // The gauge's least zoom follows FitToScreen: half the fit zoom, at most 100.
    EXPECT_EQ(least, std::min(int(view.FitZoom / 2), 100));
    const struct {
        QToolButton* button;
        int zoom;
    } buttons[] = {{view.ui->ZoomTo50Percent, 50},
                   {view.ui->ZoomTo100Percent, 100},
                   {view.ui->ZoomTo125Percent, 125},
                   {view.ui->ZoomToMax, 200},
                   {view.ui->ZoomToFit, fit}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        b.button->click();
        // A button's zoom below the gauge's least zoom is raised to it. For example, with least 75
        // the 50 % button gives 75.
        const int position = std::clamp(b.zoom, least, 200);
        EXPECT_EQ(gauge.Position(), position);
        EXPECT_FLOAT_EQ(image.Scale(), position / 100.0f);
        EXPECT_EQ(LabelOf(view.ui->ZoomPercent), std::to_string(position) + "%");
        // The hand cursor appears only above 100 %.
        EXPECT_EQ(image.cursor().shape(),
                  position > 100 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    // Dragging pans a picture larger than the view.
    form().host().ShowPicture(Control::ViewerPicture, MakeNoise(1000, 800));
    view.FixedZoom(7);
    const float before = image.HorzScrollBar().Position();
    // Dragging 40 pixels left moves the horizontal bar position 40 forward.
    Press(image, {100, 50});
    MoveTo(image, {60, 50});
    Release(image, {60, 50});
    EXPECT_FLOAT_EQ(image.HorzScrollBar().Position(), before + 40);

    // Saved as JPEG, under a name that says so; an unwritable place is reported.
    const std::pair<const char*, const char*> names[] = {
        {"copy", "copy.jpg"}, {"copy.bmp", "copy.bmp.jpg"}, {"Copy.JPEG", "Copy.JPEG"}};
    // A missing extension gets ".jpg", ".bmp" gets ".jpg" appended, and "JPEG" in any case is
    // kept. The first two bytes, FF D8, are the JPEG start-of-image marker.
    for (const auto& [typed, written] : names) {
        ASSERT_TRUE(view.SaveImageTo(folder.Path(typed))) << typed;
        EXPECT_EQ(ReadFileText(folder.Path(written)).substr(0, 2), "\xFF\xD8") << typed;
    }
    // Nothing is written under the typed .bmp name.
    EXPECT_FALSE(std::filesystem::exists(folder.Path("copy.bmp")));
    const std::size_t boxes = answerer.boxes.size();
    // source.bmp is a file, so no file can be made inside it. The error box names the file.
    EXPECT_FALSE(view.SaveImageTo(folder.Path("source.bmp/inside.jpg")));
    ASSERT_EQ(answerer.boxes.size(), boxes + 1);
    EXPECT_NE(answerer.boxes.back().text.find("inside.jpg"), std::string::npos);
}

TEST_F(EditorWindows, LocateChooseAndReplaceACell)
{
    Create();
    Find<QPushButton>(Control::EditMosaic)->click(); // "Edit mosaic"
    CellLocatorWindow& find = locator();
    CellReplacementWindow& replace = replacement();
    ASSERT_TRUE(find.isVisible());
    EXPECT_TRUE(replace.isVisible());
    // The replacement window opens at (20, 20).
    EXPECT_EQ(replace.pos(), QPoint(20, 20));
    QLabel& image = *find.ui->LocatorPicture;
    // The locator picture is the result's full size.
    EXPECT_EQ(image.size(), QSize(engine().ResultWidth, engine().ResultHeight));

    // Without Shift the pointer shows nothing; with Shift the cell's picture.
    const QPoint middle = CellMiddle(2, 2);
    // Without Shift the old-cell label keeps its bare text.
    find.MoveMouse(Qt::NoModifier, middle.x(), middle.y());
    EXPECT_EQ(LabelOf(replace, Control::ReplacementOldId), "Cell ID:");
    find.MoveMouse(Qt::ShiftModifier, middle.x(), middle.y());
    EXPECT_EQ(LabelOf(replace, Control::ReplacementPosition),
              "Position (" + std::to_string(middle.x()) + "," + std::to_string(middle.y()) + ")");
    // `old` is the picture index the library grid holds for cell (2, 2).
    const int old = engine().CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 2, 2)];
    EXPECT_EQ(LabelOf(replace, Control::ReplacementOldId),
              "Cell ID: " + ExtractFileName(engine().CellFileNames[old]));
    // The old cell is shown at 65 x 65.
    EXPECT_EQ(Child<QLabel>(replace, Control::ReplacementOldCell)->pixmap().size(), QSize(65, 65));

    // Marked, but nothing to put in yet: the replace buttons wait for a candidate.
    Release(image, middle);
    EXPECT_TRUE(find.ui->LocatorMarker->isVisible());
    ASSERT_TRUE(find.MarkedCell());
    EXPECT_EQ(find.MarkedCell()->column, 2);
    // The candidate sheet is 200 x 400. The replace buttons stay disabled, and ReplaceCell(false)
    // leaves the grid as it was.
    EXPECT_EQ(Child<QLabel>(replace, Control::ReplacementSheet)->pixmap().size(), QSize(200, 400));
    EXPECT_FALSE(replace.ui->ReplaceOne->isEnabled());
    replace.ReplaceCell(false);
    EXPECT_EQ(engine().CellGrid[Engine::GridIndex(Engine::kLibraryNumber, 2, 2)], old);

    // The second candidate (the first is the cell's own picture) goes into the cell.
    MoveTo(*Child<QLabel>(replace, Control::ReplacementSheet), {75, 25});
    Release(*Child<QLabel>(replace, Control::ReplacementSheet), {75, 25});
    const int chosen = engine().CandidateIndices[2];
    ASSERT_EQ(replace.Replacement(), chosen);
    EXPECT_EQ(LabelOf(replace, Control::ReplacementNewId),
              "Cell ID: " + ExtractFileName(engine().CellFileNames[chosen]));
    EXPECT_TRUE(replace.ui->ReplaceOne->isEnabled());
    SaveScreenshot(replace, "cell-replacement");
    SaveScreenshot(find, "cell-locator");
    EXPECT_EQ(LayoutFaults(&replace), std::vector<std::string>{});

    const auto picked = [this](int column, int row) {
        return engine().CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)];
    };
    // The other cells holding the old picture are listed now, before the replacement changes the
    // grid, so that "Replace all" can be checked later.
    std::vector<std::pair<int, int>> oldCells;
    for (int column = 1; column <= engine().CellsAcross; ++column)
        for (int row = 1; row <= engine().CellsDown; ++row)
            if (picked(column, row) == old && (column != 2 || row != 2))
                oldCells.emplace_back(column, row);
    // Where the user moved the window, it stays through the redraw of a replacement.
    replace.move(60, 70);
    // After replacing one cell, the window stays where it was moved and the button stays enabled.
    replace.ui->ReplaceOne->click();
    EXPECT_EQ(replace.pos(), QPoint(60, 70));
    EXPECT_EQ(picked(2, 2), chosen);
    EXPECT_TRUE(replace.ui->ReplaceOne->isEnabled());
    // The locator shows the redrawn result.
    EXPECT_EQ(image.pixmap().toImage().pixelColor(middle),
              QColor(engine().ResultBitmap.Pixel(middle.x(), middle.y()).r,
                     engine().ResultBitmap.Pixel(middle.x(), middle.y()).g,
                     engine().ResultBitmap.Pixel(middle.x(), middle.y()).b));

    // "Replace all" right after: every other cell of the located picture follows.
    ASSERT_FALSE(oldCells.empty());
    // "Replace all" puts the chosen picture in each listed cell.
    replace.ui->ReplaceAll->click();
    for (const auto& [column, row] : oldCells)
        EXPECT_EQ(picked(column, row), chosen) << column << "," << row;

    // Closing the locator hides the replacement window at the next tick.
    find.close();
    // HideOnTimer is called directly in place of waiting for the next tick.
    replace.HideOnTimer();
    EXPECT_FALSE(replace.isVisible());
}

TEST_F(EditorWindows, ANewRunOfAnotherSizeForgetsTheMarkedCell)
{
    Create();
    engine().EditMosaic();
    const QPoint middle = CellMiddle(1, 1);
    // PossibleReplaces marks the cell under a result pixel.
    locator().PossibleReplaces(middle.x(), middle.y());
    ASSERT_TRUE(locator().MarkedCell());

    // Cell size index 2 gives a different grid than the first run's.
    Find<QComboBox>(Control::CellSize)->setCurrentIndex(2);
    Create();
    engine().EditMosaic();
    // The new run drops the marked cell and disables "Replace all". The locator picture takes the
    // new result's size.
    EXPECT_FALSE(locator().MarkedCell());
    EXPECT_FALSE(replacement().ui->ReplaceAll->isEnabled());
    EXPECT_EQ(locator().ui->LocatorPicture->size(),
              QSize(engine().ResultBitmap.Width(), engine().ResultBitmap.Height()));
    // The new layout's cells are found at the new pitch.
    const QPoint last = CellMiddle(engine().CellsAcross, engine().CellsDown);
    // The last cell at the new pitch is found, and its column is CellsAcross.
    locator().PossibleReplaces(last.x(), last.y());
    ASSERT_TRUE(locator().MarkedCell());
    EXPECT_EQ(locator().MarkedCell()->column, engine().CellsAcross);
}

} // namespace
