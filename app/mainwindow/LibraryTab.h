// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>

#include <string>

class MainWindow;
class LibraryNameDialog;
class NewDirectoryDialog;

/// The "Libravex " page's handlers: the scan follows the folder tree, "Include all
/// sub-directories" and the cells-per-file combo; "Analyze Dir" measures the pictures;
/// "Apply multi-file quorvexing" switches the add button's role; the add button makes
/// a library through the library name window, the new-directory window or the
/// multi-file mode. The two windows register themselves when they are made.
class LibraryTab : public QObject {
    Q_OBJECT
  public:
    explicit LibraryTab(MainWindow& form);

    /// Binds the page's controls to their handlers.
    void Connect();

    /// "Add Library": nothing while an abort is pending; with an empty working list a
    /// warning; else the multi-file mode, the new-directory window ("Resize" on) or the
    /// library name window with an empty name.
    void AddLibrary();
    /// Shows the new-directory window on the main page's folder, unless it is showing.
    void SelectLibraryDirectory();

    void SetNameDialog(LibraryNameDialog* dialog);
    void SetDirectoryDialog(NewDirectoryDialog* dialog);
    /// The name typed in the library name window; empty without that window.
    std::string LibraryName() const;
    void SetLibraryName(const std::string& name);

  private:
    MainWindow& form_;
    QPointer<LibraryNameDialog> nameDialog_;
    QPointer<NewDirectoryDialog> directoryDialog_;
};
