// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

namespace Ui {
class LibraryRenameDialog;
}

/// "Library Rename": asks the library manager's user for a library's new name. It is
/// shown and hidden, never modal. Widgets carry their documented names.
class LibraryRenameDialog : public QDialog {
    Q_OBJECT
  public:
    /// What "Save" does with the old and the new name; the window hides when it
    /// returns true.
    using RenameLibrary =
        std::function<bool(const std::string& oldName, const std::string& newName)>;

    /// A window kept above `owner` (the library manager) when there is one.
    explicit LibraryRenameDialog(QWidget* owner = nullptr);
    ~LibraryRenameDialog() override;

    /// The widgets of the window, by their names.
    std::unique_ptr<Ui::LibraryRenameDialog> ui;

    /// Shows the window with `oldName` in OldLibraryName and gives NewLibraryName the focus; "Save"
    /// will run `rename`.
    void Open(const std::string& oldName, RenameLibrary rename);
    /// Hands the two names on; hides the window when the rename was made.
    void Accept();
    /// Empties NewLibraryName and hides the window.
    void Cancel();

  private:
    RenameLibrary rename_;
};
