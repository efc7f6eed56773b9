// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/DefaultDirectoryDialog.h"
#include "ui_DefaultDirectoryDialog.h"

#include "mainwindow/FolderBrowser.h"

DefaultDirectoryDialog::DefaultDirectoryDialog(QWidget* mainWindow)
    : ui(std::make_unique<Ui::DefaultDirectoryDialog>()), mainWindow_(mainWindow)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    browser_ = new FolderBrowser(*ui->Drive, *ui->FolderTree, nullptr, this);
    // A folder change in the tree and a double click both refresh FolderPath through ChooseDir, so
    // the edit follows the tree.
    connect(browser_, &FolderBrowser::FolderChanged, this, [this] { ChooseDir(); });
    connect(ui->FolderTree, &QAbstractItemView::doubleClicked, this, [this] { ChooseDir(); });
    connect(ui->Accept, &QAbstractButton::clicked, this, [this] { AcceptDir(); });
    connect(ui->Cancel, &QAbstractButton::clicked, this, [this] { CancelDir(); });
}

DefaultDirectoryDialog::~DefaultDirectoryDialog() = default;

void DefaultDirectoryDialog::Open(const std::string& caption, const std::string& folder,
                                  AcceptFolder accept)
{
    // Each Open replaces the callback, so Accept runs only the one given last.
    accept_ = std::move(accept);
    setWindowTitle(QString::fromStdString(caption));
    browser_->SetFolder(folder);
    // The edit shows what "Accept" takes, also when the tree was already on the folder.
    ChooseDir();
    // Places the dialog's centre on the main window's centre: a main centre of (500,400) and a
    // dialog rect centre of (150,100) give a top-left of (350,300).
    if (mainWindow_)
        move(mainWindow_->geometry().center() - rect().center());
    show();
    raise();
}

std::string DefaultDirectoryDialog::ChosenFolder() const
{
    return browser_->Folder();
}

void DefaultDirectoryDialog::ChooseDir()
{
    ui->FolderPath->setText(QString::fromStdString(ChosenFolder()));
}

void DefaultDirectoryDialog::AcceptDir()
{
    // With no callback the window just hides; a callback that returns false keeps it open so the
    // user can pick again.
    if (!accept_ || accept_(ChosenFolder()))
        hide();
}

void DefaultDirectoryDialog::CancelDir()
{
    hide();
}
