// SPDX-License-Identifier: GPL-3.0-or-later
// The result's size in pixels and cells, the cell layout, the split decision and the
// time estimates, all recomputed from the size options and the source's size.
#include "Engine.h"

#include "NumberText.h"
#include "SizeTables.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int k600DpiIndex = 14;
constexpr int kLargestGridCells = 4'000'000;

template <std::size_t N> int TableEntry(const int (&table)[N], int index)
{
    return table[std::clamp(index, 0, int(N) - 1)];
}

std::string SecondsOrMinutes(double seconds, const char* secondsUnit, const char* minutesUnit)
{
    std::string text(" ");
    text += seconds < 60 ? std::to_string(TruncToInt(seconds)) : FormatFixed(seconds / 60, 2, 1);
    return text + (seconds < 60 ? secondsUnit : minutesUnit);
}

} // namespace

int Engine::BaseCellSide(const MosaicOptions& options) const
{
    return TableEntry(kCellSides, options.cellSizeIndex);
}

// Sets the cell width and height for a cell of `side` pixels and the pattern kind.
void Engine::ApplyPatternShape(int side)
{
    CellHeight = side;
    CellWidth = CellHeight;
    if (PatternKind == 2 || PatternKind == 3)
        CellHeight = CellWidth * 2 / 3;
    else if (PatternKind == 4 || PatternKind == 5)
        CellWidth = CellHeight * 2 / 3;
}

void Engine::ComputeCellCounts(const MosaicOptions& options, int width, int height)
{
    const int dpi = TableEntry(kDensityDpi, options.densityIndex);
    const int mm = TableEntry(kPrintShortSideMm, options.printSizeIndex);
    ResultWidth = TruncToInt(dpi * mm / 25.4);
    ResultHeight = TruncToInt(double(height) * ResultWidth / width);

    int side = BaseCellSide(options);
    if (options.patternOn) {
        // Cell sides are bytes: the largest cells at the smallest pattern scales would
        // pass 255 pixels.
        side = std::clamp(TruncToInt(std::exp(options.patternGauge * -0.22) * 2.0 * side), 1,
                          EngineLimits::kCellSideMax);
    }
    ApplyPatternShape(side);

    CellsAcross = ResultWidth / CellWidth;
    CellsDown = ResultHeight / CellHeight;
    ResultWidth = CellsAcross * CellWidth;
    ResultHeight = CellsDown * CellHeight;
    CellDivisions =
        TruncToInt((((100 - options.quality) / 100.0 + 1) * 24 - 12) / 172 * (CellWidth - 24) + 12);
}

// The cell grid holds at most 2000 columns and 2000 rows and 4,000,000 cells, and the
// cell origins are 16-bit. When the chosen density gives a larger grid, the density
// falls to the highest one (600 dpi at most) that fits; the user is told which.
// Returns false when no density fits (a source of extreme proportions).
bool Engine::FitGridLimits(MosaicOptions& options, int width, int height)
{
    const auto fits = [&] {
        return std::int64_t{CellsAcross} * CellsDown <= kLargestGridCells &&
               CellsAcross <= EngineLimits::kGridColumns && CellsDown <= EngineLimits::kGridRows &&
               ResultWidth <= EngineLimits::kOriginMax && ResultHeight <= EngineLimits::kOriginMax;
    };
    if (fits())
        return true;
    const bool tooManyCells = std::int64_t{CellsAcross} * CellsDown > kLargestGridCells;
    for (int index = std::min(options.densityIndex, k600DpiIndex); index >= 0; --index) {
        options.densityIndex = index;
        ComputeCellCounts(options, width, height);
        if (!fits())
            continue;
        host_.SetComboIndex(Control::Density, index);
        if (tooManyCells && index == k600DpiIndex)
            host_.Warning(
                "Warning: Number of cells too large (> 4 Mio)!\r\nThe dpi has been reset to 600");
        else
            host_.Warning("Warning: The photo mosaic is too large for its cell grid!\r\nThe dpi "
                          "has been reset to " +
                          std::to_string(kDensityDpi[index]));
        return true;
    }
    host_.Warning(
        "Warning: The source picture is too narrow or too tall for a photo mosaic at any dpi.");
    CellsAcross = CellsDown = ResultWidth = ResultHeight = 0;
    return false;
}

void Engine::CalculateSize(int width, int height)
{
    MosaicOptions options = host_.Options();
    host_.SetLabel(Control::RenderTime, "Render time:   0 sec");
    if (width <= 0 || height <= 0) {
        CellsAcross = CellsDown = ResultWidth = ResultHeight = ResultMegabytes = 0;
        return;
    }
    ComputeCellCounts(options, width, height);
    FitGridLimits(options, width, height);
    // The size and the saving estimate come before the render time, which adds them up.
    ResultMegabytes = TruncToInt(ResultWidth / 1024.0 * ResultHeight / 1000.0 * 3.0);
    if (PreviewMode == 0)
        EstimateJpegTime(options);

    UpdateRenderTime();
    ShowCellGrid();
    if (options.patternOn)
        ApplyPatternShape(BaseCellSide(options));
    ShowMemoryUse();
    ShowSplitDecision();
    host_.SetVisible(Control::PreviewFrame, options.showPreviewWindow);

    if (PreviewMode != 0)
        return;
    // The paint board's map belongs to the layout before, also at the end of a run.
    ForgetPaintMap();
    if (EngineBusy || (!SettingsLoading && options.patternComboFocused))
        return;
    ShowZoomPreview(options);
}

// JPEG compression ratio and speed are fitted curves over the quality; saving as a
// bitmap has a ratio of 1. Both are corrected by the learned `MemoryMatchFactor`.
void Engine::EstimateJpegTime(const MosaicOptions& options)
{
    const int q = options.jpgQuality;
    float ratio = 1.0f;
    if (options.saveAsJpg) {
        ratio = float(-0.0001348 * q * q * q + 0.0257 * q * q - 1.7001 * q + 47.93);
        const double l = std::log10(1000.0 * ResultMegabytes);
        const double speed = ((6.3463 - 1.0036 * l) * 16 / 15 * q - q * q / 75.0 + 20) / 100;
        JpegSaveEstimate = float(ResultMegabytes / ratio / std::max(speed, 0.15));
        if (q > 90) {
            ratio = float(30 - 0.28 * q);
            JpegSaveEstimate = float(ResultMegabytes / ratio / std::max(speed, 0.01));
        }
    } else {
        JpegSaveEstimate =
            float(std::exp(2.1578 * std::log10(1000.0 * ResultMegabytes)) * 0.000124);
    }
    JpegSaveEstimate /= MemoryMatchFactor;

    host_.SetLabel(Control::ResultCells,
                   "Result: " + std::to_string(std::int64_t{CellsAcross} * CellsDown) + " cells");
    host_.SetLabel(Control::ResultPixels, "Pixels: " + std::to_string(ResultWidth) + " (H) x " +
                                              std::to_string(ResultHeight) + " (V)");
    host_.SetLabel(Control::ResultGrid, "Cells: " + std::to_string(CellsAcross) + " (H) x " +
                                            std::to_string(CellsDown) + " (V)");
    host_.SetLabel(Control::ResultMegabytes,
                   "Size: " + FormatFixed(ResultMegabytes, 4, 1) + " Mb  (" +
                       FormatFixed(ResultMegabytes / ratio, 4, 2) + " Mb)");
    host_.SetLabel(Control::JpegTimeEstimate,
                   "Estimated time for bitmap compression into jpg:" +
                       SecondsOrMinutes(JpegSaveEstimate, " seconds", " minutes"));
}

void Engine::ShowSplitDecision()
{
    const int limit = std::max(SplitLimitMegabytes, 1);
    if (ResultMegabytes <= limit) {
        host_.SetLabelColour(Control::ResultMegabytes, EngineHost::TextColour::Black);
        host_.SetCheckBox(Control::Split, false, "Split");
    } else {
        host_.SetLabelColour(Control::ResultMegabytes, EngineHost::TextColour::Red);
        host_.SetCheckBox(Control::Split, true,
                          "Split " + std::to_string(ResultMegabytes / limit + 1));
    }
}

// The zoom preview shows the centre 7 x 7 cells of the source; the frame over the
// result thumbnail marks the same detail.
void Engine::ShowZoomPreview(const MosaicOptions& options)
{
    if (CellsAcross < 1 || CellsDown < 1 || SourceBitmap.IsEmpty())
        return;
    const double w = SourceBitmap.Width(), h = SourceBitmap.Height();
    const int x0 = TruncToInt(w * (1 - 7.0 / CellsAcross) / 2);
    const int y0 = TruncToInt(h * (1 - 7.0 / CellsDown) / 2);
    const PixelRect detail{x0, y0, x0 + TruncToInt(w * 7 / CellsAcross),
                           y0 + TruncToInt(h * 7 / CellsDown)};
    PreviewBitmap =
        Bitmap24(std::max(options.zoomPreviewWidth, 1), std::max(options.zoomPreviewHeight, 1));
    StretchDraw(PreviewBitmap, PreviewBitmap.Bounds(), SourceBitmap, detail);
    host_.ShowPicture(Control::ZoomPreview, PreviewBitmap);
    host_.PlacePreviewFrame(TruncToInt(7.0 / CellsAcross * PreviewBoxWidth),
                            TruncToInt((1 - 7.0 / CellsAcross) / 2 * PreviewBoxWidth) + 2,
                            TruncToInt((1 - 7.0 / CellsDown) / 2 * PreviewBoxHeight) + 2);
}

void Engine::UpdateRenderTime()
{
    const MosaicOptions options = host_.Options();
    double seconds = ResultMegabytes / double(ProcessSpeed);
    if (options.alphaMaskIndex > 0 || options.overlayIndex > 0)
        seconds *= 1.5;
    if (options.effectIndex > 0)
        seconds *= 1.5;
    if (options.sourceMaskIndex > 0)
        seconds /= 3;
    if (options.patternOn && CellHeight > 0) {
        const double scale = double(BaseCellSide(options)) / CellHeight;
        seconds *= scale * scale;
    }
    host_.SetLabel(Control::RenderTime,
                   "Estimated time: " +
                       SecondsOrMinutes(seconds + JpegSaveEstimate, " sec", " min"));
}
