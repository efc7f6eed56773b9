// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterImageView.h"

#include "RasterSystem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSizeGrip>
#include <QWindow>

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------
// TIVScrollProperties

TIVScrollProperties::TIVScrollProperties(TCustomImgView32& view)
    : TArrowBarAccess(&view.HorzScrollBar(), &view.VertScrollBar()), view_(view)
{
}

int TIVScrollProperties::Increment() const
{
    // Only the horizontal bar is read; the setter changes both, so they match when set through
    // here.
    return view_.horz_->Increment();
}

void TIVScrollProperties::SetIncrement(int value)
{
    view_.horz_->SetIncrement(value);
    view_.vert_->SetIncrement(value);
}

int TIVScrollProperties::Size() const
{
    return view_.barThickness_;
}

void TIVScrollProperties::SetSize(int value)
{
    // A thickness of 0 means the style's default scroll bar extent.
    view_.barThickness_ = value;
    // The strip's thickness decides the viewport, and so the bars' pages.
    view_.ArrangeScrollBars();
    view_.AdjustScrollRanges();
    view_.PlaceImage();
}

TScrollBarVisibility TIVScrollProperties::Visibility() const
{
    return view_.barVisibility_;
}

void TIVScrollProperties::SetVisibility(TScrollBarVisibility value)
{
    if (value == view_.barVisibility_)
        return;
    view_.barVisibility_ = value;
    // The full resize path rearranges the bars and replaces the image for the new viewport.
    view_.HandleResize();
}

// ---------------------------------------------------------------------------------------
// TCustomImgView32

TCustomImgView32::TCustomImgView32(QWidget* parent)
    : TCustomImage32(parent), horz_(new TCustomRangeBar(this)), vert_(new TCustomRangeBar(this))
{
    for (TCustomRangeBar* bar : {horz_, vert_}) {
        bar->SetBorderStyle(bsNone);
        bar->SetCentered(true);
        // OnChange reaches the image only through ScrollBarChanged, which Muted silences;
        // OnUserChange fires OnScroll for user moves alone.
        bar->OnChange = [this, bar](QWidget*) { ScrollBarChanged(*bar); };
        bar->OnUserChange = [this](QWidget*) { FireScroll(); };
    }
    vert_->SetKind(sbVertical);
    // Built after both bars exist, since it takes their pointers.
    scrollBars_ = std::make_unique<TIVScrollProperties>(*this);
    // Runs this class's override from within its own constructor, so the bars are recentred as
    // well.
    SetScaleMode(smScale);
    SetBitmapAlign(baCustom);
    ArrangeScrollBars();
}

TCustomImgView32::~TCustomImgView32() = default;

template <class F> void TCustomImgView32::Muted(F change)
{
    // While the flag is set, bar changes do not place the image; callers place it once afterwards.
    scrollUpdateMuted_ = true;
    change();
    scrollUpdateMuted_ = false;
}

void TCustomImgView32::SetCentered(bool value)
{
    centered_ = value;
    RecentreOrReset();
}

void TCustomImgView32::SetScaleMode(TScaleMode value)
{
    TCustomImage32::SetScaleMode(value);
    RecentreOrReset();
}

void TCustomImgView32::RecentreOrReset()
{
    // Ranges come before placement and centring, since both read the bars.
    DropCache();
    horz_->SetCentered(centered_);
    vert_->SetCentered(centered_);
    AdjustScrollRanges();
    PlaceImage();
    if (centered_)
        CenterOn(Bitmap().Width() / 2, Bitmap().Height() / 2);
    else
        CenterOn(0, 0);
}

void TCustomImgView32::SetSizeGrip(TSizeGripStyle value)
{
    if (value == sizeGrip_)
        return;
    sizeGrip_ = value;
    Invalidate();
}

void TCustomImgView32::SetOverSize(int value)
{
    if (value == overSize_)
        return;
    overSize_ = value;
    Invalidate();
}

bool TCustomImgView32::ScrollBarsShown() const
{
    switch (barVisibility_) {
    case svAlways:
        return true;
    case svHidden:
        return false;
    default:
        // Automatic visibility: the bars show when either axis's content exceeds its page.
        return horz_->TotalSize() > horz_->EffectivePage() ||
               vert_->TotalSize() > vert_->EffectivePage();
    }
}

int TCustomImgView32::EffectiveScrollBarSize() const
{
    if (!ScrollBarsShown())
        return 0;
    // Thickness 0 falls back to the style's scroll bar extent.
    return barThickness_ != 0 ? barThickness_ : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

QRect TCustomImgView32::LogicalViewArea() const
{
    const int s = EffectiveScrollBarSize();
    // Widget pixels: the bar strip is taken from the right and bottom, never below zero.
    return QRect(0, 0, std::max(width() - s, 0), std::max(height() - s, 0));
}

TRect TCustomImgView32::ViewArea() const
{
    const QRect view = LogicalViewArea();
    const qreal ratio = PixelRatio();
    // Converted to device pixels: 300 logical pixels at pixel ratio 1.5 give 450.
    return {0, 0, int(std::lround(view.width() * ratio)), int(std::lround(view.height() * ratio))};
}

QRect TCustomImgView32::GripSquare() const
{
    const int s = EffectiveScrollBarSize();
    // The corner square where the two bar strips meet.
    return QRect(width() - s, height() - s, s, s);
}

bool TCustomImgView32::SizeGripShown() const
{
    switch (sizeGrip_) {
    case sgNone:
        return false;
    case sgAlways:
        return true;
    default: {
        // Only a view that reaches the bottom-right corner of its window can resize it.
        const QWidget* top = window();
        // A view that is its own window never counts; the corner is compared in the window's
        // coordinates.
        return top && top != this &&
               mapTo(top, QPoint(width(), height())) == QPoint(top->width(), top->height());
    }
    }
}

void TCustomImgView32::ArrangeScrollBars()
{
    const QRect view = LogicalViewArea();
    const bool shown = ScrollBarsShown();
    // Bars are placed even when hidden; each fills the strip beside the viewport.
    horz_->setGeometry(view.left(), view.bottom() + 1, view.width(), height() - view.height());
    vert_->setGeometry(view.right() + 1, view.top(), width() - view.width(), view.height());
    horz_->setVisible(shown);
    vert_->setVisible(shown);
    horz_->update();
    vert_->update();
}

void TCustomImgView32::SetRanges()
{
    // The page is the viewport in device pixels, the unit of the ranges, whatever the
    // bars' own length in widget pixels.
    const TSize shown = DisplayedBitmapSize();
    // The margin runs on both sides: overSize 10 at zoom 2 on a bitmap shown 400 wide gives a
    // range of 440.
    const int margin = RoundHalfEven(2.0 * overSize_ * ZoomX());
    const TRect view = ViewArea();
    horz_->SetRangeParams(shown.Width + margin, view.Width());
    vert_->SetRangeParams(shown.Height + margin, view.Height());
}

void TCustomImgView32::AdjustScrollRanges()
{
    SetRanges();
    // Setting ranges can show or hide the bars, which resizes the viewport and so changes the
    // pages; the second pass uses the final viewport.
    if (barVisibility_ == svAuto) {
        ArrangeScrollBars();
        SetRanges();
    }
}

void TCustomImgView32::PlaceImage()
{
    const TSize shown = DisplayedBitmapSize();
    // Here the margin is one side only, the space in front of the bitmap.
    const int margin = RoundHalfEven(double(overSize_) * ZoomX());
    const TRect view = ViewArea();
    // The bracket stops the two offset setters from repainting separately; EndUpdate does not
    // repaint, hence the Changed call after it.
    BeginUpdate();
    SetBitmapOffsetX(PlacedOffset(centered_, view.Width(), shown.Width, margin, horz_->Position()));
    SetBitmapOffsetY(
        PlacedOffset(centered_, view.Height(), shown.Height, margin, vert_->Position()));
    DropCache();
    EndUpdate();
    Changed();
}

void TCustomImgView32::ScrollView(float dx, float dy)
{
    // Both moves are muted so the image is placed once, not per bar.
    Muted([&] {
        horz_->SetPosition(horz_->Position() + dx);
        vert_->SetPosition(vert_->Position() + dy);
    });
    PlaceImage();
}

void TCustomImgView32::CenterOn(int x, int y)
{
    Muted([&] {
        // Arranged first so the viewport size reflects the current bar visibility.
        ArrangeScrollBars();
        const int margin = RoundHalfEven(double(overSize_) * ZoomX());
        const TRect view = ViewArea();
        // The horizontal zoom serves both axes; the two are always equal.
        horz_->SetPosition(CenteredPosition(float(x), ZoomX(), view.Width(), margin));
        vert_->SetPosition(CenteredPosition(float(y), ZoomX(), view.Height(), margin));
    });
    PlaceImage();
}

void TCustomImgView32::FireScroll()
{
    if (OnScroll)
        OnScroll(this);
}

void TCustomImgView32::ScrollBarChanged(TCustomRangeBar& bar)
{
    if (scrollUpdateMuted_)
        return;
    // The bar repaints itself, then the image follows its new position.
    bar.update();
    PlaceImage();
    update();
}

void TCustomImgView32::ShownBitmapResized()
{
    TCustomImage32::ShownBitmapResized();
    AdjustScrollRanges();
    if (centered_) {
        CenterOn(Bitmap().Width() / 2, Bitmap().Height() / 2);
        return;
    }
    // An uncentred view goes back to the top left after a resize.
    Muted([&] {
        horz_->SetPosition(0);
        vert_->SetPosition(0);
    });
    PlaceImage();
}

void TCustomImgView32::FireZoomChanged()
{
    TCustomImage32::FireZoomChanged();
    // A zoom changes the shown size, so ranges and placement are redone.
    DropCache();
    AdjustScrollRanges();
    PlaceImage();
    Invalidate();
}

void TCustomImgView32::HandleResize()
{
    // The bar layout fixes the viewport that the ranges and placement use; the base class handles
    // the resize last.
    ArrangeScrollBars();
    DropCache();
    AdjustScrollRanges();
    PlaceImage();
    Invalidate();
    TCustomImage32::HandleResize();
}

void TCustomImgView32::PaintGrip(QPainter& painter)
{
    const QRect square = GripSquare();
    // The square is filled first so the grip drawing has a plain background.
    painter.fillRect(square, palette().color(QPalette::Button));
    if (ThemesActive()) {
        QStyleOptionSizeGrip option;
        option.initFrom(this);
        option.rect = square;
        option.corner = Qt::BottomRightCorner;
        style()->drawControl(QStyle::CE_SizeGrip, &option, &painter, this);
        return;
    }
    // The classic grip: three pairs of diagonal lines towards the corner.
    for (int i = 0; i < 3; ++i) {
        // Lines at distances 3, 7 and 11 from the corner, each light with a dark twin one pixel
        // further in.
        const int d = 3 + 4 * i;
        const QPoint a(square.right() - d, square.bottom());
        const QPoint b(square.right(), square.bottom() - d);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(a, b);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawLine(a + QPoint(1, 0), b + QPoint(0, 1));
    }
}

void TCustomImgView32::Paint(QPainter& painter)
{
    // The corner square is filled whenever the bars take space; the grip is drawn only when shown.
    if (EffectiveScrollBarSize() > 0) {
        if (SizeGripShown())
            PaintGrip(painter);
        else
            painter.fillRect(GripSquare(), palette().color(QPalette::Button));
    }
    TCustomImage32::Paint(painter);
}

void TCustomImgView32::mousePressEvent(QMouseEvent* event)
{
    const bool onGrip = event->button() == Qt::LeftButton && SizeGripShown() &&
                        GripSquare().contains(event->position().toPoint());
    QWidget* top = window();
    // Off the grip, or in a view that is its own window, the press goes to the layers as usual.
    if (!onGrip || top == this) {
        TCustomImage32::mousePressEvent(event);
        return;
    }
    // The platform resizes the window from its corner where it can; elsewhere the view
    // follows the mouse itself.
    QWindow* handle = top->windowHandle();
    // startSystemResize returns false where the platform cannot resize; then the view tracks the
    // drag itself from here.
    if (handle && handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge))
        return;
    gripDragging_ = true;
    gripStart_ = event->globalPosition();
    gripWindowSize_ = top->size();
}

void TCustomImgView32::mouseMoveEvent(QMouseEvent* event)
{
    if (gripDragging_) {
        const QPointF moved = event->globalPosition() - gripStart_;
        // New size = size at the press plus the mouse travel since: a drag of (30, -10) widens by
        // 30 and shortens by 10.
        window()->resize(gripWindowSize_ + QSize(int(moved.x()), int(moved.y())));
        return;
    }
    TCustomImage32::mouseMoveEvent(event);
    // Set after the base handling, so the grip cursor wins over any cursor the layers set.
    if (SizeGripShown() && GripSquare().contains(event->position().toPoint()))
        SetScreenCursor(Qt::SizeFDiagCursor);
}

void TCustomImgView32::mouseReleaseEvent(QMouseEvent* event)
{
    if (gripDragging_) {
        // Ends the manual drag without passing the release to the layers.
        gripDragging_ = false;
        return;
    }
    TCustomImage32::mouseReleaseEvent(event);
}
