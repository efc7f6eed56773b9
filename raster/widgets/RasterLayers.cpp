// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterLayers.h"

#include <QGuiApplication>

#include <algorithm>
#include <stdexcept>

void SetScreenCursor(std::optional<Qt::CursorShape> shape)
{
    // Remembers whether this function has an override cursor of its own active. Each call first
    // undoes that override and only then sets a new one, so repeated calls never stack overrides;
    // a call with no shape ends with none set.
    static bool overridden = false;
    if (overridden)
        QGuiApplication::restoreOverrideCursor();
    overridden = shape.has_value();
    if (shape)
        QGuiApplication::setOverrideCursor(QCursor(*shape));
}

// ---------------------------------------------------------------------------------------
// TCustomLayer

TCustomLayer::TCustomLayer(TLayerCollection* collection)
{
    // `collection_` starts null, so with a collection given this appends the layer at the end
    // through `InsertItem`; with null it does nothing.
    SetLayerCollection(collection);
}

TCustomLayer::~TCustomLayer()
{
    // Fires while the layer is still in its collection, so handlers can still read `Index` and
    // `LayerCollection`.
    if (OnDestroy)
        OnDestroy(*this);
    // Takes the layer out of the list and drops it as mouse listener. The collection's destructor
    // and `Clear` depend on this: they delete `items_.back()` until the list is empty.
    SetLayerCollection(nullptr);
}

void TCustomLayer::SetLayerOptions(std::uint32_t value)
{
    // `OnChanging` runs before the options change, even while the collection is inside an update
    // bracket.
    if (collection_ && collection_->OnChanging)
        collection_->OnChanging();
    options_ = value;
    Changed();
}

void TCustomLayer::SetCursor(std::optional<Qt::CursorShape> value)
{
    cursor_ = value;
    // Only the layer holding the mouse shows its cursor at once; for any other layer the new
    // cursor is used on its next `MouseMove`.
    if (collection_ && collection_->MouseListener() == this)
        SetScreenCursor(value);
}

void TCustomLayer::SetLayerCollection(TLayerCollection* value)
{
    if (value == collection_)
        return;
    if (collection_)
        collection_->RemoveItem(this);
    // Set before `InsertItem`, which does not set the back pointer itself.
    collection_ = value;
    if (collection_)
        collection_->InsertItem(this);
}

int TCustomLayer::Index() const
{
    if (!collection_)
        return -1;
    const auto& items = collection_->items_;
    // Linear search through the collection's list.
    return int(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCustomLayer::SetIndex(int value)
{
    if (!collection_)
        return;
    // Clamped to the list, for example `SetIndex(7)` with three layers moves the layer to 2, and
    // -1 moves it to 0.
    value = std::clamp(value, 0, collection_->Count() - 1);
    if (value == Index())
        return;
    // Only a visible layer brackets the move, so `OnChanging` and `OnChange` fire around it. A
    // hidden layer moves silently.
    if (Visible())
        collection_->BeginUpdate();
    collection_->MoveItem(this, value);
    if (Visible())
        collection_->EndUpdate();
}

void TCustomLayer::Changed()
{
    // Suppressed while this layer's own update bracket is open. `Assign` calls this again after
    // closing its bracket.
    if (UpdateCount() > 0)
        return;
    if (collection_ && !(options_ & LOB_NO_UPDATE))
        collection_->ReportChange(*this);
    TNotifiablePersistent::Changed();
}

void TCustomLayer::UpdateArea(const TRect& area)
{
    if (UpdateCount() > 0 || !collection_ || (options_ & LOB_NO_UPDATE))
        return;
    // `AreaInfoRect` is passed as the info for the area report.
    if ((options_ & (LOB_VISIBLE | LOB_FORCE_UPDATE)) && collection_->OnAreaUpdated)
        collection_->OnAreaUpdated(*collection_, area, AreaInfoRect);
    // `OnChange` is held back while the collection's update bracket is open.
    if ((options_ & LOB_VISIBLE) && collection_->updateCount_ == 0 && collection_->OnChange)
        collection_->OnChange();
}

void TCustomLayer::Assign(const TPersistent* source)
{
    const auto* layer = dynamic_cast<const TCustomLayer*>(source);
    if (!layer) {
        TNotifiablePersistent::Assign(source);
        return;
    }
    // The bracket keeps the two assignments from reporting changes on their own. One `Changed`
    // follows them.
    BeginUpdate();
    options_ = layer->options_;
    cursor_ = layer->cursor_;
    EndUpdate();
    Changed();
}

bool TCustomLayer::IsHit(int x, int y)
{
    // With no handler set, the whole control counts as a hit.
    return OnHitTest ? OnHitTest(*this, x, y) : true;
}

void TCustomLayer::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    if (OnMouseDown)
        OnMouseDown(*this, button, shift, x, y);
}

void TCustomLayer::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    // Whichever layer the mouse moves over sets the application-wide cursor to its own cursor, or
    // clears it.
    SetScreenCursor(cursor_);
    if (OnMouseMove)
        OnMouseMove(*this, shift, x, y);
}

void TCustomLayer::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    SetScreenCursor(std::nullopt);
    if (OnMouseUp)
        OnMouseUp(*this, button, shift, x, y);
}

void TCustomLayer::PaintTo(TBitmap32& buffer)
{
    Paint(buffer);
    if (OnPaint)
        OnPaint(*this, buffer);
}

// ---------------------------------------------------------------------------------------
// TLayerCollection

TLayerCollection::TLayerCollection(QWidget* owner) : owner_(owner) {}

TLayerCollection::~TLayerCollection()
{
    // Handlers are cleared first so that deleting the layers fires no list, change or changing
    // notification.
    OnListNotify = nullptr;
    OnChange = nullptr;
    OnChanging = nullptr;
    while (!items_.empty())
        delete items_.back();
}

TCustomLayer* TLayerCollection::Items(int index) const
{
    // A null result for an out-of-range index makes `Delete` a no-op there, since deleting null
    // does nothing.
    return index >= 0 && index < Count() ? items_[std::size_t(index)] : nullptr;
}

void TLayerCollection::Delete(int index)
{
    delete Items(index);
}

void TLayerCollection::Clear()
{
    // The bracket gives one `OnChanging` and one `OnChange` for the whole clearing, not one pair
    // per layer.
    BeginUpdate();
    while (!items_.empty())
        delete items_.back();
    EndUpdate();
    Notify(lnCleared, nullptr, -1);
}

void TLayerCollection::BeginUpdate()
{
    // Only the outermost `BeginUpdate` fires `OnChanging`.
    if (updateCount_++ == 0 && OnChanging)
        OnChanging();
}

void TLayerCollection::EndUpdate()
{
    if (updateCount_ == 0)
        throw std::logic_error("Unpaired EndUpdate");
    if (--updateCount_ == 0 && OnChange)
        OnChange();
}

void TLayerCollection::InsertItem(TCustomLayer* layer)
{
    BeginUpdate();
    items_.push_back(layer);
    Notify(lnLayerAdded, layer, Count() - 1);
    EndUpdate();
}

void TLayerCollection::InsertLayer(TCustomLayer* layer, int index)
{
    // For example, with two layers an index of 5 appends at 2 and -3 inserts at 0.
    index = std::clamp(index, 0, Count());
    BeginUpdate();
    // Set directly because the layer arrives with no collection, so going through
    // `SetLayerCollection` would append it a second time.
    layer->collection_ = this;
    items_.insert(items_.begin() + index, layer);
    Notify(lnLayerInserted, layer, index);
    EndUpdate();
}

void TLayerCollection::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TLayerCollection*>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this)
        return;
    // The outer bracket absorbs the brackets of `Clear` and of each insert, so `OnChange` fires
    // once at its end.
    BeginUpdate();
    Clear();
    for (const TCustomLayer* layer : other->items_) {
        std::unique_ptr<TCustomLayer> copy = layer->NewOfSameClass();
        InsertLayer(copy.get(), Count());
        // Ownership passes to the collection before `Assign` runs. Each copy takes the source
        // layer's options and cursor but none of its event handlers.
        copy.release()->Assign(layer);
    }
    EndUpdate();
}

void TLayerCollection::RemoveItem(TCustomLayer* layer)
{
    const auto it = std::find(items_.begin(), items_.end(), layer);
    if (it == items_.end())
        return;
    BeginUpdate();
    const int index = int(it - items_.begin());
    // The listener is dropped so that the collection keeps no pointer to a layer being destroyed.
    // The screen cursor is left as it is.
    if (mouseListener_ == layer)
        mouseListener_ = nullptr;
    items_.erase(it);
    Notify(lnLayerDeleted, layer, index);
    EndUpdate();
}

void TLayerCollection::MoveItem(TCustomLayer* layer, int index)
{
    // The layer must be in the list, and `index` must be valid once it has been removed. Example:
    // with [A, B, C], moving A to 2 erases it to give [B, C] and then inserts it to give [B, C,
    // A]. No list notification is sent.
    items_.erase(std::find(items_.begin(), items_.end(), layer));
    items_.insert(items_.begin() + index, layer);
}

void TLayerCollection::Notify(TLayerListNotification action, TCustomLayer* layer, int index)
{
    if (OnListNotify)
        OnListNotify(*this, action, layer, index);
}

void TLayerCollection::ReportChange(TCustomLayer& layer)
{
    const std::uint32_t options = layer.LayerOptions();
    if ((options & (LOB_VISIBLE | LOB_FORCE_UPDATE)) && OnLayerUpdated)
        OnLayerUpdated(*this, layer);
    // A visible layer triggers a repaint through `OnChange`, but not inside an update bracket. A
    // hidden layer with `LOB_GDI_OVERLAY` triggers only the overlay update.
    if (options & LOB_VISIBLE) {
        if (updateCount_ == 0 && OnChange)
            OnChange();
    } else if ((options & LOB_GDI_OVERLAY) && OnGDIUpdate) {
        OnGDIUpdate();
    }
}

TCustomLayer* TLayerCollection::FindLayerAtPos(int x, int y, std::uint32_t optionsMask) const
{
    // Walks from the top of the stack down, because the items are stored bottom first. Any one bit
    // of `optionsMask` is enough for a layer to qualify.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (((*it)->LayerOptions() & optionsMask) && (*it)->IsHit(x, y))
            return *it;
    return nullptr;
}

void TLayerCollection::SetMouseEvents(bool value)
{
    mouseEvents_ = value;
    // Dropping the listener this way leaves the screen cursor unchanged.
    if (!value)
        mouseListener_ = nullptr;
}

void TLayerCollection::SetMouseListener(TCustomLayer* value)
{
    if (value == mouseListener_)
        return;
    mouseListener_ = value;
    SetScreenCursor(value ? value->Cursor() : std::nullopt);
}

TCustomLayer* TLayerCollection::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                          int x, int y)
{
    // A captured layer takes every press, wherever it lands.
    TCustomLayer* layer = mouseListener_ ? mouseListener_ : FindLayerAtPos(x, y, LOB_MOUSE_EVENTS);
    if (!layer)
        return nullptr;
    // A layer with `LOB_NO_CAPTURE` still receives the press but does not become the listener.
    if (!(layer->LayerOptions() & LOB_NO_CAPTURE))
        SetMouseListener(layer);
    layer->pressed_ |= button;
    layer->MouseDown(button, shift, x, y);
    return layer;
}

TCustomLayer* TLayerCollection::MouseMove(Qt::KeyboardModifiers shift, int x, int y)
{
    TCustomLayer* layer = mouseListener_ ? mouseListener_ : FindLayerAtPos(x, y, LOB_MOUSE_EVENTS);
    if (layer)
        layer->MouseMove(shift, x, y);
    else
        SetScreenCursor(std::nullopt); // the owner's own cursor shows
    return layer;
}

TCustomLayer* TLayerCollection::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                        int y)
{
    TCustomLayer* layer = mouseListener_ ? mouseListener_ : FindLayerAtPos(x, y, LOB_MOUSE_EVENTS);
    if (!layer)
        return nullptr;
    layer->pressed_ &= ~Qt::MouseButtons(button);
    layer->MouseUp(button, shift, x, y);
    // Capture ends only once every button pressed on the layer is released. For example, with left
    // and right held, releasing left keeps the layer as listener.
    if (layer == mouseListener_ && layer->pressed_ == Qt::NoButton)
        SetMouseListener(nullptr);
    return layer;
}

void TLayerCollection::ViewportScaleOf(float& scaleX, float& scaleY) const
{
    // Sets the defaults first, which a handler may then overwrite.
    scaleX = scaleY = 1;
    if (OnViewportScale)
        OnViewportScale(scaleX, scaleY);
}

void TLayerCollection::ViewportShiftOf(float& shiftX, float& shiftY) const
{
    shiftX = shiftY = 0;
    if (OnViewportShift)
        OnViewportShift(shiftX, shiftY);
}
