// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryRenameDialog.h"
#include "ui_LibraryRenameDialog.h"

LibraryRenameDialog::LibraryRenameDialog() : ui(std::make_unique<Ui::LibraryRenameDialog>())
{
    ui->setupUi(this);
    connect(ui->BitBtn1, &QAbstractButton::clicked, this, [this] { Accept(); });
    connect(ui->BitBtn2, &QAbstractButton::clicked, this, [this] { Cancel(); });
}

LibraryRenameDialog::~LibraryRenameDialog() = default;

void LibraryRenameDialog::Open(const std::string& oldName, RenameLibrary rename)
{
    // The callback is replaced on every Open and kept until the next one.
    rename_ = std::move(rename);
    ui->Edit1->setText(QString::fromStdString(oldName));
    show();
    raise();
    ui->Edit2->setFocus();
}

void LibraryRenameDialog::Accept()
{
    // With no callback, Accept simply hides the dialog. Otherwise the dialog stays open when the
    // callback returns false, so the new name in Edit2 can be corrected.
    if (!rename_ || rename_(ui->Edit1->text().toStdString(), ui->Edit2->text().toStdString()))
        hide();
}

void LibraryRenameDialog::Cancel()
{
    // Edit2 is cleared so a later Open starts without the old new name; Edit1 is refilled by Open
    // itself.
    ui->Edit2->clear();
    hide();
}
