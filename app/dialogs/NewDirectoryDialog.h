// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>
#include <string>

class FolderBrowser;
class MainWindow;
namespace Ui {
class NewDirectoryDialog;
}

/// The "Select New Directory" window of a library saved with "Resize": the user makes
/// a folder for the resized copies ("Create folder", which then asks for the library
/// name) and saves the library into the folder chosen ("Make library"). It stays on
/// top, centred on the desktop, and registers itself with the main window's library
/// tab.
class NewDirectoryDialog : public QDialog {
    Q_OBJECT
  public:
    explicit NewDirectoryDialog(MainWindow& main);
    ~NewDirectoryDialog() override;

    /// The widgets of the window, by their names.
    std::unique_ptr<Ui::NewDirectoryDialog> ui;
    /// The window's own drive combo and folder tree.
    FolderBrowser& folderBrowser() { return *folderBrowser_; }

    /// "Create folder": the folder named in `HistoryLimit` is made (one level) in the folder
    /// chosen and becomes the new library's folder; the window then asks for the
    /// library name. An empty name, a name that is no plain folder name or a folder
    /// that cannot be made is refused with a message.
    void CreateNewDir();
    /// "Make library": the folder chosen becomes the new library's folder and the name
    /// in `HistoryLimit` its name; the window hides and the library is saved. Refused with a
    /// message without a name.
    void SelectDir();
    /// "Cancel": hides the window; no library is waiting any more.
    void Cancel();

  private:
    void AskFor(const char* label, const char* caption);

    MainWindow& main_;
    FolderBrowser* folderBrowser_ = nullptr;
};
