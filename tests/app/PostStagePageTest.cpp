// SPDX-License-Identifier: GPL-3.0-or-later
// The "Pre-Processing" and "Post-Processing" pages after a run made from the window:
// each button, stepper and strength gauge reaches the engine.
#include "ControlWidgets.h"
#include "Engine.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "RasterRangeBars.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class PostStagePage : public ::testing::Test {
  protected:
    // Runs a whole quick run from the window, so that every test starts with a result whose
    // post-processed copy still equals it.
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
        Widget<QPushButton>(form, Control::Create)->click();
        ASSERT_FALSE(engine().ResultBitmap.IsEmpty());
        ASSERT_EQ(engine().PostResult, engine().ResultBitmap);
    }

    Engine& engine() { return form.engine(); }
    // Searches the whole run log, not only its last line, because a reset may log further lines
    // after its own.
    bool Logged(const std::string& line)
    {
        const std::vector<std::string>& log = form.engine().RunLog;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // QSpinBox::stepBy steps as an arrow click does; a negative count steps down.
    void Step(Control stepper, int steps) { Widget<QSpinBox>(form, stepper)->stepBy(steps); }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
};

} // namespace

TEST_F(PostStagePage, PostActionsChangeThePostResultAndLogThemselves)
{
    EXPECT_TRUE(Widget<QGroupBox>(form, Control::PostActions)->isEnabled());
    const struct {
        Control button;
        // For an action that logs nothing, the log must keep its length; the check adds 0 lines.
        const char* line; // nullptr: the action logs nothing
    } actions[] = {{Control::PostAntiAlias, "Post-process: anti-aliasing"},
                   {Control::PostReblend, "Post-process: blending"},
                   {Control::PostRecolorize, nullptr}};
    for (const auto& a : actions) {
        SCOPED_TRACE(ObjectName(a.button));
        const Bitmap24 before = engine().PostResult;
        const std::size_t lines = engine().RunLog.size();
        // Each action must change the post result, so a button that did nothing fails here.
        Widget<QPushButton>(form, a.button)->click();
        EXPECT_NE(engine().PostResult, before);
        EXPECT_EQ(engine().RunLog.size(), lines + (a.line ? 1 : 0));
        if (a.line) {
            EXPECT_EQ(engine().RunLog.back(), a.line);
        }
    }
    // Re-blend also moves the blend gauge to 75.
    EXPECT_EQ(form.Position(Control::BlendAmount), 75) << "re-blend sets the blend gauge";

    Widget<QPushButton>(form, Control::PostReset)->click();
    // Reset restores the post result to the unprocessed result.
    EXPECT_EQ(engine().PostResult, engine().ResultBitmap);
    EXPECT_TRUE(Logged("Post-processes have reset"));
}

TEST_F(PostStagePage, PostSteppersFilterThePostResultUpAndDown)
{
    EXPECT_TRUE(Widget<QGroupBox>(form, Control::PostFilters)->isEnabled());
    const struct {
        Control stepper;
        const char *up, *down;
    } steppers[] = {
        {Control::PostLightenStep, "Post-process: lighten", "Post-process: darken"},
        {Control::PostSaturationStep, "Post-process: saturate", "Post-process: de-saturate"},
        {Control::PostContrastStep, "Post-process: increase contrast",
         "Post-process: decrease contrast"},
        {Control::PostSharpenStep, "Post-process: sharpen", "Post-process: Un-sharpen"},
    };
    for (const auto& s : steppers) {
        SCOPED_TRACE(ObjectName(s.stepper));
        // Each stepper is stepped up and then down, and each direction must change the picture and
        // log its own line.
        for (const auto& [steps, line] : {std::pair{1, s.up}, {-1, s.down}}) {
            const Bitmap24 before = engine().PostResult;
            Step(s.stepper, steps);
            EXPECT_NE(engine().PostResult, before);
            EXPECT_EQ(engine().RunLog.back(), line);
        }
    }
}

TEST_F(PostStagePage, PrefilterSteppersRecordStepsUntilReset)
{
    const struct {
        Control stepper;
        std::uint8_t up, down;
    } steppers[] = {{Control::PreContrastStep, 1, 255},
                    {Control::PreLightenStep, 2, 254},
                    {Control::PreSaturationStep, 3, 253}};
    // The count runs across all three steppers, so six steps give PrefilterCount 6 and entries 0
    // to 5 of the sequence.
    int count = 0;
    for (const auto& s : steppers) {
        SCOPED_TRACE(ObjectName(s.stepper));
        for (const auto& [steps, code] : {std::pair{1, s.up}, {-1, s.down}}) {
            Step(s.stepper, steps);
            ASSERT_EQ(engine().PrefilterCount, ++count);
            // Each step appends its own code; up and down steps of one stepper record different
            // codes.
            EXPECT_EQ(engine().PrefilterSequence[std::size_t(count - 1)], code);
        }
    }
    Widget<QPushButton>(form, Control::PrefilterReset)->click();
    EXPECT_EQ(engine().PrefilterCount, 0);
}

TEST_F(PostStagePage, StrengthGaugesShowTheirPositionAndShadowSteppersMoveTheShadow)
{
    for (const auto& [gauge, label] : {std::pair{Control::PostSharpen, Control::PostSharpenValue},
                                       {Control::PostContrast, Control::PostContrastValue},
                                       {Control::PostLighten, Control::PostLightenValue},
                                       {Control::PostSaturation, Control::PostSaturationValue},
                                       {Control::PreContrast, Control::PreContrastValue},
                                       {Control::PreLighten, Control::PreLightenValue},
                                       {Control::PreSaturation, Control::PreSaturationValue}}) {
        SCOPED_TRACE(ObjectName(gauge));
        // Position 7 is set on each gauge, and its label must show "7".
        form.SetPosition(gauge, 7);
        EXPECT_EQ(form.Text(label), "7");
    }
    const int x = engine().ShadowOffsetX, y = engine().ShadowOffsetY;
    Step(Control::ShadowXStep, 1);
    Step(Control::ShadowYStep, 1);
    EXPECT_EQ(engine().ShadowOffsetX, x + 1);
    // Stepping up moves ShadowOffsetY down by one, and the label shows the negated offset: from y
    // = 0 the offset becomes -1 and the label ends in "1".
    EXPECT_EQ(engine().ShadowOffsetY, y - 1);
    EXPECT_EQ(form.Text(Control::ShadowX), "Left/Right       " + std::to_string(x + 1));
    EXPECT_EQ(form.Text(Control::ShadowY), "Up/Down       " + std::to_string(-(y - 1)));
}

// A stepper has no end: every click steps, however many came before in one direction.
TEST_F(PostStagePage, EveryStepperClickStepsHoweverMany)
{
    const int x = engine().ShadowOffsetX;
    for (int click = 0; click < 200; ++click)
        Step(Control::ShadowXStep, 1);
    // A spin box held at a maximum below 200 would leave the offset short of x + 200.
    EXPECT_EQ(engine().ShadowOffsetX, x + 200);
    for (int click = 0; click < 300; ++click)
        Step(Control::ShadowXStep, -1);
    // 300 steps down after 200 up leave the offset 100 below where it began.
    EXPECT_EQ(engine().ShadowOffsetX, x - 100);
}
