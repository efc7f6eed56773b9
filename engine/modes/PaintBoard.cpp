// SPDX-License-Identifier: GPL-3.0-or-later
// The paint board: the user paints the mosaic cell by cell with the pen. The colour map
// is a query of the whole grid as for a run; each timer tick then draws (or erases) the
// one cell under the pen in `ResultBitmap` and shows that area on the board.
#include "Engine.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "ProcessInfo.h"

#include <algorithm>

namespace {

constexpr int kPaintPage = 3;
constexpr std::uint8_t kPencil = 1;
constexpr std::uint8_t kEraser = 2;
constexpr std::int16_t kExcluded = -1;
constexpr std::int16_t kEmpty = 0;
constexpr std::int16_t kPainted = 1;
// The zoom gauge's range in percent: a board that fits more or less is shown at its end.
constexpr int kZoomMin = 10, kZoomMax = 200;

} // namespace

void Engine::StartPaintbrush()
{
    if (PausedForInput())
        return;
    PaintBoardStarted = true;
    LoadDrawBoard();
    host_.SetVisible(Control::PaintStart, false);
}

void Engine::LoadDrawBoard()
{
    if (PausedForInput())
        return;
    if (PaintBoardMapped || !PaintBoardStarted)
        return;
    if (Options().activePage == kPaintPage) {
        SwitchOffRandomBuild();
        LoadBackground();
    }
    const MosaicOptions options = Options();
    if (!options.paintOnBackground)
        NoBackground();
    if (ResultWidth > 0 && ResultHeight > 0) {
        const double fit = std::min(double(options.boardHeight) / ResultHeight,
                                    double(options.boardWidth) / ResultWidth);
        host_.SetGaugePosition(Control::PaintScale,
                               std::clamp(TruncToInt(fit * 95), kZoomMin, kZoomMax));
    }
    ShowMemoryUse();
}

void Engine::LoadBackground()
{
    if (PausedForInput())
        return;
    if (!PaintBoardStarted)
        return;
    StretchSourceToResult();
    if (Options().paintOnBackground) {
        ResultBitmap = ScaledSource;
        ShowNewBoard();
    }
}

void Engine::NoBackground()
{
    if (PausedForInput())
        return;
    if (!PaintBoardStarted || Options().paintOnBackground)
        return;
    // The board always has the result's size, so that every cell has its place on it.
    ResultBitmap = Bitmap24(std::max(ResultWidth, 0), std::max(ResultHeight, 0), CanvasColor);
    ShowNewBoard();
}

void Engine::MapTheColors()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    if (!PaintBoardStarted)
        StartPaintbrush();
    SwitchOffRandomBuild();
    // The query samples the source at the result size; a board of an older size (the
    // size changed since it was laid) is laid anew.
    if (ResultBitmap.Width() != ResultWidth || ResultBitmap.Height() != ResultHeight) {
        LoadBackground();
        NoBackground();
    } else {
        StretchSourceToResult();
    }
    if (CellsAcross <= 0 || CellsDown <= 0) {
        host_.Warning("There is no source picture to map.");
        return;
    }
    // The analysis and the query read these, as a run's do (see `HeldOptions`).
    const MosaicOptions options = Options();
    const HeldOptions held(*this, options);
    // The board is the whole picture drawn in one part, whatever the last run was split
    // into.
    PartCount = CurrentPart = 1;
    AbortRequested = false;
    AnalyseLibraryFor(options);
    if (!AbortRequested) {
        if (options.pixelComparison)
            QueryDatabase();
        else
            QueryLibrary();
    }
    const bool mapped = !AbortRequested;
    AbortRequested = false;
    host_.SetTitle(ApplicationTitle);
    host_.SetStatus(" Ready");
    if (!mapped)
        return;
    PaintBoardMapped = true;
    host_.SetVisible(Control::PaintRemapNeeded, false);
    DrawMode = kPencil;
    lastMissingCell_ = lastUnreadableCell_ = 0;
}

void Engine::DrawMosaic()
{
    // A tick does not pause for input: the board repaints once the tick has returned,
    // and the pen's press, moves and release are never held back by a tick. A tick
    // during another work's pause is refused.
    const BusyWork busy(*this);
    if (busy.Refused() || !PaintBoardMapped)
        return;
    const MosaicOptions options = Options();
    int column = 0, row = 0, k = 0;
    if (CellUnderPen(options, column, row, k)) {
        if (DrawMode == kEraser)
            EraseCell(options, k);
        else
            PaintCell(options, column, row, k);
    }
}

void Engine::ForgetPaintMap()
{
    if (PausedForInput())
        return;
    PaintBoardMapped = false;
    host_.SetVisible(Control::PaintRemapNeeded, true);
}

void Engine::SwitchOffRandomBuild()
{
    host_.SetCheckBox(Control::RandomBuild, false, "Random build");
    host_.SetCheckBox(Control::SpecialRandomBuild, false, "Build");
}

void Engine::StretchSourceToResult()
{
    ScaledSource.SetSize(std::max(ResultWidth, 0), std::max(ResultHeight, 0));
    StretchDraw(ScaledSource, SourceBitmap);
}

void Engine::ShowNewBoard()
{
    host_.ShowBoardArea(ResultBitmap, ResultBitmap.Bounds());
    const int cells = std::clamp(CellsAcross * CellsDown, 0, EngineLimits::kCells);
    for (int k = 1; k <= cells; ++k)
        if (PaintCellState[std::size_t(k)] > kEmpty)
            PaintCellState[std::size_t(k)] = kEmpty;
}

bool Engine::CellUnderPen(const MosaicOptions& options, int& column, int& row, int& k) const
{
    if (CellsAcross <= 0 || CellsDown <= 0 || options.boardZoom <= 0)
        return false;
    const int cellWidth = ResultWidth / CellsAcross;
    const int cellHeight = ResultHeight / CellsDown;
    if (cellWidth <= 0 || cellHeight <= 0)
        return false;
    const double zoom = options.boardZoom / 100.0;
    const int x = TruncToInt(PenX / zoom), y = TruncToInt(PenY / zoom);
    // Left of or above the picture the division would still give column or row 1.
    if (x < 0 || y < 0)
        return false;
    column = x / cellWidth + 1;
    row = y / cellHeight + 1;
    if (column > CellsAcross || row > CellsDown)
        return false;
    k = (column - 1) * CellsDown + row;
    return true;
}

void Engine::PaintCell(const MosaicOptions& options, int column, int row, int k)
{
    const int index = CellGrid[GridIndex(kLibraryNumber, column, row)];
    const bool known = index >= 0 && index <= EngineLimits::kLibraryPictures;
    if (!known || !FileExists(CellFileNames[std::size_t(index)])) {
        // Logged once while the pen rests on the cell; reported with the next drawn cell.
        CellFileMissing = true;
        if (lastMissingCell_ != k)
            RunLog.push_back("ERR: Cell file " + std::to_string(index) + " does not exist");
        lastMissingCell_ = k;
        return;
    }
    lastMissingCell_ = 0;
    const std::int16_t state = PaintCellState[std::size_t(k)];
    if (state == kExcluded || (state == kPainted && !options.paintOver))
        return;
    if (const std::string unreadable = PrepareCellMasks(column, row, k); !unreadable.empty()) {
        // Said once while the pen rests on the cell, which stays unpainted.
        if (lastUnreadableCell_ != k) {
            RunLog.push_back("ERR: The mask or overlay file " + unreadable + " cannot be read");
            host_.Warning("The mask or overlay file cannot be read.");
        }
        lastUnreadableCell_ = k;
        return;
    }
    lastUnreadableCell_ = 0;
    // The quarter-cell border carries an enlarged cell and its shadow.
    const int x = CellOriginX[std::size_t(k)], y = CellOriginY[std::size_t(k)];
    const PixelRect area{TruncToInt(x - CellWidth / 4.0), TruncToInt(y - CellHeight / 4.0),
                         TruncToInt(x + 7 * CellWidth / 4.0), TruncToInt(y + 7 * CellHeight / 4.0)};
    host_.ShowBoardArea(ResultBitmap, area);
    PaintCellState[std::size_t(k)] = kPainted;
}

void Engine::EraseCell(const MosaicOptions& options, int k)
{
    // An excluded cell lies outside the drawing: erasing must not make it paintable.
    if (PaintCellState[std::size_t(k)] == kExcluded)
        return;
    const int x = CellOriginX[std::size_t(k)], y = CellOriginY[std::size_t(k)];
    const PixelRect area{x, y, x + CellWidth, y + CellHeight};
    if (options.paintOnBackground) {
        // A run or a new source since the board was laid let the scaled source go.
        if (ScaledSource.Width() != ResultWidth || ScaledSource.Height() != ResultHeight)
            StretchSourceToResult();
        CopyRect(ResultBitmap, x, y, ScaledSource, area);
    } else {
        FillRect(ResultBitmap, area, CanvasColor);
    }
    host_.ShowBoardArea(ResultBitmap, area);
    PaintCellState[std::size_t(k)] = kEmpty;
}

void Engine::ShowMemoryUse()
{
    host_.SetLabel(Control::Memory, std::to_string(ProcessMemoryMegabytes()) + " Mb / " +
                                        std::to_string(SplitLimitMegabytes) + " Mb");
}
