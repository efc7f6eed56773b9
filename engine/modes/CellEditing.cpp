// SPDX-License-Identifier: GPL-3.0-or-later
// The cell editor's operations: finding the cell under a point of the result, showing a
// cell's picture, and putting another library picture into one cell or into every cell
// that shows the same picture, after which the mosaic is drawn again.
#include "Engine.h"

#include "Canvas.h"
#include "FileSystem.h"
#include "PictureFile.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kThumbnailSide = 65;

bool IsShownKind(const std::string& path)
{
    std::string extension = ExtractFileExt(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".bmp" || extension == ".jpg";
}

} // namespace

Engine::GridPitch Engine::CellPitch() const
{
    // The layout spaced the cells this far apart: the cell size itself, or the wider
    // pitch of the random pattern, whose cells are drawn smaller round their positions.
    if (CellsAcross <= 0 || CellsDown <= 0 || ResultWidth <= 0 || ResultHeight <= 0)
        return {};
    return {ResultWidth / CellsAcross, ResultHeight / CellsDown};
}

bool Engine::ResultFitsLayout() const
{
    // A result drawn before the size options changed has its cells elsewhere; a part
    // followed by others is one cell wider than its layout.
    const GridPitch pitch = CellPitch();
    return pitch.across > 0 && pitch.down > 0 && CellsAcross <= EngineLimits::kGridColumns &&
           CellsDown <= EngineLimits::kGridRows && ResultBitmap.Height() == ResultHeight &&
           ResultBitmap.Width() >= ResultWidth;
}

std::optional<Engine::CellLocation> Engine::LocateCell(int x, int y) const
{
    const GridPitch pitch = CellPitch();
    if (!ResultFitsLayout() || x < 0 || y < 0 || x >= ResultWidth || y >= ResultHeight)
        return std::nullopt;
    const int c0 = x / pitch.across, r0 = y / pitch.down;
    const int shiftX = (PatternKind == 1 || PatternKind == 3) && r0 % 2 == 1 ? pitch.across / 2 : 0;
    const int shiftY = PatternKind == 5 && c0 % 2 == 1 ? pitch.down / 2 : 0;
    // Before the shifted row or column starts there is no cell, only what lies beneath.
    if (x < shiftX || y < shiftY)
        return std::nullopt;
    const int column = (x - shiftX) / pitch.across + 1;
    const int row = (y - shiftY) / pitch.down + 1;
    if (column > CellsAcross || row > CellsDown)
        return std::nullopt;
    const int picture = CellGrid[GridIndex(kLibraryNumber, column, row)];
    if (picture < 0 || picture > EngineLimits::kLibraryPictures)
        return std::nullopt;
    return CellLocation{column, row, picture};
}

void Engine::ShowCellPicture(int picture, Control image, Control label)
{
    if (PausedForInput())
        return;
    if (picture < 0 || picture > EngineLimits::kLibraryPictures)
        return;
    const std::string& path = CellFileNames[std::size_t(picture)];
    host_.SetLabel(label, "Cell ID: " + ExtractFileName(path));
    Bitmap24 loaded;
    if (!IsShownKind(path) || !LoadAnyFile(path, loaded).Loaded() || loaded.IsEmpty())
        return;
    Bitmap24 thumbnail(kThumbnailSide, kThumbnailSide);
    StretchDraw(thumbnail, loaded);
    host_.ShowPicture(image, thumbnail);
}

int Engine::ReplaceCell(const CellLocation& located, int replacement, bool everyCell)
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return 0;
    if (replacement < 1 || replacement > LibrarySize() || !ResultFitsLayout())
        return 0;
    if (located.column < 1 || located.row < 1 || located.column > CellsAcross ||
        located.row > CellsDown)
        return 0;
    // Every cell is the one of the picture the cell showed when it was located: after
    // the located cell alone was replaced, "Replace all" still finds the others.
    int changed = 0;
    for (int column = 1; column <= CellsAcross; ++column)
        for (int row = 1; row <= CellsDown; ++row) {
            const bool chosen =
                everyCell ? CellGrid[GridIndex(kLibraryNumber, column, row)] == located.picture
                          : column == located.column && row == located.row;
            if (chosen) {
                CellGrid[GridIndex(kLibraryNumber, column, row)] = replacement;
                ++changed;
            }
        }

    AbortRequested = false;
    KeepResultBackground = true;
    GenerateMosaic();
    AbortRequested = false;
    ResetPostProcesses();
    EditMosaic();
    return changed;
}
