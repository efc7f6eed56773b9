// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace {

/// The absolute path with links, "." and ".." resolved; empty when that fails.
fs::path Resolved(const fs::path& path)
{
    // Wraps POSIX calls and std::filesystem, using error_code overloads so that failures come back
    // as return values. DelDir resolves its path and refuses it unless it is a real folder at
    // least two levels below the root and neither the home folder, the current folder, nor above
    // them. SaveFileAtomically writes a temporary file named after the process id and a counter,
    // then renames it over the target. RemoveSaveLeftovers parses those names back to find files
    // whose writer has died. FindFiles filters with a backtracking wildcard match and sorts
    // without regard to case. The remaining functions are single-call checks and text splitting at
    // the last "/".
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and normalizes the rest, so a
    // path whose tail is missing still gives a result.
    fs::path resolved = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::path() : resolved;
}

/// True when `ancestor` is `path` itself or a folder above it (both resolved).
bool IsSameOrAbove(const fs::path& ancestor, const fs::path& path)
{
    auto a = ancestor.begin();
    auto p = path.begin();
    // Compares component by component: "/home/u" is above "/home/u/docs", while "/home/u/docs"
    // against "/home/u" runs out of `path` and fails.
    for (; a != ancestor.end(); ++a, ++p)
        if (p == path.end() || *a != *p)
            return false;
    return true;
}

fs::path HomeFolder()
{
    // A HOME set to an empty string is ignored; the password database is tried next, and if both
    // fail the result is an empty path.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

/// The folders that DelDir must never delete, nor any folder above them.
std::vector<fs::path> ProtectedFolders()
{
    std::vector<fs::path> folders;
    std::error_code ec;
    // If the current folder cannot be read, current_path gives an empty path, which is skipped.
    for (const fs::path& folder : {HomeFolder(), fs::current_path(ec)})
        if (!folder.empty())
            if (fs::path resolved = Resolved(folder); !resolved.empty())
                folders.push_back(std::move(resolved));
    return folders;
}

bool IsDeletableFolder(const std::string& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is refused.
    if (path.empty() || fs::symlink_status(path, ec).type() != fs::file_type::directory)
        return false;
    const fs::path target = Resolved(path);
    const fs::path belowRoot = target.relative_path();
    // relative_path drops the root: "/home" leaves one component and is refused, while
    // "/home/u/work" leaves three.
    if (target.empty() || std::distance(belowRoot.begin(), belowRoot.end()) < 2)
        return false;
    const auto folders = ProtectedFolders();
    return std::none_of(folders.begin(), folders.end(),
                        [&](const fs::path& folder) { return IsSameOrAbove(target, folder); });
}

char LowerAscii(char c)
{
    // Only ASCII letters are folded; all other bytes are compared exactly.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

/// Wildcard match with backtracking to the last "*" only, so that hostile patterns
/// such as "*a*a*a*a*b" stay linear per star instead of exponential.
bool WildcardMatches(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starN = 0;
    while (n < name.size()) {
        // Tracing "a*c" against "abc": "a" matches, "*" records p 1 and n 1, "c" fails against
        // "b", so the star takes one more character (p 2, n 2), and "c" then matches.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    const auto lowerLess = [](char x, char y) {
        // The bytes are compared as unsigned, so bytes above 127 sort after ASCII.
        return static_cast<unsigned char>(LowerAscii(x)) <
               static_cast<unsigned char>(LowerAscii(y));
    };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), lowerLess))
        return true;
    if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), lowerLess))
        return false;
    // Names equal apart from case fall back to byte order, so "A" sorts before "a" and the order
    // is fixed.
    return a < b;
}

constexpr std::string_view kTemporaryPrefix = ".quorvex-", kTemporarySuffix = ".tmp";

/// A name for a temporary file that no other process or call of ours uses.
std::string TemporaryName()
{
    // The atomic counter gives threads of one process different names, and the process id
    // separates processes.
    static std::atomic<unsigned> counter{0};
    return std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + std::string(kTemporarySuffix);
}

bool AllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The process that wrote the temporary file `name`; 0 when `name` is none of ours.
pid_t TemporaryFileWriter(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return 0;
    name = name.substr(kTemporaryPrefix.size(),
                       name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    const std::size_t dash = name.find('-');
    // The id must be digits, a dash, and digits; capping it at nine digits keeps the stol
    // conversion within range.
    if (dash == std::string_view::npos || !AllDigits(name.substr(0, dash)) ||
        !AllDigits(name.substr(dash + 1)) || dash > 9)
        return 0;
    return pid_t(std::stol(std::string(name.substr(0, dash))));
}

bool ProcessRuns(pid_t pid)
{
    // Signal 0 only checks that the process exists; EPERM means it exists under another user, so
    // it counts as running.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may store only part of the bytes, so the loop continues from where it stopped.
        // EINTR is retried, and a result of 0 counts as failure so the loop cannot spin.
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

/// Opens a new temporary file in `folder`; -1 on failure.
int CreateTemporaryFile(const fs::path& folder, fs::path& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = folder / TemporaryName();
        // O_EXCL makes an existing name fail with EEXIST, and another name is then tried, up to
        // 100 times; any other error returns at once.
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::string CreateUniqueFolder(const std::string& parent, std::string_view prefix)
{
    if (parent.empty())
        return {};
    std::string pattern = parent;
    if (pattern.back() != '/')
        pattern += '/';
    // mkdtemp replaces the trailing "XXXXXX" in place and creates the folder with mode 0700:
    // "/tmp" with "job-" becomes "/tmp/job-" plus six characters.
    pattern.append(prefix).append("XXXXXX");
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

bool DelDir(const std::string& path)
{
    if (!IsDeletableFolder(path))
        return false;
    std::error_code ec;
    // The path removed is the resolved one that was checked; remove_all deletes links inside
    // without following them.
    fs::remove_all(Resolved(path), ec);
    return !ec;
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // status follows links, and an error leaves a status that does not exist, which gives false.
    return fs::exists(status) && !fs::is_directory(status);
}

bool DirectoryExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool ForceDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // Errors from create_directories are ignored; success is judged by whether the folder exists
    // afterwards.
    return DirectoryExists(path);
}

bool CopyFileTo(const std::string& from, const std::string& to, bool overwrite)
{
    std::error_code ec;
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    return fs::copy_file(from, to, options, ec) && !ec;
}

bool RenameFile(const std::string& from, const std::string& to)
{
    std::error_code ec;
    // symlink_status also counts a dangling link at `to` as existing.
    if (fs::exists(fs::symlink_status(to, ec)))
        return false;
    fs::rename(from, to, ec);
    return !ec;
}

bool ReplaceFile(const std::string& from, const std::string& to)
{
    if (!FileExists(from) || DirectoryExists(to))
        return false;
    // rename replaces an existing `to` in a single step.
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool DeleteFile(const std::string& path)
{
    // Folders are refused here, because fs::remove would otherwise delete an empty one.
    if (DirectoryExists(path))
        return false;
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

std::vector<std::string> FindFiles(const std::string& folder, std::string_view pattern)
{
    // Without this rewrite, names with no "." would not match "*.*".
    if (pattern == "*.*")
        pattern = "*";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // is_regular_file follows links, so a link to a file is listed; an entry whose type cannot
        // be read is skipped.
        if (!it->is_regular_file(entryError))
            continue;
        std::string name = it->path().filename().string();
        if (WildcardMatches(pattern, name))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

bool SaveFileAtomically(const std::string& path, std::string_view bytes, Durability durability)
{
    if (path.empty())
        return false;
    std::error_code ec;
    fs::path target = path;
    // The link is resolved so that the final rename replaces the file it points to, not the link
    // itself.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        target = fs::canonical(target, ec);
        if (ec)
            return false;
    }

    struct stat old {};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode))
        return false;
    // A file the user made read-only is left alone, even where the folder would allow
    // replacing it.
    if (exists && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;

    // The temporary file sits in the target's folder so the rename stays on one file system.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temp;
    const int fd = CreateTemporaryFile(folder, temp);
    if (fd < 0)
        return false;
    // fchmod copies the old permission bits, including the setuid, setgid and sticky bits; a new
    // file keeps the mode from open and the umask. fsync runs only for Synced saves.
    bool ok = WriteAll(fd, bytes) && (!exists || fchmod(fd, old.st_mode & 07777) == 0) &&
              (durability == Durability::Unsynced || fsync(fd) == 0);
    // The descriptor is closed even after a failed write, and an error from close also counts as
    // failure.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

int RemoveSaveLeftovers(const std::string& folder)
{
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t writer = TemporaryFileWriter(it->path().filename().string());
        std::error_code entryError;
        // Requiring a writer above 0 keeps kill from being called with 0, which targets the whole
        // process group. Links are never removed, and only successful removals are counted.
        if (writer > 0 && !ProcessRuns(writer) &&
            it->symlink_status(entryError).type() == fs::file_type::regular &&
            fs::remove(it->path(), entryError))
            ++removed;
    }
    return removed;
}

bool IsOwnFolder(const std::string& path)
{
    // A trailing "/" would make lstat look through a link.
    std::string_view folder = path;
    // Stripping stops at one character, so "/" stays "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    struct stat status {};
    // lstat describes the path itself, and ownership is compared with the effective user id.
    return !folder.empty() && ::lstat(std::string(folder).c_str(), &status) == 0 &&
           S_ISDIR(status.st_mode) && status.st_uid == ::geteuid();
}

bool IsOwnFile(const std::string& path)
{
    struct stat status {};
    return !path.empty() && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid();
}

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || std::uint8_t(c) < 0x20 || c == 0x7f; });
}

std::string ExtractFileName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    // A path without "/" is all name.
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileExt(std::string_view path)
{
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.rfind('.');
    // Only the name is searched, so "/a.b/c" has no extension, while ".bashrc" gives ".bashrc".
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    const std::size_t nameStart = path.size() - ExtractFileName(path).size();
    const std::size_t dot = path.rfind('.');
    // A "." before the name's start belongs to a folder, so "/a.b/c" with ".png" becomes
    // "/a.b/c.png".
    const std::size_t stemEnd =
        dot == std::string_view::npos || dot < nameStart ? path.size() : dot;
    return std::string(path.substr(0, stemEnd)).append(ext);
}
