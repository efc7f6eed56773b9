// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

/// File-system services. Paths use "/" and may be absolute or relative to the
/// current folder. No function here throws: each reports failure as false, an empty
/// text or an empty list.

/// Deletes the folder `path` with everything in it, without asking. True when the
/// folder existed and is gone. Symbolic links inside are removed, never followed.
///
/// It is meant for the program's own work folders only and refuses (returns false,
/// deleting nothing) an empty path, anything that is not a real folder (a file, a
/// link to a folder, a missing path), a path with fewer than two components after
/// resolving "." and ".." ("/", "/home"), the home folder or any folder above it, and
/// the current folder or any folder above it.
bool DelDir(const std::string& path);

/// Creates a new folder inside `parent` whose name is `prefix` followed by six
/// characters no other folder there has, even in another process; only the user the
/// program runs as may enter it. Returns its path (without a trailing "/"), empty when
/// it cannot be created.
std::string CreateUniqueFolder(const std::string& parent, std::string_view prefix);

/// True when `path` names something that is not a folder (a file, or a link to one).
bool FileExists(const std::string& path);

/// True when `path` names a folder (or a link to one).
bool DirectoryExists(const std::string& path);

/// Creates the folder `path` and any missing folders above it. True when the folder
/// exists afterwards, including when it existed before.
bool ForceDirectories(const std::string& path);

/// Copies the file `from` to `to`. With `overwrite` false an existing `to` is left
/// alone and the call fails. Copying a file onto itself fails.
bool CopyFileTo(const std::string& from, const std::string& to, bool overwrite);

/// Renames or moves `from` to `to`. Fails, changing nothing, when `to` already
/// exists, so that a rename never silently replaces another file.
bool RenameFile(const std::string& from, const std::string& to);

/// Renames the file `from` to `to` in one step, replacing a file `to` that exists, so
/// that `to` is always either the old file or the new one. Fails, changing nothing,
/// when `from` is not a file or `to` is a folder.
bool ReplaceFile(const std::string& from, const std::string& to);

/// Deletes the file `path`. Fails for a missing path and for a folder.
bool DeleteFile(const std::string& path);

/// The names (without folder) of the files in `folder` whose names match `pattern`,
/// where "*" stands for any run of characters and "?" for any one byte, ASCII letters
/// compared without regard to case; "*.*" matches every file, as "*" does. Folders
/// are not listed. Sorted without regard to case (ties in byte order). Empty when the
/// folder is missing or unreadable.
std::vector<std::string> FindFiles(const std::string& folder, std::string_view pattern);

/// Whether a save waits until its file is on the disk.
enum class Durability {
    Synced,   ///< results, settings, presets and lists: on the disk when the save returns
    Unsynced, ///< files the program can make again (a derived, temporary library): left
              ///< to the system, still written whole or not at all
};

/// Writes `bytes` as the whole new content of the file `path` without ever leaving
/// a half-written file: the bytes go to a temporary file in the same folder, which
/// is then renamed over `path`. An existing file keeps its permissions; when `path`
/// is a symbolic link, the file it points to is replaced. A file that nobody may write
/// (read-only) is refused. On failure `path` is as it was and no temporary file is
/// left behind.
/// `durability` says whether the bytes are on the disk before the save returns.
bool SaveFileAtomically(const std::string& path, std::string_view bytes,
                        Durability durability = Durability::Synced);

/// Removes from `folder` (not its sub-folders) the temporary files that saves cut short
/// by a killed program left behind: those `SaveFileAtomically` names after the process
/// that wrote them, when that process no longer runs. A live process's file, and any
/// other file, stays. Returns the number of files removed.
int RemoveSaveLeftovers(const std::string& folder);

/// True when `path` is a folder itself, not a link to one, and belongs to the user the
/// program runs as. A clean-up looks for the program's leftovers only in such a folder,
/// so that it never reaches through a link into someone else's files.
bool IsOwnFolder(const std::string& path);

/// True when `path` is a file itself, not a link to one, that belongs to the user the
/// program runs as.
bool IsOwnFile(const std::string& path);

/// True when `name` can name a file or folder inside a folder and nothing else: not
/// empty, not "." or "..", without "/" and without control characters (below 0x20,
/// and DEL).
bool IsPlainFileName(std::string_view name);

/// Path parts, split at the last "/" (and, for the extension, at the last "." of the
/// file name):
///   ExtractFileName("/a/b.c.jpg") == "b.c.jpg"
///   ExtractFilePath("/a/b.c.jpg") == "/a/"     ("" when there is no "/")
///   ExtractFileExt("/a/b.c.jpg")  == ".jpg"    ("" when the name has no ".")
///   ChangeFileExt("/a/b.c.jpg", ".png") == "/a/b.c.png" (the extension is added when
///   there is none, and removed when `ext` is empty)
std::string ExtractFileName(std::string_view path);
std::string ExtractFilePath(std::string_view path);
std::string ExtractFileExt(std::string_view path);
std::string ChangeFileExt(std::string_view path, std::string_view ext);
