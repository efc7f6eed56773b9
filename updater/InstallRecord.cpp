// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstallRecord.h"

#include "FileSystem.h"
#include "UpdateNames.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace {

constexpr const char* kRecordName = "Updater.install";
constexpr const char* kHeader = "Quorvex install record 1";
constexpr std::size_t kSuffixLength = 6; // the X's of mkstemp

// Accepts exactly six characters, each a letter or digit as isalnum judges it; the cast keeps
// bytes above 127 from reaching isalnum as negative values.
bool IsSuffix(const std::string& text)
{
    return text.size() == kSuffixLength && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

// A target must be non-empty, must not end in "/" and must pass IsInsideFolder; saving and parsing
// both apply this.
bool IsFileName(const std::string& path)
{
    return !path.empty() && path.back() != '/' && IsInsideFolder(path);
}

} // namespace

std::string InstallRecordPath(const std::string& applicationFolder)
{
    std::string path = applicationFolder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + kRecordName;
}

// Writes the header, one direction line, one "file" line per entry, then "end". Staging is tested
// first, so a staging record is written as such whatever forward holds. One bad entry refuses the
// whole record before anything is written.
bool SaveInstallRecord(const std::string& path, const InstallRecord& record)
{
    std::string text = std::string(kHeader) + "\n";
    text += record.staging   ? "direction staging\n"
            : record.forward ? "direction forward\n"
                             : "direction back\n";
    for (const InstallRecord::File& file : record.files) {
        if (!IsFileName(file.target) || !IsSuffix(file.suffix))
            return false;
        text += std::string("file ") + (file.hadOld ? "old " : "new ") + file.suffix + " " +
                file.target + "\n";
    }
    text += "end\n";
    return SaveFileAtomically(path, text);
}

std::optional<InstallRecord> ParseInstallRecord(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader || !std::getline(lines, line))
        return std::nullopt;
    InstallRecord record;
    // A staging record is read back with forward false; only "direction forward" leaves the
    // default true.
    if (line == "direction back" || line == "direction staging") {
        record.forward = false;
        record.staging = line == "direction staging";
    } else if (line != "direction forward")
        return std::nullopt;
    while (std::getline(lines, line)) {
        // Nothing may follow "end": a further line, even an empty one, makes the record
        // unreadable.
        if (line == "end")
            return lines.peek() == std::char_traits<char>::eof() ? std::optional(record)
                                                                  : std::nullopt;
        // "file old|new SUFFIX target"
        constexpr std::size_t kSuffixAt = 9, kTargetAt = kSuffixAt + kSuffixLength + 1;
        // Fixed columns: in "file old a1B2c3 bin/tool" the kind is at 5 to 7, the spaces at 8 and
        // 15, the suffix at 9 to 14 and the target from 16 on; a line of 16 characters or fewer
        // has no target and is refused.
        if (line.size() <= kTargetAt || line.compare(0, 5, "file ") != 0 ||
            line[kSuffixAt - 1] != ' ' || line[kTargetAt - 1] != ' ')
            return std::nullopt;
        const std::string kind = line.substr(5, 3);
        InstallRecord::File file{line.substr(kTargetAt), line.substr(kSuffixAt, kSuffixLength),
                                 kind == "old"};
        if ((kind != "old" && kind != "new") || !IsSuffix(file.suffix) || !IsFileName(file.target))
            return std::nullopt;
        record.files.push_back(std::move(file));
    }
    return std::nullopt; // cut before its end
}
