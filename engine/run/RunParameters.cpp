// SPDX-License-Identifier: GPL-3.0-or-later
// The run log's description of a run: its parameters before it starts and the usage
// statistics at its end.
#include "Engine.h"

#include "NumberText.h"

#include <algorithm>
#include <vector>

void Engine::LogMosaicParameters()
{
    if (PausedForInput())
        return;
    const MosaicOptions o = Options();
    auto add = [this](std::string line) { RunLog.push_back(std::move(line)); };
    // This is the same clamped entry that RunCanvasIsFlat reads, so the canvas line below agrees
    // with the canvas the run draws. The clamp keeps an out-of-range index inside the table.
    const float alphaF4 =
        MaskFactorTables.alphaMask[3][std::size_t(std::clamp(o.alphaMaskIndex, 0, 99))];

    add(SingleCellMode ? "Photo Mosaic made from only ONE CELL" : "Library: " + o.libraryItem);
    add("Cell size: " + o.cellSizeItem + " pixels");
    add("Print size: " + o.printSizeItem);
    add("Print density: " + o.densityItem);
    add("Form: " + o.patternItem);
    // The gauges are stored inverted: a blendGauge of 30 logs "Blend: 70%", and a quality of 10
    // logs "Quality: 90%".
    if (o.blend)
        add("Blend: " + std::to_string(100 - o.blendGauge) + "%");
    add("Quality: " + std::to_string(100 - o.quality) + "%");
    add("Variation: " + host_.LabelText(Control::VariationValue));
    for (const Control label :
         {Control::ResultGrid, Control::ResultPixels, Control::ResultMegabytes})
        add(host_.LabelText(label));
    add(std::string("Color matching method: ") + (o.pixelComparison   ? "Pixel comparison"
                                                  : o.colorImpression ? "Color impression"
                                                                      : "Average colors"));
    if (o.blurForAnalysis)
        add("Cells blurred when analysed");
    if (o.randomPixels)
        add("Cell analysed with " + o.randomPixelCount + " random pixels");
    else
        add("Number of pixels analysed per cell: " + std::to_string(CellDivisions * CellDivisions));
    add("Pattern: " + o.patternItem);
    // Alpha mask and overlay names are logged only from index 2. The 32-bit overlay, the source
    // mask and the overlay type are logged from index 1.
    if (o.alphaMaskIndex > 1)
        add("Alpha mask: " + o.alphaMaskName);
    if (o.overlayIndex > 1)
        add("Overlay: " + o.overlayName);
    if (o.overlay32Index > 0)
        add("32bit Overlay: " + o.overlay32Name);
    if (o.sourceMaskIndex > 0)
        add("Source mask: " + o.sourceMaskName);
    if (o.useAsAlpha)
        add("Source mask used an alpha mask");
    if (o.overlayIndex > 0)
        add(std::string("Overlay type: ") + (o.averageMix ? "Average mix"
                                             : o.colorize ? "Colorize"
                                                          : "Transparent"));
    if (o.effectIndex > 0)
        add("3D effect: " + o.effectItem);
    // Effects 1 to 5 log their two gauges. Effect 4 also logs the shadow offsets, and effect 5
    // logs its style.
    if (o.effectIndex >= 1 && o.effectIndex <= 5) {
        add("3D parameter 1: " + std::to_string(o.effectGauge1));
        add("3D parameter 2: " + std::to_string(o.effectGauge2));
    }
    if (o.effectIndex == 4) {
        add("3D shadow horizontal position: " + std::to_string(ShadowOffsetX));
        add("3D shadow vertical position: " + std::to_string(ShadowOffsetY));
    }
    if (o.effectIndex == 5)
        add("3D effect type: " + o.effectStyle);
    add(o.randomBuild ? "Random build: ON" : "Random build: OFF");
    if (o.randomPattern)
        add("Random pattern value: " + std::to_string(o.randomPatternGauge));
    if (o.alwaysBlur)
        add("Blending pre-blurred. Value: " + std::to_string(o.blurAmount) + "%");
    if (o.blurForAnalysis)
        add("Blur for color analysis");
    if (o.rotateMasks)
        add("Random rotate mask between: " + o.rotateFrom + " and " + o.rotateTo);
    if (o.randomMaskSize)
        add("Random mask size, minimum value: " + o.rotateMinScale + "%");
    // The canvas colour is white unless a coloured canvas is chosen, as RunCanvasColor gives it.
    if (o.coloredCanvas || alphaF4 == 1.0f)
        add("Start with empty canvas. Color = " + ColourText(RunCanvasColor(o)));
    if (o.useEveryPicture)
        add("All library files must be used (no color match intended)");
    if (o.minimumDistance)
        add("Cell distance: " + host_.LabelText(Control::RepeatDistanceValue));
    add("Jpg quality: " + std::to_string(o.jpgQuality) + " %");
}

void Engine::Statistics()
{
    if (PausedForInput())
        return;
    // Slots are indexed by library number from 1 to LibraryCount, and slot 0 stays zero. A cell
    // with 0 or a number above LibraryCount is not counted. Columns and rows start at 1.
    std::vector<std::int64_t> counts(std::size_t(LibraryCount) + 1, 0);
    for (int column = 1; column <= CellsAcross; ++column)
        for (int row = 1; row <= CellsDown; ++row) {
            const int picture = CellGrid[GridIndex(kLibraryNumber, column, row)];
            if (picture > 0 && picture <= LibraryCount)
                ++counts[std::size_t(picture)];
        }
    // Only slots above zero count as used, so the empty slot 0 never adds to the count.
    const auto used =
        std::count_if(counts.begin(), counts.end(), [](std::int64_t c) { return c > 0; });
    const std::int64_t most = *std::max_element(counts.begin(), counts.end());
    const double cells = std::max(1.0, double(CellsAcross) * CellsDown);
    // The percentage is truncated: 37 of 120 pictures used gives 30.83, logged as "30%". Dividing
    // by at least 1 keeps an empty library from dividing by zero.
    RunLog.push_back("Number of unique photos used: " + std::to_string(used) + " (" +
                     std::to_string(TruncToInt(double(used) / std::max(LibraryCount, 1) * 100)) +
                     "%)");
    // Cells are at least 1, as in CloseRun. A picture placed in 12 of 400 cells logs "12 (3%)".
    RunLog.push_back("Maximum photo repeats: " + std::to_string(most) + " (" +
                     std::to_string(TruncToInt(most / cells * 100)) + "%)");
}
