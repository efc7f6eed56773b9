// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"

namespace {

// Cells are numbered from 1, so each per-cell plane gets one extra slot and index 0 stays unused.
constexpr std::size_t kCellSlots = EngineLimits::kCells + 1;

} // namespace

// Every table is sized once here, so no run allocates. For example, the comparison samples hold
// 5001 grids of 48 x 48 x 4 = 9216 bytes each.
Engine::Engine(EngineHost& host)
    : ComparisonSamples(kComparisonGridBytes * (EngineLimits::kLibraryPictures + 1)),
      CellGrid(std::size_t(4) * EngineLimits::kGridColumns * EngineLimits::kGridRows),
      CellOriginX(kCellSlots), CellOriginY(kCellSlots), PaintCellState(kCellSlots),
      CellMeanR(kCellSlots), CellMeanG(kCellSlots), CellMeanB(kCellSlots),
      RandomBuildOrder(kCellSlots), RandomBuildKeys(kCellSlots), host_(host)
{
    ResultTextFont = {"Trebuchet MS", 8, true, false, {0, 0, 0}};
    RunLog.SetListener([this](const std::string& line, std::size_t linesAfter) {
        host_.AddRunLogLine(line, linesAfter);
    });
}

void Engine::CleanData()
{
    // Called during a pause for input, it would change the tables under the waiting work.
    if (PausedForInput())
        return;
    for (auto* plane :
         {&LibraryColorPlanes.red, &LibraryColorPlanes.green, &LibraryColorPlanes.blue,
          &LibraryColorPlanes.hue, &LibraryColorPlanes.lightness, &LibraryColorPlanes.saturation})
        plane->fill(0.0f);
    RedInOrderThrough = 0;
    // Only the library-number plane (plane 0, all 2000 x 2000 entries) is zeroed; the three
    // mean-colour planes stay.
    std::fill_n(&CellGrid[GridIndex(kLibraryNumber, 1, 1)],
                std::size_t(EngineLimits::kGridColumns) * EngineLimits::kGridRows, 0);
    LibraryDirty = true;
}

std::uint32_t Col24ToCol32(Rgb8 colour)
{
    // Rgb8{255, 128, 0} gives 0xFFFF8000.
    return 0xFF000000u | std::uint32_t(colour.r) << 16 | std::uint32_t(colour.g) << 8 | colour.b;
}
