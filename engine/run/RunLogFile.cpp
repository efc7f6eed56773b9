// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunLogFile.h"

#include "FileSystem.h"

#include <fstream>
#include <iterator>
#include <optional>

std::string FileInFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

namespace {

// The whole text of the log file `path`: empty when there is none yet, nullopt when
// one is there that cannot be read.
std::optional<std::string> EarlierLog(const std::string& path)
{
    if (!FileExists(path))
        return std::string();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Only a read error counts. Reaching the end of the file is the normal end of the copy.
    if (in.bad())
        return std::nullopt;
    // Without this line end, this session's first line would be joined to the last line an earlier
    // session wrote.
    if (!text.empty() && text.back() != '\n')
        text += "\r\n";
    return text;
}

} // namespace

std::string RunLogFiles::Save(const std::vector<std::string>& lines, const std::string& path)
{
    if (path.empty())
        return "The run log was not saved: no result folder is set.";
    // Each path's earlier text is read once per session and then kept here. Every save writes that
    // text plus the whole of `lines`, so rereading the file would write this session's lines
    // twice.
    auto earlier = earlier_.find(path);
    if (earlier == earlier_.end()) {
        const std::optional<std::string> text = EarlierLog(path);
        if (!text)
            return "The run log was not saved: " + path + " cannot be read.";
        // Nothing is cached when the read fails, so a later save reads the file again.
        earlier = earlier_.emplace(path, *text).first;
    }
    std::string text = earlier->second;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    if (!SaveFileAtomically(path, text))
        return "The run log could not be written to " + path;
    return {};
}
