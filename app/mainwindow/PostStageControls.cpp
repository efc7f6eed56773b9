// SPDX-License-Identifier: GPL-3.0-or-later
// The "Pre-Processing" and "Post-Processing" pages: the step controls, the strength
// gauges, the post actions and both "Reset" buttons drive the engine's filters.
#include "mainwindow/MainWindow.h"
#include "ui_MainWindow.h"

#include "Engine.h"
#include "RasterRangeBars.h"
#include "mainwindow/BusyGate.h"
#include "mainwindow/OptionHandlers.h"

#include <QPushButton>
#include <QSpinBox>

// Binds the three post actions, the nine step spinners, the seven strength gauges and both reset
// buttons to the engine. Each goes through the gate's `Deferred` wrapper. The engine and the gate
// are captured by reference, so both must outlive the window's connections.
void MainWindow::ConnectPostStage()
{
    Engine& e = *engine_;
    BusyGate& gate = *busyGate_;
    // The init-capture `action = action` copies each enum value into its lambda. The lambda then
    // no longer refers to the loop's temporary list, which is gone once the loop ends.
    for (const auto& [button, action] : {std::pair{ui->PostAntiAlias, PostAction::AntiAlias},
                                         {ui->PostReblend, PostAction::Reblend},
                                         {ui->PostRecolorize, PostAction::Recolorize}})
        connect(button, &QPushButton::clicked, this,
                gate.Deferred([&e, action = action] { e.PostEnhancement(action); }));
    // Each click of a stepper arrow is one step, up or down from its last position.
    for (const auto& [stepper, step] : {std::pair{ui->PostLightenStep, FilterStep::PostLighten},
                                        {ui->PostSaturationStep, FilterStep::PostSaturation},
                                        {ui->PostContrastStep, FilterStep::PostContrast},
                                        {ui->PostSharpenStep, FilterStep::PostSharpen},
                                        {ui->PreLightenStep, FilterStep::PreLighten},
                                        {ui->PreSaturationStep, FilterStep::PreSaturation},
                                        {ui->PreContrastStep, FilterStep::PreContrast}})
        connect(stepper, &QSpinBox::valueChanged, this,
                gate.Deferred([&e, step = step](int position) { e.FiltersMouse(step, position); }));
    // The shadow steppers move the cell effect's shadow; its preview follows.
    for (const auto& [stepper, step] :
         {std::pair{ui->ShadowXStep, FilterStep::ShadowX}, {ui->ShadowYStep, FilterStep::ShadowY}})
        connect(stepper, &QSpinBox::valueChanged, this,
                gate.Deferred([this, &e, step = step](int position) {
                    // The engine takes the new shadow offset first, so that `UpdateFX` draws the
                    // preview from the updated value.
                    e.FiltersMouse(step, position);
                    optionHandlers().UpdateFX();
                }));
    // The gauges use an `OnChange` member, not a Qt signal. Assigning it replaces any callback set
    // earlier, and each gauge reports its own strength to `ShowFilterValues`.
    for (const auto& [gauge, strength] : {std::pair{ui->PostSharpen, StrengthGauge::PostSharpen},
                                          {ui->PostContrast, StrengthGauge::PostContrast},
                                          {ui->PostLighten, StrengthGauge::PostLighten},
                                          {ui->PostSaturation, StrengthGauge::PostSaturation},
                                          {ui->PreContrast, StrengthGauge::PreContrast},
                                          {ui->PreLighten, StrengthGauge::PreLighten},
                                          {ui->PreSaturation, StrengthGauge::PreSaturation}})
        gauge->OnChange =
            gate.Deferred([&e, strength = strength] { e.ShowFilterValues(strength); });
    // The reset buttons only call the engine. Any controls showing the reset values are changed by
    // the engine through its host.
    connect(ui->PrefilterReset, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.ResetPrefilters(); }));
    connect(ui->PostReset, &QPushButton::clicked, this,
            gate.Deferred([&e] { e.ResetPostProcesses(); }));
}
