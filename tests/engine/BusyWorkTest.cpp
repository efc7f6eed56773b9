// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's guard of its long operations: every pause for input lies inside busy
// work, and work started in such a pause, by whatever path, is refused.
#include "OperationBench.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(PausesForInput, LieInsideBusyWork)
{
    const struct {
        const char* name;
        std::function<void(Bench&)> prepare, act;
        bool pauses; ///< whether the act pauses for input at all
    } cases[] = {
        {"source load", nullptr, [](Bench& b) { b.engine.LoadPicture(); }, true},
        {"pre-filter values", nullptr,
         [](Bench& b) { b.engine.ShowFilterValues(StrengthGauge::PreContrast); }, true},
        {"paint board pen",
         [](Bench& b) {
             MosaicOptions options = b.Defaults();
             options.paintOnBackground = false;
             b.Prepare(options);
             b.engine.StartPaintbrush();
             b.engine.NoBackground();
             b.engine.MapTheColors();
             ASSERT_TRUE(b.engine.PaintBoardMapped);
             b.engine.PenX = b.engine.PenY = 1;
         },
         [](Bench& b) { b.engine.DrawMosaic(); }, false},
    };
    // A pause asked for outside busy work is skipped and reported: counted here, with the
    // pauses that happened, so that an act that stops pausing cannot pass unseen.
    static int outside;
    const auto report = BusyWork::PauseOutsideWork;
    BusyWork::PauseOutsideWork = [](std::string_view) { ++outside; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        if (c.prepare)
            c.prepare(b);
        outside = 0;
        b.host.pumps = 0;
        c.act(b);
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(b.host.pumps > 0, c.pauses);
        EXPECT_FALSE(b.engine.EngineBusy);
    }
    BusyWork::PauseOutsideWork = report;
}

TEST(ARefusal, NobodyAskedForIsReportedWithItsPlace)
{
    static std::vector<std::string> unheeded;
    unheeded.clear();
    const auto report = BusyWork::RefusalUnheeded;
    BusyWork::RefusalUnheeded = [](std::string_view where) { unheeded.emplace_back(where); };
    RecordingHost host;
    Engine engine{host};
    bool refused = false;
    // Both taken while a message box waits for the user: refused.
    host.onDialog = [&] {
        {
            const BusyWork asked(engine);
            refused = asked.Refused();
        }
        const BusyWork ignored(engine);
    };
    host.Warning("A message");
    BusyWork::RefusalUnheeded = report;
    EXPECT_TRUE(refused);
    ASSERT_EQ(unheeded.size(), 1u);
    EXPECT_NE(unheeded[0].find("BusyWorkTest.cpp"), std::string::npos) << unheeded[0];
}

/// What a library read leaves: the library's pictures in their order, their mean red,
/// the source and the result folder's files.
struct Left {
    std::vector<std::string> pictures;
    std::vector<float> red;
    std::string source;
    bool anyResult = false;
    friend bool operator==(const Left&, const Left&) = default;
};

Left LeftBy(const Bench& b)
{
    Left left;
    for (int i = 1; i <= b.engine.LibraryCount; ++i) {
        left.pictures.push_back(b.engine.CellFileNames[std::size_t(i)]);
        left.red.push_back(b.engine.LibraryColorPlanes.red[std::size_t(i)]);
    }
    left.source = b.engine.SourceFileName;
    left.anyResult = !std::filesystem::is_empty(b.root.File("Results"));
    return left;
}

TEST(WorkStartedInAPause, IsRefusedAndTheWorkInProgressEndsAsIfAlone)
{
    // A library twice the size of the one being analysed, and another source.
    static const std::string bigList = [] {
        const SharedInputs& inputs = SharedInputs::Get();
        std::vector<std::string> twice = inputs.pictures;
        twice.insert(twice.end(), inputs.pictures.begin(), inputs.pictures.end());
        const std::string list = inputs.folder.File("Twice.lst");
        EXPECT_EQ(WriteLibraryList(list, twice), "");
        return list;
    }();
    constexpr int kTwice = 2;
    const auto withTwice = [](Bench& b) {
        b.engine.LibraryPathTable[kTwice] = bigList;
        b.engine.LibraryListCount = 3;
        b.host.SetComboItems(Control::Library, {"Colours", "Empty", "Twice"}, Bench::kColours);
        b.host.options.libraryItems = {"Colours", "Empty", "Twice"};
        b.engine.LoadPicture();
    };
    // The work in progress: the "Colours" library read and analysed.
    const auto readColours = [](Bench& b) {
        b.host.SelectLibrary(Bench::kColours);
        b.engine.DatabaseRead();
    };
    Bench alone;
    withTwice(alone);
    readColours(alone);
    ASSERT_EQ(alone.engine.LibraryCount, 6);

    // Each as a signal, a timer or another window would call it, not through the window.
    const struct {
        const char* name;
        std::function<void(Bench&)> start;
    } intruders[] = {
        {"another library read",
         [](Bench& b) {
             b.host.SelectLibrary(kTwice);
             b.engine.DatabaseRead();
         }},
        {"a source load",
         [](Bench& b) {
             b.host.options.sourceFile = SharedInputs::Get().subPicture;
             b.engine.LoadPicture();
         }},
        {"a run", [](Bench& b) { b.engine.CreateMosaic(); }},
        {"the paint board's map", [](Bench& b) { b.engine.MapTheColors(); }},
    };
    for (const auto& intruder : intruders) {
        SCOPED_TRACE(intruder.name);
        Bench b;
        withTwice(b);
        bool started = false;
        b.host.onPump = [&] {
            if (started || b.host.statuses.back() != " Analysing database...")
                return;
            started = true;
            const MosaicOptions options = b.host.options;
            intruder.start(b);
            b.host.options = options;
        };
        readColours(b);
        ASSERT_TRUE(started);
        EXPECT_EQ(b.engine.LibraryCount, 6);
        EXPECT_TRUE(LeftBy(b) == LeftBy(alone));
        EXPECT_FALSE(b.engine.EngineBusy);
    }
}

} // namespace
