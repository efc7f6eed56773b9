// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel-comparison matching: every library picture keeps a small grid of pixel samples
// at cell size, and each cell is matched by comparing its own grid with theirs, entry
// by entry, inside the alpha mask.
#include "Engine.h"

#include "FileSystem.h"
#include "NumberText.h"
#include "PictureFile.h"
#include "PoolWork.h"
#include "Random.h"
#include "cells/CellFitting.h"
#include "common/ShellSortWithIndex.h"
#include "library/LibraryOrder.h"
#include "library/LibraryPictures.h"
#include "matching/GridComparison.h"
#include "matching/PatchSampling.h"
#include "matching/QueryCells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr int kSide = EngineLimits::kComparisonSide;
constexpr int kInsideThreshold = 10;
constexpr std::uint8_t kInside = 0, kOutside = 1;
// A picture that cannot be read sorts where the colour analysis puts it: with the
// key of a neutral grey.
constexpr std::int32_t kNeutralRedKey = 128 * 10000;
// Pictures decoded at a time between two pumps of the message queue.
constexpr int kIndexBatch = 64;
// Pictures whose grids one task packs for a query.
constexpr int kPackBatch = 256;
// Up to this many wanted, a query first ranks the pictures nearest by chunk distance.
constexpr int kSeedReach = 16;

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

// The red, green and blue of every library picture's grid points, packed row after
// row, kept from sampling until the sort has placed the pictures: each grid is then
// written once, at its sorted position, and no grid is moved afterwards. Pictures are
// held (sharing their pixels) until enough wait to make sampling them on all cores
// worth its start.
class PackedSamples {
  public:
    PackedSamples(const SampleGrid& grid, int count)
        : grid_(grid), bytes_(std::size_t(grid.columns) * std::size_t(grid.rows) * 3),
          data_(std::make_unique_for_overwrite<std::uint8_t[]>(bytes_ * std::size_t(count + 1)))
    {
    }

    // Holds picture `i` (of cell size) for the next SampleHeld.
    void Hold(int i, const Bitmap24& picture)
    {
        held_.push_back({i, picture});
        heldBytes_ += picture.Stride() * std::size_t(picture.Height());
    }
    bool HoldsEnough() const { return heldBytes_ >= kHeldBytes; }

    // Samples every picture held, sets its key in `keys` to Trunc(mean red x 10000) of
    // its points, and lets the pictures go.
    void SampleHeld(std::span<std::int32_t> keys)
    {
        const int tasks = int((held_.size() + kPicturesPerTask - 1) / kPicturesPerTask);
        ForEachOnPool(tasks, [&](int task) {
            const std::size_t first = std::size_t(task) * kPicturesPerTask;
            for (std::size_t k = first; k < std::min(first + kPicturesPerTask, held_.size()); ++k)
                keys[std::size_t(held_[k].i)] = TruncToInt(Sample(held_[k]) * 10000);
        });
        held_.clear();
        heldBytes_ = 0;
    }

    // Writes the points of picture `i` into the grid `entries`, leaving its flag bytes
    // and the entries past the grid's points alone.
    void Unpack(int i, std::uint8_t* entries) const
    {
        const std::uint8_t* packed = data_.get() + bytes_ * std::size_t(i);
        for (int c = 0; c < grid_.columns; ++c) {
            std::uint8_t* entry = entries + EntryOffset(c, 0);
            const std::uint8_t* point = packed + 3 * std::size_t(c);
            const std::size_t rowBytes = 3 * std::size_t(grid_.columns);
            for (int r = 0; r < grid_.rows; ++r, entry += 4, point += rowBytes)
                std::copy_n(point, 3, entry);
        }
    }

  private:
    struct Held {
        int i;
        Bitmap24 picture;
    };
    // Bytes of pictures held before they are sampled, and pictures sampled by one task.
    static constexpr std::size_t kHeldBytes = std::size_t(4) << 20;
    static constexpr std::size_t kPicturesPerTask = 32;

    // Packs the points of one held picture and returns their mean red.
    double Sample(const Held& held)
    {
        std::uint8_t* point = data_.get() + bytes_ * std::size_t(held.i);
        ColourSums sums;
        for (int r = 0; r < grid_.rows; ++r) {
            const std::uint8_t* pixel = held.picture.ScanLine(r * grid_.stepY);
            for (int c = 0; c < grid_.columns; ++c, point += 3, pixel += 3 * grid_.stepX) {
                point[0] = pixel[2];
                point[1] = pixel[1];
                point[2] = pixel[0];
                sums.Add(pixel);
            }
        }
        return sums.Mean().r;
    }

    SampleGrid grid_;
    std::size_t bytes_;
    std::unique_ptr<std::uint8_t[]> data_;
    std::vector<Held> held_;
    std::size_t heldBytes_ = 0;
};

// The sums of one channel's differences: enough for their mean and deviation.
struct DifferenceSums {
    std::int64_t sum = 0, squares = 0;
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

// The `columns` x `rows` entries of `grid` that a query compares, as the three channel
// planes of GridComparison.h, so that comparing one picture reads one small block of
// memory. The padding of each plane is left as it is.
void PackPlanes(const std::uint8_t* grid, int columns, int rows, std::size_t planeBytes,
                std::uint8_t* planes)
{
    for (int ch = 0; ch < 3; ++ch)
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                planes[planeBytes * std::size_t(ch) + std::size_t(c * rows + r)] =
                    grid[EntryOffset(c, r) + std::uint32_t(ch)];
}

// `inside` := 0xFF at the entries of `grid` flagged inside the mask, 0 elsewhere (the
// padding too). Returns how many are inside.
std::int64_t PackInside(const std::uint8_t* grid, int columns, int rows, std::size_t planeBytes,
                        std::uint8_t* inside)
{
    std::fill_n(inside, planeBytes, std::uint8_t{0});
    std::int64_t entries = 0;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            const bool in = grid[EntryOffset(c, r) + 3] == kInside;
            inside[std::size_t(c * rows + r)] = in ? 0xFF : 0x00;
            entries += in;
        }
    }
    return entries;
}

// Bytes of one plane of the grids a query compares.
std::size_t ComparedPlaneBytes(int columns, int rows)
{
    return GridPlaneBytes(std::size_t(std::max(columns, 0)) * std::size_t(std::max(rows, 0)));
}

} // namespace

void Engine::IndexDatabase()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    const int n = LibrarySize();
    if (n == 0) {
        RefuseEmptyLibrary();
        return;
    }
    host_.SetStatus(" Indexing database...");
    PumpMessages();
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
    // Those an analysis kept fitted to these cells, unblurred, are sampled as they are.
    const SampleGrid grid = ComparisonGrid(CellWidth, CellHeight, CellDivisions);
    const PictureFitting fitting{CellWidth, CellHeight, false, true};
    PackedSamples samples(grid, n);
    FittedPictures analysed;
    std::swap(analysed, FittedLibraryPictures);
    FittedLibraryPictures.Start(CellWidth, CellHeight, n, true);
    for (int first = 1; first <= n; first += kIndexBatch) {
        const int last = std::min(n, first + kIndexBatch - 1);
        std::vector<PreparedPicture> batch(std::size_t(last - first + 1));
        std::vector<std::string> toDecode;
        std::vector<std::size_t> decodedAt;
        for (int i = first; i <= last; ++i) {
            const std::size_t at = std::size_t(i - first);
            const std::string& path = CellFileNames[std::size_t(i)];
            batch[at].picture = analysed.Take(i, path, CellWidth, CellHeight);
            if (!batch[at].picture.IsEmpty()) {
                batch[at].state = PreparedPicture::State::Ready;
            } else {
                toDecode.push_back(path);
                decodedAt.push_back(at);
            }
        }
        if (!toDecode.empty()) {
            std::vector<PreparedPicture> decoded = PreparePictures(toDecode, fitting, [this] {
                PumpMessages();
                return true;
            });
            for (std::size_t k = 0; k < decoded.size(); ++k)
                batch[decodedAt[k]] = std::move(decoded[k]);
        }
        for (int i = first; i <= last; ++i) {
            PreparedPicture& prepared = batch[std::size_t(i - first)];
            if (prepared.state == PreparedPicture::State::Ready) {
                samples.Hold(i, prepared.picture);
                FittedLibraryPictures.Keep(i, CellFileNames[std::size_t(i)],
                                           std::move(prepared.picture));
            } else {
                RunLog.push_back(PreparationLogLine(CellFileNames[std::size_t(i)], prepared));
                MissingFileFlag = true;
                PictureMissing[std::size_t(i)] = true;
            }
        }
        if (samples.HoldsEnough() || last == n)
            samples.SampleHeld(LibraryRedKeys);
        PumpMessages();
        if (last / 10 > (first - 1) / 10)
            Gauge().Set(last - last % 10, n);
    }
    SampleGridColumns = grid.columns;
    SampleGridRows = grid.rows;
    Gauge().Clear();

    ShellSortWithIndex(LibraryRedKeys, LibrarySortOrder, n);
    ReorderLibrary();
    // Each grid is written once, at its sorted position.
    PermuteCellSamples([&](int old, std::uint8_t* grid) { samples.Unpack(old, grid); });
    MeanRedLookup = BuildMeanRedLookup(LibraryRedKeys, n);
    comparisonAnalysedFor_ = ComparisonKey();
}

PatchColour Engine::TileStatistics(const Bitmap24& cell, const Bitmap24& cellMask,
                                   std::uint8_t* grid) const
{
    const SampleGrid points = ComparisonGrid(CellWidth, CellHeight, CellDivisions);
    const bool masked = !cellMask.IsEmpty() && cellMask.Width() >= cell.Width() &&
                        cellMask.Height() >= cell.Height();
    ColourSums inside, all;
    for (int c = 0; c < points.columns; ++c) {
        for (int r = 0; r < points.rows; ++r) {
            const int x = c * points.stepX, y = r * points.stepY;
            std::uint8_t* entry = grid + EntryOffset(c, r);
            if (x >= cell.Width() || y >= cell.Height()) {
                std::fill_n(entry, 3, std::uint8_t{0});
                entry[3] = kOutside;
                continue;
            }
            const std::uint8_t* pixel = cell.ScanLine(y) + 3 * x;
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
        for (int c = 0; c < points.columns; ++c)
            for (int r = 0; r < points.rows; ++r)
                if (c * points.stepX < cell.Width() && r * points.stepY < cell.Height())
                    grid[EntryOffset(c, r) + 3] = kInside;
        inside = all;
    }
    return inside.Mean();
}

void Engine::QueryDatabase()
{
    const BusyWork busy(*this);
    if (busy.Refused())
        return;
    const MosaicOptions options = Options();
    if (!SingleCellMode && RefuseUnusableLibrary())
        return;
    host_.SetStatus(" Querying database...");
    const Bitmap24 mask = LoadAlphaMask(options, CellWidth, CellHeight);
    CellBitmap.SetSize(CellWidth, CellHeight);
    MatchSum = 0;
    CandidateScores[0] = 0;
    CandidateIndices[0] = 0;
    const SampleGrid points = ComparisonGrid(CellWidth, CellHeight, CellDivisions);
    const int columns = std::min(points.columns, SampleGridColumns);
    const int rows = std::min(points.rows, SampleGridRows);
    ComparedLibrary library;
    library.planeBytes = ComparedPlaneBytes(columns, rows);
    const std::size_t planeBytes = library.planeBytes;
    const std::size_t sumCount = GridChunkSumCount(planeBytes);
    // Which entries the cells compare follows from the mask alone: a blank cell shows it.
    {
        std::vector<std::uint8_t> blank(kComparisonGridBytes);
        TileStatistics(Bitmap24(CellWidth, CellHeight), mask, blank.data());
        library.inside.resize(planeBytes);
        PackInside(blank.data(), columns, rows, planeBytes, library.inside.data());
    }
    library.grids.resize(3 * planeBytes * (std::size_t(LibrarySize()) + 1));
    library.chunkSums.resize(sumCount * (std::size_t(LibrarySize()) + 1));
    const int batches = (LibrarySize() + kPackBatch - 1) / kPackBatch;
    ForEachOnPool(batches, [&](int batch) {
        const int first = 1 + batch * kPackBatch;
        for (int i = first; i <= std::min(first + kPackBatch - 1, LibrarySize()); ++i) {
            std::uint8_t* grid = library.grids.data() + 3 * planeBytes * std::size_t(i);
            PackPlanes(ComparisonSamples.data() + kComparisonGridBytes * std::size_t(i), columns,
                       rows, planeBytes, grid);
            GridChunkSums(grid, library.inside.data(), planeBytes,
                          library.chunkSums.data() + sumCount * std::size_t(i));
        }
    });
    VisitQueryCells(
        options, false,
        [&](const QueryCell&, const Bitmap24& patch, CellCandidates& cell) {
            thread_local std::vector<std::uint8_t> grid(kComparisonGridBytes);
            cell.colour = TileStatistics(patch, mask, grid.data());
            if (!SingleCellMode)
                RankComparisonCandidates(grid.data(), library, options.quality, cell);
        },
        [&](const QueryCell& at, CellCandidates& cell) {
            SetGridMeans(at.column, at.row, cell.colour);
            if (SingleCellMode)
                CellGrid[GridIndex(kLibraryNumber, at.column, at.row)] = 0;
            else
                MatchSum += PlaceRanked(at, cell, false, 0) / 2;
        });
}

void Engine::RankComparisonCandidates(const std::uint8_t* cellGrid, const ComparedLibrary& library,
                                      int accuracy, CellCandidates& cell) const
{
    // The cell's grid within the library's, packed as the library is and cleared outside
    // the mask, and which of its entries are compared.
    thread_local std::vector<std::uint8_t> packed;
    thread_local std::vector<std::uint8_t> inside;
    thread_local std::vector<std::int16_t> chunkSums;
    thread_local std::vector<std::int32_t> chunkDistances;
    thread_local std::vector<float> differences;
    thread_local std::vector<std::int32_t> positions;
    const SampleGrid grid = ComparisonGrid(CellWidth, CellHeight, CellDivisions);
    const int columns = std::min(grid.columns, SampleGridColumns);
    const int rows = std::min(grid.rows, SampleGridRows);
    const std::size_t planeBytes = library.planeBytes;
    const std::size_t sumCount = GridChunkSumCount(planeBytes);
    packed.assign(3 * planeBytes, 0);
    inside.resize(planeBytes);
    PackPlanes(cellGrid, columns, rows, planeBytes, packed.data());
    const std::int64_t entries = PackInside(cellGrid, columns, rows, planeBytes, inside.data());
    for (int ch = 0; ch < 3; ++ch)
        for (std::size_t j = 0; j < planeBytes; ++j)
            packed[planeBytes * std::size_t(ch) + j] &= inside[j];
    // The library's chunk sums hold for the cells compared by the query's own mask.
    const bool chunked = inside == library.inside;
    chunkSums.resize(sumCount);
    GridChunkSums(packed.data(), inside.data(), planeBytes, chunkSums.data());
    const GridKernel kernel = FastestGridKernel();

    CandidateRange window = CandidateWindow(TruncToInt(float(cell.colour.r)), accuracy);
    cell.wholeLibrary = false;
    for (;;) {
        // The window is in mean-red order around the cell's own: its middle first, where
        // the best are likeliest, so that the bounds pass over more of the rest.
        positions.clear();
        const int middle = window.first + (window.last - window.first + 1) / 2;
        for (const auto& [from, to] : {std::pair{middle, window.last}, {window.first, middle - 1}})
            for (int i = from; i <= to; ++i)
                if (!PictureMissing[std::size_t(i)])
                    positions.push_back(i);
        cell.count = int(positions.size());
        if (cell.count > 0 || cell.wholeLibrary)
            break;
        // Every picture near the cell's red is missing: the best of the rest.
        window = {1, LibrarySize()};
        cell.wholeLibrary = true;
    }
    const auto planesOf = [&](std::int32_t i) {
        return library.grids.data() + 3 * planeBytes * std::size_t(i);
    };
    // A score is Trunc(sqrt(S) + dR + dG + dB), the deviations never negative: so the
    // square root of S alone, truncated, is never above it, nor is sqrt(S) + dR; each
    // is added in the key's own order. A bound of S below S bounds the score too: the
    // distance of the chunk sums costs a thirtieth of S and comes first. The third
    // bound takes S from the second.
    // Trunc(sqrt(S)) is the whole square root of S: past the bar's score s from
    // S = (s + 1)² on, level with it from s² on. No square root is taken.
    const auto pastBar = [](std::int64_t least, std::int32_t i, RankKey bar) {
        const std::int64_t s = RankScore(bar);
        return s < 0 || least >= (s + 1) * (s + 1) || (least >= s * s && i > RankPosition(bar));
    };
    // The chunk distances of the whole window at once: one vectorised pass.
    chunkDistances.assign(std::size_t(std::max(window.last - window.first + 1, 0)), 0);
    if (chunked)
        ChunkSumDistances(library.chunkSums.data() + sumCount * std::size_t(window.first),
                          chunkSums.data(), sumCount, chunkDistances.size(), chunkDistances.data());
    const auto byChunks = [&](std::int32_t i, RankKey bar) {
        return pastBar(chunkDistances[std::size_t(i - window.first)], i, bar);
    };
    std::int64_t total = 0;
    const auto byTotal = [&](std::int32_t i, RankKey bar) {
        total = GridDifferenceTotal(kernel, planesOf(i), packed.data(), inside.data(), planeBytes);
        return pastBar(total, i, bar);
    };
    const auto byTotalAndRed = [&](std::int32_t i, RankKey bar) {
        const GridDifferences d =
            CompareGridPlanes(kernel, planesOf(i), packed.data(), inside.data(), planeBytes, 1);
        const DifferenceSums red{d.sums[0], d.squares[0]};
        return RanksAfter(TruncToInt(std::sqrt(double(total)) + red.Deviation(entries)), i, bar);
    };
    differences.resize(std::size_t(std::max(window.last - window.first + 1, 0)));
    const auto keyOf = [&](std::int32_t i) {
        const GridDifferences d =
            CompareGridPlanes(kernel, planesOf(i), packed.data(), inside.data(), planeBytes);
        const DifferenceSums red{d.sums[0], d.squares[0]};
        const DifferenceSums green{d.sums[1], d.squares[1]};
        const DifferenceSums blue{d.sums[2], d.squares[2]};
        const double total = double(red.sum + green.sum + blue.sum);
        differences[std::size_t(i - window.first)] =
            float((red.Mean(entries) + green.Mean(entries) + blue.Mean(entries)) / 3);
        return MakeRankKey(TruncToInt(std::sqrt(total) + red.Deviation(entries) +
                                      green.Deviation(entries) + blue.Deviation(entries)),
                           i);
    };
    const int wanted = ChoiceReach(cell.count, false, cell.wholeLibrary);
    if (chunked && wanted >= 1 && wanted <= kSeedReach && int(positions.size()) > wanted) {
        // The pictures nearest by chunk distance are ranked first: the worst of their
        // keys is a bar that the best can only lower, so every picture whose distance is
        // already past it is dropped before any of its grid is compared.
        const auto nearer = [&](std::int32_t a, std::int32_t b) {
            const std::int32_t da = chunkDistances[std::size_t(a - window.first)];
            const std::int32_t db = chunkDistances[std::size_t(b - window.first)];
            return da != db ? da < db : a < b;
        };
        std::array<std::int32_t, kSeedReach> seeds;
        const auto seeded = std::partial_sort_copy(positions.begin(), positions.end(),
                                                   seeds.begin(), seeds.begin() + wanted, nearer);
        RankKey bar = 0;
        for (auto seed = seeds.begin(); seed != seeded; ++seed)
            bar = std::max(bar, keyOf(*seed));
        std::erase_if(positions, [&](std::int32_t i) { return byChunks(i, bar); });
    }
    const int best =
        RankBestBounded(positions, wanted, keyOf, cell.ranked, byChunks, byTotal, byTotalAndRed);
    cell.meanDifferences.resize(std::size_t(best));
    for (int i = 0; i < best; ++i)
        cell.meanDifferences[std::size_t(i)] =
            differences[std::size_t(RankPosition(cell.ranked[std::size_t(i)]) - window.first)];
}
