// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AboutWindow.h"
#include "ui_About.h"

#include "Engine.h"
#include "IniFile.h"
#include "WebUpdater.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/QtEngineHost.h"
#include "updates/UpdateSchedule.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

constexpr const char* kWebPage = "http://www.quorvex.example/";

} // namespace

// The check box and every UpdateTiming radio button save through SetUpdate on click. The main
// window's busy gate admits Cancel as a cancel button, and Cancel stops the updater only when one
// exists.
AboutWindow::AboutWindow(MainWindow& main) : ui(std::make_unique<Ui::AboutWindow>()), main_(main)
{
    ui->setupUi(this);
    connect(ui->CheckForUpdates, &QCheckBox::clicked, this, [this] { SetUpdate(); });
    for (QRadioButton* button : ui->UpdateTiming->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, [this] { SetUpdate(); });
    connect(ui->CheckForUpdateNow, &QPushButton::clicked, this, [this] { UpdateQuorvex(); });
    main_.busyGate().AdmitAsCancel(*ui->CancelUpdateCheck);
    connect(ui->CancelUpdateCheck, &QPushButton::clicked, this, [this] {
        if (TWebUpdater* updater = main_.WebUpdater())
            updater->Stop();
    });
    connect(ui->WebsiteLink, &QLabel::linkActivated, this, [this] { ZEQHyperLink(); });
}

AboutWindow::~AboutWindow() = default;

void AboutWindow::FormCreate()
{
    // Missing keys read as automatic updates on with interval 0.
    const IniFile settings(main_.engine().SettingsFile);
    const UpdateSettings read =
        NormalizedUpdateSettings(settings.ReadInteger("Settings", "AutomaticUpdate", 1),
                                 settings.ReadInteger("Settings", "UpdateInterval", 0));
    LastUpdateDate = settings.ReadString("Extras", "Updated", "");
    // Controls changed from what the window showed are saved, as a click saves them;
    // so an interval out of range is put right in the file too.
    const bool changed =
        TimingIndex() != read.interval || ui->CheckForUpdates->isChecked() != read.automatic;
    ui->CheckForUpdates->setChecked(read.automatic);
    SetTimingIndex(read.interval);
    if (changed)
        SetUpdate();
    UpdateIntervalDays = IntervalDays(read.interval);
    // The check is armed last, once LastUpdateDate and UpdateIntervalDays hold the file's values.
    main_.ArmUpdater(*this);
}

// Writes both keys, storing the check box as 1 or 0. When the first write fails the second is
// skipped, and any failure gives one warning naming the file.
void AboutWindow::SetUpdate()
{
    IniFile settings(main_.engine().SettingsFile);
    if (!settings.WriteInteger("Settings", "AutomaticUpdate",
                               ui->CheckForUpdates->isChecked() ? 1 : 0) ||
        !settings.WriteInteger("Settings", "UpdateInterval", TimingIndex()))
        main_.host().Warning("Unable to write to " + settings.Path());
}

void AboutWindow::UpdateQuorvex()
{
    // Disabled while the check runs, so that a click while it pumps messages cannot
    // start another; afterwards the user may ask again.
    ui->CheckForUpdateNow->setEnabled(false);
    main_.Updater(UpdateSender::CheckForUpdateNow);
    ui->CheckForUpdateNow->setEnabled(true);
}

void AboutWindow::ZEQHyperLink()
{
    QDesktopServices::openUrl(QUrl(kWebPage));
}

// Walks the buttons named UpdateTiming_0, UpdateTiming_1 and so on, returning the index of the
// first one checked. The first missing name returns 0, so when no button is checked the first
// interval is reported.
int AboutWindow::TimingIndex() const
{
    for (int i = 0;; ++i) {
        const auto* button = findChild<QRadioButton*>(QString("UpdateTiming_%1").arg(i));
        if (!button)
            return 0;
        if (button->isChecked())
            return i;
    }
}

// An index with no button of that name leaves the selection unchanged.
void AboutWindow::SetTimingIndex(int index)
{
    if (auto* button = findChild<QRadioButton*>(QString("UpdateTiming_%1").arg(index)))
        button->setChecked(true);
}
