// SPDX-License-Identifier: GPL-3.0-or-later
// Operations in any order: every operation, run right after any other, gives the files,
// pictures and tables it gives on a fresh engine with the same inputs.
#include "OperationBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

namespace {

constexpr std::uint32_t kSeed = 20240613;

// What an operation makes, and so what is compared of it; the flags it leaves are
// compared for every operation.
enum Output : unsigned {
    kFiles = 1,     ///< the files it writes
    kSaid = 2,      ///< its warnings and the pictures it shows
    kResult = 4,    ///< the result
    kPost = 8,      ///< the post stage's result
    kBoard = 16,    ///< the paint board
    kEditor = 32,   ///< the cell editor's picture
    kGrid = 64,     ///< the sizes, the cell grid and the cell layout
    kLibrary = 128, ///< the library's pictures
};
constexpr unsigned kRun = kFiles | kSaid | kResult | kPost | kGrid | kLibrary;

struct Operation {
    const char* name;
    std::function<void(Bench&)> run;
    unsigned makes;
    /// The operation this one works on, run right before it (both on the fresh engine
    /// and after the other operation): the cell editor and the post stage need a result.
    const char* needs = nullptr;
};

void ReplaceFirstCell(Bench& b, bool everyCell)
{
    const Engine::GridPitch pitch = b.engine.CellPitch();
    const auto located = b.engine.LocateCell(pitch.across / 2, pitch.down / 2);
    ASSERT_TRUE(located);
    b.engine.ReplaceCell(*located, located->picture % 6 + 1, everyCell);
}

const std::vector<Operation>& Operations()
{
    static const std::vector<Operation> operations = {
        {"ColourRun", [](Bench& b) { b.Create(b.Defaults()); }, kRun},
        {"PixelComparisonRun",
         [](Bench& b) {
             MosaicOptions o = b.Defaults();
             o.pixelComparison = true;
             b.Create(o);
         },
         kRun},
        {"SplitRunOfThreeParts", [](Bench& b) { b.CreateInThreeParts(); }, kRun},
        {"Preview",
         [](Bench& b) {
             b.Prepare(b.Defaults());
             b.engine.ShowPreview(true);
         },
         kSaid | kResult},
        {"PatternRun",
         [](Bench& b) {
             MosaicOptions o = b.Defaults();
             o.patternOn = true;
             b.Create(o);
         },
         kRun},
        {"RandomBuildRun",
         [](Bench& b) {
             MosaicOptions o = b.Defaults();
             o.randomBuild = true;
             b.Create(o);
         },
         kRun},
        {"Decomposition",
         [](Bench& b) {
             b.Prepare(b.Defaults());
             b.OpenSubPicture();
             b.engine.SetDivisions();
             b.engine.StartProcess(StartButton::Quorvexize);
         },
         kFiles | kSaid | kLibrary},
        {"SingleCellRun",
         [](Bench& b) {
             b.Prepare(b.Defaults());
             b.OpenSubPicture();
             b.host.options.singleCell = true;
             b.engine.SingleCellMosaic();
             b.engine.StartProcess(StartButton::Create);
         },
         kRun},
        {"MultiFile",
         [](Bench& b) {
             MosaicOptions o = b.Defaults();
             o.libraryFiles = {SharedInputs::Get().subPicture, SharedInputs::Get().source};
             o.cellsPerFileIndex = 0;
             o.resizeIndex = 0;
             b.Prepare(o);
             b.engine.MultiQuorvexize();
         },
         kFiles | kSaid | kLibrary},
        {"PaintBoardMapAndPaint", [](Bench& b) { b.PaintPattern(); }, kSaid | kBoard | kGrid},
        {"CellEditorReplaceOne", [](Bench& b) { ReplaceFirstCell(b, false); },
         kSaid | kResult | kPost | kEditor | kGrid, "ColourRun"},
        {"CellEditorReplaceAll", [](Bench& b) { ReplaceFirstCell(b, true); },
         kSaid | kResult | kPost | kEditor | kGrid, "ColourRun"},
        {"PostReblend", [](Bench& b) { b.engine.PostEnhancement(PostAction::Reblend); },
         kFiles | kSaid | kPost, "ColourRun"},
        {"Mixer",
         [](Bench& b) {
             b.host.options = b.Defaults();
             b.engine.MixFileRead(MixSender::LeftList);
             b.engine.MixFileRead(MixSender::RightList);
             b.engine.CreateMix();
         },
         kFiles | kSaid},
        {"LibraryRead",
         [](Bench& b) {
             b.host.options = b.Defaults();
             b.engine.DatabaseRead();
         },
         kSaid | kLibrary},
        {"EmptyLibraryRead",
         [](Bench& b) {
             b.host.options = b.Defaults();
             b.host.SelectLibrary(Bench::kEmpty);
             b.engine.DatabaseRead();
         },
         kSaid | kLibrary},
        {"LibraryBuild",
         [](Bench& b) {
             b.host.options = b.Defaults();
             b.host.options.newLibraryName = "Built";
             b.host.options.libraryFiles = SharedInputs::Get().pictures;
             b.engine.NewLibraryFolder = b.root.File("New");
             b.engine.SaveLibrary();
         },
         kFiles | kSaid | kLibrary},
    };
    return operations;
}

// Where one operation rightly changes what the next makes.
struct IntendedDependency {
    const char* first;
    const char* second;
};
constexpr IntendedDependency kIntended[] = {
    // A library read in single-cell mode ends the mode and leaves the library to be
    // analysed by the next run: unsorted, and an empty one unreported, until then.
    {"SingleCellRun", "SingleCellRun"},
    {"SingleCellRun", "LibraryRead"},
    {"SingleCellRun", "EmptyLibraryRead"},
    {"SingleCellRun", "LibraryBuild"},
};

bool Intended(const Operation& first, const Operation& second)
{
    return std::any_of(std::begin(kIntended), std::end(kIntended), [&](const auto& d) {
        return std::string(d.first) == first.name && std::string(d.second) == second.name;
    });
}

const Operation& Named(const std::string& name)
{
    const auto& all = Operations();
    return *std::find_if(all.begin(), all.end(),
                         [&](const Operation& o) { return o.name == name; });
}

// When each file under `root` was last written, by its path from `root`; the run logs
// and the settings file are left out: they collect the lines and keys of every
// operation so far.
using Stamps = std::map<std::string, std::filesystem::file_time_type>;
Stamps StampsUnder(const std::string& root)
{
    Stamps stamps;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && extension != ".log" && extension != ".ini")
            stamps[entry.path().string().substr(root.size())] = entry.last_write_time();
    }
    return stamps;
}

// The content of the files under `root` written since `before`, by path from `root`,
// with `root` in their text named "<root>". An earlier result that a run set aside
// under an earlier set's name was moved there, not written.
using Files = std::map<std::string, std::string>;
Files WrittenSince(const std::string& root, const Stamps& before)
{
    Files files;
    for (const auto& [path, stamp] : StampsUnder(root)) {
        if (const auto found = before.find(path); found != before.end() && found->second == stamp)
            continue;
        if (path.find(" (Earlier ") != std::string::npos)
            continue;
        std::ifstream in(root + path, std::ios::binary);
        std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
            text.replace(at, root.size(), "<root>/");
        files[path] = std::move(text);
    }
    return files;
}

// What an operation made: the files it wrote, the pictures it drew and showed, what it
// said, the grid, the layout and the library it left, and the flags it left set.
struct Outcome {
    Files written;
    std::vector<std::string> warnings;
    std::map<Control, Bitmap24> shown;
    Bitmap24 result, post, board, editor;
    std::vector<int> sizes, grid, layout;
    std::vector<std::string> library;
    bool abortLeft = false, busyLeft = false;
};

Outcome RunAndRecord(Bench& b, const Operation& operation)
{
    const Stamps before = StampsUnder(b.root.Path());
    b.host.warnings.clear();
    b.host.pictures.clear();
    b.host.board = Bitmap24();
    b.host.cellEditor.result = Bitmap24();
    SetRandomSeed(kSeed);
    operation.run(b);

    Outcome out;
    out.written = WrittenSince(b.root.Path(), before);
    const Engine& e = b.engine;
    out.warnings = b.host.warnings;
    out.shown = b.host.pictures;
    out.result = e.ResultBitmap;
    out.post = e.PostResult;
    out.board = b.host.board;
    out.editor = b.host.cellEditor.result;
    out.sizes = {e.CellsAcross, e.CellsDown,    e.CellWidth,   e.CellHeight,
                 e.ResultWidth, e.ResultHeight, e.LibraryCount};
    const int across = std::clamp(e.CellsAcross, 0, EngineLimits::kGridColumns);
    const int down = std::clamp(e.CellsDown, 0, EngineLimits::kGridRows);
    for (int plane = 0; plane < 4; ++plane)
        for (int column = 1; column <= across; ++column)
            for (int row = 1; row <= down; ++row)
                out.grid.push_back(
                    e.CellGrid[Engine::GridIndex(Engine::GridPlane(plane), column, row)]);
    for (int k = 1; k <= across * down; ++k)
        out.layout.insert(out.layout.end(),
                          {e.CellOriginX[std::size_t(k)], e.CellOriginY[std::size_t(k)],
                           e.PaintCellState[std::size_t(k)]});
    for (int i = 1; i <= std::clamp(e.LibraryCount, 0, EngineLimits::kLibraryPictures); ++i) {
        std::string name = e.CellFileNames[std::size_t(i)];
        if (name.rfind(b.root.Path(), 0) == 0)
            name = "<root>/" + name.substr(b.root.Path().size());
        out.library.push_back(name);
    }
    out.abortLeft = e.AbortRequested;
    out.busyLeft = e.EngineBusy;
    return out;
}

// `operation` on a fresh bench, after the operation it needs.
Outcome Fresh(const Operation& operation)
{
    static std::map<std::string, Outcome> outcomes;
    if (const auto found = outcomes.find(operation.name); found != outcomes.end())
        return found->second;
    Bench b;
    if (operation.needs) {
        SetRandomSeed(kSeed);
        Named(operation.needs).run(b);
    }
    return outcomes[operation.name] = RunAndRecord(b, operation);
}

// The parts of what `makes` names, and the flags, that differ between two outcomes.
std::string Differences(unsigned makes, const Outcome& want, const Outcome& got)
{
    std::ostringstream out;
    const auto check = [&](unsigned output, bool same, const std::string& what) {
        if ((makes & output) != 0 && !same)
            out << " " << what << ";";
    };
    const auto paths = [](const Files& files) {
        std::vector<std::string> names;
        for (const auto& [path, content] : files)
            names.push_back(path);
        return names;
    };
    check(kFiles, paths(want.written) == paths(got.written), "files written");
    for (const auto& [path, content] : want.written)
        if (const auto found = got.written.find(path); found != got.written.end())
            check(kFiles, found->second == content, "content of " + path);
    check(kSaid, want.warnings == got.warnings, "warnings");
    check(kSaid, want.shown.size() == got.shown.size(), "pictures shown");
    for (const auto& [control, picture] : want.shown)
        if (const auto found = got.shown.find(control); found != got.shown.end())
            check(kSaid, found->second == picture,
                  "picture shown in " + std::string(ObjectName(control)));
    check(kResult, want.result == got.result, "result");
    check(kPost, want.post == got.post, "post result");
    check(kBoard, want.board == got.board, "paint board");
    check(kEditor, want.editor == got.editor, "cell editor");
    check(kGrid, want.sizes == got.sizes, "sizes");
    check(kGrid, want.grid == got.grid, "cell grid");
    check(kGrid, want.layout == got.layout, "cell layout");
    check(kLibrary, want.library == got.library, "library");
    check(~0u, want.abortLeft == got.abortLeft, "abort flag left");
    check(~0u, want.busyLeft == got.busyLeft, "busy flag left");
    return out.str();
}

struct AfterEveryOperation : ::testing::TestWithParam<std::size_t> {};

TEST_P(AfterEveryOperation, EachOperationGivesWhatItGivesOnAFreshEngine)
{
    const Operation& first = Operations()[GetParam()];
    std::vector<std::string> spoilt;
    for (const Operation& second : Operations()) {
        if (Intended(first, second))
            continue;
        Bench b;
        SetRandomSeed(kSeed);
        if (first.needs)
            Named(first.needs).run(b);
        SetRandomSeed(kSeed);
        first.run(b);
        if (second.needs) {
            SetRandomSeed(kSeed);
            Named(second.needs).run(b);
        }
        const std::string differences =
            Differences(second.makes, Fresh(second), RunAndRecord(b, second));
        if (!differences.empty())
            spoilt.push_back(std::string(second.name) + ":" + differences);
    }
    EXPECT_EQ(spoilt, std::vector<std::string>{}) << "after " << first.name;
}

INSTANTIATE_TEST_SUITE_P(OperationsInAnyOrder, AfterEveryOperation,
                         ::testing::Range(std::size_t{0}, Operations().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(Operations()[info.param].name);
                         });

} // namespace
