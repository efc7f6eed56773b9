// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTimer>
#include <QWidget>

#include <memory>

class MainWindow;
class CellLocatorWindow;
namespace Ui {
class CellReplacementWindow;
}

/// The cell replacement window "Edit Information": the marked cell's picture ("< Old"),
/// the 4 x 8 sheet of candidates, the chosen candidate ("New >") and the two replace
/// buttons, which stay disabled until a cell is marked and a candidate chosen. It hides
/// itself once the locator is closed. Widgets carry their documented names as
/// objectName; `ui` holds them.
class CellReplacementWindow : public QWidget {
    Q_OBJECT
  public:
    CellReplacementWindow(MainWindow& main, CellLocatorWindow& locator);
    ~CellReplacementWindow() override;

    std::unique_ptr<Ui::CellReplacementWindow> ui;
    /// Every 500 ms: `HideOnTimer`.
    QTimer Timer1;

    /// Hides the window when the locator is not visible.
    void HideOnTimer();
    /// Mouse move over the sheet: the candidate under (x, y), 1..32 in reading order.
    void MoveMouse(int x, int y);
    /// Click on the sheet: the candidate under the mouse becomes the replacement, shown
    /// with its name. A tile without a candidate chooses nothing.
    void ShowReplacement();
    /// "Replace all" (`everyCell`) or "Replace one cell": puts the replacement into the
    /// marked cell or every cell of its picture and draws the mosaic again, the buttons
    /// disabled meanwhile.
    void ReplaceCell(bool everyCell);

    /// The chosen replacement's library number; 0 until a candidate is chosen.
    int Replacement() const { return replacement_; }

  private:
    void EnableReplace();

    MainWindow& main_;
    CellLocatorWindow& locator_;
    int candidate_ = 0;
    int replacement_ = 0;
    bool replacing_ = false;
};
