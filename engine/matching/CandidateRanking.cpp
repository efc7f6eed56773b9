// SPDX-License-Identifier: GPL-3.0-or-later
#include "matching/CandidateRanking.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The scoring loops are written without branches over structure-of-arrays planes so
// that the compiler vectorises them (this file is built without floating-point traps,
// so that it may compute both sides of a choice; the values are the same); the
// program runs them in the widest form the processor offers. Each line keeps the order
// and precision of ColourScore, DifferencesFrom and MeanColourDifference, so the
// results are the same bit for bit. A score is a sum of squares of differences of at
// most 255 (or of angles and fractions), so it always fits an int and the plain
// conversion truncates as TruncToInt does.
template <ColourScoring kScoring>
[[gnu::always_inline]] inline void
ScoreRange(double pr, double pg, double pb, float ph, float pl, float ps, const float* red,
           const float* green, const float* blue, const float* hue, const float* lightness,
           const float* saturation, int count, std::int32_t* scores, float* meanDifferences)
{
    // Scores position i and returns dR + dG + dB.
    const auto score = [&](int i) [[gnu::always_inline]] {
        const float fr = float(std::fabs(pr - double(red[i])));
        const float fg = float(std::fabs(pg - double(green[i])));
        const float fb = float(std::fabs(pb - double(blue[i])));
        const double r = fr, g = fg, b = fb;
        const double rg = std::fabs(r - g), rb = std::fabs(r - b), bg = std::fabs(b - g);
        if constexpr (kScoring == ColourScoring::ColourImpression) {
            float dh = std::fabs(ph - hue[i]);
            dh = dh > 180 ? 360 - dh : dh;
            const float dl = std::fabs(pl - lightness[i]);
            const float ds = std::fabs(ps - saturation[i]);
            scores[i] = std::int32_t(150.0 * dl + dh + 100.0 * ds);
        } else if constexpr (kScoring == ColourScoring::ChannelBalance) {
            scores[i] = std::int32_t(r + g + b) + std::int32_t(rg + rb + bg);
        } else {
            const double s = 100.0 * double(std::fabs(ps - saturation[i]));
            const std::int32_t tint = std::max(std::max(rg, rb), bg) > 15 ? std::int32_t(s * s) : 0;
            scores[i] = std::int32_t(r * r + g * g + b * b) + tint;
        }
        return r + g + b;
    };
    // Two loops, so that neither tests the pointer for every position.
    if (meanDifferences) {
        for (int i = 0; i < count; ++i)
            meanDifferences[i] = float(score(i) / 3);
    } else {
        for (int i = 0; i < count; ++i)
            score(i);
    }
}

// The processor-specific clones (a function template cannot be cloned by every
// compiler): each inlines the three loops, so each is vectorised for its target.
__attribute__((target_clones("avx2", "default"))) void
ScoreRangeBy(ColourScoring scoring, double pr, double pg, double pb, float ph, float pl, float ps,
             const float* red, const float* green, const float* blue, const float* hue,
             const float* lightness, const float* saturation, int count, std::int32_t* scores,
             float* meanDifferences)
{
    switch (scoring) {
    case ColourScoring::ColourImpression:
        return ScoreRange<ColourScoring::ColourImpression>(pr, pg, pb, ph, pl, ps, red, green, blue,
                                                           hue, lightness, saturation, count,
                                                           scores, meanDifferences);
    case ColourScoring::ChannelBalance:
        return ScoreRange<ColourScoring::ChannelBalance>(pr, pg, pb, ph, pl, ps, red, green, blue,
                                                         hue, lightness, saturation, count, scores,
                                                         meanDifferences);
    case ColourScoring::AverageColours:
        return ScoreRange<ColourScoring::AverageColours>(pr, pg, pb, ph, pl, ps, red, green, blue,
                                                         hue, lightness, saturation, count, scores,
                                                         meanDifferences);
    }
}

} // namespace

void ScoreSignatures(const PatchColour& patch, const SignaturePlanes& planes, int first, int last,
                     ColourScoring scoring, std::int32_t* scores, float* meanDifferences)
{
    const int count = last - first + 1;
    if (count <= 0)
        return;
    const std::size_t at = std::size_t(first);
    ScoreRangeBy(scoring, patch.r, patch.g, patch.b, patch.hls.h, patch.hls.l, patch.hls.s,
                 planes.red + at, planes.green + at, planes.blue + at, planes.hue + at,
                 planes.lightness + at, planes.saturation + at, count, scores, meanDifferences);
}

int RankBest(std::vector<RankKey>& keys, int wanted)
{
    const auto k = std::ptrdiff_t(std::clamp(wanted, 0, int(keys.size())));
    if (k == 0)
        return 0;
    if (k == 1) {
        // The commonest case, the best alone: one pass that vectorises, one to find it.
        RankKey best = keys.front();
        for (const RankKey key : keys)
            best = std::min(best, key);
        std::iter_swap(keys.begin(), std::find(keys.begin(), keys.end(), best));
        return 1;
    }
    if (k < std::ptrdiff_t(keys.size()))
        std::nth_element(keys.begin(), keys.begin() + (k - 1), keys.end());
    std::sort(keys.begin(), keys.begin() + k);
    return int(k);
}

int RankNearestRed(const PatchColour& patch, const SignaturePlanes& planes, int first, int last,
                   const bool* missing, int wanted, std::vector<RankKey>& best,
                   std::vector<float>& bestDifferences)
{
    // Small blocks: with one or a few wanted, the best lies a block or two from the
    // patch's red, and each block still runs the vectorised scoring loop.
    constexpr int kBlock = 32;
    const std::size_t k = std::size_t(std::max(wanted, 0));
    best.clear();
    bestDifferences.clear();
    if (k == 0 || first > last)
        return 0;
    const double pr = patch.r;
    // The least score at `position`: its red difference squared, as ScoreRange takes it.
    // It grows with the distance from the patch's red, so it bounds every position
    // further out on the same side.
    const auto leastScore = [&](int position) {
        const double r = float(std::fabs(pr - double(planes.red[position])));
        return std::int32_t(r * r);
    };
    const auto ruledOut = [&](int position) {
        return best.size() == k && leastScore(position) > RankScore(best.front());
    };
    std::array<std::int32_t, kBlock> scores;
    const auto scoreBlock = [&](int from, int to) {
        ScoreSignatures(patch, planes, from, to, ColourScoring::AverageColours, scores.data(),
                        nullptr);
        for (int position = from; position <= to; ++position) {
            if (missing[position])
                continue;
            OfferToBest(best, k, MakeRankKey(scores[std::size_t(position - from)], position));
        }
    };

    // `above` walks up from the first red at or above the patch's, `below` down from the
    // one before it; the side whose next red is nearer goes first.
    int above = int(std::partition_point(planes.red + first, planes.red + last + 1,
                                         [&](float red) { return double(red) < pr; }) -
                    planes.red);
    int below = above - 1;
    const auto aboveIsNearer = [&] {
        return below < first || double(planes.red[above]) - pr <= pr - double(planes.red[below]);
    };
    while (below >= first || above <= last) {
        if (above <= last && aboveIsNearer()) {
            const int to = std::min(above + kBlock - 1, last);
            scoreBlock(above, to);
            above = to + 1;
        } else {
            const int from = std::max(below - kBlock + 1, first);
            scoreBlock(from, below);
            below = from - 1;
        }
        if (above <= last && ruledOut(above))
            above = last + 1;
        if (below >= first && ruledOut(below))
            below = first - 1;
    }
    std::sort_heap(best.begin(), best.end());
    for (const RankKey key : best) {
        const int position = RankPosition(key);
        std::int32_t score;
        float difference;
        ScoreSignatures(patch, planes, position, position, ColourScoring::AverageColours, &score,
                        &difference);
        bestDifferences.push_back(difference);
    }
    return int(best.size());
}
