// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

/// Synthetic input for widget tests: events delivered straight to a widget, with positions
/// in widget coordinates.

inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(pos), widget.mapToGlobal(QPointF(pos)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void Press(QWidget& widget, QPoint pos)
{
    SendMouse(widget, QEvent::MouseButtonPress, pos);
}
inline void MoveTo(QWidget& widget, QPoint pos)
{
    SendMouse(widget, QEvent::MouseMove, pos);
}
inline void Release(QWidget& widget, QPoint pos)
{
    SendMouse(widget, QEvent::MouseButtonRelease, pos);
}

/// A vertical wheel turn of `delta` eighths of a degree (120 per notch).
inline void Wheel(QWidget& widget, int delta)
{
    const QPointF pos(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent event(pos, widget.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}
