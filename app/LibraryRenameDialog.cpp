// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryRenameDialog.h"
#include "ui_LibraryRenameDialog.h"

TForm9::TForm9() : ui(std::make_unique<Ui::TForm9>())
{
    ui->setupUi(this);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, [this] { Accept(); });
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, [this] { Cancel(); });
}

TForm9::~TForm9() = default;

void TForm9::Open(const std::string& oldName, RenameLibrary rename)
{
    rename_ = std::move(rename);
    ui->Edit1->setText(QString::fromStdString(oldName));
    show();
    raise();
    ui->Edit2->setFocus();
}

void TForm9::Accept()
{
    if (!rename_ || rename_(ui->Edit1->text().toStdString(), ui->Edit2->text().toStdString()))
        hide();
}

void TForm9::Cancel()
{
    ui->Edit2->clear();
    hide();
}
