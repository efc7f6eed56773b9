// SPDX-License-Identifier: GPL-3.0-or-later
// The time estimates the window shows after a run has taught them.
#include "ControlWidgets.h"
#include "Engine.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "mainwindow/StartUp.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RunTimeLabels, AfterASplitRunTheEstimatesShowWhatTheRunTaught)
{
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    AddColourLibraryAndSource(folder);
    StartUpResult started = StartUpResult::Ended;
    ProgramWindows windows = CreateProgramWindows(folder.Paths(), started);
    ASSERT_EQ(started, StartUpResult::Ready);
    MainWindow& form = *windows.main;
    Engine& engine = form.engine();
    ChooseQuickRunOptions(form, folder);
    // Saves recorded on a far slower machine: this one saves the parts in a moment.
    engine.SaveTimes = TimeModel::FromText("1:100;2:200");
    engine.SplitLimitMegabytes = 1;
    QComboBox& density = *Widget<QComboBox>(form, Control::Density);
    density.setCurrentIndex(6); // 200 dpi: a few MB, several parts
    const QLabel& jpegTime = *Widget<QLabel>(form, Control::JpegTimeEstimate);
    const std::string before = jpegTime.text().toStdString();
    ASSERT_TRUE(before.ends_with("minutes")) << before;

    Widget<QPushButton>(form, Control::Create)->click();
    ASSERT_GE(engine.PartCount, 2);
    const std::string after = jpegTime.text().toStdString();
    EXPECT_NE(after, before) << "the run's own save was learned";
    // What the sizes, computed afresh, show.
    density.setCurrentIndex(5);
    density.setCurrentIndex(6);
    EXPECT_EQ(jpegTime.text().toStdString(), after);
}

} // namespace
