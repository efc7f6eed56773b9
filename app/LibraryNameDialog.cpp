// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryNameDialog.h"
#include "ui_LibraryNameDialog.h"

#include "Engine.h"
#include "FolderBrowser.h"
#include "LibraryTab.h"
#include "MainWindow.h"
#include "QtEngineHost.h"

TForm5::TForm5(TForm1& main) : ui(std::make_unique<Ui::TForm5>()), main_(main)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(size());
    connect(ui->Button1, &QPushButton::clicked, this, [this] { Lib_SaveLibrary(); });
    connect(ui->Edit17, &QLineEdit::returnPressed, this, [this] { Lib_SaveLibrary(); });
    connect(ui->Button2, &QPushButton::clicked, this, [this] { Lib_CancelAction(); });
    main_.libraryTab().SetNameDialog(this);
}

TForm5::~TForm5() = default;

void TForm5::ShowEmpty()
{
    ui->Edit17->clear();
    move(main_.frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    ui->Edit17->setFocus();
}

std::string TForm5::LibraryName() const
{
    return ui->Edit17->text().toStdString();
}

void TForm5::SetLibraryName(const std::string& name)
{
    ui->Edit17->setText(QString::fromStdString(name));
}

void TForm5::Lib_SaveLibrary()
{
    if (ui->Edit17->text().isEmpty()) {
        main_.host().Warning("No name chosen");
        return;
    }
    Engine& engine = main_.engine();
    engine.NewLibraryFolder = main_.folderBrowser().Folder();
    hide();
    engine.SaveLibrary();
}

void TForm5::Lib_CancelAction()
{
    hide();
}
