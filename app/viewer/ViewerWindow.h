// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>
#include <string>

class MainWindow;
namespace Ui {
class ViewerWindow;
}

/// The zoom that fits a picture on the screen, in percent, and the zoom gauge's range
/// and start position that follow from it.
struct ViewerZoom {
    float fitZoom = 100;  ///< the fit-to-screen zoom, at least 1 %
    int gaugeMinimum = 1; ///< half the fit zoom, kept within 1..100
    int position = 100;   ///< the fit zoom truncated
};

/// The zoom that shows a `picture` whole on a `screen` of which the window's frame and
/// tool row take `margins`: the smaller of the two ratios in single precision, as
/// percent. An empty picture or a screen no larger than the margins fits at 100 %.
ViewerZoom FitToScreen(QSize screen, QSize margins, QSize picture);

class Engine;

/// What the viewer says in place of the latest result when that is a print saved in
/// several files, which it neither shows nor saves: how many files, the first and
/// last, and their folder. Empty when the latest result is a picture of its own.
std::string SplitPrintNotice(const Engine& engine);

/// The viewer "Quorvex Viewer": the latest result (or post result) shown maximised
/// with zoom from the fit-to-screen value up to 200 %, panned by dragging, and saved
/// as JPEG. Widgets carry their documented names as objectName; `ui` holds them.
class ViewerWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ViewerWindow(MainWindow& main);
    ~ViewerWindow() override;

    std::unique_ptr<Ui::ViewerWindow> ui;

    /// Maximises the window on its screen and fits the shown picture into it: the
    /// gauge's minimum and position follow the fit zoom.
    void FormInitiate();
    /// Zooms to the gauge's position and shows it in ZoomPercent ("41%").
    void ZoomInOut();
    /// A fixed-zoom button, 1..7: 50, 75, 100, 125, 150 %, "Fit" and "Max" (200 %). The
    /// pointer over the picture becomes a hand above 100 %.
    void FixedZoom(int button);
    /// Names the picture it holds in its title: "Quorvex Viewer - " and the engine's
    /// `ResultJpegName` ("harbour (Post-Process Result, part 3 of 3)"); "Quorvex
    /// Viewer" alone while it holds none.
    void ShowTitle();
    /// The file its save suggests: the picture's name (`ResultJpegName`) with ".jpg"
    /// in the result folder; the result folder alone while it holds no picture.
    std::string SuggestedSaveFile() const;
    /// Asks for a file, suggesting `SuggestedSaveFile`, and saves the picture it holds
    /// there (`SaveImageTo`).
    void SaveImage();
    /// Writes the picture it holds (the engine's `ResultJpeg`) as JPEG to `fileName`, with ".jpg" added unless it ends
    /// in ".jpg" or ".jpeg" (any case), so the file says what it holds; reports a
    /// missing result (or where a print in several files was saved) or a failed write
    /// in a message box. Returns whether it wrote.
    bool SaveImageTo(const std::string& fileName);

    /// The fit-to-screen zoom in percent of the last `FormInitiate`.
    float FitZoom = 100;

  private:
    void ConnectControls();
    void ImageMouseDown(Qt::MouseButton button, int x, int y);
    void ImageMouseMove(int x, int y);
    void ImageMouseUp(Qt::MouseButton button);

    MainWindow& main_;
    /// Frame and tool row round the view in the designed layout, with some room.
    QSize margins_;
    bool dragging_ = false;
    QPoint lastDragPoint_;
};
