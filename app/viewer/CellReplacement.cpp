// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/CellReplacement.h"
#include "ui_CellReplacement.h"

#include "Engine.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/OwnedWindows.h"
#include "viewer/CellLocator.h"

#include <QMouseEvent>

namespace {

constexpr int kTileSide = 50;
constexpr int kSheetColumns = 4, kSheetRows = 8;

/// Forwards the mouse over the candidate sheet to the window's handlers.
class SheetMouse : public QObject {
  public:
    explicit SheetMouse(CellReplacementWindow& form) : QObject(&form), form_(form) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
            type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonRelease) {
            if (mouse->button() == Qt::LeftButton)
                form_.ShowReplacement();
        } else {
            form_.MoveMouse(mouse->position().toPoint().x(), mouse->position().toPoint().y());
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    CellReplacementWindow& form_;
};

} // namespace

CellReplacementWindow::CellReplacementWindow(MainWindow& main, CellLocatorWindow& locator)
    : ui(std::make_unique<Ui::CellReplacementWindow>()), main_(main), locator_(locator)
{
    ui->setupUi(this);
    // The replace buttons must stay in reach while the user clicks in the locator.
    setWindowFlags(Qt::Tool);
    KeepAbove(*this, locator);
    move(10, 10);
    ui->ReplacementSheet->setMouseTracking(true);
    ui->ReplacementSheet->installEventFilter(new SheetMouse(*this));
    connect(ui->ReplaceAll, &QPushButton::clicked, this, [this] { ReplaceCell(true); });
    connect(ui->ReplaceOne, &QPushButton::clicked, this, [this] { ReplaceCell(false); });
    connect(&locator_, &CellLocatorWindow::MarkedCellChanged, this,
            &CellReplacementWindow::EnableReplace);
    connect(&Timer1, &QTimer::timeout, this, &CellReplacementWindow::HideOnTimer);
    Timer1.start(500);
}

CellReplacementWindow::~CellReplacementWindow() = default;

void CellReplacementWindow::HideOnTimer()
{
    if (!locator_.isVisible())
        hide();
}

void CellReplacementWindow::MoveMouse(int x, int y)
{
    if (x < 0 || y < 0 || x >= kSheetColumns * kTileSide || y >= kSheetRows * kTileSide)
        return;
    candidate_ = x / kTileSide + y / kTileSide * kSheetColumns + 1;
}

void CellReplacementWindow::ShowReplacement()
{
    if (candidate_ < 1)
        return;
    Engine& engine = main_.engine();
    const int picture = engine.CandidateIndices[std::size_t(candidate_)];
    if (picture < 1 || picture > engine.LibraryCount)
        return;
    engine.ShowCellPicture(picture, Control::ReplacementNewCell, Control::ReplacementNewId);
    replacement_ = picture;
    EnableReplace();
}

void CellReplacementWindow::ReplaceCell(bool everyCell)
{
    const auto& marked = locator_.MarkedCell();
    if (replacing_ || !marked || replacement_ == 0)
        return;
    replacing_ = true;
    ui->ReplaceAll->setEnabled(false);
    ui->ReplaceOne->setEnabled(false);
    const Engine::CellLocation cell = *marked;
    // The redraw shows the new result in the locator, which forgets its mark: the cell
    // stays marked. After one cell the mark keeps the picture it was located on, so
    // that "Replace all" still replaces that picture's other cells; after all of them
    // it names the replacement they show now.
    if (main_.engine().ReplaceCell(cell, replacement_, everyCell) > 0)
        locator_.MarkCell({cell.column, cell.row, everyCell ? replacement_ : cell.picture});
    replacing_ = false;
    EnableReplace();
}

void CellReplacementWindow::EnableReplace()
{
    const bool ready = !replacing_ && locator_.MarkedCell() && replacement_ != 0;
    ui->ReplaceAll->setEnabled(ready);
    ui->ReplaceOne->setEnabled(ready);
}
