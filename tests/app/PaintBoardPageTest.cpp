// SPDX-License-Identifier: GPL-3.0-or-later
// The paint board as a user drives it: start, map, hold the pen on the board, save.
// Each control of the page is used here; the "(Re)map needed" label that a layout change
// shows is checked with the cell size combo below.
#include "mainwindow/PaintBoardPage.h"
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "LayoutFaults.h"
#include "PictureFile.h"
#include "PortableFolder.h"
#include "RasterImageView.h"
#include "TestPictures.h"
#include "WidgetInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Handles events until `done` holds (true) or a minute has passed (false): the bound
/// only stops a test that would wait for ever, however loaded the machine is.
bool WaitFor(const std::function<bool()>& done)
{
    // The one-minute bound is measured from the first call, so a `done` that turns true late but
    // within the minute still passes; the count of checks does not matter.
    const QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps until an event arrives or 50 ms pass, so a condition changed by a timer is seen
        // without spinning the processor.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class PaintBoardFromWindow : public ::testing::Test {
  protected:
    // Builds a form with a three-colour library and a 96 x 64 noise source, then shows it so that
    // the board widget gets a real size; BoardPoint and the scale test read that size.
    void SetUp() override
    {
        folder.AddLibrary("Colours", {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}});
        folder.AddSource("source.bmp", MakeNoise(96, 64));
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        // Small cells on a small print at a low density: a small board.
        Find<QComboBox>(Control::CellSize)->setCurrentIndex(0);
        Find<QComboBox>(Control::PrintSize)->setCurrentIndex(0);
        Find<QComboBox>(Control::Density)->setCurrentIndex(0);
        form.show();
        // The draw board is looked up after the form is shown and the tab is chosen; the
        // dynamic_cast fails the set-up if the control is not a TImgView32.
        Find<QTabWidget>(Control::Pages)->setCurrentIndex(3);
        board = dynamic_cast<TImgView32*>(Widget<QWidget>(form, Control::DrawBoard));
        ASSERT_NE(board, nullptr);
    }

    // Every control is found through the shared Widget lookup by its Control name, so a test never
    // holds a stale pointer across a tab change.
    template <class T> T* Find(Control control) { return Widget<T>(form, control); }
    Engine& engine() { return form.engine(); }
    // The widget point over pixel (x, y) of the board picture.
    QPoint BoardPoint(int x, int y)
    {
        // The cached rectangle and scale change when the view is zoomed, so they are refreshed
        // before each use; at 200 % board pixel (10, 4) lands at the rectangle's corner plus (20,
        // 8), truncated to whole widget pixels.
        board->RefreshCache();
        const double zoom = board->Scale();
        return {board->CachedRect().Left + int(x * zoom), board->CachedRect().Top + int(y * zoom)};
    }
    int CellState(int column, int row)
    {
        // Cells are stored column after column: a 1-based column times CellsDown plus the row as
        // given. With CellsDown 10, cell (3, 2) is entry 2 * 10 + 2 = 22 and cell (1, 1) is entry
        // 1.
        return engine().PaintCellState[std::size_t((column - 1) * engine().CellsDown + row)];
    }
    // The centre of cell (column, row) in board pixels.
    QPoint CellCentre(int column, int row)
    {
        // Uses the same index as CellState, then adds half a cell to the cell's origin so that the
        // point falls inside the cell whatever its rounding.
        const auto k = std::size_t((column - 1) * engine().CellsDown + row);
        return {engine().CellOriginX[k] + engine().CellWidth / 2,
                engine().CellOriginY[k] + engine().CellHeight / 2};
    }
    Rgb8 ResultPixel(QPoint at) { return engine().ResultBitmap.Pixel(at.x(), at.y()); }
    // Copies the picture the view shows, which lets a test compare the screen against the engine's
    // ResultBitmap.
    Bitmap24 BoardPicture() { return Bitmap24::FromImage(board->Bitmap().ToImage()); }
    // Holds the pen on board pixel `at` for `ticks` ticks of the paint timer.
    void HoldPen(QPoint at, int ticks = 2)
    {
        // Counted ticks start at zero for each hold, so two holds in one test never share a count.
        int seen = 0;
        // Connected after the page's own handler: a tick is counted once it has painted.
        const QMetaObject::Connection counting = QObject::connect(
            &form.paintBoardPage().IntelliClock, &QTimer::timeout, [&seen] { ++seen; });
        // The press starts the paint timer; the release is sent at the same point so that no move
        // event paints another cell on the way.
        Press(*board, BoardPoint(at.x(), at.y()));
        EXPECT_TRUE(WaitFor([&] { return seen >= ticks; }));
        Release(*board, BoardPoint(at.x(), at.y()));
        // Disconnected before returning: the lambda holds a reference to the local `seen`, which
        // would dangle if a later tick still reached it.
        QObject::disconnect(counting);
    }
    void StartAndMap()
    {
        // Start lays the empty board, and the colour map must follow before the pen paints
        // anything; each test that paints calls this first.
        Find<QPushButton>(Control::PaintStart)->click();
        Find<QPushButton>(Control::PaintColourMap)->click();
        ASSERT_TRUE(engine().PaintBoardMapped);
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
    TImgView32* board = nullptr;
};

} // namespace

TEST_F(PaintBoardFromWindow, ThePenPaintsCellsAndTheBoardIsSaved)
{
    // Start hides its own button and sizes the board bitmap to the engine's result picture.
    Find<QPushButton>(Control::PaintStart)->click();
    EXPECT_FALSE(Find<QPushButton>(Control::PaintStart)->isVisible());
    EXPECT_EQ(board->Bitmap().Width(), engine().ResultWidth);
    EXPECT_EQ(board->Bitmap().Height(), engine().ResultHeight);
    Find<QPushButton>(Control::PaintColourMap)->click();
    ASSERT_TRUE(engine().PaintBoardMapped);
    // Mapping leaves the pencil chosen and the remap label hidden.
    EXPECT_TRUE(Find<QPushButton>(Control::Pencil)->isChecked());
    EXPECT_FALSE(Find<QLabel>(Control::PaintRemapNeeded)->isVisible());

    // Hold the pen over cell (1, 1), then drag it over cell (3, 2).
    const int w = engine().CellWidth, h = engine().CellHeight;
    // Half a cell in from the picture's corner is the centre of cell (1, 1).
    Press(*board, BoardPoint(w / 2, h / 2));
    ASSERT_TRUE(form.paintBoardPage().IntelliClock.isActive());
    EXPECT_EQ(form.paintBoardPage().IntelliClock.interval(), 21); // draw speed 8
    // Waits for the timer to paint rather than counting ticks, since the cell may need more than
    // one tick.
    EXPECT_TRUE(WaitFor([&] { return CellState(1, 1) == 1; }));
    // One move event jumps straight from cell (1, 1) to cell (3, 2), so cell (2, 1), which lies
    // between them, must stay unpainted.
    MoveTo(*board, BoardPoint(2 * w + w / 2, h + h / 2));
    EXPECT_TRUE(WaitFor([&] { return CellState(3, 2) == 1; }));
    Release(*board, BoardPoint(2 * w + w / 2, h + h / 2));
    // Releasing the pen stops the timer, so nothing paints after the pen is lifted.
    EXPECT_FALSE(form.paintBoardPage().IntelliClock.isActive());
    EXPECT_EQ(CellState(2, 1), 0);
    // The view and the engine must hold the same picture once painting stops.
    EXPECT_EQ(Bitmap24::FromImage(board->Bitmap().ToImage()), engine().ResultBitmap);
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "paint-board");

    // The name is given without an extension; the saved file is "Board.bmp", as
    // DrawnResultFileName adds it.
    ASSERT_TRUE(form.paintBoardPage().SaveBoardAs(folder.Path("Board")));
    Bitmap24 saved;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Board.bmp"), saved).Loaded());
    EXPECT_EQ(saved, engine().ResultBitmap);
    // Neither painting nor saving may raise a message box.
    EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(PaintBoardFromWindow, TheDrawSpeedSetsThePaintTimer)
{
    StartAndMap();
    const struct {
        int speed, interval;
    } cases[] = {{1, 91}, {8, 21}, {10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Find<QSpinBox>(Control::PenThickness)->setValue(c.speed);
        // The value label beside the stepper shows the same number.
        EXPECT_EQ(Find<QLabel>(Control::PenThicknessValue)->text().toInt(), c.speed);
        Press(*board, BoardPoint(1, 1));
        // The interval is read while the pen is down, since a press is what sets the timer.
        EXPECT_EQ(form.paintBoardPage().IntelliClock.interval(), c.interval);
        Release(*board, BoardPoint(1, 1));
    }
}

TEST_F(PaintBoardFromWindow, ThePenRestsUntilTheColoursAreMappedAgain)
{
    Find<QPushButton>(Control::PaintStart)->click();
    // Before the colour map, a press on the board leaves the timer stopped.
    Press(*board, BoardPoint(1, 1));
    EXPECT_FALSE(form.paintBoardPage().IntelliClock.isActive());
    Release(*board, BoardPoint(1, 1));

    Find<QPushButton>(Control::PaintColourMap)->click();
    ASSERT_TRUE(engine().PaintBoardMapped);
    // Another cell size asks for a new map; the pen rests until then.
    Find<QComboBox>(Control::CellSize)->setCurrentIndex(1);
    EXPECT_FALSE(engine().PaintBoardMapped);
    EXPECT_TRUE(Find<QLabel>(Control::PaintRemapNeeded)->isVisible());
    Press(*board, BoardPoint(1, 1));
    EXPECT_FALSE(form.paintBoardPage().IntelliClock.isActive());
    Release(*board, BoardPoint(1, 1));

    Find<QPushButton>(Control::PaintColourMap)->click();
    ASSERT_TRUE(engine().PaintBoardMapped);
    // The new map rebuilds the board at the new result size before the pen works again.
    EXPECT_EQ(board->Bitmap().Width(), engine().ResultWidth);
    Press(*board, BoardPoint(1, 1));
    EXPECT_TRUE(WaitFor([&] { return CellState(1, 1) == 1; }));
    Release(*board, BoardPoint(1, 1));
}

TEST_F(PaintBoardFromWindow, TheScaleGaugeZoomsTheBoardAndThePenFollowsIt)
{
    Find<QCheckBox>(Control::RandomBuild)->setChecked(true);
    StartAndMap();
    // The board starts with the picture at 95 % of the view's tighter side; the pen
    // needs the cells in order, so random building is off.
    const double start = board->Scale();
    // The share of the view the picture covers along its tighter side; the starting zoom must put
    // it just under 95 %.
    const double filled = std::max(engine().ResultWidth * start / board->width(),
                                   engine().ResultHeight * start / board->height());
    EXPECT_GT(filled, 0.93);
    EXPECT_LE(filled, 0.95 + 1e-6); // the view keeps its scale as a float
    EXPECT_FALSE(Find<QCheckBox>(Control::RandomBuild)->isChecked());

    const struct {
        int set, shown;
    } cases[] = {{150, 150}, {10, 10}, {250, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        form.SetPosition(Control::PaintScale, c.set);
        // The board's scale follows the gauge as a fraction: 150 gives 1.5.
        EXPECT_FLOAT_EQ(board->Scale(), c.shown / 100.0f);
        EXPECT_EQ(Find<QLabel>(Control::PaintScaleValue)->text(),
                  QString("Scale: %1%").arg(c.shown));
    }
    // At 200 % the pen over the picture's cell (2, 2) paints that cell and no other.
    const QPoint centre = CellCentre(2, 2);
    // The loop leaves the board at 200 %, so BoardPoint doubles the cell centre's coordinates.
    HoldPen(centre);
    EXPECT_EQ(CellState(2, 2), 1);
    EXPECT_EQ(CellState(1, 1), 0);
    EXPECT_EQ(CellState(3, 3), 0);
    // The position label counts board pixels ("Pos: " when "Position: " is too wide).
    const QString position = Find<QLabel>(Control::PaintPosition)->text();
    // Only the prefix and the ending are checked, since the label shortens its word to fit.
    EXPECT_TRUE(position.startsWith("Pos")) << position.toStdString();
    EXPECT_TRUE(position.endsWith(QString(": %1 x %2").arg(centre.x()).arg(centre.y())))
        << position.toStdString();
}

TEST_F(PaintBoardFromWindow, TheBackgroundRadiosLayTheBoardAnewAndForgetPaintedCells)
{
    StartAndMap();
    ASSERT_TRUE(Find<QRadioButton>(Control::PaintNoBackground)->isChecked());
    // With no background the empty board is the canvas colour in every pixel.
    const Bitmap24 canvas(engine().ResultWidth, engine().ResultHeight, engine().CanvasColor);
    EXPECT_EQ(BoardPicture(), canvas);
    // Cell (2, 1) lies outside the drawing: no background makes it paintable.
    const auto excluded = std::size_t(engine().CellsDown + 1);
    engine().PaintCellState[excluded] = -1;

    HoldPen(CellCentre(1, 1));
    ASSERT_EQ(CellState(1, 1), 1);
    // Loading the source as background clears painted cells back to 0 and lays the scaled source
    // as both result and board picture.
    Find<QRadioButton>(Control::PaintLoadBackground)->click();
    EXPECT_EQ(CellState(1, 1), 0);
    // The noise source must differ from a plain canvas, otherwise the next two checks would prove
    // nothing.
    EXPECT_NE(engine().ScaledSource, canvas);
    EXPECT_EQ(engine().ResultBitmap, engine().ScaledSource);
    EXPECT_EQ(BoardPicture(), engine().ScaledSource);

    HoldPen(CellCentre(1, 1));
    ASSERT_EQ(CellState(1, 1), 1);
    Find<QRadioButton>(Control::PaintNoBackground)->click();
    EXPECT_EQ(CellState(1, 1), 0);
    EXPECT_EQ(engine().ResultBitmap, canvas);
    EXPECT_EQ(BoardPicture(), canvas);
    // Clearing the painted cells leaves a cell marked -1 as it was.
    EXPECT_EQ(engine().PaintCellState[excluded], -1);
}

TEST_F(PaintBoardFromWindow, TheEraserPutsTheBackgroundBack)
{
    StartAndMap();
    auto* pencil = Find<QPushButton>(Control::Pencil);
    auto* eraser = Find<QPushButton>(Control::Eraser);
    const QPoint centre = CellCentre(2, 1);
    // The eraser is checked over each background, since it must restore whichever one lies under
    // the cell.
    for (const Control background : {Control::PaintNoBackground, Control::PaintLoadBackground}) {
        SCOPED_TRACE(ObjectName(background));
        Find<QRadioButton>(background)->click();
        // The pixel under the cell centre is read before painting; erasing must bring back exactly
        // this colour.
        const Rgb8 under = ResultPixel(centre);
        pencil->click();
        HoldPen(centre);
        ASSERT_EQ(CellState(2, 1), 1);
        // Painting must change the pixel, otherwise the restore below would hold trivially.
        ASSERT_NE(ResultPixel(centre), under);

        eraser->click();
        EXPECT_TRUE(eraser->isChecked());
        // Pencil and eraser exclude each other.
        EXPECT_FALSE(pencil->isChecked());
        HoldPen(centre);
        EXPECT_EQ(CellState(2, 1), 0);
        EXPECT_EQ(ResultPixel(centre), under);
        EXPECT_EQ(BoardPicture().Pixel(centre.x(), centre.y()), under);
    }
    SaveScreenshot(form, "paint-board-eraser");
    pencil->click();
    EXPECT_TRUE(pencil->isChecked());
    EXPECT_FALSE(eraser->isChecked());
    HoldPen(centre);
    EXPECT_EQ(CellState(2, 1), 1);
}

TEST_F(PaintBoardFromWindow, OverRepaintsACellAlreadyPainted)
{
    StartAndMap();
    const QPoint centre = CellCentre(1, 1);
    HoldPen(centre);
    ASSERT_EQ(CellState(1, 1), 1);
    // The marker colour is a value the pen does not lay; the assertion makes sure it differs from
    // the painted colour.
    const Rgb8 painted = ResultPixel(centre), marker{1, 2, 3};
    ASSERT_NE(painted, marker);
    auto* over = Find<QCheckBox>(Control::PaintOver);
    for (const bool repaint : {false, true}) {
        SCOPED_TRACE(repaint);
        // Clicks the box only when its state differs, so the loop sets it off and then on.
        if (over->isChecked() != repaint)
            over->click();
        // A mark on the painted cell shows whether the pen paints it again.
        engine().ResultBitmap.SetPixel(centre.x(), centre.y(), marker);
        HoldPen(centre);
        // With PaintOver off the pen leaves a painted cell alone and the marker stays; with it on
        // the cell is painted again.
        EXPECT_EQ(ResultPixel(centre), repaint ? painted : marker);
    }
}

TEST_F(PaintBoardFromWindow, TheCanvasColourButtonRepaintsABoardWithoutBackground)
{
    StartAndMap();
    const Rgb8 before = engine().CanvasColor, chosen{10, 200, 90};
    const auto pick = [&](bool accept) {
        // Each DialogAnswerer answers one colour dialog: it accepts `chosen` when set, else
        // cancels.
        DialogAnswerer dialogs;
        if (accept)
            dialogs.colour = QColor(chosen.r, chosen.g, chosen.b);
        Find<QPushButton>(Control::PaintCanvasColour)->click();
        EXPECT_EQ(dialogs.answered, 1);
    };
    // A cancelled dialog leaves the canvas colour and the board as they were.
    pick(false);
    EXPECT_EQ(engine().CanvasColor, before);
    EXPECT_EQ(BoardPicture().Pixel(0, 0), before);

    pick(true);
    EXPECT_EQ(engine().CanvasColor, chosen);
    // With no background, a new canvas colour repaints the whole board and the result picture, and
    // the swatch shows it.
    EXPECT_EQ(BoardPicture(), Bitmap24(engine().ResultWidth, engine().ResultHeight, chosen));
    EXPECT_EQ(engine().ResultBitmap, BoardPicture());
    EXPECT_EQ(Find<QWidget>(Control::CanvasColour)->palette().color(QPalette::Window),
              QColor(chosen.r, chosen.g, chosen.b));

    // On the source as background the new colour waits for the next empty board.
    Find<QRadioButton>(Control::PaintLoadBackground)->click();
    pick(true);
    // The board keeps the source picture; the new colour is not laid over it.
    EXPECT_EQ(BoardPicture(), engine().ScaledSource);
}

TEST_F(PaintBoardFromWindow, TheSaveButtonWritesTheBoardUnderTheChosenName)
{
    StartAndMap();
    // Paints one cell first so that the saved file differs from an empty board.
    HoldPen(CellCentre(1, 1));
    const auto saveAs = [&](const std::string& name, bool accept) {
        DialogAnswerer dialogs;
        if (accept)
            dialogs.file = folder.Path(name);
        Find<QPushButton>(Control::PaintSave)->click();
        EXPECT_EQ(dialogs.answered, 1);
    };
    const QDir programFolder(QString::fromStdString(folder.Path("")));
    // Counts the files before the cancelled save to show that cancelling writes nothing.
    const qsizetype files = programFolder.entryList(QDir::Files).size();
    saveAs("Cancelled", false);
    EXPECT_EQ(programFolder.entryList(QDir::Files).size(), files);
    EXPECT_FALSE(QFile::exists(".bmp")); // no nameless save in the working folder either

    saveAs("Clicked", true);
    Bitmap24 saved;
    // The chosen name "Clicked" gets the ".bmp" extension, and the file holds the board as shown.
    ASSERT_TRUE(LoadAnyFile(folder.Path("Clicked.bmp"), saved).Loaded());
    EXPECT_EQ(saved, BoardPicture());
    EXPECT_TRUE(answerer.boxes.empty());
}

TEST_F(PaintBoardFromWindow, ASaveThatCannotBeWrittenIsReportedAndKeepsTheBoard)
{
    StartAndMap();
    const QImage before = board->Bitmap().ToImage();
    // The folder "missing/folder" does not exist, so the write fails and SaveBoardAs returns
    // false.
    EXPECT_FALSE(form.paintBoardPage().SaveBoardAs(folder.Path("missing/folder/Board")));
    ASSERT_EQ(answerer.boxes.size(), 1u);
    // The message names the full path with the extension added.
    EXPECT_NE(answerer.boxes[0].text.find("missing/folder/Board.bmp"), std::string::npos);
    // A failed save leaves the board picture untouched.
    EXPECT_EQ(board->Bitmap().ToImage(), before);
}

TEST(DrawnResultFileName, AddsTheExtensionUnlessTheNameEndsInSmallBmp)
{
    const struct {
        const char *chosen, *saved;
    } cases[] = {
        {"/a/board", "/a/board.bmp"},
        {"/a/board.bmp", "/a/board.bmp"},
        {"/a/board.BMP", "/a/board.BMP.bmp"},
        {"/a/board.jpg", "/a/board.jpg.bmp"},
    };
    // Only a name ending in lower-case ".bmp" is kept as it is; ".BMP" and any other ending get
    // ".bmp" added after it.
    for (const auto& c : cases)
        EXPECT_EQ(DrawnResultFileName(c.chosen), c.saved) << c.chosen;
}
