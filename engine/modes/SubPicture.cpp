// SPDX-License-Identifier: GPL-3.0-or-later
// The "Quorvex " page's picture: loading it, its history, the grid of pieces it is cut
// into, and the single-cell mode that makes it the one library picture.
#include "Engine.h"

#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "SizeTables.h"
#include "common/Thumbnail.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char kSubPictureHistorySection[] = "Quorvex";
constexpr char kSingleCellItem[] = "Single cell Quorvexing";

std::string CellsText(int across, int down)
{
    return "Cells: " + std::to_string(across) + " (H) x " + std::to_string(down) +
           " (V) = " + std::to_string(across * down);
}

} // namespace

int Engine::SubCellSide(const MosaicOptions& options) const
{
    const int last = int(std::size(kCellSides)) - 1;
    return kCellSides[std::clamp(options.subCellSizeIndex, 0, last)];
}

void Engine::SourceRead()
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    std::string path;
    if (SettingsLoading) {
        path = options.subPictureFile;
    } else {
        const std::optional<std::string> chosen = host_.ChoosePictureFile(options.sourceFolder);
        if (!chosen)
            return;
        path = *chosen;
        host_.AddComboItem(Control::SubPictureFile, path);
        // The Creator's source box now names the picture, so it is the Creator's source.
        host_.AddComboItem(Control::SourceFile, path);
        LoadPicture();
        if (options.addSourceToHistory)
            UpdateSourceHistory(kSubPictureHistorySection, Control::SubPictureFile, path);
    }
    SubPictureFileName = path;
    SourceAnalyse(false);
}

void Engine::SourceAnalyse(bool fromCombo)
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    const std::string path = fromCombo ? options.subPictureFile : SubPictureFileName;
    if (!FileExists(path)) {
        host_.Warning(path + " does not exist.\r\nYou are adviced to remove it from the list.");
        return;
    }
    // The picture is read aside, so that one that cannot be read leaves the sub-picture
    // and its divisions as they were.
    Bitmap24 loaded;
    const PictureLoad load = LoadAnyFile(path, loaded);
    if (!load.Loaded() || loaded.IsEmpty()) {
        host_.Warning(load.status == PictureLoad::Status::Failed
                          ? load.error
                          : "The picture " + path + " cannot be read.");
        return;
    }
    SubPictureFileName = path;
    SubPictureSource = std::move(loaded);
    host_.SetLabel(Control::SubPictureSize, PixelSizeText(SubPictureSource));
    const Thumbnail thumbnail =
        FitThumbnail(SubPictureSource, options.subPictureBoxWidth, options.subPictureBoxHeight);
    SubPreviewBoxWidth = thumbnail.fittedWidth;
    SubPreviewBoxHeight = thumbnail.fittedHeight;
    host_.ShowPicture(Control::SubPictureThumbnail, thumbnail.box);

    // Loaded before the divisions are set, so that the first picture's overlap is shown
    // as well as every later one's.
    SubPictureLoaded = true;
    InitiateDivisions();
    SetDivisions();
    ApplyMultiFileQorvexing();
}

void Engine::InitiateDivisions()
{
    if (PausedForInput())
        return;
    const int side = SubCellSide(Options());
    DivisionsAcross = SubPictureSource.Width() / side;
    DivisionsDown = SubPictureSource.Height() / side;
    ShowDivisions();
    host_.SetGaugePosition(Control::SubOverlap, DivisionsAcross);
    // A gauge already at that position runs no change handler.
    SetDivisions();
}

void Engine::SetDivisions()
{
    if (PausedForInput())
        return;
    if (!SubPictureLoaded)
        return;
    const MosaicOptions options = Options();
    const int side = SubCellSide(options);
    const int width = SubPictureSource.Width(), height = SubPictureSource.Height();
    DivisionsAcross = std::max(options.divisionsGauge, 1);
    DivisionsDown = TruncToInt(double(height) * DivisionsAcross / width);
    ShowDivisions();
    // The overlap of the pieces as they will be cut: none while they fit side by side
    // (the rest of the picture is left out, it leaves no gap between them), and a gap,
    // shown negative, only where the pitch really exceeds a piece.
    const int overlap = TruncToInt((side - SubPiecePitch(side)) * 100.0 / side);
    host_.SetLabel(Control::SubOverlapText, "Overlap: " + std::to_string(overlap) + " (%H) x " +
                                                std::to_string(overlap) + " (%V)");
}

int Engine::SubPiecePitch(int side) const
{
    const int width = SubPictureSource.Width(), height = SubPictureSource.Height();
    if (DivisionsAcross < 1 || DivisionsDown < 1 || width >= side * DivisionsAcross)
        return side;
    return TruncToInt(std::max(double(width) / DivisionsAcross, double(height) / DivisionsDown));
}

void Engine::ShowDivisions()
{
    host_.SetLabel(Control::SubCells, CellsText(DivisionsAcross, DivisionsDown));
}

void Engine::SingleCellMosaic()
{
    if (PausedForInput())
        return;
    const MosaicOptions options = Options();
    if (options.singleCell == SingleCellMode)
        return;
    SingleCellMode = options.singleCell;
    if (SingleCellMode) {
        CellFileNames[0] = options.subPictureFile;
        // The item has no library list behind it, whatever its slot held before.
        const std::size_t slot = options.libraryItems.size();
        if (slot < LibraryPathTable.size())
            LibraryPathTable[slot].clear();
        host_.AddComboItem(Control::Library, kSingleCellItem);
    } else {
        // Back to the library that is loaded, whatever the combo showed before.
        DropSingleCellItem(options, LoadedLibraryIndex);
    }
}

void Engine::DropSingleCellItem(const MosaicOptions& options, int selected)
{
    std::vector<std::string> items = options.libraryItems;
    if (!items.empty() && items.back() == kSingleCellItem)
        items.pop_back();
    if (selected >= int(items.size()))
        selected = -1;
    host_.SetComboItems(Control::Library, items, selected);
}
