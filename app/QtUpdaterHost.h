// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WebUpdater.h"

class QWidget;

/// The web updater's host over the main window: modal message boxes over `window`
/// with the application's title, the window's caption, the busy cursor over the whole
/// application, Qt's event processing as the message pump, and the desktop's opener
/// for folders.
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
    void PumpMessages() override;
    void OpenFolder(const std::string& folder) override;

  private:
    QWidget& window_;
    int cursor_ = crDefault;
};
