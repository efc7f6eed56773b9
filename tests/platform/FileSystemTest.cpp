// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSystem.h"
#include "EndedProcess.h"
#include "FileText.h"
#include "ProcessInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

void SetFileBytes(const fs::path& path, std::string_view bytes)
{
    // Writes exactly these bytes, replacing any earlier file.
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

/// A scratch folder per test; it also restores the current folder and HOME, which
/// the DelDir tests move into the scratch folder so that a fault can only ever
/// delete scratch files.
class FileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep concurrent runs and tests apart. remove_all clears
        // anything a run with the same id left, and canonical gives an absolute path with links
        // resolved.
        folder_ = fs::temp_directory_path() /
                  ("quorvex-fs-" + std::to_string(getpid()) + "-" + test->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        folder_ = fs::canonical(folder_);
        startFolder_ = fs::current_path();
        // An unset HOME stays an empty optional, so TearDown unsets it again.
        if (const char* home = std::getenv("HOME"))
            home_ = home;
    }
    void TearDown() override
    {
        // Leaves the scratch folder before removing it, since tests may have moved into it. The
        // error_code overload keeps a failed removal from throwing in TearDown.
        fs::current_path(startFolder_);
        if (home_)
            setenv("HOME", home_->c_str(), 1);
        else
            unsetenv("HOME");
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    /// Makes `relative` (and its parents) under the scratch folder; returns its path.
    std::string MakeFolder(const fs::path& relative) const
    {
        fs::create_directories(folder_ / relative);
        return (folder_ / relative).string();
    }

    fs::path folder_;
    fs::path startFolder_;
    std::optional<std::string> home_;
};

TEST_F(FileSystemTest, DelDirRemovesAWholeTreeButNotWhatLinksPointTo)
{
    const std::string temp = MakeFolder("Temp/cells/deep");
    SetFileBytes(folder_ / "Temp/cells/deep/1.bmp", "x");
    SetFileBytes(folder_ / "Temp/readonly.jpg", "x");
    // Leaves only owner read, so the tree holds a read-only file that DelDir must still remove.
    fs::permissions(folder_ / "Temp/readonly.jpg", fs::perms::owner_read);
    SetFileBytes(folder_ / "outside.jpg", "keep");
    MakeFolder("outsideFolder");
    SetFileBytes(folder_ / "outsideFolder/keep.jpg", "keep");
    fs::create_symlink(folder_ / "outside.jpg", folder_ / "Temp/link.jpg");
    fs::create_directory_symlink(folder_ / "outsideFolder", folder_ / "Temp/cells/linkedFolder");

    // The links inside Temp are removed, but outside.jpg and outsideFolder, which they point to,
    // keep their contents.
    EXPECT_TRUE(DelDir((folder_ / "Temp").string()));
    EXPECT_FALSE(fs::exists(folder_ / "Temp"));
    EXPECT_EQ(ReadFileText(folder_ / "outside.jpg"), "keep");
    EXPECT_EQ(ReadFileText(folder_ / "outsideFolder/keep.jpg"), "keep");

    EXPECT_FALSE(DelDir((folder_ / "Temp").string())) << "a missing folder";
}

TEST_F(FileSystemTest, DelDirRefusesFoldersItMustNotTouch)
{
    MakeFolder("home/user");
    MakeFolder("work/run/deep");
    MakeFolder("real");
    SetFileBytes(folder_ / "file.txt", "x");
    fs::create_directory_symlink(folder_ / "real", folder_ / "link");
    // HOME and the current folder point into the scratch tree, so every protected folder here is a
    // scratch folder.
    setenv("HOME", (folder_ / "home/user").c_str(), 1);
    fs::current_path(folder_ / "work/run/deep");

    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"empty path", ""},
        {"one component", "/quorvex-no-such-folder"},
        {"the home folder", (folder_ / "home/user").string()},
        {"the home folder, written with a trailing slash", (folder_ / "home/user/").string()},
        {"above the home folder", (folder_ / "home").string()},
        {"the current folder", "."},
        {"the current folder, absolute", (folder_ / "work/run/deep").string()},
        {"above the current folder", ".."},
        {"above the current folder, by a detour", (folder_ / "work/run/deep/../../run").string()},
        {"a file", (folder_ / "file.txt").string()},
        {"a link to a folder", (folder_ / "link").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DelDir(c.path));
    }
    EXPECT_TRUE(fs::exists(folder_ / "home/user"));
    EXPECT_TRUE(fs::exists(folder_ / "work/run/deep"));
    EXPECT_TRUE(fs::exists(folder_ / "file.txt"));
    EXPECT_TRUE(fs::exists(folder_ / "real"));

    // Deleting a sibling succeeds, which shows the refusals above came from the rules and not from
    // failing on everything.
    EXPECT_TRUE(DelDir((folder_ / "real").string())) << "a sibling of the protected folders";
}

TEST_F(FileSystemTest, FindFilesMatchesWildcardsWithoutCase)
{
    for (const char* name :
         {"b.jpg", "A.JPG", "c.Jpg", "d.jpeg", "e.png", "ab.png", "noext", "x.jpg.bak"})
        SetFileBytes(folder_ / name, "x");
    // A folder matching "*.jpg" and a link to a file: the expectations include the link but never
    // the folder.
    MakeFolder("folder.jpg");
    fs::create_symlink(folder_ / "b.jpg", folder_ / "link.jpg");
    const std::string folder = folder_.string();

    using Names = std::vector<std::string>;
    const struct {
        const char* pattern;
        Names want;
    } cases[] = {
        {"*.jpg", {"A.JPG", "b.jpg", "c.Jpg", "link.jpg"}},
        {"?.png", {"e.png"}},
        {"*.*",
         {"A.JPG", "ab.png", "b.jpg", "c.Jpg", "d.jpeg", "e.png", "link.jpg", "noext",
          "x.jpg.bak"}},
        {"a*", {"A.JPG", "ab.png"}},
        {"*j*g", {"A.JPG", "b.jpg", "c.Jpg", "d.jpeg", "link.jpg"}},
        {"noext", {"noext"}},
        {"*.gif", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FindFiles(folder, c.pattern), c.want);
    }
    // A missing folder and a file given as the folder both give an empty list.
    EXPECT_EQ(FindFiles((folder_ / "missing").string(), "*"), Names());
    EXPECT_EQ(FindFiles((folder_ / "b.jpg").string(), "*"), Names());
}

TEST_F(FileSystemTest, CopyRenameAndDeleteNeverReplaceByAccident)
{
    const fs::path a = folder_ / "a.txt";
    const fs::path b = folder_ / "b.txt";
    const fs::path c = folder_ / "c.txt";
    SetFileBytes(a, "A");
    SetFileBytes(b, "B");

    // With the overwrite flag false, an existing target is refused and keeps its contents.
    EXPECT_FALSE(CopyFileTo(a, b, false));
    EXPECT_EQ(ReadFileText(b), "B");
    EXPECT_TRUE(CopyFileTo(a, b, true));
    EXPECT_EQ(ReadFileText(b), "A");
    // Even with overwrite allowed, copying a file onto itself fails and leaves it intact.
    EXPECT_FALSE(CopyFileTo(a, a, true)) << "onto itself";
    EXPECT_EQ(ReadFileText(a), "A");
    EXPECT_FALSE(CopyFileTo(folder_ / "missing", c, true));
    EXPECT_FALSE(fs::exists(c));

    // b holds "A" after the copy, so it is reset to tell the two files apart.
    SetFileBytes(b, "B");
    // Renaming never replaces an existing target, and both files keep their contents.
    EXPECT_FALSE(RenameFile(a, b));
    EXPECT_EQ(ReadFileText(a), "A");
    EXPECT_EQ(ReadFileText(b), "B");
    EXPECT_TRUE(RenameFile(a, c));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(ReadFileText(c), "A");
    EXPECT_FALSE(RenameFile(a, folder_ / "d.txt")) << "a missing source";

    const std::string sub = MakeFolder("sub");
    // DeleteFile refuses folders and returns false for a file that is already gone.
    EXPECT_FALSE(DeleteFile(sub));
    EXPECT_TRUE(fs::exists(sub));
    EXPECT_TRUE(DeleteFile(c));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_FALSE(DeleteFile(c));
}

TEST_F(FileSystemTest, ExistenceAndFolderCreation)
{
    SetFileBytes(folder_ / "file", "x");
    const std::string file = (folder_ / "file").string();
    const std::string nested = (folder_ / "a/b/c").string();

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(FileExists(folder_.string()));
    EXPECT_TRUE(DirectoryExists(folder_.string()));
    EXPECT_FALSE(FileExists(nested));
    EXPECT_FALSE(DirectoryExists(nested));
    EXPECT_FALSE(FileExists(""));

    // Creates every missing parent. An existing folder, even with a trailing slash, counts as
    // success, while a path below a file fails.
    EXPECT_TRUE(ForceDirectories(nested));
    EXPECT_TRUE(DirectoryExists(nested));
    EXPECT_TRUE(ForceDirectories(nested + "/")) << "an existing folder";
    EXPECT_FALSE(ForceDirectories(file + "/sub")) << "below a file";
    EXPECT_FALSE(ForceDirectories(""));
}

TEST_F(FileSystemTest, SaveFileAtomicallyReplacesWholeOrNothing)
{
    const fs::path target = folder_ / "list.lst";
    SetFileBytes(target, "old contents\r\n");
    EXPECT_TRUE(SaveFileAtomically(target, "new"));
    EXPECT_EQ(ReadFileText(target), "new");
    EXPECT_TRUE(SaveFileAtomically(target, ""));
    EXPECT_EQ(ReadFileText(target), "");

    EXPECT_FALSE(SaveFileAtomically((target / "below").string(), "x"));
    EXPECT_FALSE(SaveFileAtomically(folder_.string(), "x")) << "a folder is not replaced";
    EXPECT_FALSE(SaveFileAtomically("", "x"));
    // After the three failed saves, list.lst must be the only entry, so no temporary file survives
    // a failure.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1)
        << "no temporary file is left behind";

    // A file made read-only stays as it is, though its folder allows replacing it.
    SetFileBytes(target, "protected");
    // The folder still allows replacing the file, but the read-only file is neither replaced nor
    // changed in permissions. Once owner_write is added, the save succeeds.
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(SaveFileAtomically(target, "new"));
    EXPECT_EQ(ReadFileText(target), "protected");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::group_read);
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(SaveFileAtomically(target, "new"));
}

TEST(PathParts, SplitAtTheLastSlashAndDot)
{
    // The folder part keeps its trailing slash, and the extension starts at the last dot of the
    // name part only. "/a.d/noext" therefore has none, and ".hidden" is all extension, so changing
    // it gives ".png".
    const struct {
        const char* path;
        const char* name;
        const char* folder;
        const char* ext;
        const char* asPng;
    } cases[] = {
        {"/a/b.c.jpg", "b.c.jpg", "/a/", ".jpg", "/a/b.c.png"},
        {"photo.JPG", "photo.JPG", "", ".JPG", "photo.png"},
        {"/a.d/noext", "noext", "/a.d/", "", "/a.d/noext.png"},
        {"/folder/", "", "/folder/", "", "/folder/.png"},
        {".hidden", ".hidden", "", ".hidden", ".png"},
        {"", "", "", "", ".png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ExtractFileName(c.path), c.name);
        EXPECT_EQ(ExtractFilePath(c.path), c.folder);
        EXPECT_EQ(ExtractFileExt(c.path), c.ext);
        EXPECT_EQ(ChangeFileExt(c.path, ".png"), c.asPng);
    }
    EXPECT_EQ(ChangeFileExt("/a/b.jpg", ""), "/a/b");
}

TEST(ProcessInfo, ReportsMemoryInMegabytes)
{
    // A test program with GoogleTest and Qt loaded holds at least a megabyte.
    EXPECT_GT(ProcessMemoryMegabytes(), 0);
    EXPECT_GT(AvailableMemoryMegabytes(), 0);
}

TEST(RemoveSaveLeftovers, RemovesOnlyTheTemporaryFilesOfEndedProcesses)
{
    const fs::path folder =
        fs::temp_directory_path() / ("quorvex-leftovers-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    // The id of a process that has ended, so files named with it count as abandoned saves.
    const std::string ended = std::to_string(EndedProcessId());
    const std::string leftover = ".quorvex-" + ended + "-0.tmp";
    // Each kept name differs from the removable pattern in one way: a live process id, no digits,
    // no leading dot, or an extra extension.
    const std::string kept[] = {
        ".quorvex-" + std::to_string(getpid()) + "-1.tmp", // a live process's save
        ".quorvex-" + ended + "-x.tmp",                    // not a name the saves use
        "quorvex-" + ended + "-2.tmp",
        ".quorvex-" + ended + "-3.tmp.jpg",
        "photo.tmp",
    };
    WriteFileText((folder / leftover).string(), "half a result");
    for (const std::string& name : kept)
        WriteFileText((folder / name).string(), "keep");
    WriteFileText((folder / "sub" / leftover).string(), "deeper");
    fs::create_directory(folder / (".quorvex-" + ended + "-4.tmp"));
    fs::create_symlink(folder / "photo.tmp", folder / (".quorvex-" + ended + "-5.tmp"));

    // Exactly one removal: only the regular file at the top level matches. The copy in "sub", the
    // folder and the link of the same form all stay.
    EXPECT_EQ(RemoveSaveLeftovers(folder.string()), 1);
    EXPECT_FALSE(fs::exists(folder / leftover));
    for (const std::string& name : kept)
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    EXPECT_TRUE(fs::exists(folder / "sub" / leftover));
    EXPECT_TRUE(fs::is_directory(folder / (".quorvex-" + ended + "-4.tmp")));
    EXPECT_TRUE(fs::is_symlink(folder / (".quorvex-" + ended + "-5.tmp")));
    // A missing folder removes nothing and reports 0.
    EXPECT_EQ(RemoveSaveLeftovers((folder / "missing").string()), 0);
    fs::remove_all(folder);
}

} // namespace
