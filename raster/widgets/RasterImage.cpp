// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImage.h"

#include "RasterQtRects.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Floor that SetScale clamps the zoom to, so a zero or negative zoom is never stored; for example
// SetScale(0) and SetScale(-5) both store 0.001, and the second call then returns early as
// unchanged.
constexpr float kMinScale = 0.001f;

// The OR forces the alpha byte to fully opaque whatever QColor::rgb() carries, so background fills
// never let the buffer's old content show through.
TColor32 Color32Of(const QColor& c)
{
    return 0xFF000000 | TColor32(c.rgb());
}

/// A dotted focus rectangle just inside `r` of `dest`.
void DrawFocusRect(TBitmap32& dest, const TRect& r)
{
    // Returns before any painter is opened on an empty target or rectangle.
    if (dest.Empty() || RectIsEmpty(r))
        return;
    TBitmapCanvas painter(dest);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // With a one-pixel pen, drawRect outlines one pixel past the right and bottom edges; shrinking
    // by one keeps those lines on the last column and row of r.
    painter.drawRect(ToQRect(r).adjusted(0, 0, -1, -1));
}

} // namespace

TCustomImage32::TCustomImage32(QWidget* parent)
    : TCustomPaintBox32(parent), layers_(std::make_unique<TLayerCollection>(this)),
      color_(palette().color(QPalette::Base))
{
    // Move events arrive even with no button held, so layers see hover moves and can set the
    // cursor.
    setMouseTracking(true);
    // Any resize of the shown bitmap goes through ShownBitmapResized, which refits, fires
    // OnBitmapResize and repaints everything.
    bitmap_.OnResize = [this](TPersistent*) { ShownBitmapResized(); };
    layers_->OnChange = [this] { Changed(); };
    layers_->OnGDIUpdate = [this] { update(); };
    // The cached transform is 16.16 fixed point, so dividing by 65536 gives the float zoom: scaleX
    // 0x20000 reports 2.0.
    layers_->OnViewportScale = [this](float& sx, float& sy) {
        sx = float(transform_.scaleX) / 65536;
        sy = float(transform_.scaleY) / 65536;
    };
    // The shift is where the bitmap's top left sits in control device pixels.
    layers_->OnViewportShift = [this](float& x, float& y) {
        x = float(transform_.shiftX);
        y = float(transform_.shiftY);
    };
    Optimizer().AttachCollection(layers_.get());
    // Called from the constructor, so this class's SetRepaintMode runs, not a subclass override;
    // it also binds the bitmap's change callback that the repaint path relies on.
    SetRepaintMode(rmFull);
    SetDefaultStages();
}

TCustomImage32::~TCustomImage32()
{
    // The optimiser belongs to the paint box and outlives the layers.
    Optimizer().DetachCollection(layers_.get());
    // These callbacks capture this; clearing them stops any later notification from the bitmap
    // from reaching the control.
    bitmap_.OnResize = nullptr;
    bitmap_.OnChange = nullptr;
    bitmap_.OnAreaChanged = nullptr;
}

void TCustomImage32::SetBitmap(const TBitmap32& source)
{
    // Dropped first so the next RefreshCache places the new bitmap by its new size.
    DropCache();
    bitmap_.Assign(&source);
}

// No equality check here, so setting the same alignment still drops the cache and repaints.
void TCustomImage32::SetBitmapAlign(TBitmapAlign value)
{
    DropCache();
    bitmapAlign_ = value;
    Changed();
}

void TCustomImage32::SetBitmapOffsetX(float value)
{
    // Exact float compare; only a real change drops the cache and repaints.
    if (value == offsetX_)
        return;
    offsetX_ = value;
    DropCache();
    Changed();
}

void TCustomImage32::SetBitmapOffsetY(float value)
{
    if (value == offsetY_)
        return;
    offsetY_ = value;
    DropCache();
    Changed();
}

void TCustomImage32::SetScale(float value)
{
    if (value < kMinScale)
        value = kMinScale;
    // Only zoomX_ is compared; both zooms are always set together, so they stay equal.
    if (value == zoomX_)
        return;
    DropCache();
    zoomX_ = zoomY_ = value;
    FireZoomChanged();
    Changed();
}

void TCustomImage32::SetScaleMode(TScaleMode value)
{
    if (value == scaleMode_)
        return;
    DropCache();
    scaleMode_ = value;
    Changed();
}

void TCustomImage32::SetAutoSize(bool value)
{
    // Switching AutoSize off does not shrink the control back; it only stops further fitting.
    autoSize_ = value;
    // Tells the layout that sizeHint changed before the control resizes itself to it.
    updateGeometry();
    FitToBitmap();
}

void TCustomImage32::FitToBitmap()
{
    if (!autoSize_)
        return;
    const QSize size = sizeHint();
    // An empty bitmap falls back to the base hint; a zero-area hint is not applied.
    if (size.width() > 0 && size.height() > 0)
        resize(size);
}

void TCustomImage32::SetColor(const QColor& value)
{
    if (value == color_)
        return;
    color_ = value;
    Changed();
}

void TCustomImage32::BindBitmapEvents()
{
    // In rmFull only the whole-bitmap change callback is bound and in the other modes only the
    // area callback, so one bitmap change is never reported twice.
    if (RepaintMode() == rmFull) {
        bitmap_.OnAreaChanged = nullptr;
        bitmap_.OnChange = [this](TPersistent*) {
            Optimizer().ResetTiles();
            // The area is ignored downstream: Changed invalidates the whole view.
            ShownBitmapChanged(bitmap_.BoundsRect());
        };
        return;
    }
    bitmap_.OnChange = nullptr;
    bitmap_.OnAreaChanged = [this](TBitmap32&, const TRect& area, std::uint32_t info) {
        NoteBitmapArea(area, info);
    };
}

void TCustomImage32::SetRepaintMode(TRepaintMode value)
{
    TCustomPaintBox32::SetRepaintMode(value);
    // The optimiser is on only in rmOptimizer; the events are rebound because the chosen callback
    // depends on the mode.
    Optimizer().SetEnabled(value == rmOptimizer);
    BindBitmapEvents();
}

void TCustomImage32::NoteBitmapArea(const TRect& area, std::uint32_t info)
{
    // Brings cachedRect_ and transform_ up to date before the changed area is mapped through them.
    RefreshCache();
    // A changed pixel reaches as far as the resampler's filter, which a reduced bitmap
    // is drawn through widened by the reduction: its width counts in shown pixels, so in
    // bitmap pixels it is that many times the bitmap pixels per shown pixel.
    const float filterWidth = bitmap_.Resampler() ? bitmap_.Resampler()->FilterWidth() : 0;
    // reverseScale is bitmap pixels per shown pixel in 16.16; clamped at 1 so an enlarged bitmap
    // uses the plain filter width. Filter width 3 at half size: 0x20000 gives 2, so the reach is
    // 6; at zoom 2, 0x8000 gives 0.5, clamped to 1, so the reach is 3.
    const auto reach = [filterWidth](TFixed16 reverseScale) {
        const double bitmapPerShown = std::max(double(reverseScale) / 0x10000, 1.0);
        return int(std::ceil(filterWidth * bitmapPerShown));
    };
    TRect grown = area;
    // One extra pixel on each side on top of the filter reach.
    InflateRectBy(grown, reach(transform_.reverseScaleX) + 1, reach(transform_.reverseScaleY) + 1);
    // Mapped into control coordinates, rounded outward, so partly covered device pixels are
    // repainted too.
    TRect mapped = BitmapToControl(transform_, grown);
    // rmDirect collects the rectangles for the next paint itself; otherwise the optimiser decides
    // what to repaint.
    auto note = [&](const TRect& r) {
        if (RepaintMode() == rmDirect)
            DirtyRects().Add(r);
        else
            Optimizer().NoteChangedArea(r, info);
    };
    // A tiled bitmap shows the change once per tile, with tiles starting at the control's origin
    // and sized by cachedRect_'s right and bottom; the positive checks avoid dividing by zero.
    if (bitmapAlign_ == baTile && cachedRect_.Right > 0 && cachedRect_.Bottom > 0) {
        const TSize size = DeviceSize();
        // The bound is inclusive so the partly visible last tile is covered: width 250 with tiles
        // of 100 gives offsets 0, 100 and 200.
        for (int j = 0; j <= size.Height / cachedRect_.Bottom; ++j)
            for (int i = 0; i <= size.Width / cachedRect_.Right; ++i) {
                TRect tile = mapped;
                OffsetRectBy(tile, i * cachedRect_.Right, j * cachedRect_.Bottom);
                note(tile);
            }
    } else {
        note(mapped);
    }
    // Inside an update bracket the areas are only noted; the repaint and OnChange are skipped.
    if (updateCount_ == 0) {
        TCustomPaintBox32::Invalidate();
        if (OnChange)
            OnChange(this);
    }
}

void TCustomImage32::Invalidate()
{
    // Stale on every invalidation, so the next back-buffer paint recomputes placement and
    // transform.
    cacheCurrent_ = false;
    // Only the optimiser keeps track of the whole view between paints; without it the
    // dirty rectangles hold the bitmap's changed areas alone, and a change of the view
    // (placement, scale, colour) must repaint all of it.
    if (!Optimizer().Enabled())
        fullRepaintPending_ = true;
    TCustomPaintBox32::Invalidate();
}

bool TCustomImage32::HasDirtyRects()
{
    // Dirty rectangles are gathered first; before that the count could still be zero.
    CollectDirtyRects();
    return DirtyRects().Count() > 0;
}

void TCustomImage32::BeginUpdate()
{
    ++updateCount_;
}

void TCustomImage32::EndUpdate()
{
    // EndUpdate never repaints; callers that changed things inside the bracket must call Changed
    // afterwards, as PlaceImage does.
    if (--updateCount_ < 0) {
        updateCount_ = 0;
        throw std::logic_error("Unpaired EndUpdate call");
    }
}

void TCustomImage32::Changed()
{
    if (updateCount_ != 0)
        return;
    Invalidate();
    if (OnChange)
        OnChange(this);
}

void TCustomImage32::DropCache()
{
    // Tiles are reset only when the optimiser is in use.
    if (Optimizer().Enabled())
        Optimizer().ResetTiles();
    cacheCurrent_ = false;
}

void TCustomImage32::RefreshCache()
{
    // Does nothing until DropCache or Invalidate has marked the cache stale.
    if (cacheCurrent_)
        return;
    cachedRect_ = DisplayedBitmapRect();
    // The transform maps the bitmap's full size onto the rectangle it is shown in.
    transform_ = ImageTransformOf({bitmap_.Width(), bitmap_.Height()}, cachedRect_);
    cacheCurrent_ = true;
}

TSize TCustomImage32::DisplayedBitmapSize() const
{
    const TRect view = ViewArea();
    // The scale mode works against the viewport, while the control size only rules out a control
    // without area.
    return ::DisplayedBitmapSize({bitmap_.Width(), bitmap_.Height()}, {view.Width(), view.Height()},
                                 DeviceSize(), scaleMode_, zoomX_, zoomY_);
}

TRect TCustomImage32::DisplayedBitmapRect() const
{
    return ::DisplayedBitmapRect(bitmap_.Empty(), DisplayedBitmapSize(), DeviceSize(), bitmapAlign_,
                                 offsetX_, offsetY_);
}

QSize TCustomImage32::sizeHint() const
{
    // Without AutoSize or with an empty bitmap, the paint box's own hint is used.
    if (!autoSize_ || bitmap_.Empty())
        return TCustomPaintBox32::sizeHint();
    // Only smScale applies the zoom; every other mode hints the bitmap's own size.
    const float zoom = scaleMode_ == smScale ? zoomX_ : 1.0f;
    const qreal ratio = PixelRatio();
    // Device pixels are turned into widget pixels: 200 bitmap pixels at zoom 1.5 and pixel ratio 2
    // give a width of 150.
    return QSize(int(std::lround(bitmap_.Width() * zoom / ratio)),
                 int(std::lround(bitmap_.Height() * zoom / ratio)));
}

void TCustomImage32::ShownBitmapResized()
{
    // The control is resized before OnBitmapResize fires, so handlers see the new control size.
    FitToBitmap();
    if (updateCount_ == 0 && OnBitmapResize)
        OnBitmapResize(this);
    DropCache();
    // A size change moves the bitmap everywhere, so all of the view is repainted rather than a
    // noted area.
    InvalidateAll();
}

void TCustomImage32::ShownBitmapChanged(const TRect&)
{
    Changed();
}

void TCustomImage32::Loaded()
{
    TCustomPaintBox32::Loaded();
    // The stages are reported only after the base class has finished loading.
    FireInitStages();
}

void TCustomImage32::FireInitStages()
{
    if (OnInitStages)
        OnInitStages(this);
}

void TCustomImage32::FireZoomChanged()
{
    if (OnZoomChanged)
        OnZoomChanged(this);
}

// The order is the paint order: background, then bitmap, then layers over it. The two frame stages
// are marked not to run at run time, so PaintStagesOnto skips them.
void TCustomImage32::SetDefaultStages()
{
    auto add = [this](std::uint32_t kind, bool atRunTime, std::uint32_t param = 0) {
        TPaintStage& stage = stages_.AddStage();
        stage.AtDesignTime = true;
        stage.AtRunTime = atRunTime;
        stage.StageKind = kind;
        stage.StageParam = param;
    };
    add(StageClearBackground, true);
    add(StageControlFrame, false);
    add(StageDrawBitmap, true);
    add(StageBitmapFrame, false);
    // LOB_VISIBLE is the mask PaintLayers tests, so only layers with that option are drawn.
    add(StageDrawLayers, true, LOB_VISIBLE);
}

void TCustomImage32::NotifyMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                     int y, TCustomLayer* layer)
{
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y, layer);
}

void TCustomImage32::NotifyMouseMove(Qt::KeyboardModifiers shift, int x, int y, TCustomLayer* layer)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y, layer);
}

void TCustomImage32::NotifyMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                   int y, TCustomLayer* layer)
{
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y, layer);
}

// ---------------------------------------------------------------------------------------
// Painting

void TCustomImage32::PaintClearBackground(TBitmap32& dest, int)
{
    // Two cases: with pending dirty rectangles only those are filled, except while RenderTo
    // targets another bitmap, whose areas they do not describe.
    const TColor32 c = Color32Of(color_);
    if (DirtyRects().Count() > 0 && !renderingElsewhere_) {
        for (int i = 0; i < DirtyRects().Count(); ++i)
            dest.FillRectClippedRect(*DirtyRects().Item(i), c);
        return;
    }
    // A non-opaque bitmap lets the background show through its own rectangle, so everything is
    // cleared.
    if (bitmap_.Empty() || bitmap_.DrawMode() != dmOpaque) {
        dest.Clear(c);
        return;
    }
    // An opaque bitmap covers its own rectangle: only the strips around it are cleared, out
    // to the clip's far edges (the view in the back buffer, the whole target of RenderTo).
    const int w = dest.ClipRect().Right, h = dest.ClipRect().Bottom;
    const TRect& r = cachedRect_;
    // Nothing is cleared when the bitmap covers the whole clip; for example r {0,0,800,600} in an
    // 800 by 600 clip returns here.
    if (r.Left < 1 && r.Top < 1 && r.Right >= w && (r.Bottom >= h || bitmapAlign_ == baTile))
        return;
    // Four strips around r: top and bottom at full width, left and right between them. With r
    // {100,50,300,250} in 400 by 300: rows 0 to 50 and 250 to 300, then columns 0 to 100 and 300
    // to 400 over rows 50 to 250.
    dest.FillRectClipped(0, 0, w, r.Top, c);
    dest.FillRectClipped(0, r.Bottom, w, h, c);
    dest.FillRectClipped(0, r.Top, r.Left, r.Bottom, c);
    dest.FillRectClipped(r.Right, r.Top, w, r.Bottom, c);
}

void TCustomImage32::PaintClearBuffer(TBitmap32& dest, int)
{
    // Clears the whole buffer with the background colour, ignoring dirty rectangles.
    dest.Clear(Color32Of(color_));
}

void TCustomImage32::PaintBitmap(TBitmap32& dest, int)
{
    // Also skips a shown rectangle of no area, for example a zoom that rounds the size to 0, which
    // would make the tile loop divide by zero.
    if (bitmap_.Empty() || RectIsEmpty(cachedRect_))
        return;
    bitmap_.Lock();
    if (bitmapAlign_ == baTile) {
        // Tiles start at the origin and take their size from the shown rectangle's right and
        // bottom: a 250-pixel buffer with 100-pixel tiles draws three columns.
        const int w = cachedRect_.Right, h = cachedRect_.Bottom;
        for (int j = 0; j <= dest.Height() / h; ++j)
            for (int i = 0; i <= dest.Width() / w; ++i)
                bitmap_.StretchToBitmap(dest, {i * w, j * h, i * w + w, j * h + h});
    } else {
        bitmap_.StretchToBitmap(dest, cachedRect_);
    }
    bitmap_.Unlock();
}

void TCustomImage32::PaintLayers(TBitmap32& dest, int stage)
{
    // The stage parameter is the option mask; layers paint in collection order, so later ones
    // cover earlier ones.
    const std::uint32_t mask = stages_.StageAt(stage).StageParam;
    for (int i = 0; i < layers_->Count(); ++i)
        if (layers_->Items(i)->LayerOptions() & mask)
            layers_->Items(i)->PaintTo(dest);
}

void TCustomImage32::PaintCustomStage(TBitmap32& dest, int stage)
{
    if (OnPaintStage)
        OnPaintStage(this, dest, std::uint32_t(stage));
}

void TCustomImage32::PaintControlFrame(TBitmap32& dest, int)
{
    const TSize size = DeviceSize();
    // The frame runs round the whole control in device pixels.
    DrawFocusRect(dest, {0, 0, size.Width, size.Height});
}

void TCustomImage32::PaintBitmapFrame(TBitmap32& dest, int)
{
    DrawFocusRect(dest, cachedRect_);
}

bool TCustomImage32::PaintStage(TBitmap32& dest, int index)
{
    switch (stages_.StageAt(index).StageKind) {
    case StageCustom:
        PaintCustomStage(dest, index);
        return true;
    case StageClearBuffer:
        PaintClearBuffer(dest, index);
        return true;
    case StageClearBackground:
        PaintClearBackground(dest, index);
        return true;
    case StageDrawBitmap:
        PaintBitmap(dest, index);
        return true;
    case StageDrawLayers:
        PaintLayers(dest, index);
        return true;
    case StageControlFrame:
        PaintControlFrame(dest, index);
        return true;
    case StageBitmapFrame:
        PaintBitmapFrame(dest, index);
        return true;
    default:
        return false;
    }
}

void TCustomImage32::PaintStagesOnto(TBitmap32& dest)
{
    // Only AtRunTime is consulted; stages of unknown kind paint nothing.
    for (int i = 0; i < stages_.StageCount(); ++i)
        if (stages_.StageAt(i).AtRunTime)
            PaintStage(dest, i);
}

void TCustomImage32::RenderBackBuffer()
{
    if (Optimizer().Enabled())
        Optimizer().BufferPaintStarting();
    // Stages draw by cachedRect_, so the placement must be current before painting.
    RefreshCache();
    TBitmap32& buffer = BackBuffer();
    buffer.BeginUpdate();
    // With no dirty rectangles the whole view is painted once; otherwise every stage runs once per
    // rectangle under that rectangle's clip.
    if (DirtyRects().Count() == 0) {
        buffer.SetClipRect(ViewArea());
        PaintStagesOnto(buffer);
    } else {
        for (int i = 0; i < DirtyRects().Count(); ++i) {
            buffer.SetClipRect(*DirtyRects().Item(i));
            PaintStagesOnto(buffer);
        }
        // The clip goes back to the view so later drawing is not confined to the last dirty
        // rectangle.
        buffer.SetClipRect(ViewArea());
    }
    buffer.EndUpdate();
    if (Optimizer().Enabled())
        Optimizer().BufferPaintFinished();
    backBufferValid_ = true;
}

void TCustomImage32::PaintOverlay(QPainter& painter)
{
    // QPainter overlays are drawn over the finished buffer, before the base class's own overlay.
    for (int i = 0; i < layers_->Count(); ++i)
        if (layers_->Items(i)->LayerOptions() & LOB_GDI_OVERLAY)
            layers_->Items(i)->PaintGDI(painter);
    TCustomPaintBox32::PaintOverlay(painter);
}

void TCustomImage32::RenderTo(TBitmap32& dest, const TRect& destRect)
{
    const TRepaintMode mode = RepaintMode();
    // Switching to rmFull turns the optimiser off and binds the whole-bitmap callback for the
    // duration; the old mode is restored at the end.
    SetRepaintMode(rmFull);
    // The placement is forced to destRect and marked current; for example a 256-pixel bitmap at
    // {0,0,64,64} gets scaleX 0x4000.
    cachedRect_ = destRect;
    transform_ = ImageTransformOf({bitmap_.Width(), bitmap_.Height()}, destRect);
    cacheCurrent_ = true;
    renderingElsewhere_ = true;
    PaintStagesOnto(dest);
    renderingElsewhere_ = false;
    // Stale again, so the next paint of the control recomputes its own placement.
    cacheCurrent_ = false;
    SetRepaintMode(mode);
}

void TCustomImage32::FitBitmapToViewport(bool clear, TColor32 clearColor)
{
    const TRect view = ViewArea();
    // The bracket groups the resize and the clear into one bitmap notification.
    bitmap_.BeginUpdate();
    bitmap_.SetSize(view.Width(), view.Height());
    if (clear)
        bitmap_.Clear(clearColor);
    bitmap_.EndUpdate();
    DropCache();
    Changed();
}

void TCustomImage32::HandleResize()
{
    // The placement depends on the control and view size, so it is dropped before the base class
    // handles the resize.
    DropCache();
    TCustomPaintBox32::HandleResize();
}

// ---------------------------------------------------------------------------------------
// Mouse

void TCustomImage32::MouseLeave()
{
    // Resets the cursor when layers take the mouse and no mouse listener is set.
    if (layers_->MouseEvents() && !layers_->MouseListener())
        SetScreenCursor(std::nullopt);
    TCustomPaintBox32::MouseLeave();
}

void TCustomImage32::mousePressEvent(QMouseEvent* event)
{
    // Focus comes from either the paint box flag or the widget's own focus policy.
    if ((PaintBoxFlags() & FocusOnClick) || focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    // Converted to device pixels so layers see the same coordinates they are painted in.
    const TPoint p = DevicePoint(event->position());
    // The reported layer is null when layer mouse events are off.
    TCustomLayer* layer = layers_->MouseEvents()
                              ? layers_->MouseDown(event->button(), event->modifiers(), p.X, p.Y)
                              : nullptr;
    NotifyMouseDown(event->button(), event->modifiers(), p.X, p.Y, layer);
}

void TCustomImage32::mouseMoveEvent(QMouseEvent* event)
{
    const TPoint p = DevicePoint(event->position());
    TCustomLayer* layer =
        layers_->MouseEvents() ? layers_->MouseMove(event->modifiers(), p.X, p.Y) : nullptr;
    NotifyMouseMove(event->modifiers(), p.X, p.Y, layer);
}

void TCustomImage32::mouseReleaseEvent(QMouseEvent* event)
{
    const TPoint p = DevicePoint(event->position());
    TCustomLayer* layer = layers_->MouseEvents()
                              ? layers_->MouseUp(event->button(), event->modifiers(), p.X, p.Y)
                              : nullptr;
    NotifyMouseUp(event->button(), event->modifiers(), p.X, p.Y, layer);
}
