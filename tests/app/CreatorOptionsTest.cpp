// SPDX-License-Identifier: GPL-3.0-or-later
// Controls of the Creator and Masker pages that act at once: "Get profiles" and
// "Random build" reach the engine.
#include "ControlWidgets.h"
#include "Engine.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "mainwindow/QtEngineHost.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class CreatorOptions : public ::testing::Test {
  protected:
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        // FormCreate must report Ready before the quick-run options are chosen; a failed ASSERT_EQ
        // in SetUp stops the test before its body runs.
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ChooseQuickRunOptions(form, folder);
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
};

} // namespace

TEST_F(CreatorOptions, GetProfilesShowsTheCoverageOfTheLibrary)
{
    // Cleared first, so a text ending in a percent sign can only come from this click.
    form.SetText(Control::ProfileCoverage, "");
    Widget<QPushButton>(form, Control::GetProfiles)->click();
    EXPECT_TRUE(form.Text(Control::ProfileCoverage).ends_with("%"));
    EXPECT_NE(form.host().ShownPicture(Control::ProfileLibrary), nullptr);
}

TEST_F(CreatorOptions, RandomBuildRebuildsThePreviewOnlyWithAutoRebuild)
{
    // Both states run on the same window in one test; SCOPED_TRACE names the state of a failing
    // check.
    for (const bool autoRebuild : {false, true}) {
        SCOPED_TRACE(autoRebuild);
        form.SetChecked(Control::AutoRebuild, autoRebuild);
        // Emptied before each click, so a non-empty bitmap afterwards proves that this click built
        // a result.
        form.engine().ResultBitmap = Bitmap24();
        Widget<QCheckBox>(form, Control::RandomBuild)->click();
        EXPECT_EQ(!form.engine().ResultBitmap.IsEmpty(), autoRebuild);
        EXPECT_EQ(form.engine().PreviewMode, 0);
    }
}
