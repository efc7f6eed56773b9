// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/SplitParts.h"

#include "Engine.h"

#include <algorithm>

PartColumns SplitPartColumns(int columns, int parts, int part, int reach)
{
    PartColumns p;
    p.first = int(std::int64_t{part - 1} * columns / parts) + 1;
    p.last = int(std::int64_t{part} * columns / parts);
    p.drawFirst = std::max(1, p.first - std::max(reach, 0));
    if ((p.drawFirst - 1) % 2 != 0)
        --p.drawFirst;
    p.drawLast = std::min(columns, p.last + std::max(reach, 0));
    return p;
}

int WidestPartColumns(int columns, int parts, int reach)
{
    int widest = 0;
    for (int part = 1; part <= parts; ++part) {
        const PartColumns p = SplitPartColumns(columns, parts, part, reach);
        widest = std::max(widest, p.drawLast - p.drawFirst + 1);
    }
    return widest;
}

SplitRunCells::SplitRunCells(int columns, int rows)
    : columns_(columns), rows_(rows),
      grid_(std::size_t(kGridPlanes) * std::size_t(columns) * std::size_t(rows), 0),
      means_(std::size_t(kMeanPlanes) * std::size_t(columns) * std::size_t(rows), 0)
{
}

std::size_t SplitRunCells::At(int plane, int column) const
{
    return (std::size_t(plane) * std::size_t(columns_) + std::size_t(column - 1)) *
           std::size_t(rows_);
}

namespace {

ZeroedArray<std::int16_t>& MeanPlane(Engine& engine, int plane)
{
    return plane == 0 ? engine.CellMeanR : plane == 1 ? engine.CellMeanG : engine.CellMeanB;
}

} // namespace

void SplitRunCells::Settle(Engine& engine, const PartColumns& part)
{
    for (int column = part.drawFirst; column <= part.drawLast; ++column) {
        const int local = column - part.drawFirst + 1;
        // Cell numbers run column by column, so a column's cells follow each other.
        const std::size_t firstCell = std::size_t(local - 1) * std::size_t(rows_) + 1;
        const bool chosenBefore = column <= chosen_;
        for (int plane = 0; plane < kGridPlanes; ++plane) {
            std::int32_t* cells =
                &engine.CellGrid[Engine::GridIndex(Engine::GridPlane(plane), local, 1)];
            std::int32_t* kept = &grid_[At(plane, column)];
            if (chosenBefore)
                std::copy_n(kept, rows_, cells);
            else
                std::copy_n(cells, rows_, kept);
        }
        for (int plane = 0; plane < kMeanPlanes; ++plane) {
            std::int16_t* cells = &MeanPlane(engine, plane)[firstCell];
            std::int16_t* kept = &means_[At(plane, column)];
            if (chosenBefore)
                std::copy_n(kept, rows_, cells);
            else
                std::copy_n(cells, rows_, kept);
        }
    }
    chosen_ = std::max(chosen_, part.drawLast);
}

void SplitRunCells::PutBack(Engine& engine) const
{
    for (int column = 1; column <= columns_; ++column) {
        for (int plane = 0; plane < kGridPlanes; ++plane)
            std::copy_n(&grid_[At(plane, column)], rows_,
                        &engine.CellGrid[Engine::GridIndex(Engine::GridPlane(plane), column, 1)]);
        const std::size_t firstCell = std::size_t(column - 1) * std::size_t(rows_) + 1;
        for (int plane = 0; plane < kMeanPlanes; ++plane)
            std::copy_n(&means_[At(plane, column)], rows_, &MeanPlane(engine, plane)[firstCell]);
    }
}
