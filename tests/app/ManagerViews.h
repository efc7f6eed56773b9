// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings-list manager's lists and views show, for its tests.
#pragma once

#include "PathText.h"

#include <QListWidget>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Texts = std::vector<std::string>;

/// The control `name` of `window`; a failed expectation when it is missing.
template <class T> T* Find(const QWidget& window, const char* name)
{
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

/// The text of each row of a list, as the bytes of the name it shows.
inline Texts ItemTexts(const QListWidget* list)
{
    Texts texts;
    for (int row = 0; row < list->count(); ++row)
        texts.push_back(BytesOfText(list->item(row)->text()));
    return texts;
}

/// Each row of a mask view: its check mark ("+" or "-"), caption and factor texts.
inline Texts Rows(const QTreeWidget* view)
{
    Texts rows;
    for (int row = 0; row < view->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = view->topLevelItem(row);
        std::string text = item->checkState(0) == Qt::Checked ? "+" : "-";
        for (int column = 0; column < view->columnCount(); ++column)
            text.append(" ").append(item->text(column).toStdString());
        rows.push_back(text);
    }
    return rows;
}
