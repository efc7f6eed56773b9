// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/LibraryRenameDialog.h"
#include "ui_LibraryRenameDialog.h"

#include "PathText.h"
#include "mainwindow/OwnedWindows.h"

// Builds the rename window, keeps it above its owner when one is given, and ties Save to Accept
// and Cancel to Cancel. Open stores the callback and shows the old name. Accept passes both texts
// to the callback and hides the window only on true, or when no callback was set, so a refused
// rename leaves the window open.
LibraryRenameDialog::LibraryRenameDialog(QWidget* owner)
    : ui(std::make_unique<Ui::LibraryRenameDialog>())
{
    ui->setupUi(this);
    if (owner != nullptr)
        KeepAbove(*this, *owner);
    connect(ui->Save, &QAbstractButton::clicked, this, [this] { Accept(); });
    connect(ui->Cancel, &QAbstractButton::clicked, this, [this] { Cancel(); });
}

LibraryRenameDialog::~LibraryRenameDialog() = default;

void LibraryRenameDialog::Open(const std::string& oldName, RenameLibrary rename)
{
    rename_ = std::move(rename);
    ui->OldLibraryName->setText(TextOfBytes(oldName));
    show();
    raise();
    ui->NewLibraryName->setFocus();
}

void LibraryRenameDialog::Accept()
{
    if (!rename_ ||
        rename_(BytesOfText(ui->OldLibraryName->text()), BytesOfText(ui->NewLibraryName->text())))
        hide();
}

void LibraryRenameDialog::Cancel()
{
    ui->NewLibraryName->clear();
    hide();
}
