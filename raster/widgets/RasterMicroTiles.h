// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterRepaintOpt.h"
#include "RasterSystem.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

/// Micro tiles: a buffer cut into 32 x 32 tiles, each remembering the bounding box of what
/// changed inside it, and the repaint optimiser built on them.

/// One tile's changed box: left shl 24 or top shl 16 or right shl 8 or bottom, each 0..32
/// inside the tile. 0 is empty.
using TMicroTile = std::uint32_t;

constexpr int MicroTileShift = 5;
constexpr int MicroTileSize = 1 << MicroTileShift;
constexpr TMicroTile MicroTileEmpty = 0;
constexpr TMicroTile MicroTileFull = 0x2020; // (0, 0, 32, 32)

constexpr TMicroTile PackMicroTile(int left, int top, int right, int bottom)
{
    return TMicroTile(left) << 24 | TMicroTile(top) << 16 | TMicroTile(right) << 8 |
           TMicroTile(bottom);
}
constexpr int MicroTileLeft(TMicroTile t)
{
    return int(t >> 24);
}
constexpr int MicroTileTop(TMicroTile t)
{
    return int(t >> 16 & 0xFF);
}
constexpr int MicroTileRight(TMicroTile t)
{
    return int(t >> 8 & 0xFF);
}
constexpr int MicroTileBottom(TMicroTile t)
{
    return int(t & 0xFF);
}

/// The union of two tiles: `dst` when it is full or `src` is empty or has no area; `src` when
/// `dst` is empty or `src` is full; else their bounding box.
TMicroTile MicroTileUnion(TMicroTile dst, TMicroTile src);

/// A tile map over `BoundsRect`. `BoundsUsedTiles` is the range of touched tiles, in tile
/// units with inclusive ends; (Columns, Rows, 0, 0) when none is touched.
struct TMicroTiles {
    TRect BoundsRect;
    int Columns = 0;
    int Rows = 0;
    TRect BoundsUsedTiles;
    int Count = 0;
    std::vector<TMicroTile> Tiles;

    TMicroTile& At(int column, int row) { return Tiles[std::size_t(row * Columns + column)]; }
    TMicroTile At(int column, int row) const { return Tiles[std::size_t(row * Columns + column)]; }
};

/// Sizes the map for `rect` (columns (width shr 5) + 1, rows likewise) and clears it.
void MicroTilesSetSize(TMicroTiles& map, const TRect& rect);
/// Every tile := `value`; the used range becomes empty.
void MicroTilesClear(TMicroTiles& map, TMicroTile value = MicroTileEmpty);
/// Clears only the used tiles, then the used range.
void MicroTilesClearUsed(TMicroTiles& map);
void MicroTilesCopy(TMicroTiles& dst, const TMicroTiles& src);
/// Adds `rect` (map coordinates, normalised and clamped to the map): with `roundToTiles`
/// every touched tile becomes full, else each gets the part it covers.
void MicroTilesAddRect(TMicroTiles& map, TRect rect, bool roundToTiles);
/// Adds a line of `lineWidth` as rectangles grown by 2 * `lineWidth`: one for a horizontal
/// or vertical line, else one per 32-pixel step along the major axis.
void MicroTilesAddLine(TMicroTiles& map, int x1, int y1, int x2, int y2, int lineWidth,
                       bool roundToTiles);
/// Unites `src`'s used tiles into `dst` (whole tiles with `roundToTiles`).
void MicroTilesUnion(TMicroTiles& dst, const TMicroTiles& src, bool roundToTiles);
/// Appends rectangles covering every changed pixel, clipped to `clip`, to `dst` (unless
/// `countOnly`) and returns how many there are: runs of changed tiles in a row become one
/// rectangle, which grows downward over a run of the same left and right in the next row.
int MicroTilesCalcRects(const TMicroTiles& map, TRectList* dst, const TRect& clip, bool countOnly,
                        bool roundToTiles);

/// A tile map per layer: the tiles the layer covered when it was last measured.
using TMicroTilesMap = std::unordered_map<const TCustomLayer*, TMicroTiles>;

/// The default repaint optimiser of the paint boxes: collects changed areas and layers in
/// tiles and hands out the rectangles to repaint; adapts to slow repaints by rounding
/// changes to whole tiles, and, when that does not help, by repainting all at once.
class TMicroTilesRepaintOptimizer : public TCustomRepaintOptimizer {
  public:
    /// What the adaptive rule reads the time from: microseconds on a steady clock, from any
    /// origin. It times the buffer paints and how long a level has been held.
    using Clock = std::function<std::int64_t()>;

    TMicroTilesRepaintOptimizer(TBitmap32& buffer, TRectList& invalidRects);

    void SetEnabled(bool value) override;
    void BufferPaintStarting() override;
    void BufferPaintFinished() override;
    void ResetTiles() override;
    bool HasPendingUpdates() const override { return updatesAvailable_; }
    void BuildDirtyRects() override;
    void NoteChangedArea(const TRect& area, std::uint32_t info) override;
    void NoteChangedLayer(TCustomLayer& layer) override;
    void NoteBufferSize(int newWidth, int newHeight) override;

    /// 0 to 2: how coarse changes are recorded and repainted.
    int AdaptiveLevel() const { return level_; }
    /// Replaces the steady clock, so that a test decides how long each paint takes.
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    const TMicroTiles& InvalidTiles() const { return invalidTiles_; }

  protected:
    void CollectionListChanged(TLayerCollection& sender, TLayerListNotification action,
                               TCustomLayer* layer, int index) override;

  private:
    void BindCollections(bool bind);
    /// Measures `layer` by painting it into the buffer in measuring mode.
    void MeasureLayer(TCustomLayer& layer, TMicroTiles& tiles);
    void ValidateOldTiles();
    void ResetAdaptiveTiming();

    TRect bufferBounds_;
    TMicroTiles workingTiles_, tempTiles_, invalidTiles_;
    bool oldTilesValid_ = false;
    bool updatesAvailable_ = false;
    bool adaptiveMode_ = true;
    std::vector<TCustomLayer*> invalidLayers_;
    TMicroTilesMap oldTiles_;
    Clock clock_;
    std::int64_t paintStartedAt_ = 0;
    std::int64_t lastPaintTime_ = 0;
    int lastRectCount_ = 0;
    int level_ = 0;
    int holdTime_ = 1000;
    std::uint32_t levelChangedAt_ = 0;
};
