// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/IniManagerPreviews.h"
#include "ui_IniManager.h"

#include "Bitmap24.h"
#include "FileSystem.h"
#include "PathText.h"
#include "PictureFile.h"
#include "common/Thumbnail.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>

namespace {

// Loads the picture named by the clicked entry of one of three manager lists and shows it in a
// label, with its file name and, for library entries, its size. The constructor ties clicks on
// SourceFiles, QuorvexFiles and ValidEntries to ShowThumbnails, which sends ValidEntries to the
// library preview and the two history lists to the source preview. Each load goes into a local
// Bitmap24. ShowFittedPicture scales it with FitThumbnail when needed, and LoadProblem turns a
// failed load into tooltip text.
QPixmap PixmapOf(Bitmap24 picture)
{
    return QPixmap::fromImage(picture.WrapAsImage());
}

} // namespace

std::string LoadProblem(const PictureLoad& load, const std::string& path)
{
    // With no reason from the loader, the file is reported as one the program does not read as a
    // picture.
    if (load.error.empty())
        return path + " is not a picture file.";
    // Some loader texts do not name the file.
    return load.error.find(ExtractFileName(path)) == std::string::npos ? path + ": " + load.error
                                                                       : load.error;
}

void ShowFittedPicture(QLabel& label, const Bitmap24& picture, bool enlarge)
{
    if (picture.IsEmpty()) {
        label.clear();
        return;
    }
    // contentsRect leaves out the label's frame and margins, so the fit uses the area the pixmap
    // really gets.
    const QSize box = label.contentsRect().size();
    // Example: a 40 x 30 picture in a 200 x 150 box is shown as it is for the library preview but
    // scaled for the source preview, which passes enlarge as true.
    if (!enlarge && picture.Width() <= box.width() && picture.Height() <= box.height())
        label.setPixmap(PixmapOf(picture));
    else
        label.setPixmap(PixmapOf(FitThumbnail(picture, box.width(), box.height()).box));
}

ManagerPreviews::ManagerPreviews(Ui::IniManagerWindow& ui)
    : SourcePicture(ui.SourcePicture), SourcePictureName(ui.SourcePictureName),
      EntryPicture(ui.EntryPicture), EntryPictureName(ui.EntryPictureName),
      EntryPictureSize(ui.EntryPictureSize), libraryEntries_(ui.ValidEntries)
{
    for (QListWidget* list : {ui.SourceFiles, ui.QuorvexFiles, ui.ValidEntries})
        connect(list, &QListWidget::itemClicked, this, [this, list] { ShowThumbnails(list); });
}

void ManagerPreviews::ShowThumbnails(const QListWidget* sender)
{
    const QListWidgetItem* item = sender->currentItem();
    if (!item)
        return;
    const std::string path = BytesOfText(item->text());
    // The sender is compared by pointer with the list stored at construction; any other sender is
    // taken to be a history list.
    if (sender == libraryEntries_)
        ShowLibraryPicture(path);
    else
        ShowSourcePicture(path);
}

void ManagerPreviews::ShowSourcePicture(const std::string& path)
{
    // Returning here leaves the previous source preview, tooltip and name as they were.
    if (!FileExists(path))
        return;
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    // A failed load passes an empty Bitmap24, which clears the label instead of keeping the last
    // picture.
    ShowFittedPicture(*SourcePicture, load.Loaded() ? picture : Bitmap24(), true);
    SourcePicture->setToolTip(TextOfBytes(load.Loaded() ? "" : LoadProblem(load, path)));
    SourcePictureName->setText(TextOfBytes(ExtractFileName(path)));
}

void ManagerPreviews::ShowLibraryPicture(const std::string& path)
{
    // A picture of its own, not the engine's mask bitmap: a click here during a run
    // must not change what the run is drawing with.
    Bitmap24 picture;
    const PictureLoad load = LoadAnyFile(path, picture);
    ShowFittedPicture(*EntryPicture, load.Loaded() ? picture : Bitmap24(), false);
    EntryPictureName->setText(TextOfBytes(ExtractFileName(path)));
    EntryPictureSize->setText(
        load.Loaded() ? QString("Size: %1 x %2").arg(picture.Width()).arg(picture.Height())
                      : QString("Size: unknown"));
    EntryPictureSize->setToolTip(TextOfBytes(load.Loaded() ? "" : LoadProblem(load, path)));
}
