// SPDX-License-Identifier: GPL-3.0-or-later
// A run too large for the address space it is given, in a process of its own: the
// system says there is memory to spare, but a cap (as a container or `ulimit -v` sets
// one) refuses it. The run must end with a message and the process normally. Prints
// the warnings shown and the engine's state afterwards; the folder given as its
// argument receives the pictures and the log.
#include "Engine.h"
#include "FileSystem.h"
#include "PictureFile.h"
#include "RecordingHost.h"

#include <fstream>
#include <iostream>
#include <string>

#include <malloc.h>
#include <sys/resource.h>

namespace {

constexpr int kA0 = 5, k600Dpi = 14;

// The address space the process uses now, in bytes; 0 when it cannot be read.
long long AddressSpaceNow()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = std::string(argv[1]) + "/";
    RecordingHost host;
    Engine engine{host};
    ForceDirectories(folder + "Masks");
    ForceDirectories(folder + "Temp");
    engine.MasksFolder = folder + "Masks/";
    engine.TempFolder = folder + "Temp/";
    engine.SettingsFile = folder + "Quorvex.ini";
    engine.ResultFolder = folder + "Results";
    for (int i = 1; i <= 2; ++i) {
        const std::string picture = folder + "library" + std::to_string(i) + ".bmp";
        SaveBmp(Bitmap24(16, 16, Rgb8{std::uint8_t(i * 100), 50, 50}), picture);
        engine.CellFileNames[std::size_t(i)] = picture;
    }
    engine.LibraryCount = 2;
    engine.LibraryDirty = true;
    host.options.printSizeIndex = kA0;
    host.options.densityIndex = k600Dpi;
    host.options.autosave = true;
    host.options.sourceFile = folder + "Harbour.bmp";
    SaveBmp(Bitmap24(200, 283, Rgb8{90, 120, 150}), host.options.sourceFile);
    engine.SplitLimitMegabytes = 1 << 20;
    engine.AvailableMemory = [] { return 1 << 20; };
    engine.LoadPicture();
    std::cout << "result megabytes " << engine.ResultMegabytes << std::endl;

    // Few malloc arenas, so that the pool's threads fit under the cap.
    mallopt(M_ARENA_MAX, 2);
    const rlim_t cap = rlim_t(AddressSpaceNow()) + (rlim_t(512) << 20);
    const rlimit limit{cap, cap};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    engine.StartProcess();

    for (const std::string& warning : host.warnings)
        std::cout << "warning " << warning << std::endl;
    std::cout << "busy " << engine.EngineBusy << std::endl;
    std::cout << "source " << engine.SourceBitmap.Width() << " x " << engine.SourceBitmap.Height()
              << std::endl;
    return 0;
}
