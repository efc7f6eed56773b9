// SPDX-License-Identifier: GPL-3.0-or-later
// Operations in any order: every operation, run right after any other, gives the files,
// pictures and tables it gives on a fresh engine with the same inputs.
#include "OperationBench.h"
#include "MatchingDraws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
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
    /// Runs the operation from the options `o` (what the user set before choosing it).
    std::function<void(Bench&, MosaicOptions o)> run;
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
        {"ColourRun", [](Bench& b, MosaicOptions o) { b.Create(o); }, kRun},
        {"PixelComparisonRun",
         [](Bench& b, MosaicOptions o) {
             o.pixelComparison = true;
             b.Create(o);
         },
         kRun},
        {"SplitRunOfThreeParts", [](Bench& b, MosaicOptions o) { b.CreateInThreeParts(o); }, kRun},
        {"Preview",
         [](Bench& b, MosaicOptions o) {
             b.Prepare(o);
             b.engine.ShowPreview(true);
         },
         kSaid | kResult},
        {"PatternRun",
         [](Bench& b, MosaicOptions o) {
             o.patternOn = true;
             b.Create(o);
         },
         kRun},
        {"RandomBuildRun",
         [](Bench& b, MosaicOptions o) {
             o.randomBuild = true;
             b.Create(o);
         },
         kRun},
        {"Decomposition",
         [](Bench& b, MosaicOptions o) {
             b.Prepare(o);
             b.OpenSubPicture();
             b.engine.SetDivisions();
             b.engine.StartProcess(StartButton::Quorvexize);
         },
         kFiles | kSaid | kLibrary},
        {"SingleCellRun",
         [](Bench& b, MosaicOptions o) {
             b.Prepare(o);
             b.OpenSubPicture();
             b.host.options.singleCell = true;
             b.engine.SingleCellMosaic();
             b.engine.StartProcess(StartButton::Create);
         },
         kRun},
        {"MultiFile",
         [](Bench& b, MosaicOptions o) {
             o.libraryFiles = {SharedInputs::Get().subPicture, SharedInputs::Get().source};
             o.cellsPerFileIndex = 0;
             o.resizeIndex = 0;
             b.Prepare(o);
             b.engine.MultiQuorvexize();
         },
         kFiles | kSaid | kLibrary},
        {"PaintBoardMapAndPaint", [](Bench& b, MosaicOptions o) { b.PaintPattern(o); },
         kSaid | kBoard | kGrid},
        {"CellEditorReplaceOne", [](Bench& b, MosaicOptions) { ReplaceFirstCell(b, false); },
         kSaid | kResult | kPost | kEditor | kGrid, "ColourRun"},
        {"CellEditorReplaceAll", [](Bench& b, MosaicOptions) { ReplaceFirstCell(b, true); },
         kSaid | kResult | kPost | kEditor | kGrid, "ColourRun"},
        {"PostReblend",
         [](Bench& b, MosaicOptions) { b.engine.PostEnhancement(PostAction::Reblend); },
         kFiles | kSaid | kPost, "ColourRun"},
        {"Mixer",
         [](Bench& b, MosaicOptions o) {
             b.host.options = o;
             b.engine.MixFileRead(MixSender::LeftList);
             b.engine.MixFileRead(MixSender::RightList);
             b.engine.CreateMix();
         },
         kFiles | kSaid},
        {"LibraryRead",
         [](Bench& b, MosaicOptions o) {
             b.host.options = o;
             b.engine.DatabaseRead();
         },
         kSaid | kLibrary},
        {"EmptyLibraryRead",
         [](Bench& b, MosaicOptions o) {
             b.host.options = o;
             b.host.SelectLibrary(Bench::kEmpty);
             b.engine.DatabaseRead();
         },
         kSaid | kLibrary},
        {"LibraryBuild",
         [](Bench& b, MosaicOptions o) {
             b.host.options = o;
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

Outcome RunAndRecord(Bench& b, const Operation& operation, const MosaicOptions& options)
{
    const Stamps before = StampsUnder(b.root.Path());
    b.host.warnings.clear();
    b.host.pictures.clear();
    b.host.board = Bitmap24();
    b.host.cellEditor.result = Bitmap24();
    SetRandomSeed(kSeed);
    operation.run(b, options);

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

/// Sets on a bench the options and engine settings an operation starts from, and
/// returns the options.
using Setting = std::function<MosaicOptions(Bench&)>;

// `operation` on a fresh bench, after the operation it needs, both from `set`.
Outcome OnAFreshBench(const Operation& operation, const Setting& set)
{
    Bench b;
    if (operation.needs) {
        SetRandomSeed(kSeed);
        Named(operation.needs).run(b, set(b));
    }
    const MosaicOptions options = set(b);
    return RunAndRecord(b, operation, options);
}

// `operation` on a fresh bench from the default options.
Outcome Fresh(const Operation& operation)
{
    static std::map<std::string, Outcome> outcomes;
    if (const auto found = outcomes.find(operation.name); found != outcomes.end())
        return found->second;
    return outcomes[operation.name] =
               OnAFreshBench(operation, [](Bench& b) { return b.Defaults(); });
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
            Named(first.needs).run(b, b.Defaults());
        SetRandomSeed(kSeed);
        first.run(b, b.Defaults());
        if (second.needs) {
            SetRandomSeed(kSeed);
            Named(second.needs).run(b, b.Defaults());
        }
        const std::string differences =
            Differences(second.makes, Fresh(second), RunAndRecord(b, second, b.Defaults()));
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

// Random sequences of three operations, each from options of its own: the first two may
// be cancelled or fail on their way, and the last gives what it gives on a fresh engine
// from the same options.

// Seeded sequences compared; fewer under a sanitizer, which runs every pixel slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint32_t kSequences = 40;
#else
constexpr std::uint32_t kSequences = 150;
#endif

// The options and engine settings drawn from `seed` on `b`, said to `said`. Every
// engine setting drawn here is set whatever the draws, so that none of an earlier
// operation's is left.
MosaicOptions Drawn(std::uint32_t seed, Bench& b, std::ostream& said)
{
    Draw draw(seed);
    Engine& e = b.engine;
    MosaicOptions o = b.Defaults();
    o.cellSizeIndex = Pick(draw, 4, 10);
    o.quality = Pick(draw, 0, 100);
    e.PatternKind = Pick(draw, 0, 5);
    o.patternOn = Chance(draw, 20);
    o.patternGauge = Pick(draw, 2, 6);
    said << "cell size " << o.cellSizeIndex << ", kind " << e.PatternKind << ", Pattern "
         << o.patternOn << "/" << o.patternGauge;
    // Matching, variation and repeats.
    DrawMatchingOptions(draw, o, e, said);
    // A mask, the cells' effects and colours. Which cells take the turned mask carries
    // on from the last run's last column, by design: both engines start from the same.
    e.AlternateParity = Pick(draw, 0, 1);
    auto& alpha = e.MaskFactorTables.alphaMask;
    alpha[0][1] = std::array{1.0f, 1.2f, 1.5f}[std::size_t(Pick(draw, 0, 2))];
    alpha[2][1] = float(Pick(draw, -1, 1));
    alpha[3][1] = Chance(draw, 25) ? 1.0f : 0.0f;
    if (Chance(draw, 30)) {
        Bitmap24 mask(Pick(draw, 4, 20), Pick(draw, 4, 20), Rgb8{0, 0, 0});
        FillRect(mask, {1, 1, mask.Width() - 1, mask.Height() - 1}, Rgb8{255, 255, 255});
        EXPECT_EQ(SaveBmp(mask, b.root.File("Masks/m_Drawn.bmp")), "");
        o.alphaMaskIndex = 1;
        o.alphaMaskName = "m_Drawn";
        o.rotateMasks = Chance(draw, 25);
        said << ", alpha mask " << mask.Width() << " x " << mask.Height() << " " << alpha[0][1]
             << "/" << alpha[2][1] << "/" << alpha[3][1] << " rotated " << o.rotateMasks;
    }
    // A random ripple seeds the generator from the clock: no two runs share it.
    o.effectIndex = Chance(draw, 30) ? Pick(draw, 1, 6) : 0;
    o.effectGauge1 = Pick(draw, 1, 10);
    o.effectGauge2 = Pick(draw, 1, 10);
    o.effectStyleIndex = Pick(draw, 1, 2);
    e.ShadowOffsetX = Pick(draw, -6, 6);
    e.ShadowOffsetY = Pick(draw, -6, 6);
    o.colorizeCells = Chance(draw, 20);
    o.mergeWhite = Chance(draw, 20);
    said << ", effect " << o.effectIndex << "/" << o.effectStyleIndex << ", colorize "
         << o.colorizeCells << ", merge white " << o.mergeWhite;
    // Canvas, blend and pre-filters.
    o.coloredCanvas = Chance(draw, 20);
    e.CanvasColor = {std::uint8_t(Pick(draw, 0, 255)), std::uint8_t(Pick(draw, 0, 255)),
                     std::uint8_t(Pick(draw, 0, 255))};
    o.blend = Chance(draw, 50);
    o.blendGauge = Pick(draw, 0, 100);
    o.alwaysBlur = Chance(draw, 35);
    o.blurAmount = Pick(draw, 0, 12);
    e.PrefilterCount = Pick(draw, 0, 3);
    for (int i = 0; i < e.PrefilterCount; ++i)
        e.PrefilterSequence[std::size_t(i)] =
            std::array<std::uint8_t, 6>{1, 2, 3, 253, 254, 255}[std::size_t(Pick(draw, 0, 5))];
    said << ", canvas " << o.coloredCanvas << ", blend " << o.blend << "/" << o.blendGauge
         << ", blur " << o.alwaysBlur << "/" << o.blurAmount << ", pre-filters "
         << e.PrefilterCount;
    return o;
}

// What goes wrong in an earlier operation.
enum class Trouble { None, Cancelled, OutOfMemory, UnreadablePicture, SaveFails };
constexpr const char* kTroubleNames[] = {"", "cancelled at pump ", "out of memory at pump ",
                                         "an unreadable library picture",
                                         "its result saved where a folder is"};

// A copy of the "Colours" library in `b`'s root with its picture `broken` cut short.
std::string BrokenLibrary(Bench& b, int broken)
{
    std::vector<std::string> pictures;
    for (const std::string& picture : SharedInputs::Get().pictures) {
        const std::string name = std::filesystem::path(picture).filename().string();
        pictures.push_back(b.root.File("Broken/" + name));
        ForceDirectories(b.root.File("Broken"));
        EXPECT_TRUE(CopyFileTo(picture, pictures.back(), true));
    }
    std::filesystem::resize_file(pictures[std::size_t(broken)], 30);
    const std::string list = b.root.File("Broken.lst");
    EXPECT_EQ(WriteLibraryList(list, pictures), "");
    return list;
}

// Runs `operation` from the options drawn from `seed`, after the operation it needs,
// with `trouble` at the `pump`th pause of the work a start button stops.
void RunInTrouble(Bench& b, const Operation& operation, std::uint32_t seed, Trouble trouble,
                  int pump)
{
    std::ostringstream unsaid;
    if (operation.needs) {
        SetRandomSeed(kSeed);
        Named(operation.needs).run(b, Drawn(seed, b, unsaid));
    }
    const MosaicOptions options = Drawn(seed, b, unsaid);
    int pumps = 0;
    const auto atThePump = [&] {
        return b.engine.StartButtonStops() && !b.engine.AbortRequested && ++pumps == pump;
    };
    std::vector<std::string> blocked;
    switch (trouble) {
    case Trouble::None:
        break;
    case Trouble::Cancelled:
        b.host.onPump = [&] {
            if (atThePump())
                b.engine.StartProcess(StartButton::Create);
        };
        break;
    case Trouble::OutOfMemory:
        b.host.onPump = [&] {
            if (atThePump())
                throw std::bad_alloc();
        };
        break;
    case Trouble::UnreadablePicture:
        b.engine.LibraryPathTable[Bench::kColours] = BrokenLibrary(b, pump % 6);
        break;
    case Trouble::SaveFails:
        // Every file of a result is written under its unfinished name first.
        for (const char* base : {"Harbour", "Boats"})
            for (const char* result : {"Result", "Result 1", "Result 2", "Result 3"}) {
                const std::string file = b.root.File(std::string("Results/") + base + " (" +
                                                     result + ", unfinished).jpg");
                if (!std::filesystem::exists(file) && ForceDirectories(file))
                    blocked.push_back(file);
            }
        break;
    }
    SetRandomSeed(kSeed);
    operation.run(b, options);
    b.host.onPump = nullptr;
    b.engine.LibraryPathTable[Bench::kColours] = SharedInputs::Get().colourList;
    for (const std::string& folder : blocked)
        std::filesystem::remove_all(folder);
}

TEST(OperationsInRandomSequences, TheLastGivesWhatItGivesOnAFreshEngine)
{
    const auto& all = Operations();
    std::vector<std::string> spoilt;
    for (std::uint32_t seed = 1; seed <= kSequences; ++seed) {
        Draw draw(seed);
        const Operation* steps[3];
        for (const Operation*& step : steps)
            step = &all[std::size_t(Pick(draw, 0, int(all.size()) - 1))];
        const Operation& last = *steps[2];
        if (Intended(*steps[0], last) || Intended(*steps[1], last))
            continue;
        std::ostringstream sequence;
        sequence << "seed " << seed << ":";
        Bench b;
        for (const Operation* step : {steps[0], steps[1]}) {
            auto trouble = Trouble(Pick(draw, 0, 4));
            // A run pauses some hundred times, a preview or a decomposition a few dozen.
            const int pump = Pick(draw, 1, Chance(draw, 50) ? 40 : 500);
            const std::uint32_t options = std::uint32_t(draw());
            // Only a run is ended for want of memory: elsewhere it ends the program.
            if (trouble == Trouble::OutOfMemory && step->makes != kRun)
                trouble = Trouble::Cancelled;
            sequence << " " << step->name << " (";
            Drawn(options, b, sequence);
            if (trouble != Trouble::None)
                sequence << "; " << kTroubleNames[int(trouble)];
            if (trouble == Trouble::Cancelled || trouble == Trouble::OutOfMemory)
                sequence << pump;
            sequence << ") then";
            RunInTrouble(b, *step, options, trouble, pump);
        }
        const std::uint32_t options = std::uint32_t(draw());
        sequence << " " << last.name << " (";
        // Random pixels draw from the one generator as the library is analysed, and
        // whether a read's analysis stands for the run depends on the cell size earlier
        // work left: what the draws after it give cannot be compared.
        const auto lastDrawn = [options](Bench& bench, std::ostream& said) {
            MosaicOptions o = Drawn(options, bench, said);
            o.randomPixels = false;
            return o;
        };
        std::ostringstream unsaid;
        const Setting set = [&](Bench& bench) { return lastDrawn(bench, unsaid); };
        if (last.needs) {
            SetRandomSeed(kSeed);
            Named(last.needs).run(b, set(b));
        }
        const MosaicOptions lastOptions = lastDrawn(b, sequence);
        sequence << "; no random pixels)";
        const std::string differences =
            Differences(last.makes, OnAFreshBench(last, set), RunAndRecord(b, last, lastOptions));
        if (!differences.empty())
            spoilt.push_back(sequence.str() + ":" + differences);
    }
    EXPECT_EQ(spoilt, std::vector<std::string>{});
}

} // namespace
