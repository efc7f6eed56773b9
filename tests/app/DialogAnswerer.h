// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QTimer>

#include <optional>
#include <string>

/// Answers every file, colour and font dialog that opens while it lives, as a user
/// would: a file dialog with `file`, a colour dialog with `colour`, a font dialog with
/// `font` (each cancelled when unset). Counts the dialogs it answered.
class DialogAnswerer {
  public:
    std::optional<std::string> file;
    std::optional<QColor> colour;
    std::optional<QFont> font;
    int answered = 0;

    DialogAnswerer()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                ++answered;
                if (!file)
                    return dialog->reject();
                dialog->selectFile(QString::fromStdString(*file));
                // Through QDialog, where accepting is public: the file dialog's own
                // accept checks the chosen file as its OK button does.
                static_cast<QDialog*>(dialog)->accept();
            } else if (auto* dialog = qobject_cast<QColorDialog*>(modal)) {
                ++answered;
                if (!colour)
                    return dialog->reject();
                dialog->setCurrentColor(*colour);
                dialog->accept();
            } else if (auto* dialog = qobject_cast<QFontDialog*>(modal)) {
                ++answered;
                if (!font)
                    return dialog->reject();
                dialog->setCurrentFont(*font);
                dialog->accept();
            }
        });
        timer_.start();
    }

  private:
    QTimer timer_;
};
