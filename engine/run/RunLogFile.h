// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

/// `name` inside `folder`: joined with one "/" (none is added when `folder` already
/// ends with it). Empty when `folder` is empty, so that nothing is ever written to
/// the current folder by accident.
std::string FileInFolder(const std::string& folder, const std::string& name);

/// Writes the run log: every line followed by CR LF, the whole file replaced at once
/// (a failed write leaves the previous file as it was). Returns the error for the
/// user, naming the file, or "" on success. An empty `path` is refused.
std::string SaveRunLog(const std::vector<std::string>& lines, const std::string& path);
