// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// Layers drawn over an image control's bitmap, and the collection that owns them and routes
/// the mouse to them. Coordinates are the control's.

/// Option bits of a layer (`LayerOptions`).
constexpr std::uint32_t LOB_VISIBLE = 0x80000000;
constexpr std::uint32_t LOB_GDI_OVERLAY = 0x40000000;
constexpr std::uint32_t LOB_MOUSE_EVENTS = 0x20000000;
constexpr std::uint32_t LOB_NO_UPDATE = 0x10000000;
constexpr std::uint32_t LOB_NO_CAPTURE = 0x08000000;
constexpr std::uint32_t LOB_INVALID = 0x04000000;
constexpr std::uint32_t LOB_FORCE_UPDATE = 0x02000000;

/// Sets the application-wide cursor: `shape`, or, with none, whatever the control under the
/// mouse shows. Keeps at most one override of its own.
void SetScreenCursor(std::optional<Qt::CursorShape> shape);

class TLayerCollection;

enum TLayerListNotification : std::uint8_t {
    lnLayerAdded,
    lnLayerInserted,
    lnLayerDeleted,
    lnCleared
};

/// A layer: lives in at most one collection, which owns it.
class TCustomLayer : public TNotifiablePersistent {
  public:
    /// Joins `collection` (placed last) when one is given.
    explicit TCustomLayer(TLayerCollection* collection);
    /// Fires `OnDestroy` and leaves the collection.
    ~TCustomLayer() override;

    std::string ClassName() const override { return "TCustomLayer"; }

    std::uint32_t LayerOptions() const { return options_; }
    /// Stores the options and reports the change.
    void SetLayerOptions(std::uint32_t value);
    bool Visible() const { return options_ & LOB_VISIBLE; }
    std::optional<Qt::CursorShape> Cursor() const { return cursor_; }
    /// Also becomes the application-wide cursor while this layer holds the mouse.
    void SetCursor(std::optional<Qt::CursorShape> value);
    TLayerCollection* LayerCollection() const { return collection_; }
    /// Leaves the current collection and joins `value` (null: none).
    void SetLayerCollection(TLayerCollection* value);
    /// Position in the collection; -1 outside one.
    int Index() const;
    /// Moves the layer to `value`, clamped to the list.
    void SetIndex(int value);
    /// Mouse buttons pressed on this layer.
    Qt::MouseButtons PressedButtons() const { return pressed_; }

    /// Unless updating, in a collection and without `LOB_NO_UPDATE`: an update report to the
    /// collection when visible or forced, the collection's change (visible) or overlay
    /// (GDI overlay) notification, then the base notification.
    void Changed() override;
    /// Reports that `area` of the control changed (finer than `Changed`): unless updating,
    /// in a collection and without `LOB_NO_UPDATE`, the collection's area-updated event
    /// when visible or forced, then its change notification when visible.
    void UpdateArea(const TRect& area);
    /// Takes over another layer's options and cursor (events stay), then `Changed`.
    void Assign(const TPersistent* source) override;
    /// A new layer of this layer's class, in no collection. Every layer class that a
    /// collection's `Assign` must re-create as itself overrides it.
    virtual std::unique_ptr<TCustomLayer> NewOfSameClass() const
    {
        return std::make_unique<TCustomLayer>(nullptr);
    }

    /// Whether (x, y) hits the layer: `OnHitTest` when set, else true.
    virtual bool IsHit(int x, int y);
    virtual void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    virtual void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    /// Paints the layer onto `buffer`, then `OnPaint`.
    void PaintTo(TBitmap32& buffer);
    /// Paints the layer straight onto the control (overlay layers).
    virtual void PaintGDI(QPainter& /*painter*/) {}

    std::function<bool(TCustomLayer& sender, int x, int y)> OnHitTest;
    std::function<void(TCustomLayer&sender, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)>
        OnMouseDown, OnMouseUp;
    std::function<void(TCustomLayer& sender, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(TCustomLayer& sender, TBitmap32& buffer)> OnPaint;
    std::function<void(TCustomLayer& sender)> OnDestroy;

  protected:
    virtual void Paint(TBitmap32& /*buffer*/) {}

  private:
    friend class TLayerCollection;

    TLayerCollection* collection_ = nullptr;
    std::uint32_t options_ = LOB_VISIBLE;
    std::optional<Qt::CursorShape> cursor_;
    Qt::MouseButtons pressed_;
};

/// The ordered layers of one control, bottom first. Owns its layers.
class TLayerCollection : public TPersistent {
  public:
    /// `owner` is the control the layers are drawn on.
    explicit TLayerCollection(QWidget* owner);
    ~TLayerCollection() override;

    std::string ClassName() const override { return "TLayerCollection"; }

    QWidget* Owner() const { return owner_; }
    int Count() const { return int(items_.size()); }
    /// Layer `index`; null outside the list.
    TCustomLayer* Items(int index) const;
    /// A new layer of class `Layer`, placed last; the collection owns it.
    template <class Layer> Layer* Add() { return new Layer(this); }
    /// A new layer of class `Layer` placed at `index` (clamped to 0..Count), the layers
    /// from there on moving up one; the collection owns it.
    template <class Layer> Layer* Insert(int index)
    {
        auto layer = std::make_unique<Layer>(nullptr);
        InsertLayer(layer.get(), index);
        return layer.release();
    }
    /// Replaces every layer by a copy of `source`'s layers (each of its own class, see
    /// `TCustomLayer::NewOfSameClass`), inside one update bracket. Any other source throws
    /// EConvertError.
    void Assign(const TPersistent* source) override;
    /// Deletes layer `index`; nothing outside the list.
    void Delete(int index);
    /// Deletes every layer inside an update bracket, then reports the clearing.
    void Clear();

    void BeginUpdate();
    /// Throws std::logic_error "Unpaired EndUpdate" when no bracket is open.
    void EndUpdate();
    int UpdateCount() const { return updateCount_; }

    /// The topmost layer whose options meet `optionsMask` and which is hit at (x, y).
    TCustomLayer* FindLayerAtPos(int x, int y, std::uint32_t optionsMask) const;

    /// Whether layers get mouse events (on at construction).
    bool MouseEvents() const { return mouseEvents_; }
    void SetMouseEvents(bool value);
    /// The layer that holds the mouse, if any.
    TCustomLayer* MouseListener() const { return mouseListener_; }
    void SetMouseListener(TCustomLayer* value);
    /// The layer that takes the press (the listener, else the one hit); null when none.
    TCustomLayer* MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    TCustomLayer* MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    TCustomLayer* MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

    /// The owner's scale and shift of layer coordinates: 1, 1 and 0, 0 when unset.
    void ViewportScaleOf(float& scaleX, float& scaleY) const;
    void ViewportShiftOf(float& shiftX, float& shiftY) const;

    std::function<void()> OnChanging;
    std::function<void()> OnChange;
    std::function<void()> OnGDIUpdate;
    std::function<void(TLayerCollection& sender, TLayerListNotification, TCustomLayer* layer,
                       int index)>
        OnListNotify;
    std::function<void(TLayerCollection& sender, TCustomLayer& layer)> OnLayerUpdated;
    std::function<void(TLayerCollection& sender, const TRect& area, std::uint32_t info)>
        OnAreaUpdated;
    std::function<void(float& scaleX, float& scaleY)> OnViewportScale;
    std::function<void(float& shiftX, float& shiftY)> OnViewportShift;

  private:
    friend class TCustomLayer;

    void InsertItem(TCustomLayer* layer);
    /// Makes `layer`, in no collection yet, a member at `index`.
    void InsertLayer(TCustomLayer* layer, int index);
    void RemoveItem(TCustomLayer* layer);
    void MoveItem(TCustomLayer* layer, int index);
    void Notify(TLayerListNotification action, TCustomLayer* layer, int index);
    void ReportChange(TCustomLayer& layer);

    QWidget* owner_;
    std::vector<TCustomLayer*> items_; // owned
    bool mouseEvents_ = true;
    TCustomLayer* mouseListener_ = nullptr;
    int updateCount_ = 0;
};
