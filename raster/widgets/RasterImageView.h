// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterImage.h"
#include "RasterRangeBars.h"

#include <memory>

/// The scrollable, zoomable picture view: an image control with two range bars in a strip
/// at its right and bottom edges, the bitmap placed by the scroll positions, kept centred
/// while it is smaller than the viewport, an optional margin (`OverSize`) round it, and a
/// size grip in the corner between the bars. Scroll positions, offsets and the viewport are
/// in device pixels; the strip and the grip in widget pixels.

enum TScrollBarVisibility : std::uint8_t { svAlways, svHidden, svAuto };
enum TSizeGripStyle : std::uint8_t { sgAuto, sgNone, sgAlways };

class TCustomImgView32;

/// The look of both scroll bars as one set of properties, with the strip's size and
/// visibility.
class TIVScrollProperties : public TArrowBarAccess {
  public:
    explicit TIVScrollProperties(TCustomImgView32& view);

    /// The bars' step; the setter writes both bars.
    int Increment() const;
    void SetIncrement(int value);
    /// Thickness of the strip in widget pixels; 0 means the style's scroll-bar extent.
    int Size() const;
    void SetSize(int value);
    TScrollBarVisibility Visibility() const;
    void SetVisibility(TScrollBarVisibility value);

  private:
    TCustomImgView32& view_;
};

class TCustomImgView32 : public TCustomImage32 {
  public:
    explicit TCustomImgView32(QWidget* parent = nullptr);
    ~TCustomImgView32() override;

    /// Centred: a bitmap smaller than the viewport sits in its middle, and a change of the
    /// setting re-centres the view on the bitmap (else scrolls to its top left).
    bool Centered() const { return centered_; }
    void SetCentered(bool value);
    TIVScrollProperties& ScrollBars() { return *scrollBars_; }
    TSizeGripStyle SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(TSizeGripStyle value);
    /// Margin round the bitmap, in bitmap pixels.
    int OverSize() const { return overSize_; }
    void SetOverSize(int value);
    /// The bars; their `OnChange` and `OnUserChange` belong to the view.
    TCustomRangeBar& HorzScrollBar() { return *horz_; }
    TCustomRangeBar& VertScrollBar() { return *vert_; }

    /// Scrolls by (dx, dy), each bar clamping its position, and places the image.
    void ScrollView(float dx, float dy);
    /// Scrolls so that bitmap point (x, y) is in the middle of the viewport (as far as the
    /// ranges allow).
    void CenterOn(int x, int y);

    /// Whether the bars are shown: always, never, or (`svAuto`) while either has more to
    /// show than its page.
    bool ScrollBarsShown() const;
    /// The strip's thickness in widget pixels; 0 while the bars are hidden.
    int EffectiveScrollBarSize() const;
    bool SizeGripShown() const;
    /// The corner square between the bars, in widget pixels.
    QRect GripSquare() const;
    /// The control less the strip, in device pixels.
    TRect ViewArea() const override;
    void SetScaleMode(TScaleMode value) override;

    /// Fires after the user scrolled with the bars' buttons, track or handle.
    TControlEvent OnScroll;

  protected:
    virtual void FireScroll();
    /// A bar's position changed, whatever moved it (mouse, wheel or code): the picture
    /// follows, except inside `ScrollView` and `CenterOn`, which place it themselves.
    virtual void ScrollBarChanged(TCustomRangeBar& bar);
    /// Sets the bitmap offsets from the scroll positions (or centres the bitmap).
    virtual void PlaceImage();
    /// Sets the bars' ranges to the displayed size with its margins.
    virtual void AdjustScrollRanges();
    /// Places and shows or hides the bars.
    void ArrangeScrollBars();

    void ShownBitmapResized() override;
    void FireZoomChanged() override;
    void HandleResize() override;
    void Paint(QPainter& painter) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    friend class TIVScrollProperties;

    /// The viewport in widget pixels.
    QRect LogicalViewArea() const;
    void SetRanges();
    /// Runs `change` with the bars' user notifications muted.
    template <class F> void Muted(F change);
    void RecentreOrReset();
    void PaintGrip(QPainter& painter);

    bool centered_ = true;
    int barThickness_ = 0;
    TScrollBarVisibility barVisibility_ = svAlways;
    TSizeGripStyle sizeGrip_ = sgAuto;
    int overSize_ = 0;
    bool scrollUpdateMuted_ = false;
    TCustomRangeBar* horz_; // children, owned through Qt's parent
    TCustomRangeBar* vert_;
    std::unique_ptr<TIVScrollProperties> scrollBars_;
    // A window resize from the grip that the platform could not take over.
    bool gripDragging_ = false;
    QPointF gripStart_;
    QSize gripWindowSize_;
};

/// The picture view of the program's windows.
class TImgView32 : public TCustomImgView32 {
  public:
    using TCustomImgView32::TCustomImgView32;
};
