// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class FolderBrowser;
namespace Ui {
class DefaultDirectoryDialog;
}

/// "Default Directory Selection": a folder tree in which the user picks a folder for
/// the library manager. It stays on top, is shown and hidden (never modal) and is
/// centred on the main window each time it opens. Widgets carry their documented names.
class DefaultDirectoryDialog : public QDialog {
    Q_OBJECT
  public:
    /// What "Accept" does with the chosen folder; the window hides when it returns true.
    using AcceptFolder = std::function<bool(const std::string& folder)>;

    /// The window, centred on `mainWindow` (may be null) when it opens.
    explicit DefaultDirectoryDialog(QWidget* mainWindow = nullptr);
    ~DefaultDirectoryDialog() override;

    /// The widgets of the window, by their names.
    std::unique_ptr<Ui::DefaultDirectoryDialog> ui;

    /// Shows the window captioned `caption` with the tree on `folder` (a folder that does
    /// not exist leaves the tree where it was); "Accept" will run `accept`.
    void Open(const std::string& caption, const std::string& folder, AcceptFolder accept);
    /// The folder chosen in the tree, without a trailing "/"; empty before any choice.
    std::string ChosenFolder() const;

    /// Shows the tree's folder in FolderPath; runs whenever the tree's folder changes and on
    /// a double click.
    void ChooseDir();
    /// Hands the chosen folder on and hides the window when it is taken.
    void AcceptDir();
    /// Hides the window, changing nothing.
    void CancelDir();

  private:
    QWidget* mainWindow_;
    FolderBrowser* browser_;
    AcceptFolder accept_;
};
