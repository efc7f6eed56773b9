// SPDX-License-Identifier: GPL-3.0-or-later
// The time estimates the window shows after a run has taught them.
#include "ControlWidgets.h"
#include "Engine.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "mainwindow/StartUp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The program's windows on a colour library and source, set for a quick run.
struct RunTimeLabels : ::testing::Test {
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        StartUpResult started = StartUpResult::Ended;
        windows = CreateProgramWindows(folder.Paths(), started);
        ASSERT_EQ(started, StartUpResult::Ready);
        ChooseQuickRunOptions(*windows.main, folder);
    }
    PortableFolder folder;
    MessageBoxAnswerer answerer;
    ProgramWindows windows;
};

TEST_F(RunTimeLabels, AfterASplitRunTheEstimatesShowWhatTheRunTaught)
{
    MainWindow& form = *windows.main;
    Engine& engine = form.engine();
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

// The "Split" box shows the parts the next run makes under the Settings page's split
// limit, and the estimate follows the limit and every option that blends or blurs.
TEST_F(RunTimeLabels, SplitAndTheEstimateFollowTheSplitLimitAndTheBlendOptions)
{
    MainWindow& form = *windows.main;
    Engine& engine = form.engine();
    Widget<QComboBox>(form, Control::Density)->setCurrentIndex(6); // 200 dpi: a few MB
    ASSERT_GE(engine.ResultMegabytes, 2);
    const QCheckBox& split = *Widget<QCheckBox>(form, Control::Split);
    const QLabel& estimate = *Widget<QLabel>(form, Control::RenderTime);
    const auto setLimit = [&](const char* megabytes) {
        Widget<QLineEdit>(form, Control::SplitSizeMegabytes)->setText(megabytes);
    };
    const auto uncheck = [&](Control control) {
        if (auto* box = Widget<QCheckBox>(form, control); box->isChecked())
            box->click();
    };
    Widget<QCheckBox>(form, Control::SplitSizeLimit)->click();
    ASSERT_TRUE(Widget<QCheckBox>(form, Control::SplitSizeLimit)->isChecked());
    setLimit("1");
    const std::string splitText = split.text().toStdString();
    ASSERT_TRUE(split.isChecked());
    ASSERT_TRUE(splitText.starts_with("Split ")) << splitText;
    Widget<QPushButton>(form, Control::Create)->click();
    EXPECT_EQ(splitText, "Split " + std::to_string(engine.PartCount)) << "the run's own parts";

    // Every save takes 10 s and every megapixel blended 100 s, a blur pass as long: a
    // change of the parts or of a blend option changes the estimate by minutes.
    engine.SaveTimes = TimeModel::FromText("1:10;2:10");
    engine.BlendTimes = TimeModel::FromText("1:100", TimeModel::Costs::Growing);
    engine.BlurTimes = TimeModel::FromText("1:100", TimeModel::Costs::Growing);
    for (const Control option : {Control::Blend, Control::UseAsAlpha, Control::AlwaysBlur})
        uncheck(option);
    setLimit("1");
    const std::string inParts = estimate.text().toStdString();
    setLimit("1000");
    EXPECT_EQ(split.text(), "Split");
    EXPECT_FALSE(split.isChecked());
    const std::string whole = estimate.text().toStdString();
    EXPECT_NE(whole, inParts) << "one save instead of several";
    setLimit("1");
    EXPECT_EQ(split.text().toStdString(), splitText);
    EXPECT_EQ(estimate.text().toStdString(), inParts);
    setLimit("1000");

    // Each option that blends or blurs changes the estimate when it is changed.
    std::vector<std::string> seen{whole};
    const auto expectNew = [&](const char* what) {
        const std::string now = estimate.text().toStdString();
        EXPECT_EQ(std::find(seen.begin(), seen.end(), now), seen.end()) << what << ": " << now;
        seen.push_back(now);
    };
    Widget<QCheckBox>(form, Control::Blend)->click();
    expectNew("Blend");
    Widget<QCheckBox>(form, Control::AlwaysBlur)->click();
    expectNew("Always blur");
    form.SetPosition(Control::BlurAmount, form.Position(Control::BlurAmount) + 10);
    expectNew("blur amount");
    Widget<QCheckBox>(form, Control::Blend)->click();
    EXPECT_EQ(estimate.text().toStdString(), whole) << "no blend, no blur";
    Widget<QCheckBox>(form, Control::UseAsAlpha)->click();
    EXPECT_EQ(estimate.text().toStdString(), seen.back()) << "Use as Alpha blends as Blend does";
}

} // namespace
