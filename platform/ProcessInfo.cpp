// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

int MegabytesFromBytes(std::int64_t bytes)
{
    if (bytes <= 0)
        return 0;
    const std::int64_t megabytes = bytes / 1024 / 1024;
    return megabytes > INT_MAX ? INT_MAX : int(megabytes);
}

constexpr const char* kCgroupMount = "/sys/fs/cgroup";

std::optional<std::int64_t> MachineAvailableBytes(const std::string& root)
{
    // Lines look like "MemAvailable:    8123456 kB"; some lines carry no unit, so
    // the file is read line by line.
    std::ifstream meminfo(root + "/proc/meminfo");
    const std::string wanted = "MemAvailable:";
    for (std::string line; std::getline(meminfo, line);) {
        if (line.compare(0, wanted.size(), wanted) != 0)
            continue;
        std::istringstream fields(line.substr(wanted.size()));
        std::int64_t kilobytes = 0;
        if (fields >> kilobytes && kilobytes >= 0)
            return kilobytes * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

/// The number a control-group file holds; nullopt when it is missing, is not a
/// number ("max", no limit, in version 2) or is out of range.
std::optional<std::int64_t> GroupNumber(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    if (!(file >> text) || text.empty() ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

/// What is left under the smallest limit among the group `path` (relative to the
/// hierarchy's `mount`) and the groups above it; nullopt when none of them is limited.
/// A group missing under the mount (a container showing its host's path) is passed
/// over, down to the mount itself.
std::optional<std::int64_t> LeftInGroups(const std::string& mount, std::string path,
                                         const char* limitFile, const char* usageFile)
{
    std::optional<std::int64_t> left;
    for (;;) {
        const std::string folder = mount + path;
        const std::optional<std::int64_t> limit = GroupNumber(folder + "/" + limitFile);
        if (limit) {
            const std::int64_t used = GroupNumber(folder + "/" + usageFile).value_or(0);
            const std::int64_t here = std::max<std::int64_t>(*limit - used, 0);
            left = left ? std::min(*left, here) : here;
        }
        const std::size_t slash = path.find_last_of('/');
        if (path.empty() || slash == std::string::npos)
            return left;
        path.erase(slash);
    }
}

/// The memory left to this process's control group, from the lines of
/// /proc/self/cgroup: "0::/path" in version 2, "N:controller,...:/path" in version 1,
/// where the memory controller is the one that counts.
std::optional<std::int64_t> GroupAvailableBytes(const std::string& root)
{
    std::ifstream groups(root + "/proc/self/cgroup");
    std::optional<std::int64_t> left;
    for (std::string line; std::getline(groups, line);) {
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        std::string path = line.substr(second + 1);
        if (path.find("/..") != std::string::npos)
            continue;
        while (!path.empty() && path.back() == '/')
            path.pop_back();
        std::optional<std::int64_t> here;
        if (controllers.empty())
            here = LeftInGroups(root + kCgroupMount, path, "memory.max", "memory.current");
        else if (("," + controllers + ",").find(",memory,") != std::string::npos)
            here = LeftInGroups(root + kCgroupMount + "/memory", path, "memory.limit_in_bytes",
                                "memory.usage_in_bytes");
        if (here)
            left = left ? std::min(*left, *here) : *here;
    }
    return left;
}

} // namespace

int ProcessMemoryMegabytes()
{
    // statm: total program size, then the resident set, both in pages.
    std::ifstream statm("/proc/self/statm");
    std::int64_t totalPages = 0;
    std::int64_t residentPages = 0;
    if (!(statm >> totalPages >> residentPages))
        return 0;
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pageSize <= 0)
        return 0;
    return MegabytesFromBytes(residentPages * pageSize);
}

int AvailableMemoryMegabytes()
{
    return AvailableMemoryMegabytesUnder("");
}

int AvailableMemoryMegabytesUnder(const std::string& root)
{
    const std::optional<std::int64_t> machine = MachineAvailableBytes(root);
    const std::optional<std::int64_t> group = GroupAvailableBytes(root);
    if (!group)
        return machine ? MegabytesFromBytes(*machine) : 0;
    const std::int64_t bytes = machine ? std::min(*machine, *group) : *group;
    return std::max(MegabytesFromBytes(bytes), 1);
}
