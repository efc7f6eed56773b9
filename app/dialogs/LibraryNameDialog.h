// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>
#include <string>

class MainWindow;
namespace Ui {
class LibraryNameDialog;
}

/// The "Library Name" window: asks for the name of the library that the library tab
/// has collected, then saves it from the folder chosen on the tab. It stays on top,
/// centred on the main window, and registers itself with the main window's library tab.
class LibraryNameDialog : public QDialog {
    Q_OBJECT
  public:
    explicit LibraryNameDialog(MainWindow& main);
    ~LibraryNameDialog() override;

    /// The widgets of the window, by their names.
    std::unique_ptr<Ui::LibraryNameDialog> ui;

    /// Shows the window over the main window with an empty name that has the focus.
    void ShowEmpty();
    /// The library name as typed (`LibraryName`).
    std::string LibraryName() const;
    void SetLibraryName(const std::string& name);

    /// "Save", or Enter in the name: without a name, the warning "No name chosen";
    /// else the library is saved from the tab's folder and the window hides.
    void Lib_SaveLibrary();
    /// "Cancel": hides the window.
    void Lib_CancelAction();

  private:
    MainWindow& main_;
};
