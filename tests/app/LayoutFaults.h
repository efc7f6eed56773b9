// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QWidget>

#include <string>
#include <vector>

inline std::string Describe(const QWidget* widget)
{
    return widget->metaObject()->className() + std::string(" ") +
           widget->objectName().toStdString();
}

/// Faults of the visible widgets under `root`: smaller than they need, reaching out
/// of their parent, or overlapping a sibling.
inline std::vector<std::string> LayoutFaults(const QWidget* root)
{
    std::vector<std::string> faults;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (const QWidget* w : widgets) {
        // Qt's own parts of composite controls lay themselves out.
        if (!w->isVisible() || w->isWindow() || w->objectName().startsWith("qt_") ||
            qobject_cast<const QTabWidget*>(w->parent()))
            continue;
        // A minimum size set on the widget replaces its hint, as layouts take it.
        QSize need = w->minimumSizeHint();
        if (w->minimumWidth() > 0)
            need.setWidth(w->minimumWidth());
        if (w->minimumHeight() > 0)
            need.setHeight(w->minimumHeight());
        if (w->width() < need.width() || w->height() < need.height())
            faults.push_back(Describe(w) + " is cut off: " + std::to_string(w->width()) + " x " +
                             std::to_string(w->height()) + " < " + std::to_string(need.width()) +
                             " x " + std::to_string(need.height()));
        const QWidget* parent = w->parentWidget();
        if (!parent->rect().contains(w->geometry()) &&
            parent->objectName() != "qt_tabwidget_stackedwidget")
            faults.push_back(Describe(w) + " reaches out of " + Describe(parent));
        for (const QObject* other : parent->children()) {
            const auto* sibling = qobject_cast<const QWidget*>(other);
            if (sibling && sibling != w && sibling->isVisible() && !sibling->isWindow() &&
                sibling < w && sibling->geometry().intersects(w->geometry()))
                faults.push_back(Describe(w) + " overlaps " + Describe(sibling));
        }
    }
    return faults;
}

inline void SaveScreenshot(QWidget& form, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVEX_SCREENSHOTS");
    if (!folder.isEmpty())
        form.grab().save(QDir(folder).filePath(name + ".png"));
}

/// Saves an engine picture beside the screenshots, at most 1000 pixels wide.
inline void SavePicture(Bitmap24 picture, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORVEX_SCREENSHOTS");
    if (folder.isEmpty() || picture.IsEmpty())
        return;
    QImage image = picture.WrapAsImage().copy();
    if (image.width() > 1000)
        image = image.scaledToWidth(1000, Qt::SmoothTransformation);
    image.save(QDir(folder).filePath(name + ".png"));
}
