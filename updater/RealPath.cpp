// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealPath.h"

#include <algorithm>
#include <deque>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// As many links as the system follows in one path before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

// Walks the parts of relative from start as a queue; a link's target is pushed in front of what
// remains, so a relative target resolves from the link's folder and an absolute one restarts at
// "/" through its leading part.
std::optional<fs::path> Resolved(const fs::path& start, const fs::path& relative)
{
    fs::path current = start;
    std::deque<fs::path> pending(relative.begin(), relative.end());
    int links = 0;
    while (!pending.empty()) {
        const fs::path part = pending.front();
        pending.pop_front();
        if (part.empty() || part == ".")
            continue;
        // current holds only resolved parts, so ".." leaves the real folder a link led into, as
        // the system does.
        if (part == "..") {
            current = current.parent_path();
            continue;
        }
        if (part == "/") {
            current = "/";
            continue;
        }
        const fs::path next = current / part;
        std::error_code ec;
        // A part that cannot be examined, such as one that does not exist yet, is taken as a plain
        // name.
        if (!fs::is_symlink(fs::symlink_status(next, ec))) {
            current = next;
            continue;
        }
        const fs::path target = fs::read_symlink(next, ec);
        if (ec || ++links > kMaxLinks)
            return std::nullopt;
        pending.insert(pending.begin(), target.begin(), target.end());
    }
    return current;
}

} // namespace

std::optional<std::string> RealPathInside(const std::string& folder, const std::string& relative)
{
    std::error_code ec;
    const fs::path root = fs::canonical(folder, ec);
    if (ec || fs::path(relative).is_absolute())
        return std::nullopt;
    const std::optional<fs::path> real = Resolved(root, relative);
    if (!real)
        return std::nullopt;
    // Compared part by part: with root /app, /app/bin passes while /app-x/bin and /app itself are
    // refused.
    const auto [rootEnd, realPart] =
        std::mismatch(root.begin(), root.end(), real->begin(), real->end());
    if (rootEnd != root.end() || realPart == real->end())
        return std::nullopt;
    return real->string();
}
