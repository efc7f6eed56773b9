// SPDX-License-Identifier: GPL-3.0-or-later
// Operations in any order: every operation, run right after any other, gives the files,
// pictures and tables it gives on a fresh engine with the same inputs.
#include "MatchingDraws.h"
#include "OperationBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <string_view>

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
// with `root` in their text named "<root>".
using Files = std::map<std::string, std::string>;
Files WrittenSince(const std::string& root, const Stamps& before)
{
    Files files;
    for (const auto& [path, stamp] : StampsUnder(root)) {
        if (const auto found = before.find(path); found != before.end() && found->second == stamp)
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

// Every member function that changes the engine, called as a signal, a timer or another
// window would call it (not through the window's gate) while an operation waits for
// the user: at a pause for input or in a message box.

struct EntryPoint {
    const char* name;
    std::function<void(Bench&)> call;
};

const std::vector<EntryPoint>& EntryPoints()
{
    static const std::vector<EntryPoint> entries = {
        {"LearnRunTimes",
         [](Bench& b) {
             b.engine.LearnRunTimes({1, 2, 3, 4});
         }},
        {"FollowSpecial", [](Bench& b) { b.engine.FollowSpecial(); }},
        {"CalculateSize", [](Bench& b) { b.engine.CalculateSize(300, 200); }},
        {"UpdateRenderTime", [](Bench& b) { b.engine.UpdateRenderTime(); }},
        {"SetSplitLimit", [](Bench& b) { b.engine.SetSplitLimit(3); }},
        {"ShowCellGrid", [](Bench& b) { b.engine.ShowCellGrid(); }},
        {"RandomBuild", [](Bench& b) { b.engine.RandomBuild(); }},
        {"RecalculateSize", [](Bench& b) { b.engine.RecalculateSize(SizeSender::CellSize); }},
        {"LoadPicture", [](Bench& b) { b.engine.LoadPicture(); }},
        {"SourceFileRead", [](Bench& b) { b.engine.SourceFileRead(SourceButton::Creator); }},
        {"SourceFileList", [](Bench& b) { b.engine.SourceFileList("Other.jpg"); }},
        {"AnalyseSource", [](Bench& b) { b.engine.AnalyseSource(); }},
        {"CleanData", [](Bench& b) { b.engine.CleanData(); }},
        {"SourceRead", [](Bench& b) { b.engine.SourceRead(); }},
        {"SourceAnalyse", [](Bench& b) { b.engine.SourceAnalyse(true); }},
        {"InitiateDivisions", [](Bench& b) { b.engine.InitiateDivisions(); }},
        {"SetDivisions", [](Bench& b) { b.engine.SetDivisions(); }},
        {"SingleCellMosaic", [](Bench& b) { b.engine.SingleCellMosaic(); }},
        {"StartQuorvexize", [](Bench& b) { b.engine.StartQuorvexize(); }},
        {"DatabaseRead", [](Bench& b) { b.engine.DatabaseRead(); }},
        {"SaveLibrary", [](Bench& b) { b.engine.SaveLibrary(); }},
        {"FinishLibrarySaves", [](Bench& b) { b.engine.FinishLibrarySaves(); }},
        {"RemoveRunLeftovers", [](Bench& b) { b.engine.RemoveRunLeftovers(); }},
        {"CountBitmapFiles", [](Bench& b) { b.engine.CountBitmapFiles(); }},
        {"SearchBitmapFiles", [](Bench& b) { b.engine.SearchBitmapFiles(); }},
        {"AnalyseDirectory", [](Bench& b) { b.engine.AnalyseDirectory(); }},
        {"ResizeLibrary", [](Bench& b) { b.engine.ResizeLibrary(); }},
        {"ApplyMultiFileQorvexing", [](Bench& b) { b.engine.ApplyMultiFileQorvexing(); }},
        {"MultiQuorvexize", [](Bench& b) { b.engine.MultiQuorvexize(); }},
        {"AnalyseLibrary", [](Bench& b) { b.engine.AnalyseLibrary(); }},
        {"CharacterizeLibrary", [](Bench& b) { b.engine.CharacterizeLibrary(); }},
        {"ReorderLibrary", [](Bench& b) { b.engine.ReorderLibrary(); }},
        {"QueryLibrary", [](Bench& b) { b.engine.QueryLibrary(); }},
        {"IntelligentChoice", [](Bench& b) { b.engine.IntelligentChoice(3, 1, 1, 2); }},
        {"IndexDatabase", [](Bench& b) { b.engine.IndexDatabase(); }},
        {"PermuteCellSamples",
         [](Bench& b) {
             b.engine.PermuteCellSamples([](int, std::uint8_t* grid) { grid[0] = 1; });
         }},
        {"QueryDatabase", [](Bench& b) { b.engine.QueryDatabase(); }},
        {"SearchSimilar", [](Bench& b) { b.engine.SearchSimilar(SimilarityCaller::Probe); }},
        {"ShowPreview", [](Bench& b) { b.engine.ShowPreview(true); }},
        {"CreateMosaic", [](Bench& b) { b.engine.CreateMosaic(); }},
        {"LogMosaicParameters", [](Bench& b) { b.engine.LogMosaicParameters(); }},
        {"ReadSpeedFactors", [](Bench& b) { b.engine.ReadSpeedFactors(); }},
        {"Statistics", [](Bench& b) { b.engine.Statistics(); }},
        {"GenerateMosaic", [](Bench& b) { b.engine.GenerateMosaic(); }},
        {"PrepareCellMasks", [](Bench& b) { b.engine.PrepareCellMasks(1, 1, 1); }},
        {"StartPaintbrush", [](Bench& b) { b.engine.StartPaintbrush(); }},
        {"LoadDrawBoard", [](Bench& b) { b.engine.LoadDrawBoard(); }},
        {"LoadBackground", [](Bench& b) { b.engine.LoadBackground(); }},
        {"NoBackground", [](Bench& b) { b.engine.NoBackground(); }},
        {"MapTheColors", [](Bench& b) { b.engine.MapTheColors(); }},
        {"DrawMosaic", [](Bench& b) { b.engine.DrawMosaic(); }},
        {"ForgetPaintMap", [](Bench& b) { b.engine.ForgetPaintMap(); }},
        {"BlendMosaic",
         [](Bench& b) { b.engine.BlendMosaic(b.engine.ScaledSource, b.engine.ResultBitmap); }},
        {"PostEnhancement", [](Bench& b) { b.engine.PostEnhancement(PostAction::Reblend); }},
        {"TakePostResult",
         [](Bench& b) { b.engine.TakePostResult(Bitmap24(4, 4), PartGeometry{}, 300); }},
        {"FiltersMouse", [](Bench& b) { b.engine.FiltersMouse(FilterStep::PostLighten, 3); }},
        {"PreProcesFiltering", [](Bench& b) { b.engine.PreProcesFiltering(); }},
        {"ResetPrefilters", [](Bench& b) { b.engine.ResetPrefilters(); }},
        {"ShowFilterValues",
         [](Bench& b) { b.engine.ShowFilterValues(StrengthGauge::PreContrast); }},
        {"EditMosaic", [](Bench& b) { b.engine.EditMosaic(); }},
        {"ResetPostProcesses", [](Bench& b) { b.engine.ResetPostProcesses(); }},
        {"ResetPostPreviews", [](Bench& b) { b.engine.ResetPostPreviews(); }},
        {"ShowCellPicture",
         [](Bench& b) { b.engine.ShowCellPicture(1, Control::ResultThumbnail, Control::Gauge); }},
        {"ReplaceCell",
         [](Bench& b) {
             b.engine.ReplaceCell({1, 1, 1}, 2, true);
         }},
        {"MixFileRead", [](Bench& b) { b.engine.MixFileRead(MixSender::LeftList); }},
        {"MixTypeChange", [](Bench& b) { b.engine.MixTypeChange(); }},
        {"MixPreview", [](Bench& b) { b.engine.MixPreview(); }},
        {"DefineMixer", [](Bench& b) { b.engine.DefineMixer(); }},
        {"CreateMix", [](Bench& b) { b.engine.CreateMix(); }},
    };
    return entries;
}

// Members that need not refuse a call in a pause: the stop request of a start button
// is the one call meant to act there (the window admits it), and the other two hand
// out the host.
constexpr const char* kActInAPause[] = {"StartProcess", "Host", "Gauge"};

// The names of the engine's public member functions that may change it, read from its
// declaration: neither const, nor static, nor special members.
std::vector<std::string> ChangingMembersDeclared()
{
    std::ifstream in(QUORVEX_SOURCE "/engine/Engine.h");
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t open = text.find('{', text.find("\nclass Engine {"));
    text = text.substr(open + 1, text.find("\n  private:", open) - open - 1);
    // The declarations at the class's own level: comments, bodies, nested types and
    // brace initialisers left out.
    std::string declarations;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos)
                break;
        }
        if (text[i] == '{' || text[i] == '}')
            depth += text[i] == '{' ? 1 : -1;
        else if (depth == 0)
            declarations += text[i];
    }
    // A member is a capitalised name after a type (space, "&", "*" or ">"), then "(".
    std::vector<std::string> names;
    const auto isNameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    for (std::size_t start = 0; start < declarations.size(); ++start) {
        if (!std::isupper(static_cast<unsigned char>(declarations[start])) ||
            (start > 0 &&
             std::string_view(" \n&*>").find(declarations[start - 1]) == std::string_view::npos))
            continue;
        std::size_t end = start;
        while (end < declarations.size() && isNameChar(declarations[end]))
            ++end;
        const std::string name = declarations.substr(start, end - start);
        end = declarations.find_first_not_of(' ', end);
        if (end == std::string::npos || declarations[end] != '(') {
            start = end == std::string::npos ? declarations.size() : end - 1;
            continue;
        }
        for (int parens = 0; end < declarations.size(); ++end) {
            parens += declarations[end] == '(' ? 1 : declarations[end] == ')' ? -1 : 0;
            if (declarations[end] == ')' && parens == 0)
                break;
        }
        const std::size_t begin = declarations.rfind(';', start) + 1;
        const std::string head = declarations.substr(begin, start - begin);
        const std::string tail = declarations.substr(end + 1, 16);
        start = end;
        if (name == "Engine" || head.find("static") != std::string::npos ||
            head.find('=') != std::string::npos ||
            (tail.find("const") != std::string::npos &&
             tail.find_first_not_of(" \n") == tail.find("const")))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

TEST(EngineCallsInAPause, EveryMemberThatChangesTheEngineIsTried)
{
    std::vector<std::string> tried;
    for (const EntryPoint& entry : EntryPoints())
        tried.emplace_back(entry.name);
    tried.insert(tried.end(), std::begin(kActInAPause), std::end(kActInAPause));
    std::sort(tried.begin(), tried.end());
    const std::vector<std::string> declared = ChangingMembersDeclared();
    ASSERT_GT(declared.size(), 50u);
    EXPECT_EQ(declared, tried);
}

// A fingerprint of a picture's size and pixels.
std::string Fingerprint(const Bitmap24& picture)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < picture.Height(); ++y)
        for (const std::uint8_t* p = picture.ScanLine(y);
             p < picture.ScanLine(y) + 3 * picture.Width(); ++p)
            hash = (hash ^ *p) * 1099511628211ull;
    return std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()) + ":" +
           std::to_string(hash);
}

// What a call could change or do, by name: what it read of the window and showed
// there, the engine's pictures and tables, and its settings.
std::map<std::string, std::string> Traces(const Bench& b)
{
    const Engine& e = b.engine;
    const RecordingHost& h = b.host;
    const auto join = [](std::initializer_list<long long> values) {
        std::string text;
        for (const long long value : values)
            text += std::to_string(value) + " ";
        return text;
    };
    std::string labels, shown;
    for (const auto& [control, text] : h.labels)
        labels += std::string(ObjectName(control)) + "=" + text + ";";
    for (const auto& [control, picture] : h.pictures)
        shown += std::string(ObjectName(control)) + "=" + Fingerprint(picture) + ";";
    std::string grid;
    for (int column = 1; column <= std::min(e.CellsAcross, 50); ++column)
        for (int row = 1; row <= std::min(e.CellsDown, 50); ++row)
            grid +=
                std::to_string(e.CellGrid[Engine::GridIndex(Engine::kLibraryNumber, column, row)]) +
                ",";
    std::string library;
    for (int i = 1; i <= std::clamp(e.LibraryCount, 0, 50); ++i)
        library += e.CellFileNames[std::size_t(i)] + ";";
    return {
        {"options read", std::to_string(h.optionReads)},
        {"window said", join({(long long)h.statuses.size(), (long long)h.warnings.size(),
                              (long long)h.informations.size(), (long long)h.questions.size(),
                              (long long)h.gaugeWidths.size(), (long long)h.titles.size(),
                              (long long)h.shownRunLog.size()})},
        {"labels", labels},
        {"pictures shown", shown},
        {"board", Fingerprint(h.board)},
        {"result", Fingerprint(e.ResultBitmap)},
        {"post result", Fingerprint(e.PostResult)},
        {"source", Fingerprint(e.SourceBitmap)},
        {"sizes", join({e.CellsAcross, e.CellsDown, e.CellWidth, e.CellHeight, e.ResultWidth,
                        e.ResultHeight, e.ResultMegabytes, e.PartCount, e.CurrentPart})},
        {"layout", join({e.CellOriginX[1], e.CellOriginY[1], e.CellOriginX[2], e.CellOriginY[2],
                         e.RandomBuildOrder[1], e.RandomBuildOrder[2]})},
        {"grid", grid},
        {"library", library + join({e.LibraryCount, e.LibraryDirty, e.RedInOrderThrough})},
        {"colours", join({(long long)(e.LibraryColorPlanes.red[1] * 1000),
                          (long long)(e.LibraryColorPlanes.red[2] * 1000), e.UsageCount[1],
                          e.UsageCount[2], e.ComparisonSamples[Engine::kComparisonGridBytes]})},
        {"modes", join({e.PaintBoardStarted, e.PaintBoardMapped, e.SubPictureLoaded,
                        e.SingleCellMode, e.DivisionsAcross, e.DivisionsDown, e.MixDivisionsAcross,
                        e.MixDivisionsDown, e.MixPicturesLoaded})},
        {"scan", join({e.MeasureSizes, e.ScanRunning, e.PrefilterCount, e.PreviewMode,
                       e.SourceLoaded, e.AbortRequested.load()})},
        {"run log", std::to_string(e.RunLog.size())},
        {"times", e.ProcessTimes.Text() + e.SaveTimes.Text() + e.AnalysisTimes.Text() +
                      e.BlendTimes.Text() + e.BlurTimes.Text() + std::to_string(e.ProcessSpeed)},
        {"settings",
         [&] {
             std::ifstream in(e.SettingsFile, std::ios::binary);
             return std::string{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
         }()},
    };
}

TEST(EngineCallsInAPause, EachChangesNothingAndShowsNothing)
{
    // Every mode has something for a call to change: a result and its post result, a
    // mapped paint board, a sub-picture, two mixer pictures, a pre-filter.
    Bench b;
    b.Create(b.Defaults());
    b.OpenSubPicture();
    b.engine.MixFileRead(MixSender::LeftList);
    b.engine.MixFileRead(MixSender::RightList);
    b.engine.FiltersMouse(FilterStep::PreLighten, 1);
    b.host.options.paintOnBackground = false;
    b.engine.StartPaintbrush();
    b.engine.NoBackground();
    b.engine.MapTheColors();
    ASSERT_TRUE(b.engine.PaintBoardMapped);
    b.host.options.divisionsGauge = 9;
    b.host.options.cellSizeIndex = Bench::k16Pixels;
    b.host.options.mixDivisions += 2;
    b.host.chosenFiles = {SharedInputs::Get().source};
    // Large enough for run times to be learned from.
    b.engine.ResultMegabytes = 5;

    for (const bool inADialog : {false, true})
        for (const EntryPoint& entry : EntryPoints()) {
            SCOPED_TRACE(std::string(entry.name) +
                         (inADialog ? " in a message box" : " at a pause"));
            std::map<std::string, std::string> before, after;
            const auto call = [&] {
                before = Traces(b);
                entry.call(b);
                after = Traces(b);
            };
            const BusyWork work(b.engine);
            if (inADialog) {
                b.host.onDialog = call;
                b.host.Warning("A message of the work");
                b.host.onDialog = nullptr;
            } else {
                b.host.onPump = call;
                work.PumpMessages();
                b.host.onPump = nullptr;
            }
            ASSERT_FALSE(before.empty());
            for (const auto& [what, seen] : before)
                EXPECT_EQ(after[what], seen) << what;
        }
}

TEST(EngineCallsInAPause, AreRefusedAndEachOperationGivesWhatItGivesAlone)
{
    std::vector<std::string> spoilt;
    for (const Operation& operation : Operations()) {
        Bench b;
        if (operation.needs) {
            SetRandomSeed(kSeed);
            Named(operation.needs).run(b, b.Defaults());
        }
        int pauses = 0;
        bool calling = false;
        const auto callEveryMember = [&] {
            // A member that fails to refuse may pause in turn: it is tried once.
            if (calling)
                return;
            calling = true;
            ++pauses;
            for (const EntryPoint& entry : EntryPoints())
                entry.call(b);
            calling = false;
        };
        b.host.onPump = callEveryMember;
        b.host.onDialog = callEveryMember;
        const Outcome outcome = RunAndRecord(b, operation, b.Defaults());
        b.host.onPump = b.host.onDialog = nullptr;
        EXPECT_GT(pauses, 0) << operation.name;
        const std::string differences = Differences(operation.makes, Fresh(operation), outcome);
        if (!differences.empty())
            spoilt.push_back(std::string(operation.name) + ":" + differences);
    }
    EXPECT_EQ(spoilt, std::vector<std::string>{});
}

} // namespace
