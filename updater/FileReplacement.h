// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstallRecord.h"

#include <functional>
#include <string>
#include <vector>

/// Replaces a set of files inside one folder all together or not at all. Each new file
/// is first copied beside the file it replaces (`Stage`); `Commit` then renames every
/// copy over its target, keeping the old files aside until `Keep`. Whatever fails, and
/// whenever the replacement is dropped before `Keep`, every target is put back as it
/// was: old files return, files that did not exist are removed, and no copy is left
/// behind.
///
/// Every `Stage` lists its copy in an install record (InstallRecord.h) in the folder,
/// and before its first rename `Commit` turns it into the record of the renames;
/// `Keep` and `Rollback` remove it once done. Should the process die in between,
/// `RecoverInterruptedInstall` at the next start removes the copies, or finishes or
/// undoes the replacement, from that record.
class FileReplacement {
  public:
    /// Replaces files inside `folder` (which must exist). `afterEachRename`, when set,
    /// runs after every rename of a target or its copy, so that tests can end the
    /// process between any two of them.
    explicit FileReplacement(const std::string& folder,
                             std::function<void()> afterEachRename = {});
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    /// Copies the file `source` to a new file in the folder of `target` (absolute,
    /// inside the replacement's folder once links are resolved, its folder existing).
    /// The copy takes the permissions of the file it will replace, or those of `source`
    /// for a new file. Returns "" on success, else the reason.
    std::string Stage(const std::string& source, const std::string& target);
    /// Puts every staged copy in place of its target. On failure every target is put
    /// back and the reason is returned; "" on success.
    std::string Commit();
    /// Puts back every target replaced so far and drops the staged copies.
    void Rollback();
    /// Makes the replacement final: the old files kept aside are deleted.
    void Keep();

  private:
    void Renamed() const;

    std::string root_;  ///< the folder, resolved, with a trailing "/"
    std::string record_; ///< the install record's path
    std::function<void()> afterEachRename_;
    /// Targets relative to `root_`.
    InstallRecord entries_;
    bool recorded_ = false; ///< the record is written: renames may have begun
};

/// Finishes or undoes the replacement that a killed process left in `folder`, from its
/// install record: killed while staging, its copies (regular files only) are removed
/// and no target is touched; when every new copy had taken its target's place, the old
/// files are deleted; otherwise every target is put back as it was. Nothing happens when there
/// is no record. Returns what was done, for the log ("" when nothing was pending); a
/// record that does not read is left as it is, with the files it names.
std::string RecoverInterruptedInstall(const std::string& folder);
