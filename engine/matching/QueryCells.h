// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "matching/CandidateRanking.h"
#include "matching/ColourScores.h"

#include <vector>

/// One cell visited by a query: its column and row (from 1) and its number k among the
/// matched cells (from 1, column by column).
struct QueryCell {
    int column = 0, row = 0, k = 0;
};

/// What scoring one cell found, kept until the cell's choice is made in cell order.
struct CellCandidates {
    PatchColour colour;        ///< the mean colour of the cell's patch
    int count = 0;             ///< how many pictures were scored (c)
    bool wholeLibrary = false; ///< every picture near the cell's red was missing: the
                               ///< whole library was scored and only the best counts
    std::vector<RankKey> ranked;        ///< the candidates a choice can reach, in rank order
    std::vector<float> meanDifferences; ///< of the ranked candidates, by rank
};
