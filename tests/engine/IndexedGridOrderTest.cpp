// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"
#include "Engine.h"
#include "PictureFile.h"
#include "PoolThreads.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "common/ShellSortWithIndex.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Cells of 160 pixels sampled every 40: a grid of 4 x 4 points. Pictures this large
// are sampled a few batches at a time, so the library is taken in several rounds.
constexpr int kCell = 160, kStep = 40, kPoints = 4;
constexpr int kPictures = 150;
// Few reds for many pictures: most keys are shared, and 128 is also the key of a
// picture that cannot be read.
constexpr std::array<std::uint8_t, 5> kReds{50, 128, 200, 90, 128};

struct Picture {
    std::uint8_t red, id;
};

// Flat red, green naming the picture, blue naming the block of each grid point, so
// that a grid at the wrong position or with its points transposed shows.
Bitmap24 MakePicture(const Picture& p)
{
    Bitmap24 picture(kCell, kCell, Rgb8{p.red, p.id, 0});
    for (int x = 0; x < kPoints; ++x)
        for (int y = 0; y < kPoints; ++y)
            FillRect(picture, {x * kStep, y * kStep, (x + 1) * kStep, (y + 1) * kStep},
                     Rgb8{p.red, p.id, std::uint8_t(16 * x + y)});
    return picture;
}

// The whole grid a fresh engine holds for `p` after an index: its points' red, green,
// blue column by column, everything else 0; all 0 for a picture that cannot be read.
std::vector<std::uint8_t> ExpectedGrid(const Picture* p)
{
    std::vector<std::uint8_t> grid(Engine::kComparisonGridBytes, 0);
    if (!p)
        return grid;
    for (int c = 0; c < kPoints; ++c) {
        for (int r = 0; r < kPoints; ++r) {
            std::uint8_t* entry = &grid[std::size_t((c * EngineLimits::kComparisonSide + r) * 4)];
            entry[0] = p->red;
            entry[1] = p->id;
            entry[2] = std::uint8_t(16 * c + r);
        }
    }
    return grid;
}

struct IndexedGridOrder : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};
    PoolThreads pool{4}; // several threads, however few cores the machine has
    std::map<std::string, Picture> pictures;

    void SetUp() override
    {
        engine.CellWidth = engine.CellHeight = kCell;
        engine.CellDivisions = kPoints;
        engine.LibraryCount = kPictures;
        for (int k = 1; k <= kPictures; ++k) {
            const Picture p{kReds[std::size_t(k * 7) % kReds.size()], std::uint8_t(k)};
            const std::string path = folder.File("Picture" + std::to_string(k) + ".bmp");
            ASSERT_EQ(SaveBmp(MakePicture(p), path), "");
            pictures[path] = p;
            engine.CellFileNames[std::size_t(k)] = path;
        }
    }

    // Indexes the library and checks it against the order the sort gives the keys
    // worked out here, in the library's order, from the pictures that can be read.
    void IndexAndCheck(const std::map<std::string, bool>& unreadable)
    {
        std::vector<std::string> paths{""};
        std::vector<std::int32_t> keys{0}, order{0};
        for (int i = 1; i <= kPictures; ++i) {
            const std::string& path = engine.CellFileNames[std::size_t(i)];
            paths.push_back(path);
            keys.push_back(unreadable.count(path) ? 128 * 10000 : pictures.at(path).red * 10000);
            order.push_back(i);
        }
        ShellSortWithIndex(keys, order, kPictures);

        engine.IndexDatabase();
        ASSERT_EQ(engine.SampleGridColumns, kPoints);
        ASSERT_EQ(engine.SampleGridRows, kPoints);
        for (int i = 1; i <= kPictures; ++i) {
            const std::string& path = paths[std::size_t(order[std::size_t(i)])];
            SCOPED_TRACE("position " + std::to_string(i) + ": " + path);
            ASSERT_EQ(engine.CellFileNames[std::size_t(i)], path);
            EXPECT_EQ(engine.LibraryRedKeys[std::size_t(i)], keys[std::size_t(i)]);
            const bool missing = unreadable.count(path) > 0;
            EXPECT_EQ(engine.PictureMissing[std::size_t(i)], missing);
            const std::uint8_t* grid =
                engine.ComparisonSamples.data() + Engine::kComparisonGridBytes * std::size_t(i);
            EXPECT_EQ(std::vector<std::uint8_t>(grid, grid + Engine::kComparisonGridBytes),
                      ExpectedGrid(missing ? nullptr : &pictures.at(path)));
        }
    }
};

TEST_F(IndexedGridOrder, EveryGridLandsAtItsPicturesSortedPosition)
{
    {
        SCOPED_TRACE("every picture readable");
        IndexAndCheck({});
    }
    // Some pictures go: their grids, written by the first index, must be emptied
    // wherever the sort now puts them, among the readable pictures of the same key.
    // The pictures the first index kept fitted are forgotten, so the files are read.
    engine.FittedLibraryPictures.Start(0, 0, 0, false);
    std::map<std::string, bool> unreadable;
    for (const int i : {1, 40, 41, 77, 149}) {
        const std::string path = engine.CellFileNames[std::size_t(i)];
        unreadable[path] = true;
        if (i == 77)
            std::ofstream(path, std::ios::trunc) << "BM garbage";
        else
            std::filesystem::remove(path);
    }
    {
        SCOPED_TRACE("some pictures unreadable");
        IndexAndCheck(unreadable);
    }
}

} // namespace
