// SPDX-License-Identifier: GPL-3.0-or-later
// The first start in a folder prepared by scripts/prepare-portable: the sample
// library and source are ready, and "Create !" makes a mosaic at once.
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "LayoutFaults.h"
#include "PortableFolder.h"
#include "QtEngineHost.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

/// Runs the preparation script into `folder` with the tools built beside the tests.
bool PreparePortable(const std::string& folder)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script.start(QUORVEX_RESOURCES "/../scripts/prepare-portable",
                 {QString::fromStdString(folder),
                  QCoreApplication::applicationDirPath() + "/../resources/tools"});
    return script.waitForFinished(300000) && script.exitStatus() == QProcess::NormalExit &&
           script.exitCode() == 0;
}

} // namespace

TEST(FirstStart, SelectsTheSampleLibraryAndSourceAndCreatesAMosaic)
{
    TempFolder temp;
    const std::string root = temp.Path() + "portable";
    ASSERT_TRUE(PreparePortable(root));
    if (!FileExists(root + "/Libraries/Sample.lst"))
        GTEST_SKIP() << "the sample library could not be made here";

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate({root, root}), StartUpResult::Ready);
    const std::string source = root + "/Pictures/Sample source.jpg";
    EXPECT_EQ(form.Text(Control::SourceFile), source);
    EXPECT_EQ(form.Text(Control::Library), "Sample");
    Engine& e = form.engine();
    EXPECT_EQ(e.SourceLoaded, 1);
    EXPECT_GT(e.LibraryCount, 100);
    EXPECT_GT(e.CellsAcross, 0);
    EXPECT_TRUE(answerer.boxes.empty());

    form.show();
    Widget<QPushButton>(form, Control::Create)->click();
    QCoreApplication::processEvents();
    SaveScreenshot(form, "first-start");
    SavePicture(e.ResultBitmap, "first-mosaic");
    EXPECT_FALSE(e.EngineBusy);
    // The mosaic is made and shown; its file is written only with "Autosave", its log always.
    EXPECT_GT(e.ResultWidth, 0);
    EXPECT_EQ(e.ResultBitmap.Width(), e.ResultWidth);
    EXPECT_NE(form.host().ShownPicture(Control::ResultThumbnail), nullptr);
    EXPECT_TRUE(FileExists(root + "/Results/Sample source.log"));
    for (const auto& box : answerer.boxes)
        ADD_FAILURE() << "message: " << box.text;
}
