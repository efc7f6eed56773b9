// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <string>

class Bitmap24;
struct PictureLoad;
class QLabel;
class QListWidget;
namespace Ui {
class IniManagerWindow;
}

/// Shows `picture` in `label`, fitted into the label's box with its proportions kept
/// (nearest-pixel, at the box's top left); a picture smaller than the box is enlarged
/// only when `enlarge`. An empty picture clears the label.
void ShowFittedPicture(QLabel& label, const Bitmap24& picture, bool enlarge);

/// Why `path` did not load, for the user: the loader's reason, or that the file is
/// not a picture the program reads.
std::string LoadProblem(const PictureLoad& load, const std::string& path);

/// The library manager's previews of the pictures its lists name: the selected source
/// picture of the two history lists (`SourcePicture`, its file name in `SourcePictureName`) on the
/// file locations page, and the selected picture of the library check's valid entries
/// (`ValidEntries`) on the library page (`EntryPicture`, its file name in `EntryPictureName`, its
/// size in `EntryPictureSize`).
class ManagerPreviews : public QObject {
  public:
    explicit ManagerPreviews(Ui::IniManagerWindow& ui);

    /// Shows the selected entry of `sender` (SourceFiles, QuorvexFiles or ValidEntries).
    /// A history entry whose file is missing changes nothing. A library picture is
    /// shown no larger than it is, with "Size: <width> x <height>"; one that cannot be
    /// read leaves the preview empty, "Size: unknown" and the reason as the tooltip.
    void ShowThumbnails(const QListWidget* sender);

    QLabel *SourcePicture, *SourcePictureName, *EntryPicture, *EntryPictureName, *EntryPictureSize;

  private:
    const QListWidget* libraryEntries_; ///< ValidEntries
    void ShowSourcePicture(const std::string& path);
    void ShowLibraryPicture(const std::string& path);
};
