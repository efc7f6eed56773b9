// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/PaintBoardPage.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "PathText.h"
#include "RasterImageView.h"
#include "RasterRangeBars.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/OptionHandlers.h"
#include "mainwindow/QtEngineHost.h"

#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The two values `Eraser` writes into the engine's `DrawMode`. Only `kEraser` is tested on this
// page, so any other mode gets the pencil cursor.
constexpr std::uint8_t kPencil = 1;
constexpr std::uint8_t kEraser = 2;
// The widest the position text may be, in pixels. Past this, `ShowPenPosition` shortens "Position:
// " to "Pos: ".
constexpr int kPositionLabelWidth = 110;

/// A cursor file: the picture in the icon format that cursor files share, and the hot
/// spot from its first directory entry. Nothing when the file cannot be read.
std::optional<QCursor> CursorFromFile(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The bytes are peeked rather than read, so the reader below still starts at the top of the
    // file. The 14 bytes are the 6-byte file header plus the start of the first directory entry,
    // whose hot spot words sit at file offsets 10 and 12.
    const QByteArray header = file.peek(14);
    QImageReader reader(&file, "ico");
    const QImage picture = reader.read();
    // Fails on an unreadable picture and also on a file shorter than the header. The hot spot can
    // only be read once both checks pass.
    if (picture.isNull() || header.size() < 14)
        return std::nullopt;
    // Reads a little-endian 16-bit word from the peeked header. For example, bytes 0x10 then 0x00
    // give 16.
    const auto word = [&](int at) {
        return int(std::uint8_t(header[at])) | int(std::uint8_t(header[at + 1])) << 8;
    };
    // The hot spot is clamped into the picture. A 32 x 32 cursor whose entry says x 40 gets hot
    // spot x 31.
    const int hotX = std::min(word(10), picture.width() - 1);
    const int hotY = std::min(word(12), picture.height() - 1);
    return QCursor(QPixmap::fromImage(picture), hotX, hotY);
}

} // namespace

std::string DrawnResultFileName(const std::string& chosen)
{
    // The comparison is case-sensitive. "board" becomes "board.bmp" and "board.bmp" stays as it
    // is, but "board.BMP" becomes "board.BMP.bmp".
    return chosen.ends_with(".bmp") ? chosen : chosen + ".bmp";
}

PaintBoardPage::PaintBoardPage(MainWindow& form)
    : QObject(&form), form_(form), engine_(form.engine())
{
    form.ui->DrawBoard->ScrollBars().SetShowHandleGrip(true);
    ConnectControls();
}

void PaintBoardPage::ConnectControls()
{
    Ui::MainWindow& ui = *form_.ui;
    Engine& e = engine_;
    BusyGate& gate = form_.busyGate();
    // Each action below is handed to the gate's `Deferred` wrapper. The lambdas capture the engine
    // and the gate by reference, so both must outlive these connections.
    connect(ui.PaintStart, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.StartPaintbrush(); }));
    connect(ui.PaintColourMap, &QPushButton::clicked, this,
            gate.Deferred([this] { MapTheColors(); }));
    // The page change shows at once; the board is laid when the engine is free.
    connect(ui.Pages, &QTabWidget::currentChanged, this,
            [&gate, &e] { gate.WhenIdle([&e] { e.LoadDrawBoard(); }); });
    // Switching radio buttons toggles both of them. Only the one turning on acts, so each choice
    // reaches the engine once.
    connect(ui.PaintLoadBackground, &QRadioButton::toggled, this, gate.Deferred([&e](bool on) {
        if (on)
            e.LoadBackground();
    }));
    connect(ui.PaintNoBackground, &QRadioButton::toggled, this, gate.Deferred([&e](bool on) {
        if (on)
            e.NoBackground();
    }));
    // Both tool buttons share one handler. Each captures its own button pointer, and `Eraser`
    // tells them apart by that pointer.
    for (QAbstractButton* tool : {ui.Pencil, ui.Eraser})
        connect(tool, &QAbstractButton::clicked, this,
                gate.Deferred([this, tool] { Eraser(tool); }));
    // The scale gauge reports through its `OnChange` callback, not a Qt signal. The zoom runs at
    // once, without the gate.
    ui.PaintScale->OnChange = [this](QWidget*) { ZoomDrawBoard(); };
    // The spinner's value goes to the engine as the pen-thickness filter step. `IntelliMouseDown`
    // also reads it to set the tick interval.
    connect(ui.PenThickness, &QSpinBox::valueChanged, this,
            gate.Deferred([&e](int speed) { e.FiltersMouse(FilterStep::PenThickness, speed); }));
    connect(ui.PaintSave, &QPushButton::clicked, this,
            gate.Deferred([this] { SaveDrawnResult(); }));
    // Timer ticks bypass the gate. `PaintTick` itself ends the stroke when the engine is busy.
    connect(&IntelliClock, &QTimer::timeout, this, [this] { PaintTick(); });

    TImgView32& board = *ui.DrawBoard;
    // The board's callbacks pass the image, the modifiers and the layer as well; only the button
    // and the position are used here.
    board.OnMouseDown = [this](TCustomImage32*, Qt::MouseButton button, Qt::KeyboardModifiers,
                               int x, int y, TCustomLayer*) { IntelliMouseDown(button, x, y); };
    board.OnMouseMove = [this](TCustomImage32*, Qt::KeyboardModifiers, int x, int y,
                               TCustomLayer*) { IntelliMouseMove(x, y); };
    board.OnMouseUp = [this](TCustomImage32*, Qt::MouseButton button, Qt::KeyboardModifiers, int,
                             int, TCustomLayer*) { IntelliMouseUp(button); };
}

void PaintBoardPage::MapTheColors()
{
    // A chosen source mask is reset to the first entry, and its handler runs again before the
    // engine maps the colours.
    if (form_.ItemIndex(Control::SourceMask) > 0) {
        form_.SetItemIndex(Control::SourceMask, 0);
        form_.optionHandlers().SetSourceMask();
    }
    engine_.MapTheColors();
    // Pencil mode, with its cursor, is selected only when the mapping left the board mapped.
    if (engine_.PaintBoardMapped)
        Eraser(form_.ui->Pencil);
}

void PaintBoardPage::Eraser(QAbstractButton* sender)
{
    Ui::MainWindow& ui = *form_.ui;
    // Any sender other than the eraser button counts as the pencil.
    engine_.DrawMode = sender == ui.Eraser ? kEraser : kPencil;
    for (QAbstractButton* tool : {ui.Pencil, ui.Eraser})
        tool->setChecked(tool == sender);
    const QString file = engine_.DrawMode == kEraser ? "Eraser.cur" : "Pencil.cur";
    // The cursor file names have no folder, so they are looked up relative to the working
    // directory.
    if (const std::optional<QCursor> cursor = CursorFromFile(file))
        ui.DrawBoard->setCursor(*cursor);
    else
        ui.DrawBoard->unsetCursor();
}

void PaintBoardPage::ZoomDrawBoard()
{
    const int position = form_.ui->PaintScale->Position();
    // The gauge position is a percentage. For example, 150 gives a scale of 1.5.
    form_.ui->DrawBoard->SetScale(float(position / 100.0));
    // The percent sign is appended outside the format string, so it needs no escaping. For
    // example, 150 shows "Scale: 150%".
    form_.ui->PaintScaleValue->setText(QString::asprintf("Scale: %d", position) + "%");
}

void PaintBoardPage::SaveDrawnResult()
{
    // The dialog opens in the engine's result folder with a "*.bmp" filter. Cancelling returns an
    // empty name and nothing is saved.
    const QString chosen =
        QFileDialog::getSaveFileName(&form_, QString(), TextOfBytes(engine_.ResultFolder), "*.bmp");
    if (!chosen.isEmpty())
        SaveBoardAs(BytesOfText(chosen));
}

bool PaintBoardPage::SaveBoardAs(const std::string& chosen)
{
    // `SaveBitmapFile` reports failure as message text. An empty string means the file was
    // written.
    const std::string error =
        form_.ui->DrawBoard->Bitmap().SaveBitmapFile(DrawnResultFileName(chosen));
    if (!error.empty())
        form_.host().Warning(error);
    return error.empty();
}

void PaintBoardPage::IntelliMouseDown(Qt::MouseButton button, int x, int y)
{
    // A right click, or any click before the colours are mapped, leaves `Drawing` false. Moves and
    // ticks then do nothing.
    if (!engine_.PaintBoardMapped || button != Qt::LeftButton)
        return;
    Drawing = true;
    // A click without a move paints where it is, not where the pen was last.
    IntelliMouseMove(x, y);
    // The spinner value is clamped to 1..10 and sets the tick interval. 1 gives 91 ms, 10 gives 1
    // ms, so a higher value paints faster.
    const int speed = std::clamp(form_.ui->PenThickness->value(), 1, 10);
    IntelliClock.setInterval(101 - 10 * speed);
    IntelliClock.start();
}

void PaintBoardPage::IntelliMouseMove(int x, int y)
{
    if (!Drawing)
        return;
    TImgView32& board = *form_.ui->DrawBoard;
    board.RefreshCache();
    // The pen is stored relative to the cached rectangle's corner. A mouse at x 120 with the
    // rectangle's left at 20 gives `PenX` 100.
    engine_.PenX = x - board.CachedRect().Left;
    engine_.PenY = y - board.CachedRect().Top;
    ShowPenPosition();
}

void PaintBoardPage::IntelliMouseUp(Qt::MouseButton button)
{
    // The timer stops on every release, so that the pen never paints on its own.
    if (button != Qt::LeftButton)
        return;
    // Clearing `Drawing` also makes later moves ignored until the next left press.
    Drawing = false;
    IntelliClock.stop();
}

void PaintBoardPage::PaintTick()
{
    // Busy work ends the stroke: the pen never paints into another operation's middle.
    if (!Drawing || engine_.EngineBusy) {
        // The timer is stopped here too when `Drawing` is already false, so a tick left pending
        // after a release does nothing more.
        Drawing = false;
        IntelliClock.stop();
        return;
    }
    // Each tick paints once at the pen position last stored by `IntelliMouseMove`.
    engine_.DrawMosaic();
}

void PaintBoardPage::ShowPenPosition()
{
    // The device position is divided by the zoom to give picture pixels. `PenX` 300 at 150% gives
    // x 200.
    const double zoom = form_.ui->PaintScale->Position() / 100.0;
    const int x = int(std::trunc(engine_.PenX / zoom));
    const int y = int(std::trunc(engine_.PenY / zoom));
    // A position outside the result leaves the label showing the last position inside it.
    if (x < 0 || x > engine_.ResultWidth || y < 0 || y > engine_.ResultHeight)
        return;
    QLabel& label = *form_.ui->PaintPosition;
    const QString position = QString::number(x) + " x " + QString::number(y);
    const QString text = "Position: " + position;
    // The long form is measured in the label's own font. Only when it is wider than
    // `kPositionLabelWidth` is the short "Pos: " form shown.
    label.setText(label.fontMetrics().horizontalAdvance(text) > kPositionLabelWidth
                      ? "Pos: " + position
                      : text);
}
