// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RasterLowLevel.h"

#include <array>
#include <cstdint>

/// How one `TColor32` is laid over another: blend by the foreground's alpha, combine by a
/// given weight, merge two colours that both carry alpha; and per-channel arithmetic.
///
/// Shared rules: F is the foreground, B the background, W a weight and M a master alpha,
/// both 0..255. Pixel forms return the result; Into forms write it into the background;
/// Line forms work on `count` pixels of `src` onto `dst`, and a count of 0 or less does
/// nothing. Each operation is a routine pointer bound once at start-up: the forms in
/// `MmxBlendRoutines` when the processor has MMX, else those in `PlainBlendRoutines`
/// (`ChannelMax`, `ChannelMin`, `ChannelAverage` follow the extended-MMX test instead).
///
/// Two weightings are used per channel; neither exceeds 255:
///   plain P(X, Y, W) = ((X * W + 128) >> 8) + ((Y * (255 - W) + 128) >> 8)
///   MMX   Q(X, Y, W) = (W * X + (256 - W) * Y + 128) >> 8, except that W = 255 gives X.

/// Blend or merge, per bitmap.
enum TCombineMode : std::uint8_t { cmBlend, cmMerge };

using TCombineProc = TColor32 (*)(TColor32 x, TColor32 y, std::uint32_t w);
using TCombineIntoProc = void (*)(TColor32 x, TColor32& y, std::uint32_t w);
using TLineCombineProc = void (*)(const TColor32* src, TColor32* dst, int count, std::uint32_t w);
using TBlendProc = TColor32 (*)(TColor32 f, TColor32 b);
using TBlendIntoProc = void (*)(TColor32 f, TColor32& b);
using TBlendMasterProc = TColor32 (*)(TColor32 f, TColor32 b, std::uint32_t m);
using TBlendMasterIntoProc = void (*)(TColor32 f, TColor32& b, std::uint32_t m);
using TLineBlendProc = void (*)(const TColor32* src, TColor32* dst, int count);
using TLineBlendMasterProc = void (*)(const TColor32* src, TColor32* dst, int count,
                                      std::uint32_t m);
using TChannelProc = TColor32 (*)(TColor32 c1, TColor32 c2);
using TChannelScaleProc = TColor32 (*)(TColor32 c, std::uint32_t s);

/// One complete set of the forms that can be bound.
struct TBlendRoutines {
    /// X weighted W over Y.
    TCombineProc PixelCombine;
    TCombineIntoProc PixelCombineInto;
    TLineCombineProc LineCombine;
    /// F over B weighted by F's alpha. Alpha 0 gives B, alpha 255 gives F.
    TBlendProc PixelBlend;
    TBlendIntoProc PixelBlendInto;
    /// F over B weighted by W = ((M + 1) * Fa) >> 8 (the MMX line form: ((Fa + 1) * M) >> 8),
    /// the result's alpha blended like the colour channels.
    TBlendMasterProc PixelBlendMaster;
    TBlendMasterIntoProc PixelBlendMasterInto;
    TLineBlendProc LineBlend;
    TLineBlendMasterProc LineBlendMaster;
    /// Per channel: Min(c1 + c2, 255).
    TChannelProc ChannelAdd;
    /// Per channel: Max(c1 - c2, 0).
    TChannelProc ChannelSubtract;
    /// Per channel: c1 * c2 / 255 rounded to nearest (255 with 255 gives 255).
    TChannelProc ChannelModulate;
    /// Per channel: abs(c1 - c2).
    TChannelProc ChannelDifference;
    /// Per channel: c1 + c2 - 2 * (c1 * c2 / 255 rounded); white with white gives 0.
    TChannelProc ChannelExclusion;
    /// Per channel: Min((c * s) >> 8, 255); the MMX form takes `s` above 255 as 255.
    TChannelScaleProc ChannelScale;
    /// Per channel Max, Min, and the average: plain (c1 + c2) div 2, extended-MMX
    /// (c1 + c2 + 1) div 2. No carry between channels in either.
    TChannelProc ChannelMax;
    TChannelProc ChannelMin;
    TChannelProc ChannelAverage;
};

/// The forms worked two channels per 32-bit multiply with the plain weighting.
const TBlendRoutines& PlainBlendRoutines();
/// The forms of the packed 16-bit-lane arithmetic with the MMX weighting.
const TBlendRoutines& MmxBlendRoutines();

/// The bound routines (see the top of this header).
extern TCombineProc PixelCombine;
extern TCombineIntoProc PixelCombineInto;
extern TLineCombineProc LineCombine;
extern TBlendProc PixelBlend;
extern TBlendIntoProc PixelBlendInto;
extern TBlendMasterProc PixelBlendMaster;
extern TBlendMasterIntoProc PixelBlendMasterInto;
extern TLineBlendProc LineBlend;
extern TLineBlendMasterProc LineBlendMaster;
extern TChannelProc ChannelAdd;
extern TChannelProc ChannelSubtract;
extern TChannelProc ChannelModulate;
extern TChannelProc ChannelDifference;
extern TChannelProc ChannelExclusion;
extern TChannelScaleProc ChannelScale;
extern TChannelProc ChannelMax;
extern TChannelProc ChannelMin;
extern TChannelProc ChannelAverage;

/// Per channel: 255 when c1 is 0, else Min((c2 * 256) div c1, 255). One form only.
TColor32 ChannelDivide(TColor32 c1, TColor32 c2);

/// F over B where both carry alpha (one form only): Fa 0 gives B; an opaque B gives the
/// bound `PixelBlend` with alpha 255; Fa 255 or a transparent B gives F; otherwise the
/// colours are mixed through `AlphaMulTable` and `AlphaDivTable`.
TColor32 PixelMerge(TColor32 f, TColor32 b);
void PixelMergeInto(TColor32 f, TColor32& b);
/// `PixelMerge` with F's alpha first scaled to AlphaMulTable[M][Fa].
TColor32 PixelMergeMaster(TColor32 f, TColor32 b, std::uint32_t m);
void PixelMergeMasterInto(TColor32 f, TColor32& b, std::uint32_t m);
void LineMerge(const TColor32* src, TColor32* dst, int count);
void LineMergeMaster(const TColor32* src, TColor32* dst, int count, std::uint32_t m);

/// The routine of each `TCombineMode`: `cmBlend` the bound blend, `cmMerge` the merge.
extern std::array<TBlendProc, 2> PixelBlendByMode;
extern std::array<TBlendIntoProc, 2> PixelBlendIntoByMode;
extern std::array<TBlendMasterProc, 2> PixelBlendMasterByMode;
extern std::array<TBlendMasterIntoProc, 2> PixelBlendMasterIntoByMode;
extern std::array<TLineBlendProc, 2> LineBlendByMode;
extern std::array<TLineBlendMasterProc, 2> LineBlendMasterByMode;

/// Binds every routine pointer and by-mode table to `routines` (the merge rows always to
/// the merge). Start-up binds by the processor test; tests may rebind.
void BindBlendRoutines(const TBlendRoutines& routines);

using TAlphaTable = std::array<std::array<std::uint8_t, 256>, 256>;
/// [a][b] = Round(a * b / 255).
extern const TAlphaTable AlphaMulTable;
/// [a][b] = Round(b * 255 / a) for a >= 1, kept to its low 8 bits; row 0 is all 0.
extern const TAlphaTable AlphaDivTable;

/// True when the processor-specific forms are bound.
bool MmxInUse();
/// Where the processor-specific code would leave its register state: the C++ forms keep
/// none, so this does nothing; callers keep calling it where the state must be clear.
inline void EndMmxState() {}
