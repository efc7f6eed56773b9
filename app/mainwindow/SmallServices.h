// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class EngineHost;
class MainWindow;
class QWidget;
struct SettingsWindow;

/// The swatch under `x` on a colour bar of ten fields (field 1 is 16 pixels wide, the
/// others 15): 1..10, or nullopt right of the bar (x >= 151).
std::optional<std::uint8_t> SwatchAt(int x);

/// The text of a minimum-distance gauge at `position` (0..11): "n.a." at 0, "max" at
/// 11, else the number.
std::string DistanceText(int position);

/// The size a logo of `logoWidth` x `logoHeight` takes in a box of `box`: as wide as the
/// box for a landscape or square logo, as high as the box for a portrait one, its
/// proportions kept (the other side truncated). An empty logo takes the whole box.
QSize FitLogo(int logoWidth, int logoHeight, QSize box);

/// Opens a page in the desktop's browser; false when nothing could show it.
using UrlOpener = std::function<bool(const QUrl&)>;

/// Opens the program's help pages, "Help/index.html" in `programFolder`, with `open`.
/// When the page is missing or nothing can show it, `host` warns, naming the page.
void OpenHelpPages(const std::string& programFolder, EngineHost& host,
                   const UrlOpener& open = &QDesktopServices::openUrl);

/// The main window's small services that serve the user outside a run: the colour
/// swatch bars and the preview frame they colour, dragging the preview frame over
/// the result thumbnail, the logo and font of the result's caption, the JPEG quality
/// and minimum-distance gauges, the help pages, and the buttons that open other
/// windows and pages. It connects itself to the form's controls when built and
/// lives as long as the form.
class SmallServices : public QObject {
    Q_OBJECT
  public:
    SmallServices(MainWindow& form, SettingsWindow& settings);

    /// A click at `x` on a swatch bar (`ProgressColourSwatches`: progress bar,
    /// `PreviewColourSwatches`: preview frame) picks the swatch under it and applies it; right of
    /// the bar the last pick stays.
    void ColorBarColor(QWidget* sender, int x);
    /// Applies `PickedSwatch` to the bar that `sender` is, then saves the settings.
    void SetColorbarColor(QWidget* sender);
    /// Redraws the preview frame `PreviewFrame` as a `size` x `size` square outlined in the
    /// preview colour.
    void ColorPwin(int size);
    /// Shows the colours read from the settings: the preview colour's name and frame.
    void ShowSwatchChoices();

    /// Dragging the preview frame: the left button starts and ends a drag; while
    /// dragging, the frame's centre follows (x, y), given relative to the frame, and
    /// the frame stays on the thumbnail. The end of a drag shows the seven by seven
    /// cells under the frame in the zoom preview (`ZoomPreview`) and keeps them as the
    /// engine's preview picture.
    void PreviewMouseDown(Qt::MouseButton button);
    void PreviewMouseMove(int x, int y);
    void PreviewMouseUp(Qt::MouseButton button);

    /// While the settings load: shows the logo named in `PrintLogo` when that file exists.
    /// Otherwise asks for a picture; a chosen one goes into `PrintLogo` and is shown.
    void LoadLogo();
    /// Asks for the font of the text printed under results.
    void LoadFont();
    /// The change of `JpgQuality` (its label, then, after start-up, the size estimate
    /// and the settings key "JpgQuality") or of either minimum-distance gauge (both
    /// labels and the other gauge follow).
    void SetJPGQuality(QWidget* sender);

    /// Opens the help pages, "Help/index.html" in the program folder, with `OpenUrl`.
    void ShowHelp();
    /// How the help pages are shown; replaceable by tests.
    UrlOpener OpenUrl = &QDesktopServices::openUrl;
    /// Shows the settings-list manager window and loads its lists afresh.
    void ShowIniManager();
    /// `ShowIniManager`, then turns the manager to its masks page.
    void QuickMaskSettings();
    /// Shows the viewer window, maximised with the picture fitted to the screen.
    void ShowViewer();
    /// Turns the window to the library-building page.
    void SwitchToAddLibrary();
    /// Shows `file` in the library page's file preview (`FilePreview`); a file that cannot be
    /// read empties the preview.
    void ShowFileListBoxPicture(const std::string& file);
    /// Opens the last result file with the desktop's opener.
    void ShowMosaic();

    /// The swatch under the last click on a bar, 1..10.
    std::uint8_t PickedSwatch = 1;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void DrawSwatchBars();
    void Connect();
    void ShowLogo(const std::string& file);
    void ShowDistance(int position);
    QWidget* ShowWindow(const char* name);
    QWidget* OpenIniManager();

    MainWindow& form_;
    SettingsWindow& settings_;
    QWidget* frame_;
    QSize logoBox_;
    bool PreviewDragging = false;
};
