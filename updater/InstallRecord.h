// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

/// The record an install keeps in the application folder while it renames files, so
/// that a start after the program was killed halfway can finish or undo the install.
/// Every path in it is relative to the application folder.
struct InstallRecord {
    /// One replaced file: `target`, its new copy `target` + ".new-" + `suffix` and,
    /// when the target existed (`hadOld`), the old file set aside as `target` +
    /// ".old-" + `suffix`.
    struct File {
        std::string target;
        std::string suffix;
        bool hadOld = false;
    };
    /// False once the install is being undone: a start then undoes it whatever state
    /// its renames are in.
    bool forward = true;
    /// True while the new copies are being made, before any rename: a start then only
    /// removes the copies and leaves every target as it is.
    bool staging = false;
    std::vector<File> files;
};

/// The record's file in `applicationFolder` (with or without a trailing "/").
std::string InstallRecordPath(const std::string& applicationFolder);

/// Writes `record` to `path` in one step (a file of that name is whole or absent).
bool SaveInstallRecord(const std::string& path, const InstallRecord& record);

/// The record `text` holds; nullopt when it is not a whole record, or when a name
/// in it leads outside the folder it is relative to.
std::optional<InstallRecord> ParseInstallRecord(const std::string& text);
