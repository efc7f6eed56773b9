// SPDX-License-Identifier: GPL-3.0-or-later
// What the window lets through while an operation works, with input as the window
// system delivers it: text from the input method, clicks that would move the keyboard
// focus, the paint board's pen and scroll bars, the preview's "Cancel" and the busy
// notice in the status panel.
#include "mainwindow/BusyGate.h"
#include "LongOperations.h"
#include "RasterImageView.h"
#include "RasterRangeBars.h"
#include "SystemInput.h"
#include "WidgetInput.h"
#include "mainwindow/PaintBoardPage.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The run is started by clicking Create. `use` is then called at each pump with the pump's number,
// so input can be sent while the run works.
void RunWith(Scene& scene, const std::function<void(int pump)>& use)
{
    AtEachPump(
        scene, [](Scene& s) { ClickButton(s, Control::Create); }, use);
}

// The window is made active before focus is set. Processing events delivers the change, and the
// ASSERT stops the test if focus did not land on `widget`.
void Focus(Scene& scene, QWidget& widget)
{
    QApplication::setActiveWindow(&scene.form);
    widget.setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    ASSERT_EQ(QGuiApplication::focusObject(), &widget);
}

} // namespace

TEST(BusyGate, TextOfTheInputMethodDuringARunChangesNoSetting)
{
    // Composed text into the result folder's field would save the settings and move the
    // run's result elsewhere in its middle.
    Scene scene;
    auto& resultFolder = *scene.Main<QLineEdit>(Control::SaveLocation);
    const QString before = resultFolder.text();
    // The field is revealed and focused so that committed text goes to it.
    Reveal(resultFolder);
    Focus(scene, resultFolder);
    RunWith(scene, [&](int pump) {
        // A composed character is committed at the first pump, while the run is busy.
        if (pump == 1)
            CommitText(QString::fromUtf8("\xc3\xa9"));
    });
    EXPECT_EQ(resultFolder.text(), before);
    // The engine's result folder is unchanged, and the result was saved where the run began.
    EXPECT_EQ(scene.engine.ResultFolder, scene.folder.Path("Results"));
    EXPECT_TRUE(FileExists(scene.folder.Path("Results/source (Result).jpg")));
    // Idle, the same text acts.
    Focus(scene, resultFolder);
    CommitText(QString::fromUtf8("\xc3\xa9"));
    // The same commit on an idle window does change the field.
    EXPECT_NE(resultFolder.text(), before);
}

TEST(BusyGate, ARefusedClickOrWheelMovesNoKeyboardFocus)
{
    const struct {
        const char* name;
        Control focused, used;
        std::function<void(QWidget&)> use;
    } cases[] = {
        {"click on an edit", Control::SaveLocation, Control::PrintText,
         [](QWidget& w) { SystemClick(w); }},
        {"wheel notches over a combo", Control::PrintSize, Control::CellSize,
         [](QWidget& w) { QueueWheelNotches(w, 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        QWidget& focused = *scene.Main<QWidget>(c.focused);
        QWidget& used = *scene.Main<QWidget>(c.used);
        Reveal(used);
        Focus(scene, focused);
        std::vector<const QObject*> focus;
        // Input goes in at pump 1 and the focus is read at pump 3. Exactly one reading equal to
        // `focused` shows that pump 3 was reached and that the focus did not move.
        RunWith(scene, [&](int pump) {
            if (pump == 1)
                c.use(used);
            if (pump == 3)
                focus.push_back(QGuiApplication::focusObject());
        });
        EXPECT_EQ(focus, std::vector<const QObject*>{&focused});
        // Idle, the same input moves it.
        Focus(scene, focused);
        c.use(used);
        QCoreApplication::processEvents();
        // Idle, the click or wheel gives the used control the focus.
        EXPECT_EQ(QGuiApplication::focusObject(), &used);
    }
}

TEST(BusyGate, ThePaintBoardsScrollBarsActButItsGaugesWait)
{
    Scene scene;
    auto& board = *Widget<TImgView32>(scene.form, Control::DrawBoard);
    std::vector<const QWidget*> bars;
    // Only children that are range bars are collected. Exactly two are expected on the board.
    for (const QWidget* child : board.findChildren<QWidget*>())
        if (dynamic_cast<const TCustomRangeBar*>(child))
            bars.push_back(child);
    ASSERT_EQ(bars.size(), 2u);
    auto& quality = *scene.Main<QWidget>(Control::Quality);
    std::vector<bool> admitted;
    RunWith(scene, [&](int pump) {
        if (pump == 1)
            admitted = {scene.form.busyGate().Admits(*bars[0]),
                        scene.form.busyGate().Admits(*bars[1]),
                        scene.form.busyGate().Admits(quality)};
    });
    // Both scroll bars are admitted during the run, while the quality control is refused.
    EXPECT_EQ(admitted, (std::vector<bool>{true, true, false}));
}

TEST(BusyGate, TheStartButtonStopsAPreviewUntilItReloadsTheSourceAndIsRefusedThen)
{
    // Let through during the reload, a "Cancel" would stop nothing and be lost.
    Scene scene;
    // Preview is enabled by hand so that it can be clicked.
    scene.Main<QPushButton>(Control::Preview)->setEnabled(true);
    QWidget& start = *scene.Main<QWidget>(Control::Create);
    auto& status = *scene.Main<QLabel>(Control::Status);
    // Maps each PreviewMode seen at a pump to the set of Admits results for the start button in
    // that mode. The expected map means mode 1 always admits, mode 2 never does, and no other mode
    // is seen.
    std::map<int, std::set<bool>> admittedInMode;
    std::string statusAfterReloadClick;
    AtEachPump(
        scene, [](Scene& s) { ClickButton(s, Control::Preview); },
        [&](int) {
            admittedInMode[scene.engine.PreviewMode].insert(scene.form.busyGate().Admits(start));
            // The start button is clicked once, at the first pump in mode 2.
            if (scene.engine.PreviewMode == 2 && statusAfterReloadClick.empty()) {
                SystemClick(start);
                statusAfterReloadClick = status.text().toStdString();
            }
        });
    EXPECT_EQ(admittedInMode, (std::map<int, std::set<bool>>{{1, {true}}, {2, {false}}}));
    // The refused click shows the busy notice in the status panel.
    EXPECT_EQ(statusAfterReloadClick, " Busy: please wait");
    // The preview still ends, and the engine is idle afterwards.
    EXPECT_EQ(scene.engine.PreviewMode, 0);
    EXPECT_FALSE(scene.engine.EngineBusy);
}

// Fields are set up in declaration order: the scene is built first, then `page` and `board` bind
// into its form.
struct PenHeld {
    Scene scene;
    PaintBoardPage& page = scene.form.paintBoardPage();
    TImgView32& board = *Widget<TImgView32>(scene.form, Control::DrawBoard);

    PenHeld()
    {
        // The paint page is opened and its colour map mapped before the press, so that the press
        // starts a stroke.
        scene.Main<QTabWidget>(Control::Pages)->setCurrentIndex(kPaintPage);
        ClickButton(scene, Control::PaintColourMap);
        EXPECT_TRUE(scene.engine.PaintBoardMapped);
        Press(board, board.rect().center());
        EXPECT_TRUE(page.Drawing);
    }
};

TEST(BusyGate, ThePenRestsDuringBusyWorkAndItsReleaseEndsTheStroke)
{
    {
        SCOPED_TRACE("the paint timer during a run");
        PenHeld pen;
        // A tick at every pump.
        pen.page.IntelliClock.setInterval(0);
        std::vector<bool> ticking;
        RunWith(pen.scene, [&](int pump) {
            if (pump <= 3)
                ticking.push_back(pen.page.IntelliClock.isActive());
        });
        // The timer is inactive at each of the first three pumps, and the stroke is ended.
        EXPECT_EQ(ticking, (std::vector<bool>{false, false, false}));
        EXPECT_FALSE(pen.page.Drawing);
    }
    {
        SCOPED_TRACE("the release during a run");
        PenHeld pen;
        // A one-hour interval keeps the timer from firing during the test, so only the release can
        // end the stroke.
        pen.page.IntelliClock.setInterval(3600 * 1000);
        RunWith(pen.scene, [&](int pump) {
            if (pump == 1)
                Release(pen.board, pen.board.rect().center());
        });
        EXPECT_FALSE(pen.page.Drawing);
        EXPECT_FALSE(pen.page.IntelliClock.isActive());
    }
}

TEST(BusyGate, TheBusyNoticeStaysOverTheWorksStatusAndEndsWithTheWork)
{
    // A run ends on its own status; a library read leaves the one it found.
    for (const char* name : {"run", "library read and analysis"}) {
        SCOPED_TRACE(name);
        const Operation& operation = OperationNamed(name);
        std::string statusAlone;
        {
            Scene scene;
            if (operation.prepare)
                operation.prepare(scene);
            operation.start(scene);
            statusAlone = scene.Main<QLabel>(Control::Status)->text().toStdString();
        }
        Scene scene;
        if (operation.prepare)
            operation.prepare(scene);
        auto& status = *scene.Main<QLabel>(Control::Status);
        std::vector<std::string> shown;
        AtEachPump(scene, operation.start, [&](int pump) {
            if (pump == 1) {
                // A press and release on GetProfiles at pump 1 must be refused and must not
                // replace the busy notice.
                auto& profiles = *scene.Main<QWidget>(Control::GetProfiles);
                Press(profiles, profiles.rect().center());
                Release(profiles, profiles.rect().center());
            }
            if (pump <= 3)
                shown.push_back(status.text().toStdString());
        });
        ASSERT_FALSE(shown.empty());
        // Every status read during the first three pumps is the busy notice.
        EXPECT_EQ(shown, std::vector<std::string>(shown.size(), " Busy: please wait"));
        // After the work, the status is the one the operation showed when run alone.
        EXPECT_EQ(status.text().toStdString(), statusAlone);
    }
}

// A close request at the first pump of a run hides the window and stops the run.
TEST(BusyGate, ClosingTheMainWindowStopsARunBeforeItSaves)
{
    Scene scene;
    RunWith(scene, [&](int pump) {
        if (pump == 1)
            SystemClose(scene.form);
    });
    EXPECT_FALSE(scene.form.isVisible());
    // No result file was written, and the engine is idle again.
    EXPECT_FALSE(FileExists(scene.folder.Path("Results/source (Result).jpg")));
    EXPECT_FALSE(scene.engine.EngineBusy);
}
