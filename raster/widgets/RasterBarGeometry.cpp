// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterBarGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

/// Start and end of `r` along the bar.
int StartAlong(const TBarMetrics& m, const TRect& r)
{
    // Computes a bar's layout along one axis. The button size fixes the track, and the track and
    // the handle size fix the handle's place for gauges and range bars. ZoneAt and AreaOfZone use
    // the same numbers to hit-test the mouse and to give each part the rectangle it is painted in.
    // The drag functions turn pixel movement back into position units, and TWheelAccumulator turns
    // wheel deltas into steps, keeping its remainder between calls. StartAlong and EndAlong read
    // the horizontal or vertical edges of `r` depending on the bar's kind.
    return m.kind == sbHorizontal ? r.Left : r.Top;
}
int EndAlong(const TBarMetrics& m, const TRect& r)
{
    return m.kind == sbHorizontal ? r.Right : r.Bottom;
}

/// The part of `track` from `start` to `end` along the bar, full across it.
TRect SpanAlong(const TBarMetrics& m, const TRect& track, int start, int end)
{
    if (m.kind == sbHorizontal)
        return {start, track.Top, end, track.Bottom};
    return {track.Left, start, track.Right, end};
}

TRect ClientRect(const TBarMetrics& m)
{
    return {0, 0, m.clientWidth, m.clientHeight};
}

} // namespace

int RoundHalfEven(double value)
{
    // std::nearbyint follows the current rounding mode, which by default rounds halves to even:
    // 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(value));
}

int EffectiveButtonSize(const TBarMetrics& m)
{
    if (!m.showArrows)
        return 0;
    int size = m.buttonSize != 0 ? m.buttonSize : std::min(m.Thickness(), 32);
    // A 200-by-20 horizontal bar gets 20-pixel buttons. At 30 long, 30 <= 40, so they are halved
    // to 15.
    if (m.Length() <= 2 * size)
        size = m.Length() / 2;
    if (m.style == rbsMac)
        --size;
    return size < 2 ? 0 : size;
}

TRect TrackRect(const TBarMetrics& m)
{
    const int button = EffectiveButtonSize(m);
    return SpanAlong(m, ClientRect(m), button, m.Length() - button);
}

int TrackLength(const TBarMetrics& m)
{
    return m.Length() - 2 * EffectiveButtonSize(m);
}

int EffectiveHandleSize(const TBarMetrics& m, int handleSize)
{
    int size = handleSize != 0 ? handleSize : m.Thickness();
    if (TrackLength(m) - size < 1)
        size = TrackLength(m) - 1;
    return std::max(size, 0);
}

TRect GaugeThumbRect(const TBarMetrics& m, int handleSize, int position, int min, int max)
{
    const TRect track = TrackRect(m);
    const int size = EffectiveHandleSize(m, handleSize);
    const int freeTrack = TrackLength(m) - size;
    const int offset =
        max > min ? RoundHalfEven(double(freeTrack) * (position - min) / (max - min)) : 0;
    const int start = StartAlong(m, track) + offset;
    return SpanAlong(m, track, start, start + size);
}

TRect RangeThumbRect(const TBarMetrics& m, float position, int totalSize, int effectivePage)
{
    const int length = TrackLength(m);
    if (length < 18)
        return {};
    const TRect track = TrackRect(m);
    if (effectivePage >= totalSize)
        return track;
    int size = RoundHalfEven(double(length) * effectivePage / totalSize);
    int offset;
    // With a track of 100 and a page of 10 out of 200, size 5 is raised to 17. Position 95 of the
    // 190 scrollable units then gives an offset of round(83 * 95 / 190) = round(41.5) = 42.
    if (size < 17) {
        size = 17;
        offset = RoundHalfEven(double(length - 17) * position / (totalSize - effectivePage));
    } else {
        offset = RoundHalfEven(double(length) * position / totalSize);
    }
    const int start = StartAlong(m, track) + offset;
    return SpanAlong(m, track, start, start + size);
}

TBarZone ZoneAt(const TBarMetrics& m, const TRect& thumb, int x, int y)
{
    if (!PointInRect(ClientRect(m), {x, y}))
        return ZoneNone;
    const int along = m.kind == sbHorizontal ? x : y;
    const int button = EffectiveButtonSize(m);
    if (button > 0) {
        if (along < button)
            return ZoneButtonPrev;
        if (along >= m.Length() - button)
            return ZoneButtonNext;
    }
    if (PointInRect(thumb, {x, y}))
        return ZoneHandle;
    // The first and last pixels along the bar are never track: `along >= 1` here and `along >=
    // Length() - 1` below exclude them.
    if (along >= 1 && along < StartAlong(m, thumb))
        return ZoneTrackPrev;
    if (along < EndAlong(m, thumb) || along >= m.Length() - 1)
        return ZoneNone;
    return ZoneTrackNext;
}

TRect AreaOfZone(const TBarMetrics& m, const TRect& thumb, bool showsEnabled, TBarZone zone)
{
    const int button = EffectiveButtonSize(m);
    const TRect client = ClientRect(m);
    const TRect track = TrackRect(m);
    TRect handle = thumb;
    if (!showsEnabled || RectIsEmpty(handle)) {
        const int cx = (track.Left + track.Right) / 2;
        const int cy = (track.Top + track.Bottom) / 2;
        // A hidden handle becomes a zero-size rectangle at the track's centre, so TrackPrev and
        // TrackNext meet there and split the track in two.
        handle = {cx, cy, cx, cy};
    }
    switch (zone) {
    case ZoneButtonPrev:
        return SpanAlong(m, client, 0, button);
    case ZoneButtonNext:
        return SpanAlong(m, client, m.Length() - button, m.Length());
    case ZoneTrackPrev:
        return SpanAlong(m, track, StartAlong(m, track), StartAlong(m, handle));
    case ZoneHandle:
        return handle;
    case ZoneTrackNext:
        return SpanAlong(m, track, EndAlong(m, handle), EndAlong(m, track));
    case ZoneNone:
        break;
    }
    return {};
}

int GaugeDragPosition(int grabPosition, int min, int max, int delta, int freeTrack)
{
    if (freeTrack <= 0)
        return grabPosition;
    // With a range of 0..100 over 200 free pixels, dragging 30 pixels from 40 gives 40 + 15 = 55.
    return RoundHalfEven(grabPosition + double(max - min) * delta / freeTrack);
}

float RangeDragDelta(int trackLength, int totalSize, int effectivePage, int delta)
{
    if (totalSize <= 0 || trackLength <= 0)
        return 0;
    // This mirrors RangeThumbRect's choice: while the handle is at its 17-pixel minimum, units
    // move through the track length less 17.
    if (RoundHalfEven(double(trackLength) * effectivePage / totalSize) < 17) {
        if (trackLength <= 17)
            return 0;
        return float(RoundHalfEven(double(totalSize - effectivePage) * delta / (trackLength - 17)));
    }
    return float(delta) * float(totalSize) / float(trackLength);
}

int TWheelAccumulator::Steps(int step, int delta)
{
    const long long total = static_cast<long long>(step) * delta + remainder_;
    // The remainder keeps the sign of the total under C++ division, so deltas in both directions
    // carry. Step 3 with delta 50 gives 150, which is one step with 30 carried.
    remainder_ = int(total % 120);
    return int(total / 120);
}
