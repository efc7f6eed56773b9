// SPDX-License-Identifier: GPL-3.0-or-later
// Ranking with lower bounds must give exactly what ranking every key gives, and take
// no key that its bound shows cannot reach the best.
#include "matching/CandidateRanking.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Candidate {
    int position, score, bound;
};

struct Ranked {
    std::vector<RankKey> best;
    std::set<int> taken; ///< the positions whose key was taken
};

Ranked RankBounded(const std::vector<Candidate>& candidates, int wanted)
{
    std::map<int, Candidate> byPosition;
    std::vector<std::int32_t> positions;
    for (const Candidate& c : candidates) {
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
    EXPECT_EQ(count, int(ranked.best.size()));
    return ranked;
}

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
            candidates.push_back({int(random() % 1000) * 64 + i, score, score - int(random() % 3)});
        }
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
    EXPECT_EQ(best, std::vector<RankKey>{MakeRankKey(9, 4)});
    const std::vector<std::string> want = {"key 1",    "first 2", "first 3", "second 3", "first 4",
                                           "second 4", "key 4",   "first 5", "second 5"};
    EXPECT_EQ(asked, want);
}
