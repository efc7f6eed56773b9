// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryNameDialog.h"
#include "ui_LibraryNameDialog.h"

#include "Engine.h"
#include "FolderBrowser.h"
#include "LibraryTab.h"
#include "MainWindow.h"
#include "QtEngineHost.h"

LibraryNameDialog::LibraryNameDialog(MainWindow& main)
    : ui(std::make_unique<Ui::LibraryNameDialog>()), main_(main)
{
    ui->setupUi(this);
    // The window flag is set after setupUi and before the fixed size is taken.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // The dialog is locked to the size the form gave it.
    setFixedSize(size());
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Lib_SaveLibrary(); });
    connect(ui->Edit17, &QLineEdit::returnPressed, this, [this] { Lib_SaveLibrary(); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Lib_CancelAction(); });
    // The dialog registers itself with the library tab once it is built.
    main_.libraryTab().SetNameDialog(this);
}

LibraryNameDialog::~LibraryNameDialog() = default;

void LibraryNameDialog::ShowEmpty()
{
    ui->Edit17->clear();
    // The move puts the dialog's centre on the main window's frame centre.
    move(main_.frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    ui->Edit17->setFocus();
}

std::string LibraryNameDialog::LibraryName() const
{
    return ui->Edit17->text().toStdString();
}

void LibraryNameDialog::SetLibraryName(const std::string& name)
{
    ui->Edit17->setText(QString::fromStdString(name));
}

void LibraryNameDialog::Lib_SaveLibrary()
{
    // An empty name keeps the dialog open with a warning, and nothing is saved.
    if (ui->Edit17->text().isEmpty()) {
        main_.host().Warning("No name chosen");
        return;
    }
    Engine& engine = main_.engine();
    // NewLibraryFolder is taken from the folder browser before SaveLibrary runs. The dialog is
    // hidden first, so it is no longer on screen during the save.
    engine.NewLibraryFolder = main_.folderBrowser().Folder();
    hide();
    engine.SaveLibrary();
}

void LibraryNameDialog::Lib_CancelAction()
{
    hide();
}
