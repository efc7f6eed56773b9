// SPDX-License-Identifier: GPL-3.0-or-later
// Runs that blend through the blurred source: a split run blurs the whole result once
// and each part takes its columns of it, from a strip on disk; the blur and the blend
// pause for input within a bounded amount of work, and a cancel at any of those pauses
// ends the run as a cancel elsewhere does; a run's blurred copy serves the post stage
// only when it is of the source.
#include "SmallRun.h"

#include "FileText.h"

#include "common/PictureFilters.h"

#include <sys/resource.h>

#include <csignal>
#include <map>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kBlurAmount = 25;

// A source of many colours, so that the blur changes every pixel.
Bitmap24 Gradient(int width, int height)
{
    Bitmap24 picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.SetPixel(x, y,
                             {std::uint8_t(x * 255 / width), std::uint8_t(y * 255 / height),
                              std::uint8_t((x * 7 + y * 3) % 256)});
    return picture;
}

// The names of the files in the run folders ("run-...") inside `temp`.
std::set<std::string> RunFolderFiles(const std::string& temp)
{
    std::set<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec))
        for (fs::directory_iterator in(it->path(), ec), last; !ec && in != last; in.increment(ec))
            names.insert(it->path().filename().string().substr(0, 4) +
                         in->path().filename().string());
    return names;
}

// A gradient source in 25 columns of 40 pixels (1000 x 1000), split into 3 parts of 8,
// 8 and 9 columns, blended through a black source mask as the alpha: the result is the
// blurred source alone, whatever the cells are.
struct BlurredRun : SmallRun {
    void SetUp() override
    {
        SmallRun::SetUp();
        host.options.cellSizeIndex = k40Px;
        engine.SplitLimitMegabytes = 1;
        ASSERT_EQ(SaveBmp(Bitmap24(4, 4, Rgb8{0, 0, 0}), folder.File("Masks/s_Black.bmp")), "");
        host.options.useAsAlpha = true;
        host.options.sourceMaskIndex = 1;
        host.options.sourceMaskName = "s_Black";
        host.options.alwaysBlur = true;
        host.options.blurAmount = kBlurAmount;
        UseSource(Gradient(120, 120));
        // The blur pauses about 13 times over the whole result.
        engine.BlurPauseWork = std::int64_t{1} << 21;
    }
    /// The source stretched over the whole result and blurred in memory.
    Bitmap24 WholeBlurred() const
    {
        Bitmap24 whole(engine.ResultWidth, engine.ResultHeight);
        StretchDraw(whole, engine.SourceCopy);
        BlurRepeat(whole, kBlurAmount);
        return whole;
    }
    bool TempIsEmpty() const { return fs::is_empty(folder.File("Temp")); }
    /// The blur's work over the whole result, in pixel-passes.
    std::int64_t WholeBlurWork() const
    {
        return std::int64_t{engine.ResultWidth} * engine.ResultHeight * (kBlurAmount + 1);
    }
    /// Whether a line of the run log from line `from` on starts with `prefix`.
    bool LoggedSince(std::size_t from, const std::string& prefix) const
    {
        return std::any_of(engine.RunLog.begin() + std::ptrdiff_t(from), engine.RunLog.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }
};

TEST_F(BlurredRun, ThePartsTakeTheirColumnsOfOneBlurOfTheWholeResult)
{
    // While part 3 blends, the strips of the parts after the first are on disk.
    std::set<std::string> seen;
    host.onPump = [&] {
        if (engine.CurrentPart == 3)
            seen = RunFolderFiles(folder.File("Temp"));
    };
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    EXPECT_TRUE(JoinedParts() == WholeBlurred());
    EXPECT_EQ(seen, (std::set<std::string>{"run-blur_2.raw", "run-blur_3.raw"}));
    EXPECT_TRUE(TempIsEmpty()) << "the run removes its strips";
    EXPECT_FALSE(Logged("ERR: "));

    // The post stage holds the last part with its blurred columns: a re-blend at the
    // same amount blends them again, without a blur of its own, through the mask, to
    // the same picture.
    const Bitmap24 lastPart = engine.PostResult;
    const auto blurs = [&] {
        return std::count(host.statuses.begin(), host.statuses.end(), " Creating initial blur...");
    };
    const auto blursBefore = blurs();
    engine.PostEnhancement(PostAction::Reblend);
    EXPECT_TRUE(engine.PostResult == lastPart);
    EXPECT_EQ(blurs(), blursBefore);
}

// Pumps recorded during a run: the status then, the part, and how often the gauge moved
// since the pump before.
struct PumpRecord {
    std::string status;
    int part = 0, gaugeMoves = 0;
};

TEST_F(BlurredRun, TheBlurAndTheBlendPauseWithinAFixedAmountOfWork)
{
    std::vector<PumpRecord> pumps;
    std::size_t moves = 0;
    host.onPump = [&] {
        pumps.push_back(
            {host.statuses.back(), engine.CurrentPart, int(host.gaugeWidths.size() - moves)});
        moves = host.gaugeWidths.size();
    };
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);

    // One blur for the run: the first part blurs the whole result, pausing after every
    // stretch of work; the later parts only read their strips back, pausing as often.
    std::map<int, std::int64_t> blurPauses;
    for (const PumpRecord& p : pumps) {
        SCOPED_TRACE("part " + std::to_string(p.part) + "," + p.status);
        if (p.status == " Creating initial blur...") {
            ++blurPauses[p.part];
        } else if (p.status == " Blending...") {
            EXPECT_LE(p.gaugeMoves, 2) << "the end of the blur and one band of the blend";
        }
    }
    const std::int64_t stretches = WholeBlurWork() / engine.BlurPauseWork;
    EXPECT_GE(blurPauses[1], stretches);
    for (const int part : {2, 3}) {
        const std::int64_t stripPixels =
            std::int64_t{engine.ResultHeight} * (engine.ResultWidth / 3 + 40);
        EXPECT_GE(blurPauses[part], stripPixels / engine.BlurPauseWork) << part;
        EXPECT_LE(blurPauses[part], stripPixels / engine.BlurPauseWork + 2) << part;
    }
}

// A cancel at a pause of the blur, of a part's strip or of the blend stops the run
// before another stretch of work, keeps the earlier print as it was and leaves no strip
// behind.
TEST_F(BlurredRun, ACancelAtAnyPauseOfTheBlurOrTheBlendKeepsTheEarlierPrint)
{
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    std::vector<std::string> earlier;
    for (int part = 1; part <= 3; ++part)
        earlier.push_back(ReadFileText(PartFile(part)));
    ASSERT_FALSE(earlier[0].empty());

    const struct {
        int part;
        const char* status;
        int nth; ///< the pump with that status in that part, from 1
    } cases[] = {
        {1, " Creating initial blur...", 1}, // before the blur
        {1, " Creating initial blur...", 5}, // in its middle
        {1, " Blending...", 2},              // after it, before the first band
        {1, " Blending...", 3},              // between bands
        {2, " Creating initial blur...", 1}, // before reading the part's strip
        {3, " Blending...", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.part) + c.status + std::to_string(c.nth));
        int seen = 0;
        bool cancelled = false;
        std::size_t movesAtCancel = 0;
        host.onPump = [&] {
            if (engine.CurrentPart == c.part && host.statuses.back() == c.status &&
                ++seen == c.nth && !cancelled) {
                cancelled = true;
                movesAtCancel = host.gaugeWidths.size();
                engine.StartProcess();
            }
        };
        const std::size_t logged = engine.RunLog.size();
        engine.StartProcess();
        host.onPump = nullptr;
        ASSERT_TRUE(cancelled);
        // No more blur or blend: the gauge moves only as the run closes.
        EXPECT_LE(host.gaugeWidths.size() - movesAtCancel, 4u);
        EXPECT_EQ(host.statuses.back(), " Aborted by user");
        EXPECT_FALSE(LoggedSince(logged, "---- Calculating part " + std::to_string(c.part + 1)));
        for (int part = 1; part <= 3; ++part)
            EXPECT_EQ(ReadFileText(PartFile(part)), earlier[std::size_t(part - 1)]) << part;
        EXPECT_TRUE(TempIsEmpty());
        EXPECT_FALSE(engine.EngineBusy);
    }
}

// The disk fills while the strips are written: the run ends with a message that names
// the file, the earlier print stays, and no strip is left behind.
TEST_F(BlurredRun, AStripTheDiskCannotTakeEndsTheRunAndKeepsTheEarlierPrint)
{
    engine.StartProcess();
    ASSERT_EQ(engine.PartCount, 3);
    const std::string earlier = ReadFileText(PartFile(1));

    // Files larger than 64 kB cannot be written, as on a full disk; a strip is 1 MB.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::size_t logged = engine.RunLog.size();
    engine.StartProcess();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(host.warnings.size(), 1u);
    EXPECT_EQ(host.warnings[0].rfind(
                  "The blurred source could not be written to " + folder.File("Temp/run-"), 0),
              0u)
        << host.warnings[0];
    EXPECT_TRUE(LoggedSince(logged, "ERR: The blurred source could not be written to "));
    EXPECT_TRUE(LoggedSince(logged, "------------ Mosaic creation failed"));
    EXPECT_FALSE(LoggedSince(logged, "---- Calculating part 2"));
    EXPECT_EQ(ReadFileText(PartFile(1)), earlier);
    EXPECT_TRUE(TempIsEmpty());
    EXPECT_FALSE(engine.EngineBusy);
}

// A program killed during a split run leaves the run's folder with its strips: the next
// start removes it, and keeps a folder that holds anything else.
TEST_F(BlurredRun, AKilledRunsStripsAreRemovedAtTheNextStart)
{
    // The run's folder as it stands while part 3 is made, copied aside meanwhile.
    const std::string kept = folder.File("kept");
    host.onPump = [&] {
        if (engine.CurrentPart != 3 || fs::exists(kept))
            return;
        for (const auto& entry : fs::directory_iterator(folder.File("Temp")))
            fs::copy(entry.path(), kept, fs::copy_options::recursive);
    };
    engine.StartProcess();
    ASSERT_TRUE(fs::exists(kept + "/" + BlurStripName(3)));
    // Put back as a killed run leaves it, made private as the run made it.
    const std::string left = folder.File("Temp/run-Ab12Cd");
    const std::string other = folder.File("Temp/run-Mn56Op");
    fs::rename(kept, left);
    fs::create_directory(other);
    WriteFileText(other + "/" + BlurStripName(2) + ".txt", "notes");
    for (const std::string& run : {left, other})
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);

    EXPECT_EQ(engine.RemoveRunLeftovers(), 1);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(ReadFileText(other + "/" + BlurStripName(2) + ".txt"), "notes");
}

// After a run whose canvas is flat, the run blended no blurred copy of the source: the
// first re-blend blurs the source itself, as one with no copy at hand does.
TEST_F(BlurredRun, AfterAFlatCanvasTheReblendBlursTheSource)
{
    host.options.useAsAlpha = false;
    host.options.blend = true;
    engine.SplitLimitMegabytes = 100; // one part
    Bitmap24 mask(8, 8, Rgb8{0, 0, 0});
    FillRect(mask, {1, 1, 7, 7}, Rgb8{255, 255, 255});
    ASSERT_EQ(SaveBmp(mask, folder.File("Masks/m_Square.bmp")), "");
    const struct {
        const char* name;
        bool coloredCanvas, useAsAlpha;
        float maskCanvas; ///< the alpha mask's F4: 1 asks for a flat canvas
    } cases[] = {
        {"a coloured canvas under the source mask", true, true, 0.0f},
        {"the alpha mask's own canvas", false, false, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.options.coloredCanvas = c.coloredCanvas;
        host.options.useAsAlpha = c.useAsAlpha;
        host.options.alphaMaskIndex = 1;
        host.options.alphaMaskName = "m_Square";
        engine.MaskFactorTables.alphaMask[3][1] = c.maskCanvas;
        engine.CanvasColor = Rgb8{0, 120, 0};
        engine.StartProcess();
        ASSERT_FALSE(engine.PostResult.IsEmpty());
        const Bitmap24 result = engine.PostResult;

        engine.PostEnhancement(PostAction::Reblend);
        const Bitmap24 reblended = engine.PostResult;
        engine.PostResult = result;
        engine.BlendBlurReady = false;
        engine.PostEnhancement(PostAction::Reblend);
        EXPECT_FALSE(reblended == result);
        EXPECT_TRUE(reblended == engine.PostResult);
    }
}

} // namespace
