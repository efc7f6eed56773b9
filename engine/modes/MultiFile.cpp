// SPDX-License-Identifier: GPL-3.0-or-later
// The multi-file mode: every picture of the library-building tab cut into square cells
// that become the library "MultiQuorvex", read and analysed at once and shown as an
// overview on the "Quorvex " page.
#include "library/LibraryBuilding.h"

#include "Engine.h"
#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "common/PictureFilters.h"
#include "library/LibraryList.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kMultiFileLibrary[] = "MultiQuorvex";
constexpr char kCellPrefix[] = "MultiQvx_";
constexpr int kBlendGaugeMax = 100; // `BlendAmount`: 0..100
constexpr int kGaugeStep = 10;      // input pictures per gauge move
constexpr int kSubPicturePage = 2;  // `Pages`: the "Quorvex " page
constexpr int kSmallestSide = 2;    // a cut square loses a pixel on each axis

} // namespace

CellCut MultiFileCut(int width, int height, int k)
{
    if (width <= 0 || height <= 0 || k <= 0)
        return {};
    if (width > height)
        return {TruncToInt(double(width) * k / height), k, height / k};
    return {k, TruncToInt(double(height) * k / width), width / k};
}

OverviewGrid MultiFileOverviewGrid(int width, int height, int cells)
{
    if (cells <= 0 || width <= 0 || height <= 0)
        return {};
    // A tall picture with few cells would give no column at all.
    const int columns = std::max(TruncToInt(std::sqrt(double(width) / double(height) * cells)), 1);
    const int rows = std::max(cells / columns, 1);
    return {columns, rows, std::min(width / columns, height / rows)};
}

void Engine::ApplyMultiFileQorvexing()
{
    if (PausedForInput())
        return;
    const bool on = Options().multiFile;
    for (const Control control :
         {Control::CellsPerFile, Control::CellsPerFileCaption, Control::CellEstimate})
        host_.SetEnabled(control, on);
    host_.SetButtonText(Control::AddLibrary, on ? "Multi-Quorvexize" : "Add Library");
    // Multi-file cells are always resized.
    host_.SetCheckBox(Control::ResizeLibrary, on, "Resize");
    host_.SetEnabled(Control::ResizeLibrary, !on);
    if (on)
        CountBitmapFiles();
}

void Engine::MultiQuorvexize()
{
    // The cutting pumps messages; a second click meanwhile, refused, would cut into the
    // same files.
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    const MosaicOptions options = Options();
    const int k = std::clamp(options.cellsPerFileIndex, 0, 7) + 3;
    const int cellSide = ResizeSide(options.resizeIndex);
    host_.SetStatus("Decomposing pictures...");
    const std::vector<std::string>& files = options.libraryFiles;
    const int count = int(files.size());
    std::vector<std::string> cells;
    bool written = true;
    for (int i = 0; i < count && written; ++i) {
        if (cells.size() >= std::size_t(EngineLimits::kLibraryPictures)) {
            LogLine("A library holds at most 5000 cells: the pictures from " +
                    files[std::size_t(i)] + " on were not cut");
            break;
        }
        const std::string& file = files[std::size_t(i)];
        if (FileExists(file))
            written = CutPictureIntoCells(file, k, cellSide, cells);
        if (i % kGaugeStep == 0)
            Gauge().Set(i, count - 1);
    }
    Gauge().Clear();
    const std::string listFile = LibrariesFolder + kMultiFileLibrary + ".lst";
    if (written)
        if (const std::string error = WriteLibraryList(listFile, cells); !error.empty()) {
            host_.Warning(error);
            written = false;
        }
    if (!written || !SelectTemporaryLibrary(options, kMultiFileLibrary, listFile)) {
        host_.SetStatus(" Ready");
        return;
    }
    LibraryDirty = true;
    host_.SetGaugePosition(Control::BlendAmount, kBlendGaugeMax);
    LoadPicture();
    DatabaseRead();
    if (BlendAndAccuracyHook)
        BlendAndAccuracyHook();
    AnalyseLibrary();
    host_.SetStatus("Filling overview...");
    ShowMultiFileOverview(options, int(cells.size()));
    host_.SetStatus("Ready");
    host_.ShowPage(Control::Pages, kSubPicturePage);
}

// Appends the cells of one picture to `cells`, row by row. A picture that cannot be read
// or is too small for k squares along its shorter side is logged and adds nothing.
// Returns false when a cell cannot be saved (said in a message).
bool Engine::CutPictureIntoCells(const std::string& path, int k, int cellSide,
                                 std::vector<std::string>& cells)
{
    Bitmap24 picture;
    if (!LoadAnyFile(path, picture).Loaded() || picture.IsEmpty()) {
        LogLine("Invalid file: " + path);
        return true;
    }
    const CellCut cut = MultiFileCut(picture.Width(), picture.Height(), k);
    if (cut.side < kSmallestSide) {
        LogLine("Too small to cut into " + std::to_string(k) + " x " + std::to_string(k) +
                " cells: " + path);
        return true;
    }
    Bitmap24 square(cut.side, cut.side), cell(cellSide, cellSide);
    for (int r = 1; r <= cut.rows; ++r)
        for (int q = 1; q <= cut.columns; ++q) {
            // One pixel in from the grid line on the top and left.
            const PixelRect from{(q - 1) * cut.side + 1, (r - 1) * cut.side + 1, q * cut.side,
                                 r * cut.side};
            StretchDraw(square, square.Bounds(), picture, from);
            StretchDraw(cell, square);
            const std::string file =
                TempFolder + kCellPrefix + std::to_string(cells.size() + 1) + ".jpg";
            if (const std::string error = SaveJpeg(cell, file, ResultJpegQuality); !error.empty()) {
                host_.Warning(error);
                return false;
            }
            cells.push_back(file);
            PumpMessages();
        }
    return true;
}

void Engine::ShowMultiFileOverview(const MosaicOptions& options, int cellCount)
{
    const int width = std::max(options.overviewWidth, 1);
    const int height = std::max(options.overviewHeight, 1);
    Bitmap24 overview(width, height, kButtonFace);
    const OverviewGrid grid = MultiFileOverviewGrid(width, height, cellCount);
    const int shown = std::min(cellCount, LibrarySize());
    if (grid.tile > 0) {
        Bitmap24 tile(grid.tile, grid.tile);
        int j = 1;
        for (int a = 1; a <= grid.columns; ++a)
            for (int b = 1; b <= grid.rows && j <= shown; ++b, ++j) {
                Bitmap24 loaded;
                if (!LoadAnyFile(CellFileNames[std::size_t(j)], loaded).Loaded() ||
                    loaded.IsEmpty())
                    continue;
                ResizeNearest(loaded, tile);
                CopyRect(overview, (a - 1) * grid.tile, (b - 1) * grid.tile, tile, tile.Bounds());
                PumpMessages();
            }
    }
    host_.ShowPicture(Control::SubCellMap, overview);
}
