// SPDX-License-Identifier: GPL-3.0-or-later
// The result files of a print in the result folder, and how a new print takes their
// names without ever leaving a set that mixes two prints or looks whole when it is not.
//
// A run writes each file of its print under its unfinished name first; only when every
// file is saved does the earlier print of the same source move aside, whole, and the
// new files take their final names, part 1 last. So the final names show either one
// whole print or, after a kill during those renames, a set without its part 1; a run
// cut short leaves only unfinished names. Nothing is ever replaced or deleted.
#pragma once

#include <string>
#include <vector>

/// The name a result file has until every file of its print is saved: `finalPath` with
/// ", unfinished" before its last ")", so "a (Result 2).jpg" is written as
/// "a (Result 2, unfinished).jpg".
std::string UnfinishedResultPath(const std::string& finalPath);

/// A rename of one file, both full paths.
struct FileMove {
    std::string from, to;
};

/// Renames every `from` to its `to` in order; a rename never replaces a file. When one
/// fails, the renames done are undone and false is returned.
bool MoveFiles(const std::vector<FileMove>& moves);
/// Renames every `to` back to its `from`, the last move first.
void UndoMoves(const std::vector<FileMove>& moves);

/// Which result files of a source `ResultFilesAside` takes.
enum class ResultNames {
    Final,      ///< "<base> (Result).ext" and "<base> (Result n).ext"
    Unfinished, ///< the same with ", unfinished" (what a run cut short left)
};

/// The renames that set the `which` result files (".jpg" and ".bmp") of the source
/// named `base` in `folder` aside as one earlier set: "<base> (Earlier k, Result n).ext"
/// (", unfinished" kept), with k one above the highest k there, so that no name is
/// taken twice. The whole result and part 1 come first, so that a set cut short while
/// it is being moved is never whole under either name. Empty when there are none.
std::vector<FileMove> ResultFilesAside(const std::string& folder, const std::string& base,
                                       ResultNames which);
