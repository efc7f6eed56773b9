// SPDX-License-Identifier: GPL-3.0-or-later
// Where every cell of the result lies, and the order of a random build.
#include "Engine.h"

#include "NumberText.h"
#include "Random.h"
#include "common/ShellSortWithIndex.h"

#include <algorithm>
#include <utility>

namespace {

// Layouts with more cells than this show a status line and drive the progress gauge.
constexpr int kGaugedCells = 100'000;

} // namespace

// "Pattern" scatters the cells: each origin moves by up to a cell, cells too close to
// the start are pulled in, and cells past the far edge land anywhere and are left out
// of painting. All x steps come before the y steps, as the draws must.
void Engine::PlaceRandomly(int k, int resultSide, int cellSide, ZeroedArray<std::int16_t>& origins)
{
    // With cellSide 30 and resultSide 600, a v below 10 is drawn again as Random(30) + 10, and a v
    // above 540 is redrawn over the whole side less 10 and its cell is marked.
    int v = TruncToInt(origins[k] + 2.0 * cellSide / 3 - Random(cellSide));
    if (v < cellSide / 3)
        v = Random(cellSide) + cellSide / 3;
    if (v > resultSide - 2 * cellSide) {
        v = TruncToInt(Random(resultSide) - cellSide / 3.0);
        // Marked after LayOutCells has reset it to 0. Either the x call or the y call can set the
        // mark.
        PaintCellState[k] = -1;
    }
    origins[k] = std::int16_t(v);
}

// Cells are numbered from 1, column by column, so k = (c - 1) * CellsDown + r: with CellsDown 10,
// c = 2 and r = 3 give k = 13.
void Engine::LayOutCells(const MosaicOptions& options)
{
    // The 64-bit product keeps the threshold test from overflowing.
    const std::int64_t cells = std::int64_t{CellsAcross} * CellsDown;
    const bool gauged = cells > kGaugedCells;
    if (gauged)
        host_.SetStatus(" Generating patttern...");
    int k = 0;
    for (int c = 1; c <= CellsAcross; ++c) {
        for (int r = 1; r <= CellsDown; ++r) {
            ++k;
            // Kinds 1 and 3 move even rows half a cell right, and kind 5 moves even columns half a
            // cell down. With CellWidth 40, row 2 shifts by 20. Both members are overwritten for
            // every cell.
            HalfCellShiftX =
                (PatternKind == 1 || PatternKind == 3) && r % 2 == 0 ? CellWidth / 2 : 0;
            HalfCellShiftY = PatternKind == 5 && c % 2 == 0 ? CellHeight / 2 : 0;
            CellOriginX[k] = std::int16_t((c - 1) * CellWidth + HalfCellShiftX);
            CellOriginY[k] = std::int16_t((r - 1) * CellHeight + HalfCellShiftY);
            // Cleared before the random placement, which may mark the cell.
            PaintCellState[k] = 0;
            if (options.patternOn) {
                PlaceRandomly(k, ResultWidth, CellWidth, CellOriginX);
                PlaceRandomly(k, ResultHeight, CellHeight, CellOriginY);
            }
            // The gauge is updated only every tenth cell.
            if (gauged && k % 10 == 0)
                Gauge().Set(k, double(cells));
        }
    }
    // Cleared even when the gauge was never set.
    Gauge().Clear();
}

void Engine::ShowCellGrid()
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    LayOutCells(options);
    if (options.showGrid) {
        Bitmap24 plot(std::max(options.gridBoxWidth, 1), std::max(options.gridBoxHeight, 1),
                      kButtonFace);
        // The larger ratio makes the whole result fit the box: a 3000 x 1000 result in a 300 x 300
        // box uses scale 10, so origin (1500, 500) plots at (150, 50).
        const double scale =
            std::max(double(ResultWidth) / plot.Width(), double(ResultHeight) / plot.Height());
        // From 200 cells across or 150 down, only this text is drawn.
        if (CellsAcross >= 200 || CellsDown >= 150) {
            DrawText(plot, 80, 130, "Too many points for a proper grid preview", FontSpec{});
        } else {
            const int cells = CellsAcross * CellsDown;
            for (int k = 1; k <= cells; ++k) {
                const int px = TruncToInt(CellOriginX[k] / scale);
                const int py = TruncToInt(CellOriginY[k] / scale);
                // Scattered origins can be negative or past the edge, and these are not plotted.
                if (px >= 0 && py >= 0 && px < plot.Width() && py < plot.Height())
                    plot.SetPixel(px, py, Rgb8{0, 0, 0});
            }
        }
        host_.ShowPicture(Control::ResultThumbnail, plot);
    }
    host_.SetStatus(" Ready");
}

// Each cell gets a random key below 4000, and sorting the keys with their indices leaves
// RandomBuildOrder as the build order. Slot 0 stays 0 because cells start at 1.
void Engine::RandomBuild()
{
    if (PausedForInput())
        return;
    SeedRandom();
    const int cells = CellsAcross * CellsDown;
    RandomBuildKeys[0] = 0;
    RandomBuildOrder[0] = 0;
    for (int k = 1; k <= cells; ++k) {
        RandomBuildKeys[k] = Random(4000);
        RandomBuildOrder[k] = k;
    }
    ShellSortWithIndex(RandomBuildKeys.span(), RandomBuildOrder.span(), cells);
}

void Engine::RecalculateSize(SizeSender sender)
{
    if (PausedForInput())
        return;
    FollowSpecial();
    const MosaicOptions options = Options();
    // A gauge change matters only while its option is on.
    if (sender == SizeSender::PatternGauge && !options.patternOn)
        return;
    if (sender == SizeSender::RandomPatternGauge && !options.randomPattern)
        return;
    // The size is recalculated only once a source is loaded.
    if (SourceLoaded)
        CalculateSize(SourceBitmap.Width(), SourceBitmap.Height());
    const bool randomPatternChange =
        sender == SizeSender::RandomPattern ||
        (sender == SizeSender::RandomPatternGauge && options.randomPattern);
    // The preview is rebuilt only for a random pattern change with auto rebuild on.
    if (randomPatternChange && options.autoRebuild)
        ShowPreview(false);
    // After startup, every accepted call recharacterizes the library while auto characterize is
    // on.
    if (StartupComplete && options.autoCharacterize)
        CharacterizeLibrary();
}
