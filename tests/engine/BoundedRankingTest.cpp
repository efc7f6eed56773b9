// SPDX-License-Identifier: GPL-3.0-or-later
// Ranking with lower bounds must give exactly what ranking every key gives, and take
// no key that its bound shows cannot reach the best.
#include "matching/CandidateRanking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Score is the real value a key is made from. Bound is the value handed to the bound check in
// place of the score. Every case keeps the bound at or below the score.
struct Candidate {
    int position, score, bound;
};

struct Ranked {
    std::vector<RankKey> best;
    std::set<int> taken; ///< the positions whose key was taken
};

// Passes the positions to RankBestBounded in the order given. The key callback records each
// position whose key is made and fails if one is asked for twice. The bound callback compares the
// candidate's bound against the current bar through RanksAfter. The result is the best keys
// together with the set of positions that were taken.
Ranked RankBounded(const std::vector<Candidate>& candidates, int wanted)
{
    std::map<int, Candidate> byPosition;
    std::vector<std::int32_t> positions;
    for (const Candidate& c : candidates) {
        // Positions must be distinct, since a repeat would overwrite the lookup entry. The random
        // test keeps them distinct by adding i, which is below 64.
        byPosition[c.position] = c;
        positions.push_back(c.position);
    }
    Ranked ranked;
    const int count = RankBestBounded(
        positions, wanted,
        [&](std::int32_t at) {
            EXPECT_TRUE(ranked.taken.insert(at).second) << "key of " << at << " taken twice";
            return MakeRankKey(byPosition.at(at).score, at);
        },
        ranked.best,
        [&](std::int32_t at, RankKey bar) { return RanksAfter(byPosition.at(at).bound, at, bar); });
    // The returned count must match the keys left in best.
    EXPECT_EQ(count, int(ranked.best.size()));
    return ranked;
}

// The reference ranking: it makes every key and keeps the leading count that RankBest returns.
std::vector<RankKey> RankEveryKey(const std::vector<Candidate>& candidates, int wanted)
{
    std::vector<RankKey> keys;
    for (const Candidate& c : candidates)
        keys.push_back(MakeRankKey(c.score, c.position));
    keys.resize(std::size_t(RankBest(keys, wanted)));
    return keys;
}

} // namespace

TEST(RankBestBounded, GivesTheBestOfEveryKeyAndPassesOverOnlyWhatCannotReachThem)
{
    const struct {
        const char* name;
        std::vector<Candidate> candidates; // {position, score, bound}, in the order taken
        int wanted;
        // In "a bound tying the best at a lower position", the best after 5 is (10, 5). Candidate
        // 3's bound of 10 ties it at a lower position, which ranks first, so its key is taken.
        // Candidate 4's bound of 10 at position 4 cannot beat (10, 3), so it is passed over. In "a
        // better key later", 2's bound of 5 beats 50, giving a best of 20. Then 3's bound of 30 is
        // past that, and 4's bound of 19 is not.
        std::set<int> taken;
    } cases[] = {
        {"exact bounds pass over the worse", {{5, 10, 10}, {6, 12, 12}, {7, 11, 11}}, 1, {5}},
        {"a bound tying the best at a lower position is taken",
         {{5, 10, 10}, {3, 10, 10}, {4, 10, 10}},
         1,
         {5, 3}},
        {"a bound tying the best at a higher position is passed over",
         {{3, 10, 10}, {5, 10, 10}, {4, 10, 9}},
         1,
         {3, 4}},
        {"a bound one below the best is taken", {{5, 10, 10}, {6, 10, 9}, {7, 11, 10}}, 1, {5, 6}},
        {"weak bounds take every key", {{5, 10, 0}, {6, 12, 0}, {7, 11, 0}}, 1, {5, 6, 7}},
        {"a better key later tightens the bar",
         {{1, 50, 50}, {2, 20, 5}, {3, 30, 30}, {4, 21, 19}},
         1,
         {1, 2, 4}},
        {"the k-th best is the bar",
         {{1, 1, 1}, {2, 5, 5}, {3, 4, 4}, {4, 6, 6}, {5, 5, 3}},
         2,
         {1, 2, 3, 5}},
        {"as many wanted as there are", {{1, 9, 9}, {2, 3, 3}, {3, 6, 6}}, 3, {1, 2, 3}},
        {"more wanted than there are", {{1, 9, 9}, {2, 3, 3}}, 5, {1, 2}},
        {"none wanted", {{1, 9, 9}, {2, 3, 3}}, 0, {}},
        {"no candidates", {}, 1, {}},
        {"negative scores", {{2, -5, -9}, {1, -5, -5}, {3, -4, -4}}, 1, {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ranked ranked = RankBounded(c.candidates, c.wanted);
        EXPECT_EQ(ranked.best, RankEveryKey(c.candidates, c.wanted));
        EXPECT_EQ(ranked.taken, c.taken);
    }
}

TEST(RankBestBounded, AgreesWithRankingEveryKeyOverManyTies)
{
    // Few distinct scores, so that ties are everywhere; bounds at the score or a little
    // below it, in random order.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const int count = 1 + int(random() % 40);
        std::vector<Candidate> candidates;
        for (int i = 0; i < count; ++i) {
            const int score = int(random() % 6);
            // The bound is the score minus 0, 1 or 2, so it never exceeds the score.
            candidates.push_back({int(random() % 1000) * 64 + i, score, score - int(random() % 3)});
        }
        // Wanted runs from 0 to 5, so asking for none is covered too.
        const int wanted = int(random() % 6);
        EXPECT_EQ(RankBounded(candidates, wanted).best, RankEveryKey(candidates, wanted));
    }
}

TEST(RankBestBounded, AsksTheBoundsInTurnUntilOneIsPast)
{
    // Candidates {position, score, first bound, second bound}: the second bound is asked
    // only of those the first lets through, and only while the best is full.
    const struct {
        int position, score, first, second;
    } candidates[] = {{1, 10, 10, 10}, {2, 30, 40, 0}, {3, 30, 5, 20}, {4, 9, 5, 8}, {5, 12, 5, 9}};
    std::vector<std::int32_t> positions;
    for (const auto& c : candidates)
        positions.push_back(c.position);
    // Positions 1 to 5 sit at indexes 0 to 4.
    const auto find = [&](std::int32_t at) { return candidates[at - 1]; };
    std::vector<std::string> asked;
    std::vector<RankKey> best;
    RankBestBounded(
        positions, 1,
        [&](std::int32_t at) {
            asked.push_back("key " + std::to_string(at));
            return MakeRankKey(find(at).score, at);
        },
        best,
        [&](std::int32_t at, RankKey bar) {
            asked.push_back("first " + std::to_string(at));
            return RanksAfter(find(at).first, at, bar);
        },
        [&](std::int32_t at, RankKey bar) {
            asked.push_back("second " + std::to_string(at));
            return RanksAfter(find(at).second, at, bar);
        });
    // Trace with one wanted. Key 1 is taken with no bound asked, because the best is not yet full.
    // Candidate 2's first bound of 40 is past 10. Candidate 3 passes its first bound of 5, but its
    // second of 20 is past. Candidate 4's second bound of 8 beats 10, so its key 9 becomes the
    // best. Candidate 5's second bound of 9 ties (9, 4) at a higher position and is past.
    EXPECT_EQ(best, std::vector<RankKey>{MakeRankKey(9, 4)});
    const std::vector<std::string> want = {"key 1",    "first 2", "first 3", "second 3", "first 4",
                                           "second 4", "key 4",   "first 5", "second 5"};
    EXPECT_EQ(asked, want);
}

TEST(RankNearestRed, GivesWhatScoringTheWholeRangeGives)
{
    // Whole-number channels over a narrow span, so that scores, red differences and
    // red values tie everywhere; reds in order, some positions missing; patches inside,
    // at the ends of and outside the reds.
    std::mt19937 random(11);
    constexpr int kCount = 300;
    // Index 0 is left unused, so arrays indexed by position start at 1.
    std::vector<float> red(kCount + 1), green(kCount + 1), blue(kCount + 1), hue(kCount + 1),
        lightness(kCount + 1), saturation(kCount + 1);
    bool missing[kCount + 1] = {};
    for (int i = 1; i <= kCount; ++i) {
        red[std::size_t(i)] = float(40 + random() % 60);
        green[std::size_t(i)] = float(random() % 30);
        blue[std::size_t(i)] = float(random() % 30) + (i % 7 == 0 ? 0.25f : 0.0f);
        saturation[std::size_t(i)] = float(random() % 100) / 100;
        missing[i] = random() % 10 == 0;
    }
    // The reds are sorted ascending from position 1, so the reds are in order along the positions.
    std::sort(red.begin() + 1, red.end());
    const SignaturePlanes planes{red.data(), green.data(),     blue.data(),
                                 hue.data(), lightness.data(), saturation.data()};
    std::vector<RankKey> best;
    std::vector<float> differences;
    {
        // Reds of 10 and 20 about a patch of 15, nothing else apart: every score ties
        // at 25, and the lowest position ranks first, however far below the patch.
        std::vector<float> tens(81, 10.0f), zeros(81, 0.0f);
        // Positions 1 to 40 have red 10 and positions 41 to 80 have red 20.
        std::fill(tens.begin() + 41, tens.end(), 20.0f);
        const bool none[81] = {};
        const SignaturePlanes tied{tens.data(),  zeros.data(), zeros.data(),
                                   zeros.data(), zeros.data(), zeros.data()};
        ASSERT_EQ(RankNearestRed(PatchColourOf(15, 0, 0), tied, 1, 80, none, 2, best, differences),
                  2);
        EXPECT_EQ(best, (std::vector<RankKey>{MakeRankKey(25, 1), MakeRankKey(25, 2)}));
    }
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const int first = 1 + int(random() % kCount);
        // Every fifth round has last equal to first - 1, an empty range. The other rounds end
        // somewhere from first to kCount.
        const int last = round % 5 == 0 ? first - 1 : first + int(random() % (kCount + 1 - first));
        // Every third round picks a red from 0 to 139, reaching below and above the reds' span of
        // 40 to 99. The others pick from 30 to 109.9.
        const double r = round % 3 == 0 ? double(random() % 140) : 30 + (random() % 800) / 10.0;
        const PatchColour patch =
            PatchColourOf(r, double(random() % 30), double(random() % 3000) / 100);
        const int wanted = int(random() % 70);

        // Clamped at zero, so an empty range gives empty arrays.
        std::vector<std::int32_t> scores(std::size_t(std::max(last - first + 1, 0)));
        std::vector<float> every(scores.size());
        // Every position in the range is scored. The missing ones are dropped only when the keys
        // are built.
        ScoreSignatures(patch, planes, first, last, ColourScoring::AverageColours, scores.data(),
                        every.data());
        std::vector<RankKey> keys;
        for (int i = first; i <= last; ++i)
            if (!missing[i])
                keys.push_back(MakeRankKey(scores[std::size_t(i - first)], i));
        keys.resize(std::size_t(RankBest(keys, wanted)));
        std::vector<float> want;
        for (const RankKey key : keys)
            want.push_back(every[std::size_t(RankPosition(key) - first)]);

        EXPECT_EQ(RankNearestRed(patch, planes, first, last, missing, wanted, best, differences),
                  int(keys.size()));
        EXPECT_EQ(best, keys);
        EXPECT_EQ(differences, want);
    }
}
