// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/PrintFiles.h"
#include "FileSystem.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Which files of a folder are taken as a source's result files, and the names they are
// set aside under: one new earlier set, above the highest one there.
TEST(PrintFiles, ResultFilesOfTheSourceGoAsideAsOneNewEarlierSet)
{
    TempFolder folder;
    std::string root = folder.Path();
    root.pop_back();
    for (const char* name :
         {"a (Result).jpg", "a (Result 2).bmp", "a (Result 10).jpg", "a (Result 1, unfinished).jpg",
          "a (Result, unfinished).bmp", "a (Earlier 3, Result 1).jpg", "a (Result 02).jpg",
          "a (Result 1).png", "ab (Result 1).jpg", "a (Result 1) copy.jpg", "a.log"})
        std::ofstream(folder.File(name)) << name;
    ForceDirectories(folder.File("a (Result 4).jpg"));

    const auto names = [&](ResultNames which) {
        std::vector<std::pair<std::string, std::string>> moves;
        for (const FileMove& move : ResultFilesAside(root, "a", which))
            moves.emplace_back(ExtractFileName(move.from), ExtractFileName(move.to));
        return moves;
    };
    using Moves = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(names(ResultNames::Final),
              (Moves{{"a (Result).jpg", "a (Earlier 4, Result).jpg"},
                     {"a (Result 2).bmp", "a (Earlier 4, Result 2).bmp"},
                     {"a (Result 10).jpg", "a (Earlier 4, Result 10).jpg"}}));
    EXPECT_EQ(names(ResultNames::Unfinished),
              (Moves{{"a (Result, unfinished).bmp", "a (Earlier 4, Result, unfinished).bmp"},
                     {"a (Result 1, unfinished).jpg", "a (Earlier 4, Result 1, unfinished).jpg"}}));
    EXPECT_TRUE(ResultFilesAside(root, "b", ResultNames::Final).empty());
    EXPECT_EQ(UnfinishedResultPath("/r/a (b) (Result 3).jpg"),
              "/r/a (b) (Result 3, unfinished).jpg");
}

// A rename that would replace a file fails, and the renames before it are undone.
TEST(PrintFiles, MovesThatCannotAllBeMadeAreUndone)
{
    TempFolder folder;
    for (const char* name : {"1", "2", "taken"})
        std::ofstream(folder.File(name)) << name;
    EXPECT_FALSE(MoveFiles(
        {{folder.File("1"), folder.File("one")}, {folder.File("2"), folder.File("taken")}}));
    EXPECT_TRUE(FileExists(folder.File("1")));
    EXPECT_FALSE(FileExists(folder.File("one")));
    EXPECT_TRUE(FileExists(folder.File("2")));

    EXPECT_TRUE(MoveFiles({{folder.File("1"), folder.File("one")}}));
    EXPECT_TRUE(FileExists(folder.File("one")));
}

} // namespace
