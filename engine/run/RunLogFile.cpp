// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunLogFile.h"

#include "FileSystem.h"

std::string FileInFolder(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return {};
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string SaveRunLog(const std::vector<std::string>& lines, const std::string& path)
{
    if (path.empty())
        return "The run log was not saved: no result folder is set.";
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    if (!SaveFileAtomically(path, text))
        return "The run log could not be written to " + path;
    return {};
}
