// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include <functional>

/// Event types of the raster controls. The sender is the control that fires the event.

/// A plain notification (`OnChange`, `OnScroll`, ...).
using TControlEvent = std::function<void(QWidget* sender)>;

/// A mouse button pressed or released at control coordinates (x, y).
using TControlMouseEvent = std::function<void(QWidget* sender, Qt::MouseButton button,
                                              Qt::KeyboardModifiers shift, int x, int y)>;

/// The mouse moved to control coordinates (x, y).
using TControlMouseMoveEvent =
    std::function<void(QWidget* sender, Qt::KeyboardModifiers shift, int x, int y)>;
