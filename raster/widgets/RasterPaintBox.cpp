// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterPaintBox.h"

#include "RasterMicroTiles.h"
#include "RasterQtRects.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

TCustomPaintBox32::TCustomPaintBox32(QWidget* parent)
    : QWidget(parent),
      optimizer_(std::make_unique<TMicroTilesRepaintOptimizer>(backBuffer_, dirtyRects_))
{
    // Every pixel of the control is painted from the buffer, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(192, 192);
}

TCustomPaintBox32::~TCustomPaintBox32() = default;

void TCustomPaintBox32::SetRepaintMode(TRepaintMode value)
{
    repaintMode_ = value;
}

TSize TCustomPaintBox32::DeviceSize() const
{
    const qreal ratio = PixelRatio();
    // Rounded to the nearest pixel, so that a 101-pixel widget at ratio 1.5 is 152 device pixels
    // wide.
    return {int(std::lround(width() * ratio)), int(std::lround(height() * ratio))};
}

TPoint TCustomPaintBox32::DevicePoint(const QPointF& pos) const
{
    const qreal ratio = PixelRatio();
    // Flooring maps any position inside a device pixel to that pixel. For example, 10.6 at ratio
    // 1.5 is 15.9, which gives 15, and negative positions stay negative.
    return {int(std::floor(pos.x() * ratio)), int(std::floor(pos.y() * ratio))};
}

TRect TCustomPaintBox32::ViewArea() const
{
    const TSize size = DeviceSize();
    return {0, 0, size.Width, size.Height};
}

void TCustomPaintBox32::Invalidate()
{
    backBufferValid_ = false;
    update();
}

void TCustomPaintBox32::InvalidateAll()
{
    // Resetting the tiles marks the whole buffer invalid in the optimiser too. Its state then
    // agrees with the full repaint that follows.
    if (optimizer_->Enabled())
        optimizer_->ResetTiles();
    fullRepaintPending_ = true;
    Invalidate();
}

bool TCustomPaintBox32::WantsPartialRepaint() const
{
    return optimizer_->Enabled() && !fullRepaintPending_ && optimizer_->HasPendingUpdates();
}

void TCustomPaintBox32::CollectDirtyRects()
{
    // During a full repaint the dirty list must stay empty, meaning "all", so the optimiser is not
    // asked to fill it.
    if (optimizer_->Enabled() && !fullRepaintPending_)
        optimizer_->BuildDirtyRects();
}

void TCustomPaintBox32::Paint(QPainter& painter)
{
    if (optimizer_->Enabled())
        optimizer_->PaintStarting();
    if (!backBufferValid_) {
        // An empty dirty list repaints the whole buffer.
        if (fullRepaintPending_)
            dirtyRects_.Clear();
        else
            CollectDirtyRects();
        RenderBackBuffer();
    }
    backBuffer_.Lock();
    if (!backBuffer_.Empty()) {
        // Drawn as opaque pixels: the alpha bytes of the buffer never show through.
        const QImage pixels(reinterpret_cast<const uchar*>(backBuffer_.PixelData()),
                            backBuffer_.Width(), backBuffer_.Height(), backBuffer_.Width() * 4,
                            QImage::Format_RGB32);
        // The dirty rectangles only limit what the buffer repaints: the rest of it still
        // holds the last picture. A paint event may be asked for any part of the control
        // (a fresh grab, an uncovered window), so the whole view is copied and the
        // painter's clip, the event's region, limits the work.
        const qreal ratio = PixelRatio();
        const QRectF source = ToQRect(ViewArea());
        // Source mode writes the pixels as they are instead of blending them with what the control
        // showed before.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QRectF(source.topLeft() / ratio, source.size() / ratio), pixels,
                          source);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    backBuffer_.Unlock();
    PaintOverlay(painter);
    if (optimizer_->Enabled())
        optimizer_->PaintFinished();
    // The dirty list and the full-repaint flag apply to one paint only. Clearing them here means
    // the next paint starts fresh.
    dirtyRects_.Clear();
    fullRepaintPending_ = false;
}

void TCustomPaintBox32::RenderBackBuffer()
{
    // Here rendering only marks the buffer valid.
    backBufferValid_ = true;
}

void TCustomPaintBox32::PaintOverlay(QPainter& painter)
{
    if (OnGDIOverlay)
        OnGDIOverlay(this, painter);
}

void TCustomPaintBox32::BackBufferResized(int, int)
{
    if (optimizer_->Enabled())
        optimizer_->NoteBufferSize(backBuffer_.Width(), backBuffer_.Height());
}

void TCustomPaintBox32::FitBackBuffer()
{
    const TRect view = ViewArea();
    const int oldWidth = backBuffer_.Width(), oldHeight = backBuffer_.Height();
    const int width = FittedBufferLength(oldWidth, view.Width(), BufferSlack());
    const int height = FittedBufferLength(oldHeight, view.Height(), BufferSlack());
    // Sizes that fit as they are keep the buffer and its contents, without a repaint.
    if (width == oldWidth && height == oldHeight)
        return;
    backBuffer_.Lock();
    backBuffer_.SetSize(width, height);
    backBuffer_.Unlock();
    // After a real size change, the optimiser learns the new size and everything is repainted.
    BackBufferResized(oldWidth, oldHeight);
    InvalidateAll();
}

void TCustomPaintBox32::HandleResize()
{
    // The ratio the buffer was fitted for, which paintEvent compares against the current ratio.
    fittedRatio_ = PixelRatio();
    FitBackBuffer();
    backBufferValid_ = false;
    if (OnResize)
        OnResize(this);
}

void TCustomPaintBox32::MouseEnter()
{
    mouseInside_ = true;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TCustomPaintBox32::MouseLeave()
{
    mouseInside_ = false;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TCustomPaintBox32::Loaded()
{
    backBufferValid_ = false;
}

bool TCustomPaintBox32::event(QEvent* event)
{
    // A widget may be polished more than once, so loaded_ makes Loaded run only the first time.
    if (event->type() == QEvent::Polish && !loaded_) {
        loaded_ = true;
        Loaded();
    }
    return QWidget::event(event);
}

void TCustomPaintBox32::paintEvent(QPaintEvent*)
{
    // A move to a screen of another pixel ratio changes the device size without a resize.
    if (PixelRatio() != fittedRatio_)
        HandleResize();
    QPainter painter(this);
    Paint(painter);
}

void TCustomPaintBox32::resizeEvent(QResizeEvent*)
{
    HandleResize();
}

void TCustomPaintBox32::enterEvent(QEnterEvent*)
{
    MouseEnter();
}

void TCustomPaintBox32::leaveEvent(QEvent*)
{
    MouseLeave();
}
