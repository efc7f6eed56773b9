// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessInfo.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <fstream>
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
    // Lines look like "MemAvailable:    8123456 kB"; some lines carry no unit, so
    // the file is read line by line.
    std::ifstream meminfo("/proc/meminfo");
    const std::string wanted = "MemAvailable:";
    for (std::string line; std::getline(meminfo, line);) {
        if (line.compare(0, wanted.size(), wanted) != 0)
            continue;
        std::istringstream fields(line.substr(wanted.size()));
        std::int64_t kilobytes = 0;
        return fields >> kilobytes ? MegabytesFromBytes(kilobytes * 1024) : 0;
    }
    return 0;
}
