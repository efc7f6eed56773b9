// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterBlend.h"

#include "RasterSystem.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Built at compile time; for example a = 255, b = 128 gives (32640 + 127) / 255 = 128.
constexpr TAlphaTable BuildMulTable()
{
    TAlphaTable table{};
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            table[a][b] = std::uint8_t((a * b + 127) / 255); // a * b / 255 is never a half
    return table;
}

constexpr TAlphaTable BuildDivTable()
{
    TAlphaTable table{};
    // Row 0 is skipped, so dividing by zero alpha reads 0 instead of dividing.
    for (int a = 1; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            // Rounds half to even, and the uint8_t cast keeps the low 8 bits when the quotient
            // passes 255. For a = 2, b = 1: 255 / 2 is 127 with remainder 1, twice the remainder
            // equals a and 127 is odd, so the entry is 128. For a = 1, b = 2 the quotient 510 is
            // stored as 254.
            const int quotient = b * 255 / a;
            const int twiceRemainder = 2 * (b * 255 % a);
            const bool up = twiceRemainder > a || (twiceRemainder == a && (quotient & 1));
            table[a][b] = std::uint8_t(quotient + (up ? 1 : 0));
        }
    }
    return table;
}

std::uint32_t Channel(TColor32 c, int shift)
{
    return (c >> shift) & 0xFF;
}

/// Applies `rule` to each of the four channels (or to blue, green and red only).
template <class Rule> TColor32 PerChannel(TColor32 x, TColor32 y, Rule rule, bool withAlpha = true)
{
    TColor32 result = 0;
    // With withAlpha false the alpha byte stays 0; callers that need alpha set it afterwards
    // through WithAlpha.
    for (int shift = 0; shift < (withAlpha ? 32 : 24); shift += 8)
        result |= TColor32(rule(Channel(x, shift), Channel(y, shift))) << shift;
    return result;
}

// --- the two weightings; W 0 gives Y and W 255 gives X in both

TColor32 WeightPlain(TColor32 x, TColor32 y, std::uint32_t w)
{
    if (w == 0)
        return y;
    if (w >= 255)
        return x;
    // Each half is rounded on its own; for example W = 128 with both channels 255 gives 128 + 127
    // = 255.
    return PerChannel(x, y, [w](std::uint32_t xc, std::uint32_t yc) {
        return ((xc * w + 128) >> 8) + ((yc * (255 - w) + 128) >> 8);
    });
}

TColor32 WeightMmx(TColor32 x, TColor32 y, std::uint32_t w)
{
    // Full weight must give X: the formula itself lets 1/256 of Y through at W = 255.
    if (w >= 255)
        return x;
    return PerChannel(x, y, [w](std::uint32_t xc, std::uint32_t yc) {
        // W = 0 needs no early return here: (256 * Y + 128) >> 8 is Y exactly.
        return (w * xc + (256 - w) * yc + 128) >> 8;
    });
}

using TWeight = TColor32 (*)(TColor32, TColor32, std::uint32_t);

// --- the rules, once for each weighting

template <TWeight Weight> TColor32 Combine(TColor32 x, TColor32 y, std::uint32_t w)
{
    return Weight(x, y, w);
}
template <TWeight Weight> void CombineInto(TColor32 x, TColor32& y, std::uint32_t w)
{
    y = Weight(x, y, w);
}
template <TWeight Weight>
void LineCombineOf(const TColor32* src, TColor32* dst, int count, std::uint32_t w)
{
    // Weight 0 leaves dst untouched and full weight copies src, so neither extreme runs the
    // per-pixel loop.
    if (w == 0)
        return;
    if (w >= 255) {
        MoveWords32(src, dst, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        dst[i] = Weight(src[i], dst[i], w);
}

template <TWeight Weight> TColor32 Blend(TColor32 f, TColor32 b)
{
    // The weight is F's alpha byte, and the alpha channel itself is weighted like the colour
    // channels.
    return Weight(f, b, f >> 24);
}
template <TWeight Weight> void BlendInto(TColor32 f, TColor32& b)
{
    b = Weight(f, b, f >> 24);
}
template <TWeight Weight> void LineBlendOf(const TColor32* src, TColor32* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = Weight(src[i], dst[i], src[i] >> 24);
}

template <TWeight Weight> TColor32 BlendMaster(TColor32 f, TColor32 b, std::uint32_t m)
{
    // M = 255 with Fa = 255 gives 256 * 255 >> 8 = 255, the full weight; M = 0 gives Fa >> 8 = 0,
    // so B is returned.
    return Weight(f, b, ((m + 1) * (f >> 24)) >> 8);
}
template <TWeight Weight> void BlendMasterInto(TColor32 f, TColor32& b, std::uint32_t m)
{
    b = BlendMaster<Weight>(f, b, m);
}
void LineBlendMasterPlain(const TColor32* src, TColor32* dst, int count, std::uint32_t m)
{
    for (int i = 0; i < count; ++i)
        dst[i] = BlendMaster<WeightPlain>(src[i], dst[i], m);
}
void LineBlendMasterMmx(const TColor32* src, TColor32* dst, int count, std::uint32_t m)
{
    for (int i = 0; i < count; ++i)
        dst[i] = WeightMmx(src[i], dst[i], (((src[i] >> 24) + 1) * m) >> 8);
}

// --- channel arithmetic

TColor32 Add(TColor32 c1, TColor32 c2)
{
    // Saturates at 255 per channel, so a sum never carries into the next channel.
    return PerChannel(c1, c2,
                      [](std::uint32_t a, std::uint32_t b) { return std::min(a + b, 255u); });
}
TColor32 Subtract(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; });
}
TColor32 Modulate(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) { return AlphaMulTable[a][b]; });
}
TColor32 Difference(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2,
                      [](std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; });
}
TColor32 Exclusion(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) {
        // Never negative, because twice the rounded product never exceeds a + b; for example 255
        // with 255 gives 510 - 510 = 0.
        return a + b - 2 * std::uint32_t(AlphaMulTable[a][b]);
    });
}
TColor32 ScalePlain(TColor32 c, std::uint32_t s)
{
    return PerChannel(c, 0, [s](std::uint32_t a, std::uint32_t) {
        // The 64-bit product lets any 32-bit scale through without wrapping; s = 512 with a = 200
        // gives 400, clamped to 255.
        return std::uint32_t(std::min<std::uint64_t>((std::uint64_t(a) * s) >> 8, 255));
    });
}
TColor32 ScaleMmx(TColor32 c, std::uint32_t s)
{
    // Capping s at 255 means this form never brightens: s = 255 turns 255 into 254.
    return ScalePlain(c, std::min(s, 255u));
}
TColor32 Max(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) { return std::max(a, b); });
}
TColor32 Min(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) { return std::min(a, b); });
}
TColor32 AveragePlain(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) { return (a + b) / 2; });
}
TColor32 AverageExtMmx(TColor32 c1, TColor32 c2)
{
    // Rounds half up where the plain form rounds down: 1 and 2 average to 2 here and 1 there.
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) { return (a + b + 1) / 2; });
}

TColor32 WithAlpha(TColor32 c, std::uint32_t a)
{
    return (c & 0x00FFFFFF) | a << 24;
}

constexpr TBlendRoutines plainRoutines = {
    Combine<WeightPlain>,
    CombineInto<WeightPlain>,
    LineCombineOf<WeightPlain>,
    Blend<WeightPlain>,
    BlendInto<WeightPlain>,
    BlendMaster<WeightPlain>,
    BlendMasterInto<WeightPlain>,
    LineBlendOf<WeightPlain>,
    LineBlendMasterPlain,
    Add,
    Subtract,
    Modulate,
    Difference,
    Exclusion,
    ScalePlain,
    Max,
    Min,
    AveragePlain,
};

constexpr TBlendRoutines mmxRoutines = {
    Combine<WeightMmx>,
    CombineInto<WeightMmx>,
    LineCombineOf<WeightMmx>,
    Blend<WeightMmx>,
    BlendInto<WeightMmx>,
    BlendMaster<WeightMmx>,
    BlendMasterInto<WeightMmx>,
    LineBlendOf<WeightMmx>,
    LineBlendMasterMmx,
    Add,
    Subtract,
    Modulate,
    Difference,
    Exclusion,
    ScaleMmx,
    Max,
    Min,
    AverageExtMmx,
};

// Set only by the start-up binding below; rebinding through BindBlendRoutines leaves it as it was.
bool mmxInUse = false;

} // namespace

// constinit forces both tables to be filled at compile time, so they are ready before any dynamic
// initializer, including the start-up binding, reads them.
constinit const TAlphaTable AlphaMulTable = BuildMulTable();
constinit const TAlphaTable AlphaDivTable = BuildDivTable();

const TBlendRoutines& PlainBlendRoutines()
{
    return plainRoutines;
}
const TBlendRoutines& MmxBlendRoutines()
{
    return mmxRoutines;
}

TColor32 ChannelDivide(TColor32 c1, TColor32 c2)
{
    return PerChannel(c1, c2, [](std::uint32_t a, std::uint32_t b) {
        // b * 256 / a: for example a = 128, b = 64 gives 128.
        return a == 0 ? 255u : std::min((b * 256) / a, 255u);
    });
}

TColor32 PixelMerge(TColor32 f, TColor32 b)
{
    const std::uint32_t fa = f >> 24;
    const std::uint32_t ba = b >> 24;
    if (fa == 0)
        return b;
    // An opaque background keeps the result opaque, so the bound blend is used and only its alpha
    // byte is forced to 255.
    if (ba == 255)
        return WithAlpha(PixelBlend(f, b), 255);
    if (fa == 255 || ba == 0)
        return f;
    // The usual over-operator alpha; Fa = Ba = 128 gives 128 + 128 - 64 = 192. Fa is at least 1
    // here, so ra is never 0.
    const std::uint32_t ra = fa + ba - AlphaMulTable[ba][fa];
    const TColor32 colour = PerChannel(
        f, b,
        [fa, ba, ra](std::uint32_t fc, std::uint32_t bc) {
            // bp is the background channel premultiplied by Ba, and v moves from bp towards fc by
            // Fa; dividing by ra unpremultiplies. With Fa = Ba = 128, fc = 255 and bc = 0: bp = 0,
            // v = 128, and 128 * 255 / 192 gives 170.
            const std::uint32_t bp = AlphaMulTable[ba][bc];
            const std::uint32_t v =
                fc >= bp ? bp + AlphaMulTable[fa][fc - bp] : bp - AlphaMulTable[fa][bp - fc];
            return std::uint32_t(AlphaDivTable[ra][v]);
        },
        false);
    return WithAlpha(colour, ra);
}

void PixelMergeInto(TColor32 f, TColor32& b)
{
    b = PixelMerge(f, b);
}

TColor32 PixelMergeMaster(TColor32 f, TColor32 b, std::uint32_t m)
{
    // M above 255 acts as 255; M = 128 with Fa = 255 turns F's alpha into 128 before the merge.
    return PixelMerge(WithAlpha(f, AlphaMulTable[std::min(m, 255u)][f >> 24]), b);
}

void PixelMergeMasterInto(TColor32 f, TColor32& b, std::uint32_t m)
{
    b = PixelMergeMaster(f, b, m);
}

void LineMerge(const TColor32* src, TColor32* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = PixelMerge(src[i], dst[i]);
}

void LineMergeMaster(const TColor32* src, TColor32* dst, int count, std::uint32_t m)
{
    for (int i = 0; i < count; ++i)
        dst[i] = PixelMergeMaster(src[i], dst[i], m);
}

// These initializers read the constexpr plain set, so they are constant-initialized and already
// hold the plain forms for code that runs before the start-up binding.
TCombineProc PixelCombine = plainRoutines.PixelCombine;
TCombineIntoProc PixelCombineInto = plainRoutines.PixelCombineInto;
TLineCombineProc LineCombine = plainRoutines.LineCombine;
TBlendProc PixelBlend = plainRoutines.PixelBlend;
TBlendIntoProc PixelBlendInto = plainRoutines.PixelBlendInto;
TBlendMasterProc PixelBlendMaster = plainRoutines.PixelBlendMaster;
TBlendMasterIntoProc PixelBlendMasterInto = plainRoutines.PixelBlendMasterInto;
TLineBlendProc LineBlend = plainRoutines.LineBlend;
TLineBlendMasterProc LineBlendMaster = plainRoutines.LineBlendMaster;
TChannelProc ChannelAdd = plainRoutines.ChannelAdd;
TChannelProc ChannelSubtract = plainRoutines.ChannelSubtract;
TChannelProc ChannelModulate = plainRoutines.ChannelModulate;
TChannelProc ChannelDifference = plainRoutines.ChannelDifference;
TChannelProc ChannelExclusion = plainRoutines.ChannelExclusion;
TChannelScaleProc ChannelScale = plainRoutines.ChannelScale;
TChannelProc ChannelMax = plainRoutines.ChannelMax;
TChannelProc ChannelMin = plainRoutines.ChannelMin;
TChannelProc ChannelAverage = plainRoutines.ChannelAverage;

// Indexed by TCombineMode: slot cmBlend holds the bound blend, slot cmMerge the merge.
std::array<TBlendProc, 2> PixelBlendByMode = {plainRoutines.PixelBlend, PixelMerge};
std::array<TBlendIntoProc, 2> PixelBlendIntoByMode = {plainRoutines.PixelBlendInto, PixelMergeInto};
std::array<TBlendMasterProc, 2> PixelBlendMasterByMode = {plainRoutines.PixelBlendMaster,
                                                          PixelMergeMaster};
std::array<TBlendMasterIntoProc, 2> PixelBlendMasterIntoByMode = {
    plainRoutines.PixelBlendMasterInto, PixelMergeMasterInto};
std::array<TLineBlendProc, 2> LineBlendByMode = {plainRoutines.LineBlend, LineMerge};
std::array<TLineBlendMasterProc, 2> LineBlendMasterByMode = {plainRoutines.LineBlendMaster,
                                                             LineMergeMaster};

void BindBlendRoutines(const TBlendRoutines& routines)
{
    PixelCombine = routines.PixelCombine;
    PixelCombineInto = routines.PixelCombineInto;
    LineCombine = routines.LineCombine;
    PixelBlend = routines.PixelBlend;
    PixelBlendInto = routines.PixelBlendInto;
    PixelBlendMaster = routines.PixelBlendMaster;
    PixelBlendMasterInto = routines.PixelBlendMasterInto;
    LineBlend = routines.LineBlend;
    LineBlendMaster = routines.LineBlendMaster;
    ChannelAdd = routines.ChannelAdd;
    ChannelSubtract = routines.ChannelSubtract;
    ChannelModulate = routines.ChannelModulate;
    ChannelDifference = routines.ChannelDifference;
    ChannelExclusion = routines.ChannelExclusion;
    ChannelScale = routines.ChannelScale;
    ChannelMax = routines.ChannelMax;
    ChannelMin = routines.ChannelMin;
    ChannelAverage = routines.ChannelAverage;
    // Only the cmBlend slots change; the cmMerge slots keep the merge forms whatever set is bound.
    PixelBlendByMode[cmBlend] = routines.PixelBlend;
    PixelBlendIntoByMode[cmBlend] = routines.PixelBlendInto;
    PixelBlendMasterByMode[cmBlend] = routines.PixelBlendMaster;
    PixelBlendMasterIntoByMode[cmBlend] = routines.PixelBlendMasterInto;
    LineBlendByMode[cmBlend] = routines.LineBlend;
    LineBlendMasterByMode[cmBlend] = routines.LineBlendMaster;
}

bool MmxInUse()
{
    return mmxInUse;
}

namespace {
// Defined after every pointer and table above in this file, so their initializers have run before
// this binding overwrites them.
const bool blendBound = [] {
    // A copy, so overriding the three members below leaves the constexpr sets unchanged.
    TBlendRoutines routines = CpuHasMMX() ? mmxRoutines : plainRoutines;
    const TBlendRoutines& extended = CpuHasExtMMX() ? mmxRoutines : plainRoutines;
    routines.ChannelMax = extended.ChannelMax;
    routines.ChannelMin = extended.ChannelMin;
    routines.ChannelAverage = extended.ChannelAverage;
    BindBlendRoutines(routines);
    // Set after binding from the MMX test alone; the extended test affects only the three members
    // above.
    mmxInUse = CpuHasMMX();
    return true;
}();
} // namespace
