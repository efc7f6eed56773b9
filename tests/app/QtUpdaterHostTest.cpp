// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/QtUpdaterHost.h"

#include "ProgramEventLoop.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(QtUpdaterHost, TheProgramEndsOnceTheEventLoopHasItBack)
{
    QWidget window;
    window.show();
    QtUpdaterHost host(window);
    bool visibleInLoop = false;
    // A zero-delay single shot runs once the loop starts, so EndProgram is called from inside the
    // running loop.
    QTimer::singleShot(0, [&] {
        host.EndProgram(); // as from an update check the loop runs
        visibleInLoop = window.isVisible();
    });

    // Exit code 0, not the guard's 1 after ten seconds: the close itself ended the loop.
    EXPECT_EQ(RunProgramEventLoop(), 0);

    EXPECT_TRUE(visibleInLoop) << "the handler that asked finished first";
    EXPECT_FALSE(window.isVisible()) << "closed as the user closes it";
}
