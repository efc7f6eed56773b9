// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterContainers.h"
#include "RasterCore.h"
#include "RasterImageGeometry.h"
#include "RasterRepaintOpt.h"
#include "RasterWidgetEvents.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

/// A double-buffered control: it paints into a `TBitmap32` back buffer and copies the buffer
/// to the screen. The buffer and every coordinate of the paint box and its descendants are
/// in device pixels (the widget size times the screen's device-pixel ratio), so that one
/// buffer pixel is one screen pixel.

enum TRepaintMode : std::uint8_t { rmFull, rmDirect, rmOptimizer };

/// Flags of `PaintBoxFlags`.
enum TPaintBoxFlag : std::uint8_t { ArrowKeysWanted = 1, FocusOnClick = 2 };

class TCustomPaintBox32 : public QWidget {
  public:
    explicit TCustomPaintBox32(QWidget* parent = nullptr);
    ~TCustomPaintBox32() override;

    TBitmap32& BackBuffer() { return backBuffer_; }
    /// Extra pixels the buffer grows by, so that small resizes reuse it.
    int BufferSlack() const { return 40; }
    /// False: the next paint repaints the buffer first.
    bool BackBufferValid() const { return backBufferValid_; }
    TRepaintMode RepaintMode() const { return repaintMode_; }
    virtual void SetRepaintMode(TRepaintMode value);
    /// The areas of the buffer to repaint; empty means all.
    TRectList& DirtyRects() { return dirtyRects_; }
    bool FullRepaintPending() const { return fullRepaintPending_; }
    TCustomRepaintOptimizer& Optimizer() { return *optimizer_; }
    std::uint8_t PaintBoxFlags() const { return flags_; }
    void SetPaintBoxFlags(std::uint8_t flags) { flags_ = flags; }
    bool MouseInside() const { return mouseInside_; }

    /// Device pixels per widget pixel.
    virtual qreal PixelRatio() const { return devicePixelRatioF(); }
    /// The control's size in device pixels.
    TSize DeviceSize() const;
    /// Device position of widget position `pos`.
    TPoint DevicePoint(const QPointF& pos) const;
    /// The part of the control the buffer shows: the whole control here.
    virtual TRect ViewArea() const;

    /// Marks the buffer for repainting and schedules a paint.
    virtual void Invalidate();
    /// `Invalidate` with the optimiser's tiles reset and a full repaint pending.
    void InvalidateAll();
    virtual bool HasDirtyRects() { return true; }
    /// True only with the optimiser on, no full repaint pending and updates waiting.
    bool WantsPartialRepaint() const;
    /// Lets the optimiser fill `DirtyRects` unless a full repaint is pending.
    void CollectDirtyRects();

    TControlEvent OnMouseEnter;
    TControlEvent OnMouseLeave;
    TControlEvent OnResize;
    /// Paints straight onto the control after the buffer has been copied.
    std::function<void(QWidget* sender, QPainter& painter)> OnGDIOverlay;

  protected:
    /// Repaints the buffer when it is invalid (only its dirty parts when there are any) and
    /// copies it to the control, then paints the overlay.
    virtual void Paint(QPainter& painter);
    virtual void RenderBackBuffer();
    virtual void PaintOverlay(QPainter& painter);
    virtual void BackBufferResized(int oldWidth, int oldHeight);
    virtual void MouseEnter();
    virtual void MouseLeave();
    /// The control's device size changed: fits the buffer, then `OnResize`.
    virtual void HandleResize();
    /// Runs once, when the control is first polished: after its window has set it up and
    /// before it is first shown. Marks the buffer for repainting.
    virtual void Loaded();
    /// Sizes the buffer to `ViewArea` with `BufferSlack`.
    void FitBackBuffer();

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    bool backBufferValid_ = false;
    bool fullRepaintPending_ = true;

  private:
    TBitmap32 backBuffer_;
    TRepaintMode repaintMode_ = rmFull;
    TRectList dirtyRects_;
    std::unique_ptr<TCustomRepaintOptimizer> optimizer_;
    std::uint8_t flags_ = 0;
    bool mouseInside_ = false;
    bool loaded_ = false;
    qreal fittedRatio_ = 0;
};
