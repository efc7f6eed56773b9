// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileReplacement.h"

#include "RealPath.h"
#include "RegularFile.h"
#include "UpdateNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A record is a few lines per file; anything far larger is not one of ours.
constexpr std::size_t kMaxRecordBytes = 1 << 20;

bool Exists(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

struct FilePaths {
    std::string target, staged, aside;
};

FilePaths PathsOf(const std::string& root, const InstallRecord::File& file)
{
    const std::string target = root + file.target;
    return {target, target + ".new-" + file.suffix, target + ".old-" + file.suffix};
}

bool Removed(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// Puts one target back as it was before the install, whichever of its renames have
// happened; false when a step failed. The old file is aside exactly when its rename
// happened (a commit never starts while that name is taken), and every step leaves a
// state this function puts back in turn, so that it can be cut anywhere and run again.
bool Undo(const std::string& root, const InstallRecord::File& file,
          const std::function<void()>& renamed)
{
    const FilePaths p = PathsOf(root, file);
    if (file.hadOld && Exists(p.aside)) {
        if (std::rename(p.aside.c_str(), p.target.c_str()) != 0)
            return false;
        if (renamed)
            renamed();
    }
    if (Exists(p.staged))
        return Removed(p.staged); // the new copy never took the target's place
    // A new file in place goes; an old file is back. A folder where a new file was to
    // go was in its way all along: no copy ever took its place.
    std::error_code ec;
    return file.hadOld || fs::is_directory(fs::symlink_status(p.target, ec)) ||
           Removed(p.target);
}

// Undoes every file, the last first; false when one could not be put back.
bool UndoAll(const std::string& root, const InstallRecord& record,
             const std::function<void()>& renamed)
{
    bool undone = true;
    for (auto file = record.files.rbegin(); file != record.files.rend(); ++file)
        undone = Undo(root, *file, renamed) && undone;
    return undone;
}

std::string ResolvedFolder(const std::string& folder)
{
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    std::string resolved = ec ? folder : root.string();
    if (resolved.empty() || resolved.back() != '/')
        resolved += '/';
    return resolved;
}

} // namespace

FileReplacement::FileReplacement(const std::string& folder, std::function<void()> afterEachRename)
    : root_(ResolvedFolder(folder)), record_(InstallRecordPath(root_)),
      afterEachRename_(std::move(afterEachRename))
{
}

FileReplacement::~FileReplacement()
{
    Rollback();
}

void FileReplacement::Renamed() const
{
    if (afterEachRename_)
        afterEachRename_();
}

std::string FileReplacement::Stage(const std::string& source, const std::string& target)
{
    const std::string relative =
        target.starts_with(root_) ? target.substr(root_.size()) : std::string();
    if (relative.empty() || !IsInsideFolder(relative))
        return target + " lies outside " + root_;
    std::string staged = target + ".new-XXXXXX";
    const int descriptor = ::mkstemp(staged.data());
    if (descriptor < 0)
        return "cannot create a file beside " + target + ": " + std::strerror(errno);
    ::close(descriptor);
    entries_.files.push_back({relative, staged.substr(staged.size() - 6), false});
    // Recorded before the copy fills it, so that a start after a kill removes the copies
    // of an install that never began its renames.
    entries_.staging = true;
    if (!SaveInstallRecord(record_, entries_))
        return "cannot write the install record " + record_;
    std::error_code ec;
    fs::copy_file(source, staged, fs::copy_options::overwrite_existing, ec);
    if (ec)
        return "cannot copy " + source + " to " + staged + ": " + ec.message();
    const fs::file_status old = fs::status(target, ec);
    const fs::perms permissions =
        fs::is_regular_file(old) ? old.permissions() : fs::status(source, ec).permissions();
    fs::permissions(staged, permissions, ec);
    return {};
}

std::string FileReplacement::Commit()
{
    for (InstallRecord::File& file : entries_.files) {
        const FilePaths p = PathsOf(root_, file);
        std::error_code ec;
        file.hadOld = fs::is_regular_file(fs::symlink_status(p.target, ec));
        if (file.hadOld && Exists(p.aside)) {
            Rollback();
            return "cannot set " + p.target + " aside: " + p.aside + " is in the way";
        }
    }
    entries_.forward = true;
    entries_.staging = false;
    if (!SaveInstallRecord(record_, entries_)) {
        Rollback();
        return "cannot write the install record " + record_;
    }
    recorded_ = true;
    for (const InstallRecord::File& file : entries_.files) {
        const FilePaths p = PathsOf(root_, file);
        if (file.hadOld) {
            if (std::rename(p.target.c_str(), p.aside.c_str()) != 0) {
                const std::string reason = "cannot set " + p.target + " aside: " + std::strerror(errno);
                Rollback();
                return reason;
            }
            Renamed();
        }
        if (std::rename(p.staged.c_str(), p.target.c_str()) != 0) {
            const std::string reason = "cannot replace " + p.target + ": " + std::strerror(errno);
            Rollback();
            return reason;
        }
        Renamed();
    }
    return {};
}

void FileReplacement::Rollback()
{
    if (recorded_) {
        // From here on a start undoes the install even once every copy is in place.
        entries_.forward = false;
        SaveInstallRecord(record_, entries_);
        // Should a file not go back, the record stays for the next start to try again.
        if (UndoAll(root_, entries_, afterEachRename_))
            ::unlink(record_.c_str());
    } else {
        for (const InstallRecord::File& file : entries_.files)
            ::unlink(PathsOf(root_, file).staged.c_str());
        if (entries_.staging)
            ::unlink(record_.c_str());
    }
    entries_.files.clear();
    entries_.staging = false;
    recorded_ = false;
}

void FileReplacement::Keep()
{
    for (const InstallRecord::File& file : entries_.files)
        if (file.hadOld)
            ::unlink(PathsOf(root_, file).aside.c_str());
    if (recorded_)
        ::unlink(record_.c_str());
    entries_.files.clear();
    recorded_ = false;
}

std::string RecoverInterruptedInstall(const std::string& folder)
{
    const std::string root = ResolvedFolder(folder);
    const std::string path = InstallRecordPath(root);
    if (!Exists(path))
        return {};
    // Anything but a regular file of a record's size (a pipe would hang the start)
    // does not read.
    const std::optional<std::string> text = ReadRegularFile(path, kMaxRecordBytes);
    std::optional<InstallRecord> record = text ? ParseInstallRecord(*text) : std::nullopt;
    // A link put in meanwhile must not carry a rename out of the folder.
    for (std::size_t i = 0; record && i < record->files.size(); ++i)
        if (RealPathInside(root, record->files[i].target) != root + record->files[i].target)
            record.reset();
    if (!record)
        return "The record of an interrupted update, " + path +
               ", does not read; no file was changed.";
    const std::string count = std::to_string(record->files.size());
    if (record->staging) {
        // No rename had begun: the copies go, never a link or a folder of that name.
        bool removed = true;
        for (const InstallRecord::File& file : record->files) {
            const std::string staged = PathsOf(root, file).staged;
            struct stat status {};
            if (::lstat(staged.c_str(), &status) == 0 && S_ISREG(status.st_mode))
                removed = Removed(staged) && removed;
        }
        if (!removed)
            return "The copies of an interrupted update could not all be removed (" + path +
                   "); the next start tries again.";
        ::unlink(path.c_str());
        return "An interrupted update was undone before it changed any file: its " + count +
               " copied file(s) are removed.";
    }
    bool allInPlace = record->forward;
    for (const InstallRecord::File& file : record->files)
        allInPlace = allInPlace && !Exists(PathsOf(root, file).staged);
    bool done = true;
    if (allInPlace) {
        for (const InstallRecord::File& file : record->files)
            done = (!file.hadOld || Removed(PathsOf(root, file).aside)) && done;
    } else {
        done = UndoAll(root, *record, {});
    }
    if (!done)
        return "An interrupted update could not be " +
               std::string(allInPlace ? "completed" : "undone") + " (" + path +
               "); the next start tries again.";
    ::unlink(path.c_str());
    return allInPlace ? "An interrupted update was completed: its " + count +
                            " file(s) are installed."
                      : "An interrupted update was undone: its " + count +
                            " file(s) are as they were before it.";
}
