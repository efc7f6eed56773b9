// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Status codes of download notifications.
inline constexpr int BINDSTATUS_DOWNLOADINGDATA = 5;
inline constexpr int BINDSTATUS_ENDDOWNLOADDATA = 6;

/// Follows one download: its latest progress in percent and a few readable lines about
/// its latest notification, and answers each notification with "go on" or "abort".
class TDownloadCallback {
  public:
    bool Cancel = false;
    int ProgressMax = 100;
    int Position = 0;
    /// Runs at every notification before it is answered, so that the owner can handle
    /// window messages and set `Cancel`.
    std::function<void(TDownloadCallback&)> OnNotify;

    /// The download begins: Position 0 of 100.
    void OnStartBinding();
    /// A notification: `progress` in percent, a status code (1 to 14 are named in the
    /// lines) and its text. Returns false, asking to abort, when `Cancel` is set.
    bool OnProgress(int progress, int progressMax, int statusCode, std::string_view statusText);
    /// The lines describing the latest notification.
    const std::vector<std::string>& Lines() const { return lines_; }

  private:
    std::vector<std::string> lines_;
};
