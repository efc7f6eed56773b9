// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "dialogs/Splash.h"
#include "mainwindow/MainWindow.h"

#include <QWidget>

#include <memory>
#include <vector>

class QApplication;

/// The program's windows, created in their fixed order: the main window first, then
/// the viewer, cell editors, about box, library dialogs and the settings manager.
struct ProgramWindows {
    std::unique_ptr<SplashWindow> splash;
    std::unique_ptr<MainWindow> main;
    /// CellLocatorWindow, CellReplacementWindow, AboutWindow, LibraryNameDialog,
    /// IniManagerWindow, ViewerWindow, DefaultDirectoryDialog, LibraryRenameDialog,
    /// NewDirectoryDialog, in that order.
    std::vector<std::unique_ptr<QWidget>> others;
};

/// The application's title, shown in the main window's caption at rest.
inline constexpr const char* kApplicationTitle = "Quorvex 6.0";

/// Shows the splash window, sets the application's title, creates the ten windows in
/// order and runs the main window's start-up. `result` says whether the program may
/// go on to its message loop.
ProgramWindows CreateProgramWindows(const ProgramPaths& paths, StartUpResult& result);

/// The main block: creates the windows, then runs the message loop unless start-up
/// ended the program. Returns the process's exit code.
int RunMainBlock(QApplication& app, const ProgramPaths& paths);
