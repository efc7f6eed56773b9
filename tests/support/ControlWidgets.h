// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlPrinting.h"

#include <QRadioButton>
#include <QString>
#include <QWidget>

/// The widget of `control` in `window`; null when the window has none of type `T`.
template <class T> T* Widget(const QWidget& window, Control control)
{
    const std::string_view name = ObjectName(control);
    return window.findChild<T*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
}

/// Button `index` of radio group `group` in `window`.
inline QRadioButton* RadioButtonOf(const QWidget& window, Control group, int index)
{
    const std::string_view name = ObjectName(group);
    return window.findChild<QRadioButton*>(QString::fromUtf8(name.data(), qsizetype(name.size())) +
                                           "_" + QString::number(index));
}
