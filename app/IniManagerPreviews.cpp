// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniManagerPreviews.h"
#include "ui_IniManager.h"

#include "Bitmap24.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "Thumbnail.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>

namespace {

// Takes the picture by value, so the pixmap is made from the wrapped image of this call's own
// bitmap.
QPixmap PixmapOf(Bitmap24 picture)
{
    return QPixmap::fromImage(picture.WrapAsImage());
}

} // namespace

// Builds the tooltip text for a failed load. An empty loader error gives a generic message with
// the full path. Otherwise the path is put in front of the error only when the error does not
// already contain the file name. For example, path "C:/a/b.jpg" with error "bad header" gives
// "C:/a/b.jpg: bad header", while an error that already contains "b.jpg" is returned unchanged.
std::string LoadProblem(const PictureLoad& load, const std::string& path)
{
    if (load.error.empty())
        return path + " is not a picture file.";
    // Some loader texts do not name the file.
    return load.error.find(ExtractFileName(path)) == std::string::npos ? path + ": " + load.error
                                                                       : load.error;
}

void ShowFittedPicture(QLabel& label, const Bitmap24& picture, bool enlarge)
{
    // An empty bitmap clears the label rather than showing a stale picture; the show methods pass
    // one on a failed load.
    if (picture.IsEmpty()) {
        label.clear();
        return;
    }
    // The label's contents rect leaves out its frame and margins, so the fitted picture does not
    // overlap the border.
    const QSize box = label.contentsRect().size();
    // With enlarge false, a picture that already fits is shown at its own pixel size. For example,
    // 100x80 in a 200x150 box is shown unscaled. Anything larger, or any picture when enlarge is
    // true, is scaled by FitThumbnail to the box.
    if (!enlarge && picture.Width() <= box.width() && picture.Height() <= box.height())
        label.setPixmap(PixmapOf(picture));
    else
        label.setPixmap(PixmapOf(FitThumbnail(picture, box.width(), box.height()).box));
}

ManagerPreviews::ManagerPreviews(Ui::IniManagerWindow& ui)
    : Image1(ui.Image1), Label10(ui.Label10), Image7(ui.Image7), Label18(ui.Label18),
      Label19(ui.Label19)
{
    // The three lists share one handler. The lambda captures the clicked list so ShowThumbnails
    // can tell ListBox4 from the two source lists.
    for (QListWidget* list : {ui.CheckListBox1, ui.CheckListBox3, ui.ListBox4})
        connect(list, &QListWidget::itemClicked, this, [this, list] { ShowThumbnails(list); });
}

void ManagerPreviews::ShowThumbnails(const QListWidget* sender)
{
    const QListWidgetItem* item = sender->currentItem();
    // There is no current item when the click landed on an empty list.
    if (!item)
        return;
    const std::string path = item->text().toStdString();
    if (sender->objectName() == "ListBox4")
        ShowLibraryPicture(path);
    else
        ShowSourcePicture(path);
}

void ManagerPreviews::ShowSourcePicture(const std::string& path)
{
    // A listed file that no longer exists leaves the previous preview, tooltip and caption as they
    // were.
    if (!FileExists(path))
        return;
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    // Source previews are always scaled to Image1, so small pictures are enlarged to fill the box.
    ShowFittedPicture(*Image1, load.Loaded() ? picture : Bitmap24(), true);
    Image1->setToolTip(QString::fromStdString(load.Loaded() ? "" : LoadProblem(load, path)));
    Label10->setText(QString::fromStdString(ExtractFileName(path)));
}

void ManagerPreviews::ShowLibraryPicture(const std::string& path)
{
    // A picture of its own, not the engine's mask bitmap: a click here during a run
    // must not change what the run is drawing with.
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    // Library pictures smaller than Image7 keep their own size.
    ShowFittedPicture(*Image7, load.Loaded() ? picture : Bitmap24(), false);
    Label18->setText(QString::fromStdString(ExtractFileName(path)));
    Label19->setText(load.Loaded()
                         ? QString("Size: %1 x %2").arg(picture.Width()).arg(picture.Height())
                         : QString("Size: unknown"));
    Label19->setToolTip(QString::fromStdString(load.Loaded() ? "" : LoadProblem(load, path)));
}
