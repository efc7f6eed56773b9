// SPDX-License-Identifier: GPL-3.0-or-later
// A program folder and window options for a quick whole run from the window.
#pragma once

#include "ControlWidgets.h"
#include "PortableFolder.h"
#include "TestPictures.h"
#include "mainwindow/MainWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

/// Registers a library of six plain colours and a 96 x 64 noise source "source.bmp".
inline void AddColourLibraryAndSource(PortableFolder& folder)
{
    folder.AddLibrary("Colours", {{220, 30, 30},
                                  {30, 220, 30},
                                  {30, 30, 220},
                                  {220, 220, 30},
                                  {30, 220, 220},
                                  {128, 128, 128}});
    folder.AddSource("source.bmp", MakeNoise(96, 64));
}

/// Sets the manual split limit of the settings file to 1 MB, so that a result of a few
/// MB is made in several parts (the memory figures cannot change the limit then).
inline void SplitAtOneMegabyte(PortableFolder& folder)
{
    IniFile settings = folder.Settings();
    settings.WriteInteger("Settings", "ManualSplit", 1);
    settings.WriteInteger("Settings", "ManualSplitSize", 1);
}

/// Chooses, through the widgets, small cells on a small print at a low density, the
/// result folder "Results" of `folder`, "Autosave" and `DifferentSaveLocation`: a quick run that
/// saves its result.
inline void ChooseQuickRunOptions(MainWindow& form, const PortableFolder& folder)
{
    for (const Control combo : {Control::CellSize, Control::PrintSize, Control::Density})
        Widget<QComboBox>(form, combo)->setCurrentIndex(0);
    Widget<QLineEdit>(form, Control::SaveLocation)
        ->setText(QString::fromStdString(folder.Path("Results")));
    Widget<QCheckBox>(form, Control::Autosave)->click();
    Widget<QCheckBox>(form, Control::DifferentSaveLocation)->click();
}
