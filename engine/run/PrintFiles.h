// SPDX-License-Identifier: GPL-3.0-or-later
// The result files of a print in the result folder, and how a new print replaces the
// earlier print of the same source whole.
//
// A run writes the files of its print into a work folder of its own inside the result
// folder (".quorvex-print-" and six letters or digits, made by mkdtemp and locked by the
// run for as long as it lives), under short names, so that a file is never refused for
// the length of a name it does not have yet. Once every file is written, the commit:
//   1. writes a journal into the work folder: the new files' final names and those of
//      the earlier print ("<base> (Result).jpg", "<base> (Result n).bmp", ...);
//   2. moves the earlier files into the work folder, the whole result and part 1 first;
//   3. gives the new files their final names (rename(2) replaces at once), the whole
//      result and part 1 last;
//   4. removes the work folder with the earlier files and the journal.
// So the whole result or part 1 is under its final name only while the final names
// hold one print, whole; whenever they may hold less, the journal says how to finish.
// A work folder whose run ended without removing it (a kill) is settled by the next
// print begun or committed in that folder, or by the next start of the program: with a
// journal its commit is finished (the newest whole print wins), without one it is
// removed (the earlier print never left its names). Beginnings, commits and that
// settling are serialised by a lock (flock) on the result folder, so that two
// programs writing prints of one source there never mix them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// Called before each file operation a print makes, with what it is about to do
/// ("make work folder", "write", "write journal", "move earlier", "name", "undo",
/// "remove work folder") and the path it acts on. A test makes the operation fail there,
/// or ends the process there as a kill would; the program sets none.
using PrintFileStep = std::function<void(std::string_view what, const std::string& path)>;

/// Settles what runs that ended without finishing their print left in `folder` (see
/// above). Returns the lines for the run log: each print finished, each work folder that
/// could not be settled ("ERR: "). Nothing when the folder is missing or another
/// program holds its lock.
std::vector<std::string> FinishEndedPrints(const std::string& folder,
                                           const PrintFileStep& step = {});

/// The print one run writes into a result folder.
class NewPrint {
  public:
    /// Begins a print of the source whose result files are named after `base` in
    /// `folder`, which must exist: settles what ended runs left there (`Notes()`), then
    /// makes this run's work folder. `Error()` says why it could not, naming the folder
    /// and the reason.
    NewPrint(std::string folder, std::string base, PrintFileStep step = {});
    /// Removes the work folder with everything in it, unless the print was committed or
    /// a failed commit left it for the next run to finish.
    ~NewPrint();
    NewPrint(const NewPrint&) = delete;
    NewPrint& operator=(const NewPrint&) = delete;

    /// Why the print could not begin; empty when it began.
    const std::string& Error() const { return error_; }
    /// The log lines of what ended runs left, settled when the print began.
    const std::vector<std::string>& Notes() const { return notes_; }

    /// The path to write the file that is to be named `finalName` (a name in the
    /// folder, without a path), in the order of the print's parts: the whole result or
    /// part 1 first. The path is short, whatever the name. Empty when the print did not
    /// begin.
    std::string FileFor(const std::string& finalName);

    struct Committed {
        std::string error; ///< for the user, naming the file and the reason; empty on success
        /// Paths of the earlier result files of the source that the print replaced.
        std::vector<std::string> replaced;
        /// Log lines of what ended runs left, settled before the commit.
        std::vector<std::string> notes;
        /// On failure: whether the earlier print kept its names. When the undo failed
        /// as well, the journal stays and the next print begun in the folder (or the
        /// next start) finishes this one.
        bool earlierKept = true;
    };
    /// Gives every file asked for with `FileFor` its final name and replaces the earlier
    /// print of the source (every result file of `base`, whichever its parts and
    /// extension). On failure the earlier print is left as it was and the new files stay
    /// in the work folder (removed with this object), unless the undo failed too
    /// (`Committed::earlierKept`).
    Committed Commit();

    /// The plan of a commit, as its journal keeps it.
    struct Plan {
        std::vector<std::string> names;   ///< final names of the new files, head first
        std::vector<std::string> earlier; ///< names of the earlier files, head first
    };

  private:
    std::string folder_, base_, work_, error_;
    std::vector<std::string> notes_;
    PrintFileStep step_;
    std::vector<std::string> names_;
    int workFd_ = -1;
    bool settled_ = false; ///< committed, or left for the next run: the folder stays
};
