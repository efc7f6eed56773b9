// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterBarGeometry.h"
#include "RasterWidgetEvents.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

class QPainter;

/// Self-drawn bar controls: `TArrowBar` (two arrow buttons, a track and a handle, a repeat
/// timer and hot tracking), the integer slider `TCustomGaugeBar`/`TGaugeBar`, the scroll bar
/// `TCustomRangeBar` with a floating position over a total size, and `TArrowBarAccess`,
/// which sets the look of one or two bars at once. The bars take no keyboard input. Mouse
/// coordinates and rectangles are client coordinates, inside the optional 1-pixel border.

enum TBarBorderStyle : std::uint8_t { bsNone, bsSingle };

/// Phases of the repeat timer.
enum TRepeatPhase : std::uint8_t { RepeatNone, RepeatWaiting, RepeatRunning, HotTracking };

/// Arrow directions of the drawing operations.
enum TArrowDirection : std::uint8_t { DirLeft, DirUp, DirRight, DirDown };

/// Base of the bars: look, hit zones, the repeat timer and the mouse. A descendant supplies
/// the handle (`ThumbRect`) and how the position moves (the protected hooks).
class TArrowBar : public QWidget {
  public:
    explicit TArrowBar(QWidget* parent = nullptr);

    // --- look; each setter repaints on a change
    TRBBackgnd Backgnd() const { return backgnd_; }
    void SetBackgnd(TRBBackgnd value);
    TBarBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBarBorderStyle value);
    /// Arrow button length; 0 means automatic.
    int ButtonSize() const { return buttonSize_; }
    void SetButtonSize(int value);
    QColor Color() const { return color_; }
    void SetColor(const QColor& value);
    QColor HandleColor() const { return handleColor_; }
    void SetHandleColor(const QColor& value);
    QColor ButtonColor() const { return buttonColor_; }
    void SetButtonColor(const QColor& value);
    QColor HighLightColor() const { return highLightColor_; }
    void SetHighLightColor(const QColor& value);
    QColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(const QColor& value);
    QColor BorderColor() const { return borderColor_; }
    void SetBorderColor(const QColor& value);
    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind value);
    bool ShowArrows() const { return showArrows_; }
    void SetShowArrows(bool value);
    bool ShowHandleGrip() const { return showHandleGrip_; }
    void SetShowHandleGrip(bool value);
    /// `rbsDefault` draws the platform look (themed or classic), `rbsMac` the flat look.
    TRBStyle Style() const { return style_; }
    void SetStyle(TRBStyle value);

    // --- state
    /// True only while the repeat timer or a handle drag changes the position.
    bool UserChanging() const { return userChanging_; }
    TBarZone PressedZone() const { return pressedZone_; }
    TBarZone HoverZone() const { return hoverZone_; }
    TRepeatPhase RepeatPhase() const { return repeatPhase_; }
    const QTimer& RepeatTimer() const { return timer_; }

    // --- geometry, in client coordinates
    /// 1 with a single border, else 0.
    int BorderWidth() const { return borderStyle_ == bsSingle ? 1 : 0; }
    TBarMetrics Metrics() const;
    /// The handle; the empty rectangle in the base.
    virtual TRect ThumbRect() const { return {}; }
    /// Whether the bar draws and reacts as enabled.
    virtual bool ShowsEnabled() const { return isEnabled(); }
    TBarZone ZoneAt(int x, int y) const;
    TRect AreaOfZone(TBarZone zone) const;

    /// One step of the repeat timer: turns the first wait into the fast repeat, ends hot
    /// tracking when the cursor has left, and moves the position while a button or the
    /// track is held. The timer calls it; so may anyone who drives the bar.
    virtual void TimerTick();

    /// `OnChange` fires on every change of the position, from code, mouse or wheel;
    /// `OnUserChange` after it for changes made by the timer or a handle drag.
    TControlEvent OnChange;
    TControlEvent OnUserChange;
    TControlMouseEvent OnMouseDown;
    TControlMouseEvent OnMouseUp;
    TControlMouseMoveEvent OnMouseMove;

  protected:
    /// `OnChange`, then `OnUserChange` while `UserChanging`.
    virtual void FireChange();
    virtual void DrawArrowButton(QPainter& p, const TRect& r, TArrowDirection direction, bool hot,
                                 bool enabled, bool pushed);
    virtual void DrawThumb(QPainter& p, const TRect& r, bool horizontal, bool hot, bool pushed);
    virtual void DrawTrackPart(QPainter& p, const TRect& r, TArrowDirection direction, bool hot,
                               bool enabled, bool pushed);
    /// The cursor left the control: hover watching ends.
    virtual void CursorLeft();

    /// Hooks of the position: whether a left press is taken at all, the handle grabbed,
    /// the handle dragged `delta` pixels along the bar since the press, the current
    /// position, a move by `amount` (clamped by the bar), and the steps of the buttons and
    /// the track.
    virtual bool AcceptsPress() const { return true; }
    virtual void HandleGrabbed() {}
    virtual void HandleDragged(int /*delta*/) {}
    virtual double CurrentPosition() const { return 0; }
    virtual void MovePosition(double /*amount*/) {}
    virtual double ButtonStep() const { return 0; }
    virtual double PageStep() const { return 0; }

    /// Runs `change` with `UserChanging` set.
    template <class F> void ChangeAsUser(F change)
    {
        userChanging_ = true;
        change();
        userChanging_ = false;
    }

    void StartRepeat();
    /// Hands the timer over to hover watching.
    void StopRepeat() { BeginHoverWatch(); }
    void BeginHoverWatch();
    void EndHoverWatch();

    /// Client point of widget position `pos`.
    TPoint ClientPoint(const QPointF& pos) const;

    TPoint PressPoint;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void SetLook(auto& field, const auto& value);
    void PaintBorder(QPainter& p);
    void RepeatStep();

    TRBBackgnd backgnd_ = bgPattern;
    TBarBorderStyle borderStyle_ = bsSingle;
    int buttonSize_ = 0;
    QColor color_, handleColor_, buttonColor_, highLightColor_, shadowColor_, borderColor_;
    TScrollBarKind kind_ = sbHorizontal;
    bool showArrows_ = true;
    bool showHandleGrip_ = true;
    TRBStyle style_ = rbsDefault;

    bool userChanging_ = false;
    TBarZone pressedZone_ = ZoneNone;
    TBarZone hoverZone_ = ZoneNone;
    TRepeatPhase repeatPhase_ = RepeatNone;
    QTimer timer_;
    TPoint cursor_{-1, -1}; // last client position of the mouse
};

/// An integer slider over [`Min`, `Max`].
class TCustomGaugeBar : public TArrowBar {
  public:
    explicit TCustomGaugeBar(QWidget* parent = nullptr);

    /// Handle length; 0 means the bar's thickness. Negatives count as 0.
    int HandleSize() const { return handleSize_; }
    void SetHandleSize(int value);
    /// Steps of the track and of the buttons and wheel; below 1 counts as 1.
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int value);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int value);
    /// The bounds keep `Min` < `Max`: a `Max` at or below `Min` becomes `Min` + 1 and a
    /// `Min` at or above `Max` becomes `Max` - 1; the position is pulled inside, which may
    /// fire `OnChange`.
    int Max() const { return max_; }
    void SetMax(int value);
    int Min() const { return min_; }
    void SetMin(int value);
    int Position() const { return position_; }
    /// Clamped into [`Min`, `Max`]; a change repaints and fires `OnChange` exactly as a
    /// change by the mouse does. Nothing happens for an equal value.
    void SetPosition(int value);

    TRect ThumbRect() const override;

  protected:
    void HandleGrabbed() override { grabPosition_ = position_; }
    void HandleDragged(int delta) override;
    double CurrentPosition() const override { return position_; }
    void MovePosition(double amount) override { SetPosition(position_ + int(amount)); }
    double ButtonStep() const override { return smallChange_; }
    double PageStep() const override { return largeChange_; }
    void wheelEvent(QWheelEvent* event) override;

  private:
    int handleSize_ = 0;
    int largeChange_ = 1;
    int max_ = 100;
    int min_ = 0;
    int position_ = 0;
    int smallChange_ = 1;
    int grabPosition_ = 0;
    TWheelAccumulator wheel_;
};

/// The slider of the program's windows.
class TGaugeBar : public TCustomGaugeBar {
  public:
    using TCustomGaugeBar::TCustomGaugeBar;
};

/// A scroll bar: a floating `Position` in [0, `TotalSize` - `EffectivePage`], the page
/// being `PageSize` or, when that is 0, the bar's own length.
class TCustomRangeBar : public TArrowBar {
  public:
    explicit TCustomRangeBar(QWidget* parent = nullptr);

    /// A centred bar keeps the relative centre of its window when the range or the page
    /// changes.
    bool Centered() const { return centered_; }
    void SetCentered(bool value) { centered_ = value; }
    int EffectivePage() const { return effectivePage_; }
    /// Button and wheel step, 1 to 32768 (values outside are clamped).
    int Increment() const { return increment_; }
    void SetIncrement(int value);
    float Position() const { return position_; }
    /// Clamped into [0, `TotalSize` - `EffectivePage`]; a change repaints and fires
    /// `OnChange`.
    void SetPosition(float value);
    int TotalSize() const { return totalSize_; }
    void SetTotalSize(int value) { SetRangeParams(value, pageSize_); }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int value) { SetRangeParams(totalSize_, value); }
    /// Sets both (negatives as 0); a centred bar re-centres its window. Fires nothing.
    void SetRangeParams(int newRange, int newWindow);

    TRect ThumbRect() const override;
    /// Enabled and with more to show than the page.
    bool ShowsEnabled() const override;

  protected:
    bool AcceptsPress() const override { return totalSize_ > effectivePage_; }
    void HandleGrabbed() override { grabPosition_ = position_; }
    void HandleDragged(int delta) override;
    double CurrentPosition() const override { return position_; }
    void MovePosition(double amount) override { SetPosition(position_ + float(amount)); }
    double ButtonStep() const override { return increment_; }
    double PageStep() const override { return effectivePage_; }
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void RecalcEffectivePage();
    /// The position that keeps the old window's relative centre within the new range.
    float RecentredPosition(int oldRange, int oldWindow) const;
    void ClampPosition();

    bool centered_ = false;
    int effectivePage_ = 0;
    int increment_ = 8;
    float position_ = 0;
    int totalSize_ = 0;
    int pageSize_ = 0;
    float grabPosition_ = 0;
};

/// Forwards the look of a primary bar and an optional secondary bar: every getter reads the
/// primary bar, every setter writes both.
class TArrowBarAccess {
  public:
    TArrowBarAccess(TArrowBar* primaryBar, TArrowBar* secondaryBar)
        : primary_(primaryBar), secondary_(secondaryBar)
    {
    }
    virtual ~TArrowBarAccess() = default;

    TArrowBar* PrimaryBar() const { return primary_; }
    TArrowBar* SecondaryBar() const { return secondary_; }

    QColor Color() const { return primary_->Color(); }
    void SetColor(const QColor& v) { Apply(&TArrowBar::SetColor, v); }
    TRBBackgnd Backgnd() const { return primary_->Backgnd(); }
    void SetBackgnd(TRBBackgnd v) { Apply(&TArrowBar::SetBackgnd, v); }
    int ButtonSize() const { return primary_->ButtonSize(); }
    void SetButtonSize(int v) { Apply(&TArrowBar::SetButtonSize, v); }
    QColor HandleColor() const { return primary_->HandleColor(); }
    void SetHandleColor(const QColor& v) { Apply(&TArrowBar::SetHandleColor, v); }
    QColor ButtonColor() const { return primary_->ButtonColor(); }
    void SetButtonColor(const QColor& v) { Apply(&TArrowBar::SetButtonColor, v); }
    QColor HighLightColor() const { return primary_->HighLightColor(); }
    void SetHighLightColor(const QColor& v) { Apply(&TArrowBar::SetHighLightColor, v); }
    QColor ShadowColor() const { return primary_->ShadowColor(); }
    void SetShadowColor(const QColor& v) { Apply(&TArrowBar::SetShadowColor, v); }
    QColor BorderColor() const { return primary_->BorderColor(); }
    void SetBorderColor(const QColor& v) { Apply(&TArrowBar::SetBorderColor, v); }
    bool ShowArrows() const { return primary_->ShowArrows(); }
    void SetShowArrows(bool v) { Apply(&TArrowBar::SetShowArrows, v); }
    bool ShowHandleGrip() const { return primary_->ShowHandleGrip(); }
    void SetShowHandleGrip(bool v) { Apply(&TArrowBar::SetShowHandleGrip, v); }
    TRBStyle Style() const { return primary_->Style(); }
    void SetStyle(TRBStyle v) { Apply(&TArrowBar::SetStyle, v); }

    /// Copies the look of `source` into the bars.
    void Assign(const TArrowBarAccess& source);

  private:
    template <class Setter, class Value> void Apply(Setter setter, const Value& value)
    {
        (primary_->*setter)(value);
        if (secondary_)
            (secondary_->*setter)(value);
    }

    TArrowBar* primary_;
    TArrowBar* secondary_;
};
