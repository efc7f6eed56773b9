// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "matching/ColourScores.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

/// Ranking library pictures against a cell: scoring whole windows of colour signatures
/// at once, and picking out only the best of them in rank order.
///
/// Rank order, shared by every matcher: a lower score first; equal scores by the lower
/// library position first.

/// The library's colour signatures, one plane per figure, indexed by library position.
struct SignaturePlanes {
    const float* red = nullptr;
    const float* green = nullptr;
    const float* blue = nullptr;
    const float* hue = nullptr;
    const float* lightness = nullptr;
    const float* saturation = nullptr;
};

/// Scores library positions `first`..`last` against `patch`: `scores[i - first]` :=
/// ColourScore(scoring, d) and, when `meanDifferences` is not null,
/// `meanDifferences[i - first]` := MeanColourDifference(d), with d the differences of
/// position i from `patch`, bit for bit as those functions give them. Nothing happens
/// for an empty range.
void ScoreSignatures(const PatchColour& patch, const SignaturePlanes& planes, int first, int last,
                     ColourScoring scoring, std::int32_t* scores, float* meanDifferences);

/// A candidate's score and library position packed so that comparing two keys as
/// numbers compares their rank.
using RankKey = std::uint64_t;

inline RankKey MakeRankKey(std::int32_t score, std::int32_t position)
{
    // Flipping the sign bit orders signed scores as unsigned numbers.
    return (RankKey(std::uint32_t(score) ^ 0x80000000u) << 32) |
           RankKey(std::uint32_t(position) ^ 0x80000000u);
}
inline std::int32_t RankScore(RankKey key)
{
    return std::int32_t(std::uint32_t(key >> 32) ^ 0x80000000u);
}
inline std::int32_t RankPosition(RankKey key)
{
    return std::int32_t(std::uint32_t(key) ^ 0x80000000u);
}

/// Puts the `wanted` best of `keys` at its front in rank order (the rest follow in no
/// particular order) without sorting the whole list. Returns how many are in order:
/// `wanted` limited to 0..size.
int RankBest(std::vector<RankKey>& keys, int wanted);

/// Offers `key` to `best`, a heap of at most `k` keys with the worst of them on top:
/// taken while the heap has room, or in place of the worst when it ranks before it.
inline void OfferToBest(std::vector<RankKey>& best, std::size_t k, RankKey key)
{
    if (best.size() < k) {
        best.push_back(key);
        std::push_heap(best.begin(), best.end());
    } else if (key < best.front()) {
        std::pop_heap(best.begin(), best.end());
        best.back() = key;
        std::push_heap(best.begin(), best.end());
    }
}

/// `best` := the `wanted` best keys by AverageColours of the positions `first`..`last`
/// that `missing` does not mark, in rank order, with `bestDifferences` := their
/// MeanColourDifference: what ScoreSignatures over the range and RankBest over the keys
/// of the present positions give, provided the red plane is in non-decreasing order over
/// the range. The positions are scored in blocks outward from the patch's red; a side
/// stops once the square of its next red difference alone scores above the worst of the
/// best, which every position further out then does too. Returns how many keys `best`
/// holds: `wanted` limited to 0..the number of present positions.
int RankNearestRed(const PatchColour& patch, const SignaturePlanes& planes, int first, int last,
                   const bool* missing, int wanted, std::vector<RankKey>& best,
                   std::vector<float>& bestDifferences);

/// `best` := the `wanted` best keys of the candidates at `positions` in rank order, as
/// RankBest over all their keys gives them, for keys that cost much to take: a
/// candidate's key, `keyOf(position)`, is taken only when none of its bounds shows that
/// it ranks after `bar`, the worst of the best found so far (`bounds(position, bar)`
/// answers true then; `RanksAfter` answers it for a bound of the score). The bounds are
/// asked in turn, for the same position one after another, and no further once one
/// answers true; so a cheap bound should come first, and a later one may use what an
/// earlier one found. The result does not depend on the order of `positions`; the cost
/// does, and is least when likely good candidates come first. Returns how many keys
/// `best` holds: `wanted` limited to 0..size.
template <typename KeyOf, typename... Bound>
int RankBestBounded(std::span<const std::int32_t> positions, int wanted, KeyOf keyOf,
                    std::vector<RankKey>& best, Bound... bounds)
{
    const auto k = std::size_t(std::clamp(wanted, 0, int(positions.size())));
    best.clear();
    if (k == 0)
        return 0;
    // A heap with the worst of the best on top, which only ever gets better.
    for (const std::int32_t position : positions) {
        if (best.size() == k && (... || bounds(position, best.front())))
            continue;
        OfferToBest(best, k, keyOf(position));
    }
    std::sort_heap(best.begin(), best.end());
    return int(best.size());
}

/// Whether a candidate at `position` whose score is at least `least` ranks after `bar`
/// whatever its score: positions differ, so its key ranks after `bar` when the key of
/// `least` and `position` does.
inline bool RanksAfter(std::int32_t least, std::int32_t position, RankKey bar)
{
    return MakeRankKey(least, position) > bar;
}
