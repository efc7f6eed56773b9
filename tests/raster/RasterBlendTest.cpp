// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterBlend.h"
#include "RasterSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pairs a label for SCOPED_TRACE with one routine set, so each loop runs the same checks on the
// plain and the MMX routines and a failure names the form.
struct Form {
    const char* name;
    const TBlendRoutines& routines;
};

// The case tables below refer to forms[0] as plain and forms[1] as MMX, so this order must be
// kept.
const Form forms[] = {{"plain", PlainBlendRoutines()}, {"mmx", MmxBlendRoutines()}};

// Multiplying by 0x01010101 copies the low byte into all four channels, alpha included: Gray(127)
// = 0x7F7F7F7F, Gray(255) = 0xFFFFFFFF. Only values up to 255 stay one byte per channel.
TColor32 Gray(std::uint32_t v)
{
    return v * 0x01010101u;
}

TEST(AlphaTables, RoundAsDocumented)
{
    // The multiplication table must be symmetric over all 65536 pairs; ASSERT stops at the first
    // mismatch so that a broken table does not flood the output.
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(AlphaMulTable[a][b], AlphaMulTable[b][a]);
    // Row 255 is the identity: 255 * 77 / 255 = 77.
    EXPECT_EQ(AlphaMulTable[255][77], 77);
    EXPECT_EQ(AlphaMulTable[128][128], 64); // 64.25
    EXPECT_EQ(AlphaMulTable[128][255], 128);
    EXPECT_EQ(AlphaDivTable[2][1], 128); // 127.5, half to even
    EXPECT_EQ(AlphaDivTable[6][1], 42);  // 42.5, half to even
    // Division works as B * 255 / A here: 128 * 255 / 192 = 170.
    EXPECT_EQ(AlphaDivTable[192][128], 170);
    EXPECT_EQ(AlphaDivTable[1][2], 254); // 510 kept to its low byte
    // A zero divisor row gives 0.
    EXPECT_EQ(AlphaDivTable[0][200], 0);
}

// The rules' full-alpha shortcuts: alpha 0 leaves the background, alpha 255 gives the
// foreground exactly, in every form (the MMX weighting itself would let 1/256 of the
// background through at 255).
TEST(PixelBlend, ZeroAndFullAlphaInEveryForm)
{
    // opaqueBlack has alpha 255 and clearRed alpha 0, so each call below hits one of the two
    // shortcuts.
    const TColor32 opaqueBlack = 0xFF000000, white = 0xFFFFFFFF, clearRed = 0x00FF0000;
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        const TBlendRoutines& r = form.routines;
        EXPECT_EQ(r.PixelBlend(opaqueBlack, white), opaqueBlack);
        EXPECT_EQ(r.PixelBlend(clearRed, white), white);
        // The effective alpha is the foreground's scaled by the master, so a master of 0 or a
        // foreground alpha of 0 both leave the background.
        EXPECT_EQ(r.PixelBlendMaster(opaqueBlack, white, 255), opaqueBlack);
        EXPECT_EQ(r.PixelBlendMaster(opaqueBlack, white, 0), white);
        EXPECT_EQ(r.PixelBlendMaster(clearRed, white, 255), white);
        // PixelCombine takes its weight from the argument rather than from the foreground's alpha,
        // so weight 255 gives the foreground and 0 the background.
        EXPECT_EQ(r.PixelCombine(opaqueBlack, white, 255), opaqueBlack);
        EXPECT_EQ(r.PixelCombine(opaqueBlack, white, 0), white);
        // The Into forms write the result over their second argument, so b is reset to white
        // before each call.
        TColor32 b = white;
        r.PixelBlendInto(opaqueBlack, b);
        EXPECT_EQ(b, opaqueBlack);
        b = white;
        r.PixelBlendMasterInto(opaqueBlack, b, 255);
        EXPECT_EQ(b, opaqueBlack);
        const TColor32 src[2] = {opaqueBlack, clearRed};
        TColor32 dst[2] = {white, white};
        // Two pixels test the shortcuts per pixel: dst[0] takes the opaque black, dst[1] keeps
        // white.
        r.LineBlendMaster(src, dst, 2, 255);
        EXPECT_EQ(dst[0], opaqueBlack);
        EXPECT_EQ(dst[1], white);
    }
}

TEST(PixelBlend, HalfAlphaFollowsEachFormsWeighting)
{
    // Red at alpha 128 over opaque blue. Plain: red (255 * 128 + 128) >> 8 = 128, blue
    // (255 * 127 + 128) >> 8 = 127, alpha 64 + 127. MMX: (W * F + (256 - W) * B + 128) >> 8.
    const TColor32 f = 0x80FF0000, b = 0xFF0000FF;
    const struct {
        const Form& form;
        TColor32 blend, master127, lineMaster127;
    } cases[] = {
        {forms[0], 0xBF80007F, 0xDE4000BE, 0xDE4000BE},
        // The MMX line form weighs ((Fa + 1) * M) >> 8 = 63, the pixel form
        // ((M + 1) * Fa) >> 8 = 64.
        {forms[1], 0xC0800080, 0xDF4000BF, 0xE03F00C0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.name);
        const TBlendRoutines& r = c.form.routines;
        // MMX trace with W = 128: red (128 * 255 + 128) >> 8 = 128, blue the same, alpha (128 *
        // 128 + 128 * 255 + 128) >> 8 = 192, giving 0xC0800080.
        EXPECT_EQ(r.PixelBlend(f, b), c.blend);
        EXPECT_EQ(r.PixelBlendMaster(f, b, 255), c.blend);
        // The master-alpha blend weighs the alpha channel like the colours in both forms.
        EXPECT_EQ(r.PixelBlendMaster(f, b, 127), c.master127);
        // The third source pixel has alpha 0, so line[2] must keep the background; line[1] is
        // blended but not checked.
        TColor32 line[3] = {b, b, b};
        const TColor32 src[3] = {f, f, 0x00FFFFFF};
        r.LineBlend(src, line, 3);
        EXPECT_EQ(line[0], c.blend);
        EXPECT_EQ(line[2], b);
        line[0] = b;
        r.LineBlendMaster(src, line, 1, 127);
        // MMX line trace with W = 63: red (63 * 255 + 128) >> 8 = 63, blue (193 * 255 + 128) >> 8
        // = 192, alpha (63 * 128 + 193 * 255 + 128) >> 8 = 224, giving 0xE03F00C0.
        EXPECT_EQ(line[0], c.lineMaster127);
        // A count of 0 must write nothing, so line[0] still holds the master-alpha result.
        r.LineBlend(src, line, 0);
        EXPECT_EQ(line[0], c.lineMaster127);
    }
}

// Alpha is weighed like the colours, so black over white comes out as a grey whose alpha equals
// its colour channels; MMX gives (128 * 255 + 128) >> 8 = 128.
TEST(PixelCombine, WeighsEveryChannel)
{
    const struct {
        const Form& form;
        TColor32 blackOverWhite128;
    } cases[] = {{forms[0], Gray(127)}, {forms[1], Gray(128)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.name);
        const TBlendRoutines& r = c.form.routines;
        EXPECT_EQ(r.PixelCombine(0, Gray(255), 128), c.blackOverWhite128);
        TColor32 y = Gray(255);
        r.PixelCombineInto(0, y, 128);
        EXPECT_EQ(y, c.blackOverWhite128);
        const TColor32 src[2] = {0, 0x12345678};
        // The line form must match the pixel form at both shortcut weights and one in between;
        // src[1] has a different value in each channel.
        for (std::uint32_t w : {0u, 128u, 255u}) {
            TColor32 dst[2] = {Gray(255), Gray(255)};
            r.LineCombine(src, dst, 2, w);
            EXPECT_EQ(dst[0], r.PixelCombine(src[0], Gray(255), w)) << w;
            EXPECT_EQ(dst[1], r.PixelCombine(src[1], Gray(255), w)) << w;
        }
    }
}

// The merge routines are single free functions rather than members of a routine set, so this test
// does not loop over the forms.
TEST(PixelMerge, FollowsTheBackgroundsAlpha)
{
    const TColor32 f = 0x80FF0000;
    // Over an opaque background merging is an ordinary blend whose result is forced opaque.
    EXPECT_EQ(PixelMerge(f, 0xFF0000FF), (PixelBlend(f, 0xFF0000FF) | 0xFF000000));
    // A background with alpha 0 gives the foreground unchanged, and the next two lines show the
    // reverse: a clear foreground keeps the background and an opaque one replaces it.
    EXPECT_EQ(PixelMerge(f, 0x000000FF), f);
    EXPECT_EQ(PixelMerge(0x00FF0000, 0x400000FF), 0x400000FFu);
    EXPECT_EQ(PixelMerge(0xFF00FF00, 0x400000FF), 0xFF00FF00u);
    // Both half transparent: alpha 128 + 128 - 64 = 192; red 128 / 192 -> 170, blue
    // (128 - 64) / 192 -> 85.
    EXPECT_EQ(PixelMerge(f, 0x800000FF), 0xC0AA0055u);
    // The master alpha scales the foreground's alpha first.
    EXPECT_EQ(PixelMergeMaster(0xFFFF0000, 0x800000FF, 128), PixelMerge(f, 0x800000FF));
    // src[1] is 0, a fully clear pixel, so line[1] must keep its background.
    TColor32 line[2] = {0x800000FF, 0xFF000000};
    const TColor32 src[2] = {f, 0};
    LineMerge(src, line, 2);
    EXPECT_EQ(line[0], 0xC0AA0055u);
    EXPECT_EQ(line[1], 0xFF000000u);
}

TEST(ChannelArithmetic, WorksOnEachChannelAlone)
{
    // Traces for both forms: add saturates (128 + 255 -> 255), subtract stops at 0 (128 - 255 ->
    // 0), modulate gives 255 * 128 / 255 = 128, and scale by 128 gives 255 * 128 >> 8 = 127 and
    // 128 * 128 >> 8 = 64.
    const TColor32 c1 = 0xFF800001; // alpha 255, red 128, blue 1
    const TColor32 c2 = 0x80FF0000; // alpha 128, red 255
    const struct {
        const Form& form;
        TColor32 average, scale256;
    } cases[] = {
        // (1 + 0) div 2 = 0 in blue and no carry into green; the extended form rounds up.
        {forms[0], 0xBFBF0000, 0xFF800001},
        {forms[1], 0xC0C00001, 0xFE7F0000}, // this form takes S above 255 as 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.name);
        const TBlendRoutines& r = c.form.routines;
        EXPECT_EQ(r.ChannelAdd(c1, c2), 0xFFFF0001u);
        EXPECT_EQ(r.ChannelSubtract(c1, c2), 0x7F000001u);
        EXPECT_EQ(r.ChannelModulate(c1, c2), 0x80800000u);
        EXPECT_EQ(r.ChannelModulate(Gray(255), Gray(255)), Gray(255));
        EXPECT_EQ(r.ChannelDifference(c1, c2), 0x7F7F0001u);
        EXPECT_EQ(r.ChannelExclusion(Gray(255), Gray(255)), 0u);
        EXPECT_EQ(r.ChannelExclusion(0, 0x12345678), 0x12345678u);
        EXPECT_EQ(r.ChannelMax(c1, c2), 0xFFFF0001u);
        EXPECT_EQ(r.ChannelMin(c1, c2), 0x80800000u);
        // Plain average: (255 + 128) div 2 = 191 = 0xBF; the MMX form rounds up to 192 = 0xC0 and
        // (1 + 0 + 1) div 2 = 1 in blue.
        EXPECT_EQ(r.ChannelAverage(c1, c2), c.average);
        EXPECT_EQ(r.ChannelScale(c1, 128), 0x7F400000u);
        EXPECT_EQ(r.ChannelScale(c1, 256), c.scale256);
    }
    // Each channel comes out as C2 * 255 / C1: 0x40 * 255 / 0x80 = 127.5 gives 0x80 in red, and
    // the same in green and blue.
    EXPECT_EQ(ChannelDivide(0x00804020, 0x00402010), 0xFF808080u); // zero alpha in C1: 255
    // In alpha, 2 * 255 / 1 = 510 is cut to 255; green 1 / 1 gives 255.
    EXPECT_EQ(ChannelDivide(0x01010101, 0x02000100), 0xFF00FF00u); // limited to 255
}

TEST(ChannelArithmetic, ModulateAndExclusionStayInRange)
{
    // Every channel pair: white is the identity of modulate, black that of exclusion.
    for (const Form& form : forms) {
        // a and b hold only a blue value, so a result above 255 would mean a carry into green.
        for (std::uint32_t a = 0; a < 256; ++a) {
            for (std::uint32_t b = 0; b < 256; ++b) {
                const TColor32 m = form.routines.ChannelModulate(a, b);
                const TColor32 e = form.routines.ChannelExclusion(a, b);
                ASSERT_LE(m, 255u);
                ASSERT_LE(e, 255u);
            }
            // Modulating by 255 and excluding with 0 must return a itself for every value.
            ASSERT_EQ(form.routines.ChannelModulate(a, 255), a);
            ASSERT_EQ(form.routines.ChannelExclusion(a, 0), a);
        }
    }
}

TEST(BlendBinding, FollowsTheProcessorTest)
{
    // At start-up the global routines follow CpuHasMMX, while ChannelAverage follows CpuHasExtMMX
    // on its own.
    const TBlendRoutines& expected = CpuHasMMX() ? MmxBlendRoutines() : PlainBlendRoutines();
    EXPECT_EQ(MmxInUse(), CpuHasMMX());
    EXPECT_EQ(PixelBlend, expected.PixelBlend);
    EXPECT_EQ(LineBlendMaster, expected.LineBlendMaster);
    EXPECT_EQ(LineBlendByMode[cmBlend], expected.LineBlend);
    // The cmMerge entries always point at the merge routines, whichever set is bound.
    EXPECT_EQ(LineBlendByMode[cmMerge], &LineMerge);
    EXPECT_EQ(ChannelAverage,
              (CpuHasExtMMX() ? MmxBlendRoutines() : PlainBlendRoutines()).ChannelAverage);

    // Rebinding also rewrites the cmBlend entries of the by-mode tables.
    BindBlendRoutines(PlainBlendRoutines());
    EXPECT_EQ(PixelBlendMasterIntoByMode[cmBlend], PlainBlendRoutines().PixelBlendMasterInto);
    EXPECT_EQ(PixelBlendMasterIntoByMode[cmMerge], &PixelMergeMasterInto);
    // Restores the start-up bindings so that later tests see them; ChannelAverage is set again by
    // hand so that it matches the start-up choice checked above.
    BindBlendRoutines(expected);
    ChannelAverage = (CpuHasExtMMX() ? MmxBlendRoutines() : PlainBlendRoutines()).ChannelAverage;
}

} // namespace
