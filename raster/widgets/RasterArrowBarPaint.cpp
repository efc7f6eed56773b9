// SPDX-License-Identifier: GPL-3.0-or-later
// The three looks of the arrow bars: the platform's themed look through the widget style,
// the classic raised look, and the flat look.
#include "RasterBarPainting.h"
#include "RasterQtRects.h"
#include "RasterRangeBars.h"
#include "RasterSystem.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <qdrawutil.h>

namespace {

// Paints an arrow bar in one of three looks. The widget style draws themed panels, arrows and
// groove when the style is default and themes are active. Qt's classic Windows-style buttons and a
// checkered track are used when the style is default without themes. The flat look, built from the
// bar's own colours, is used otherwise. paintEvent draws the border, shifts the painter inside it,
// then draws both buttons, both track parts and the handle, each taking its area from AreaOfZone
// and its hot and pushed state from the hover and pressed zones. kFlatShade is how far the flat
// handle's bevel colours are lightened and darkened from the handle colour.
constexpr int kFlatShade = 24;

bool IsHorizontal(TArrowDirection direction)
{
    return direction == DirLeft || direction == DirRight;
}

/// The side of a part pointing in `direction` that faces the middle of the bar: the side
/// that the flat look leaves without an outline.
std::uint8_t SideFacing(TArrowDirection direction)
{
    // DirDown falls to the default: the next part of a vertical bar faces the middle through its
    // top side.
    switch (direction) {
    case DirLeft:
        return SideRight;
    case DirUp:
        return SideBottom;
    case DirRight:
        return SideLeft;
    default:
        return SideTop;
    }
}

/// A themed raised panel (buttons and the handle) in the widget style's look.
void DrawThemedPanel(QPainter& p, const QWidget& bar, const TRect& r, bool hot, bool enabled,
                     bool pushed)
{
    QStyleOptionButton option;
    option.initFrom(&bar);
    option.rect = ToQRect(r);
    // Both flags are cleared after initFrom so that they follow only the `enabled` and `hot`
    // arguments, not the widget's own state.
    option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver);
    option.state |= pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    // Hover is shown only on an enabled part.
    if (hot && enabled)
        option.state |= QStyle::State_MouseOver;
    bar.style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &p, &bar);
}

/// The style's arrow for `direction`, inside `r`.
void DrawThemedArrow(QPainter& p, const QWidget& bar, const TRect& r, TArrowDirection direction,
                     bool enabled)
{
    // This table is indexed by `direction`, so it assumes the direction values run left, up,
    // right, down from 0.
    static constexpr QStyle::PrimitiveElement arrows[] = {
        QStyle::PE_IndicatorArrowLeft, QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowRight,
        QStyle::PE_IndicatorArrowDown};
    QStyleOption option;
    option.initFrom(&bar);
    // The box is inset 2 pixels on each side so that the arrow sits inside the panel's frame; a
    // 16-pixel button gives a 12-pixel arrow box.
    option.rect = ToQRect(r).adjusted(2, 2, -2, -2);
    if (!enabled)
        option.state &= ~QStyle::State_Enabled;
    bar.style()->drawPrimitive(arrows[direction], &option, &p, &bar);
}

/// Grip marks across the middle of a themed handle: three short lines.
void DrawThemedGrip(QPainter& p, const TRect& r, bool horizontal, const QPalette& palette)
{
    const int length = horizontal ? r.Width() : r.Height();
    const int across = horizontal ? r.Height() : r.Width();
    // Handles under 12 pixels long or 8 across get no grip.
    if (length < 12 || across < 8)
        return;
    const int cx = (r.Left + r.Right) / 2;
    const int cy = (r.Top + r.Bottom) / 2;
    // Marks sit at offsets -3, 0 and 3 from the centre, each 1 pixel wide and half the thickness
    // long; with across 16 a mark is 8 long, starting 4 before the centre. The light copy one
    // pixel down-right gives an engraved look.
    for (int i = -3; i <= 3; i += 3) {
        const QRect mark = horizontal ? QRect(cx + i - 1, cy - across / 4, 1, across / 2)
                                      : QRect(cx - across / 4, cy + i - 1, across / 2, 1);
        p.fillRect(mark, palette.color(QPalette::Dark));
        p.fillRect(mark.translated(1, 1), palette.color(QPalette::Light));
    }
}

} // namespace

void TArrowBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PaintBorder(p);
    // Parts are laid out in client coordinates, which start inside the border, so the painter is
    // moved by the border width before drawing them.
    p.translate(BorderWidth(), BorderWidth());
    const bool horizontal = Kind() == sbHorizontal;
    const TArrowDirection prev = horizontal ? DirLeft : DirUp;
    const TArrowDirection next = horizontal ? DirRight : DirDown;
    const bool enabled = ShowsEnabled();
    if (ShowArrows()) {
        DrawArrowButton(p, AreaOfZone(ZoneButtonPrev), prev, hoverZone_ == ZoneButtonPrev, enabled,
                        pressedZone_ == ZoneButtonPrev);
        DrawArrowButton(p, AreaOfZone(ZoneButtonNext), next, hoverZone_ == ZoneButtonNext, enabled,
                        pressedZone_ == ZoneButtonNext);
    }
    // A disabled bar draws no handle: the empty rectangle makes the check below skip DrawThumb.
    const TRect handle = enabled ? ThumbRect() : TRect{};
    // The track parts are painted before the handle, so the handle is drawn over them.
    DrawTrackPart(p, AreaOfZone(ZoneTrackPrev), prev, hoverZone_ == ZoneTrackPrev, enabled,
                  pressedZone_ == ZoneTrackPrev);
    DrawTrackPart(p, AreaOfZone(ZoneTrackNext), next, hoverZone_ == ZoneTrackNext, enabled,
                  pressedZone_ == ZoneTrackNext);
    if (!RectIsEmpty(handle))
        DrawThumb(p, handle, horizontal, hoverZone_ == ZoneHandle, pressedZone_ == ZoneHandle);
}

void TArrowBar::PaintBorder(QPainter& p)
{
    // Only the single border style draws anything. The dark top and left and the light bottom and
    // right give a sunken frame.
    if (borderStyle_ != bsSingle)
        return;
    const QRect r = rect();
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), palette().color(QPalette::Dark));
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), palette().color(QPalette::Dark));
    // QRect's bottom() and right() are the last pixel row and column, so these lines lie inside
    // the widget.
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), palette().color(QPalette::Light));
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), palette().color(QPalette::Light));
}

void TArrowBar::DrawArrowButton(QPainter& p, const TRect& r, TArrowDirection direction, bool hot,
                                bool enabled, bool pushed)
{
    if (RectIsEmpty(r))
        return;
    // In the themed look the style draws both the panel and the arrow, and none of the flat
    // colours are used.
    if (style_ == rbsDefault && ThemesActive()) {
        DrawThemedPanel(p, *this, r, hot, enabled, pushed);
        DrawThemedArrow(p, *this, r, direction, enabled);
        return;
    }
    TRect inner = r;
    if (style_ == rbsDefault) {
        const QBrush face = palette().button();
        // A pushed classic button is a plain dark frame instead of a raised one, and its arrow
        // moves one pixel down-right so that it looks pressed.
        if (pushed)
            qDrawPlainRect(&p, ToQRect(r), palette().color(QPalette::Dark), 1, &face);
        else
            qDrawWinButton(&p, ToQRect(r), palette(), false, &face);
        if (pushed)
            OffsetRectBy(inner, 1, 1);
        if (enabled) {
            DrawArrowGlyph(p, inner, direction, palette().color(QPalette::ButtonText));
        } else {
            TRect raised = inner;
            OffsetRectBy(raised, 1, 1);
            DrawArrowGlyph(p, raised, direction, palette().color(QPalette::Light));
            DrawArrowGlyph(p, inner, direction, palette().color(QPalette::Dark));
        }
        return;
    }
    // The side facing the track is left without an outline, so the button joins the track.
    // DrawRectSides shrinks `inner` past each outline it draws.
    DrawRectSides(p, inner, AllSides & ~SideFacing(direction),
                  enabled ? borderColor_ : shadowColor_);
    if (!enabled) {
        p.fillRect(ToQRect(inner), buttonColor_);
        TRect raised = inner;
        OffsetRectBy(raised, 1, 1);
        DrawArrowGlyph(p, raised, direction, highLightColor_);
        DrawArrowGlyph(p, inner, direction, shadowColor_);
        return;
    }
    // A pushed button gets no bevel, and its glyph shifts by one pixel. An unpushed button gets a
    // 1-pixel bevel that shrinks `inner` before the face is filled.
    if (pushed) {
        p.fillRect(ToQRect(inner), buttonColor_);
        OffsetRectBy(inner, 1, 1);
    } else {
        DrawBevel(p, inner, highLightColor_, true, shadowColor_);
        p.fillRect(ToQRect(inner), buttonColor_);
    }
    DrawArrowGlyph(p, inner, direction, borderColor_);
}

void TArrowBar::DrawThumb(QPainter& p, const TRect& r, bool horizontal, bool hot, bool pushed)
{
    // The handle is passed as enabled because paintEvent gives a disabled bar an empty handle and
    // never calls this for it.
    if (style_ == rbsDefault && ThemesActive()) {
        DrawThemedPanel(p, *this, r, hot, true, pushed);
        if (showHandleGrip_)
            DrawThemedGrip(p, r, horizontal, palette());
        return;
    }
    if (style_ == rbsDefault) {
        const QBrush face = palette().button();
        qDrawWinButton(&p, ToQRect(r), palette(), false, &face);
        return;
    }
    TRect inner = r;
    DrawRectSides(p, inner, AllSides, borderColor_);
    // With kFlatShade 24, a handle colour of (100, 100, 100) gives (124, 124, 124) and (76, 76,
    // 76).
    const QColor light = ShadeColor(handleColor_, kFlatShade);
    const QColor dark = ShadeColor(handleColor_, -kFlatShade);
    if (pushed)
        DrawBevel(p, inner, dark, true, handleColor_);
    else
        DrawBevel(p, inner, light, true, BlendTwoColors(borderColor_, handleColor_, 96));
    p.fillRect(ToQRect(inner), handleColor_);
    if (!showHandleGrip_)
        return;
    const int length = horizontal ? inner.Width() : inner.Height();
    const int across = horizontal ? inner.Height() : inner.Width();
    // A handle 20 long gets 4 bars spanning 11 pixels, so they start (20 - 11) / 2 = 4 pixels into
    // it.
    const int bars = length > 10 ? 4 : 2;
    const int span = bars * 3 - 1; // bars 2 pixels wide, one every 3 pixels
    const int shift = pushed ? 1 : 0;
    const int start = (horizontal ? inner.Left : inner.Top) + (length - span) / 2 + shift;
    // Bars stop 2 pixels short of each side across the handle. When that leaves under 2 pixels, no
    // grip is drawn.
    const int from = (horizontal ? inner.Top : inner.Left) + 2 + shift;
    const int to = from + across - 4;
    if (to - from < 2)
        return;
    for (int i = 0; i < bars; ++i) {
        const int at = start + 3 * i;
        TRect bar = horizontal ? TRect{at, from, at + 2, to} : TRect{from, at, to, at + 2};
        // Without adjust, DrawBevel draws each 2-pixel bar as a light top and left and a dark
        // bottom and right.
        DrawBevel(p, bar, light, false, dark);
    }
}

void TArrowBar::DrawTrackPart(QPainter& p, const TRect& r, TArrowDirection direction, bool hot,
                              bool enabled, bool pushed)
{
    if (RectIsEmpty(r))
        return;
    const bool horizontal = IsHorizontal(direction);
    if (style_ == rbsDefault && ThemesActive()) {
        // The themed groove: the window colour, darker where it is held.
        const QColor groove = palette().color(QPalette::Window);
        // A pushed groove is darkened by 130, a hovered one by 105 and a resting one by 110, so
        // hovering makes it slightly lighter than at rest.
        p.fillRect(ToQRect(r), pushed ? groove.darker(130) : groove.darker(hot ? 105 : 110));
        return;
    }
    if (style_ == rbsDefault) {
        if (pushed)
            p.fillRect(ToQRect(r), palette().color(QPalette::Shadow));
        else
            FillChecker(p, r, palette().color(QPalette::Light), color_);
        return;
    }
    TRect inner = r;
    DrawRectSides(p, inner, AllSides & ~SideFacing(direction),
                  enabled ? borderColor_ : shadowColor_);
    // A pushed track part is filled solid with the border colour.
    if (pushed) {
        p.fillRect(ToQRect(inner), borderColor_);
        return;
    }
    if (!enabled) {
        p.fillRect(ToQRect(inner), buttonColor_);
        return;
    }
    // The shade line is the border colour at weight 32 over an even mix of the highlight colour
    // and color_.
    const QColor shadow =
        BlendTwoColors(borderColor_, BlendTwoColors(highLightColor_, color_, 127), 32);
    const bool before = direction == DirLeft || direction == DirUp;
    // The prev part gets shade on its left and top. The next part gets it only on the top when
    // horizontal, or only on the left when vertical.
    const std::uint8_t lined = before ? (SideLeft | SideTop) : (horizontal ? SideTop : SideLeft);
    DrawRectSides(p, inner, lined, shadow);
    // bgPattern checkers the highlight colour with color_, and any other background is filled
    // solid.
    if (backgnd_ == bgPattern)
        FillChecker(p, inner, highLightColor_, color_);
    else
        p.fillRect(ToQRect(inner), color_);
}
