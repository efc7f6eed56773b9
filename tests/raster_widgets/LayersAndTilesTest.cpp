// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImage.h"
#include "RasterMicroTiles.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// An empty tile adds nothing and a full tile absorbs everything. A tile with no area, such as (6,
// 6, 6, 9) with zero width, leaves the other unchanged. Otherwise the result is the bounding box:
// (4, 4, 8, 8) with (0, 6, 5, 20) gives (0, 4, 8, 20).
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
    // 7 x 4 tiles are consistent with 32-pixel tiles rounded up: 200 / 32 = 6.25 and 100 / 32 =
    // 3.125.
    EXPECT_EQ(map.Columns, 7);
    EXPECT_EQ(map.Rows, 4);
    // Left and right and top and bottom are swapped here, so the area recorded is (10, 10, 70,
    // 40).
    MicroTilesAddRect(map, {70, 40, 10, 10}, false);    // reversed: normalised
    // Only (150, 90, 200, 100) lies inside the 200 x 100 map.
    MicroTilesAddRect(map, {150, 90, 400, 400}, false); // clamped to the map
    TRectList rects;
    // The return value is the number of rectangles written, so it must equal the list's count.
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
    // (100, 20) lies in neither added area.
    EXPECT_FALSE(covered(100, 20));
    // The first rectangle matches the added pixels exactly, not the 32-pixel tiles around them.
    EXPECT_EQ(*rects.Item(0), (TRect{10, 10, 70, 40}));

    MicroTilesClearUsed(map);
    // Once the used tiles are cleared no rectangle remains; a null list still returns the count.
    EXPECT_EQ(MicroTilesCalcRects(map, nullptr, {0, 0, 200, 100}, true, false), 0);
}

TEST(MicroTiles, OptimiserReportsChangedAreas)
{
    TBitmap32 buffer;
    buffer.SetSize(100, 100);
    TRectList dirty;
    TMicroTilesRepaintOptimizer optimizer(buffer, dirty);
    optimizer.SetEnabled(true);
    // Enabling resets the optimiser, so the first build reports the entire 100 x 100 buffer.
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
    // The rectangle need only contain the noted area, since a coarser level may round it out to
    // whole tiles.
    EXPECT_TRUE(r.Left <= 5 && r.Top <= 6 && r.Right >= 7 && r.Bottom >= 8);
}

TEST(MicroTiles, AdaptiveLevelFollowsPaintTimes)
{
    TBitmap32 buffer;
    buffer.SetSize(100, 100);
    TRectList dirty;
    TMicroTilesRepaintOptimizer optimizer(buffer, dirty);
    std::int64_t now = 0; // microseconds
    // An injected clock makes every paint time exact and independent of the machine.
    optimizer.SetClock([&] { return now; });
    optimizer.SetEnabled(true);
    // Each paint takes exactly `microseconds` on the injected clock.
    const auto paint = [&](std::int64_t microseconds) {
        optimizer.BufferPaintStarting();
        now += microseconds;
        optimizer.BufferPaintFinished();
    };
    // The rectangles one changed area becomes: exact at level 0, whole 32-pixel tiles above.
    const auto repainted = [&] {
        dirty.Clear();
        optimizer.NoteChangedArea({40, 40, 50, 50}, AreaInfoRect);
        optimizer.BuildDirtyRects();
        std::vector<TRect> rects;
        for (int i = 0; i < dirty.Count(); ++i)
            rects.push_back(*dirty.Item(i));
        return rects;
    };
    const std::vector<TRect> exact = {{40, 40, 50, 50}};
    const std::vector<TRect> tiles = {{32, 32, 64, 64}};
    // The build and first paint below give the optimiser its first timing, set against no earlier
    // paint.
    optimizer.BuildDirtyRects();
    paint(100);
    dirty.Clear();

    // A first paint of 100 us is slower than none: level 1, held 1250 ms, then 1500 ms at 2.
    EXPECT_EQ(optimizer.AdaptiveLevel(), 1);
    EXPECT_EQ(repainted(), tiles);
    // 200 us is slower than the previous 100 us, so the level rises to 2.
    paint(200);
    EXPECT_EQ(optimizer.AdaptiveLevel(), 2) << "slower again";
    paint(300);
    EXPECT_EQ(optimizer.AdaptiveLevel(), 2) << "2 is the coarsest";
    paint(100);
    EXPECT_EQ(optimizer.AdaptiveLevel(), 2) << "faster, but inside the 1500 ms hold";
    now += 1'499'000;
    paint(50);
    EXPECT_EQ(optimizer.AdaptiveLevel(), 2) << "1499 ms after the change";
    // Together with the 1499 ms above and the paints' own time, the hold has now passed, so a
    // faster paint lowers the level by one.
    now += 1'000;
    paint(40);
    EXPECT_EQ(optimizer.AdaptiveLevel(), 1) << "faster once the hold is over";
    now += 1'500'000;
    paint(40);
    EXPECT_EQ(optimizer.AdaptiveLevel(), 1) << "as fast as before: no change";
    // 30 us is faster than 40 us, and the 1250 ms hold at level 1 has passed, so the level drops
    // to 0.
    paint(30);
    EXPECT_EQ(optimizer.AdaptiveLevel(), 0);
    EXPECT_EQ(repainted(), exact);
}

/// A layer that is hit inside a rectangle.
class BoxLayer : public TCustomLayer {
  public:
    using TCustomLayer::TCustomLayer;
    TRect box{10, 10, 20, 20};
    // A hit is any point inside `box`, which spans 10 to 20 on each axis.
    bool IsHit(int x, int y) override { return PointInRect(box, {x, y}); }
};

TEST(LayerCollection, RoutesTheMouseToTheLayerHit)
{
    TImage32 image;
    TLayerCollection& layers = image.LayerList();
    BoxLayer* layer = layers.Add<BoxLayer>();
    EXPECT_EQ(layers.Count(), 1);
    // Without LOB_MOUSE_EVENTS the layer is skipped even though (15, 15) hits its box.
    EXPECT_EQ(layers.MouseDown(Qt::LeftButton, {}, 15, 15), nullptr)
        << "a layer without mouse events is passed over";
    layer->SetLayerOptions(layer->LayerOptions() | LOB_MOUSE_EVENTS);
    EXPECT_EQ(layers.MouseDown(Qt::LeftButton, {}, 50, 50), nullptr);
    EXPECT_EQ(layers.MouseDown(Qt::LeftButton, {}, 15, 15), layer);
    EXPECT_EQ(layers.MouseListener(), layer);
    // After a press, the layer that took it keeps receiving moves and the release, even at (90,
    // 90) outside its box. The release then clears the listener.
    EXPECT_EQ(layers.MouseMove({}, 90, 90), layer) << "the listener keeps the mouse";
    EXPECT_EQ(layers.MouseUp(Qt::LeftButton, {}, 90, 90), layer);
    EXPECT_EQ(layers.MouseListener(), nullptr);

    layers.Delete(0);
    EXPECT_EQ(layers.Count(), 0);
    // EndUpdate without a matching BeginUpdate throws std::logic_error.
    EXPECT_THROW(layers.EndUpdate(), std::logic_error);
}

TEST(LayerCollection, VisibleLayerChangesRepaintTheImage)
{
    TImage32 image;
    int changes = 0;
    image.OnChange = [&](QWidget*) { ++changes; };
    TCustomLayer* layer = image.LayerList().Add<TCustomLayer>();
    const int afterAdd = changes;
    // Adding a layer already fires at least one change, so later counts are measured from this
    // snapshot.
    EXPECT_GT(afterAdd, 0);
    layer->Changed();
    EXPECT_EQ(changes, afterAdd + 1);
    layer->SetLayerOptions(LOB_NO_UPDATE);
    // The count is taken after SetLayerOptions, so any change that setting itself fires is
    // excluded.
    const int hidden = changes;
    layer->Changed();
    EXPECT_EQ(changes, hidden) << "no-update layers report nothing";
}

/// A layer that fills its box with its colour.
class ColourLayer : public TCustomLayer {
  public:
    using TCustomLayer::TCustomLayer;
    TColor32 colour = 0;
    // This gives collection assignment a fresh, unowned layer of this same class to copy into.
    std::unique_ptr<TCustomLayer> NewOfSameClass() const override
    {
        return std::make_unique<ColourLayer>(nullptr);
    }
    void Assign(const TPersistent* source) override
    {
        // The colour is copied only from another ColourLayer; the base part is always assigned.
        if (const auto* other = dynamic_cast<const ColourLayer*>(source))
            colour = other->colour;
        TCustomLayer::Assign(source);
    }

  protected:
    // The square from 5 to 15 covers (10, 10), the point TopColour samples.
    void Paint(TBitmap32& buffer) override { buffer.FillRectClipped(5, 5, 15, 15, colour); }
};

ColourLayer* AddColour(TLayerCollection& layers, TColor32 colour)
{
    auto* layer = layers.Add<ColourLayer>();
    layer->colour = colour;
    return layer;
}

/// The colour the image shows at (10, 10), where every colour layer paints.
QColor TopColour(TImage32& image)
{
    return image.grab().toImage().pixelColor(10, 10);
}

TEST(LayerCollection, OrderDecidesWhichLayerShows)
{
    TImage32 image;
    image.resize(20, 20);
    TLayerCollection& layers = image.LayerList();
    std::vector<std::pair<TLayerListNotification, int>> notes;
    layers.OnListNotify = [&](TLayerCollection&, TLayerListNotification action, TCustomLayer*,
                              int index) { notes.emplace_back(action, index); };
    ColourLayer* red = AddColour(layers, 0xFFFF0000);
    ColourLayer* green = AddColour(layers, 0xFF00FF00);
    EXPECT_EQ(TopColour(image), QColor(0, 255, 0)) << "the last layer is on top";

    red->SetIndex(5); // clamped to the top
    // With two layers, index 5 clamps to 1, the top.
    EXPECT_EQ(red->Index(), 1);
    EXPECT_EQ(green->Index(), 0);
    EXPECT_EQ(TopColour(image), QColor(255, 0, 0));

    auto* blue = layers.Insert<ColourLayer>(1);
    blue->colour = 0xFF0000FF;
    EXPECT_EQ(layers.Items(1), blue);
    // Inserting blue at 1 gives green, blue, red.
    EXPECT_EQ(red->Index(), 2);
    EXPECT_EQ(blue->LayerCollection(), &layers);
    red->SetIndex(-3);
    // -3 clamps to 0, giving red, green, blue, with blue on top.
    EXPECT_EQ(layers.Items(0), red);
    EXPECT_EQ(TopColour(image), QColor(0, 0, 255));
    EXPECT_EQ(layers.Insert<ColourLayer>(99)->Index(), 3) << "clamped to the end";

    const std::vector<std::pair<TLayerListNotification, int>> want = {
        {lnLayerAdded, 0}, {lnLayerAdded, 1}, {lnLayerInserted, 1}, {lnLayerInserted, 3}};
    // Only adds and inserts reach OnListNotify; the SetIndex moves add no entry.
    EXPECT_EQ(notes, want);
}

TEST(LayerCollection, AssignCopiesTheLayersOfTheirOwnClasses)
{
    TImage32 source;
    AddColour(source.LayerList(), 0xFFFF0000)->SetCursor(Qt::CrossCursor);
    source.LayerList().Add<TCustomLayer>()->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);

    TImage32 image;
    image.resize(20, 20);
    AddColour(image.LayerList(), 0xFF00FF00);
    int changes = 0;
    image.LayerList().OnChange = [&] { ++changes; };
    image.LayerList().Assign(&source.LayerList());
    EXPECT_EQ(changes, 1) << "one notification for the whole replacement";
    ASSERT_EQ(image.LayerList().Count(), 2);
    // Items(0) is the source's ColourLayer, so its copy has the same class, colour, cursor and new
    // owner.
    const auto* copy = dynamic_cast<const ColourLayer*>(image.LayerList().Items(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->colour, 0xFFFF0000u);
    EXPECT_EQ(copy->Cursor(), Qt::CrossCursor);
    EXPECT_EQ(copy->LayerCollection(), &image.LayerList());
    EXPECT_EQ(image.LayerList().Items(1)->LayerOptions(), LOB_VISIBLE | LOB_MOUSE_EVENTS);
    EXPECT_EQ(source.LayerList().Count(), 2) << "the source keeps its layers";
    image.LayerList().OnChange = nullptr;
    image.LayerList().Assign(&image.LayerList());
    EXPECT_EQ(image.LayerList().Count(), 2) << "assigning itself changes nothing";
    // A bitmap is not a layer collection, so assigning from it throws EConvertError.
    EXPECT_THROW(image.LayerList().Assign(&image.Bitmap()), EConvertError);
}

TEST(LayerCollection, LayerAreasReachTheOptimiser)
{
    TImage32 image;
    // Paints that take no time keep the optimiser at its finest level, however busy the
    // machine is, so that the rectangles are exactly the areas noted.
    dynamic_cast<TMicroTilesRepaintOptimizer&>(image.Optimizer()).SetClock([] { return 0; });
    image.resize(100, 100);
    image.show();
    image.grab();
    image.SetRepaintMode(rmOptimizer);
    image.grab();
    TCustomLayer* layer = image.LayerList().Add<TCustomLayer>();
    image.grab();
    std::vector<TRect> areas;
    image.LayerList().OnAreaUpdated = [&](TLayerCollection&, const TRect& area, std::uint32_t) {
        areas.push_back(area);
    };
    layer->UpdateArea({40, 40, 50, 50});
    layer->SetLayerOptions(LOB_NO_UPDATE | LOB_VISIBLE);
    layer->UpdateArea({0, 0, 10, 10});
    // Only the first area is reported, because LOB_NO_UPDATE suppresses the second.
    EXPECT_EQ(areas, std::vector<TRect>{(TRect{40, 40, 50, 50})});

    // Bound to the optimiser, an area becomes the rectangles the next paint repaints.
    image.SetRepaintMode(rmFull);
    // Leaving the optimiser mode and entering it again rebinds the optimiser before the next
    // paint.
    image.SetRepaintMode(rmOptimizer);
    image.grab();
    layer->SetLayerOptions(LOB_VISIBLE);
    // This paint consumes the repaint from the options change, so the area below is the only
    // pending one.
    image.grab();
    layer->UpdateArea({40, 40, 50, 50});
    EXPECT_TRUE(image.Optimizer().HasPendingUpdates());
    ASSERT_TRUE(image.HasDirtyRects());
    ASSERT_EQ(image.DirtyRects().Count(), 1);
    EXPECT_EQ(*image.DirtyRects().Item(0), (TRect{40, 40, 50, 50}));
}

} // namespace
