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
#include "matching/PatchSampling.h"
#include "run/PrintedText.h"
#include "run/RunLogFile.h"
#include "run/SplitParts.h"

#include <algorithm>
#include <cmath>
#include <future>

void Engine::BuildPart(const MosaicOptions& options, const ResultWindow& window, RunClock& clock,
                       RunOutcome& outcome)
{
    if (PartCount > 1)
        RunLog.push_back("---- Calculating part " + std::to_string(CurrentPart) + " ----");
    const auto going = [&] { return !AbortRequested && !outcome.failed; };
    // The whole grid is matched with the first part, as in a run of one part: every
    // part then draws the run's cells that reach into it, whichever columns they belong
    // to, with the pictures and colours that run gives them.
    if (CurrentPart == 1) {
        if (options.randomBuild)
            RandomBuild();
        if (going()) {
            if (options.pixelComparison)
                QueryDatabase();
            else
                QueryLibrary();
        }
        if (going())
            outcome.matchTotal = MatchSum;
    }
    // The previous part's save ran meanwhile; a failed one ends the run as before.
    const std::int64_t waitFrom = Milliseconds();
    FinishPendingSave(outcome);
    clock.earlierSaves += Milliseconds() - waitFrom;
    // A step cut short is not logged as if it had been made.
    const auto stepDone = [&](const char* step) {
        if (going())
            RunLog.push_back(step + SecondsText(Milliseconds() - clock.step) + " seconds");
        clock.step = Milliseconds();
    };
    stepDone("Library queried in ");
    host_.SetTitle("[Step 3/5] Quorvex");

    // A mask, overlay or background that cannot be read fails the run: a mosaic drawn
    // without it must not replace the result saved before.
    if (going() && !GenerateMosaic(window))
        outcome.failed = true;
    stepDone("Mosaic generated in ");
    host_.SetTitle("[Step 4/5] Quorvex");

    if (going() && BlendsSource(options)) {
        // The blend's time, without a blur made meanwhile, which is measured apart.
        const std::int64_t blendFrom = Milliseconds(), blurBefore = blurMilliseconds_;
        DrawRunCanvas(ScaledSource, options, window);
        // A blur the disk could not keep fails the run, as a failed save does.
        const std::string error = BlendInWindow(ScaledSource, ResultBitmap, PartGeometryOf(window),
                                                RunCanvasIsFlat(options));
        clock.blending += Milliseconds() - blendFrom - (blurMilliseconds_ - blurBefore);
        if (!error.empty()) {
            host_.Warning(error);
            outcome.failed = true;
        }
    }
    stepDone("Post-processing in ");
    host_.SetTitle("[Step 5/5] Quorvex");

    if (going()) {
        const std::int64_t outputFrom = Milliseconds();
        OutputPart(options, window, outcome);
        if (CurrentPart < PartCount)
            clock.earlierSaves += Milliseconds() - outputFrom;
        if (CurrentPart == PartCount && PreviewMode == 0 && going())
            outcome.lastPart = PartGeometryOf(window);
    }
}

PartGeometry Engine::PartGeometryOf(const ResultWindow& window) const
{
    return {.window = window,
            .cellsAcross = CellsAcross,
            .cellsDown = CellsDown,
            .source = SourceBitmap};
}

void Engine::DrawScaledSource(Bitmap24& picture, const ResultWindow& window) const
{
    StretchDraw(picture, window.WholeOnPicture(), SourceBitmap, SourceBitmap.Bounds());
}

StretchedPatchReader Engine::ScaledSourceReader() const
{
    return {SourceBitmap, ResultWidth, ResultHeight, {0, 0, ResultWidth, ResultHeight}};
}

Rgb8 Engine::RunCanvasColor(const MosaicOptions& options) const
{
    return options.coloredCanvas ? CanvasColor : Rgb8{255, 255, 255};
}

bool Engine::RunCanvasIsFlat(const MosaicOptions& options) const
{
    const std::size_t mask = std::size_t(std::clamp(options.alphaMaskIndex, 0, 99));
    return options.coloredCanvas || MaskFactorTables.alphaMask[3][mask] == 1.0f;
}

void Engine::DrawRunCanvas(Bitmap24& picture, const MosaicOptions& options,
                           const ResultWindow& window)
{
    picture.SetSize(window.width, window.height);
    if (RunCanvasIsFlat(options))
        FillRect(picture, picture.Bounds(), RunCanvasColor(options));
    else
        DrawScaledSource(picture, window);
}

void Engine::OutputPart(const MosaicOptions& options, const ResultWindow& window,
                        RunOutcome& outcome)
{
    host_.SetStatus(" Saving results...");
    host_.SetLabelColour(Control::Gauge, EngineHost::TextColour::Grey);
    PumpMessages();
    // Text and logo lie where they lie on a result of one part: each part shows what
    // falls on its own columns, so the parts show them once between them.
    if (options.printTextOn) {
        FontSpec font = ResultTextFont;
        if (!ResultTextSizeChosen)
            font.pointSize = ResultTextPointSize(window.wholeWidth);
        if (const auto text =
                PlacePrintedText(options.printText, font, window.wholeWidth, window.height))
            DrawText(ResultBitmap, text->x - window.left, text->y, options.printText, text->font);
        else if (CurrentPart == 1)
            RunLog.push_back("ERR: The text to print does not fit on the result: left out");
    }
    if (options.printLogoOn && !LogoPicture.IsEmpty()) {
        const PixelRect logo = PlaceLogo(LogoPicture.Width(), LogoPicture.Height(),
                                         window.wholeWidth, window.height);
        StretchDraw(ResultBitmap,
                    {logo.left - window.left, logo.top, logo.right - window.left, logo.bottom},
                    LogoPicture, LogoPicture.Bounds());
    }
    ShowResultThumbnail();
    // The viewer holds whole results only: the hand says a click shows it there. A
    // split result is in its files alone, so the viewer lets the earlier result go
    // rather than show or save it as this one.
    if (PartCount > 1 && CurrentPart == 1)
        HoldForViewer(Bitmap24(), {});
    host_.SetCursor(Control::ResultThumbnail,
                    PartCount == 1 ? EngineHost::Cursor::HandPoint : EngineHost::Cursor::Arrow);
    if (PreviewMode != 0) {
        if (PartCount == 1)
            HoldForViewer(ResultBitmap, ResultBaseName() + " (Preview)");
        return;
    }

    SaveResultFile(options, outcome);
    // It shares the result's pixels until one of them changes.
    if (PartCount == 1)
        HoldForViewer(ResultBitmap, ChangeFileExt(ExtractFileName(ResultFileName), ""));
}

void Engine::HoldForViewer(const Bitmap24& picture, std::string name)
{
    ResultJpeg = picture;
    ResultJpegName = std::move(name);
    host_.ShowPicture(Control::ViewerPicture, ResultJpeg);
}

void Engine::SaveResultFile(const MosaicOptions& options, RunOutcome& outcome)
{
    if (!ResultFolder.empty() && !DirectoryExists(ResultFolder)) {
        if (ForceDirectories(ResultFolder))
            host_.Information("Directory does not exist.\r\nA new directory has been created.");
    }
    host_.SetEnabled(Control::PostFilters, true);
    host_.SetEnabled(Control::PostActions, true);
    ResultFileName = ResultFilePath(options.saveAsJpg ? ".jpg" : ".bmp");
    ResultJpegQuality = options.jpgQuality;
    ResultDotsPerInch = PrintDensity(options);
    // A split result cannot be kept for a later save: its parts are saved in any case.
    if (!options.autosave && PartCount == 1)
        return;
    SaveResult result;
    // A click on the start button before the save began (during the pump above)
    // cancels it; nothing is written.
    if (AbortRequested) {
        result.cancelled = true;
        RecordSave(result, ResultFileName, {}, RunLog.size(), outcome);
        return;
    }
    if (CurrentPart == 1 && !BeginPrint(outcome))
        return;
    // Every file is written into the print's work folder until the whole print is saved.
    const std::string writeTo = PartWritePath(outcome);
    if (options.saveAsJpg && CurrentPart < PartCount) {
        SaveJpegMeanwhile(writeTo);
        return;
    }
    if (options.saveAsJpg) {
        JpegProgressActive = true;
        host_.SetStatus(" Compressing jpg...");
        result.error = SaveJpeg(
            ResultBitmap, writeTo, ResultJpegQuality,
            [&](int percent) {
                if (JpegProgressActive) {
                    host_.SetGaugeWidth(TruncToInt(GaugeFullWidth / 100.0 * percent));
                    PumpMessages();
                }
                // A click on the start button meanwhile cancels the save.
                result.cancelled = AbortRequested;
                return !result.cancelled;
            },
            ResultDotsPerInch);
        JpegProgressActive = false;
    } else {
        host_.SetStatus(" Saving bmp...");
        result.error = SaveBmp(ResultBitmap, writeTo, ResultDotsPerInch);
    }
    RecordSave(result, ResultFileName, writeTo, RunLog.size(), outcome);
}

// The save takes ResultBitmap with it and hands it back when it is done: nothing reads
// it before the next part waits for the save, which comes before that part draws. The
// part is complete: a click on the start button meanwhile stops the run, not this save.
void Engine::SaveJpegMeanwhile(const std::string& writeTo)
{
    host_.SetStatus(" Compressing jpg...");
    auto save = [picture = std::move(ResultBitmap), fileName = writeTo,
                 quality = ResultJpegQuality, dpi = ResultDotsPerInch]() mutable {
        SaveResult result;
        result.error = SaveJpeg(picture, fileName, quality, {}, dpi);
        result.picture = std::move(picture);
        return result;
    };
    pendingSave_ = PendingSave{ResultFileName, writeTo, RunLog.size(),
                               std::async(std::launch::async, std::move(save))};
}

void Engine::FinishPendingSave(RunOutcome& outcome)
{
    if (!pendingSave_)
        return;
    PendingSave pending = std::move(*pendingSave_);
    pendingSave_.reset();
    SaveResult result = pending.done.get();
    ResultBitmap = std::move(result.picture);
    RecordSave(result, pending.fileName, pending.writeTo, pending.logAt, outcome);
}

void Engine::RecordSave(const SaveResult& result, const std::string& fileName,
                        const std::string& writeTo, std::size_t logAt, RunOutcome& outcome)
{
    if (result.cancelled) {
        RunLog.insert(logAt, "Saving aborted: " + fileName + " was not written");
        return;
    }
    if (!result.error.empty()) {
        // The user knows the file by the name it was to have.
        std::string error = result.error;
        if (const std::size_t at = writeTo.empty() ? std::string::npos : error.find(writeTo);
            at != std::string::npos)
            error.replace(at, writeTo.size(), fileName);
        host_.Warning(error);
        RunLog.insert(logAt, "ERR: " + error);
        outcome.failed = true;
        return;
    }
    outcome.saved = true;
    outcome.files.push_back(fileName);
}

std::string Engine::ResultBaseName() const
{
    const std::string name = ExtractFileName(SourceFileName);
    return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
}

// "<source name> (Result).jpg", or "(Result n)" for part n of a split run.
std::string Engine::ResultFilePath(const std::string& extension) const
{
    const std::string suffix =
        PartCount > 1 ? " (Result " + std::to_string(CurrentPart) + ")" : " (Result)";
    return FileInFolder(ResultFolder, ResultBaseName() + suffix + extension);
}

void Engine::ShowResultThumbnail()
{
    // A preview shows its result in a box of its own.
    const int boxWidth = PreviewMode == 1 ? kPreviewThumbnailSide : PreviewBoxWidth;
    const int boxHeight = PreviewMode == 1 ? kPreviewThumbnailSide : PreviewBoxHeight;
    const int partWidth = std::max(boxWidth / PartCount, 1);
    ResultThumbnail = Bitmap24(partWidth, std::max(boxHeight, 1));
    ResizeNearest(ResultBitmap, ResultThumbnail);
    // Every run starts the thumbnail afresh, a preview too: the earlier result is no
    // longer the one the viewer shows.
    if (CurrentPart == 1)
        ThumbnailSheet = Bitmap24(std::max(boxWidth, 1), std::max(boxHeight, 1), kButtonFace);
    if (PreviewMode != 0) {
        host_.ShowPicture(Control::ResultThumbnail, ThumbnailSheet);
        host_.ShowPicture(Control::ZoomPreview, ResultThumbnail);
        return;
    }
    CopyRect(ThumbnailSheet, (CurrentPart - 1) * partWidth, 0, ResultThumbnail,
             ResultThumbnail.Bounds());
    host_.ShowPicture(Control::ResultThumbnail, ThumbnailSheet);
}
