// SPDX-License-Identifier: GPL-3.0-or-later
// What runs cut short left: strip folders of a killed earlier version in the temporary
// folder, and prints in the result folder.
#include "Engine.h"

#include "FileSystem.h"
#include "run/BlurStrips.h"
#include "run/PrintFiles.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool IsAsciiAlphanumeric(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

/// "run-" and the six letters or digits that mkdtemp chose.
bool IsRunFolderName(std::string_view name)
{
    constexpr std::string_view prefix = "run-";
    return name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
           std::all_of(name.begin() + prefix.size(), name.end(), IsAsciiAlphanumeric);
}

/// The only files a split run keeps in its folder: its parts' strips of the blurred
/// source, or, in an earlier version, "split_", a part number and ".bmp".
bool IsStripName(std::string_view name)
{
    if (IsBlurStripName(name))
        return true;
    constexpr std::string_view prefix = "split_", suffix = ".bmp";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return false;
    const std::string_view number =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// A folder that a split run made and left: a folder of ours with mkdtemp's name and
/// mode (only we may enter it), holding nothing but strips of ours. A folder of the
/// user's that happens to bear such a name holds something else or was made otherwise.
bool IsRunLeftover(const fs::path& folder)
{
    std::error_code ec;
    if (!IsRunFolderName(folder.filename().string()) || !IsOwnFolder(folder.string()) ||
        fs::symlink_status(folder, ec).permissions() != fs::perms::owner_all)
        return false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!IsStripName(it->path().filename().string()) || !IsOwnFile(it->path().string()))
            return false;
    return !ec;
}

} // namespace

int Engine::RemoveRunLeftovers()
{
    if (PausedForInput())
        return 0;
    for (std::string& line : FinishEndedPrints(ResultFolder))
        RunLog.push_back(std::move(line));
    // Through a link the folders found would be someone else's.
    if (!IsOwnFolder(TempFolder))
        return 0;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(TempFolder, ec), end; !ec && it != end; it.increment(ec))
        if (IsRunLeftover(it->path()))
            folders.push_back(it->path());
    int removed = 0;
    for (const fs::path& folder : folders)
        removed += DelDir(folder.string()) ? 1 : 0;
    return removed;
}
