// SPDX-License-Identifier: GPL-3.0-or-later
// One part of a run: its strip of the source, the query, the cells, the blend, and the
// output (text, logo, thumbnail, result file).
#include "Engine.h"
#include "run/RunTime.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "common/PictureFilters.h"
#include "run/RunLogFile.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <future>

void Engine::BuildPart(const MosaicOptions& options, int cellsPerPart, RunClock& clock,
                       RunOutcome& outcome)
{
    const int n = CurrentPart;
    if (PartCount > 1) {
        if (!LoadAnyFile(StripFile(n), SourceBitmap).Loaded()) {
            host_.Warning("The part " + StripFile(n) + " cannot be read.");
            outcome.failed = true;
        }
        RunLog.push_back("---- Calculating part " + std::to_string(n) + " ----");
        CellsAcross = n == 1 ? cellsPerPart : cellsPerPart + 1;
        ResultWidth = CellWidth * CellsAcross;
        if (options.patternOn)
            ResultWidth =
                TruncToInt(std::exp(options.patternGauge * -0.22) * 2.0 * CellWidth * CellsAcross);
    }
    ScaledSource.SetSize(ResultWidth, ResultHeight);
    if (options.randomBuild)
        RandomBuild();
    StretchDraw(ScaledSource, SourceBitmap);

    const auto going = [&] { return !AbortRequested && !outcome.failed; };
    if (going()) {
        if (options.pixelComparison)
            QueryDatabase();
        else
            QueryLibrary();
    }
    // The previous part's save ran meanwhile; a failed one ends the run as before.
    FinishPendingSave(outcome);
    if (going())
        outcome.matchTotal += MatchSum;
    RunLog.push_back("Library queried in " + SecondsText(NowMs() - clock.step) + " seconds");
    clock.step = NowMs();
    host_.SetTitle("[Step 3/5] Quorvex");

    PrepareSeamAndCanvas(options);
    // A mask, overlay or background that cannot be read fails the run: a mosaic drawn
    // without it must not replace the result saved before.
    if (going() && !GenerateMosaic())
        outcome.failed = true;
    RunLog.push_back("Mosaic generated in " + SecondsText(NowMs() - clock.step) + " seconds");
    clock.step = NowMs();
    host_.SetTitle("[Step 4/5] Quorvex");

    if (going())
        BlendMosaic(ScaledSource, ResultBitmap);
    RunLog.push_back("Post-processing in " + SecondsText(NowMs() - clock.step) + " seconds");
    clock.step = NowMs();
    host_.SetTitle("[Step 5/5] Quorvex");

    if (going())
        OutputPart(options, outcome);

    // Undo seam, canvas and blending for whatever comes after the run; a later part
    // scales its own strip.
    if (CurrentPart == PartCount) {
        ScaledSource.SetSize(ResultWidth, ResultHeight);
        StretchDraw(ScaledSource, SourceBitmap);
    }
    if (PartCount > 1)
        DeleteFile(StripFile(n));
}

Rgb8 Engine::RunCanvasColor(const MosaicOptions& options) const
{
    return options.coloredCanvas ? CanvasColor : Rgb8{255, 255, 255};
}

// The left edge of a later part repeats the previous part's last cells, so that the
// parts join without a seam; a coloured canvas covers the rest.
void Engine::PrepareSeamAndCanvas(const MosaicOptions& options)
{
    const std::size_t mask = std::size_t(std::clamp(options.alphaMaskIndex, 0, 99));
    const float f1 = MaskFactorTables.alphaMask[0][mask];
    const float f4 = MaskFactorTables.alphaMask[3][mask];
    const int e = TruncToInt(CellWidth * double(f1));
    if (CurrentPart > 1 && e > 0) {
        const int right = ResultBitmap.Width() - e;
        CopyRect(ScaledSource, 0, 0, ResultBitmap,
                 {right - 2 * e, 0, right, ResultBitmap.Height()});
    }
    if (options.coloredCanvas || f4 == 1.0f) {
        const int from = CurrentPart > 1 ? TruncToInt(2.0 * f1 * CellWidth) : 0;
        FillRect(ScaledSource, {from, 0, ScaledSource.Width(), ScaledSource.Height()},
                 RunCanvasColor(options));
    }
}

void Engine::OutputPart(const MosaicOptions& options, RunOutcome& outcome)
{
    host_.SetStatus(" Saving results...");
    host_.SetLabelColour(Control::Gauge, EngineHost::TextColour::Grey);
    host_.PumpMessages();
    if (options.printTextOn && PartCount == 1) {
        const int margin = 4 * LastPrintedFontSize;
        DrawText(ResultBitmap, margin, ResultHeight - margin, options.printText, ResultTextFont);
        LastPrintedFontSize = ResultTextFont.pointSize;
    }
    if (options.printLogoOn && !LogoPicture.IsEmpty())
        CopyRect(ResultBitmap, ResultWidth - 60, ResultHeight - 60, LogoPicture,
                 LogoPicture.Bounds());
    ShowResultThumbnail();
    // The viewer holds whole results only: the hand says a click shows it there.
    if (PartCount == 1)
        host_.ShowPicture(Control::ViewerPicture, ResultBitmap);
    host_.SetCursor(Control::ResultThumbnail,
                    PartCount == 1 ? EngineHost::Cursor::HandPoint : EngineHost::Cursor::Arrow);
    if (PreviewMode != 0)
        return;

    // The saved picture and the post stage's copy are the last part's (earlier parts
    // would only be copied to be overwritten). They are made on another core while the
    // result is encoded; nothing reads them until the run ends.
    const bool lastPart = CurrentPart == PartCount;
    Bitmap24 savedCopy, postCopy;
    QFuture<void> copies;
    if (lastPart)
        copies = QtConcurrent::run([&] {
            savedCopy = ResultBitmap;
            postCopy = ResultBitmap;
        });
    SaveResultFile(options, outcome);
    if (lastPart) {
        copies.waitForFinished();
        ResultJpeg = std::move(savedCopy);
        PostResult = std::move(postCopy);
    }
}

void Engine::SaveResultFile(const MosaicOptions& options, RunOutcome& outcome)
{
    SourceFileName = options.sourceFile;
    if (options.differentSaveLocation)
        ResultFolder = options.saveLocation;
    if (!ResultFolder.empty() && !DirectoryExists(ResultFolder)) {
        if (ForceDirectories(ResultFolder))
            host_.Information("Directory does not exist.\r\nA new directory has been created.");
    }
    host_.SetEnabled(Control::PostFilters, true);
    host_.SetEnabled(Control::PostActions, true);
    ResultFileName = ResultFilePath(options.saveAsJpg ? ".jpg" : ".bmp");
    ResultJpegQuality = options.jpgQuality;
    if (!options.autosave)
        return;
    SaveResult result;
    if (options.saveAsJpg && CurrentPart < PartCount) {
        SaveJpegMeanwhile();
        return;
    }
    if (options.saveAsJpg) {
        JpegProgressActive = true;
        host_.SetStatus(" Compressing jpg...");
        result.error =
            SaveJpeg(ResultBitmap, ResultFileName, ResultJpegQuality, [this](int percent) {
                if (JpegProgressActive) {
                    host_.SetGaugeWidth(TruncToInt(GaugeFullWidth / 100.0 * percent));
                    host_.PumpMessages();
                }
                // A click on the start button meanwhile cancels the save.
                return !AbortRequested;
            });
        JpegProgressActive = false;
    } else {
        host_.SetStatus(" Saving bmp...");
        result.error = SaveBmp(ResultBitmap, ResultFileName);
    }
    result.cancelled = AbortRequested;
    RecordSave(result, ResultFileName, RunLog.size(), outcome);
}

// The save takes ResultBitmap with it and hands it back when it is done: nothing reads
// it before the next part waits for the save, which comes before its seam is drawn.
void Engine::SaveJpegMeanwhile()
{
    host_.SetStatus(" Compressing jpg...");
    auto save = [this, picture = std::move(ResultBitmap), fileName = ResultFileName,
                 quality = ResultJpegQuality]() mutable {
        SaveResult result;
        result.error = SaveJpeg(picture, fileName, quality, [&](int) {
            result.cancelled = AbortRequested;
            return !result.cancelled;
        });
        result.picture = std::move(picture);
        return result;
    };
    pendingSave_ =
        PendingSave{ResultFileName, RunLog.size(), std::async(std::launch::async, std::move(save))};
}

void Engine::FinishPendingSave(RunOutcome& outcome)
{
    if (!pendingSave_)
        return;
    PendingSave pending = std::move(*pendingSave_);
    pendingSave_.reset();
    SaveResult result = pending.done.get();
    ResultBitmap = std::move(result.picture);
    RecordSave(result, pending.fileName, pending.logAt, outcome);
}

void Engine::RecordSave(const SaveResult& result, const std::string& fileName, std::size_t logAt,
                        RunOutcome& outcome)
{
    if (result.cancelled) {
        RunLog.insert(logAt, "Saving aborted: " + fileName + " was not written");
        return;
    }
    if (!result.error.empty()) {
        host_.Warning(result.error);
        RunLog.insert(logAt, "ERR: " + result.error);
        outcome.failed = true;
        return;
    }
    outcome.saved = true;
}

// "<source name> (Result).jpg", or "(Result n)" for part n of a split run.
std::string Engine::ResultFilePath(const std::string& extension) const
{
    std::string base = ExtractFileName(SourceFileName);
    base = base.substr(0, base.size() >= 4 ? base.size() - 4 : 0);
    const std::string suffix =
        PartCount > 1 ? " (Result " + std::to_string(CurrentPart) + ")" : " (Result)";
    return FileInFolder(ResultFolder, base + suffix + extension);
}

void Engine::ShowResultThumbnail()
{
    const int partWidth = std::max(PreviewBoxWidth / PartCount, 1);
    ResultThumbnail = Bitmap24(partWidth, std::max(PreviewBoxHeight, 1));
    ResizeNearest(ResultBitmap, ResultThumbnail);
    // Every run starts the thumbnail afresh, a preview too: the earlier result is no
    // longer the one the viewer shows.
    if (CurrentPart == 1)
        ThumbnailSheet =
            Bitmap24(std::max(PreviewBoxWidth, 1), std::max(PreviewBoxHeight, 1), kButtonFace);
    if (PreviewMode != 0) {
        host_.ShowPicture(Control::ResultThumbnail, ThumbnailSheet);
        host_.ShowPicture(Control::ZoomPreview, ResultThumbnail);
        return;
    }
    CopyRect(ThumbnailSheet, (CurrentPart - 1) * partWidth, 0, ResultThumbnail,
             ResultThumbnail.Bounds());
    host_.ShowPicture(Control::ResultThumbnail, ThumbnailSheet);
}
