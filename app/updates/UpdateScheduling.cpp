// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's clock and the update checks it and the About window start.
#include "mainwindow/MainWindow.h"
#include "ui_About.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "IniFile.h"
#include "NumberText.h"
#include "ProgramVersion.h"
#include "WebUpdater.h"
#include "dialogs/AboutWindow.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/QtEngineHost.h"
#include "updates/QtUpdaterHost.h"
#include "updates/UpdateSchedule.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

/// The last check's date and the days to the next one in the About window.
void ShowUpdateDates(AboutWindow& about, const UpdateDecision& decision)
{
    about.LastUpdateDate = decision.lastUpdate;
    about.ui->LastUpdate->setText(Q("Last update: " + decision.lastUpdate));
    about.ui->NextUpdate->setText(QString("Next check in %1 days").arg(decision.daysToNext));
}

/// The updater's settings that the main window gives it.
void SetMainWindowProperties(TWebUpdater& updater)
{
    updater.About = "Web updater of the Quorvex developers";
    updater.AbortMessage = "Aborted! (User request).";
    updater.AppCurrentVer = 5.023;
    updater.ApplicationName = "Quorvex 5";
    updater.Author = "Mira Kovens";
    updater.BackupFolder = "Updates/";
    updater.Caption = "Updating the application... Please wait.";
    updater.Company = "Quorvex Software";
    updater.LogAddTime = true;
    updater.LogFileName = "Updater.txt";
    updater.MailErrorReport = false;
    updater.ShowPersonalDetails = false;
    updater.ShowUpdateFilesList = true;
    updater.SuccessMessageText = "Update is done.";
    updater.UpdatesFolder = "Updates/";
    updater.WebInfoFileName = "QuorvexUpdate.xml";
    updater.WebURL = "https://www.quorvex.example/Updates";
}

/// The updater's pauses for input are those of `work` while this lives.
class PausesThrough {
  public:
    PausesThrough(QtUpdaterHost& host, const Engine::BusyWork& work) : host_(host)
    {
        host_.PauseThrough(&work);
    }
    ~PausesThrough() { host_.PauseThrough(nullptr); }
    PausesThrough(const PausesThrough&) = delete;
    PausesThrough& operator=(const PausesThrough&) = delete;

  private:
    QtUpdaterHost& host_;
};

} // namespace

void MainWindow::MakeWebUpdater()
{
    // The program file is looked for in the program folder, where the updater keeps
    // its log, its downloads and its backups.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    updaterHost_ = std::make_unique<QtUpdaterHost>(*this);
    webUpdater_ = std::make_unique<TWebUpdater>(
        *updaterHost_,
        UpdaterProgram{ProgramFolder + "/" + program.toStdString(), kProgramVersion});
    SetMainWindowProperties(*webUpdater_);
}

void MainWindow::ShowDateTime()
{
    ui->Clock->setText(QLocale(QLocale::English)
                           .toString(QDateTime::currentDateTime(), "  d MMMM yyyy   hh:mm:ss"));
    Engine& e = *engine_;
    if (const std::optional<double> seconds = e.RenderSeconds())
        ui->RenderTime->setText(Q("Render time: " + FormatFixed(*seconds, 3, 0) + " sec"));
    if (e.EngineBusy)
        ShowRAM();
    if (!UpdaterStarted && UpdateArmed)
        Updater(UpdateSender::Timer1);
}

void MainWindow::ArmUpdater(AboutWindow& about)
{
    aboutWindow_ = &about;
    UpdateArmed = true;
}

void MainWindow::Updater(UpdateSender sender)
{
    // No check starts inside other work: the clock tries again at its next tick.
    if (engine_->EngineBusy)
        return;
    // Nor while a window of the program waits for the user: the check would pump inside
    // that wait. The clock's tick is made again at the next one; a click waits for the end
    // of the wait, as the window's handlers do.
    const Engine::BusyWork busy(*engine_);
    if (busy.Refused()) {
        if (sender == UpdateSender::CheckForUpdateNow)
            busyGate_->WhenIdle([this] { Updater(UpdateSender::CheckForUpdateNow); });
        return;
    }
    // Set first: the clock keeps ticking while the updater pumps messages.
    UpdaterStarted = true;
    AboutWindow* about = aboutWindow_;
    if (!about)
        return;
    const bool automatic = about->ui->CheckForUpdates->isChecked();
    const UpdateDecision decision =
        DecideUpdate(about->LastUpdateDate, about->UpdateIntervalDays, automatic,
                     sender == UpdateSender::CheckForUpdateNow, QDateTime::currentDateTime());
    ShowUpdateDates(*about, decision);
    if (!decision.check || !webUpdater_)
        return;
    webUpdater_->AbortMessage = "Update was cancelled by the user.\r\nNo files were downloaded";
    webUpdater_->SuccessMessageText =
        "Update files were successfully saved\r\nin directory ../Quorvex/Updates";
    // "Check for update now" waits while a check runs, whoever started it.
    const bool wasEnabled = about->ui->CheckForUpdateNow->isEnabled();
    about->ui->CheckForUpdateNow->setEnabled(false);
    about->ui->CancelUpdateCheck->setEnabled(true);
    // The check pumps messages inside its downloads through its busy work, which only
    // its own "Cancel" and the main window's close stop.
    {
        const PausesThrough pauses(*updaterHost_, busy);
        webUpdater_->CheckForUpdates();
    }
    if (aboutWindow_) {
        aboutWindow_->ui->CheckForUpdateNow->setEnabled(wasEnabled);
        aboutWindow_->ui->CancelUpdateCheck->setEnabled(false);
    }
    // A run that asks for a restart ends the program only once this handler has
    // returned, so the date is saved in any case.
    const std::string today = UpdateDateText(QDate::currentDate());
    IniFile settings(engine_->SettingsFile);
    if (!settings.WriteString("Extras", "Updated", today))
        host_->Warning("Unable to write to " + settings.Path());
    if (aboutWindow_)
        ShowUpdateDates(*aboutWindow_, DecideUpdate(today, aboutWindow_->UpdateIntervalDays,
                                                    automatic, false,
                                                    QDateTime::currentDateTime()));
}
