// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterMicroTiles.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

// Flag bit in the info word of an area report that marks it as a line from (Left, Top) to (Right,
// Bottom). When it is set, the low 24 bits carry the line width.
constexpr std::uint32_t AreaInfoLine = 0x40000000;
// Bounds and step, in milliseconds, of the hold time. That is how long a coarser adaptive level
// must last before a faster paint may lower it again.
constexpr int kMinHoldMs = 1000;
constexpr int kMaxHoldMs = 5000;
constexpr int kHoldStepMs = 250;

std::int64_t SteadyMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A tile is empty for union purposes when either its horizontal or its vertical extent has zero
// length, even if the packed value is not 0.
bool HasArea(TMicroTile t)
{
    return MicroTileLeft(t) != MicroTileRight(t) && MicroTileTop(t) != MicroTileBottom(t);
}

// Grows the used range to include tile (column, row). Callers only ever pass tiles of a
// rectangle's corners or single tiles, which keeps the range a bounding box.
void MarkUsed(TMicroTiles& map, int column, int row)
{
    TRect& used = map.BoundsUsedTiles;
    used.Left = std::min(used.Left, column);
    used.Top = std::min(used.Top, row);
    used.Right = std::max(used.Right, column);
    used.Bottom = std::max(used.Bottom, row);
}

void ResetUsed(TMicroTiles& map)
{
    // Left = Columns and Right = 0 make Left > Right, which UsedIsEmpty reads as "nothing
    // touched". The first MarkUsed then replaces both ends through min and max.
    map.BoundsUsedTiles = {map.Columns, map.Rows, 0, 0};
}

bool UsedIsEmpty(const TMicroTiles& map)
{
    return map.BoundsUsedTiles.Left > map.BoundsUsedTiles.Right;
}

/// Calls `visit`(column, row) for every used tile.
template <class Visit> void ForEachUsed(const TMicroTiles& map, Visit visit)
{
    if (UsedIsEmpty(map))
        return;
    const TRect& used = map.BoundsUsedTiles;
    for (int row = used.Top; row <= used.Bottom; ++row)
        for (int column = used.Left; column <= used.Right; ++column)
            visit(column, row);
}

/// The rectangle in buffer coordinates of the run of tiles from `first` to `last` in `row`.
TRect RunRect(const TMicroTiles& map, int row, int first, int last, bool roundToTiles)
{
    // With roundToTiles the run covers whole tiles. Otherwise the rectangle shrinks to the first
    // tile's left edge, the last tile's right edge and the highest top and lowest bottom of any
    // tile in the run. For example, a run of columns 1..2 in row 0 with tiles (4,3,32,10) and
    // (0,6,20,30) gives (36,3,84,30).
    TRect r{first * MicroTileSize, row * MicroTileSize, (last + 1) * MicroTileSize,
            (row + 1) * MicroTileSize};
    if (!roundToTiles) {
        int top = MicroTileSize, bottom = 0;
        for (int c = first; c <= last; ++c) {
            top = std::min(top, MicroTileTop(map.At(c, row)));
            bottom = std::max(bottom, MicroTileBottom(map.At(c, row)));
        }
        r.Left += MicroTileLeft(map.At(first, row));
        r.Right = last * MicroTileSize + MicroTileRight(map.At(last, row));
        r.Top = row * MicroTileSize + top;
        r.Bottom = row * MicroTileSize + bottom;
    }
    // Tile rectangles are relative to the map origin, so they are shifted back into buffer
    // coordinates here.
    OffsetRectBy(r, map.BoundsRect.Left, map.BoundsRect.Top);
    return r;
}

} // namespace

TMicroTile MicroTileUnion(TMicroTile dst, TMicroTile src)
{
    // A full dst cannot grow, and an src without area adds nothing, so dst is kept. Checking these
    // first also means an empty dst never turns into a zero-area src.
    if (dst == MicroTileFull || src == MicroTileEmpty || !HasArea(src))
        return dst;
    if (dst == MicroTileEmpty || src == MicroTileFull)
        return src;
    // Otherwise the result is the bounding box of both. For example, (0,5,10,20) united with
    // (8,0,32,12) gives (0,0,32,20).
    return PackMicroTile(std::min(MicroTileLeft(dst), MicroTileLeft(src)),
                         std::min(MicroTileTop(dst), MicroTileTop(src)),
                         std::max(MicroTileRight(dst), MicroTileRight(src)),
                         std::max(MicroTileBottom(dst), MicroTileBottom(src)));
}

void MicroTilesSetSize(TMicroTiles& map, const TRect& rect)
{
    map.BoundsRect = rect;
    // One more column and row than the pixel size divided by 32, so a width of 64 gives 3 columns.
    // Negative sizes count as 0, giving a 1 x 1 map.
    map.Columns = (std::max(rect.Width(), 0) >> MicroTileShift) + 1;
    map.Rows = (std::max(rect.Height(), 0) >> MicroTileShift) + 1;
    // Storage is sized with an extra row and column beyond Columns x Rows, while At indexes only
    // with Columns as the stride.
    map.Count = (map.Columns + 1) * (map.Rows + 1);
    map.Tiles.assign(std::size_t(map.Count), MicroTileEmpty);
    ResetUsed(map);
}

void MicroTilesClear(TMicroTiles& map, TMicroTile value)
{
    std::fill(map.Tiles.begin(), map.Tiles.end(), value);
    ResetUsed(map);
}

void MicroTilesClearUsed(TMicroTiles& map)
{
    // Only tiles inside the used range are reset. This is cheaper than MicroTilesClear when few
    // tiles changed and leaves the same result, because untouched tiles are already empty.
    ForEachUsed(map, [&](int c, int r) { map.At(c, r) = MicroTileEmpty; });
    ResetUsed(map);
}

void MicroTilesCopy(TMicroTiles& dst, const TMicroTiles& src)
{
    dst.BoundsRect = src.BoundsRect;
    dst.Columns = src.Columns;
    dst.Rows = src.Rows;
    dst.Count = src.Count;
    // dst is refilled with empty tiles and only src's used range is copied over. Tiles of src
    // outside that range are taken to be empty.
    dst.Tiles.assign(std::size_t(src.Count), MicroTileEmpty);
    dst.BoundsUsedTiles = src.BoundsUsedTiles;
    ForEachUsed(src, [&](int c, int r) { dst.At(c, r) = src.At(c, r); });
}

void MicroTilesAddRect(TMicroTiles& map, TRect rect, bool roundToTiles)
{
    // Rectangles may arrive with swapped corners, for example from a line's endpoints, so they are
    // normalised before clipping.
    OrderPair(rect.Left, rect.Right);
    OrderPair(rect.Top, rect.Bottom);
    // Clipping to BoundsRect keeps every tile index within the map. A rectangle lying wholly
    // outside it, or with no area, changes nothing and does not touch the used range.
    if (!IntersectRects(rect, rect, map.BoundsRect) || RectIsEmpty(rect))
        return;
    OffsetRectBy(rect, -map.BoundsRect.Left, -map.BoundsRect.Top);
    const int firstColumn = rect.Left >> MicroTileShift;
    // Right and Bottom are exclusive, so the last touched pixel is Right - 1. For rect
    // (10,5,70,40) this gives columns 0..2 and rows 0..1.
    const int lastColumn = (rect.Right - 1) >> MicroTileShift;
    const int firstRow = rect.Top >> MicroTileShift;
    const int lastRow = (rect.Bottom - 1) >> MicroTileShift;
    for (int row = firstRow; row <= lastRow; ++row) {
        const int y = row * MicroTileSize;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int x = column * MicroTileSize;
            // The part is the rectangle's overlap with this tile in tile-local coordinates. In the
            // example, tile (1,0) at x = 32 gets (0,5,32,32) and tile (2,1) at (64,32) gets
            // (0,0,6,8).
            const TMicroTile part =
                roundToTiles ? MicroTileFull
                             : PackMicroTile(std::max(rect.Left - x, 0), std::max(rect.Top - y, 0),
                                             std::min(rect.Right - x, MicroTileSize),
                                             std::min(rect.Bottom - y, MicroTileSize));
            map.At(column, row) = MicroTileUnion(map.At(column, row), part);
        }
    }
    MarkUsed(map, firstColumn, firstRow);
    MarkUsed(map, lastColumn, lastRow);
}

void MicroTilesAddLine(TMicroTiles& map, int x1, int y1, int x2, int y2, int lineWidth,
                       bool roundToTiles)
{
    // Boxes grow by twice the line width on every side. This covers the stroke's width and its end
    // caps, at the cost of marking a wider area.
    const int grow = 2 * lineWidth;
    auto addBox = [&](int ax, int ay, int bx, int by) {
        TRect box{std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
        InflateRectBy(box, grow, grow);
        MicroTilesAddRect(map, box, roundToTiles);
    };
    const int dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 || dy == 0) {
        addBox(x1, y1, x2, y2);
        return;
    }
    // Steps of one tile along the major axis, the minor axis advancing in 16.16.
    const bool alongX = std::abs(dx) >= std::abs(dy);
    const int major = alongX ? std::abs(dx) : std::abs(dy);
    // Minor-axis change for one full 32-pixel major step, in 16.16 fixed point. For dx = 100 and
    // dy = 50 it is 16 pixels per step: three steps of 32 add 48, and the last 4-pixel step adds
    // 2, ending exactly at y2.
    const std::int64_t minorStep = (std::int64_t(alongX ? dy : dx) << 16) * MicroTileSize / major;
    // The major position walks towards the second endpoint, so lines drawn right-to-left or
    // bottom-to-top are handled the same way.
    const int majorSign = (alongX ? dx : dy) > 0 ? 1 : -1;
    std::int64_t minor = std::int64_t(alongX ? y1 : x1) << 16;
    int position = alongX ? x1 : y1;
    for (int done = 0; done < major; done += MicroTileSize) {
        const int step = std::min(MicroTileSize, major - done);
        const std::int64_t nextMinor = minor + minorStep * step / MicroTileSize;
        const int next = position + majorSign * step;
        // Each step adds the bounding box of its segment, so the line is covered by a staircase of
        // boxes instead of one large box over its whole extent.
        const int m0 = int(minor >> 16), m1 = int(nextMinor >> 16);
        if (alongX)
            addBox(position, m0, next, m1);
        else
            addBox(m0, position, m1, next);
        position = next;
        minor = nextMinor;
    }
}

void MicroTilesUnion(TMicroTiles& dst, const TMicroTiles& src, bool roundToTiles)
{
    ForEachUsed(src, [&](int c, int r) {
        const TMicroTile tile = src.At(c, r);
        // Tiles of src beyond dst's grid are dropped, so maps of different sizes can be united
        // without indexing outside dst.
        if (tile == MicroTileEmpty || c >= dst.Columns || r >= dst.Rows)
            return;
        // Unlike MicroTilesAddRect, the used range grows tile by tile, because src's changed tiles
        // need not form a rectangle.
        dst.At(c, r) = MicroTileUnion(dst.At(c, r), roundToTiles ? MicroTileFull : tile);
        MarkUsed(dst, c, r);
    });
}

int MicroTilesCalcRects(const TMicroTiles& map, TRectList* dst, const TRect& clip, bool countOnly,
                        bool roundToTiles)
{
    std::vector<TRect> rects;
    // previousRow holds the indexes of the rectangles reached in the row above, so a run can
    // extend a rectangle from that row only.
    std::vector<std::size_t> previousRow, currentRow; // indexes into rects
    if (!UsedIsEmpty(map)) {
        const TRect& used = map.BoundsUsedTiles;
        for (int row = used.Top; row <= used.Bottom; ++row) {
            currentRow.clear();
            for (int c = used.Left; c <= used.Right; ++c) {
                if (map.At(c, row) == MicroTileEmpty)
                    continue;
                const int first = c;
                // Extends the run over the neighbouring non-empty tiles. c ends on the run's last
                // tile, and the outer loop continues after it.
                while (c + 1 <= used.Right && map.At(c + 1, row) != MicroTileEmpty)
                    ++c;
                TRect r = RunRect(map, row, first, c, roundToTiles);
                // A run clipped away entirely is skipped, and it does not extend any rectangle
                // from the row above.
                if (!IntersectRects(r, r, clip) || RectIsEmpty(r))
                    continue;
                const auto above =
                    std::find_if(previousRow.begin(), previousRow.end(), [&](auto i) {
                        return rects[i].Left == r.Left && rects[i].Right == r.Right &&
                               rects[i].Bottom >= r.Top;
                    });
                if (above != previousRow.end()) {
                    rects[*above].Bottom = std::max(rects[*above].Bottom, r.Bottom);
                    // The merged rectangle's index moves on to the current row, so it can keep
                    // growing down rows that follow.
                    currentRow.push_back(*above);
                } else {
                    currentRow.push_back(rects.size());
                    rects.push_back(r);
                }
            }
            // After the swap, the current row's indexes become the ones the next row may extend.
            std::swap(previousRow, currentRow);
        }
    }
    // The count covers every rectangle built, whether or not they are added to dst.
    if (dst && !countOnly)
        for (const TRect& r : rects)
            dst->Add(r);
    return int(rects.size());
}

// ---------------------------------------------------------------------------------------
// TMicroTilesRepaintOptimizer

TMicroTilesRepaintOptimizer::TMicroTilesRepaintOptimizer(TBitmap32& buffer, TRectList& invalidRects)
    : TCustomRepaintOptimizer(buffer, invalidRects), clock_(SteadyMicroseconds)
{
}

void TMicroTilesRepaintOptimizer::BindCollections(bool bind)
{
    for (TLayerCollection* collection : Collections()) {
        if (bind) {
            // Collections report changed layers and changed areas through these callbacks.
            // Unbinding clears them, so a disabled optimiser records nothing.
            collection->OnLayerUpdated = [this](TLayerCollection&, TCustomLayer& layer) {
                NoteChangedLayer(layer);
            };
            collection->OnAreaUpdated = [this](TLayerCollection&, const TRect& area,
                                               std::uint32_t info) { NoteChangedArea(area, info); };
        } else {
            collection->OnLayerUpdated = nullptr;
            collection->OnAreaUpdated = nullptr;
        }
    }
}

void TMicroTilesRepaintOptimizer::SetEnabled(bool value)
{
    if (value == Enabled())
        return;
    TCustomRepaintOptimizer::SetEnabled(value);
    BindCollections(value);
    if (value) {
        // Turning on sizes the maps to the buffer, measures every layer and marks the whole buffer
        // invalid, so the first paint is complete.
        NoteBufferSize(Buffer().Width(), Buffer().Height());
        return;
    }
    // Turning off drops all tiles and layer measurements. When it is turned on again, they are
    // rebuilt from scratch.
    workingTiles_ = tempTiles_ = invalidTiles_ = TMicroTiles{};
    oldTiles_.clear();
    invalidLayers_.clear();
    oldTilesValid_ = updatesAvailable_ = false;
}

void TMicroTilesRepaintOptimizer::NoteBufferSize(int newWidth, int newHeight)
{
    bufferBounds_ = {0, 0, newWidth, newHeight};
    ResetTiles();
}

void TMicroTilesRepaintOptimizer::MeasureLayer(TCustomLayer& layer, TMicroTiles& tiles)
{
    MicroTilesSetSize(tiles, bufferBounds_);
    // While measuring, the buffer reports each area the layer would paint. The area is recorded
    // exactly, never rounded, so the layer's stored coverage stays precise at any adaptive level.
    Buffer().StartMeasure([&tiles](TBitmap32&, const TRect& area, std::uint32_t info) {
        if (info & AreaInfoLine)
            MicroTilesAddLine(tiles, area.Left, area.Top, area.Right, area.Bottom,
                              int(info & 0xFFFFFF), false);
        else
            MicroTilesAddRect(tiles, area, false);
    });
    layer.PaintTo(Buffer());
    Buffer().StopMeasure();
}

void TMicroTilesRepaintOptimizer::ValidateOldTiles()
{
    // Every layer of every collection is measured anew. This is its coverage at this moment,
    // against which later changes are compared.
    oldTiles_.clear();
    for (TLayerCollection* collection : Collections())
        for (int i = 0; i < collection->Count(); ++i)
            MeasureLayer(*collection->Items(i), oldTiles_[collection->Items(i)]);
    oldTilesValid_ = true;
}

void TMicroTilesRepaintOptimizer::ResetTiles()
{
    oldTilesValid_ = false;
    MicroTilesSetSize(workingTiles_, bufferBounds_);
    MicroTilesSetSize(tempTiles_, bufferBounds_);
    MicroTilesSetSize(invalidTiles_, bufferBounds_);
    ValidateOldTiles();
    // The whole buffer becomes invalid in whole tiles, and updates are flagged so that the next
    // paint repaints it.
    MicroTilesAddRect(invalidTiles_, bufferBounds_, true);
    updatesAvailable_ = true;
}

void TMicroTilesRepaintOptimizer::NoteChangedArea(const TRect& area, std::uint32_t info)
{
    // From level 1 upwards changes are rounded to whole tiles. This gives coarser but fewer and
    // simpler rectangles.
    const bool roundToTiles = level_ > 0;
    if (info & AreaInfoLine)
        MicroTilesAddLine(invalidTiles_, area.Left, area.Top, area.Right, area.Bottom,
                          int(info & 0xFFFFFF), roundToTiles);
    else
        MicroTilesAddRect(invalidTiles_, area, roundToTiles);
    updatesAvailable_ = true;
}

void TMicroTilesRepaintOptimizer::NoteChangedLayer(TCustomLayer& layer)
{
    // Layer changes are ignored until old coverage exists. A layer already queued is not queued
    // twice, since BuildDirtyRects measures each queued layer once.
    if (!oldTilesValid_ ||
        std::find(invalidLayers_.begin(), invalidLayers_.end(), &layer) != invalidLayers_.end())
        return;
    invalidLayers_.push_back(&layer);
    updatesAvailable_ = true;
}

void TMicroTilesRepaintOptimizer::CollectionListChanged(TLayerCollection&,
                                                        TLayerListNotification action,
                                                        TCustomLayer* layer, int)
{
    switch (action) {
    case lnLayerAdded:
    case lnLayerInserted:
        if (layer)
            MicroTilesSetSize(oldTiles_[layer], bufferBounds_);
        break;
    case lnLayerDeleted:
        if (const auto it = oldTiles_.find(layer); it != oldTiles_.end()) {
            // A removed layer's last measured area must be repainted to erase it.
            MicroTilesUnion(invalidTiles_, it->second, level_ > 0);
            oldTiles_.erase(it);
        }
        // The removed layer is dropped from the queue so that BuildDirtyRects never measures it.
        std::erase(invalidLayers_, layer);
        updatesAvailable_ = true;
        break;
    case lnCleared:
        // Clearing a collection invalidates everything its layers covered. The adaptive timing
        // starts over, because the scene has changed as a whole.
        for (const auto& [owner, tiles] : oldTiles_)
            MicroTilesUnion(invalidTiles_, tiles, level_ > 0);
        oldTiles_.clear();
        invalidLayers_.clear();
        ResetAdaptiveTiming();
        updatesAvailable_ = true;
        break;
    }
}

void TMicroTilesRepaintOptimizer::BuildDirtyRects()
{
    if (!updatesAvailable_)
        return;
    // For each changed layer, both its new and its old coverage are invalid: the new to draw it,
    // the old to erase where it no longer paints. The new measurement then replaces the old one.
    for (TCustomLayer* layer : invalidLayers_) {
        MeasureLayer(*layer, workingTiles_);
        MicroTilesUnion(invalidTiles_, workingTiles_, level_ > 0);
        MicroTilesUnion(invalidTiles_, oldTiles_[layer], level_ > 0);
        MicroTilesCopy(oldTiles_[layer], workingTiles_);
    }
    invalidLayers_.clear();
    const int count =
        MicroTilesCalcRects(invalidTiles_, &InvalidRects(), bufferBounds_, false, level_ > 0);
    // At the coarsest level a growing list costs more than one full repaint.
    if (level_ == 2 && count > lastRectCount_)
        InvalidRects().Clear();
    lastRectCount_ = count;
    // The invalid tiles are consumed once they become rectangles, so the next frame starts from an
    // empty map.
    MicroTilesClearUsed(invalidTiles_);
}

void TMicroTilesRepaintOptimizer::BufferPaintStarting()
{
    if (adaptiveMode_)
        paintStartedAt_ = clock_();
}

void TMicroTilesRepaintOptimizer::BufferPaintFinished()
{
    updatesAvailable_ = false;
    if (!adaptiveMode_)
        return;
    const std::int64_t finishedAt = clock_();
    const std::int64_t elapsed = finishedAt - paintStartedAt_;
    // Milliseconds wrapping at 32 bits, as the hold time is measured.
    const std::uint32_t now = std::uint32_t(finishedAt / 1000);
    // A slower paint than the last one raises the level by one, up to 2, and lengthens the hold by
    // 250 ms, capped at 5000. For example, level 0 with a 1000 ms hold becomes level 1 with 1250.
    if (elapsed > lastPaintTime_ && level_ < 2) {
        ++level_;
        holdTime_ = std::clamp(holdTime_ + kHoldStepMs, kMinHoldMs, kMaxHoldMs);
        levelChangedAt_ = now;
    } else if (elapsed < lastPaintTime_ && level_ > 0 &&
               now - levelChangedAt_ >= std::uint32_t(holdTime_)) {
        --level_;
        levelChangedAt_ = now;
    }
    // Each paint is compared only with the one before it, not with an average.
    lastPaintTime_ = elapsed;
}

void TMicroTilesRepaintOptimizer::ResetAdaptiveTiming()
{
    level_ = 0;
    // The hold time returns to its minimum together with the level.
    holdTime_ = kMinHoldMs;
    lastPaintTime_ = 0;
}
