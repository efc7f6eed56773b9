// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bitmap24.h"
#include "EngineHost.h"

/// The two ways the photo mixer combines a left and a right picture. Pictures are
/// combined pixel for pixel from their top-left corners; neither is scaled.

/// A picture of the larger width and the larger height of `left` and `right`: `right`
/// at (0, 0) on white, and every pixel of `left`'s area where `pattern` is black taken
/// from `left`. `pattern` is read only where it covers `left`'s area. The gauge moves
/// once per row of `left`.
Bitmap24 ReplaceMix(const Bitmap24& left, const Bitmap24& right, const Bitmap24& pattern,
                    const ProgressGauge& gauge = {});

/// Strips of `left` and `right` side by side (`byColumns`) or one above the other: for
/// each division i = 1..`divisions`, the lines x = (i - 1) x `size` .. i x `size` (both
/// ends included: `size` + 1 lines) of `left` go to line (i - 1) x `size` + x and those
/// of `right` to line i x `size` + x. Lines are copied by ascending x, left before
/// right, so where strips share a line the one copied last shows.
/// The picture is as wide as both together and as high as the higher one (or the other
/// way round by rows), white where no strip falls; lines outside a picture are
/// skipped. Empty when that size is past the picture limits. The gauge moves every
/// tenth line.
Bitmap24 StretchMix(const Bitmap24& left, const Bitmap24& right, bool byColumns, int divisions,
                    int size, const ProgressGauge& gauge = {});
