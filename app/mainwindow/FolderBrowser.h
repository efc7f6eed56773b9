// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileSystemModel>
#include <QObject>

#include <string>

class QComboBox;
class QListWidget;
class QTreeView;

/// A choice of folder: the drive combo (one root, "/"), the folder tree and, when
/// given, a file list, which shows the pictures of the folder chosen in the tree
/// ("*.bmp", "*.jpg", "*.jpeg" in any case, by name) and keeps each file's full path
/// as its item's data.
class FolderBrowser : public QObject {
    Q_OBJECT
  public:
    /// `files` may be null: the folder is then chosen without listing its pictures.
    FolderBrowser(QComboBox& drives, QTreeView& folders, QListWidget* files, QObject* parent);

    /// The folder chosen in the tree, without a trailing "/".
    std::string Folder() const;
    /// Chooses `folder` in the tree, opened and scrolled into view, and lists its
    /// pictures. A folder that does not exist leaves the choice as it was.
    void SetFolder(const std::string& folder);

  signals:
    /// The folder chosen in the tree has changed, by the user or by `SetFolder`.
    void FolderChanged();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ListFiles();

    QTreeView& folders_;
    QListWidget* files_;
    QFileSystemModel model_;
};
