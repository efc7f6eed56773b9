// SPDX-License-Identifier: GPL-3.0-or-later
// A run started from the window as a user starts it: options set through the widgets,
// then a click on "Create !".
#include "Canvas.h"
#include "ControlWidgets.h"
#include "Engine.h"
#include "FileSystem.h"
#include "IniFile.h"
#include "LayoutFaults.h"
#include "PictureFile.h"
#include "PortableFolder.h"
#include "QuickRun.h"
#include "TestPictures.h"
#include "mainwindow/BuiltInPictures.h"
#include "manager/IniManager.h"
#include "ui_IniManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class CreateFromWindow : public ::testing::Test {
  protected:
    void SetUp() override
    {
        AddColourLibraryAndSource(folder);
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        ASSERT_EQ(form.engine().LibraryCount, 6);
        ChooseQuickRunOptions(form, folder);
        ASSERT_GT(form.engine().CellsAcross, 0);
    }

    template <class T> T* Find(Control control) { return Widget<T>(form, control); }
    static QImage Shown(const QPushButton* button)
    {
        return button->icon()
            .pixmap(button->iconSize())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
    static QImage Glyph(const char* name)
    {
        return GlyphPixmap(name).toImage().convertToFormat(QImage::Format_ARGB32);
    }
    std::string Result(const std::string& name) { return folder.Path("Results/" + name); }

    PortableFolder folder;
    MessageBoxAnswerer answerer;
    MainWindow form;
};

} // namespace

TEST_F(CreateFromWindow, AMatchProbeKeepsThePageInOrder)
{
    form.show();
    QCoreApplication::processEvents();
    auto* probe = Find<QPushButton>(Control::MatchProbe);
    const QSize size = probe->size();
    probe->click();
    QCoreApplication::processEvents();
    SaveScreenshot(form, "after-probe");
    // The button shows the best match as its glyph, at its own size; the probe sheet
    // stays in the result thumbnail.
    EXPECT_NE(Shown(probe), Glyph("Match").scaled(probe->iconSize()));
    EXPECT_EQ(probe->size(), size);
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
}

TEST_F(CreateFromWindow, CreateSavesTheResultAndItsLog)
{
    form.show();
    Find<QPushButton>(Control::Create)->click();
    QCoreApplication::processEvents();
    // The labels and pictures a run fills still fit their page.
    EXPECT_EQ(LayoutFaults(&form), std::vector<std::string>{});
    SaveScreenshot(form, "after-run");
    // The preview button is ready, its caption no longer greyed.
    EXPECT_TRUE(Find<QPushButton>(Control::Preview)->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(Control::Preview)->icon().isNull());
    EXPECT_EQ(Find<QLabel>(Control::PreviewCaption)->palette().color(QPalette::WindowText),
              QColor(Qt::black));

    EXPECT_TRUE(FileExists(Result("source (Result).jpg")));
    EXPECT_TRUE(FileExists(Result("source.log")));
    EXPECT_FALSE(form.engine().EngineBusy);
    EXPECT_EQ(form.Text(Control::CreateCaption), "Create !");
    // The progress gauge spans its panel and is empty again at rest.
    EXPECT_EQ(form.engine().GaugeFullWidth, 296);
    EXPECT_EQ(Find<QWidget>(Control::Gauge)->width(), 0);
    EXPECT_EQ(Find<QWidget>(Control::Gauge)->palette().color(QPalette::WindowText),
              QColor(kButtonFace.r, kButtonFace.g, kButtonFace.b));
    // A click on the thumbnail opens the viewer on the result: the hand says so.
    EXPECT_EQ(Find<QWidget>(Control::ResultThumbnail)->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_GT(form.Items(Control::RunLog).size(), 5u);
    Bitmap24 saved;
    ASSERT_TRUE(LoadAnyFile(Result("source (Result).jpg"), saved).Loaded());
    EXPECT_EQ(saved.Width(), form.engine().ResultWidth);
}

// The log list shows each line as it is added, during the run too, and keeps the
// lines it held before the run.
TEST_F(CreateFromWindow, AfterAManagerSaveTheRunUsesAndNamesWhatTheWindowShows)
{
    const std::string harbour = folder.Path("harbour.bmp");
    SaveBmp(MakeNoise(96, 64), harbour);
    folder.AddLibrary("Greys", {{40, 40, 40}, {200, 200, 200}}, 2);
    IniFile settings = folder.Settings();
    settings.WriteInteger("SourceFiles", "Number of files", 2);
    settings.WriteString("SourceFiles", "Source Path 2", harbour);
    IniManagerWindow manager(form);
    manager.FormInitiate();
    ASSERT_TRUE(manager.SaveToFile());

    // The second picture of the history is loaded; "Colours", the loaded library, is
    // removed from the settings file.
    auto* sources = Find<QComboBox>(Control::SourceFile);
    sources->setCurrentIndex(1);
    ASSERT_EQ(form.engine().SourceFileName, harbour);
    manager.FormInitiate();
    manager.ui->LibraryList->item(0)->setCheckState(Qt::Unchecked);
    ASSERT_TRUE(manager.SaveToFile());
    ASSERT_EQ(settings.ReadString("Libraries", "Library Path 1", ""), "Greys.lst");

    EXPECT_EQ(form.Text(Control::SourceFile), harbour);
    EXPECT_EQ(form.Text(Control::Library), "Colours");
    Find<QPushButton>(Control::Create)->click();
    QCoreApplication::processEvents();
    const auto& log = form.engine().RunLog;
    for (const std::string& line : {"Source picture: " + harbour, std::string("Library: Colours")})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    EXPECT_TRUE(FileExists(Result("harbour (Result).jpg")));
    EXPECT_EQ(form.engine().LibraryCount, 6) << "the loaded library stays in use";
}

TEST_F(CreateFromWindow, TheLogListGrowsAsTheRunLogs)
{
    const std::vector<std::string> before = form.Items(Control::RunLog);
    std::vector<std::string> duringRun;
    QTimer::singleShot(0, &form, [&] { duringRun = form.Items(Control::RunLog); });
    Find<QPushButton>(Control::Create)->click();
    ASSERT_GT(duringRun.size(), before.size());
    EXPECT_EQ(duringRun[before.size()].rfind("Source picture: ", 0), 0u);
    const std::vector<std::string> after = form.Items(Control::RunLog);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(after.back(), "------------ End of mosaic creation ------------");
}

// A line logged late for an earlier event (a part's save that ended during the next
// part) shows at the place the saved log gives it, below the start-up's notes, which
// only the list holds.
TEST_F(CreateFromWindow, ALineLoggedForAnEarlierEventShowsAtItsPlace)
{
    Find<QListWidget>(Control::RunLog)->addItem("Warning: No sourcefile available");
    std::vector<std::string> want = form.Items(Control::RunLog);
    RunLogLines& log = form.engine().RunLog;
    log.push_back("first");
    log.push_back("second");
    log.insert(log.size() - 1, "between");
    want.insert(want.end(), {"first", "between", "second"});
    EXPECT_EQ(form.Items(Control::RunLog), want);
}

TEST_F(CreateFromWindow, ASecondClickDuringTheRunAbortsIt)
{
    QPushButton* create = Find<QPushButton>(Control::Create);
    EXPECT_EQ(Shown(create), Glyph("Create"));
    // The timer fires at the run's first pump of the message queue.
    QImage duringRun;
    QTimer::singleShot(0, create, [&] {
        duringRun = Shown(create);
        create->click();
    });
    create->click();
    EXPECT_EQ(duringRun, Glyph("Cancel"));
    EXPECT_EQ(Shown(create), Glyph("Create"));

    EXPECT_FALSE(form.engine().EngineBusy);
    EXPECT_FALSE(form.engine().AbortRequested);
    EXPECT_FALSE(FileExists(Result("source (Result).jpg")));
    EXPECT_EQ(form.Text(Control::CreateCaption), "Create !");

    // The window is ready for the next run, which finishes.
    create->click();
    EXPECT_TRUE(FileExists(Result("source (Result).jpg")));
}

// The background picture chosen in its combo lies under the cells: a mask that keeps
// the left half of each cell shows the background in the right half.
TEST(BackgroundFromWindow, TheChosenPictureShowsWhereTheMaskLeavesTheCellOpen)
{
    PortableFolder folder;
    AddColourLibraryAndSource(folder);
    Bitmap24 halfMask(16, 16, Rgb8{0, 0, 0});
    FillRect(halfMask, {0, 0, 8, 16}, Rgb8{255, 255, 255});
    ASSERT_EQ(SaveBmp(halfMask, folder.Path("Masks/m_Half.bmp")), "");
    {
        IniFile settings = folder.Settings();
        settings.WriteInteger("AlfaMasks", "Number of masks", 1);
        settings.WriteString("AlfaMasks", "Mask 1", "m_Half.bmp");
        settings.WriteString("AlfaMasks", "Mask Factor 1", "1, 0, 0, 0");
    }
    const Rgb8 backgroundColour{1, 2, 3}; // no library picture and no blend gives it
    ASSERT_EQ(SaveBmp(Bitmap24(8, 8, backgroundColour), folder.Path("background.bmp")), "");

    MessageBoxAnswerer answerer;
    MainWindow form;
    ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
    ChooseQuickRunOptions(form, folder);
    if (Widget<QCheckBox>(form, Control::Blend)->isChecked())
        Widget<QCheckBox>(form, Control::Blend)->click();
    auto* masks = Widget<QComboBox>(form, Control::AlphaMask);
    ASSERT_EQ(masks->itemText(1), "m_Half");
    masks->setCurrentIndex(1);
    auto* background = Widget<QComboBox>(form, Control::Background);
    background->addItem(QString::fromStdString(folder.Path("background.bmp")));
    background->setCurrentIndex(background->count() - 1);

    Widget<QPushButton>(form, Control::Create)->click();
    const Engine& engine = form.engine();
    ASSERT_FALSE(engine.PostResult.IsEmpty());
    const int w = engine.CellWidth, h = engine.CellHeight;
    EXPECT_EQ(engine.PostResult.Pixel(w * 3 / 4, h / 2), backgroundColour);
    EXPECT_NE(engine.PostResult.Pixel(w / 4, h / 2), backgroundColour);
}
