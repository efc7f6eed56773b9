// SPDX-License-Identifier: GPL-3.0-or-later
// The "Mixer " page: its buttons, history lists, gauges and radio groups drive the
// engine's photo mixer.
#include "mainwindow/MainWindow.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "RasterRangeBars.h"
#include "mainwindow/BusyGate.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

void MainWindow::ConnectMixer()
{
    Engine& e = *engine_;
    BusyGate& gate = *busyGate_;
    for (const auto& [button, sender] : {std::pair{ui->MixLeftOpen, MixSender::LeftButton},
                                         {ui->MixRightOpen, MixSender::RightButton}})
        connect(button, &QPushButton::clicked, this,
                gate.Deferred([&e, sender = sender] { e.MixFileRead(sender); }));
    // Only a user's choice loads a picture; lists set from code stay quiet.
    for (const auto& [list, sender] : {std::pair{ui->MixLeftFile, MixSender::LeftList},
                                       {ui->MixRightFile, MixSender::RightList}})
        connect(list, &QComboBox::activated, this,
                gate.Deferred([&e, sender = sender] { e.MixFileRead(sender); }));
    for (TGaugeBar* gauge : {ui->MixDivisions, ui->MixRatio})
        gauge->OnMouseUp = gate.Deferred([&e] { e.MixPreview(); });
    for (QWidget* group : {ui->MixShape, ui->MixType})
        for (auto* button : group->findChildren<QRadioButton*>())
            connect(button, &QRadioButton::toggled, this, gate.Deferred([&e](bool on) {
                if (on)
                    e.MixTypeChange();
            }));
    connect(ui->Mix, &QPushButton::clicked, this, gate.Deferred([&e] { e.CreateMix(); }));
}
