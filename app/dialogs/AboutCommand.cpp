// SPDX-License-Identifier: GPL-3.0-or-later
// The About command and the version it shows.
#include "mainwindow/MainWindow.h"
#include "ui_About.h"

#include "ProgramVersion.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/VersionText.h"

// Does nothing when the file version gives no short version. Otherwise it keeps the short version
// in VersionText and, when the About window exists, shows it there after the program's name.
void MainWindow::ExtractVersion()
{
    const std::optional<std::string> version = ShortVersion(kProgramFileVersion);
    if (!version)
        return;
    VersionText = *version;
    if (aboutWindow_)
        aboutWindow_->ui->AboutVersion->setText(QString::fromStdString("Quorvex " + VersionText));
}

void MainWindow::ShowAbout()
{
    ExtractVersion();
    if (aboutWindow_)
        aboutWindow_->show();
}
