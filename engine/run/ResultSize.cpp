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

// What a current four-core machine takes, measured on one, until this machine has
// recorded runs of its own: processing, a library analysis, saving by `SaveWork`, the
// blend by megapixels and its blur by `BlurWork`.
constexpr double kDefaultProcessingFixed = 0.2, kDefaultMegabytesPerSecond = 150;
constexpr double kDefaultPicturesPerSecond = 500;
constexpr double kDefaultSavingFixed = 0.01, kDefaultSaveWorkPerSecond = 3300;
constexpr double kDefaultBlendMegapixelsPerSecond = 150, kDefaultBlurWorkPerSecond = 100;
// What a JPEG writes costs this many times what it reads, per megabyte.
constexpr double kWrittenMegabyteCost = 25;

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

int Engine::PrintDensity(const MosaicOptions& options) const
{
    return TableEntry(kDensityDpi, options.densityIndex);
}

int Engine::PitchCellSide(const MosaicOptions& options) const
{
    const int side = BaseCellSide(options);
    if (!options.patternOn)
        return side;
    // Cell sides are bytes: the largest cells at the smallest pattern scales would
    // pass 255 pixels.
    return std::clamp(TruncToInt(std::exp(options.patternGauge * -0.22) * 2.0 * side), 1,
                      EngineLimits::kCellSideMax);
}

int Engine::CellHeightFor(int side) const
{
    return PatternKind == 2 || PatternKind == 3 ? side * 2 / 3 : side;
}

// Sets the cell width and height for a cell of `side` pixels and the pattern kind.
void Engine::ApplyPatternShape(int side)
{
    CellHeight = CellHeightFor(side);
    CellWidth = PatternKind == 4 || PatternKind == 5 ? side * 2 / 3 : side;
}

void Engine::ComputeCellCounts(const MosaicOptions& options, int width, int height)
{
    // The result fills the chosen sheet as far as the picture's proportions allow: the
    // sheet is turned to the picture's orientation, and the side that meets the sheet's
    // edge first sets the scale.
    const int dpi = PrintDensity(options);
    const int shortSide =
        TruncToInt(dpi * TableEntry(kPrintShortSideMm, options.printSizeIndex) / 25.4);
    const int longSide =
        TruncToInt(dpi * TableEntry(kPrintLongSideMm, options.printSizeIndex) / 25.4);
    const bool landscape = width > height;
    const int sheetWidth = landscape ? longSide : shortSide;
    const int sheetHeight = landscape ? shortSide : longSide;
    if (std::int64_t{height} * sheetWidth <= std::int64_t{width} * sheetHeight) {
        ResultWidth = sheetWidth;
        ResultHeight = TruncToInt(double(height) * ResultWidth / width);
    } else {
        ResultHeight = sheetHeight;
        ResultWidth = TruncToInt(double(width) * ResultHeight / height);
    }

    ApplyPatternShape(PitchCellSide(options));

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
// Returns false when no density fits: a source of extreme proportions, which has no
// whole row or column of cells, or too many of them, at any density.
bool Engine::FitGridLimits(MosaicOptions& options, int width, int height)
{
    const auto fits = [&] {
        return CellsAcross >= 1 && CellsDown >= 1 &&
               std::int64_t{CellsAcross} * CellsDown <= kLargestGridCells &&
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
    if (PausedForInput())
        return;
    MosaicOptions options = Options();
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
// bitmap has a ratio of 1.
Engine::SaveFormula Engine::FormulaSaveTime(const MosaicOptions& options, int megabytes)
{
    const int q = options.jpgQuality;
    SaveFormula formula;
    if (options.saveAsJpg) {
        formula.ratio = float(-0.0001348 * q * q * q + 0.0257 * q * q - 1.7001 * q + 47.93);
        const double l = std::log10(1000.0 * megabytes);
        const double speed = ((6.3463 - 1.0036 * l) * 16 / 15 * q - q * q / 75.0 + 20) / 100;
        formula.seconds = float(megabytes / formula.ratio / std::max(speed, 0.15));
        if (q > 90) {
            formula.ratio = float(30 - 0.28 * q);
            formula.seconds = float(megabytes / formula.ratio / std::max(speed, 0.01));
        }
    } else {
        formula.seconds = float(std::exp(2.1578 * std::log10(1000.0 * megabytes)) * 0.000124);
    }
    return formula;
}

double Engine::SaveWork(const MosaicOptions& options, double megabytes)
{
    return megabytes * (1 + kWrittenMegabyteCost / FormulaSaveTime(options, 1).ratio);
}

// The fitted curves' seconds describe a machine of long ago; the saves recorded on this
// one say how long a save takes here. A part saved while the next one is made still
// takes its time: both work on every core.
double Engine::ResultSaveSeconds(const MosaicOptions& options, int parts) const
{
    parts = std::max(parts, 1);
    const double work = SaveWork(options, double(ResultMegabytes) / parts);
    return parts * SaveTimes.Seconds(work).value_or(kDefaultSavingFixed +
                                                    work / kDefaultSaveWorkPerSecond);
}

void Engine::EstimateJpegTime(const MosaicOptions& options)
{
    const float ratio = FormulaSaveTime(options, ResultMegabytes).ratio;
    JpegSaveEstimate = float(ResultSaveSeconds(options, PlannedParts()));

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

int Engine::PartsBySplitLimit() const
{
    const int limit = std::max(SplitLimitMegabytes, 1);
    return ResultMegabytes <= limit ? 1 : ResultMegabytes / limit + 1;
}

int Engine::PlannedParts() const
{
    return PartsTheMemoryHolds(PartsBySplitLimit());
}

void Engine::SetSplitLimit(int megabytes)
{
    if (PausedForInput())
        return;
    SplitLimitMegabytes = megabytes;
    // A run shows the parts it makes until it ends, and its end shows them afresh.
    if (EngineBusy || PreviewMode != 0)
        return;
    EstimateJpegTime(Options());
    UpdateRenderTime();
    ShowSplitDecision();
}

void Engine::ShowSplitDecision()
{
    const int parts = PlannedParts();
    if (parts == 1) {
        host_.SetLabelColour(Control::ResultMegabytes, EngineHost::TextColour::Black);
        host_.SetCheckBox(Control::Split, false, "Split");
    } else {
        host_.SetLabelColour(Control::ResultMegabytes, EngineHost::TextColour::Red);
        host_.SetCheckBox(Control::Split, true, "Split " + std::to_string(parts));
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

double Engine::RenderTimeFactor(const MosaicOptions& options) const
{
    double factor = 1;
    if (options.alphaMaskIndex > 0 || options.overlayIndex > 0)
        factor *= 1.5;
    if (options.effectIndex > 0)
        factor *= 1.5;
    if (options.sourceMaskIndex > 0)
        factor /= 3;
    // The grid's pitch sets how many cells there are.
    if (const int pitchHeight = CellHeightFor(PitchCellSide(options));
        options.patternOn && pitchHeight > 0) {
        const double scale = double(BaseCellSide(options)) / pitchHeight;
        factor *= scale * scale;
    }
    return factor;
}

double Engine::BlurWork(const MosaicOptions& options, double megapixels)
{
    return BlursBlendPicture(options) ? (options.blurAmount + 1.0) * megapixels : 0;
}

double Engine::ResultMegapixels() const
{
    return double(ResultWidth) * ResultHeight / 1e6;
}

double Engine::EstimatedRunSeconds(const MosaicOptions& options) const
{
    double seconds = ProcessTimes.Seconds(ResultMegabytes)
                         .value_or(kDefaultProcessingFixed +
                                   ResultMegabytes / kDefaultMegabytesPerSecond) *
                     RenderTimeFactor(options);
    if (LibraryCount > 0 && AnalysisDue(options))
        seconds += AnalysisTimes.Seconds(LibraryCount)
                       .value_or(LibraryCount / kDefaultPicturesPerSecond);
    const double megapixels = ResultMegapixels();
    if (BlendsSource(options) && megapixels > 0)
        seconds += BlendTimes.Seconds(megapixels)
                       .value_or(megapixels / kDefaultBlendMegapixelsPerSecond);
    if (const double work = BlurWork(options, megapixels); work > 0)
        seconds += BlurTimes.Seconds(work).value_or(work / kDefaultBlurWorkPerSecond);
    // The parts of a split run are saved with or without "Autosave".
    if (const int parts = PlannedParts(); options.autosave || parts > 1)
        seconds += ResultSaveSeconds(options, parts);
    return seconds;
}

void Engine::UpdateRenderTime()
{
    if (PausedForInput())
        return;
    host_.SetLabel(Control::RenderTime,
                   "Estimated time: " +
                       SecondsOrMinutes(EstimatedRunSeconds(Options()), " sec", " min"));
}
