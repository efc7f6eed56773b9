// SPDX-License-Identifier: GPL-3.0-or-later
#include "Splash.h"

// The splash box is a fixed 320 by 160, stays on top without a window frame, and centres its text
// inside a box border.
TSplash::TSplash(QWidget* parent) : QLabel(parent)
{
    setObjectName("TSplash");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle("Quorvex 6.0");
    setText("<h1>Quorvex 6.0</h1><p>Starting...</p>");
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::Box);
    setFixedSize(320, 160);
}
