// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the picture readers. The first byte of an input picks the
// extension, the rest becomes the file's content; LoadAnyFile must never crash, hang
// or leak on it, and must leave the picture alone when it fails.
#include "PictureFile.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace {

// Larger inputs only slow the search; no reader needs more to reach its paths.
constexpr std::size_t kMaxInputBytes = 1 << 20;

constexpr const char* kExtensions[] = {".bmp", ".gif", ".wmf", ".ico", ".png", ".jpg", ".jpeg"};

std::string g_folder;

void RemoveFolder()
{
    for (const char* extension : kExtensions)
        ::unlink((g_folder + "/input" + extension).c_str());
    ::rmdir(g_folder.c_str());
}

bool WriteInput(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The icon reader is a Qt image plugin, which needs an application object.
    static QCoreApplication application(*argc, *argv);
    char pattern[] = "/tmp/quorvex-fuzz-XXXXXX";
    if (!::mkdtemp(pattern))
        std::abort();
    g_folder = pattern;
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > kMaxInputBytes)
        return -1;
    const std::string path = g_folder + "/input" + kExtensions[data[0] % std::size(kExtensions)];
    if (!WriteInput(path, data + 1, size - 1))
        std::abort();
    const Bitmap24 before(2, 3, Rgb8{9, 8, 7});
    Bitmap24 picture = before;
    const PictureLoad load = LoadAnyFile(path, picture);
    if (load.status == PictureLoad::Status::Failed && (load.error.empty() || !(picture == before)))
        std::abort();
    if (load.Loaded() && picture.IsEmpty())
        std::abort();
    return 0;
}
