// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/SmallServices.h"

#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "PathText.h"
#include "PictureFile.h"
#include "RasterRangeBars.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"
#include "manager/IniManager.h"
#include "settings/SettingsFile.h"
#include "ui_MainWindow.h"
#include "viewer/ViewerWindow.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDialog>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QUrl>

#include <cmath>

namespace {

/// Both swatch bars are pictures of ten colour fields, 148 x 15 pixels.
constexpr int kBarWidth = 148, kBarHeight = 15;

// Converts the engine's byte strings to Qt text through `TextOfBytes`.
QString Q(std::string_view text)
{
    return TextOfBytes(text);
}

QColor ToQColor(Rgb8 colour)
{
    return QColor(colour.r, colour.g, colour.b);
}

// Draws the ten table colours side by side. Field 1 spans x 0..15, and field i (from 2) spans
// 15(i-1)+1 .. 15i. The last field, x 136..150, is cut at the bar's 148-pixel width, and the
// fields together cover the whole bar.
QPixmap SwatchBar(const std::array<SwatchColour, 10>& table)
{
    QPixmap bar(kBarWidth, kBarHeight);
    QPainter painter(&bar);
    for (int i = 1; i <= 10; ++i) {
        // For i = 2, left is 16 and the width is 31 - 16 = 15, so the field covers x 16..30.
        const int left = i == 1 ? 0 : 15 * (i - 1) + 1;
        painter.fillRect(left, 0, 15 * i + 1 - left, kBarHeight, ToQColor(table[i - 1].colour));
    }
    return bar;
}

QPixmap ToPixmap(const Bitmap24& picture)
{
    return QPixmap::fromImage(picture.ToImage());
}

TGaugeBar* Gauge(QWidget* widget)
{
    return dynamic_cast<TGaugeBar*>(widget);
}

} // namespace

// Maps a click's x position onto the bar's fields. Any x below 16, negatives included, gives 1. x
// 16..30 gives 2, x 31 gives 3, x 150 gives 10, and x 151 or more gives nothing.
std::optional<std::uint8_t> SwatchAt(int x)
{
    if (x >= 151)
        return std::nullopt;
    if (x < 16)
        return 1;
    return std::uint8_t((x - 1) / 15 + 1);
}

// 0 or below gives "n.a.", 11 or above gives "max", and anything between is the number itself, so
// 5 gives "5".
std::string DistanceText(int position)
{
    if (position <= 0)
        return "n.a.";
    if (position >= 11)
        return "max";
    return std::to_string(position);
}

// A wide logo takes the box width and a tall one the box height, keeping the aspect ratio. A 200 x
// 100 logo in a 150 x 150 box gives 150 x 75, and 100 x 200 gives 75 x 150. A zero or negative
// side gives the box unchanged.
QSize FitLogo(int logoWidth, int logoHeight, QSize box)
{
    if (logoWidth <= 0 || logoHeight <= 0)
        return box;
    const double r = double(logoWidth) / logoHeight;
    if (r >= 1)
        return {box.width(), int(std::trunc(box.width() / r))};
    return {int(std::trunc(box.height() * r)), box.height()};
}

// `frame_` is null when the window has no preview frame, and every use checks it. `logoBox_`
// records the logo box's maximum size once, at construction.
SmallServices::SmallServices(MainWindow& form, SettingsWindow& settings)
    : QObject(&form), form_(form), settings_(settings),
      frame_(form.findChild<QWidget*>(Q(ObjectName(Control::PreviewFrame)))),
      logoBox_(form.ui->PrintLogoPicture->maximumSize())
{
    DrawSwatchBars();
    Connect();
}

void SmallServices::DrawSwatchBars()
{
    // The bars are pictures of their own size, without a frame around them.
    form_.ui->ProgressColourSwatches->setFrameShape(QFrame::NoFrame);
    form_.ui->PreviewColourSwatches->setFrameShape(QFrame::NoFrame);
    form_.ui->ProgressColourSwatches->setPixmap(SwatchBar(BarColorNames));
    form_.ui->PreviewColourSwatches->setPixmap(SwatchBar(PreviewColorNames));
    form_.ui->ProgressColourSwatches->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    form_.ui->PreviewColourSwatches->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void SmallServices::Connect()
{
    Ui::MainWindow& ui = *form_.ui;
    // The swatch bars, the thumbnail and the preview frame report their mouse events to
    // `eventFilter`. A missing frame is skipped.
    for (QObject* watched :
         {static_cast<QObject*>(ui.ProgressColourSwatches),
          static_cast<QObject*>(ui.PreviewColourSwatches),
          static_cast<QObject*>(ui.ResultThumbnail), static_cast<QObject*>(frame_)})
        if (watched)
            watched->installEventFilter(this);
    BusyGate& gate = form_.busyGate();
    // One deferred callback serves all three gauges. It receives the changed gauge as `sender` and
    // tells them apart by it.
    const auto jpg = gate.Deferred([this](QWidget* sender) { SetJPGQuality(sender); });
    for (TGaugeBar* gauge :
         {Gauge(ui.JpgQuality), Gauge(ui.RepeatDistance), Gauge(ui.MinimumDistanceAmount)})
        gauge->OnChange = jpg;
    connect(ui.PrintLogoChoose, &QAbstractButton::clicked, this,
            gate.Deferred([this] { LoadLogo(); }));
    connect(ui.PrintTextFont, &QAbstractButton::clicked, this,
            gate.Deferred([this] { LoadFont(); }));
    connect(ui.OpenHelp, &QAbstractButton::clicked, this, gate.Deferred([this] { ShowHelp(); }));
    connect(ui.OpenIniManager, &QAbstractButton::clicked, this,
            gate.Deferred([this] { ShowIniManager(); }));
    connect(ui.MaskSettings, &QAbstractButton::clicked, this,
            gate.Deferred([this] { QuickMaskSettings(); }));
    connect(ui.LibraryNew, &QAbstractButton::clicked, this,
            gate.Deferred([this] { SwitchToAddLibrary(); }));
    // The clicked item carries its file path in its user-role data. The preview runs at once,
    // without the gate.
    connect(ui.FolderFiles, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        ShowFileListBoxPicture(BytesOfText(item->data(Qt::UserRole).toString()));
    });
}

bool SmallServices::eventFilter(QObject* watched, QEvent* event)
{
    // Only mouse presses, moves and releases are looked at. Every other event passes through.
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    Ui::MainWindow& ui = *form_.ui;
    if (watched == frame_) {
        if (type == QEvent::MouseButtonPress)
            PreviewMouseDown(mouse->button());
        else if (type == QEvent::MouseMove)
            PreviewMouseMove(at.x(), at.y());
        else
            PreviewMouseUp(mouse->button());
        // The frame's mouse events are consumed, so the frame itself never receives them.
        return true;
    }
    // Elsewhere only presses act, and they still reach the widget because the filter returns
    // false.
    if (type != QEvent::MouseButtonPress)
        return false;
    if (watched == ui.ProgressColourSwatches || watched == ui.PreviewColourSwatches)
        ColorBarColor(static_cast<QWidget*>(watched), at.x());
    else if (watched == ui.ResultThumbnail)
        ShowViewer();
    return false;
}

void SmallServices::ColorBarColor(QWidget* sender, int x)
{
    // A click right of the last field keeps the previous `PickedSwatch`, but the colour is still
    // applied and saved again.
    if (const auto swatch = SwatchAt(x))
        PickedSwatch = *swatch;
    SetColorbarColor(sender);
}

void SmallServices::SetColorbarColor(QWidget* sender)
{
    Ui::MainWindow& ui = *form_.ui;
    if (sender == ui.ProgressColourSwatches) {
        // The progress bar's choice colours the gauge and shows its name. The preview bar's choice
        // recolours the frame through `ShowSwatchChoices`.
        form_.BarColorIndex = PickedSwatch;
        const SwatchColour& bar = Swatch(BarColorNames, PickedSwatch);
        form_.SetColour(Control::Gauge, bar.colour);
        ui.ProgressColourName->setText(Q(bar.name));
    } else if (sender == ui.PreviewColourSwatches) {
        form_.PreviewColorIndex = PickedSwatch;
        ShowSwatchChoices();
    }
    // Any sender other than the progress bar is saved as the preview swatches.
    SaveSettings(settings_, sender == ui.ProgressColourSwatches ? Control::ProgressColourSwatches
                                                                : Control::PreviewColourSwatches);
}

void SmallServices::ColorPwin(int size)
{
    if (!frame_)
        return;
    const QColor colour = ToQColor(Swatch(PreviewColorNames, form_.PreviewColorIndex).colour);
    // The frame is transparent inside; its outline, 2 pixels wide, lies 1 pixel in.
    frame_->setStyleSheet(
        QString("#%1 { border: 2px solid %2; margin: 1px; background: transparent; }")
            .arg(Q(ObjectName(Control::PreviewFrame)), colour.name()));
    // A negative size becomes 0.
    frame_->resize(std::max(size, 0), std::max(size, 0));
}

void SmallServices::ShowSwatchChoices()
{
    const SwatchColour& preview = Swatch(PreviewColorNames, form_.PreviewColorIndex);
    form_.ui->PreviewColourName->setText(Q(preview.name) + ")");
    // With a frame present, its current width is kept as the size and only the colour changes.
    ColorPwin(frame_ ? frame_->width() : 0);
}

void SmallServices::PreviewMouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        PreviewDragging = true;
}

void SmallServices::PreviewMouseMove(int x, int y)
{
    if (!PreviewDragging || !frame_)
        return;
    const Engine& e = form_.engine();
    // Centres the frame on the mouse, whose x and y are relative to the frame. A frame at x 50
    // that is 40 wide, with the mouse at x 30, moves to x 60.
    int left = frame_->x() + x - frame_->width() / 2;
    int top = frame_->y() + y - frame_->height() / 2;
    // In this order: on a thumbnail smaller than the frame, the right and bottom edges win.
    left = std::max(left, 0);
    top = std::max(top, 0);
    left = std::min(left, e.PreviewBoxWidth - frame_->width());
    top = std::min(top, e.PreviewBoxHeight - frame_->height());
    frame_->move(left, top);
}

void SmallServices::PreviewMouseUp(Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    PreviewDragging = false;
    Engine& e = form_.engine();
    // Before a size is known there are no cells to zoom into.
    if (!frame_ || e.CellsAcross < 1 || e.CellsDown < 1 || e.PreviewBoxWidth < 1 ||
        e.PreviewBoxHeight < 1 || e.SourceBitmap.IsEmpty())
        return;
    const double w = e.SourceBitmap.Width(), h = e.SourceBitmap.Height();
    // Scales the frame's place in the preview box to source pixels. A 1000-pixel-wide source, a
    // 200-pixel box and a frame at x 50 give x0 250.
    const int x0 = int(std::trunc(w * frame_->x() / e.PreviewBoxWidth));
    const int y0 = int(std::trunc(h * frame_->y() / e.PreviewBoxHeight));
    // The detail spans 7 cells each way. A 1000-pixel width with 50 cells across gives 140 pixels.
    const PixelRect detail{x0, y0, x0 + int(std::trunc(w * 7 / e.CellsAcross)),
                           y0 + int(std::trunc(h * 7 / e.CellsDown))};
    const QLabel* zoom = form_.ui->ZoomPreview;
    // The preview is at least 1 x 1 even when the zoom label has no size yet.
    Bitmap24 preview(std::max(zoom->width(), 1), std::max(zoom->height(), 1));
    StretchDraw(preview, preview.Bounds(), e.SourceBitmap, detail);
    // The picture is shown before it is moved into the engine, because after the move `preview`
    // can no longer be used.
    form_.host().ShowPicture(Control::ZoomPreview, preview);
    e.PreviewBitmap = std::move(preview);
}

void SmallServices::LoadLogo()
{
    Engine& e = form_.engine();
    std::string file;
    // While settings load, the path comes from the `PrintLogo` text, and a file that is not there
    // is skipped without a message.
    if (e.SettingsLoading) {
        file = BytesOfText(form_.ui->PrintLogo->text());
        if (!FileExists(file))
            return;
    } else {
        const auto chosen = form_.host().ChoosePictureFile(form_.LogoFolder);
        if (!chosen)
            return;
        file = *chosen;
        // A chosen file is written back into the `PrintLogo` field, where a later settings load
        // reads it.
        form_.ui->PrintLogo->setText(Q(file));
    }
    ShowLogo(file);
}

void SmallServices::ShowLogo(const std::string& file)
{
    Bitmap24& logo = form_.engine().LogoPicture;
    // An unreadable file leaves the logo box as it was.
    if (!LoadAnyFile(file, logo).Loaded())
        return;
    // Every logo is fitted into the box's first size, so a later logo may be larger.
    const QSize size = FitLogo(logo.Width(), logo.Height(), logoBox_);
    QLabel* box = form_.ui->PrintLogoPicture;
    // The box is fixed to the fitted size and the logo stretched to exactly that size. The aspect
    // ratio is kept by `FitLogo`, not by the scaling.
    box->setFixedSize(size);
    box->setPixmap(ToPixmap(logo).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void SmallServices::LoadFont()
{
    FontSpec& printed = form_.engine().ResultTextFont;
    // The dialog starts from the font the result text already uses.
    QFont current(Q(printed.family), printed.pointSize);
    current.setBold(printed.bold);
    current.setItalic(printed.italic);
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, current, &form_);
    // Cancelling leaves the font and `ResultTextSizeChosen` unchanged.
    if (!chosen)
        return;
    printed.family = BytesOfText(font.family());
    // `QFont::pointSize` returns -1 for a font set in pixels, so the size is clamped to at least
    // 1.
    printed.pointSize = std::max(font.pointSize(), 1);
    form_.engine().ResultTextSizeChosen = true;
    printed.bold = font.bold();
    printed.italic = font.italic();
}

void SmallServices::SetJPGQuality(QWidget* sender)
{
    Ui::MainWindow& ui = *form_.ui;
    Engine& e = form_.engine();
    if (sender == ui.JpgQuality) {
        const int quality = ui.JpgQuality->Position();
        ui.JpgQualityValue->setText(QString("%1%").arg(quality));
        // While settings load, only the label changes. No size is recalculated and nothing is
        // written.
        if (e.SettingsLoading)
            return;
        // The size is recalculated from the source picture, then the quality is written to the
        // settings file at once.
        e.CalculateSize(e.SourceBitmap.Width(), e.SourceBitmap.Height());
        IniFile(e.SettingsFile).WriteInteger("Settings", "JpgQuality", quality);
    } else if (sender == ui.RepeatDistance || sender == ui.MinimumDistanceAmount) {
        // Either distance gauge shows its position on both value labels and moves the other gauge
        // to match.
        ShowDistance(Gauge(sender)->Position());
    }
}

void SmallServices::ShowDistance(int position)
{
    Ui::MainWindow& ui = *form_.ui;
    const QString text = Q(DistanceText(position));
    ui.RepeatDistanceValue->setText(text);
    ui.MinimumDistanceFar->setText(text);
    // The other gauge's change finds both already in step and stops there.
    ui.RepeatDistance->SetPosition(position);
    ui.MinimumDistanceAmount->SetPosition(position);
}

void OpenHelpPages(const std::string& programFolder, EngineHost& host, const UrlOpener& open)
{
    // The path is joined with "/", so `programFolder` should not end in a separator.
    const std::string page = programFolder + "/Help/index.html";
    // A missing page gives one warning. An opener that returns false gives another, with the page
    // path on a new line.
    if (!FileExists(page))
        host.Warning("The help page " + page + " is missing.");
    else if (!open(QUrl::fromLocalFile(Q(page))))
        host.Warning("No program to show web pages was found.\r\nThe help is in " + page);
}

void SmallServices::ShowHelp()
{
    OpenHelpPages(form_.ProgramFolder, form_.host(), OpenUrl);
}

QWidget* SmallServices::ShowWindow(const char* name)
{
    // The first top-level window with that object name is shown and raised. The result is null
    // when there is none.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == name) {
            window->show();
            window->raise();
            return window;
        }
    return nullptr;
}

QWidget* SmallServices::OpenIniManager()
{
    QWidget* window = ShowWindow("IniManagerWindow");
    // `FormInitiate` runs only when the window found really is an `IniManagerWindow`.
    if (auto* manager = qobject_cast<IniManagerWindow*>(window))
        manager->FormInitiate();
    return window;
}

void SmallServices::ShowIniManager()
{
    OpenIniManager();
}

void SmallServices::QuickMaskSettings()
{
    // Opens the second tab of the first tab widget found in the manager window.
    if (QWidget* manager = OpenIniManager())
        if (auto* pages = manager->findChild<QTabWidget*>())
            pages->setCurrentIndex(1);
}

void SmallServices::ShowViewer()
{
    // The viewer holds no print of several files: it would open blank.
    if (const std::string notice = SplitPrintNotice(form_.engine()); !notice.empty()) {
        form_.host().Information(notice);
        return;
    }
    // `FormInitiate` runs only when the window found is a `ViewerWindow`.
    if (auto* viewer = qobject_cast<ViewerWindow*>(ShowWindow("ViewerWindow")))
        viewer->FormInitiate();
}

void SmallServices::SwitchToAddLibrary()
{
    // Switches the main pages to tab index 5.
    form_.ui->Pages->setCurrentIndex(5);
}

void SmallServices::ShowFileListBoxPicture(const std::string& file)
{
    // A file that cannot be read leaves the preview empty, not showing the last picture.
    Bitmap24 picture;
    // A loaded picture goes through the host, which also records it for `FilePreview`.
    if (LoadAnyFile(file, picture).Loaded())
        form_.host().ShowPicture(Control::FilePreview, picture);
    else
        form_.ui->FilePreview->clear();
}

void SmallServices::ShowMosaic()
{
    const std::string& result = form_.engine().ResultFileName;
    // With no result file nothing opens. Otherwise the desktop's default program opens it, and a
    // failure to open is not reported.
    if (!result.empty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(Q(result)));
}
