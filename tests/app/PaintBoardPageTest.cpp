// SPDX-License-Identifier: GPL-3.0-or-later
// The paint board as a user drives it: start, map, hold the pen on the board, save.
#include "PaintBoardPage.h"
#include "ControlWidgets.h"
#include "Engine.h"
#include "LayoutFaults.h"
#include "PictureFile.h"
#include "PortableFolder.h"
#include "RasterImageView.h"
#include "TestPictures.h"
#include "WidgetInput.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Handles events until `done` holds (true) or five seconds have passed (false).
bool WaitFor(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(5000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

class PaintBoardFromWindow : public ::testing::Test {
  protected:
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
        Find<QTabWidget>(Control::Pages)->setCurrentIndex(3);
        board = dynamic_cast<TImgView32*>(Widget<QWidget>(form, Control::DrawBoard));
        ASSERT_NE(board, nullptr);
    }

    template <class T> T* Find(Control control) { return Widget<T>(form, control); }
    Engine& engine() { return form.engine(); }
    // The widget point over pixel (x, y) of the board picture.
    QPoint BoardPoint(int x, int y)
    {
        board->RefreshCache();
        const double zoom = board->Scale();
        return {board->CachedRect().Left + int(x * zoom), board->CachedRect().Top + int(y * zoom)};
    }
    int CellState(int column, int row)
    {
        return engine().PaintCellState[std::size_t((column - 1) * engine().CellsDown + row)];
    }
    void StartAndMap()
    {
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
    Find<QPushButton>(Control::PaintStart)->click();
    EXPECT_FALSE(Find<QPushButton>(Control::PaintStart)->isVisible());
    EXPECT_EQ(board->Bitmap().Width(), engine().ResultWidth);
    EXPECT_EQ(board->Bitmap().Height(), engine().ResultHeight);
    Find<QPushButton>(Control::PaintColourMap)->click();
    ASSERT_TRUE(engine().PaintBoardMapped);
    EXPECT_TRUE(Find<QPushButton>(Control::Pencil)->isChecked());
    EXPECT_FALSE(Find<QLabel>(Control::PaintRemapNeeded)->isVisible());

    // Hold the pen over cell (1, 1), then drag it over cell (3, 2).
    const int w = engine().CellWidth, h = engine().CellHeight;
    Press(*board, BoardPoint(w / 2, h / 2));
    ASSERT_TRUE(form.paintBoardPage().IntelliClock.isActive());
    EXPECT_EQ(form.paintBoardPage().IntelliClock.interval(), 21); // draw speed 8
    EXPECT_TRUE(WaitFor([&] { return CellState(1, 1) == 1; }));
    MoveTo(*board, BoardPoint(2 * w + w / 2, h + h / 2));
    EXPECT_TRUE(WaitFor([&] { return CellState(3, 2) == 1; }));
    Release(*board, BoardPoint(2 * w + w / 2, h + h / 2));
    EXPECT_FALSE(form.paintBoardPage().IntelliClock.isActive());
    EXPECT_EQ(CellState(2, 1), 0);
    EXPECT_EQ(Bitmap24::FromImage(board->Bitmap().ToImage()), engine().ResultBitmap);
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "paint-board");

    ASSERT_TRUE(form.paintBoardPage().SaveBoardAs(folder.Path("Board")));
    Bitmap24 saved;
    ASSERT_TRUE(LoadAnyFile(folder.Path("Board.bmp"), saved).Loaded());
    EXPECT_EQ(saved, engine().ResultBitmap);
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
        EXPECT_EQ(Find<QLabel>(Control::PenThicknessValue)->text().toInt(), c.speed);
        Press(*board, BoardPoint(1, 1));
        EXPECT_EQ(form.paintBoardPage().IntelliClock.interval(), c.interval);
        Release(*board, BoardPoint(1, 1));
    }
}

TEST_F(PaintBoardFromWindow, ThePenRestsUntilTheColoursAreMappedAgain)
{
    Find<QPushButton>(Control::PaintStart)->click();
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
    EXPECT_EQ(board->Bitmap().Width(), engine().ResultWidth);
    Press(*board, BoardPoint(1, 1));
    EXPECT_TRUE(WaitFor([&] { return CellState(1, 1) == 1; }));
    Release(*board, BoardPoint(1, 1));
}

TEST_F(PaintBoardFromWindow, ASaveThatCannotBeWrittenIsReportedAndKeepsTheBoard)
{
    StartAndMap();
    const QImage before = board->Bitmap().ToImage();
    EXPECT_FALSE(form.paintBoardPage().SaveBoardAs(folder.Path("missing/folder/Board")));
    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_NE(answerer.boxes[0].text.find("missing/folder/Board.bmp"), std::string::npos);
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
    for (const auto& c : cases)
        EXPECT_EQ(DrawnResultFileName(c.chosen), c.saved) << c.chosen;
}
