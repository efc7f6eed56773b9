// SPDX-License-Identifier: GPL-3.0-or-later
// Seeded random input at every message pump of every long operation, as the window
// system delivers it: clicks, double and right clicks on whatever is under the pointer,
// keys to the widget with the focus, text from the input method and wheel notches queued
// together. The operation's result, tables and files are those of the same operation
// left alone, and no refused input moves the keyboard focus. A failure names its seed.
#include "LongOperations.h"
#include "Random.h"
#include "SystemInput.h"
#include "mainwindow/BusyGate.h"

#include <QTabBar>

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr std::uint32_t kSeed = 36001;

bool IsStartButton(const QWidget& widget)
{
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        for (const Control start : {Control::Create, Control::Quorvexize})
            if (w->objectName() ==
                QLatin1String(ObjectName(start).data(), qsizetype(ObjectName(start).size())))
                return true;
    return false;
}

/// What the pointer can reach in the program's open windows: every visible widget but
/// the start buttons (their click during their work is its cancel) and the page tabs
/// (the page stays the one chosen before the work, so that no board is laid after it).
std::vector<QWidget*> Reachable()
{
    std::vector<QWidget*> widgets;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isModal())
            continue;
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisible() && !IsStartButton(*widget) && !qobject_cast<QTabBar*>(widget) &&
                !qobject_cast<QTabBar*>(widget->parentWidget()))
                widgets.push_back(widget);
    }
    return widgets;
}

constexpr int kKinds = 6, kKey = 3, kComposedText = 4;

/// The widget that input of `kind` to `widget` reaches: the one under the pointer, or
/// the one with the keyboard focus.
const QWidget* Receiver(int kind, QWidget& widget)
{
    if (kind == kKey || kind == kComposedText)
        return QApplication::focusWidget();
    const QWidget* under =
        widget.window()->childAt(widget.mapTo(widget.window(), widget.rect().center()));
    return under ? under : &widget;
}

/// One piece of input of the user of `kind`, to `widget` or to the focus.
std::string Use(int kind, std::mt19937& random, QWidget& widget)
{
    const int keys[] = {Qt::Key_Down, Qt::Key_Up,     Qt::Key_Space, Qt::Key_Return,
                        Qt::Key_Tab,  Qt::Key_Delete, Qt::Key_7,     Qt::Key_PageDown};
    switch (kind) {
    case 0:
        SystemClick(widget);
        return "click";
    case 1:
        SystemClick(widget, std::nullopt, Qt::LeftButton, true);
        return "double click";
    case 2:
        SystemClick(widget, std::nullopt, Qt::RightButton);
        return "right click";
    case 3: {
        const int key = keys[random() % std::size(keys)];
        SystemKey(*widget.window(), key, key == Qt::Key_7 ? "7" : QString());
        return "key";
    }
    case 4:
        CommitText(QString::fromUtf8("\xc3\xa9"));
        return "composed text";
    default:
        QueueWheelNotches(widget, random() % 2 ? 2 : -2);
        return "wheel";
    }
}

/// `operation` on the page `page`, left alone (without `random`) or with input at every
/// pump; the focus starts on the widget `focusAt` picks among the reachable ones.
std::map<std::string, std::string> RunOnPage(const Operation& operation, int page,
                                             std::size_t focusAt, std::mt19937* random,
                                             std::vector<std::string>& focusMoved)
{
    Scene scene;
    if (operation.prepare)
        operation.prepare(scene);
    auto& pages = *scene.Main<QTabWidget>(Control::Pages);
    if (pages.currentIndex() == 0)
        pages.setCurrentIndex(page);
    QApplication::setActiveWindow(&scene.form);
    if (const std::vector<QWidget*> widgets = Reachable(); !widgets.empty())
        widgets[focusAt % widgets.size()]->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    SetRandomSeed(1);
    if (!random) {
        operation.start(scene);
    } else {
        AtEachPump(scene, operation.start, [&](int pump) {
            for (int i = 0; i < 2; ++i) {
                const std::vector<QWidget*> widgets = Reachable();
                if (widgets.empty() || !scene.engine.EngineBusy)
                    return;
                QWidget& widget = *widgets[(*random)() % widgets.size()];
                const int kind = int((*random)() % kKinds);
                const QWidget* receiver = Receiver(kind, widget);
                const bool refused = receiver && !scene.form.busyGate().Admits(*receiver);
                const QObject* focus = QGuiApplication::focusObject();
                const std::string what = Use(kind, *random, widget);
                if (refused && QGuiApplication::focusObject() != focus)
                    focusMoved.push_back(what + " on " + widget.objectName().toStdString() +
                                         " at pump " + std::to_string(pump));
            }
        });
    }
    EXPECT_FALSE(scene.engine.EngineBusy);
    return Outcome(scene);
}

} // namespace

TEST(InputDuringLongOperations, SeededInputAtEveryPumpChangesNothing)
{
    for (std::size_t i = 0; i < std::size(kOperations); ++i) {
        const Operation& operation = kOperations[i];
        const std::uint32_t seed = kSeed + std::uint32_t(i);
        SCOPED_TRACE(std::string(operation.name) + ", seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const int page = int(random() % 6);
        const std::size_t focusAt = random();
        std::vector<std::string> focusMoved;
        const auto alone = RunOnPage(operation, page, focusAt, nullptr, focusMoved);
        const auto disturbed = RunOnPage(operation, page, focusAt, &random, focusMoved);
        EXPECT_EQ(Differences(alone, disturbed), std::vector<std::string>{});
        EXPECT_EQ(focusMoved, std::vector<std::string>{});
    }
}
