// SPDX-License-Identifier: GPL-3.0-or-later
// Dragging the handle of a vertical bar: the viewer's and the paint board's scroll bars
// and the vertical sliders move along their length as a horizontal bar moves along its.
#include "RasterRangeBars.h"
#include "WidgetInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// The widget point at the centre of the bar's handle (client point + 1 for the border).
QPoint HandleCentre(const TArrowBar& bar)
{
    const TRect r = bar.ThumbRect();
    return QPoint((r.Left + r.Right) / 2 + 1, (r.Top + r.Bottom) / 2 + 1);
}

/// A bar of `kind` 100 pixels long and 16 across, after `setUp`.
template <class Bar>
std::unique_ptr<Bar> MakeBar(TScrollBarKind kind, const std::function<void(Bar&)>& setUp)
{
    auto bar = std::make_unique<Bar>();
    bar->SetKind(kind);
    bar->resize(kind == sbHorizontal ? QSize(100, 16) : QSize(16, 100));
    setUp(*bar);
    return bar;
}

/// Drags the handle `along` pixels along the bar and `across` pixels across it; returns
/// the position the bar reports.
template <class Bar> double Drag(Bar& bar, int along, int across)
{
    const QPoint from = HandleCentre(bar);
    const QPoint by = bar.Kind() == sbHorizontal ? QPoint(along, across) : QPoint(across, along);
    Press(bar, from);
    EXPECT_EQ(bar.PressedZone(), ZoneHandle);
    MoveTo(bar, from + by);
    Release(bar, from + by);
    return bar.Position();
}

template <class Bar> void ExpectVerticalDragsLikeHorizontal(const std::function<void(Bar&)>& setUp)
{
    const struct {
        const char* name;
        int along, across;
    } drags[] = {{"on", 26, 0}, {"back", -12, 0}, {"on and aside", 20, 30}, {"aside only", 0, 30}};
    for (const auto& d : drags) {
        SCOPED_TRACE(d.name);
        const auto horizontal = MakeBar<Bar>(sbHorizontal, setUp);
        const auto vertical = MakeBar<Bar>(sbVertical, setUp);
        const double start = vertical->Position();
        const double want = Drag(*horizontal, d.along, d.across);
        EXPECT_EQ(Drag(*vertical, d.along, d.across), want);
        EXPECT_EQ(want == start, d.along == 0) << "the drag along the bar moves it";
    }
}

TEST(VerticalBarDrag, ARangeBarFollowsTheMouseDownItsLength)
{
    ExpectVerticalDragsLikeHorizontal<TCustomRangeBar>([](TCustomRangeBar& bar) {
        bar.SetRangeParams(1000, 98);
        bar.SetPosition(300);
    });
}

TEST(VerticalBarDrag, ASliderFollowsTheMouseDownItsLength)
{
    ExpectVerticalDragsLikeHorizontal<TGaugeBar>([](TGaugeBar& bar) {
        bar.SetMax(100);
        bar.SetPosition(40);
    });
}

} // namespace
