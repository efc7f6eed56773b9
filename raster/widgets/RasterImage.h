// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterLayers.h"
#include "RasterPaintBox.h"

#include <QColor>

#include <deque>
#include <memory>

/// The image control: a paint box that shows a `TBitmap32` scaled and aligned by its
/// settings, painted into the back buffer through an ordered list of paint stages, with
/// layers drawn over it that can take the mouse. Coordinates are device pixels of the
/// control (see `TCustomPaintBox32`).

/// Kinds of paint stages; any other kind is skipped.
enum TPaintStageKind : std::uint32_t {
    StageCustom = 1,
    StageClearBuffer = 2,
    StageClearBackground = 3,
    StageDrawBitmap = 4,
    StageDrawLayers = 5,
    StageControlFrame = 6,
    StageBitmapFrame = 7
};

struct TPaintStage {
    bool AtDesignTime = false;
    bool AtRunTime = true;
    std::uint32_t StageKind = 0;
    std::uint32_t StageParam = 0;
};

/// The ordered stages of a buffer paint. References stay valid while stages are added.
class TPaintStages {
  public:
    /// Appends a run-time stage of kind 0 and returns it.
    TPaintStage& AddStage() { return stages_.emplace_back(); }
    TPaintStage& StageAt(int index) { return stages_.at(std::size_t(index)); }
    int StageCount() const { return int(stages_.size()); }
    void ClearStages() { stages_.clear(); }

  private:
    std::deque<TPaintStage> stages_;
};

class TCustomImage32;
/// A mouse event with the layer that took it (null when none).
using TImgMouseEvent =
    std::function<void(TCustomImage32* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                       int x, int y, TCustomLayer* layer)>;
using TImgMouseMoveEvent = std::function<void(TCustomImage32* sender, Qt::KeyboardModifiers shift,
                                              int x, int y, TCustomLayer* layer)>;
/// A custom paint stage: paints stage `stageNum` into `buffer`.
using TPaintStageEvent =
    std::function<void(TCustomImage32* sender, TBitmap32& buffer, std::uint32_t stageNum)>;

class TCustomImage32 : public TCustomPaintBox32 {
  public:
    explicit TCustomImage32(QWidget* parent = nullptr);
    ~TCustomImage32() override;

    /// The shown bitmap; any finished change of it repaints the control.
    TBitmap32& Bitmap() { return bitmap_; }
    const TBitmap32& Bitmap() const { return bitmap_; }
    /// Copies `source` into the shown bitmap.
    void SetBitmap(const TBitmap32& source);
    TBitmapAlign BitmapAlign() const { return bitmapAlign_; }
    void SetBitmapAlign(TBitmapAlign value);
    /// Offsets of `baCustom`, in device pixels.
    float BitmapOffsetX() const { return offsetX_; }
    void SetBitmapOffsetX(float value);
    float BitmapOffsetY() const { return offsetY_; }
    void SetBitmapOffsetY(float value);
    TLayerCollection& LayerList() { return *layers_; }
    TPaintStages& Stages() { return stages_; }
    /// The zoom of `smScale`: below 0.001 counts as 0.001. A change fires `OnZoomChanged`
    /// and repaints.
    float Scale() const { return zoomX_; }
    void SetScale(float value);
    float ZoomX() const { return zoomX_; }
    float ZoomY() const { return zoomY_; }
    TScaleMode ScaleMode() const { return scaleMode_; }
    virtual void SetScaleMode(TScaleMode value);
    /// With `AutoSize` the control takes the displayed size of its bitmap (its size, times
    /// the zoom in `smScale`) when it is switched on and whenever the bitmap is resized.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    /// The background colour.
    QColor Color() const { return color_; }
    void SetColor(const QColor& value);

    void SetRepaintMode(TRepaintMode value) override;
    void Invalidate() override;
    bool HasDirtyRects() override;

    /// Notification bracket of the control: `Changed` repaints and fires `OnChange` only
    /// outside it. `EndUpdate` without `BeginUpdate` throws std::logic_error
    /// "Unpaired EndUpdate call" and leaves the count at 0.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void Changed();
    int UpdateCount() const { return updateCount_; }

    /// Marks the bitmap's place and transform for recomputing.
    void DropCache();
    /// Recomputes `CachedRect` and the transform when they are stale.
    virtual void RefreshCache();
    /// Where the bitmap lands in the control, as of the last `RefreshCache`.
    const TRect& CachedRect() const { return cachedRect_; }
    const TImageTransform& CachedTransform() const { return transform_; }
    virtual TSize DisplayedBitmapSize() const;
    virtual TRect DisplayedBitmapRect() const;

    /// Paints every run-time stage with the bitmap placed at `destRect` of `dest`.
    void RenderTo(TBitmap32& dest, const TRect& destRect);
    /// Sizes the bitmap to the viewport, cleared to `clearColor` when `clear`.
    void FitBitmapToViewport(bool clear, TColor32 clearColor);

    QSize sizeHint() const override;

    TControlEvent OnBitmapResize;
    TControlEvent OnChange;
    TControlEvent OnInitStages;
    TControlEvent OnZoomChanged;
    TImgMouseEvent OnMouseDown;
    TImgMouseMoveEvent OnMouseMove;
    TImgMouseEvent OnMouseUp;
    TPaintStageEvent OnPaintStage;

  protected:
    virtual void ShownBitmapResized();
    virtual void ShownBitmapChanged(const TRect& area);
    virtual void FireInitStages();
    virtual void FireZoomChanged();
    virtual void SetDefaultStages();
    virtual void NotifyMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y,
                                 TCustomLayer* layer);
    virtual void NotifyMouseMove(Qt::KeyboardModifiers shift, int x, int y, TCustomLayer* layer);
    virtual void NotifyMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y,
                               TCustomLayer* layer);

    virtual void PaintBitmapFrame(TBitmap32& dest, int stage);
    virtual void PaintClearBuffer(TBitmap32& dest, int stage);
    virtual void PaintClearBackground(TBitmap32& dest, int stage);
    virtual void PaintControlFrame(TBitmap32& dest, int stage);
    virtual void PaintCustomStage(TBitmap32& dest, int stage);
    virtual void PaintBitmap(TBitmap32& dest, int stage);
    virtual void PaintLayers(TBitmap32& dest, int stage);

    /// The paint box's, then `FireInitStages`, so that `OnInitStages` can edit the stages
    /// once the window has set the control up.
    void Loaded() override;
    void RenderBackBuffer() override;
    void PaintOverlay(QPainter& painter) override;
    void MouseLeave() override;
    void HandleResize() override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    /// Runs the painter of `stage` onto `dest`; false for a kind that has none.
    bool PaintStage(TBitmap32& dest, int index);
    /// Runs every run-time stage onto `dest` inside its current clip.
    void PaintStagesOnto(TBitmap32& dest);
    void BindBitmapEvents();
    /// With `AutoSize`, resizes the control to `sizeHint` when that is not empty.
    void FitToBitmap();
    void NoteBitmapArea(const TRect& area, std::uint32_t info);

    TBitmap32 bitmap_;
    TBitmapAlign bitmapAlign_ = baTopLeft;
    std::unique_ptr<TLayerCollection> layers_;
    float offsetX_ = 0;
    float offsetY_ = 0;
    TPaintStages stages_;
    float zoomX_ = 1;
    float zoomY_ = 1;
    TScaleMode scaleMode_ = smNormal;
    int updateCount_ = 0;
    bool autoSize_ = false;
    QColor color_;
    TRect cachedRect_;
    TImageTransform transform_;
    bool cacheCurrent_ = false;
    /// Set while `RenderTo` paints onto another bitmap, which the areas waiting for the
    /// control's own repaint do not concern.
    bool renderingElsewhere_ = false;
};

/// The image control of the program's windows.
class TImage32 : public TCustomImage32 {
  public:
    using TCustomImage32::TCustomImage32;
};
