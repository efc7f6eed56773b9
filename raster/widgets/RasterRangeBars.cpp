// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterRangeBars.h"

#include "RasterStyleThemes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Delay before a held button or track starts repeating, the interval between repeats afterwards,
// and how often hovering checks whether the cursor is still over the bar.
constexpr int kFirstRepeatMs = 600;
constexpr int kRepeatMs = 100;
constexpr int kHoverWatchMs = 150;

/// The wheel delta of `event` in 1/8 degrees (120 per notch), positive forward; a
/// horizontal wheel counts when there is no vertical delta.
int WheelDelta(const QWheelEvent& event)
{
    const QPoint angle = event.angleDelta();
    // Qt reports 120 units per wheel notch. A horizontal wheel is used only when the vertical
    // delta is zero.
    return angle.y() != 0 ? angle.y() : angle.x();
}

} // namespace

// ---------------------------------------------------------------------------------------
// TArrowBar

TArrowBar::TArrowBar(QWidget* parent) : QWidget(parent)
{
    const QPalette& pal = palette();
    // Default colours come from the palette, so a new bar matches the current style before any
    // colour is set.
    color_ = pal.color(QPalette::Button);
    handleColor_ = pal.color(QPalette::Dark);
    buttonColor_ = pal.color(QPalette::Button);
    highLightColor_ = pal.color(QPalette::Light);
    shadowColor_ = pal.color(QPalette::Dark);
    borderColor_ = pal.color(QPalette::Shadow);
    resize(100, 16);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Move events then arrive without a pressed button, which the hover highlighting needs.
    setMouseTracking(true); // hover zones follow the cursor without a pressed button
    // One timer serves both the press repeat and hover watching. repeatPhase_ tells TimerTick
    // which of the two is running.
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { TimerTick(); });
    SyncThemesWithStyle(*style());
}

void TArrowBar::SetLook(auto& field, const auto& value)
{
    // An unchanged value causes no repaint. Each property setter below goes through this check.
    if (field == value)
        return;
    field = value;
    update();
}

void TArrowBar::SetBackgnd(TRBBackgnd value)
{
    SetLook(backgnd_, value);
}
void TArrowBar::SetBorderStyle(TBarBorderStyle value)
{
    SetLook(borderStyle_, value);
}
void TArrowBar::SetButtonSize(int value)
{
    SetLook(buttonSize_, value);
}
void TArrowBar::SetColor(const QColor& value)
{
    SetLook(color_, value);
}
void TArrowBar::SetHandleColor(const QColor& value)
{
    SetLook(handleColor_, value);
}
void TArrowBar::SetButtonColor(const QColor& value)
{
    SetLook(buttonColor_, value);
}
void TArrowBar::SetHighLightColor(const QColor& value)
{
    SetLook(highLightColor_, value);
}
void TArrowBar::SetShadowColor(const QColor& value)
{
    SetLook(shadowColor_, value);
}
void TArrowBar::SetBorderColor(const QColor& value)
{
    SetLook(borderColor_, value);
}
void TArrowBar::SetKind(TScrollBarKind value)
{
    SetLook(kind_, value);
}
void TArrowBar::SetShowArrows(bool value)
{
    SetLook(showArrows_, value);
}
void TArrowBar::SetShowHandleGrip(bool value)
{
    SetLook(showHandleGrip_, value);
}
void TArrowBar::SetStyle(TRBStyle value)
{
    SetLook(style_, value);
}

TBarMetrics TArrowBar::Metrics() const
{
    const int border = BorderWidth();
    // The client area is the widget minus the border on each side, never negative, so zones and
    // thumb are computed without the border.
    return {kind_,
            std::max(width() - 2 * border, 0),
            std::max(height() - 2 * border, 0),
            showArrows_,
            buttonSize_,
            style_};
}

TBarZone TArrowBar::ZoneAt(int x, int y) const
{
    return ::ZoneAt(Metrics(), ThumbRect(), x, y);
}

TRect TArrowBar::AreaOfZone(TBarZone zone) const
{
    return ::AreaOfZone(Metrics(), ThumbRect(), ShowsEnabled(), zone);
}

TPoint TArrowBar::ClientPoint(const QPointF& pos) const
{
    const QPoint p = pos.toPoint();
    // Positions are rounded and then shifted by the border, so they are in the same client
    // coordinates as Metrics.
    return {p.x() - BorderWidth(), p.y() - BorderWidth()};
}

void TArrowBar::FireChange()
{
    if (OnChange)
        OnChange(this);
    // OnUserChange fires only while userChanging_ is set, so changes made by code alone reach only
    // OnChange.
    if (userChanging_ && OnUserChange)
        OnUserChange(this);
}

void TArrowBar::StartRepeat()
{
    timer_.setInterval(kFirstRepeatMs);
    repeatPhase_ = RepeatRunning;
    // The first step happens at once on press. The 600 ms delay then applies before the timer
    // starts repeating.
    TimerTick();
    // The immediate step may have found nothing to do and handed over to hover watching;
    // the repeat then stays stopped.
    if (repeatPhase_ == RepeatRunning) {
        repeatPhase_ = RepeatWaiting;
        timer_.start();
    }
}

void TArrowBar::BeginHoverWatch()
{
    // Hover watching polls the cursor every 150 ms instead of relying on a leave event alone.
    timer_.setInterval(kHoverWatchMs);
    repeatPhase_ = HotTracking;
    timer_.start();
}

void TArrowBar::EndHoverWatch()
{
    timer_.stop();
    repeatPhase_ = RepeatNone;
    hoverZone_ = ZoneNone;
    update();
}

void TArrowBar::CursorLeft()
{
    cursor_ = {-1, -1};
    EndHoverWatch();
}

void TArrowBar::TimerTick()
{
    if (repeatPhase_ == RepeatWaiting) {
        // The first tick after the initial delay switches to the faster 100 ms repeat.
        repeatPhase_ = RepeatRunning;
        timer_.setInterval(kRepeatMs);
    } else if (repeatPhase_ == HotTracking) {
        const TBarMetrics m = Metrics();
        // The hover ends once the last known cursor lies outside the client area.
        if (!PointInRect({0, 0, m.clientWidth, m.clientHeight}, cursor_))
            EndHoverWatch();
    }
    RepeatStep();
}

void TArrowBar::RepeatStep()
{
    const TBarMetrics m = Metrics();
    // The cursor is clamped into the client area, so a cursor dragged outside still acts on the
    // nearest zone.
    const int x = std::clamp(cursor_.X, 0, std::max(m.clientWidth - 1, 0));
    const int y = std::clamp(cursor_.Y, 0, std::max(m.clientHeight - 1, 0));
    ChangeAsUser([&] {
        const double old = CurrentPosition();
        switch (pressedZone_) {
        case ZoneButtonPrev:
            MovePosition(-ButtonStep());
            // A step that leaves the position unchanged means the bar has reached its end, so
            // repeating stops.
            if (CurrentPosition() == old)
                StopRepeat();
            break;
        case ZoneButtonNext:
            MovePosition(ButtonStep());
            if (CurrentPosition() == old)
                StopRepeat();
            break;
        case ZoneTrackPrev:
            // A held track stops once the handle has reached the cursor.
            if (const TBarZone z = ZoneAt(x, y); z == ZoneButtonPrev || z == ZoneTrackPrev)
                MovePosition(-PageStep());
            break;
        case ZoneTrackNext:
            if (const TBarZone z = ZoneAt(x, y); z == ZoneTrackNext || z == ZoneButtonNext)
                MovePosition(PageStep());
            break;
        default:
            break;
        }
    });
}

void TArrowBar::mousePressEvent(QMouseEvent* event)
{
    const TPoint p = ClientPoint(event->position());
    cursor_ = p;
    if (OnMouseDown)
        OnMouseDown(this, event->button(), event->modifiers(), p.X, p.Y);
    // Every button reaches OnMouseDown. Only a left press the bar accepts selects a zone and
    // starts repeating.
    if (event->button() != Qt::LeftButton || !AcceptsPress())
        return;
    pressedZone_ = ZoneAt(p.X, p.Y);
    update();
    PressPoint = p;
    StartRepeat();
    if (pressedZone_ == ZoneHandle) {
        // A press on the handle starts a drag, not a repeat. The timer just started is stopped
        // again.
        StopRepeat();
        HandleGrabbed();
    }
}

void TArrowBar::mouseMoveEvent(QMouseEvent* event)
{
    const TPoint p = ClientPoint(event->position());
    cursor_ = p;
    if (OnMouseMove)
        OnMouseMove(this, event->modifiers(), p.X, p.Y);
    // Hover zones change only while nothing is pressed and the bar shows as enabled.
    if (pressedZone_ == ZoneNone && ShowsEnabled()) {
        const TBarZone zone = ZoneAt(p.X, p.Y);
        if (zone != hoverZone_) {
            hoverZone_ = zone;
            if (zone != ZoneNone)
                BeginHoverWatch();
            update();
        }
    }
    if (pressedZone_ == ZoneHandle)
        HandleDragged(kind_ == sbHorizontal ? p.X - PressPoint.X : p.Y - PressPoint.Y);
}

void TArrowBar::mouseReleaseEvent(QMouseEvent* event)
{
    const TPoint p = ClientPoint(event->position());
    cursor_ = p;
    if (OnMouseUp)
        OnMouseUp(this, event->button(), event->modifiers(), p.X, p.Y);
    // Any release ends the press and the repeat, whichever button it was.
    pressedZone_ = ZoneNone;
    update();
    StopRepeat();
}

void TArrowBar::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    CursorLeft();
}

void TArrowBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        // A new style or palette may change the themes' colours, so the themes are synced and the
        // bar repainted.
        SyncThemesWithStyle(*style());
        update();
        break;
    case QEvent::EnabledChange:
        update();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// TCustomGaugeBar

TCustomGaugeBar::TCustomGaugeBar(QWidget* parent) : TArrowBar(parent) {}

void TCustomGaugeBar::SetHandleSize(int value)
{
    // Negative handle sizes count as 0.
    value = std::max(value, 0);
    if (value == handleSize_)
        return;
    handleSize_ = value;
    update();
}

void TCustomGaugeBar::SetLargeChange(int value)
{
    // Steps below 1 are raised to 1, so the wheel and buttons always move by at least one unit.
    largeChange_ = std::max(value, 1);
}

void TCustomGaugeBar::SetSmallChange(int value)
{
    smallChange_ = std::max(value, 1);
}

void TCustomGaugeBar::SetMax(int value)
{
    // Max stays at least one above min. For example, with min 0, SetMax(0) sets max to 1.
    if (value <= min_)
        value = min_ + 1;
    if (value == max_)
        return;
    max_ = value;
    // The position is clamped again into the new range, which may fire a change.
    SetPosition(position_);
    update();
}

void TCustomGaugeBar::SetMin(int value)
{
    if (value >= max_)
        value = max_ - 1;
    if (value == min_)
        return;
    min_ = value;
    SetPosition(position_);
    update();
}

void TCustomGaugeBar::SetPosition(int value)
{
    value = std::clamp(value, min_, max_);
    if (value == position_)
        return;
    position_ = value;
    update();
    FireChange();
}

TRect TCustomGaugeBar::ThumbRect() const
{
    return GaugeThumbRect(Metrics(), handleSize_, position_, min_, max_);
}

void TCustomGaugeBar::HandleDragged(int delta)
{
    const TBarMetrics m = Metrics();
    // The handle can travel only the track length minus its own size. The drag maps that free
    // length onto the min..max range.
    const int freeTrack = TrackLength(m) - EffectiveHandleSize(m, handleSize_);
    ChangeAsUser(
        [&] { SetPosition(GaugeDragPosition(grabPosition_, min_, max_, delta, freeTrack)); });
}

void TCustomGaugeBar::wheelEvent(QWheelEvent* event)
{
    // A wheel turn with zero steps leaves the position untouched.
    if (const int steps = wheel_.Steps(smallChange_, WheelDelta(*event)); steps != 0)
        SetPosition(position_ + steps);
    // The event is accepted even when nothing moved, so the wheel does not also scroll a parent.
    event->accept();
}

// ---------------------------------------------------------------------------------------
// TCustomRangeBar

TCustomRangeBar::TCustomRangeBar(QWidget* parent) : TArrowBar(parent)
{
    RecalcEffectivePage();
}

void TCustomRangeBar::SetIncrement(int value)
{
    // The increment per wheel notch is kept between 1 and 32768.
    increment_ = std::clamp(value, 1, 32768);
}

void TCustomRangeBar::ClampPosition()
{
    // The upper limit is checked first and 0 last, so when the page is larger than the content the
    // position is 0. For example, total 100 with page 150 gives -50, then 0.
    if (position_ > float(totalSize_ - effectivePage_))
        position_ = float(totalSize_ - effectivePage_);
    if (position_ < 0)
        position_ = 0;
}

void TCustomRangeBar::SetPosition(float value)
{
    const float old = position_;
    position_ = value;
    ClampPosition();
    // Change events fire only when the clamped position differs from the old one.
    if (position_ == old)
        return;
    update();
    FireChange();
}

void TCustomRangeBar::RecalcEffectivePage()
{
    // A page size of 0 makes the page the bar's own length along its axis.
    if (pageSize_ > 0)
        effectivePage_ = pageSize_;
    else
        effectivePage_ = Kind() == sbHorizontal ? width() : height();
}

float TCustomRangeBar::RecentredPosition(int oldRange, int oldWindow) const
{
    // Keeps the centre of the visible window at the same fraction of the range. For example, range
    // 1000, window 200 and position 400 give 0.5. With a new range of 2000 and page 200, the
    // position becomes 900. If the old window showed everything, the centre goes to the middle.
    const float f =
        oldWindow < oldRange ? (float(oldWindow) * 0.5f + position_) / float(oldRange) : 0.5f;
    return float(totalSize_) * f - float(effectivePage_) * 0.5f;
}

void TCustomRangeBar::SetRangeParams(int newRange, int newWindow)
{
    newRange = std::max(newRange, 0);
    newWindow = std::max(newWindow, 0);
    if (newRange == totalSize_ && newWindow == pageSize_)
        return;
    const int oldRange = totalSize_;
    // The old window is the effective page before RecalcEffectivePage, as RecentredPosition needs
    // it.
    const int oldWindow = effectivePage_;
    totalSize_ = newRange;
    pageSize_ = newWindow;
    RecalcEffectivePage();
    // Recentring applies only when the content is larger than the window. In every case the
    // position is clamped afterwards.
    if (centered_ && totalSize_ > effectivePage_)
        position_ = RecentredPosition(oldRange, oldWindow);
    ClampPosition();
    update();
}

TRect TCustomRangeBar::ThumbRect() const
{
    return RangeThumbRect(Metrics(), position_, totalSize_, effectivePage_);
}

bool TCustomRangeBar::ShowsEnabled() const
{
    // A bar whose content fits within the page shows as disabled, as there is nothing to scroll.
    return isEnabled() && totalSize_ > effectivePage_;
}

void TCustomRangeBar::HandleDragged(int delta)
{
    // The pixel distance dragged is turned into position units from the track length, total size
    // and page.
    const float moved = RangeDragDelta(TrackLength(Metrics()), totalSize_, effectivePage_, delta);
    ChangeAsUser([&] { SetPosition(grabPosition_ + moved); });
}

void TCustomRangeBar::wheelEvent(QWheelEvent* event)
{
    // A bar that scrolls a view goes the desktop's way: the wheel turned forward (away
    // from the user) scrolls back towards the start, as every scroll bar does.
    SetPosition(position_ - float(increment_) * float(WheelDelta(*event)) / 120);
    event->accept();
}

void TCustomRangeBar::resizeEvent(QResizeEvent* event)
{
    const int previousWindow = effectivePage_;
    // With a page size of 0 the page follows the bar's length. A centred bar keeps its view centre
    // across the resize.
    RecalcEffectivePage();
    if (centered_ && effectivePage_ < totalSize_)
        position_ = RecentredPosition(totalSize_, previousWindow);
    ClampPosition();
    TArrowBar::resizeEvent(event);
}

// ---------------------------------------------------------------------------------------
// TArrowBarAccess

void TArrowBarAccess::Assign(const TArrowBarAccess& source)
{
    // Copies the look properties one by one through the setters.
    SetColor(source.Color());
    SetBackgnd(source.Backgnd());
    SetButtonSize(source.ButtonSize());
    SetHandleColor(source.HandleColor());
    SetButtonColor(source.ButtonColor());
    SetHighLightColor(source.HighLightColor());
    SetShadowColor(source.ShadowColor());
    SetBorderColor(source.BorderColor());
    SetShowArrows(source.ShowArrows());
    SetShowHandleGrip(source.ShowHandleGrip());
    SetStyle(source.Style());
}
