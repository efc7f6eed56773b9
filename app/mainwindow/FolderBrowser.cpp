// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/FolderBrowser.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QListWidget>
#include <QTreeView>

FolderBrowser::FolderBrowser(QComboBox& drives, QTreeView& folders, QListWidget* files,
                             QObject* parent)
    : QObject(parent), folders_(folders), files_(files)
{
    // If "/" is not in the combo, findText gives -1 and the combo shows no selection.
    drives.setCurrentIndex(drives.findText("/"));
    // The model lists folders only, without "." and ".."; pictures come from ListFiles instead.
    model_.setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_.setRootPath("/");
    folders_.setModel(&model_);
    // Only column 0, the name, stays visible.
    for (int column = 1; column < model_.columnCount(); ++column)
        folders_.hideColumn(column);
    // The list is refilled before FolderChanged is emitted, so listeners already see the new
    // folder's files.
    connect(folders_.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        ListFiles();
        emit FolderChanged();
    });
    folders_.installEventFilter(this);
}

bool FolderBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // A tree scrolls only once it is laid out: the chosen folder is brought into view
    // when the tree is shown.
    if (watched == &folders_ && event->type() == QEvent::Show)
        folders_.scrollTo(folders_.currentIndex(), QAbstractItemView::PositionAtCenter);
    // Returning false lets the Show event still reach the tree.
    return false;
}

std::string FolderBrowser::Folder() const
{
    return model_.filePath(folders_.currentIndex()).toStdString();
}

void FolderBrowser::SetFolder(const std::string& folder)
{
    // An invalid index means the model has no such path.
    const QModelIndex index = model_.index(QString::fromStdString(folder));
    if (!index.isValid())
        return;
    // Each ancestor is expanded, up to the root, so the folder's row becomes visible.
    for (QModelIndex shown = index; shown.isValid(); shown = shown.parent())
        folders_.expand(shown);
    folders_.scrollTo(index);
    // A new choice lists its files through the tree's change signal.
    if (index == folders_.currentIndex())
        ListFiles();
    else
        folders_.setCurrentIndex(index);
}

void FolderBrowser::ListFiles()
{
    if (!files_)
        return;
    files_->clear();
    const QDir folder(QString::fromStdString(Folder()));
    // QDir matches these name filters without regard to case unless told otherwise.
    const QStringList pictures =
        folder.entryList({"*.bmp", "*.jpg", "*.jpeg"}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : pictures) {
        // The list owns each new item, and clear() deletes the old ones.
        auto* item = new QListWidgetItem(name, files_);
        item->setData(Qt::UserRole, folder.filePath(name));
    }
}
