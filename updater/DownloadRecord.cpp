// SPDX-License-Identifier: GPL-3.0-or-later
#include "DownloadRecord.h"

#include "FileSystem.h"
#include "RegularFile.h"

#include <optional>
#include <sstream>

#include <unistd.h>

namespace {

constexpr const char* kHeader = "Quorvex download record 1";
// Records larger than 1 MiB are not read.
constexpr std::size_t kMaxRecordBytes = 1 << 20;

// Splits on every "/" and keeps empty parts: "a//b" gives "a", "", "b", and "/a" gives "", "a". A
// doubled or leading slash therefore reaches the name check as an empty part.
std::vector<std::string> PathParts(const std::string& name)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = name.find('/', start);
        parts.push_back(name.substr(start, slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

bool IsPlainRelativePath(const std::string& name)
{
    for (const std::string& part : PathParts(name))
        if (!IsPlainFileName(part))
            return false;
    return true;
}

// A record is the header line, one name per line, and a closing "end" line with nothing after it.
// A missing header, a missing "end" or any text after "end" makes the whole record unreadable.
std::optional<std::vector<std::string>> ParseDownloadRecord(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader)
        return std::nullopt;
    std::vector<std::string> names;
    while (std::getline(lines, line)) {
        if (line == "end")
            return lines.peek() == std::char_traits<char>::eof() ? std::optional(names)
                                                                 : std::nullopt;
        names.push_back(line);
    }
    return std::nullopt; // cut before its end
}

// Removes `folder`/`name` when every folder on the way is the user's own and no link,
// and the file itself is the user's own regular file.
bool RemoveDownload(const std::string& folder, const std::string& name)
{
    if (!IsPlainRelativePath(name))
        return false;
    std::string path = folder;
    const std::vector<std::string> parts = PathParts(name);
    // Each folder on the way is checked before the next part is added, so the walk stops at the
    // first folder that fails IsOwnFolder.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        path += "/" + parts[i];
        if (!IsOwnFolder(path))
            return false;
    }
    path += "/" + parts.back();
    return IsOwnFile(path) && DeleteFile(path);
}

} // namespace

std::string DownloadRecordName()
{
    return "Updater.downloads";
}

bool SaveDownloadRecord(const std::string& path, const std::vector<std::string>& names)
{
    std::string text = std::string(kHeader) + "\n";
    for (const std::string& name : names) {
        if (!IsPlainRelativePath(name))
            return false;
        text += name + "\n";
    }
    // The "end" line closes the record; a file cut before it fails to parse, so a half-written
    // record is never acted on.
    return SaveFileAtomically(path, text + "end\n");
}

int RemoveRecordedDownloads(const std::string& folder)
{
    if (!IsOwnFolder(folder))
        return 0;
    const std::string recordPath = folder + "/" + DownloadRecordName();
    const std::optional<std::string> text = ReadRegularFile(recordPath, kMaxRecordBytes);
    const std::optional<std::vector<std::string>> names =
        text ? ParseDownloadRecord(*text) : std::nullopt;
    if (!names)
        return 0;
    int removed = 0;
    // Names that fail the checks are passed over, and only removed files are counted.
    for (const std::string& name : *names)
        removed += RemoveDownload(folder, name) ? 1 : 0;
    // rmdir removes the folder only when it is empty, and its failure is ignored; a record that
    // cannot be deleted leaves the folder in place.
    if (IsOwnFile(recordPath) && DeleteFile(recordPath))
        ::rmdir(folder.c_str());
    return removed;
}
