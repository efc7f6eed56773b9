// SPDX-License-Identifier: GPL-3.0-or-later
// The memory a run may take is the machine's, or its control group's when that is
// less: each case is a small tree of the files the system would show.
#include "FileText.h"
#include "ProcessInfo.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

// 1 << 20 fits in int and is widened, so megabyte counts multiply without overflow.
constexpr long long kMb = 1 << 20;

// A control group file's byte count, one number and a newline: 512 gives "536870912\n".
std::string Bytes(long long megabytes)
{
    return std::to_string(megabytes * kMb) + "\n";
}

// 8000 MB available on the machine.
const std::string kMeminfo = "MemTotal:       16384000 kB\nMemFree:  100 kB\n"
                             "MemAvailable:    8192000 kB\nHugePages_Total: 0\n";

// Each expected figure is the smaller of the machine's MemAvailable, 8192000 kB / 1024 = 8000, and
// a group's limit minus its usage. The group above gives 300 - 200 = 100 and beats the unlimited
// inner group. A path missing under sys/fs/cgroup falls back to the root files: 1024 - 24 = 1000.
// Version 1 reads the memory controller's line: 2048 - 48 = 2000. A near-maximal version 1 limit
// counts as none. Usage past the limit still yields 1. Without meminfo the group alone counts, and
// with no files at all the result is 0.
TEST(AvailableMemory, TheSmallerOfTheMachineAndItsControlGroupsCounts)
{
    const struct {
        const char* name;
        std::map<std::string, std::string> files; // relative to the root
        int megabytes;
    } cases[] = {
        {"no control group", {{"proc/meminfo", kMeminfo}}, 8000},
        {"version 2, limited",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/system.slice/mosaic.service\n"},
          {"sys/fs/cgroup/system.slice/mosaic.service/memory.max", Bytes(512)},
          {"sys/fs/cgroup/system.slice/mosaic.service/memory.current", Bytes(100)}},
         412},
        {"version 2, no limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/user.slice\n"},
          {"sys/fs/cgroup/user.slice/memory.max", "max\n"},
          {"sys/fs/cgroup/user.slice/memory.current", Bytes(100)}},
         8000},
        {"version 2, the limit of a group above",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/box/inner\n"},
          {"sys/fs/cgroup/box/memory.max", Bytes(300)},
          {"sys/fs/cgroup/box/memory.current", Bytes(200)},
          {"sys/fs/cgroup/box/inner/memory.max", "max\n"},
          {"sys/fs/cgroup/box/inner/memory.current", Bytes(150)}},
         100},
        {"version 2, a container that shows its host's path",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/docker/4f1e\n"},
          {"sys/fs/cgroup/memory.max", Bytes(1024)},
          {"sys/fs/cgroup/memory.current", Bytes(24)}},
         1000},
        {"version 1, limited",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "12:cpu,cpuacct:/\n4:memory:/lxc/box\n1:name=systemd:/\n"},
          {"sys/fs/cgroup/memory/lxc/box/memory.limit_in_bytes", Bytes(2048)},
          {"sys/fs/cgroup/memory/lxc/box/memory.usage_in_bytes", Bytes(48)}},
         2000},
        {"version 1, unlimited",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "4:memory:/\n"},
          {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
          {"sys/fs/cgroup/memory/memory.usage_in_bytes", Bytes(48)}},
         8000},
        {"a group at its limit",
         {{"proc/meminfo", kMeminfo},
          {"proc/self/cgroup", "0::/full\n"},
          {"sys/fs/cgroup/full/memory.max", Bytes(64)},
          {"sys/fs/cgroup/full/memory.current", Bytes(65)}},
         1},
        {"no machine figure, a limited group",
         {{"proc/self/cgroup", "0::/g\n"},
          {"sys/fs/cgroup/g/memory.max", Bytes(64)},
          {"sys/fs/cgroup/g/memory.current", Bytes(32)}},
         32},
        {"nothing to read", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        for (const auto& [name, text] : c.files) {
            // Nested names such as sys/fs/cgroup/box/inner/memory.max need every level of folder
            // before the file is written.
            std::filesystem::create_directories(std::filesystem::path(root.File(name)).parent_path());
            WriteFileText(root.File(name), text);
        }
        std::string folder = root.Path();
        // The root is passed on without the final character of Path().
        folder.pop_back();
        EXPECT_EQ(AvailableMemoryMegabytesUnder(folder), c.megabytes);
    }
}

} // namespace
