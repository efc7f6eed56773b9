// SPDX-License-Identifier: GPL-3.0-or-later
// Repeat avoidance: among the best candidates of a cell, the one least repeated in the
// cells already decided around it.
#include "Engine.h"

#include "Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLargestDistance = 11;
constexpr int kNoPenaltyYet = 1000000;

// Weight of a repeat at (dc, dr) cells from the cell for radius `radius`: the nearer,
// the heavier; nothing beyond the radius.
int RepeatPenalty(int radius, int dc, int dr)
{
    const long double distance = std::sqrt(static_cast<long double>(dc * dc + dr * dr));
    return int(radius / distance);
}

} // namespace

void Engine::IntelligentChoice(int count, int column, int row, int n)
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    if (options.colorize)
        return;
    ChooseApart(count, column, row, n, options.distanceGauge);
}

void Engine::ChooseApart(int count, int column, int row, int n, int distance)
{
    std::int32_t& entry = CellGrid[GridIndex(kLibraryNumber, column, row)];
    if (distance <= 0) {
        entry = CandidateIndices[std::size_t(Random(n) + 1)];
        return;
    }
    const int radius = distance + 1;
    const int cap = distance >= kLargestDistance ? 2 : 1;

    // The penalty of candidate position `cand`: its picture's repeats among the cells
    // already decided, the rows above in this column and the earlier columns.
    const auto penaltyOf = [&](int cand) {
        const std::int32_t picture = CandidateIndices[std::size_t(cand)];
        int penalty = 0;
        for (int r = std::max(1, row - radius); r < row; ++r)
            if (CellGrid[GridIndex(kLibraryNumber, column, r)] == picture)
                penalty += RepeatPenalty(radius, 0, r - row);
        const int lastRow = std::min(CellsDown, row + radius);
        for (int c = std::max(1, column - radius); c < column; ++c)
            for (int r = std::max(1, row - radius); r <= lastRow; ++r)
                if (CellGrid[GridIndex(kLibraryNumber, c, r)] == picture)
                    penalty += RepeatPenalty(radius, c - column, r - row);
        return penalty;
    };

    int cand = Random(n / 2) + 1;
    int best = kNoPenaltyYet, bestCand = cand;
    for (int tries = 1;; ++tries) {
        const int penalty = penaltyOf(cand);
        if (penalty <= best) {
            best = penalty;
            bestCand = cand;
        }
        if (penalty == 0 || tries >= 2 * n)
            break;
        cand = NextCandidate(cand, count, n, cap);
    }
    const std::int32_t chosen = CandidateIndices[std::size_t(bestCand)];
    entry = chosen;
    ++UsageCount[std::size_t(chosen)];
}

// The best-scored candidate among the least-used pictures, looked for at positions
// 1..4n+1 below `count`. If none of them is unused and 4n+1 lies below `count`, 4n+1
// is taken; otherwise the first position of the fewest uses. A position from n x cap
// on is replaced by a random one below it. With no position to look at, `current`
// stays, which ends the search for a lone candidate.
int Engine::NextCandidate(int current, int count, int n, int cap)
{
    const int reach = 4 * n + 1;
    const int last = std::min(reach, count - 1);
    int position = 0;
    for (int i = 1; i <= last; ++i) {
        const std::int32_t uses = UsageCount[std::size_t(CandidateIndices[std::size_t(i)])];
        if (position == 0 ||
            uses < UsageCount[std::size_t(CandidateIndices[std::size_t(position)])])
            position = i;
        if (uses == 0)
            break;
    }
    const bool unusedFound =
        position != 0 && UsageCount[std::size_t(CandidateIndices[std::size_t(position)])] == 0;
    if (!unusedFound && reach < count)
        position = reach;
    if (position == 0)
        return current;
    if (position >= n * cap)
        position = Random(n * cap) + 1;
    return position;
}
