// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterCore.h"

#include <cstdint>

/// Geometry of the arrow bars, free of any widget so that it can be checked without a
/// screen. Every rectangle is in client coordinates: (0, 0) is the top-left pixel inside the
/// bar's border, and the client area is `clientWidth` x `clientHeight` pixels. Rounding is
/// half to even throughout.

enum TScrollBarKind : std::uint8_t { sbHorizontal, sbVertical };
enum TRBStyle : std::uint8_t { rbsDefault, rbsMac };
enum TRBBackgnd : std::uint8_t { bgPattern, bgSolid };

/// The parts of a bar that the mouse can press or hover.
enum TBarZone : std::uint8_t {
    ZoneNone,
    ZoneButtonPrev,
    ZoneTrackPrev,
    ZoneHandle,
    ZoneTrackNext,
    ZoneButtonNext
};

/// What the geometry of one bar depends on.
struct TBarMetrics {
    TScrollBarKind kind = sbHorizontal;
    int clientWidth = 0;
    int clientHeight = 0;
    bool showArrows = true;
    int buttonSize = 0; ///< 0: automatic
    TRBStyle style = rbsDefault;

    /// The client extent along the bar, and across it.
    int Length() const { return kind == sbHorizontal ? clientWidth : clientHeight; }
    int Thickness() const { return kind == sbHorizontal ? clientHeight : clientWidth; }
};

/// Half-to-even rounding of a float, as every bar and image computation uses it.
int RoundHalfEven(double value);

/// Length of each arrow button: 0 without arrows; else `buttonSize` or Min(thickness, 32),
/// halved to fit when the bar is no longer than two of them, one less for `rbsMac`, and 0
/// when that leaves less than 2.
int EffectiveButtonSize(const TBarMetrics& m);
/// The client rectangle without the two buttons.
TRect TrackRect(const TBarMetrics& m);
/// The track's extent along the bar.
int TrackLength(const TBarMetrics& m);

/// The gauge's handle length: `handleSize`, or the thickness when 0, shortened to leave at
/// least one pixel of free track; never below 0.
int EffectiveHandleSize(const TBarMetrics& m, int handleSize);
/// The gauge's handle, placed along the track by (position - min) / (max - min).
/// `max` must exceed `min`.
TRect GaugeThumbRect(const TBarMetrics& m, int handleSize, int position, int min, int max);
/// The range bar's handle: empty on a track shorter than 18 pixels, the whole track when the
/// page covers the total size, at least 17 pixels long otherwise.
TRect RangeThumbRect(const TBarMetrics& m, float position, int totalSize, int effectivePage);

/// The zone under client point (x, y), given the current handle `thumb`.
TBarZone ZoneAt(const TBarMetrics& m, const TRect& thumb, int x, int y);
/// The rectangle of `zone`. A handle that is not shown (`showsEnabled` false or an empty
/// `thumb`) counts as a point in the middle of the track.
TRect AreaOfZone(const TBarMetrics& m, const TRect& thumb, bool showsEnabled, TBarZone zone);

/// Gauge position after dragging the handle `delta` pixels from where it was grabbed at
/// `grabPosition`; `freeTrack` is the track length less the handle. Without free track the
/// handle cannot move, so the grabbed position is kept.
int GaugeDragPosition(int grabPosition, int min, int max, int delta, int freeTrack);
/// Range-bar units moved by dragging the handle `delta` pixels along a track of `trackLength`
/// pixels: whole units through the free track when the handle is at its 17-pixel minimum,
/// else in proportion to the total size. 0 when the track leaves the handle no room.
float RangeDragDelta(int trackLength, int totalSize, int effectivePage, int delta);

/// Turns wheel deltas (120 per notch, positive forward) into position steps of
/// (step * delta) div 120, carrying the remainder to the next event so that the small
/// deltas of high-resolution wheels add up instead of being lost.
class TWheelAccumulator {
  public:
    /// Whole steps for this event, `step` units per notch.
    int Steps(int step, int delta);
    void Reset() { remainder_ = 0; }

  private:
    int remainder_ = 0;
};
