// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QCloseEvent>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTabWidget>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>
#include <QtTest/qtestspontaneevent.h>

#include <cstdlib>
#include <optional>

/// Input as the window system delivers it: to the window first, which hands it to the
/// widget under the pointer (clicks, wheel turns) or with the keyboard focus (keys), and
/// gives the focus on a click as it goes. Positions are in the coordinates of the widget
/// named. Nothing here pumps messages.

namespace system_input {

inline ulong NextTimestamp()
{
    // Far apart, so that two clicks never make a double click unless asked for.
    static ulong timestamp = 0;
    return timestamp += 10000;
}

inline QWindow* WindowOf(const QWidget& widget)
{
    return widget.window()->windowHandle();
}

} // namespace system_input

/// Shows the pages that hold `widget`, so that the window system's input can reach it.
inline void Reveal(QWidget& widget)
{
    for (QWidget* page = &widget; page->parentWidget(); page = page->parentWidget())
        if (auto* pages = qobject_cast<QTabWidget*>(page->parentWidget()->parentWidget());
            pages && pages->indexOf(page) >= 0)
            pages->setCurrentWidget(page);
}

/// A press and a release of `button` at `at` on `widget` (its middle by default); a
/// double click is a click, then a press that the window system reports as a double
/// click, and its release.
inline void SystemClick(QWidget& widget, std::optional<QPoint> at = std::nullopt,
                        Qt::MouseButton button = Qt::LeftButton, bool twice = false)
{
    QPointer<QWindow> window = system_input::WindowOf(widget);
    if (!window)
        return;
    const QPointF local = widget.mapTo(widget.window(), at.value_or(widget.rect().center()));
    const QPointF global = window->mapToGlobal(local);
    ulong timestamp = system_input::NextTimestamp();
    for (int click = 0; click < (twice ? 2 : 1) && window; ++click) {
        qt_handleMouseEvent(window, local, global, button, button, QEvent::MouseButtonPress,
                            Qt::NoModifier, int(timestamp));
        if (window)
            qt_handleMouseEvent(window, local, global, Qt::NoButton, button,
                                QEvent::MouseButtonRelease, Qt::NoModifier, int(timestamp));
        ++timestamp;
    }
}

/// A press and a release of `key` given to the window of `widget`, which hands them to
/// its focus widget after the shortcuts have had them.
inline void SystemKey(QWidget& widget, int key, const QString& text = {},
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QPointer<QWindow> window = system_input::WindowOf(widget);
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        if (window)
            qt_handleKeyEvent(window, type, key, modifiers, text);
}

/// The window system's request to close the window of `widget` (its close button).
inline void SystemClose(QWidget& widget)
{
    QWindow* window = system_input::WindowOf(widget);
    if (!window)
        return;
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(window, &close);
}

/// Text composed by the input method (a dead key, a compose sequence, a CJK
/// conversion), committed to the object with the keyboard focus as an input method does.
inline void CommitText(const QString& text)
{
    QObject* focus = QGuiApplication::focusObject();
    if (!focus)
        return;
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(focus, &event);
}

/// `notches` wheel turns over the middle of `widget`, queued as the window system queues
/// them: all are handled at the next message pump, one after another.
inline void QueueWheelNotches(QWidget& widget, int notches)
{
    for (int i = 0; i < std::abs(notches); ++i)
        QMetaObject::invokeMethod(
            qApp,
            [target = QPointer<QWidget>(&widget), up = notches > 0] {
                QWindow* window = target ? system_input::WindowOf(*target) : nullptr;
                if (!window)
                    return;
                const QPointF local = target->mapTo(target->window(), target->rect().center());
                QWheelEvent wheel(local, window->mapToGlobal(local), QPoint(),
                                  QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                                  Qt::NoScrollPhase, false);
                QSpontaneKeyEvent::setSpontaneous(&wheel);
                qApp->notify(window, &wheel);
            },
            Qt::QueuedConnection);
}
