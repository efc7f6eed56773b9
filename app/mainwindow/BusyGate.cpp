// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/BusyGate.h"

#include "Engine.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

namespace {

bool IsNamed(const QWidget& widget, Control control)
{
    return widget.objectName() == QLatin1String(ObjectName(control).data(),
                                                qsizetype(ObjectName(control).size()));
}

bool IsUserInput(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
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
           event.type() == QEvent::Wheel || event.type() == QEvent::Shortcut;
}

// The viewer shows the result: its only control that does more than show is "Save".
bool InViewer(const QWidget& widget)
{
    const QWidget* window = widget.window();
    return window && window->objectName() == QLatin1String("ViewerWindow") &&
           widget.objectName() != QLatin1String("SavePicture");
}

} // namespace

BusyGate::BusyGate(Engine& engine, EngineHost& host) : engine_(engine), host_(host)
{
    qApp->installEventFilter(this);
    // Queued, so that what waited runs after the handler that ran the work returns.
    engine_.IdleHook = [this] {
        if (!waiting_.empty())
            QMetaObject::invokeMethod(this, [this] { RunWaiting(); }, Qt::QueuedConnection);
    };
}

BusyGate::~BusyGate()
{
    engine_.IdleHook = nullptr;
}

void BusyGate::WhenIdle(std::function<void()> action)
{
    if (!engine_.EngineBusy) {
        action();
        return;
    }
    waiting_.push_back(std::move(action));
}

void BusyGate::RunWaiting()
{
    // Each action may start busy work of its own: the rest waits for its end.
    while (!waiting_.empty() && !engine_.EngineBusy) {
        const std::function<void()> action = std::move(waiting_.front());
        waiting_.erase(waiting_.begin());
        action();
    }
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
        if (qobject_cast<const QTabBar*>(widget) || qobject_cast<const QScrollBar*>(widget) ||
            IsNamed(*widget, Control::PaintScale) || InViewer(*widget))
            return true;
        if (widget->isWindow())
            break;
    }
    return false;
}

bool BusyGate::eventFilter(QObject* watched, QEvent* event)
{
    if (!engine_.EngineBusy || !watched->isWidgetType() || !IsUserInput(*event))
        return false;
    const auto& target = static_cast<const QWidget&>(*watched);
    // A wheel over a list or a tree scrolls it.
    if (event->type() == QEvent::Wheel && target.parentWidget() &&
        qobject_cast<const QAbstractScrollArea*>(target.parentWidget()))
        return false;
    if (Admits(target))
        return false;
    if (StartsSomething(*event))
        host_.SetStatus(" Busy: please wait");
    event->ignore();
    return true;
}
