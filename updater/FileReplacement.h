// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

/// Replaces a set of files all together or not at all. Each new file is first copied
/// beside the file it replaces (`Stage`); `Commit` then renames every copy over its
/// target, keeping the old files aside until `Keep`. Whatever fails, and whenever the
/// replacement is dropped before `Keep`, every target is put back as it was: old files
/// return, files that did not exist are removed, and no copy is left behind.
class FileReplacement {
  public:
    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    /// Copies the file `source` to a new file in the folder of `target` (absolute, its
    /// folder existing). The copy takes the permissions of the file it will replace,
    /// or those of `source` for a new file. Returns "" on success, else the reason.
    std::string Stage(const std::string& source, const std::string& target);
    /// Puts every staged copy in place of its target. On failure every target is put
    /// back and the reason is returned; "" on success.
    std::string Commit();
    /// Puts back every target replaced so far and drops the staged copies.
    void Rollback();
    /// Makes the replacement final: the old files kept aside are deleted.
    void Keep();

  private:
    struct Entry {
        std::string target, staged, aside; ///< aside: the old file while it is kept
        bool committed = false;
    };
    std::vector<Entry> entries_;
};
