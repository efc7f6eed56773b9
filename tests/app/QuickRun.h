// SPDX-License-Identifier: GPL-3.0-or-later
// A program folder and window options for a quick whole run from the window.
#pragma once

#include "MainWindow.h"
#include "PortableFolder.h"
#include "TestPictures.h"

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

/// Chooses, through the widgets, small cells on a small print at a low density, the
/// result folder "Results" of `folder`, "Autosave" and CheckBox7: a quick run that
/// saves its result.
inline void ChooseQuickRunOptions(TForm1& form, const PortableFolder& folder)
{
    for (const char* combo : {"ComboBox3", "ComboBox4", "ComboBox5"})
        form.findChild<QComboBox*>(combo)->setCurrentIndex(0);
    form.findChild<QLineEdit*>("Edit2")->setText(QString::fromStdString(folder.Path("Results")));
    form.findChild<QCheckBox*>("CheckBox27")->click();
    form.findChild<QCheckBox*>("CheckBox7")->click();
}
