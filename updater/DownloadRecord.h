// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

/// The record an update run keeps in its updates folder of the files it downloads
/// there, so that a start after the run was killed removes them.
std::string DownloadRecordName();

/// Writes the record of `names` (relative to the updates folder, "/" separators) to
/// the file `path` in one step. Fails, writing nothing, when a name is not a plain
/// relative path: empty, absolute, with an empty, "." or ".." part or a control
/// character.
bool SaveDownloadRecord(const std::string& path, const std::vector<std::string>& names);

/// Removes the downloads that the record in the updates folder `folder` names, then
/// the record, then `folder` when that leaves it empty. Only the program user's own
/// files are removed, reached without following a link; a `folder` that is a link or
/// not the user's, a record that is not a whole record (or is a link, a pipe...) and
/// every file the record does not name are left alone. Returns the number of
/// downloads removed.
int RemoveRecordedDownloads(const std::string& folder);
