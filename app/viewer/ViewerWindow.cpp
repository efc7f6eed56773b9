// SPDX-License-Identifier: GPL-3.0-or-later
#include "viewer/ViewerWindow.h"
#include "ui_ViewerWindow.h"

#include "Engine.h"
#include "FileSystem.h"
#include "PathText.h"
#include "PictureFile.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"
#include "run/RunLogFile.h"

#include <QFileDialog>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <array>

namespace {

constexpr const char* kTitle = "Quorvex Viewer";
constexpr int kMaxZoom = 200;
// Added to both margins in the constructor, so the fit zoom leaves this many extra pixels around
// the picture.
constexpr int kLayoutRoom = 25;
constexpr const char* kSaveFilter =
    "JPEG Image File (*.jpg);;All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf)";

} // namespace

// Gives the notice only when there is no ResultJpeg and at least two saved print files. With one
// file or none it returns empty, and the normal save path runs.
std::string SplitPrintNotice(const Engine& engine)
{
    const std::vector<std::string>& files = engine.SavedPrintFiles;
    if (!engine.ResultJpeg.IsEmpty() || files.size() < 2)
        return {};
    std::string folder = ExtractFilePath(files.front());
    // A folder of length 1 keeps its separator. A longer one loses the trailing separator, e.g.
    // "/out/prints/" becomes "/out/prints".
    if (folder.size() > 1)
        folder.pop_back(); // its "/"
    return "The print was saved in " + std::to_string(files.size()) + " files, \"" +
           ExtractFileName(files.front()) + "\" to \"" + ExtractFileName(files.back()) +
           "\",\r\nin the folder " + folder + ".";
}

ViewerZoom FitToScreen(QSize screen, QSize margins, QSize picture)
{
    const int roomX = screen.width() - margins.width();
    const int roomY = screen.height() - margins.height();
    if (picture.isEmpty() || roomX <= 0 || roomY <= 0)
        return {};
    // Example: screen 1920 x 1040, margins 60 x 100, picture 7016 x 9933. Room is 1860 x 940; the
    // ratios are 0.265 and 0.0946, so fit is 0.0946. That gives fitZoom 9.46, gauge minimum
    // int(4.73) = 4, and position 9.
    const float fit =
        std::min(float(roomX) / float(picture.width()), float(roomY) / float(picture.height()));
    // Zoom 0 would show nothing and leave nothing to drag.
    const float fitZoom = std::max(fit * 100, 1.0f);
    // Half the fit zoom, but never so high that the gauge cannot go below 100 %.
    return {fitZoom, std::clamp(int(fit * 50), 1, 100), int(fitZoom)};
}

ViewerWindow::ViewerWindow(MainWindow& main) : ui(std::make_unique<Ui::ViewerWindow>()), main_(main)
{
    ui->setupUi(this);
    setWindowFlag(Qt::Window);
    // The margins come from the designed layout, before the window is resized.
    layout()->activate();
    // The margins are the window size minus the view size, plus kLayoutRoom on each axis.
    margins_ = QSize(width() - ui->ViewerPicture->width() + kLayoutRoom,
                     height() - ui->ViewerPicture->height() + kLayoutRoom);
    ui->ZoomBar->SetMax(kMaxZoom);
    ui->ZoomBar->SetMin(1);
    ui->ZoomBar->SetPosition(100);
    ConnectControls();
}

ViewerWindow::~ViewerWindow() = default;

void ViewerWindow::ConnectControls()
{
    ui->ZoomBar->OnChange = [this](QWidget*) { ZoomInOut(); };
    const std::array<QToolButton*, 7> buttons{
        ui->ZoomTo50Percent,  ui->ZoomTo75Percent, ui->ZoomTo100Percent, ui->ZoomTo125Percent,
        ui->ZoomTo150Percent, ui->ZoomToFit,       ui->ZoomToMax};
    // Button i calls FixedZoom(i + 1). This array's order must match the zoom table in FixedZoom:
    // 50, 75, 100, 125, 150, fit, max.
    for (int i = 0; i < int(buttons.size()); ++i)
        connect(buttons[std::size_t(i)], &QToolButton::clicked, this,
                [this, i] { FixedZoom(i + 1); });
    connect(ui->SavePicture, &QToolButton::clicked, this, &ViewerWindow::SaveImage);
    TImgView32& view = *ui->ViewerPicture;
    view.OnMouseDown = [this](auto*, Qt::MouseButton button, auto, int x, int y, auto*) {
        ImageMouseDown(button, x, y);
    };
    view.OnMouseMove = [this](auto*, auto, int x, int y, auto*) { ImageMouseMove(x, y); };
    view.OnMouseUp = [this](auto*, Qt::MouseButton button, auto, int, int, auto*) {
        ImageMouseUp(button);
    };
}

void ViewerWindow::FormInitiate()
{
    ShowTitle();
    // Falls back to the primary screen and then to an 800 x 600 area. The fit uses this available
    // area, not the window's final maximised size.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = shown ? shown->availableGeometry() : QRect(0, 0, 800, 600);
    setGeometry(area);
    showMaximized();
    const TBitmap32& picture = ui->ViewerPicture->Bitmap();
    const ViewerZoom zoom =
        FitToScreen(area.size(), margins_, QSize(picture.Width(), picture.Height()));
    FitZoom = zoom.fitZoom;
    ui->ZoomBar->SetMin(zoom.gaugeMinimum);
    ui->ZoomBar->SetPosition(zoom.position);
    // Applies the new gauge position to the view's scale and the percent label.
    ZoomInOut();
}

void ViewerWindow::ZoomInOut()
{
    const int position = ui->ZoomBar->Position();
    ui->ViewerPicture->SetScale(float(position) / 100);
    ui->ZoomPercent->setText(QString::number(position) + "%");
}

void ViewerWindow::FixedZoom(int button)
{
    // The fit entry is FitZoom truncated. Clamping the index maps any button number outside 1..7
    // to the nearest end, e.g. 9 gives the 200 % entry.
    const std::array<int, 7> zooms{50, 75, 100, 125, 150, int(FitZoom), kMaxZoom};
    ui->ZoomBar->SetPosition(zooms[std::size_t(std::clamp(button, 1, 7) - 1)]);
    ZoomInOut();
    ui->ViewerPicture->setCursor(ui->ZoomBar->Position() <= 100 ? Qt::ArrowCursor
                                                                : Qt::PointingHandCursor);
}

void ViewerWindow::ImageMouseDown(Qt::MouseButton button, int x, int y)
{
    if (button != Qt::LeftButton)
        return;
    // The press point becomes the first reference for the drag steps in ImageMouseMove.
    lastDragPoint_ = QPoint(x, y);
    dragging_ = true;
    ui->ViewerPicture->setCursor(Qt::SizeAllCursor);
}

void ViewerWindow::ImageMouseMove(int x, int y)
{
    if (!dragging_)
        return;
    // Each move scrolls only by the step since the previous point. That point is then replaced, so
    // the steps never add up twice.
    ui->ViewerPicture->ScrollView(float(lastDragPoint_.x() - x), float(lastDragPoint_.y() - y));
    lastDragPoint_ = QPoint(x, y);
    ui->ViewerPicture->update();
}

void ViewerWindow::ImageMouseUp(Qt::MouseButton button)
{
    // Only a left release ends the drag, matching the left-only press that starts it.
    if (button != Qt::LeftButton)
        return;
    dragging_ = false;
    ui->ViewerPicture->setCursor(Qt::ArrowCursor);
}

void ViewerWindow::ShowTitle()
{
    const std::string& name = main_.engine().ResultJpegName;
    setWindowTitle(TextOfBytes(name.empty() ? kTitle : std::string(kTitle) + " - " + name));
}

std::string ViewerWindow::SuggestedSaveFile() const
{
    const Engine& engine = main_.engine();
    // With no result picture or no name, the dialog opens on the result folder alone.
    if (engine.ResultJpeg.IsEmpty() || engine.ResultJpegName.empty())
        return engine.ResultFolder;
    return FileInFolder(engine.ResultFolder, engine.ResultJpegName + ".jpg");
}

void ViewerWindow::SaveImage()
{
    const QString file = QFileDialog::getSaveFileName(this, QString(),
                                                      TextOfBytes(SuggestedSaveFile()), kSaveFilter);
    if (!file.isEmpty())
        SaveImageTo(BytesOfText(file));
}

bool ViewerWindow::SaveImageTo(const std::string& fileName)
{
    const Engine& engine = main_.engine();
    // The split-print notice is checked first. A print in several files also has an empty
    // ResultJpeg, and it would otherwise get the "no result" warning.
    if (const std::string notice = SplitPrintNotice(engine); !notice.empty()) {
        main_.host().Information(notice);
        return false;
    }
    if (engine.ResultJpeg.IsEmpty()) {
        main_.host().Warning("There is no result to save yet.");
        return false;
    }
    std::string jpegFile = fileName;
    // The case is folded before comparing. "a.JPEG" is kept as it is, while "a.png" becomes
    // "a.png.jpg".
    if (const QString extension = TextOfBytes(ExtractFileExt(fileName)).toLower();
        extension != ".jpg" && extension != ".jpeg")
        jpegFile += ".jpg";
    // SaveJpeg reports failure as a non-empty message, which is shown as a warning; an empty
    // string means it wrote.
    if (const std::string error = SaveJpeg(engine.ResultJpeg, jpegFile, engine.ResultJpegQuality,
                                           {}, engine.ResultDotsPerInch);
        !error.empty()) {
        main_.host().Warning(error);
        return false;
    }
    return true;
}
