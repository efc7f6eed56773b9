// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of the windows used in the middle of every long operation, as a user
// clicks and types while the operation pumps messages: nothing crashes, and the
// operation's result, the library tables and the files on disk are those of the same
// operation left alone. Then the three faults this once caused, each on its own.
#include "LongOperations.h"
#include "ProgramEventLoop.h"
#include "Random.h"
#include "RasterRangeBars.h"
#include "WidgetInput.h"
#include "mainwindow/BusyGate.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// ---------------------------------------------------------------------------------------
// User input, sent straight to the widget.

void Click(QWidget& widget, QPoint at)
{
    SendMouse(widget, QEvent::MouseButtonPress, at);
    SendMouse(widget, QEvent::MouseButtonRelease, at);
}

void Click(QWidget& widget)
{
    Click(widget, widget.rect().center());
}

void Key(QWidget& widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

/// The widget of `control` in the window that holds it; null while that window is not
/// open.
QWidget* ControlWidget(MainWindow& form, Control control)
{
    if (WindowOf(control) == ControlWindow::MainWindow)
        return Widget<QWidget>(form, control);
    const std::string_view window = ObjectName(WindowOf(control));
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        if (topLevel->objectName() == QLatin1String(window.data(), qsizetype(window.size())))
            return Widget<QWidget>(*topLevel, control);
    return nullptr;
}

/// Uses `control` as a user does: clicks buttons, boxes, pictures, gauges and lists,
/// steps combos, steppers and lists with the arrow keys, types into edits and switches
/// pages (and back, so that the page in front stays).
void Activate(MainWindow& form, Control control)
{
    QWidget* widget = ControlWidget(form, control);
    if (!widget)
        return;
    switch (KindOf(control)) {
    case ControlKind::RadioGroup:
        for (int i = 0; QRadioButton* button = RadioButtonOf(form, control, i); ++i)
            Click(*button);
        return;
    case ControlKind::ComboBox:
        Key(*widget, Qt::Key_Down);
        return;
    case ControlKind::Edit:
        Key(*widget, Qt::Key_7, "7");
        Key(*widget, Qt::Key_Return);
        return;
    case ControlKind::StepControl:
        Key(*widget, Qt::Key_Up);
        return;
    case ControlKind::ListBox:
    case ControlKind::FolderTree:
        Click(*widget);
        Key(*widget, Qt::Key_Down);
        return;
    case ControlKind::Gauge:
        Click(*widget, {widget->width() * 3 / 4, widget->height() / 2});
        return;
    case ControlKind::PageControl:
        if (auto* pages = qobject_cast<QTabWidget*>(widget); pages && pages->count() > 1) {
            QTabBar& tabs = *pages->tabBar();
            const int shown = pages->currentIndex();
            Click(tabs, tabs.tabRect((shown + 1) % pages->count()).center());
            Click(tabs, tabs.tabRect(shown).center());
        }
        return;
    default:
        Click(*widget);
        return;
    }
}

/// Changes `control` from code, as a signal, a timer or another window would: no input
/// event, so the window's gate never sees it. Combos, steppers and gauges move one step,
/// edits take another character, boxes and buttons are clicked, pages turn and back.
void SetByCode(MainWindow& form, Control control)
{
    QWidget* widget = ControlWidget(form, control);
    if (!widget)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->count() > 1)
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(edit->text() + "7");
    else if (auto* stepper = qobject_cast<QSpinBox*>(widget))
        stepper->stepUp();
    else if (auto* gauge = dynamic_cast<TGaugeBar*>(widget))
        gauge->SetPosition(gauge->Position() + 1);
    else if (auto* pages = qobject_cast<QTabWidget*>(widget); pages && pages->count() > 1) {
        const int shown = pages->currentIndex();
        pages->setCurrentIndex((shown + 1) % pages->count());
        pages->setCurrentIndex(shown);
    } else if (KindOf(control) == ControlKind::RadioGroup) {
        for (int i = 0; QRadioButton* button = RadioButtonOf(form, control, i); ++i)
            button->click();
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->click();
}

/// Every control of the catalogue but the start buttons, whose click during their own
/// work is its cancel.
std::vector<Control> EveryControlButCancel()
{
    std::vector<Control> controls;
    for (const Control control : kAllControls)
        if (control != Control::Create && control != Control::Quorvexize)
            controls.push_back(control);
    return controls;
}

/// Handles events until nothing waits for the end of work any more; false when something
/// still waits after ten seconds.
bool WhatWaitedHasRun(Scene& scene)
{
    return ProcessEventsUntil([&] { return !scene.form.busyGate().Waiting(); });
}

/// How a control is used: by the user (`Activate`) or from code (`SetByCode`).
using Use = void (*)(MainWindow&, Control);

/// Uses `controls` at the `at`-th message pump (1-based) of the operation `start` begins,
/// and again at every pump listed (see AtEachPump).
void DisturbAtPumps(Scene& scene, const std::function<void(Scene&)>& start,
                    const std::vector<Control>& controls, const std::vector<int>& at,
                    const std::function<void(Scene&)>& afterUse, Use use = Activate)
{
    AtEachPump(scene, start, [&](int pump) {
        if (std::find(at.begin(), at.end(), pump) == at.end())
            return;
        for (const Control control : controls)
            use(scene.form, control);
        if (afterUse)
            afterUse(scene);
    });
}

/// When the outcome of an operation is taken: after what waited for its end has run, or
/// as it ends (what waited then runs after).
enum class Taken { AfterWhatWaited, AsItEnds };

/// The outcome of `operation` left alone, and with `controls` used by `use` at the pumps
/// `at` (and `afterUse` called after each use).
std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>>
AloneAndDisturbed(const Operation& operation, const std::vector<Control>& controls,
                  const std::vector<int>& at, const std::function<void(Scene&)>& afterUse = nullptr,
                  Use use = Activate, Taken taken = Taken::AfterWhatWaited)
{
    std::map<std::string, std::string> alone, disturbed;
    for (const bool disturb : {false, true}) {
        Scene scene;
        if (operation.prepare)
            operation.prepare(scene);
        SetRandomSeed(1);
        if (disturb)
            DisturbAtPumps(scene, operation.start, controls, at, afterUse, use);
        else
            operation.start(scene);
        EXPECT_FALSE(scene.engine.EngineBusy);
        (disturb ? disturbed : alone) = Outcome(scene, taken == Taken::AfterWhatWaited);
        if (taken == Taken::AsItEnds) {
            // What waited runs, in order, on the engine the operation left.
            EXPECT_TRUE(WhatWaitedHasRun(scene));
            EXPECT_FALSE(scene.engine.EngineBusy);
        }
    }
    return {alone, disturbed};
}

} // namespace

TEST(ControlsDuringLongOperations, EveryControlAtTheFirstAndAMiddlePumpChangesNothing)
{
    const std::vector<Control> controls = EveryControlButCancel();
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        const auto [alone, disturbed] = AloneAndDisturbed(operation, controls, {1, 3});
        EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
    }
}

TEST(ControlsDuringLongOperations, EveryControlSetByCodeAtTheFirstAndAMiddlePumpActsOnlyAfter)
{
    // Taken as the operation ends, before what waited for it runs: the operation gives
    // what it gives alone, though every control changed under it. The decomposition,
    // the multi-file cut and the library build end by choosing their new library in the
    // window and reading it with the window's options of that moment, on purpose: they
    // are only run, to see that nothing breaks.
    const std::vector<Control> controls = EveryControlButCancel();
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        const std::string_view name = operation.name;
        const bool readsTheWindowAtItsEnd = name == "decomposition" || name == "multi-file cut" ||
                                            name == "library build and resize";
        const auto [alone, disturbed] =
            AloneAndDisturbed(operation, controls, {1, 3}, nullptr, SetByCode, Taken::AsItEnds);
        if (!readsTheWindowAtItsEnd) {
            EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
        }
    }
}

TEST(ControlsDuringLongOperations, AnotherLibraryChosenWhileOneIsIndexedIsRefused)
{
    // The read of 12 pictures goes on with its 12; the 3 of the other library stay out.
    const Operation& indexing = OperationNamed("library read and pixel-comparison index");
    const auto [alone, disturbed] = AloneAndDisturbed(indexing, {Control::Library}, {2});
    EXPECT_EQ(alone.at("library count"), "12");
    EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
}

TEST(ControlsDuringLongOperations, CreateWhileALibraryIsAnalysedStartsNoRun)
{
    const Operation& analysis = OperationNamed("library read and analysis");
    std::vector<std::string> statuses;
    const auto [alone, disturbed] = AloneAndDisturbed(
        analysis, {Control::Create, Control::MatchProbe, Control::PaintColourMap}, {1, 2},
        [&](Scene& s) {
            statuses.push_back(s.Main<QLabel>(Control::Status)->text().toStdString());
        });
    EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
    EXPECT_EQ(alone.at("library dirty"), "0");
    EXPECT_FALSE(disturbed.contains("file <folder>/Results/source (Result).jpg"));
    EXPECT_EQ(statuses, (std::vector<std::string>{" Busy: please wait", " Busy: please wait"}));
}

TEST(ControlsDuringLongOperations, ProfilesAndThePrefilterResetLeaveASplitRunsSourceAlone)
{
    // Three bands, red, green and blue, in a run of several parts with a recorded
    // pre-filter step: each part keeps its own band of the filtered source.
    const Operation splitRun = {
        "split run",
        [](Scene& s) {
            Bitmap24 bands(300, 200);
            const Rgb8 colours[] = {{220, 30, 30}, {30, 220, 30}, {30, 30, 220}};
            for (int y = 0; y < bands.Height(); ++y)
                for (int x = 0; x < bands.Width(); ++x)
                    bands.SetPixel(x, y, colours[x / 100]);
            SaveBmp(bands, s.folder.Path("source.bmp"));
            s.engine.LoadPicture();
            s.Main<QComboBox>(Control::Density)->setCurrentIndex(6);
            s.Main<QLineEdit>(Control::SplitSizeMegabytes)->setText("1");
            s.Main<QCheckBox>(Control::SplitSizeLimit)->setChecked(true);
            ASSERT_EQ(s.engine.SplitLimitMegabytes, 1);
            s.engine.FiltersMouse(FilterStep::PreLighten, 1);
            ASSERT_EQ(s.engine.PrefilterCount, 1);
        },
        [](Scene& s) { ClickButton(s, Control::Create); }};
    std::vector<int> everyPump(400);
    std::iota(everyPump.begin(), everyPump.end(), 1);
    int parts = 0;
    const auto [alone, disturbed] =
        AloneAndDisturbed(splitRun, {Control::GetProfiles, Control::PrefilterReset}, everyPump,
                          [&](Scene& s) { parts = std::max(parts, s.engine.PartCount); });
    EXPECT_GE(parts, 2);
    EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
}

TEST(ControlsDuringLongOperations, TheStartButtonStopsItsRunAndAPageShowsAtOnceButIsLaidAfter)
{
    Scene scene;
    scene.engine.StartPaintbrush();
    // A run copies the Special page's "Build" into "Random build".
    for (const Control build : {Control::SpecialRandomBuild, Control::RandomBuild})
        scene.Main<QCheckBox>(build)->setChecked(true);
    auto* pages = scene.Main<QTabWidget>(Control::Pages);
    int pageDuringRun = -1;
    bool laidDuringRun = false;
    DisturbAtPumps(
        scene, [](Scene& s) { ClickButton(s, Control::Create); }, {Control::Create}, {1},
        [&](Scene& s) {
            QTabBar& tabs = *pages->tabBar();
            Click(tabs, tabs.tabRect(kPaintPage).center());
            pageDuringRun = pages->currentIndex();
            // Laying the board switches "Random build" off and replaces the picture the
            // run draws into.
            laidDuringRun = !s.Main<QCheckBox>(Control::RandomBuild)->isChecked();
        });
    EXPECT_EQ(pageDuringRun, kPaintPage);
    EXPECT_FALSE(laidDuringRun);
    EXPECT_FALSE(FileExists(scene.folder.Path("Results/source (Result).jpg"))) << "stopped";
    EXPECT_FALSE(scene.engine.EngineBusy);
    EXPECT_TRUE(WhatWaitedHasRun(scene));
    EXPECT_FALSE(scene.Main<QCheckBox>(Control::RandomBuild)->isChecked()) << "laid after the run";
}
