// SPDX-License-Identifier: GPL-3.0-or-later
// How a split run divides the cell grid into vertical parts, and the grid of the whole
// run gathered from its parts.
#pragma once

#include <cstdint>
#include <vector>

class Engine;

/// The columns of the whole cell grid (1-based) that one part of a split run shows and
/// draws.
struct PartColumns {
    /// The part's own columns: its saved picture shows exactly these, so that the parts
    /// laid side by side in order show every column once.
    int first = 1, last = 0;
    /// The columns it draws: its own and, on each side, as many of its neighbours' as a
    /// drawn cell can reach into it, so that cells over a join are drawn whole.
    int drawFirst = 1, drawLast = 0;
};

/// Part `part` (1..`parts`) of a grid `columns` wide whose cells reach `reach` columns
/// past their own. The parts' own columns follow each other without gap or overlap
/// and differ in count by one at most. The first drawn column is odd, so that a pattern
/// that alternates by column keeps its phase in every part.
PartColumns SplitPartColumns(int columns, int parts, int part, int reach);
/// The most columns any of those parts draws.
int WidestPartColumns(int columns, int parts, int reach);

/// The cells of a split run at their columns of the whole grid: the library number and
/// mean colour planes of `CellGrid` and the cells' mean colours (`CellMeanR`, ...).
/// Each part's query fills the grid from column 1 with the columns it draws; a column
/// drawn by two parts keeps the choice of the first, so that both draw the same picture
/// there. When the run ends the whole grid is put back.
class SplitRunCells {
  public:
    SplitRunCells(int columns, int rows);
    /// After the query of `part`, laid out from its first drawn column: the columns an
    /// earlier part chose are given back to the engine's grid, the others are kept.
    void Settle(Engine& engine, const PartColumns& part);
    /// The columns chosen so far: 1..Chosen().
    int Chosen() const { return chosen_; }
    /// The whole grid back in the engine's planes, at the whole result's cell numbers
    /// (columns no part chose come back empty).
    void PutBack(Engine& engine) const;

  private:
    static constexpr int kGridPlanes = 4, kMeanPlanes = 3;
    /// Where `column` of `plane` starts in `grid_` (or `means_`): rows in a run.
    std::size_t At(int plane, int column) const;
    int columns_, rows_;
    int chosen_ = 0; ///< columns 1..chosen_ are kept
    std::vector<std::int32_t> grid_;
    std::vector<std::int16_t> means_;
};

/// What every part of a split run shares.
struct SplitPlan {
    int columns = 0; ///< the whole grid's columns
    int pitch = 0;   ///< pixels from one column of cells to the next
    int reach = 0;   ///< columns a drawn cell can reach past its own
    SplitRunCells cells;
};
