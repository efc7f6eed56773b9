// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutWindow.h"
#include "ui_About.h"

#include "Engine.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "QtEngineHost.h"
#include "UpdateSchedule.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

constexpr const char* kWebPage = "http://www.quorvex.example/";

} // namespace

TForm4::TForm4(TForm1& main) : ui(std::make_unique<Ui::TForm4>()), main_(main)
{
    ui->setupUi(this);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, [this] { SetUpdate(); });
    for (QRadioButton* button : ui->RadioGroup1->findChildren<QRadioButton*>())
        connect(button, &QRadioButton::clicked, this, [this] { SetUpdate(); });
    connect(ui->UpdateBtn, &QPushButton::clicked, this, [this] { UpdateQuorvex(); });
    connect(ui->Label69, &QLabel::linkActivated, this, [this] { ZEQHyperLink(); });
}

TForm4::~TForm4() = default;

void TForm4::FormCreate()
{
    const IniFile settings(main_.engine().SettingsFile);
    const UpdateSettings read =
        NormalizedUpdateSettings(settings.ReadInteger("Settings", "AutomaticUpdate", 1),
                                 settings.ReadInteger("Settings", "UpdateInterval", 0));
    LastUpdateDate = settings.ReadString("Extras", "Updated", "");
    // Controls changed from what the window showed are saved, as a click saves them;
    // so an interval out of range is put right in the file too.
    const bool changed =
        TimingIndex() != read.interval || ui->CheckBox1->isChecked() != read.automatic;
    ui->CheckBox1->setChecked(read.automatic);
    SetTimingIndex(read.interval);
    if (changed)
        SetUpdate();
    UpdateIntervalDays = IntervalDays(read.interval);
    main_.ArmUpdater(*this);
}

void TForm4::SetUpdate()
{
    IniFile settings(main_.engine().SettingsFile);
    if (!settings.WriteInteger("Settings", "AutomaticUpdate", ui->CheckBox1->isChecked() ? 1 : 0) ||
        !settings.WriteInteger("Settings", "UpdateInterval", TimingIndex()))
        main_.host().Warning("Unable to write to " + settings.Path());
}

void TForm4::UpdateQuorvex()
{
    // Disabled while the check runs, so that a click while it pumps messages cannot
    // start another; afterwards the user may ask again.
    ui->UpdateBtn->setEnabled(false);
    main_.Updater(UpdateSender::UpdateBtn);
    ui->UpdateBtn->setEnabled(true);
}

void TForm4::ZEQHyperLink()
{
    QDesktopServices::openUrl(QUrl(kWebPage));
}

int TForm4::TimingIndex() const
{
    for (int i = 0;; ++i) {
        const auto* button = findChild<QRadioButton*>(QString("RadioGroup1_%1").arg(i));
        if (!button)
            return 0;
        if (button->isChecked())
            return i;
    }
}

void TForm4::SetTimingIndex(int index)
{
    if (auto* button = findChild<QRadioButton*>(QString("RadioGroup1_%1").arg(index)))
        button->setChecked(true);
}
