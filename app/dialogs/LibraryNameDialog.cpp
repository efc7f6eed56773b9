// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/LibraryNameDialog.h"
#include "ui_LibraryNameDialog.h"

#include "Engine.h"
#include "PathText.h"
#include "mainwindow/FolderBrowser.h"
#include "mainwindow/LibraryTab.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"

// Save and Enter in the name box both run Lib_SaveLibrary. The window is fixed at its designed
// size, and it registers itself with the main window's library tab.
LibraryNameDialog::LibraryNameDialog(MainWindow& main)
    : ui(std::make_unique<Ui::LibraryNameDialog>()), main_(main)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    connect(ui->Save, &QPushButton::clicked, this, [this] { Lib_SaveLibrary(); });
    connect(ui->LibraryName, &QLineEdit::returnPressed, this, [this] { Lib_SaveLibrary(); });
    connect(ui->Cancel, &QPushButton::clicked, this, [this] { Lib_CancelAction(); });
    main_.libraryTab().SetNameDialog(this);
}

LibraryNameDialog::~LibraryNameDialog() = default;

void LibraryNameDialog::ShowEmpty()
{
    ui->LibraryName->clear();
    // The window is centred on the main window's frame each time it is shown, then raised and
    // activated so that typing goes into the name box.
    move(main_.frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    ui->LibraryName->setFocus();
}

std::string LibraryNameDialog::LibraryName() const
{
    return BytesOfText(ui->LibraryName->text());
}

void LibraryNameDialog::SetLibraryName(const std::string& name)
{
    ui->LibraryName->setText(TextOfBytes(name));
}

// The folder comes from the main window's folder browser at the moment of saving. The window hides
// before SaveLibrary runs.
void LibraryNameDialog::Lib_SaveLibrary()
{
    if (ui->LibraryName->text().isEmpty()) {
        main_.host().Warning("No name chosen");
        return;
    }
    Engine& engine = main_.engine();
    engine.NewLibraryFolder = main_.folderBrowser().Folder();
    hide();
    engine.SaveLibrary();
}

void LibraryNameDialog::Lib_CancelAction()
{
    hide();
}
