// SPDX-License-Identifier: GPL-3.0-or-later
// The "Mixer " page: its buttons, history lists, gauges and radio groups drive the
// engine's photo mixer.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "RasterRangeBars.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

void TForm1::ConnectMixer()
{
    Engine& e = *engine_;
    for (const auto& [button, sender] : {std::pair{ui->SpeedButton9, MixSender::LeftButton},
                                         {ui->SpeedButton10, MixSender::RightButton}})
        connect(button, &QPushButton::clicked, this, [&e, sender] { e.MixFileRead(sender); });
    // Only a user's choice loads a picture; lists set from code stay quiet.
    for (const auto& [list, sender] :
         {std::pair{ui->ComboBox9, MixSender::LeftList}, {ui->ComboBox10, MixSender::RightList}})
        connect(list, &QComboBox::activated, this, [&e, sender] { e.MixFileRead(sender); });
    for (TGaugeBar* gauge : {ui->GaugeBar7, ui->GaugeBar8})
        gauge->OnMouseUp = [&e](QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
            e.MixPreview();
        };
    for (const char* group : {"RadioGroup2", "RadioGroup3"})
        for (auto* button : findChild<QWidget*>(group)->findChildren<QRadioButton*>())
            connect(button, &QRadioButton::toggled, this, [&e](bool on) {
                if (on)
                    e.MixTypeChange();
            });
    connect(ui->BitBtn2, &QPushButton::clicked, this, [&e] { e.CreateMix(); });
}
