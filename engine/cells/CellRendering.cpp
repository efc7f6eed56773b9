// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the cells of a run or split part: the preparation that is done once per part
// (enlarged cell, masks, overlay, shadow, random mask rotations) and the cell loop.
#include "cells/CellRendering.h"

#include "Canvas.h"
#include "Engine.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "PoolWork.h"
#include "Random.h"
#include "cells/CellEffects.h"
#include "common/PictureFilters.h"
#include "library/LibraryPictures.h"

#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kVideoWidths[] = {240, 320, 480, 600, 800, 1024};
constexpr int kVideoHeights[] = {160, 240, 320, 480, 600, 768};
// Frames are previews of the build, not results: a fixed, modest quality of their own.
constexpr int kVideoFrameQuality = 50;
constexpr int kShadowEffect = 4;
// Pictures decoded at a time before drawing, between two pumps of the window.
constexpr std::size_t kFitBatch = 64;

// Margin per side for an enlargement factor; the enlarged side never passes the
// largest cell side the engine handles.
int Margin(int side, float factor)
{
    const int margin = TruncToInt(side * (double(factor) - 1));
    return std::clamp(margin, 0, (EngineLimits::kCellSideMax - side) / 2);
}

Bitmap24 StretchedCopy(const Bitmap24& source, int width, int height)
{
    Bitmap24 copy(width, height);
    StretchDraw(copy, source);
    return copy;
}

std::string VideoFrameName(const std::string& folder, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "Video_%4.4d.jpg", number);
    return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name;
}

} // namespace

// Loads the alpha mask and overlay at the enlarged cell size and makes the pictures
// derived from them. Returns the file of a chosen mask or overlay that cannot be read,
// empty when both are ready.
std::string Engine::PrepareCellRendering(const MosaicOptions& options, CellRenderContext& context)
{
    context.cellWidth0 = CellWidth;
    context.cellHeight0 = CellHeight;
    context.hasMask = options.alphaMaskIndex > 0;
    context.hasOverlay = options.overlayIndex > 0;
    const auto maskFactor = [&](int table, int index) {
        return MaskFactorTables
            .alphaMask[std::size_t(table)][std::size_t(std::clamp(index, 0, 99))];
    };
    float enlargement = 1;
    if (context.hasMask)
        enlargement = maskFactor(0, options.alphaMaskIndex);
    if (context.hasOverlay)
        enlargement =
            MaskFactorTables.overlay[0][std::size_t(std::clamp(options.overlayIndex, 0, 99))];
    if (context.hasMask || context.hasOverlay) {
        context.marginX = Margin(CellWidth, enlargement);
        context.marginY = Margin(CellHeight, enlargement);
    }
    context.cellWidth = CellWidth + 2 * context.marginX;
    context.cellHeight = CellHeight + 2 * context.marginY;
    context.backgroundCell = Bitmap24(context.cellWidth, context.cellHeight);

    if (context.hasMask) {
        context.maskCell = LoadAlphaMask(options, context.cellWidth, context.cellHeight);
        if (context.maskCell.IsEmpty())
            return MasksFolder + options.alphaMaskName + ".bmp";
        context.alternateFactor = maskFactor(2, options.alphaMaskIndex);
        // The turned mask of a cell that is not square is fitted back to the cell.
        Bitmap24 turned;
        if (context.alternateFactor < 0)
            RotateLeft90(context.maskCell, turned);
        else if (context.alternateFactor > 0)
            RotateRight90(context.maskCell, turned);
        if (!turned.IsEmpty())
            context.alternateMask = StretchedCopy(turned, context.cellWidth, context.cellHeight);
        const int shadowWidth = TruncToInt(context.cellWidth * 1.8);
        const int shadowHeight = TruncToInt(context.cellHeight * 1.8);
        context.shadowPicture = Bitmap24(shadowWidth, shadowHeight, Rgb8{255, 255, 255});
        context.shadowWork = Bitmap24(shadowWidth, shadowHeight);
        context.shadowMarginX = TruncToInt((shadowWidth - context.cellWidth) / 2.0);
        context.shadowMarginY = TruncToInt((shadowHeight - context.cellHeight) / 2.0);
    }
    if (context.hasOverlay) {
        const std::string overlay = MasksFolder + options.overlayName + ".bmp";
        if (!LoadAnyFile(overlay, MaskBitmap).Loaded() || MaskBitmap.IsEmpty())
            return overlay;
        context.overlayCell = StretchedCopy(MaskBitmap, context.cellWidth, context.cellHeight);
        context.overlayThreshold =
            MaskFactorTables.overlay[1][std::size_t(std::clamp(options.overlayIndex, 0, 99))];
    }
    context.alternateParity = AlternateParity;
    context.colorizing = options.colorizeCells || options.colorize;
    context.colorizeWeight =
        options.colorize ? 0 : 100 - std::clamp(IntegerOr(options.colorizeAmount, 25), 0, 100);
    return {};
}

// A table of 10 x 10 masks: ten angles between the two limits, ten sizes down to the
// smallest scale, each centred on black.
static void BuildRotatedMasks(const MosaicOptions& options, CellRenderContext& context)
{
    const int first = IntegerOr(options.rotateFrom, -30);
    const int last = IntegerOr(options.rotateTo, 30);
    const int smallest = IntegerOr(options.rotateMinScale, 50);
    const Bitmap24& mask = context.maskCell;
    for (int s = 0; s < 10; ++s) {
        const double scale = ((smallest - 100) / 9.0 * s + 100) / 100;
        const int w = std::max(TruncToInt(mask.Width() * scale), 1);
        const int h = std::max(TruncToInt(mask.Height() * scale), 1);
        for (int a = 0; a < 10; ++a) {
            Bitmap24 turned(mask.Width(), mask.Height(), Rgb8{0, 0, 0});
            RotateBilinear(mask, turned, float(first + (last - first) * a / 9.0));
            Bitmap24 shrunk = StretchedCopy(turned, w, h);
            Bitmap24& entry = context.rotatedMasks[std::size_t(s)][std::size_t(a)];
            entry = Bitmap24(mask.Width(), mask.Height(), Rgb8{0, 0, 0});
            CopyRect(entry, TruncToInt((mask.Width() - w) / 2.0),
                     TruncToInt((mask.Height() - h) / 2.0), shrunk, shrunk.Bounds());
        }
    }
    context.rotateMasks = true;
}

// Decodes and fits, on all cores, the pictures of the cells that reach into the window
// that the analysis did not keep at this size, a batch at a time with the window pumped
// in between. Pictures that cannot be read are left to the cell loop, which reports them.
void Engine::FitPartPictures(CellRenderContext& context, const ResultWindow& window)
{
    const int n = LibrarySize();
    std::vector<bool> wanted(std::size_t(n) + 1, false);
    std::vector<std::string> paths;
    std::vector<int> positions;
    for (int column = 1; column <= CellsAcross; ++column) {
        for (int row = 1; row <= CellsDown; ++row) {
            const int i = CellGrid[GridIndex(kLibraryNumber, column, row)];
            if (i < 1 || i > n || wanted[std::size_t(i)] ||
                !context.Reaches(window, CellOriginX[std::size_t((column - 1) * CellsDown + row)]))
                continue;
            wanted[std::size_t(i)] = true;
            const std::string& path = CellFileNames[std::size_t(i)];
            if (!FittedLibraryPictures.Find(i, path, context.cellWidth, context.cellHeight)) {
                paths.push_back(path);
                positions.push_back(i);
            }
        }
    }
    const PictureFitting fitting{context.cellWidth, context.cellHeight, false, true};
    context.fittedPictures.resize(std::size_t(EngineLimits::kLibraryPictures) + 1);
    for (std::size_t first = 0; first < paths.size(); first += kFitBatch) {
        const std::size_t count = std::min(kFitBatch, paths.size() - first);
        std::vector<PreparedPicture> batch =
            PreparePictures(std::span<const std::string>(&paths[first], count), fitting);
        for (std::size_t j = 0; j < count; ++j) {
            Bitmap24& picture = batch[j].picture;
            const std::size_t bytes = picture.Stride() * std::size_t(picture.Height());
            if (batch[j].state != PreparedPicture::State::Ready ||
                context.fittedBytes + bytes > CellRenderContext::kFittedCacheBytes)
                continue;
            context.fittedBytes += bytes;
            context.fittedPictures[std::size_t(positions[first + j])] = std::move(picture);
        }
        PumpMessages();
        if (AbortRequested)
            return;
    }
}

// The parts of a split run share the run's checkerboard; the next run takes it on from
// the parity of the last column's first cell, once the part that holds it reaches it.
void Engine::CarryParityFromLastColumn(const ResultWindow& window)
{
    if (window.ReachesRightEdge())
        AlternateParity = (1 + CellsAcross) % 2;
}

// The cells one by one, column by column from the top, each drawn one followed by its
// video frame and a look at the window. Every cell takes its random mask, drawn or not,
// so that a cell has the same one in every part that draws it.
void Engine::RenderCellsInTurn(const MosaicOptions& options, CellRenderContext& context,
                               const ResultWindow& window, Bitmap24& videoFrame)
{
    const int cells = CellsAcross * CellsDown;
    int counter = 0;
    for (int column = 1; column <= CellsAcross && !AbortRequested; ++column) {
        for (int row = 1; row <= CellsDown; ++row) {
            ++counter;
            if (AbortRequested)
                break;
            if (context.rotateMasks)
                context.maskCell =
                    context.rotatedMasks[std::size_t(Random(10))][std::size_t(Random(10))];
            const bool drawn =
                RenderCell(options, context, window, column, row, counter, CellBitmap);
            if (column == CellsAcross && row == 1)
                CarryParityFromLastColumn(window);
            if (!drawn)
                continue;
            if (options.saveVideo) {
                StretchDraw(videoFrame, ResultBitmap);
                if (const std::string error =
                        SaveJpeg(videoFrame, VideoFrameName(VideoFolder, ++VideoFrameNumber),
                                 kVideoFrameQuality);
                    !error.empty())
                    RunLog.push_back("ERR: " + error);
            }
            if (counter % 10 == 0)
                Gauge().Set(counter, cells);
            host_.SetProgressBar(Control::ReplacementProgress, counter, cells);
            PumpMessages();
        }
    }
}

// Columns whose cells do not reach into one another are drawn side by side on the
// pool, a band of them between two looks at the window. Within a column the cells are
// drawn from the top, as one by one.
void Engine::RenderColumnBands(const MosaicOptions& options, CellRenderContext& context,
                               const ResultWindow& window)
{
    const int cells = CellsAcross * CellsDown;
    const int band = 2 * std::max(QThreadPool::globalInstance()->maxThreadCount(), 1);
    ResultBitmap.Detach(); // its rows are written from the pool
    for (int first = 1; first <= CellsAcross && !AbortRequested; first += band) {
        const int last = std::min(first + band - 1, CellsAcross);
        ForEachOnPool(last - first + 1, [&](int i) {
            const int column = first + i;
            Bitmap24 cell;
            for (int row = 1; row <= CellsDown; ++row)
                RenderCell(options, context, window, column, row, (column - 1) * CellsDown + row,
                           cell);
        });
        if (last == CellsAcross)
            CarryParityFromLastColumn(window);
        Gauge().Set(last * CellsDown, cells);
        host_.SetProgressBar(Control::ReplacementProgress, last * CellsDown, cells);
        PumpMessages();
    }
}

bool Engine::GenerateMosaic()
{
    return GenerateMosaic(ResultWindow::Whole(ResultWidth, ResultHeight));
}

bool Engine::GenerateMosaic(const ResultWindow& window)
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return false;
    const MosaicOptions options = Options();
    host_.SetStatus(" Building photo mosaic...");
    PumpMessages();

    CellRenderContext context;
    if (const std::string unreadable = PrepareCellRendering(options, context);
        !unreadable.empty()) {
        host_.Warning("The mask or overlay file cannot be read.");
        RunLog.push_back("ERR: The mask or overlay file " + unreadable + " cannot be read");
        host_.SetStatus(" Ready");
        return false;
    }
    if (KeepResultBackground)
        ResultBitmap.SetSize(window.width, window.height);
    else
        DrawRunCanvas(ResultBitmap, options, window);

    if (options.backgroundIndex > 0) {
        Bitmap24 background;
        if (!FileExists(options.backgroundFile) ||
            !LoadAnyFile(options.backgroundFile, background).Loaded()) {
            host_.Warning("background picture does not exist.");
            RunLog.push_back("ERR: The background picture " + options.backgroundFile +
                             " cannot be read");
            host_.SetStatus(" Ready");
            return false;
        }
        // The background lies under the whole result.
        StretchDraw(ResultBitmap, window.WholeOnPicture(), background, background.Bounds());
    }
    const int cells = CellsAcross * CellsDown;
    host_.SetProgressBar(Control::ReplacementProgress, 0, cells);
    if (context.hasMask && options.rotateMasks)
        BuildRotatedMasks(options, context);

    Bitmap24 videoFrame;
    if (options.saveVideo) {
        const int size = std::clamp(options.videoSizeIndex, 0, 5);
        videoFrame = Bitmap24(kVideoWidths[size], kVideoHeights[size]);
        if (CurrentPart == 1)
            VideoFrameNumber = 0;
    }

    FitPartPictures(context, window);
    // Every part of a run draws from where the first began.
    if (window.left == 0) {
        SeedRandom();
        renderSeed_ = RandomSeed();
    } else {
        SetRandomSeed(renderSeed_);
    }
    if (ColumnsDrawApart(options, context, window))
        RenderColumnBands(options, context, window);
    else
        RenderCellsInTurn(options, context, window, videoFrame);
    Gauge().Clear();
    host_.SetProgressBar(Control::ReplacementProgress, 0, cells);
    if (CellFileMissing) {
        host_.Warning("Mosaic generated with errors (file not found).\r\nPlease check your log "
                      "file for details");
        CellFileMissing = false;
    }
    host_.SetStatus(" Ready");
    return true;
}

std::string Engine::PrepareCellMasks(int column, int row, int counter)
{
    if (PausedForInput())
        return {};
    MosaicOptions options = Options();
    // The one cell asked for is drawn: the random build order belongs to whole runs.
    options.randomBuild = false;
    CellRenderContext context;
    if (std::string unreadable = PrepareCellRendering(options, context); !unreadable.empty())
        return unreadable;
    ResultBitmap.SetSize(ResultWidth, ResultHeight);
    RenderCell(options, context, ResultWindow::Whole(ResultWidth, ResultHeight), column, row,
               counter, CellBitmap);
    if (CellFileMissing) {
        host_.Warning("Drawing processed with errors (file not available).\r\nPlease check your "
                      "log file for details");
        CellFileMissing = false;
    }
    return {};
}
