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
#include "run/SplitParts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr int kPreviewCellSizeIndex = 8, kPreviewPrintSizeIndex = 0, kPreviewDensityIndex = 1;

std::string StepTitle(int step)
{
    return "[Step " + std::to_string(step) + "/5] Quorvex";
}

// Makes a split run's last part the current one when the parts end, whichever way:
// the result then holds the last part, and whatever draws on it after the run (the cell
// editor, the paint board) must not take it for a part still to come.
class PartsEnd {
  public:
    explicit PartsEnd(Engine& engine) : engine_(engine) {}
    ~PartsEnd() { engine_.CurrentPart = engine_.PartCount; }
    PartsEnd(const PartsEnd&) = delete;
    PartsEnd& operator=(const PartsEnd&) = delete;

  private:
    Engine& engine_;
};

} // namespace

void Engine::StartProcess(StartButton sender)
{
    if (EngineBusy) {
        // Only the stop request: the work it stops, a preview too, ends as it began.
        AbortRequested = true;
        return;
    }
    if (sender == StartButton::Create)
        CreateMosaic();
    else
        StartQuorvexize();
    PreviewMode = 0;
}

std::optional<double> Engine::RenderSeconds() const
{
    if (!RunStartTime)
        return std::nullopt;
    return double(Milliseconds() - *RunStartTime) / 1000;
}

void Engine::ShowPreview(bool fromPreviewButton)
{
    if (PausedForInput())
        return;
    FollowSpecial();
    const MosaicOptions options = Options();
    // The preview runs on the zoom preview's detail of the source: none without one.
    if (EngineBusy || PreviewMode == 1 || PreviewBitmap.IsEmpty())
        return;
    if (!options.autoRebuild && !fromPreviewButton)
        return;
    // The preview's own source loads belong to it, before and after its run.
    const BusyWork busy(*this, BusyWork::Stop::ByStartButton);
    if (busy.Refused())
        return;
    PreviewMode = 1;
    host_.SetCheckBox(Control::PrintTextOn, false, "Print this text at the bottom of the result:");
    host_.SetCheckBox(Control::PrintLogoOn, false, "Print this logo at the bottom of the result:");
    host_.SetComboIndex(Control::CellSize, kPreviewCellSizeIndex);
    host_.SetComboIndex(Control::PrintSize, kPreviewPrintSizeIndex);
    host_.SetComboIndex(Control::Density, kPreviewDensityIndex);
    host_.ShowPicture(Control::ZoomPreview, PreviewBitmap);

    LoadPicture();
    RunLog.SetMuted(true);
    CreateMosaic();
    RunLog.SetMuted(false);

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
    MosaicOptions options = Options();
    KeepResultBackground = false;
    BlendBlurReady = false;
    blurMilliseconds_ = 0;
    PartCount = 1;
    // A stop request made before the run began (in a preview's source load) stops it:
    // the end of the outermost work drops every request.
    const BusyWork busy(*this, BusyWork::Stop::ByStartButton);
    if (busy.Refused())
        return;
    // A single-cell mosaic needs no library: its one picture is slot 0.
    if (LibraryCount == 0 && !SingleCellMode) {
        host_.Warning("Error: No library chosen. Please make a choice first");
        AbortRequested = false;
        return;
    }
    // Every run lays out its own cells, with the options taken at its start.
    CalculateSize(SourceCopy.Width(), SourceCopy.Height());
    // A source without a whole row or column of cells at any density: the sizing has
    // said so.
    if (CellsAcross < 1 || CellsDown < 1) {
        AbortRequested = false;
        return;
    }
    // From here on every step reads the options the run lays out with (the sizing may
    // have set the density back), whatever changes the controls during its pauses.
    options = Options();
    const HeldOptions held(*this, options);
    // A run's files and log, a refused run's log too, go where its options say.
    if (PreviewMode == 0 && options.differentSaveLocation)
        ResultFolder = options.saveLocation;
    // The size says how many parts the run needs: one it cannot make is refused before
    // it changes anything.
    if (const std::string refused = PlanSplit(); !refused.empty()) {
        LogRefusedRun(refused);
        AbortRequested = false;
        return;
    }
    if (options.saveVideo)
        PrepareVideoFolder();
    if (PreviewMode == 0)
        SavedPrintFiles.clear();
    RunLog.push_back("Source picture: " + SourceFileName);
    LogMosaicParameters();
    host_.SetLabel(Control::CreateCaption, "Cancel !");
    host_.SetGlyph(Control::Create, "Cancel");
    host_.SetGlyph(Control::MatchProbe, "Match");
    host_.SetTitle(StepTitle(1));

    RunStartTime = Milliseconds();
    RunClock clock{*RunStartTime, 0};
    if (PreviewMode == 0) {
        host_.SetStatus(" Applying filters...");
        PumpMessages();
        // The replay always starts from the unfiltered picture.
        SourceBitmap = SourceCopy;
        PreProcesFiltering();
    }
    RunLog.push_back("Start process: " + ClockText());
    const bool analysed = AnalyseLibraryFor(options);
    clock.step = Milliseconds();
    clock.analysis = analysed ? clock.step - clock.start : 0;
    host_.SetTitle(StepTitle(2));
    RunLog.push_back("Library analysed in " + SecondsText(clock.step - clock.start) + " seconds");

    RunOutcome outcome;
    {
        // However the parts end, finished, stopped or out of memory, the last part is
        // the current one before the run is closed.
        const PartsEnd partsEnd(*this);
        const int pitch = ResultWidth / CellsAcross;
        if (PartCount > 1) {
            // The parts' results (and, with blending, their strips of the scaled
            // source) fit the memory of the widest part's, so that a wider later part
            // never holds two of them at once.
            const std::size_t widest =
                Bitmap24::StrideFor(pitch * WidestPartColumns(CellsAcross, PartCount)) *
                std::size_t(ResultHeight);
            ResultBitmap.Reserve(widest);
            ScaledSource = Bitmap24();
            if (BlendsSource(options))
                ScaledSource.Reserve(widest);
            if (!options.autosave && PreviewMode == 0)
                RunLog.push_back("Autosave is off, but the parts of a split run are saved all "
                                 "the same: they cannot be kept for a later save");
        }
        // The blending picture's blur spans the whole result: a split run makes it once,
        // with the first part that blends, and every part takes its own columns.
        if (PartCount > 1) {
            std::vector<ResultWindow> parts;
            for (int part = 1; part <= PartCount; ++part)
                parts.push_back(PartWindow(SplitPartColumns(CellsAcross, PartCount, part), pitch,
                                           ResultWidth, ResultHeight));
            runBlur_ = std::make_unique<BlurStrips>(std::move(parts));
        }
        // A run cut short starts no further part.
        for (CurrentPart = 1; CurrentPart <= PartCount && !AbortRequested && !outcome.failed;
             ++CurrentPart)
            BuildPart(options,
                      PartWindow(SplitPartColumns(CellsAcross, PartCount, CurrentPart), pitch,
                                 ResultWidth, ResultHeight),
                      clock, outcome);
        FinishPendingSave(outcome);
        ScaledSource = Bitmap24();
        runBlur_.reset();
    }
    FinishPrint(outcome);
    // A run cut short, or whose print could not be saved whole, is no result: the post
    // stage keeps the one it holds, and the blurred copy the run made is of no use to it.
    if (outcome.lastPart && !outcome.failed && !AbortRequested) {
        // The run began with no blurred copy: one it holds now is of the source under
        // its last part, which the post stage's re-blend blends again.
        const bool blurKept = BlendBlurReady;
        TakePostResult(ResultBitmap, std::move(*outcome.lastPart), ResultDotsPerInch);
        BlendBlurReady = blurKept;
    } else {
        BlendBlurReady = false;
    }
    CloseRun(clock, outcome);
}

// A result larger than the split limit is made in vertical parts, each saved as its
// own file.
std::string Engine::PlanSplit()
{
    const int byLimit = PartsBySplitLimit();
    const int parts = PlannedParts();
    if (parts == 1)
        return {};
    const char* advice =
        ".\r\nPlease choose a smaller print size or density, or a larger split limit.";
    std::string refused;
    if (parts > EngineLimits::kSplitParts && byLimit > EngineLimits::kSplitParts) {
        refused = "The photo mosaic would need more than 48 parts";
        host_.Warning(refused + advice);
    } else if (parts > EngineLimits::kSplitParts) {
        refused = "There is not enough memory for this photo mosaic, even in 48 parts";
        host_.Warning(refused + ".\r\nPlease choose a smaller print size or density.");
    } else if (parts > CellsAcross) {
        // Every part needs at least one column of cells.
        refused = "The photo mosaic would need " + std::to_string(parts) +
                  " parts, more than its " + std::to_string(CellsAcross) + " columns of cells";
        host_.Warning(refused + advice);
    } else {
        PartCount = parts;
    }
    return refused;
}

void Engine::LogRefusedRun(const std::string& reason)
{
    RunLog.push_back("Source picture: " + SourceFileName);
    LogMosaicParameters();
    RunLog.push_back("------------ Mosaic creation refused: " + reason + " ------------");
    if (PreviewMode == 0)
        SaveRunLogBesideResult(LogBaseName);
}
