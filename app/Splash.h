// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

/// The splash window shown while the program starts: a frameless box centred on the
/// screen with the program's name. Start-up hides it when the main window is ready.
class TSplash : public QLabel {
    Q_OBJECT
  public:
    explicit TSplash(QWidget* parent = nullptr);
};
