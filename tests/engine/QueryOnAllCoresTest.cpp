// SPDX-License-Identifier: GPL-3.0-or-later
// The queries score cells on all cores in batches and rank only the candidates a
// choice can reach: the choices must not depend on the thread count, equal scores rank
// by library position, and the window is pumped often.
#include "Engine.h"
#include "MatchingTestLibrary.h"
#include "Random.h"
#include "RecordingHost.h"
#include "TempFolder.h"
#include "matching/CandidateRanking.h"
#include "matching/ColourScores.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <vector>

namespace {

/// Restores the pool's thread count when a test is done with it.
struct ThreadCount {
    int saved = QThreadPool::globalInstance()->maxThreadCount();
    explicit ThreadCount(int count) { QThreadPool::globalInstance()->setMaxThreadCount(count); }
    ~ThreadCount() { QThreadPool::globalInstance()->setMaxThreadCount(saved); }
};

TEST(RankBest, PutsTheWantedBestFirstAndBreaksTiesByLibraryPosition)
{
    struct Candidate {
        int score, position;
    };
    const struct {
        const char* name;
        std::vector<Candidate> candidates;
        int wanted;
        std::vector<int> positions;
    } cases[] = {
        {"ties by position", {{5, 9}, {3, 7}, {5, 2}, {3, 8}, {1, 4}}, 5, {4, 7, 8, 2, 9}},
        {"only the best two", {{5, 9}, {3, 7}, {5, 2}, {3, 8}, {1, 4}}, 2, {4, 7}},
        {"all equal", {{0, 30}, {0, 10}, {0, 20}}, 3, {10, 20, 30}},
        {"more wanted than there are", {{2, 1}, {1, 2}}, 9, {2, 1}},
        {"none wanted", {{2, 1}}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RankKey> keys;
        for (const Candidate& candidate : c.candidates)
            keys.push_back(MakeRankKey(candidate.score, candidate.position));
        const int ranked = RankBest(keys, c.wanted);
        std::vector<int> positions;
        for (int i = 0; i < ranked; ++i) {
            positions.push_back(RankPosition(keys[std::size_t(i)]));
            const auto& found = *std::find_if(c.candidates.begin(), c.candidates.end(),
                                              [&](const Candidate& x) {
                                                  return x.position == positions.back();
                                              });
            EXPECT_EQ(RankScore(keys[std::size_t(i)]), found.score);
        }
        EXPECT_EQ(positions, c.positions);
    }
}

TEST(ScoreSignatures, GivesTheScoresAndDifferencesOfOneSignatureAtATime)
{
    // The whole-window loop against the one-signature functions, over random
    // signatures and patches, every way of scoring.
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> channel(0, 255), hue(0, 359.99f), unit(0, 1);
    constexpr int kCount = 301; // not a multiple of any vector width
    std::vector<float> r(kCount + 1), g(kCount + 1), b(kCount + 1), h(kCount + 1), l(kCount + 1),
        s(kCount + 1);
    for (int i = 1; i <= kCount; ++i) {
        const std::size_t at = std::size_t(i);
        r[at] = std::trunc(channel(random) * 10000) / 10000;
        g[at] = channel(random);
        b[at] = i % 7 == 0 ? r[at] : channel(random); // some greys and near-greys
        h[at] = hue(random);
        l[at] = unit(random);
        s[at] = unit(random);
    }
    const SignaturePlanes planes{r.data(), g.data(), b.data(), h.data(), l.data(), s.data()};
    for (int trial = 0; trial < 20; ++trial) {
        const PatchColour patch = PatchColourOf(channel(random), channel(random), channel(random));
        for (const ColourScoring scoring :
             {ColourScoring::AverageColours, ColourScoring::ColourImpression,
              ColourScoring::ChannelBalance}) {
            std::vector<std::int32_t> scores(kCount);
            std::vector<float> differences(kCount);
            ScoreSignatures(patch, planes, 1, kCount, scoring, scores.data(), differences.data());
            std::vector<std::int32_t> scoresAlone(kCount);
            ScoreSignatures(patch, planes, 1, kCount, scoring, scoresAlone.data(), nullptr);
            ASSERT_EQ(scoresAlone, scores) << "scored without the mean differences";
            for (int i = 1; i <= kCount; ++i) {
                const std::size_t at = std::size_t(i);
                const ColourDifferences d =
                    DifferencesFrom(patch, r[at], g[at], b[at], {h[at], l[at], s[at]});
                ASSERT_EQ(scores[at - 1], ColourScore(scoring, d)) << "picture " << i;
                ASSERT_EQ(differences[at - 1], MeanColourDifference(d)) << "picture " << i;
            }
        }
    }
}

// A library whose signatures come in identical pairs, so that every cell meets equal
// scores, over a grid of varied cells.
struct QueryOnAllCores : ::testing::Test {
    TempFolder folder;
    RecordingHost host;
    Engine engine{host};

    void SetUp() override
    {
        engine.MasksFolder = folder.Path();
        engine.SeedFromClock = false;
        std::vector<Rgb8> means;
        for (int i = 0; i < 400; ++i) {
            const int pair = i / 2;
            means.push_back({std::uint8_t(pair * 255 / 199), std::uint8_t(pair * 37 % 256),
                             std::uint8_t(pair * 91 % 256)});
        }
        SetLibrary(engine, means);
        SetCells(engine, 40, 30, 4, [](int c, int r) {
            return Rgb8{std::uint8_t(c * 6), std::uint8_t(r * 8), std::uint8_t((c * r) % 256)};
        });
    }
    /// The library numbers and means of every cell, and the match sum.
    struct Outcome {
        std::vector<int> grid;
        double matchSum = 0;
        friend bool operator==(const Outcome&, const Outcome&) = default;
    };
    Outcome Query(int threads)
    {
        const ThreadCount count(threads);
        SetRandomSeed(99);
        if (host.options.pixelComparison)
            engine.QueryDatabase();
        else
            engine.QueryLibrary();
        Outcome outcome;
        for (const auto plane : {Engine::kLibraryNumber, Engine::kMeanRed, Engine::kMeanGreen,
                                 Engine::kMeanBlue})
            for (int c = 1; c <= engine.CellsAcross; ++c)
                for (int r = 1; r <= engine.CellsDown; ++r)
                    outcome.grid.push_back(engine.CellGrid[Engine::GridIndex(plane, c, r)]);
        outcome.matchSum = engine.MatchSum;
        return outcome;
    }
};

TEST_F(QueryOnAllCores, ChoicesAreTheSameOnOneThreadAndOnAll)
{
    const int all = QThreadPool::globalInstance()->maxThreadCount();
    const struct {
        const char* name;
        int variation;
        bool impression, apart, randomPixels, blur;
        int accuracy;
    } cases[] = {
        {"average colours among 5", 5, false, false, false, false, 50},
        {"colour impression among 5, whole library", 5, true, false, false, false, 0},
        {"repeats kept apart", 6, false, true, false, false, 80},
        {"random variation", 40, false, false, false, false, 50},
        {"random pixels drawn in cell order", 3, false, true, true, false, 50},
        {"blurred patches", 3, false, false, false, true, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.VariationCount = c.variation;
        host.options.colorImpression = c.impression;
        host.options.minimumDistance = c.apart;
        host.options.distanceGauge = 4;
        host.options.randomPixels = c.randomPixels;
        host.options.blurForAnalysis = c.blur;
        host.options.quality = c.accuracy;
        const Outcome one = Query(1);
        EXPECT_EQ(Query(all), one);
        // The choices did vary: a query that always takes one picture proves nothing.
        std::vector<int> pictures(one.grid.begin(), one.grid.begin() + 40 * 30);
        std::sort(pictures.begin(), pictures.end());
        EXPECT_GT(std::unique(pictures.begin(), pictures.end()) - pictures.begin(), 20);
    }
}

TEST_F(QueryOnAllCores, EqualScoresRankByLibraryPosition)
{
    // Five identical pictures between two others: the cell's own colour ranks them
    // 2..6 in position order, ahead of the two that differ.
    SetLibrary(engine, {{10, 10, 10}, {50, 50, 50}, {50, 50, 50}, {50, 50, 50}, {50, 50, 50},
                        {50, 50, 50}, {90, 90, 90}});
    SetCells(engine, 1, 1, 4, [](int, int) { return Rgb8{50, 50, 50}; });
    engine.VariationCount = 7;
    host.options.quality = 0;
    engine.QueryLibrary();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(engine.CandidateIndices[std::size_t(i)], i + 1) << "rank " << i;
}

TEST_F(QueryOnAllCores, TheWindowIsPumpedOftenOnABenchSizedQuery)
{
    // 7,931 cells against 5,000 pictures, every picture a candidate of every cell and
    // ranked (the "random" variation): the largest query a run makes. Only the gaps
    // inside the query count.
    std::vector<Rgb8> means;
    for (int i = 0; i < 5000; ++i)
        means.push_back({std::uint8_t(i * 256 / 5000), std::uint8_t(i * 53 % 256),
                         std::uint8_t(i * 29 % 256)});
    SetLibrary(engine, means);
    SetCells(engine, 103, 77, 4, [](int c, int r) {
        return Rgb8{std::uint8_t(c * 2), std::uint8_t(r * 3), std::uint8_t(c + r)};
    });
    host.options.quality = 0;
    engine.VariationCount = 40;
    // A shared machine may stall the whole process, so a gap counts as long only when
    // both its wall time and its processor time spread over the pool's threads are
    // long: the second is what the engine's own work between two pumps takes.
    struct Pump {
        double wall, processor;
    };
    const auto now = [] {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        return Pump{std::chrono::duration<double>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count(),
                    double(cpu.tv_sec) + cpu.tv_nsec / 1e9};
    };
    const double threads = QThreadPool::globalInstance()->maxThreadCount();
    std::vector<Pump> pumps;
    host.onPump = [&] { pumps.push_back(now()); };
    engine.QueryLibrary();
    ASSERT_GT(pumps.size(), 2u);
    double longest = 0;
    for (std::size_t i = 1; i < pumps.size(); ++i)
        longest = std::max(longest, std::min(pumps[i].wall - pumps[i - 1].wall,
                                             (pumps[i].processor - pumps[i - 1].processor) /
                                                 threads));
    EXPECT_LT(longest, 0.100);
}

} // namespace
