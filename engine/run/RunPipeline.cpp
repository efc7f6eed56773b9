// SPDX-License-Identifier: GPL-3.0-or-later
// One whole run, from the first click on "Create !" to the saved result and its log:
// the five steps, the split into vertical parts, previews and abort.
#include "Engine.h"
#include "run/RunTime.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "common/PictureFilters.h"
#include "run/RunLogFile.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kPreviewBox = 420;
constexpr int kPreviewCellSizeIndex = 8, kPreviewPrintSizeIndex = 0, kPreviewDensityIndex = 1;

std::string StepTitle(int step)
{
    return "[Step " + std::to_string(step) + "/5] Quorvex";
}

// The cells of a split run at their columns of the whole result. Each part's query
// fills the grid from column 1, so the parts are gathered here as they are made and
// put back when the run ends; a later part's column 1 is the previous part's last.
class SplitRunCells {
  public:
    SplitRunCells(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(std::size_t(kPlanes * columns * rows), 0)
    {
    }
    void Keep(const Engine& engine, int part, int cellsPerPart)
    {
        const int first = part == 1 ? 1 : 2;
        for (int local = first; local <= engine.CellsAcross; ++local) {
            const int column = (part - 1) * cellsPerPart + local - (part == 1 ? 0 : 1);
            if (column > columns_)
                break;
            for (int plane = 0; plane < kPlanes; ++plane)
                std::copy_n(&engine.CellGrid[Engine::GridIndex(Engine::GridPlane(plane), local, 1)],
                            rows_, &cells_[Index(plane, column)]);
        }
    }
    void PutBack(Engine& engine) const
    {
        for (int column = 1; column <= columns_; ++column)
            for (int plane = 0; plane < kPlanes; ++plane)
                std::copy_n(
                    &cells_[Index(plane, column)], rows_,
                    &engine.CellGrid[Engine::GridIndex(Engine::GridPlane(plane), column, 1)]);
    }

  private:
    static constexpr int kPlanes = 4;
    std::size_t Index(int plane, int column) const
    {
        return (std::size_t(plane) * std::size_t(columns_) + std::size_t(column - 1)) *
               std::size_t(rows_);
    }
    int columns_, rows_;
    std::vector<std::int32_t> cells_;
};

} // namespace

void Engine::StartProcess(StartButton sender)
{
    if (!EngineBusy) {
        if (sender == StartButton::Create)
            CreateMosaic();
        else
            StartQuorvexize();
    } else {
        AbortRequested = true;
    }
    PreviewMode = 0;
}

std::optional<double> Engine::RenderSeconds() const
{
    if (!RunStartTime)
        return std::nullopt;
    return double(NowMs() - *RunStartTime) / 1000;
}

void Engine::ShowPreview(bool fromPreviewButton)
{
    FollowSpecial();
    const MosaicOptions options = host_.Options();
    // The preview runs on the zoom preview's detail of the source: none without one.
    if (EngineBusy || PreviewMode == 1 || PreviewBitmap.IsEmpty())
        return;
    if (!options.autoRebuild && !fromPreviewButton)
        return;
    // The preview's own source loads belong to it, before and after its run.
    const BusyWork busy(*this, BusyWork::Stop::ByStartButton);
    PreviewMode = 1;
    const int boxWidth = PreviewBoxWidth, boxHeight = PreviewBoxHeight;
    host_.SetCheckBox(Control::PrintTextOn, false, "Print this text at the bottom of the result:");
    host_.SetCheckBox(Control::PrintLogoOn, false, "Print this logo at the bottom of the result:");
    host_.SetComboIndex(Control::CellSize, kPreviewCellSizeIndex);
    host_.SetComboIndex(Control::PrintSize, kPreviewPrintSizeIndex);
    host_.SetComboIndex(Control::Density, kPreviewDensityIndex);
    PreviewBoxWidth = PreviewBoxHeight = kPreviewBox;
    host_.ShowPicture(Control::ZoomPreview, PreviewBitmap);

    LoadPicture();
    CreateMosaic();

    PreviewBoxWidth = boxWidth;
    PreviewBoxHeight = boxHeight;
    host_.SetComboIndex(Control::SourceFile, options.sourceFileIndex);
    host_.SetComboIndex(Control::CellSize, options.cellSizeIndex);
    host_.SetComboIndex(Control::PrintSize, options.printSizeIndex);
    host_.SetComboIndex(Control::Density, options.densityIndex);
    host_.SetCheckBox(Control::PrintTextOn, options.printTextOn,
                      "Print this text at the bottom of the result:");
    host_.SetCheckBox(Control::PrintLogoOn, options.printLogoOn,
                      "Print this logo at the bottom of the result:");
    PreviewMode = 2;
    LoadPicture();
    PreviewMode = 0;
    ForgetPaintMap();
}

// The video option starts every run with an empty set of frames: only the program's
// own frame files are deleted, never anything else in the folder.
void Engine::PrepareVideoFolder()
{
    if (!ForceDirectories(VideoFolder)) {
        RunLog.push_back("ERR: The video folder " + VideoFolder + " cannot be created");
        return;
    }
    for (const std::string& name : FindFiles(VideoFolder, "Video_*.jpg"))
        DeleteFile(VideoFolder + "/" + name);
}

void Engine::BuildMosaic()
{
    if (SourceCopy.IsEmpty()) {
        host_.Warning("No source picture is loaded. Please choose a source picture first.");
        return;
    }
    MosaicOptions options = host_.Options();
    KeepResultBackground = false;
    BlendBlurReady = false;
    PartCount = 1;
    AbortRequested = false;
    const BusyWork busy(*this, BusyWork::Stop::ByStartButton);
    if (options.saveVideo)
        PrepareVideoFolder();
    // A single-cell mosaic needs no library: its one picture is slot 0.
    if (LibraryCount == 0 && !SingleCellMode) {
        host_.Warning("Error: No library chosen. Please make a choice first");
        AbortRequested = false;
        return;
    }
    // Every run lays out its own cells, with the options taken at its start.
    CalculateSize(SourceCopy.Width(), SourceCopy.Height());
    RunLog.push_back("Source picture: " + options.sourceFile);
    LogMosaicParameters();
    host_.SetLabel(Control::CreateCaption, "Cancel !");
    host_.SetGlyph(Control::Create, "Cancel");
    host_.SetGlyph(Control::MatchProbe, "Match");
    host_.SetTitle(StepTitle(1));

    RunStartTime = NowMs();
    RunClock clock{*RunStartTime, 0};
    if (PreviewMode == 0) {
        host_.SetStatus(" Applying filters...");
        host_.PumpMessages();
        // The replay always starts from the unfiltered picture.
        SourceBitmap = SourceCopy;
        PreProcesFiltering();
    }
    RunLog.push_back("Start process: " + ClockText());
    AnalyseLibraryFor(options);
    clock.step = NowMs();
    host_.SetTitle(StepTitle(2));
    RunLog.push_back("Library analysed in " + SecondsText(clock.step - clock.start) + " seconds");

    FullResultWidth = ResultWidth;
    RunOutcome outcome;
    if (SplitSource(outcome)) {
        const int cellsPerPart = CellsAcross / PartCount;
        std::optional<SplitRunCells> cells;
        if (PartCount > 1)
            cells.emplace(CellsAcross, CellsDown);
        for (CurrentPart = 1; CurrentPart <= PartCount; ++CurrentPart) {
            BuildPart(options, cellsPerPart, clock, outcome);
            if (cells)
                cells->Keep(*this, CurrentPart, cellsPerPart);
        }
        if (cells)
            cells->PutBack(*this);
    }
    // The result now holds the last part: whatever draws on it after the run (the cell
    // editor, the paint board) must not take it for a part still to come.
    CurrentPart = PartCount;
    // Whatever stopped the run, none of its strips outlives it.
    if (!runFolder_.empty()) {
        DelDir(runFolder_);
        runFolder_.clear();
    }
    CloseRun(clock, outcome);
}

// Splits the source into vertical strips when the result is larger than the split
// limit, saving each strip for its part. Returns false when the run cannot go on.
bool Engine::SplitSource(RunOutcome& outcome)
{
    const int limit = std::max(SplitLimitMegabytes, 1);
    const int byLimit = ResultMegabytes <= limit ? 1 : ResultMegabytes / limit + 1;
    const int parts = PartsTheMemoryHolds(byLimit);
    if (parts == 1)
        return true;
    const char* advice =
        ".\r\nPlease choose a smaller print size or density, or a larger split limit.";
    if (parts > EngineLimits::kSplitParts) {
        host_.Warning(byLimit > EngineLimits::kSplitParts
                          ? std::string("The photo mosaic would need more than 48 parts") + advice
                          : "There is not enough memory for this photo mosaic, even in 48 parts."
                            "\r\nPlease choose a smaller print size or density.");
        outcome.failed = true;
        return false;
    }
    // Every part needs at least one column of cells and of source pixels.
    if (parts > CellsAcross || parts > SourceBitmap.Width()) {
        host_.Warning("The photo mosaic would need " + std::to_string(parts) +
                      " parts, more than its " + std::to_string(CellsAcross) + " columns of cells" +
                      advice);
        outcome.failed = true;
        return false;
    }
    runFolder_ = CreateUniqueFolder(TempFolder, kRunFolderPrefix);
    if (runFolder_.empty()) {
        host_.Warning("Cannot create a folder for the parts of the picture in " + TempFolder);
        outcome.failed = true;
        return false;
    }
    PartCount = parts;
    SplitBoundaries[1] = 1;
    const int w = SourceBitmap.Width(), h = SourceBitmap.Height();
    for (int i = 2; i <= PartCount + 1; ++i) {
        PartOverlap = i == 2 ? 0 : TruncToInt(double(w) * 2 * CellWidth / ResultWidth);
        SplitBoundaries[std::size_t(i)] = int(std::int64_t{w} * (i - 1) / PartCount);
        const int from = SplitBoundaries[std::size_t(i - 1)] - PartOverlap;
        MaskBitmap = Bitmap24(
            SplitBoundaries[std::size_t(i)] - SplitBoundaries[std::size_t(i - 1)] + PartOverlap, h);
        CopyRect(MaskBitmap, 0, 0, SourceBitmap, {from, 0, from + MaskBitmap.Width(), h});
        if (const std::string error = SaveBmp(MaskBitmap, StripFile(i - 1)); !error.empty()) {
            host_.Warning(error);
            outcome.failed = true;
            return false;
        }
    }
    return true;
}

std::string Engine::StripFile(int part) const
{
    return runFolder_ + "/split_" + std::to_string(part) + ".bmp";
}
