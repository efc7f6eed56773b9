// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel-comparison matching: every library picture keeps a small grid of pixel samples
// at cell size, and each cell is matched by comparing its own grid with theirs, entry
// by entry, inside the alpha mask.
#include "Engine.h"

#include "CellFitting.h"
#include "FileSystem.h"
#include "LibraryOrder.h"
#include "LibraryPictures.h"
#include "NumberText.h"
#include "PatchSampling.h"
#include "PictureFile.h"
#include "Random.h"
#include "ShellSortWithIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kSide = EngineLimits::kComparisonSide;
constexpr int kInsideThreshold = 10;
constexpr std::uint8_t kInside = 0, kOutside = 1;
// A picture that cannot be read sorts where the colour analysis puts it: with the
// key of a neutral grey.
constexpr std::int32_t kNeutralRedKey = 128 * 10000;
// Pictures decoded at a time between two pumps of the message queue.
constexpr int kIndexBatch = 64;

struct SampleGrid {
    int stepX = 1, stepY = 1, columns = 0, rows = 0;
};

// The sample points over a cell: the library analysis's step for the divisions,
// widened where needed so that no side has more than 48 points (a larger grid would
// run into the next picture's).
SampleGrid ComparisonGrid(int cellWidth, int cellHeight, int divisions)
{
    const auto step = [divisions](int side) {
        return std::max(SamplingStep(side, std::max(divisions, 1)), (side + kSide - 1) / kSide);
    };
    SampleGrid grid;
    grid.stepX = step(cellWidth);
    grid.stepY = step(cellHeight);
    grid.columns = cellWidth > 0 ? (cellWidth - 1) / grid.stepX + 1 : 0;
    grid.rows = cellHeight > 0 ? (cellHeight - 1) / grid.stepY + 1 : 0;
    return grid;
}

// Byte offset of entry [column][row] within a grid: columns of 48 entries of four bytes.
std::uint32_t EntryOffset(int column, int row)
{
    return std::uint32_t((column * kSide + row) * 4);
}

// Writes the red, green, blue of `cell`'s grid points into `grid`, leaving the flag
// bytes alone, and returns the points' mean red.
double SampleIntoGrid(const Bitmap24& cell, const SampleGrid& grid, std::uint8_t* entries)
{
    ColourSums sums;
    for (int c = 0; c < grid.columns; ++c) {
        for (int r = 0; r < grid.rows; ++r) {
            const std::uint8_t* pixel = cell.ScanLine(r * grid.stepY) + 3 * c * grid.stepX;
            std::uint8_t* entry = entries + EntryOffset(c, r);
            entry[0] = pixel[2];
            entry[1] = pixel[1];
            entry[2] = pixel[0];
            sums.Add(pixel);
        }
    }
    return sums.Mean().r;
}

// Running sums of one channel's differences: enough for their mean and deviation.
struct DifferenceSums {
    std::int64_t sum = 0, squares = 0;
    void Add(int d)
    {
        sum += d;
        squares += d * d;
    }
    double Mean(std::int64_t n) const { return n > 0 ? double(sum) / double(n) : 0; }
    // Standard deviation with divisor n - 1; a single entry's deviation is the entry
    // itself, and none gives 0.
    double Deviation(std::int64_t n) const
    {
        if (n <= 1)
            return double(sum);
        const double variance = double(n * squares - sum * sum) / (double(n) * double(n - 1));
        return std::sqrt(std::max(variance, 0.0));
    }
};

// Takes the sample grid and the mean-red key of picture i; a picture that could not be
// read is logged, marked and gets an empty grid.
void IndexPicture(Engine& engine, int i, const PreparedPicture& prepared, const SampleGrid& grid)
{
    std::uint8_t* samples =
        engine.ComparisonSamples.data() + Engine::kComparisonGridBytes * std::size_t(i);
    if (prepared.state != PreparedPicture::State::Ready) {
        engine.RunLog.push_back(PreparationLogLine(engine.CellFileNames[std::size_t(i)], prepared));
        engine.MissingFileFlag = true;
        engine.PictureMissing[std::size_t(i)] = true;
        std::fill_n(samples, Engine::kComparisonGridBytes, std::uint8_t{0});
        return;
    }
    engine.LibraryRedKeys[std::size_t(i)] =
        TruncToInt(SampleIntoGrid(prepared.picture, grid, samples) * 10000);
}

} // namespace

void Engine::IndexDatabase()
{
    const int n = LibrarySize();
    if (n == 0) {
        host_.Warning("Library is empty");
        AbortRequested = true;
        return;
    }
    host_.SetStatus(" Indexing database...");
    host_.PumpMessages();
    // Every position has its order entry and key before any picture is read, so a
    // picture that cannot be read keeps its place and its path through the sort.
    LibraryRedKeys[0] = 0;
    LibrarySortOrder[0] = 0;
    for (int i = 1; i <= n; ++i) {
        LibrarySortOrder[std::size_t(i)] = i;
        LibraryRedKeys[std::size_t(i)] = kNeutralRedKey;
        PictureMissing[std::size_t(i)] = false;
    }
    // Pictures are decoded and fitted on all cores a batch at a time; the window is
    // kept alive meanwhile (the indexing has no abort: it always takes the whole list).
    const SampleGrid grid = ComparisonGrid(CellWidth, CellHeight, CellDivisions);
    const PictureFitting fitting{CellWidth, CellHeight, false, true};
    for (int first = 1; first <= n; first += kIndexBatch) {
        const int last = std::min(n, first + kIndexBatch - 1);
        const std::vector<PreparedPicture> batch =
            PreparePictures(std::span<const std::string>(&CellFileNames[std::size_t(first)],
                                                         std::size_t(last - first + 1)),
                            fitting, [this] {
                                host_.PumpMessages();
                                return true;
                            });
        for (int i = first; i <= last; ++i)
            IndexPicture(*this, i, batch[std::size_t(i - first)], grid);
        host_.PumpMessages();
        if (last / 10 > (first - 1) / 10)
            Gauge().Set(last - last % 10, n);
    }
    SampleGridColumns = grid.columns;
    SampleGridRows = grid.rows;
    Gauge().Clear();

    ShellSortWithIndex(LibraryRedKeys, LibrarySortOrder, n);
    ReorderLibrary();
    MeanRedLookup = BuildMeanRedLookup(LibraryRedKeys, n);
}

float Engine::TileStatistics(int column, int row, const Bitmap24& cellMask)
{
    const SampleGrid grid = ComparisonGrid(CellWidth, CellHeight, CellDivisions);
    const bool masked = !cellMask.IsEmpty() && cellMask.Width() >= CellBitmap.Width() &&
                        cellMask.Height() >= CellBitmap.Height();
    std::uint8_t* cellGrid = ComparisonSamples.data();
    ColourSums inside, all;
    for (int c = 0; c < grid.columns; ++c) {
        for (int r = 0; r < grid.rows; ++r) {
            const int x = c * grid.stepX, y = r * grid.stepY;
            std::uint8_t* entry = cellGrid + EntryOffset(c, r);
            if (x >= CellBitmap.Width() || y >= CellBitmap.Height()) {
                std::fill_n(entry, 3, std::uint8_t{0});
                entry[3] = kOutside;
                continue;
            }
            const std::uint8_t* pixel = CellBitmap.ScanLine(y) + 3 * x;
            entry[0] = pixel[2];
            entry[1] = pixel[1];
            entry[2] = pixel[0];
            entry[3] = kOutside;
            all.Add(pixel);
            if (!masked || cellMask.ScanLine(y)[3 * x + 1] > kInsideThreshold) {
                entry[3] = kInside;
                inside.Add(pixel);
            }
        }
    }
    if (inside.n == 0) {
        // The mask hides the whole cell: it is compared by all its points instead.
        for (int c = 0; c < grid.columns; ++c)
            for (int r = 0; r < grid.rows; ++r)
                if (c * grid.stepX < CellBitmap.Width() && r * grid.stepY < CellBitmap.Height())
                    cellGrid[EntryOffset(c, r) + 3] = kInside;
        inside = all;
    }
    const PatchColour mean = inside.Mean();
    SetGridMeans(column, row, mean);
    return float(mean.r);
}

void Engine::QueryDatabase()
{
    const MosaicOptions options = host_.Options();
    if (!SingleCellMode && RefuseUnusableLibrary())
        return;
    host_.SetStatus(" Querying database...");
    const Bitmap24 mask = LoadAlphaMask(options, CellWidth, CellHeight);
    CellBitmap.SetSize(CellWidth, CellHeight);
    MatchSum = 0;
    CandidateScores[0] = 0;
    CandidateIndices[0] = 0;
    std::vector<float> meanDifferences(EngineLimits::kLibraryPictures + 1, 0.0f);
    std::vector<std::uint32_t> inside;
    inside.reserve(std::size_t(kSide) * kSide);
    VisitQueryCells(options, [&](int column, int row, int) {
        const int meanRed = int(TileStatistics(column, row, mask));
        return ChooseByComparison(column, row, meanRed, options.quality, inside, meanDifferences);
    });
}

bool Engine::ChooseByComparison(int column, int row, int meanRed, int accuracy,
                                std::vector<std::uint32_t>& inside,
                                std::span<float> meanDifferences)
{
    // The entries of the cell's grid inside the mask, within the library's grid.
    inside.clear();
    const std::uint8_t* cellGrid = ComparisonSamples.data();
    const SampleGrid grid = ComparisonGrid(CellWidth, CellHeight, CellDivisions);
    for (int c = 0; c < std::min(grid.columns, SampleGridColumns); ++c)
        for (int r = 0; r < std::min(grid.rows, SampleGridRows); ++r)
            if (cellGrid[EntryOffset(c, r) + 3] == kInside)
                inside.push_back(EntryOffset(c, r));

    int c = ScoreComparisonCandidates(CandidateWindow(meanRed, accuracy), inside, meanDifferences);
    if (c < 0)
        return false;
    std::int32_t& entry = CellGrid[GridIndex(kLibraryNumber, column, row)];
    if (SingleCellMode) {
        entry = 0;
        return true;
    }
    int n = ChoiceWindow(c);
    if (c == 0) {
        // Every picture near the cell's red is missing: the best of the rest.
        c = ScoreComparisonCandidates({1, LibrarySize()}, inside, meanDifferences);
        if (c < 0)
            return false;
        n = 0;
    }
    ShellSortWithIndex(CandidateScores, CandidateIndices, c);
    entry = CandidateIndices[std::size_t(Random(n) + 1)];
    MatchSum += meanDifferences[std::size_t(entry)] / 2;
    return true;
}

int Engine::ScoreComparisonCandidates(CandidateRange window, std::span<const std::uint32_t> inside,
                                      std::span<float> meanDifferences)
{
    const std::uint8_t* cellGrid = ComparisonSamples.data();
    const std::int64_t entries = std::int64_t(inside.size());
    int c = 0;
    for (int i = window.first; i <= window.last; ++i) {
        if (PictureMissing[std::size_t(i)])
            continue;
        const std::uint8_t* pictureGrid = cellGrid + kComparisonGridBytes * std::size_t(i);
        DifferenceSums red, green, blue;
        for (const std::uint32_t at : inside) {
            red.Add(std::abs(pictureGrid[at] - cellGrid[at]));
            green.Add(std::abs(pictureGrid[at + 1] - cellGrid[at + 1]));
            blue.Add(std::abs(pictureGrid[at + 2] - cellGrid[at + 2]));
        }
        const double total = double(red.sum + green.sum + blue.sum);
        ++c;
        CandidateScores[std::size_t(c)] =
            TruncToInt(std::sqrt(total) + red.Deviation(entries) + green.Deviation(entries) +
                       blue.Deviation(entries));
        CandidateIndices[std::size_t(c)] = i;
        meanDifferences[std::size_t(i)] =
            float((red.Mean(entries) + green.Mean(entries) + blue.Mean(entries)) / 3);
        host_.PumpMessages();
        if (AbortRequested)
            return -1;
    }
    return c;
}
