// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/QtEngineHost.h"

#include "Engine.h"
#include "PathText.h"
#include "RasterImageView.h"
#include "RasterRangeBars.h"
#include "mainwindow/BuiltInPictures.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/MainWindow.h"
#include "ui_MainWindow.h"
#include "viewer/CellLocator.h"
#include "viewer/CellReplacement.h"
#include "viewer/ViewerWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

namespace {

// Converts the engine's byte strings to Qt text through `TextOfBytes`, the same conversion used
// elsewhere in this file.
QString Q(std::string_view text)
{
    return TextOfBytes(text);
}

// Black and any value not listed fall through to black.
QColor Colour(EngineHost::TextColour colour)
{
    switch (colour) {
    case EngineHost::TextColour::Red:
        return QColor(255, 0, 0);
    case EngineHost::TextColour::Grey:
        return QColor(0x80, 0x80, 0x80);
    case EngineHost::TextColour::ButtonFace:
        return QColor(kButtonFace.r, kButtonFace.g, kButtonFace.b);
    case EngineHost::TextColour::Black:
        break;
    }
    return QColor(0, 0, 0);
}

// Only the window-text role of a copy of the palette is changed. Every other role the widget had
// is kept when the copy is assigned back.
void Paint(QWidget* widget, EngineHost::TextColour colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Colour(colour));
    widget->setPalette(palette);
}

/// The application's window of class `W`; null when it has none.
template <class W> W* TopLevel()
{
    // Returns the first match in the order Qt lists top-level widgets. With two windows of the
    // same class, that is whichever comes first there.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(window))
            return found;
    return nullptr;
}

} // namespace

// Looks a control up by the object name the catalogue gives it. The result is null when no widget
// has that name or the widget is not a `T`.
template <class T> T* QtEngineHost::Find(Control control) const
{
    const QString name = Q(ObjectName(control));
    // A main-window control is searched among all of `form_`'s descendants.
    if (WindowOf(control) == ControlWindow::MainWindow)
        return form_.findChild<T*>(name);
    // Another window's control: that window only, where the main window may have a
    // control of the same kind.
    const QString window = Q(ObjectName(WindowOf(control)));
    // Only the first top-level window with the matching name is searched. If the control is not in
    // it, the result is null without trying further windows.
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        if (topLevel->objectName() == window)
            return topLevel->findChild<T*>(name);
    return nullptr;
}

MosaicOptions QtEngineHost::Options()
{
    return form_.Options();
}

void QtEngineHost::SetStatus(std::string_view text)
{
    // While a notice shows, new status text replaces the stored covered text, so `EndNotice`
    // brings back the latest one.
    if (coveredStatus_)
        coveredStatus_ = Q(text);
    else
        form_.ui->Status->setText(Q(text));
}

void QtEngineHost::ShowNotice(std::string_view text)
{
    // A second notice over the first keeps the text the first one covered.
    if (!coveredStatus_)
        coveredStatus_ = form_.ui->Status->text();
    form_.ui->Status->setText(Q(text));
}

void QtEngineHost::EndNotice()
{
    if (!coveredStatus_)
        return;
    form_.ui->Status->setText(*coveredStatus_);
    // Clearing the covered text sends the next `SetStatus` straight to the panel again.
    coveredStatus_.reset();
}

void QtEngineHost::SetGaugeWidth(int pixels)
{
    QWidget* gauge = form_.ui->Gauge;
    // A negative width becomes 0, and the gauge keeps its height.
    gauge->resize(std::max(pixels, 0), gauge->height());
}

void QtEngineHost::SetTitle(std::string_view text)
{
    // The application's name, not a display name: the window system would append a
    // display name to every window title, repeating the program's name in them.
    QApplication::setApplicationName(Q(text));
}

void QtEngineHost::SetGlyph(Control control, std::string_view resource)
{
    // The glyph is drawn at the icon size the form gives the button.
    if (auto* button = Find<QAbstractButton>(control))
        button->setIcon(QIcon(GlyphPixmap(resource)));
}

std::string QtEngineHost::LabelText(Control control)
{
    const auto* label = Find<QLabel>(control);
    // A control that is missing or is not a label gives an empty string.
    return label ? BytesOfText(label->text()) : std::string();
}

void QtEngineHost::AddRunLogLine(const std::string& line, std::size_t linesAfter)
{
    // Counted from the end: the list also holds the notes of the start-up, which the
    // run log does not.
    QListWidget* list = form_.ui->RunLog;
    // The new line is inserted `linesAfter` rows before the end. With 12 rows and `linesAfter` 3
    // it goes at row 9. A `linesAfter` larger than the count puts it at row 0.
    const int row = list->count() - int(std::min<std::size_t>(linesAfter, list->count()));
    list->insertItem(row, TextOfBytes(line));
    // Selecting and scrolling to the new row keeps the latest run-log line in view.
    list->setCurrentRow(row);
    list->scrollToItem(list->currentItem());
}

void QtEngineHost::SetEnabled(Control control, bool enabled)
{
    if (auto* widget = Find<QWidget>(control))
        widget->setEnabled(enabled);
}

void QtEngineHost::SetCaption(std::string_view text)
{
    form_.setWindowTitle(Q(text));
}

void QtEngineHost::SetLabel(Control control, std::string_view text, TextColour colour)
{
    if (auto* label = Find<QLabel>(control)) {
        label->setText(Q(text));
        Paint(label, colour);
    }
}

void QtEngineHost::SetLabelColour(Control control, TextColour colour)
{
    // Panels without a label (the progress gauge) take the colour too.
    if (auto* widget = Find<QWidget>(control))
        Paint(widget, colour);
}

void QtEngineHost::SetCursor(Control control, Cursor cursor)
{
    if (auto* widget = Find<QWidget>(control))
        widget->setCursor(cursor == Cursor::HandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void QtEngineHost::SetCheckBox(Control control, bool checked, std::string_view caption)
{
    if (auto* box = Find<QCheckBox>(control)) {
        // The blocker keeps the box's toggled handlers from running for this programmatic change.
        // Signals resume when `quiet` leaves scope.
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
        box->setText(Q(caption));
    }
}

void QtEngineHost::SetGaugePosition(Control control, int position)
{
    // Only a `TGaugeBar` takes a position. Any other widget found under that name is left
    // unchanged.
    if (auto* gauge = dynamic_cast<TGaugeBar*>(Find<QWidget>(control)))
        gauge->SetPosition(position);
}

void QtEngineHost::SetRadioGroupIndex(Control control, int index)
{
    // Radio groups are set through the form's own `SetPosition`, not through `Find`.
    form_.SetPosition(control, index);
}

void QtEngineHost::SetComboIndex(Control control, int index)
{
    if (auto* combo = Find<QComboBox>(control)) {
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
    }
}

void QtEngineHost::SetComboItems(Control control, const std::vector<std::string>& items,
                                 int selected)
{
    if (auto* combo = Find<QComboBox>(control)) {
        const QSignalBlocker quiet(combo);
        // Clearing and refilling happen while signals are blocked, so handlers never see the
        // passing index changes.
        combo->clear();
        for (const std::string& item : items)
            combo->addItem(TextOfBytes(item));
        combo->setCurrentIndex(selected);
    }
}

void QtEngineHost::AddComboItem(Control control, std::string_view text)
{
    if (auto* combo = Find<QComboBox>(control)) {
        const QSignalBlocker quiet(combo);
        combo->addItem(Q(text));
        // The added item becomes the current one, also without signalling.
        combo->setCurrentIndex(combo->count() - 1);
    }
}

void QtEngineHost::SetVisible(Control control, bool visible)
{
    if (auto* widget = Find<QWidget>(control))
        widget->setVisible(visible);
}

void QtEngineHost::SetListItems(Control control, const std::vector<std::string>& items)
{
    if (auto* list = Find<QListWidget>(control)) {
        list->clear();
        for (const std::string& item : items)
            list->addItem(TextOfBytes(item));
    }
}

void QtEngineHost::SetButtonText(Control control, std::string_view text)
{
    if (auto* button = Find<QAbstractButton>(control))
        button->setText(Q(text));
}

void QtEngineHost::ShowPage(Control control, int index)
{
    if (auto* pages = Find<QTabWidget>(control))
        pages->setCurrentIndex(index);
}

void QtEngineHost::ShowFolder(Control control, const std::string& folder)
{
    // The main window's folder tree is the one the engine knows.
    if (control == Control::FolderTree)
        form_.folderBrowser().SetFolder(folder);
}

void QtEngineHost::SetProgressBar(Control control, int position, int maximum)
{
    if (auto* bar = Find<QProgressBar>(control)) {
        // The maximum is set first because the bar ignores a value outside its current range. A
        // position of 150 with a new maximum of 200 would be dropped against an old maximum of
        // 100.
        bar->setMaximum(maximum);
        bar->setValue(position);
    }
}

void QtEngineHost::ShowBoardArea(const Bitmap24& picture, const PixelRect& area)
{
    auto* board = dynamic_cast<TImgView32*>(Find<QWidget>(Control::DrawBoard));
    if (!board)
        return;
    TBitmap32& shown = board->Bitmap();
    // When the sizes differ, the whole picture is copied and `area` is not used.
    if (shown.Width() != picture.Width() || shown.Height() != picture.Height()) {
        shown.Assign(picture);
        return;
    }
    // The area is clipped to the picture, with right and bottom exclusive. {-5, 0, 900, 10} on an
    // 800-pixel-wide picture becomes {0, 0, 800, 10}.
    const int left = std::max(area.left, 0), top = std::max(area.top, 0);
    const int right = std::min(area.right, picture.Width());
    const int bottom = std::min(area.bottom, picture.Height());
    if (right <= left || bottom <= top)
        return;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            shown.SetPixelAt(x, y, Col24ToCol32(picture.Pixel(x, y)));
    // Only the updated rectangle is reported as changed to the board's bitmap.
    shown.ChangedArea({left, top, right, bottom}, AreaInfoRect);
}

void QtEngineHost::ShowPicture(Control control, const Bitmap24& picture)
{
    // `shown_` keeps one copy per control, updated in place. It is recorded even when no widget is
    // found for the control.
    auto remembered = std::find_if(shown_.begin(), shown_.end(),
                                   [&](const auto& entry) { return entry.first == control; });
    if (remembered == shown_.end())
        shown_.emplace_back(control, picture);
    else
        remembered->second = picture;
    // An image control holds the picture itself: an empty one clears it (the viewer
    // then holds no result).
    if (auto* image = dynamic_cast<TCustomImage32*>(Find<QWidget>(control))) {
        image->Bitmap().Assign(picture);
        // The viewer's title names the picture it now holds.
        if (auto* viewer = TopLevel<ViewerWindow>(); viewer && control == Control::ViewerPicture)
            viewer->ShowTitle();
        return;
    }
    // An empty picture leaves buttons and labels as they are.
    if (picture.IsEmpty())
        return;
    // A button shows the picture as its glyph, at the glyph size the form gives it, so
    // that the button keeps its size.
    if (auto* button = Find<QAbstractButton>(control)) {
        button->setIcon(QIcon(QPixmap::fromImage(picture.ToImage())));
        return;
    }
    auto* label = Find<QLabel>(control);
    if (!label)
        return;
    // A picture larger than the box is shown fitted into it, inside the box's frame.
    const QSize box = label->contentsRect().size();
    QPixmap pixmap = QPixmap::fromImage(picture.ToImage());
    // Pictures are only ever shrunk. A 400 x 200 picture in a 200 x 200 box shows at 200 x 100,
    // and a smaller picture keeps its size.
    if (pixmap.width() > box.width() || pixmap.height() > box.height())
        pixmap = pixmap.scaled(box, Qt::KeepAspectRatio, Qt::FastTransformation);
    label->setPixmap(pixmap);
}

const Bitmap24* QtEngineHost::ShownPicture(Control control) const
{
    // The pointer points into `shown_`. A later `ShowPicture` for a new control grows the vector
    // and can move the entry.
    for (const auto& [name, picture] : shown_)
        if (name == control)
            return &picture;
    return nullptr;
}

void QtEngineHost::PlacePreviewFrame(int side, int left, int top)
{
    if (auto* frame = Find<QWidget>(Control::PreviewFrame))
        frame->setGeometry(left, top, side, side);
}

void QtEngineHost::ShowCellEditor(const Bitmap24& result, int width, int height)
{
    if (auto* locator = TopLevel<CellLocatorWindow>())
        locator->ShowResult(result, width, height);
    // A redraw after a replacement leaves the window where the user has it.
    if (auto* replacement = TopLevel<CellReplacementWindow>();
        replacement && replacement->isHidden()) {
        // The window is placed at 20, 20 only when it is hidden. A visible one keeps its place.
        replacement->move(20, 20);
        replacement->show();
    }
}

std::optional<std::string> QtEngineHost::AskForPictureFile(const std::string& folder)
{
    const QString file = QFileDialog::getOpenFileName(
        &form_, QString(), TextOfBytes(folder),
        "Pictures (*.bmp *.jpg *.jpeg *.png *.gif *.ico *.wmf);;All files (*)");
    // Cancelling the dialog gives no file.
    if (file.isEmpty())
        return std::nullopt;
    return BytesOfText(file);
}

QWidget* QtEngineHost::MessageOwner() const
{
    // The splash stays on top of every window: a message of the start-up would open
    // under it, where the user cannot see it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowType() == Qt::SplashScreen)
            window->hide();
    QWidget* active = QApplication::activeWindow();
    // With no active window, the main window owns the message.
    return active != nullptr ? active : &form_;
}

void QtEngineHost::ShowWarning(std::string_view text)
{
    QMessageBox::warning(MessageOwner(), QApplication::applicationDisplayName(), Q(text));
}

void QtEngineHost::ShowInformation(std::string_view text)
{
    QMessageBox::information(MessageOwner(), QApplication::applicationDisplayName(), Q(text));
}

bool QtEngineHost::AskQuestion(std::string_view text)
{
    // Only Yes returns true. Every other way of closing the box gives false.
    return QMessageBox::question(MessageOwner(), QApplication::applicationDisplayName(), Q(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtEngineHost::PumpMessages()
{
    // Runs Qt's pending events, including clicks, inside the engine's run.
    QCoreApplication::processEvents();
}

bool QtEngineHost::ShowsModalWindow() const
{
    // True while any modal widget is open, such as a message box or a file dialog.
    return QApplication::activeModalWidget() != nullptr;
}
