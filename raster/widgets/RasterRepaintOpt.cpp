// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterRepaintOpt.h"

#include <algorithm>

void GrowArea(TRect& r, int dx, int dy)
{
    // On an axis whose start lies past its end, the step's sign is flipped, so a reversed
    // rectangle grows in its own direction rather than shrinking.
    InflateRectBy(r, r.Left > r.Right ? -dx : dx, r.Top > r.Bottom ? -dy : dy);
}

TCustomRepaintOptimizer::TCustomRepaintOptimizer(TBitmap32& buffer, TRectList& invalidRects)
    : buffer_(buffer), invalidRects_(invalidRects)
{
}

TCustomRepaintOptimizer::~TCustomRepaintOptimizer()
{
    // Each pass detaches the last entry, so the loop ends once every collection has had its
    // OnListNotify cleared and none keeps a handler capturing this destroyed optimiser.
    while (!collections_.empty())
        DetachCollection(collections_.back());
}

void TCustomRepaintOptimizer::AttachCollection(TLayerCollection* collection)
{
    // A null or already registered collection is ignored, so each collection appears at most once.
    if (!collection ||
        std::find(collections_.begin(), collections_.end(), collection) != collections_.end())
        return;
    // Replaces any handler the collection had and routes its notifications to the virtual
    // CollectionListChanged.
    collection->OnListNotify = [this](TLayerCollection& sender, TLayerListNotification action,
                                      TCustomLayer* layer, int index) {
        CollectionListChanged(sender, action, layer, index);
    };
    collections_.push_back(collection);
}

void TCustomRepaintOptimizer::DetachCollection(TLayerCollection* collection)
{
    const auto it = std::find(collections_.begin(), collections_.end(), collection);
    if (it == collections_.end())
        return;
    collection->OnListNotify = nullptr;
    collections_.erase(it);
}
