// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/LibraryTab.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "dialogs/LibraryNameDialog.h"
#include "dialogs/NewDirectoryDialog.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"

#include <QScreen>

LibraryTab::LibraryTab(MainWindow& form) : QObject(&form), form_(form) {}

void LibraryTab::Connect()
{
    // Connect needs the form's ui, engine, busy gate and folder browser already made.
    Ui::MainWindow& ui = *form_.ui;
    Engine& e = form_.engine();
    BusyGate& gate = form_.busyGate();
    // One deferred counter serves three signals; their bool or int arguments are dropped, as the
    // lambda takes none.
    const auto count = gate.Deferred([&e] { e.CountBitmapFiles(); });
    connect(&form_.folderBrowser(), &FolderBrowser::FolderChanged, this, count);
    connect(ui.IncludeSubfolders, &QCheckBox::toggled, this, count);
    connect(ui.CellsPerFile, &QComboBox::currentIndexChanged, this, count);
    connect(ui.MultiFile, &QCheckBox::toggled, this,
            gate.Deferred([&e] { e.ApplyMultiFileQorvexing(); }));
    connect(ui.AnalyzeDir, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.AnalyseDirectory(); }));
    connect(ui.AddLibrary, &QPushButton::clicked, this, gate.Deferred([this] { AddLibrary(); }));
}

void LibraryTab::AddLibrary()
{
    Engine& e = form_.engine();
    // A pending abort makes the click do nothing, without a message.
    if (e.AbortRequested)
        return;
    const MosaicOptions options = form_.Options();
    if (options.libraryFiles.empty()) {
        form_.host().Warning(
            "For library creation no valid files are available in the selected directory.\r\n"
            "First select a directory with pictures files before attempting to create a "
            "library.");
        return;
    }
    // Multi-file mode takes precedence: with both it and "Resize" on, the new-directory window is
    // not shown.
    if (options.multiFile)
        e.MultiQuorvexize();
    else if (options.resizeLibrary)
        SelectLibraryDirectory();
    else if (nameDialog_)
        nameDialog_->ShowEmpty();
}

void LibraryTab::SelectLibraryDirectory()
{
    // The QPointer is null before the window registers or after it is destroyed.
    if (!directoryDialog_)
        return;
    // The folder is set even while the window shows, so it follows the main page's choice.
    directoryDialog_->folderBrowser().SetFolder(form_.folderBrowser().Folder());
    if (directoryDialog_->isVisible())
        return;
    // The window is moved so that its centre meets the screen's centre: on a 1920 x 1080 screen
    // (centre 959,539), a 400 x 300 window (rect centre 199,149) goes to 760,390.
    if (const QScreen* screen = form_.screen())
        directoryDialog_->move(screen->geometry().center() - directoryDialog_->rect().center());
    directoryDialog_->show();
}

void LibraryTab::SetNameDialog(LibraryNameDialog* dialog)
{
    // Being a QPointer, the field becomes null by itself once the window is destroyed.
    nameDialog_ = dialog;
}

void LibraryTab::SetDirectoryDialog(NewDirectoryDialog* dialog)
{
    directoryDialog_ = dialog;
}

std::string LibraryTab::LibraryName() const
{
    // An empty name is returned when no name window is registered.
    return nameDialog_ ? nameDialog_->LibraryName() : std::string();
}

void LibraryTab::SetLibraryName(const std::string& name)
{
    // Without a registered window the name is ignored.
    if (nameDialog_)
        nameDialog_->SetLibraryName(name);
}
