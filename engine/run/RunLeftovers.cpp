// SPDX-License-Identifier: GPL-3.0-or-later
// What runs of a killed program left in the temporary folder.
#include "Engine.h"

#include "FileSystem.h"

#include <filesystem>
#include <string>
#include <vector>

int Engine::RemoveRunLeftovers()
{
    namespace fs = std::filesystem;
    const std::string prefix = "run-";
    std::vector<std::string> folders;
    std::error_code ec;
    for (fs::directory_iterator it(TempFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code entryError;
        if (name.size() == prefix.size() + 6 && name.starts_with(prefix) &&
            it->symlink_status(entryError).type() == fs::file_type::directory)
            folders.push_back(it->path().string());
    }
    int removed = 0;
    for (const std::string& folder : folders)
        removed += DelDir(folder) ? 1 : 0;
    return removed;
}
