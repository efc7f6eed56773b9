// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WebUpdater.h"

class BusyWork;
class QWidget;

/// The web updater's host over the main window: modal message boxes over `window`
/// with the application's title, the window's caption, the busy cursor over the whole
/// application, the busy work of the check as the message pump, the desktop's opener
/// for folders, and the application's orderly quit.
class QtUpdaterHost : public UpdaterHost {
  public:
    explicit QtUpdaterHost(QWidget& window) : window_(window) {}
    ~QtUpdaterHost() override;

    void Warning(std::string_view text) override;
    void Information(std::string_view text) override;
    bool OkCancel(std::string_view text) override;
    bool YesAbort(std::string_view text) override;
    std::string Caption() override;
    void SetCaption(std::string_view text) override;
    /// `crDefault` unless this host has put up another cursor.
    int ScreenCursor() override;
    /// Any cursor but `crDefault` shows the busy cursor (`crAppStart`: the program
    /// works but still answers); `crDefault` takes it down again.
    void SetScreenCursor(int cursor) override;
    /// The pause for input of the busy work set by `PauseThrough`, so that the engine
    /// counts it as its own and refuses work started in it; none without one.
    void PumpMessages() override;
    /// The busy work that holds the engine while the updater works, or null.
    void PauseThrough(const BusyWork* work) { work_ = work; }
    void OpenFolder(const std::string& folder) override;
    bool StartRestartScript(const std::string& script) override;
    /// Asks the application to quit once control is back in its event loop: every
    /// window is closed as on the user's request, and the program ends.
    void EndProgram() override;

  private:
    QWidget& window_;
    int cursor_ = crDefault;
    const BusyWork* work_ = nullptr;
};
