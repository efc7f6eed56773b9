// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImage.h"
#include "RasterMicroTiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(MicroTiles, UnionRules)
{
    const TMicroTile part = PackMicroTile(4, 4, 8, 8);
    EXPECT_EQ(MicroTileUnion(MicroTileEmpty, part), part);
    EXPECT_EQ(MicroTileUnion(MicroTileFull, part), MicroTileFull);
    EXPECT_EQ(MicroTileUnion(part, MicroTileEmpty), part);
    EXPECT_EQ(MicroTileUnion(part, PackMicroTile(6, 6, 6, 9)), part) << "no area";
    EXPECT_EQ(MicroTileUnion(part, PackMicroTile(0, 6, 5, 20)), PackMicroTile(0, 4, 8, 20));
}

TEST(MicroTiles, RectanglesCoverWhatWasAdded)
{
    TMicroTiles map;
    MicroTilesSetSize(map, {0, 0, 200, 100});
    EXPECT_EQ(map.Columns, 7);
    EXPECT_EQ(map.Rows, 4);
    MicroTilesAddRect(map, {70, 40, 10, 10}, false);    // reversed: normalised
    MicroTilesAddRect(map, {150, 90, 400, 400}, false); // clamped to the map
    TRectList rects;
    const int count = MicroTilesCalcRects(map, &rects, {0, 0, 200, 100}, false, false);
    ASSERT_EQ(count, rects.Count());
    // Every added pixel lies in some rectangle; the first rectangle spans the first
    // area's rows as one block.
    auto covered = [&](int x, int y) {
        for (int i = 0; i < rects.Count(); ++i)
            if (PointInRect(*rects.Item(i), {x, y}))
                return true;
        return false;
    };
    for (const TPoint p :
         {TPoint{10, 10}, TPoint{69, 39}, TPoint{40, 25}, TPoint{150, 90}, TPoint{199, 99}})
        EXPECT_TRUE(covered(p.X, p.Y)) << p.X << "," << p.Y;
    EXPECT_FALSE(covered(100, 20));
    EXPECT_EQ(*rects.Item(0), (TRect{10, 10, 70, 40}));

    MicroTilesClearUsed(map);
    EXPECT_EQ(MicroTilesCalcRects(map, nullptr, {0, 0, 200, 100}, true, false), 0);
}

TEST(MicroTiles, OptimiserReportsChangedAreas)
{
    TBitmap32 buffer;
    buffer.SetSize(100, 100);
    TRectList dirty;
    TMicroTilesRepaintOptimizer optimizer(buffer, dirty);
    optimizer.SetEnabled(true);
    optimizer.BuildDirtyRects(); // the reset marks the whole buffer
    ASSERT_EQ(dirty.Count(), 1);
    EXPECT_EQ(*dirty.Item(0), (TRect{0, 0, 100, 100}));
    optimizer.BufferPaintFinished();
    dirty.Clear();
    optimizer.NoteChangedArea({5, 6, 7, 8}, AreaInfoRect);
    EXPECT_TRUE(optimizer.HasPendingUpdates());
    optimizer.BuildDirtyRects();
    ASSERT_EQ(dirty.Count(), 1);
    const TRect& r = *dirty.Item(0);
    EXPECT_TRUE(r.Left <= 5 && r.Top <= 6 && r.Right >= 7 && r.Bottom >= 8);
}

/// A layer that is hit inside a rectangle.
class BoxLayer : public TCustomLayer {
  public:
    using TCustomLayer::TCustomLayer;
    TRect box{10, 10, 20, 20};
    bool IsHit(int x, int y) override { return PointInRect(box, {x, y}); }
};

TEST(LayerCollection, RoutesTheMouseToTheLayerHit)
{
    TImage32 image;
    TLayerCollection& layers = image.LayerList();
    BoxLayer* layer = layers.Add<BoxLayer>();
    EXPECT_EQ(layers.Count(), 1);
    EXPECT_EQ(layers.MouseDown(Qt::LeftButton, {}, 15, 15), nullptr)
        << "a layer without mouse events is passed over";
    layer->SetLayerOptions(layer->LayerOptions() | LOB_MOUSE_EVENTS);
    EXPECT_EQ(layers.MouseDown(Qt::LeftButton, {}, 50, 50), nullptr);
    EXPECT_EQ(layers.MouseDown(Qt::LeftButton, {}, 15, 15), layer);
    EXPECT_EQ(layers.MouseListener(), layer);
    EXPECT_EQ(layers.MouseMove({}, 90, 90), layer) << "the listener keeps the mouse";
    EXPECT_EQ(layers.MouseUp(Qt::LeftButton, {}, 90, 90), layer);
    EXPECT_EQ(layers.MouseListener(), nullptr);

    layers.Delete(0);
    EXPECT_EQ(layers.Count(), 0);
    EXPECT_THROW(layers.EndUpdate(), std::logic_error);
}

TEST(LayerCollection, VisibleLayerChangesRepaintTheImage)
{
    TImage32 image;
    int changes = 0;
    image.OnChange = [&](QWidget*) { ++changes; };
    TCustomLayer* layer = image.LayerList().Add<TCustomLayer>();
    const int afterAdd = changes;
    EXPECT_GT(afterAdd, 0);
    layer->Changed();
    EXPECT_EQ(changes, afterAdd + 1);
    layer->SetLayerOptions(LOB_NO_UPDATE);
    const int hidden = changes;
    layer->Changed();
    EXPECT_EQ(changes, hidden) << "no-update layers report nothing";
}

} // namespace
