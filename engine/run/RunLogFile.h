// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>
#include <vector>

/// `name` inside `folder`: joined with one "/" (none is added when `folder` already
/// ends with it). Empty when `folder` is empty, so that nothing is ever written to
/// the current folder by accident.
std::string FileInFolder(const std::string& folder, const std::string& name);

/// The run log files of one session (one start of the program). A log file keeps what
/// earlier sessions wrote to it: every save writes that text first, then this
/// session's lines, so the log of earlier runs is never lost.
class RunLogFiles {
  public:
    /// Writes `path`: the text it held before this session first wrote it (ended with
    /// CR LF when its last line had no line end), then every line of `lines` followed
    /// by CR LF. The whole file is replaced at once: a failed write leaves it as it
    /// was. Returns the error for the user, naming the file, or "" on success. An
    /// empty `path`, and a file that is there but cannot be read, are refused.
    std::string Save(const std::vector<std::string>& lines, const std::string& path);

  private:
    /// What each file held before this session wrote it, by path.
    std::map<std::string, std::string> earlier_;
};
