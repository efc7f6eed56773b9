// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// Library list files (".lst"): one full picture path per line, every line ended by
/// CR LF, no header. Readers accept LF as well; paths are kept byte for byte, spaces
/// included.

/// The longest line a list file may hold: a Linux path is shorter. A longer line is no
/// picture path; it is left out without ever being held whole in memory.
inline constexpr std::size_t kMaxListLineBytes = 4096;

/// The paths of a list file, or why it could not be read.
struct LibraryListRead {
    std::vector<std::string> paths;
    std::string error; ///< for the user, naming the file; empty when the file was read
    /// For the log when lines were left out: how many were too long to be paths (and
    /// the start of the first), how many paths came after the limit. Empty when every
    /// line was read.
    std::string leftOut;
};

/// Whether a reader hands on the empty lines of a list file.
enum class EmptyLines { Skip, Keep };

/// Reads at most `limit` paths from the list file `fileName`, in file order. Empty
/// lines are skipped and not counted, or with `Keep` read as empty paths; one CR
/// before each LF (or at the end of the file) is dropped. Lines longer than
/// `kMaxListLineBytes`, and paths after the first `limit`, are left out, told in
/// `leftOut`. A missing or unreadable
/// file gives an error and no paths; an empty file gives no paths and no error.
LibraryListRead ReadLibraryList(const std::string& fileName, int limit,
                                EmptyLines emptyLines = EmptyLines::Skip);

/// Writes `paths` as the whole list file `fileName`, each ended by CR LF, through a
/// temporary file so that a failed write leaves the old file as it was. A path
/// holding a line break could not be read back and is refused, writing nothing.
/// Returns the error, naming the file, empty on success.
std::string WriteLibraryList(const std::string& fileName, const std::vector<std::string>& paths);
