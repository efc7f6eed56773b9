// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/CellLocator.h"
#include "ui_CellLocator.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"

#include <QImage>
#include <QMouseEvent>
#include <QPixmap>

// Mouse tracking on LocatorPicture lets moves arrive with no button held, which the Shift-hover in
// MoveMouse needs. The event filter installed here routes the picture's moves and releases to this
// window.
CellLocatorWindow::CellLocatorWindow(MainWindow& main)
    : ui(std::make_unique<Ui::CellLocatorWindow>()), main_(main)
{
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    ui->LocatorPicture->setMouseTracking(true);
    ui->LocatorPicture->installEventFilter(this);
    // The marker passes the mouse through, so a click or move over it still reaches the picture
    // beneath and keeps its coordinates in result pixels.
    ui->LocatorMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
}

CellLocatorWindow::~CellLocatorWindow() = default;

void CellLocatorWindow::ShowResult(const Bitmap24& result, int width, int height)
{
    // The mark is cleared and MarkedCellChanged is emitted before the new picture goes in. The
    // replacement window is connected to that signal, so it disables its buttons for the old cell.
    marked_.reset();
    ui->LocatorMarker->hide();
    emit MarkedCellChanged();
    // A new picture may show other files under the same library numbers.
    lastShownPicture_ = -1;
    const QSize size(result.Width(), result.Height());
    // The picture widget and its holder take the bitmap's own size, while the window takes the
    // separate width and height passed in.
    ui->LocatorPicture->setPixmap(QPixmap::fromImage(result.ToImage()));
    ui->LocatorPicture->resize(size);
    ui->LocatorPictureHolder->resize(size);
    resize(width, height);
    if (isHidden())
        show();
}

bool CellLocatorWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the picture's events are looked at. Every event still goes on to the base filter
    // afterwards, so nothing is swallowed here.
    if (watched == ui->LocatorPicture) {
        if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            MoveMouse(mouse->modifiers(), mouse->position().toPoint().x(),
                      mouse->position().toPoint().y());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release, not a press, counts as the click, and only for the left button.
            if (mouse->button() == Qt::LeftButton)
                PossibleReplaces(mouse->position().toPoint().x(), mouse->position().toPoint().y());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CellLocatorWindow::MoveMouse(Qt::KeyboardModifiers shift, int x, int y)
{
    // Without Shift the pointer moves freely, and the last shown cell picture stays on screen.
    if (!(shift & Qt::ShiftModifier))
        return;
    EngineHost& host = main_.host();
    host.SetLabel(Control::ReplacementPosition,
                  "Position (" + std::to_string(x) + "," + std::to_string(y) + ")");
    // LocateCell gives an empty optional outside the cells; then only the position label changes.
    if (const auto cell = main_.engine().LocateCell(x, y))
        ShowCell(*cell);
}

void CellLocatorWindow::ShowCell(const Engine::CellLocation& cell)
{
    // Moving across several cells of the same library picture redraws it once. ShowResult resets
    // the memo to -1 so the next hover always draws.
    if (cell.picture == lastShownPicture_)
        return;
    main_.engine().ShowCellPicture(cell.picture, Control::ReplacementOldCell,
                                   Control::ReplacementOldId);
    lastShownPicture_ = cell.picture;
}

void CellLocatorWindow::PossibleReplaces(int x, int y)
{
    Engine& engine = main_.engine();
    if (searching_)
        return;
    const auto cell = engine.LocateCell(x, y);
    if (!cell)
        return;
    ShowCell(*cell);
    // A blank 200 x 400 sheet, which is the 4 x 8 grid of 50-pixel tiles, clears the old
    // candidates before the search fills it.
    main_.host().ShowPicture(Control::ReplacementSheet, Bitmap24(200, 400, kButtonFace));
    MarkCell(*cell);
    // The search pumps messages: a second click waits until its sheet is drawn.
    searching_ = true;
    engine.SearchSimilar(SimilarityCaller::CellEditor, cell->picture);
    searching_ = false;
}

void CellLocatorWindow::MarkCell(const Engine::CellLocation& cell)
{
    marked_ = cell;
    const Engine::GridPitch pitch = main_.engine().CellPitch();
    QFont font = ui->LocatorMarker->font();
    // The marker's point size is twice the horizontal pitch, at least 1. A pitch of 12 gives 24
    // pt.
    font.setPointSize(std::max(pitch.across * 2, 1));
    ui->LocatorMarker->setFont(font);
    ui->LocatorMarker->adjustSize();
    // Worked example: column 5, row 3, pitch 12 x 10 gives x = int(3.7 * 12) = 44 and y = int(1.2
    // * 10) = 12.
    ui->LocatorMarker->move(int((cell.column - 1.3) * pitch.across),
                            int((cell.row - 1.8) * pitch.down));
    ui->LocatorMarker->show();
    // raise keeps the marker above the picture after it is shown.
    ui->LocatorMarker->raise();
    emit MarkedCellChanged();
}
