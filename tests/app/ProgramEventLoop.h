// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

/// Runs the program's event loop, as its main block does, until the program ends, and
/// returns the exit code; 1 when it has not ended after ten seconds. Leaves nothing behind
/// for the tests that run after it in the same process: the guard timer dies with the call,
/// and a quit that Qt posted meanwhile (closing the last window posts one) is dropped, for
/// a quit handled outside the program's loop ends every later dialog's loop at once.
inline int RunProgramEventLoop()
{
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(10000);
    const int code = QApplication::exec();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    return code;
}

/// Handles the program's events until `done` holds, as the program's loop would, and
/// returns whether it holds; gives up after ten seconds of waiting.
inline bool ProcessEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 10'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
