// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Engine.h"

#include <QWidget>

#include <memory>
#include <optional>

class MainWindow;
namespace Ui {
class CellLocatorWindow;
}

/// The cell locator "Edit Multi-Photo Result": shows the result at full size. With
/// Shift held, moving the mouse over it shows the picture of the cell under the pointer
/// in the replacement window; a click marks that cell and draws its replacement
/// candidates there. Coordinates are result pixels. Widgets carry their documented
/// names as objectName; `ui` holds them.
class CellLocatorWindow : public QWidget {
    Q_OBJECT
  public:
    explicit CellLocatorWindow(MainWindow& main);
    ~CellLocatorWindow() override;

    std::unique_ptr<Ui::CellLocatorWindow> ui;

    /// Shows `result` (a copy) in a window of `width` x `height`, shown if hidden. The
    /// marked cell is forgotten: the picture may come from a new run.
    void ShowResult(const Bitmap24& result, int width, int height);
    /// Mouse move over the result: with Shift, shows the position and, when the
    /// pointer is over a cell of another picture than the last shown, that picture.
    void MoveMouse(Qt::KeyboardModifiers shift, int x, int y);
    /// Click on the result: marks the cell under (x, y) and searches its replacements.
    /// Nothing outside the cells, during a run or while a search is still drawing.
    void PossibleReplaces(int x, int y);

    /// Marks `cell` and shows the marker over it.
    void MarkCell(const Engine::CellLocation& cell);
    /// The cell a click marked; the replacement window replaces its picture.
    const std::optional<Engine::CellLocation>& MarkedCell() const { return marked_; }

  signals:
    /// A cell was marked, or the mark was forgotten.
    void MarkedCellChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowCell(const Engine::CellLocation& cell);

    MainWindow& main_;
    std::optional<Engine::CellLocation> marked_;
    int lastShownPicture_ = -1;
    bool searching_ = false;
};
