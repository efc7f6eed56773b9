// SPDX-License-Identifier: GPL-3.0-or-later
// A print's files in the result folder: the names that fit, a kill at any file operation,
// two programs writing the same source's print at once, and many runs in a row.
#include "run/PrintFiles.h"
#include "FileSystem.h"
#include "FileText.h"
#include "run/RunLogFile.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

constexpr int kKilled = 99;

/// A print of `parts` parts (1: the whole result) of the source named after `base`,
/// its files holding `tag` and their part.
Files Print(const std::string& base, int parts, const std::string& extension,
            const std::string& tag)
{
    Files files;
    for (int part = 1; part <= parts; ++part)
        files[base + (parts == 1 ? " (Result)" : " (Result " + std::to_string(part) + ")") +
              extension] = tag + " " + std::to_string(part);
    return files;
}

/// Writes `print` into `folder` as a run does and commits it. `step` sees every file
/// operation, the writes included.
NewPrint::Committed WritePrint(const std::string& folder, const std::string& base,
                               const Files& print, const PrintFileStep& step = {})
{
    NewPrint run(folder, base, step);
    if (!run.Error().empty())
        return {run.Error(), {}, {}};
    // Part 1 (or the whole result) first, as a run writes them: a map would put
    // "(Result 10)" before "(Result 2)".
    std::vector<std::pair<std::string, std::string>> ordered(print.begin(), print.end());
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& a, const auto& b) { return a.first.size() < b.first.size(); });
    for (const auto& [name, text] : ordered) {
        const std::string path = run.FileFor(name);
        if (step)
            step("write", path);
        if (!SaveFileAtomically(path, text))
            return {"cannot write " + path, {}, {}};
    }
    return run.Commit();
}

/// The files in `folder` that a user sees, by name, with their content.
Files Visible(const std::string& folder)
{
    Files files;
    for (const std::string& name : FindFiles(folder, "*"))
        if (name.front() != '.')
            files[name] = ReadFileText(FileInFolder(folder, name));
    return files;
}

/// The hidden entries of `folder` (files and folders): what the program keeps there.
std::vector<std::string> Hidden(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (const std::string name = entry.path().filename().string(); name.front() == '.')
            names.push_back(name);
    return names;
}

void Put(const std::string& folder, const Files& files)
{
    for (const auto& [name, text] : files)
        ASSERT_TRUE(SaveFileAtomically(FileInFolder(folder, name), text)) << name;
}

/// Runs `work` in a child process and returns its exit status. The child ends with
/// _exit, running no destructor, as a killed process ends.
int InChild(const std::function<int()>& work)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(work());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A step that ends the process just before its `killAt`-th file operation.
PrintFileStep KillAt(int killAt)
{
    // Copies of the step share one count.
    return [killAt, count = std::make_shared<int>(0)](std::string_view, const std::string&) {
        if (++*count == killAt)
            ::_exit(kKilled);
    };
}

struct Folder : TempFolder {
    std::string root = Path().substr(0, Path().size() - 1);
};

// Every name that fits the final name saves, whatever its bytes, as one part or split,
// JPEG or BMP, with an earlier print there and after a run that was killed while
// writing: the final names then hold that print alone, and nothing of the program's
// own is left. A name one byte too long fails at its commit with the name and the
// reason, and the earlier print stays.
TEST(PrintFiles, EveryNameThatFitsSavesAfterAKilledRun)
{
    const struct {
        const char* name;
        std::string base;
        int parts;
        const char* extension;
    } cases[] = {
        {"one byte", "a", 1, ".jpg"},
        {"longest whole result", std::string(242, 'w'), 1, ".jpg"},
        {"longest whole bitmap", std::string(242, 'b'), 1, ".bmp"},
        {"longest of nine parts", std::string(239, 'p'), 9, ".jpg"},
        {"longest of ten parts", std::string(238, 't'), 10, ".bmp"},
        {"bytes that are not UTF-8", "caf\xe9 \xff\xfe (x)\n", 3, ".jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const Files earlier =
            Print(c.base, c.parts, std::string(c.extension) == ".jpg" ? ".bmp" : ".jpg", "earlier");
        Put(folder.root, earlier);
        // A run killed with its first file written.
        EXPECT_EQ(InChild([&] {
                      return WritePrint(folder.root, c.base, Print(c.base, c.parts, c.extension, "killed"),
                                        KillAt(3))
                          .error.empty();
                  }),
                  kKilled);
        ASSERT_EQ(Visible(folder.root), earlier);

        const Files print = Print(c.base, c.parts, c.extension, "new");
        const NewPrint::Committed committed = WritePrint(folder.root, c.base, print);
        EXPECT_EQ(committed.error, "");
        EXPECT_EQ(committed.replaced.size(), earlier.size());
        EXPECT_EQ(Visible(folder.root), print);
        EXPECT_EQ(Hidden(folder.root), std::vector<std::string>{});

        const std::string tooLong = c.base + std::string(256 - (print.begin()->first.size()), 'x');
        Put(folder.root, {{"keep", "keep"}});
        const NewPrint::Committed refused =
            WritePrint(folder.root, tooLong, Print(tooLong, c.parts, c.extension, "long"));
        EXPECT_NE(refused.error.find("File name too long"), std::string::npos) << refused.error;
        EXPECT_NE(refused.error.find(tooLong), std::string::npos);
        fs::remove(folder.File("keep"));
        EXPECT_EQ(Visible(folder.root), print);
        EXPECT_EQ(Hidden(folder.root), std::vector<std::string>{});
    }
}

// Only the source's own result files are replaced, and only work folders of runs that
// ended are cleared: another live run's, a folder of the user's with such a name, other
// sources' results and files named almost like results stay.
TEST(PrintFiles, OnlyTheSourcesResultsAndEndedRunsWorkAreTouched)
{
    Folder folder;
    const Files others{{"a (Result 02).jpg", "1"},     {"a (Result 1).png", "2"},
                       {"ab (Result 1).jpg", "3"},     {"a (Result 1) copy.jpg", "4"},
                       {"a (Earlier 1, Result).jpg", "5"}, {"a.log", "6"}};
    Put(folder.root, others);
    Put(folder.root, {{"a (Result).jpg", "whole"}, {"a (Result 2, unfinished).jpg", "left"}});
    ASSERT_TRUE(ForceDirectories(folder.File(".quorvex-print-user01")));
    Put(folder.File(".quorvex-print-user01"), {{"mine", "mine"}});

    NewPrint live(folder.root, "b");
    ASSERT_EQ(live.Error(), "");
    const Files print = Print("a", 3, ".bmp", "new");
    const NewPrint::Committed committed = WritePrint(folder.root, "a", print);
    ASSERT_EQ(committed.error, "");
    EXPECT_EQ(committed.replaced, (std::vector<std::string>{folder.File("a (Result).jpg"),
                                                            folder.File("a (Result 2, unfinished).jpg")}));
    Files want = others;
    want.insert(print.begin(), print.end());
    EXPECT_EQ(Visible(folder.root), want);
    EXPECT_EQ(Hidden(folder.root).size(), 2u) << "the user's folder and the live run's";
    EXPECT_TRUE(FileExists(folder.File(".quorvex-print-user01/mine")));
}

// A kill before any file operation of a run, its writes, its commit and the settling
// of what it left, followed by the next run: at every moment the whole result or part 1
// is under its final name only when the final names hold one whole print; once settled
// they hold the newest print whose journal was written, else the earlier one, and
// nothing of the program's own is left.
TEST(PrintFiles, AKillAtAnyFileOperationLeavesOneWholePrint)
{
    const Files earlier = Print("a", 4, ".jpg", "earlier");
    const Files print = Print("a", 2, ".bmp", "new");
    const auto headIsShownWhole = [&](const Files& visible) {
        const bool head = visible.count("a (Result 1).jpg") + visible.count("a (Result 1).bmp") > 0;
        return !head || visible == earlier || visible == print;
    };
    // The operations of a run that is not killed, in order.
    std::vector<std::string> steps;
    {
        Folder folder;
        Put(folder.root, earlier);
        ASSERT_EQ(WritePrint(folder.root, "a", print,
                             [&](std::string_view what, const std::string&) {
                                 steps.emplace_back(what);
                             })
                      .error,
                  "");
    }
    const auto journal = std::find(steps.begin(), steps.end(), "write journal");
    ASSERT_NE(journal, steps.end());
    for (int killAt = 1; killAt <= int(steps.size()); ++killAt) {
        SCOPED_TRACE("killed before " + steps[std::size_t(killAt - 1)] + " (" +
                     std::to_string(killAt) + ")");
        Folder folder;
        Put(folder.root, earlier);
        ASSERT_EQ(InChild([&] { return WritePrint(folder.root, "a", print, KillAt(killAt)).error.empty(); }),
                  kKilled);
        EXPECT_TRUE(headIsShownWhole(Visible(folder.root)));
        // The settling killed at each of its own operations in turn, until one is done.
        for (int settleKill = 1;; ++settleKill) {
            const int status = InChild([&] {
                FinishEndedPrints(folder.root, KillAt(settleKill));
                return 0;
            });
            EXPECT_TRUE(headIsShownWhole(Visible(folder.root)));
            if (status == 0)
                break;
            ASSERT_EQ(status, kKilled);
        }
        const bool committed = killAt > int(journal - steps.begin()) + 1;
        EXPECT_EQ(Visible(folder.root), committed ? print : earlier);
        EXPECT_EQ(Hidden(folder.root), std::vector<std::string>{});

        const Files next = Print("a", 3, ".jpg", "next");
        EXPECT_EQ(WritePrint(folder.root, "a", next).error, "");
        EXPECT_EQ(Visible(folder.root), next);
    }
}

// Ten runs of one source, of different part counts and kinds, leave one print: the
// disk holds the last one's bytes alone.
TEST(PrintFiles, TenRunsLeaveOnePrint)
{
    Folder folder;
    Files print;
    for (int run = 1; run <= 10; ++run) {
        print = Print("a", 1 + run % 4, run % 3 == 0 ? ".bmp" : ".jpg", std::string(run * 100, 'x'));
        ASSERT_EQ(WritePrint(folder.root, "a", print).error, "") << run;
    }
    EXPECT_EQ(Visible(folder.root), print);
    std::uintmax_t bytes = 0, printBytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder.root))
        bytes += entry.is_regular_file() ? entry.file_size() : 0;
    for (const auto& [name, text] : print)
        printBytes += text.size();
    EXPECT_EQ(bytes, printBytes);
}

// Two programs write prints of one source into one folder at the same moment: the
// final names hold one of them, whole, and at least one commits.
TEST(PrintFiles, TwoWritersAtOnceNeverMixTheirPrints)
{
    const Files first = Print("a", 3, ".jpg", "first"), second = Print("a", 5, ".jpg", "second");
    for (int trial = 0; trial < 25; ++trial) {
        SCOPED_TRACE(trial);
        Folder folder;
        Put(folder.root, Print("a", 4, ".jpg", "earlier"));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        std::vector<pid_t> writers;
        for (const Files* print : {&first, &second}) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                char byte;
                // Both start together, so that their writes and commits overlap.
                ::close(go[1]);
                if (::read(go[0], &byte, 1) != 1)
                    ::_exit(2);
                ::_exit(WritePrint(folder.root, "a", *print).error.empty() ? 0 : 1);
            }
            writers.push_back(pid);
        }
        ASSERT_EQ(::write(go[1], "gg", 2), 2);
        ::close(go[0]);
        ::close(go[1]);
        int committed = 0;
        for (const pid_t pid : writers) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            ASSERT_TRUE(WIFEXITED(status));
            ASSERT_LE(WEXITSTATUS(status), 1);
            committed += WEXITSTATUS(status) == 0 ? 1 : 0;
        }
        EXPECT_GE(committed, 1);
        const Files visible = Visible(folder.root);
        EXPECT_TRUE(visible == first || visible == second);
        EXPECT_EQ(Hidden(folder.root), std::vector<std::string>{});
    }
}

// A new file that cannot take its name (a folder is in the way) fails the commit with
// that name and the reason; the earlier print keeps its names and the new files go.
TEST(PrintFiles, ACommitThatCannotNameAFileLeavesTheEarlierPrint)
{
    Folder folder;
    const Files earlier = Print("a", 3, ".jpg", "earlier");
    Put(folder.root, earlier);
    ASSERT_TRUE(ForceDirectories(folder.File("a (Result 2).bmp")));
    const NewPrint::Committed committed = WritePrint(folder.root, "a", Print("a", 2, ".bmp", "new"));
    EXPECT_EQ(committed.error, folder.File("a (Result 2).bmp") + ": Is a directory");
    EXPECT_EQ(Visible(folder.root), earlier);
    EXPECT_EQ(Hidden(folder.root), std::vector<std::string>{});
}

// When a failed commit cannot give the earlier print its names back either, it says so,
// and the journal left behind lets the next settling finish the new print.
TEST(PrintFiles, ACommitWhoseUndoFailsSaysSoAndIsFinishedLater)
{
    Folder folder;
    Put(folder.root, Print("a", 3, ".jpg", "earlier"));
    ASSERT_TRUE(ForceDirectories(folder.File("a (Result 2).bmp")));
    const std::string blockedUndo = folder.File("a (Result 3).jpg");
    const NewPrint::Committed committed =
        WritePrint(folder.root, "a", Print("a", 2, ".bmp", "new"),
                   [&](std::string_view what, const std::string& path) {
                       if (what == "undo" && path == blockedUndo)
                           ForceDirectories(blockedUndo);
                   });
    EXPECT_EQ(committed.error, folder.File("a (Result 2).bmp") + ": Is a directory");
    EXPECT_FALSE(committed.earlierKept);

    ASSERT_TRUE(DelDir(folder.File("a (Result 2).bmp")) && DelDir(blockedUndo));
    FinishEndedPrints(folder.root);
    EXPECT_EQ(Visible(folder.root), Print("a", 2, ".bmp", "new"));
    EXPECT_EQ(Hidden(folder.root), std::vector<std::string>{});
}

} // namespace
