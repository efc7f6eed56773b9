// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer shows, names and saves one picture: the latest result, preview or post
// result, and says when that is one part of a split print.
#include "ControlWidgets.h"
#include "DialogAnswerer.h"
#include "Engine.h"
#include "EngineHost.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "RasterImageView.h"
#include "mainwindow/StartUp.h"
#include "ui_ViewerWindow.h"
#include "viewer/ViewerWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ViewerPicture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        SplitAtOneMegabyte(folder);
        StartUpResult started = StartUpResult::Ended;
        windows = CreateProgramWindows(folder.Paths(), started);
        ASSERT_EQ(started, StartUpResult::Ready);
        ChooseQuickRunOptions(form(), folder);
    }

    MainWindow& form() { return *windows.main; }
    Engine& engine() { return form().engine(); }
    ViewerWindow& viewer() { return static_cast<ViewerWindow&>(*windows.others[5]); }
    const TBitmap32& Shown() { return Widget<TImgView32>(viewer(), Control::ViewerPicture)->Bitmap(); }
    void Click(Control button) { Widget<QPushButton>(form(), button)->click(); }
    /// Saves through the viewer's "Save..." as `name` in the result folder; the picture
    /// it wrote.
    Bitmap24 SaveFromViewer(const std::string& name)
    {
        DialogAnswerer dialogs;
        dialogs.file = folder.Path("Results/" + name);
        viewer().ui->SavePicture->click();
        Bitmap24 saved;
        EXPECT_TRUE(LoadAnyFile(folder.Path("Results/" + name), saved).Loaded());
        return saved;
    }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    ProgramWindows windows;
};

// After a run, the Masker's "Preview" is what the viewer shows: its "Save..." writes
// that, under the preview's name, and not the earlier result.
TEST_F(ViewerPicture, AfterAPreviewTheViewerSavesThePreviewItShows)
{
    Click(Control::Create);
    ASSERT_EQ(Shown().Width(), engine().ResultWidth);
    EXPECT_EQ(viewer().windowTitle(), "Quorvex Viewer - source (Result)");
    const int resultWidth = Shown().Width(), resultHeight = Shown().Height();

    Click(Control::MaskerPreview);
    ASSERT_EQ(engine().PreviewMode, 0);
    const int shownWidth = Shown().Width(), shownHeight = Shown().Height();
    ASSERT_NE(std::pair(shownWidth, shownHeight), std::pair(resultWidth, resultHeight))
        << "the preview is a picture of its own size";
    EXPECT_EQ(viewer().windowTitle(), "Quorvex Viewer - source (Preview)");
    EXPECT_EQ(viewer().SuggestedSaveFile(), folder.Path("Results/source (Preview).jpg"));
    const Bitmap24 saved = SaveFromViewer("shown.jpg");
    EXPECT_EQ(saved.Width(), shownWidth);
    EXPECT_EQ(saved.Height(), shownHeight);
}

// The post stage of a split run works on its last part: the viewer, its save and the
// autosaved file say which part it is, and the thumbnail shows the strip at its own
// proportions, where it lies on the print.
TEST_F(ViewerPicture, ASplitRunsReblendSaysWhichPartItIs)
{
    Widget<QComboBox>(form(), Control::Density)->setCurrentIndex(6); // 200 dpi
    Click(Control::Create);
    const int parts = engine().PartCount;
    ASSERT_GE(parts, 2);
    EXPECT_EQ(Shown().Width(), 0) << "a print in several files is not shown";

    Click(Control::PostReblend);
    const std::string name = "source (Post-Process Result, part " + std::to_string(parts) +
                             " of " + std::to_string(parts) + ")";
    EXPECT_EQ(viewer().windowTitle(), QString::fromStdString("Quorvex Viewer - " + name));
    EXPECT_EQ(viewer().SuggestedSaveFile(), folder.Path("Results/" + name + ".jpg"));
    EXPECT_TRUE(FileExists(folder.Path("Results/" + name + ".jpg")));
    EXPECT_FALSE(FileExists(folder.Path("Results/source (Post-Process Result).jpg")));
    const int stripWidth = engine().PostResult.Width();
    ASSERT_LT(stripWidth, engine().ResultWidth);
    EXPECT_EQ(Shown().Width(), stripWidth);
    EXPECT_EQ(SaveFromViewer("strip.jpg").Width(), stripWidth);

    // The strip is the print's right end: on the thumbnail's middle row it takes its
    // share of the box's width at the right, the rest stays empty.
    const QImage box = Widget<QLabel>(form(), Control::ResultThumbnail)->pixmap().toImage();
    const int boxWidth = engine().PreviewBoxWidth, middle = engine().PreviewBoxHeight / 2;
    const QColor empty(kButtonFace.r, kButtonFace.g, kButtonFace.b);
    int first = boxWidth, drawn = 0;
    for (int x = 0; x < boxWidth; ++x)
        if (box.pixelColor(x, middle) != empty) {
            first = std::min(first, x);
            ++drawn;
        }
    const int share = stripWidth * boxWidth / engine().ResultWidth;
    EXPECT_GT(first, boxWidth / 2);
    EXPECT_NEAR(drawn, share, 3);
}

} // namespace
