// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/BusyGate.h"

#include "Engine.h"
#include "RasterRangeBars.h"
#include "mainwindow/QtEngineHost.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::seconds kNoticeTime{3};
constexpr std::chrono::milliseconds kRetryTime{50};

bool IsNamed(const QWidget& widget, Control control)
{
    return widget.objectName() ==
           QLatin1String(ObjectName(control).data(), qsizetype(ObjectName(control).size()));
}

bool Within(const QWidget& target, Control control)
{
    for (const QWidget* widget = &target; widget; widget = widget->parentWidget())
        if (IsNamed(*widget, control))
            return true;
    return false;
}

bool IsUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::Wheel:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The input that starts something: the status says why nothing happens, once per
// click or key rather than for its release too.
bool StartsSomething(const QEvent& event)
{
    return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::KeyPress ||
           event.type() == QEvent::Wheel || event.type() == QEvent::Shortcut ||
           event.type() == QEvent::InputMethod;
}

// The viewer shows the result: its only control that does more than show is "Save".
bool InViewer(const QWidget& widget)
{
    const QWidget* window = widget.window();
    return window && window->objectName() == QLatin1String("ViewerWindow") &&
           widget.objectName() != QLatin1String("SavePicture");
}

bool IsScrollBar(const QWidget& widget)
{
    return qobject_cast<const QScrollBar*>(&widget) ||
           dynamic_cast<const TCustomRangeBar*>(&widget) != nullptr;
}

// The widget a click or a wheel turn that the window system gives `window` goes to:
// the one under the pointer. Null for other input, which the window hands to the
// widget with the keyboard focus as it was.
const QWidget* WidgetUnderPointer(const QWindow& window, const QEvent& event)
{
    QPointF at;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        at = static_cast<const QMouseEvent&>(event).position();
        break;
    case QEvent::Wheel:
        at = static_cast<const QWheelEvent&>(event).position();
        break;
    default:
        return nullptr;
    }
    for (const QWidget* topLevel : QApplication::topLevelWidgets())
        if (topLevel->windowHandle() == &window) {
            const QWidget* child = topLevel->childAt(at.toPoint());
            return child ? child : topLevel;
        }
    return nullptr;
}

} // namespace

BusyGate::BusyGate(Engine& engine, QtEngineHost& host) : engine_(engine), host_(host)
{
    qApp->installEventFilter(this);
    notice_.setSingleShot(true);
    notice_.setInterval(kNoticeTime);
    connect(&notice_, &QTimer::timeout, this, [this] { host_.EndNotice(); });
    retry_.setObjectName("BusyGateRetry");
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryTime);
    connect(&retry_, &QTimer::timeout, this, [this] { RunWaiting(); });
    engine_.IdleHook = [this] {
        EndNotice();
        // Queued, so that what waited runs after the handler that ran the work returns.
        if (!waiting_.empty())
            QMetaObject::invokeMethod(
                this, [this] { RunWaiting(); }, Qt::QueuedConnection);
    };
}

BusyGate::~BusyGate()
{
    engine_.IdleHook = nullptr;
}

void BusyGate::WhenIdle(std::function<void()> action)
{
    if (engine_.EngineBusy || engine_.PausedForInput())
        Wait(std::move(action));
    else
        action();
}

void BusyGate::OutsidePauses(std::function<void()> action)
{
    if (engine_.PausedForInput())
        Wait(std::move(action));
    else
        action();
}

void BusyGate::Wait(std::function<void()> action)
{
    waiting_.push_back(std::move(action));
    // The end of busy work runs what waits (`Engine::IdleHook`); a message box shown
    // outside it ends unannounced.
    if (!engine_.EngineBusy)
        retry_.start();
}

void BusyGate::AdmitAsCancel(QWidget& button)
{
    cancels_.emplace_back(&button);
}

void BusyGate::RunWaiting()
{
    // Each action may start busy work of its own: the rest waits for its end.
    while (!waiting_.empty() && !engine_.EngineBusy) {
        if (engine_.PausedForInput()) {
            retry_.start();
            return;
        }
        const std::function<void()> action = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        action();
    }
}

void BusyGate::EndNotice()
{
    notice_.stop();
    host_.EndNotice();
}

bool BusyGate::Admits(const QWidget& target) const
{
    if (!engine_.EngineBusy)
        return true;
    // The work's own questions and messages are answered while it waits for them.
    if (const QWidget* window = target.window(); window && window->isModal())
        return true;
    for (const QWidget* widget = &target; widget; widget = widget->parentWidget()) {
        if (IsNamed(*widget, Control::Create) || IsNamed(*widget, Control::Quorvexize))
            return engine_.StartButtonStops();
        if (std::find(cancels_.begin(), cancels_.end(), widget) != cancels_.end())
            return true;
        if (qobject_cast<const QTabBar*>(widget) || IsScrollBar(*widget) ||
            IsNamed(*widget, Control::PaintScale) || InViewer(*widget))
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

bool BusyGate::eventFilter(QObject* watched, QEvent* event)
{
    if (!engine_.EngineBusy || !IsUserInput(*event))
        return false;
    const QWidget* target = nullptr;
    if (watched->isWidgetType())
        target = static_cast<const QWidget*>(watched);
    else if (watched->isWindowType())
        target = WidgetUnderPointer(static_cast<const QWindow&>(*watched), *event);
    if (!target)
        return false;
    // A wheel over a list or a tree scrolls it.
    if (event->type() == QEvent::Wheel && target->parentWidget() &&
        qobject_cast<const QAbstractScrollArea*>(target->parentWidget()))
        return false;
    // The pen's stroke ends with the release, whenever it comes: held over, it would
    // paint on once the work has ended.
    if (event->type() == QEvent::MouseButtonRelease && Within(*target, Control::DrawBoard))
        return false;
    if (Admits(*target))
        return false;
    if (StartsSomething(*event)) {
        host_.ShowNotice(" Busy: please wait");
        notice_.start();
    }
    event->ignore();
    return true;
}
