// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

#include <string>

class QAbstractButton;
class MainWindow;
class Engine;

/// The "Paintbrush " page: the board `DrawBoard`, its pen and the paint timer
/// `IntelliClock`, and the page's buttons and options. The pen and the timer live here;
/// what a tick paints is the engine's `DrawMosaic`. Pen positions are in the board's
/// device pixels.
class PaintBoardPage : public QObject {
  public:
    /// Binds the page's controls, the board's mouse events and the page change.
    explicit PaintBoardPage(MainWindow& form);

    /// "Create the color map": no source mask on the board, then the engine's map; a
    /// mapped board starts in pencil mode.
    void MapTheColors();
    /// The draw-mode tool buttons: the pencil (`Pencil`) or the eraser (`Eraser`)
    /// is pressed and the other released; the board takes the mode's cursor file
    /// ("Pencil.cur", "Eraser.cur" in the current folder), or the default cursor when
    /// it cannot be read.
    void Eraser(QAbstractButton* sender);
    /// `PaintScale`: the board's scale and its label.
    void ZoomDrawBoard();
    /// "Save  ": asks for a file name and saves the board there.
    void SaveDrawnResult();
    /// Saves the board picture as a 32-bit BMP under `DrawnResultFileName(chosen)`.
    /// A failure is shown as a warning and the board stays as it is; returns whether
    /// the file was written.
    bool SaveBoardAs(const std::string& chosen);

    /// The board's mouse handlers; they do nothing before the colours are mapped.
    void IntelliMouseDown(Qt::MouseButton button, int x, int y);
    void IntelliMouseMove(int x, int y);
    void IntelliMouseUp(Qt::MouseButton button);

    /// Paints one cell per tick while the left button is held on the board.
    QTimer IntelliClock;
    /// The left button is held on the board.
    bool Drawing = false;

  private:
    void ConnectControls();
    void PaintTick();
    void ShowPenPosition();

    MainWindow& form_;
    Engine& engine_;
};

/// The file a board chosen as `chosen` is saved to: ".bmp" is appended unless the name
/// already ends in ".bmp" (in small letters).
std::string DrawnResultFileName(const std::string& chosen);
