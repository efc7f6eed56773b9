// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/RepeatedBlur.h"

#include "PoolThreads.h"
#include "RecordingHost.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

/// The oracle: `amount` + 1 plain passes, one after the other, on one thread.
Bitmap24 PlainPasses(Bitmap24 picture, int amount)
{
    // pass runs from 0 to amount inclusive, so amount 0 is still one pass.
    for (int pass = 0; pass <= amount; ++pass)
        BlurDiagonal4(picture, 1);
    return picture;
}

std::vector<int> FromTheTop(int height)
{
    // A negative height gives an empty list rather than a huge size_t.
    std::vector<int> rows(std::size_t(std::max(height, 0)));
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

/// The streamed blur of a picture gathered into a picture, with the rows asked for and
/// handed on in their order.
struct Streamed {
    Bitmap24 picture;
    std::vector<int> asked, handedOn;
    // This holds what BlurRepeatRowsOn returns: true when it ran to the end, false when a pause
    // stopped it.
    bool finished = false;
};
void Stream(Streamed& out, const Bitmap24& source, int threads, std::int64_t workPerPause,
            int amount, ProgressGauge gauge = {}, const FilterPause& pause = {})
{
    // Rows are 24-bit, so each copy below moves 3 x width bytes.
    const int width = source.Width(), height = source.Height();
    out.picture = Bitmap24(width, height);
    out.finished = detail::BlurRepeatRowsOn(
        threads, workPerPause, width, height,
        [&](int y, std::uint8_t* row) {
            // The order of requests is kept so the tests can check that each row is read once,
            // from the top.
            out.asked.push_back(y);
            std::copy_n(source.ScanLine(y), 3 * std::size_t(width), row);
        },
        [&](int y, const std::uint8_t* row) {
            // Rows are written to the row they are handed on for, not in call order, so a row
            // handed on out of order would still give the right picture and is caught only by the
            // order check.
            out.handedOn.push_back(y);
            std::copy_n(row, 3 * std::size_t(width), out.picture.ScanLine(y));
        },
        amount, gauge, pause);
}

struct BlurCase {
    int width, height, amount, threads;
    std::int64_t workPerPause;
    // Names a case for SCOPED_TRACE, so a failure shows the case it came from.
    std::string Name() const
    {
        return std::to_string(width) + " x " + std::to_string(height) + " amount " +
               std::to_string(amount) + " on " + std::to_string(threads) + " threads, " +
               std::to_string(workPerPause) + " a batch";
    }
};

/// Random shapes (tiny, small and odd, wide bands, tall strips longer than the ring of
/// the streamed blur), amounts and thread counts, with batches from a few rows to all.
std::vector<BlurCase> RandomCases(unsigned seed, int count)
{
    // A fixed seed makes the random cases the same on every run.
    std::mt19937 random(seed);
    const auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    // Tiny, small and odd, wide bands, tall strips: widths and heights from .. to.
    const struct {
        int width[2], height[2];
    } shapes[] = {{{1, 3}, {1, 3}}, {{1, 41}, {1, 41}}, {{150, 301}, {1, 4}}, {{1, 4}, {150, 401}}};
    std::vector<BlurCase> cases;
    for (int i = 0; i < count; ++i) {
        // i % 4 cycles through the four shapes, so 48 cases give 12 of each.
        const auto& shape = shapes[i % 4];
        BlurCase c{};
        c.width = uniform(shape.width[0], shape.width[1]);
        c.height = uniform(shape.height[0], shape.height[1]);
        // Every fifth case has no extra pass and the next one has 100, so both ends of the range
        // are always tested.
        c.amount = i % 5 == 0 ? 0 : i % 5 == 1 ? 100 : uniform(0, 100);
        // i % 8 == 7 implies i % 4 == 3, so these are always tall strips.
        if (i % 8 == 7)
            c.amount = uniform(0, 20); // a tall strip with passes few enough for the ring to wrap
        c.threads = uniform(1, 16);
        // Work counts a pixel once for each pass. For example, 200 x 3 with amount 9 is 6000.
        const std::int64_t work = std::int64_t{c.width} * c.height * (c.amount + 1);
        // Every third case uses the library's own batch size. Other cases split the work into 1 to
        // 150 batches, and the max keeps a batch from being 0: 6000 / 150 gives 40.
        c.workPerPause = i % 3 == 0 ? kBlurWorkPerPause
                                    : std::max<std::int64_t>(work / uniform(1, 150), 1);
        cases.push_back(c);
    }
    return cases;
}

TEST(RepeatedBlur, OnAnyThreadsIsThePlainPassesByteForByte)
{
    const PoolThreads pool(16);
    for (const BlurCase& c : RandomCases(20261213, 48)) {
        SCOPED_TRACE(c.Name());
        // The noise seed comes from the shape, so each size has its own pattern.
        const Bitmap24 source = MakeNoise(c.width, c.height, unsigned(c.width * 1000 + c.height));
        const Bitmap24 plain = PlainPasses(source, c.amount);

        Bitmap24 whole = source;
        // This checks the in-place entry that blurs the whole picture at once.
        ASSERT_TRUE(detail::BlurRepeatOn(c.threads, c.workPerPause, whole, c.amount, {}, {}));
        EXPECT_TRUE(whole == plain);

        Streamed streamed;
        Stream(streamed, source, c.threads, c.workPerPause, c.amount);
        EXPECT_TRUE(streamed.finished);
        EXPECT_TRUE(streamed.picture == plain);
        // Each row must be asked for exactly once, in order from row 0.
        EXPECT_EQ(streamed.asked, FromTheTop(c.height)) << "every row once, from the top";
        EXPECT_EQ(streamed.handedOn, FromTheTop(c.height));
    }
}

TEST(RepeatedBlur, LargePicturesThroughThePublicEntriesArePlainPasses)
{
    // Past the work a blur does on the calling thread alone.
    const PoolThreads pool(8);
    const Bitmap24 source = MakeNoise(301, 203, 5);
    const Bitmap24 plain = PlainPasses(source, 20);
    Bitmap24 whole = source;
    EXPECT_TRUE(BlurRepeat(whole, 20));
    EXPECT_TRUE(whole == plain);
    // This holds columns 290 to 300, the last 11 of the 301 columns.
    Bitmap24 columns(11, 203);
    EXPECT_TRUE(BlurRepeatColumns(
        301, 203, [&](int y, std::uint8_t* row) { std::copy_n(source.ScanLine(y), 3 * 301, row); },
        290, columns, 20));
    for (int y = 0; y < 203; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(columns.Pixel(x, y), plain.Pixel(290 + x, y)) << x << ", " << y;
}

TEST(BlurWavefront, BatchesKeepTheirWorkAndThePassesInOrder)
{
    const struct {
        const char* name;
        int width, height, passes, maxSteps;
        std::int64_t workPerPause;
    } cases[] = {
        {"a row a batch", 10, 7, 4, INT_MAX, 10},
        {"batches end inside steps", 10, 7, 4, INT_MAX, 35},
        {"one row: every other step is empty", 5, 1, 6, INT_MAX, 15},
        {"few steps a batch", 3, 50, 20, 4, 1000},
        {"a row larger than the work", 65535, 3, 3, INT_MAX, 1000},
        {"all in one batch", 8, 9, 3, INT_MAX, std::int64_t{1} << 25},
        {"a single pass", 6, 12, 1, INT_MAX, 6 * 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plan splits passes x height row steps into batches. Each pass moves forward only
        // behind the pass before it.
        detail::BlurWavefront plan(c.width, c.height, c.passes, c.maxSteps, c.workPerPause);
        std::vector<int> done(std::size_t(c.passes), 0);
        std::int64_t rows = 0;
        while (plan.NextBatch()) {
            std::int64_t moved = 0;
            for (int p = 0; p < c.passes; ++p) {
                const int now = plan.RowsDone(p);
                // A pass never loses rows it has finished.
                ASSERT_GE(now, done[std::size_t(p)]) << "pass " << p;
                moved += now - done[std::size_t(p)];
                // Its last row read the row below as the pass before left it, and that
                // pass has read this pass's last row as its row above.
                if (p > 0 && now > 0) {
                    // A pass may finish row now - 1 only once the previous pass has finished row
                    // now, the row below it, or has reached the last row.
                    ASSERT_GE(plan.RowsDone(p - 1), std::min(now + 1, c.height)) << "pass " << p;
                }
            }
            // BatchRows must equal the rows that all passes moved together in this batch.
            ASSERT_EQ(moved, plan.BatchRows());
            ASSERT_GE(moved, 1);
            // A batch stays within workPerPause, except that a single row wider than that limit is
            // allowed alone. For example, 65535 > 1000 gives one row a batch.
            ASSERT_LE(moved * c.width, std::max<std::int64_t>(c.workPerPause, c.width));
            // Pass 0 advances by at most maxSteps + 1 rows in a batch.
            ASSERT_LE(plan.RowsDone(0) - done[0], std::int64_t{c.maxSteps} + 1);
            for (int p = 0; p < c.passes; ++p)
                done[std::size_t(p)] = plan.RowsDone(p);
            rows += moved;
        }
        // Across all batches, each pass covers every row exactly once.
        EXPECT_EQ(rows, std::int64_t{c.passes} * c.height);
        EXPECT_EQ(done, std::vector<int>(std::size_t(c.passes), c.height));
        // Once the plan is used up, asking again must still say false.
        EXPECT_FALSE(plan.NextBatch());
    }
}

TEST(RepeatedBlur, PausesAfterEveryBatchWithTheGaugeMoved)
{
    const PoolThreads pool(8);
    const Bitmap24 source = MakeNoise(37, 23, 3);
    const int amount = 6;
    // 37 x 23 x 7 = 5957 units in batches of 185, so at least ceil(5957 / 185) = 33 pauses.
    const std::int64_t work = 37 * 23 * (amount + 1), workPerPause = 37 * 5;
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "whole");
        RecordingHost host;
        std::vector<int> gaugeAtPause;
        std::size_t gaugeSets = 0;
        const FilterPause pause = [&] {
            // The gauge must be set again between one pause and the next.
            EXPECT_GT(host.gaugeWidths.size(), gaugeSets) << "the gauge moves before a pause";
            gaugeSets = host.gaugeWidths.size();
            gaugeAtPause.push_back(host.gaugeWidths.back());
            return true;
        };
        Bitmap24 whole = source;
        Streamed rows;
        if (streamed)
            Stream(rows, source, 8, workPerPause, amount, ProgressGauge(host, 100), pause);
        else
            detail::BlurRepeatOn(8, workPerPause, whole, amount, ProgressGauge(host, 100), pause);
        // No stretch of more than the work between two pauses, so at least this many.
        EXPECT_GE(std::int64_t(gaugeAtPause.size()), (work + workPerPause - 1) / workPerPause);
        EXPECT_TRUE(std::is_sorted(gaugeAtPause.begin(), gaugeAtPause.end()));
        // The first pause comes before the end, and the last one shows the gauge full.
        EXPECT_LT(gaugeAtPause.front(), 100);
        EXPECT_EQ(gaugeAtPause.back(), 100);
        EXPECT_EQ(host.gaugeWidths.back(), 0) << "cleared at the end";
    }
}

TEST(RepeatedBlur, StopsAtThePauseThatSaysSo)
{
    const PoolThreads pool(8);
    const Bitmap24 source = MakeNoise(37, 23, 4);
    const int amount = 6;
    const std::int64_t workPerPause = 37 * 5;
    // Every stop point is below the 33 or more batches, so each run stops before it is done.
    for (const int stopAt : {1, 9, 30}) {
        SCOPED_TRACE(stopAt);
        // The picture as a pause finds it is the same on any number of threads: no
        // thread works on past its batch, and every batch is done before the pause.
        Bitmap24 stopped[2] = {source, source};
        const int threads[2] = {1, 8};
        for (int i = 0; i < 2; ++i) {
            int pauses = 0;
            EXPECT_FALSE(detail::BlurRepeatOn(threads[i], workPerPause, stopped[i], amount, {},
                                              [&] { return ++pauses < stopAt; }));
            EXPECT_EQ(pauses, stopAt);
        }
        EXPECT_TRUE(stopped[0] == stopped[1]);
        // Stopping early leaves the picture short of the full result.
        EXPECT_FALSE(stopped[1] == PlainPasses(source, amount));

        Streamed streamed;
        std::size_t handedOnAtStop = 0;
        int pauses = 0;
        Stream(streamed, source, 8, workPerPause, amount, {}, [&] {
            // The count at the last call is the count when the stop was asked for.
            handedOnAtStop = streamed.handedOn.size();
            return ++pauses < stopAt;
        });
        EXPECT_FALSE(streamed.finished);
        EXPECT_EQ(pauses, stopAt);
        // No row may be handed on after the stopping pause returned false.
        EXPECT_EQ(streamed.handedOn.size(), handedOnAtStop) << "no row handed on after the stop";
        EXPECT_LT(handedOnAtStop, std::size_t(source.Height()));
    }
}

} // namespace
