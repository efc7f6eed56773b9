// SPDX-License-Identifier: GPL-3.0-or-later
// "Resize" makes its copies on all cores: the copies, the list and the log are those the
// one-at-a-time resize made, whatever the thread count, names shared by two pictures
// and unreadable pictures included.
#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "PictureFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "TestPictures.h"
#include "library/LibraryList.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// FNV-1a of a file's bytes: a copy's fingerprint.
std::uint64_t Fingerprint(const std::string& path)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : ReadFileText(path))
        hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    return hash;
}

struct Resized {
    std::vector<std::string> listed, log;
    std::vector<std::uint64_t> fingerprints;
};

Resized Resize(int threads)
{
    const int all = QThreadPool::globalInstance()->maxThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};
    for (const char* sub : {"Libraries", "Temp", "Pictures", "Pictures/other", "Copies"})
        ForceDirectories(folder.File(sub));
    engine.LibrariesFolder = folder.File("Libraries/");
    engine.TempFolder = folder.File("Temp/");
    engine.SettingsFile = folder.File("Quorvex.ini");
    engine.SeedFromClock = false;
    engine.NewLibraryFolder = folder.File("Copies");
    std::vector<std::string> files;
    for (int i = 0; i < 14; ++i) {
        const int width = 40 + 23 * i, height = 150 - 7 * i;
        const std::string name = "Pictures/p" + std::to_string(i) + (i % 3 ? ".jpg" : ".bmp");
        const Bitmap24 picture = MakeNoise(width, height, unsigned(i));
        EXPECT_EQ(i % 3 ? SaveJpeg(picture, folder.File(name), 90)
                        : SaveBmp(picture, folder.File(name)),
                  "");
        files.push_back(folder.File(name));
        if (i == 4) { // the same copy name as p4: the first picture's copy is kept
            EXPECT_EQ(SaveJpeg(MakeNoise(70, 70, 99), folder.File("Pictures/other/p4.jpg"), 90),
                      "");
            files.push_back(folder.File("Pictures/other/p4.jpg"));
        }
        if (i == 9) { // a damaged picture whose copy name p9's copy takes first
            WriteFileText(folder.File("Pictures/other/p9.jpg"), "garbage");
            files.push_back(folder.File("Pictures/other/p9.jpg"));
        }
        if (i == 7) {
            WriteFileText(folder.File("Pictures/broken.jpg"), "garbage");
            files.push_back(folder.File("Pictures/broken.jpg"));
        }
    }
    // Large pictures of which the copy reads only a few rows and columns.
    const struct {
        int width, height;
    } large[] = {{300, 1000}, {1000, 300}, {777, 555}};
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Pictures/large" + std::to_string(i) + ".jpg";
        EXPECT_EQ(SaveJpeg(MakeNoise(large[i].width, large[i].height, unsigned(50 + i)),
                           folder.File(name), 90),
                  "");
        files.push_back(folder.File(name));
    }
    host.options.newLibraryName = "Squares";
    host.options.resizeLibrary = true;
    host.options.resizeIndex = 3; // 96 x 96
    host.options.libraryFiles = files;
    engine.SaveLibrary();
    QThreadPool::globalInstance()->setMaxThreadCount(all);

    Resized resized;
    resized.listed = ReadLibraryList(folder.File("Libraries/Squares.lst"), 5000).paths;
    for (std::string& path : resized.listed) {
        resized.fingerprints.push_back(Fingerprint(path));
        path = path.substr(folder.Path().size());
    }
    for (std::string line : engine.RunLog) {
        if (const std::size_t at = line.find(folder.Path()); at != std::string::npos)
            line.erase(at, folder.Path().size());
        resized.log.push_back(line);
    }
    return resized;
}

} // namespace

TEST(ResizeOnAllCores, MakesTheCopiesOfTheOneAtATimeResize)
{
    // The fingerprints of the copies the one-at-a-time resize wrote from whole decodes.
    // A copy name taken twice (p4, p9) is listed once.
    const std::vector<std::uint64_t> fingerprints{
        2382456428683308377u,  11991394084742543391u, 14424482037311363635u, 14552301792702817301u,
        9047911647101986859u,  1253666821293551900u,  2218924249201472916u,  12099588364134385320u,
        13731052144515369542u, 9897672228012727671u,  7029323258654395877u,  15942225686758518312u,
        8570937378398138758u,  2459920975724827015u,  14068688855876530924u, 2825573678566568465u,
        8375341300023683827u};
    std::vector<std::string> listed;
    for (int i = 0; i < 14; ++i)
        listed.push_back("Copies/p" + std::to_string(i) + ".jpg");
    for (int i = 0; i < 3; ++i)
        listed.push_back("Copies/large" + std::to_string(i) + ".jpg");
    for (const int threads : {QThreadPool::globalInstance()->maxThreadCount(), 1}) {
        SCOPED_TRACE(threads);
        const Resized resized = Resize(threads);
        EXPECT_EQ(resized.listed, listed);
        EXPECT_EQ(resized.fingerprints, fingerprints);
        EXPECT_EQ(resized.log, std::vector<std::string>{"Invalid file: Pictures/broken.jpg"});
    }
}
