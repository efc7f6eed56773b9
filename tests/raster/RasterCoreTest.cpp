// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterCore.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

TEST(ColorMakers, PackTheChannels)
{
    // Alpha goes into the top byte, then red, green and blue.
    EXPECT_EQ(ColorFromRGBA(0x11, 0x22, 0x33, 0x44), 0x44112233u);
    EXPECT_EQ(GrayColor(0x80, 0x10), 0x10808080u);
    EXPECT_EQ(AlphaOf(0x7F123456), 0x7F);
    // Platform colours are 00BBGGRR; the top byte is dropped and the alpha is opaque.
    EXPECT_EQ(ColorFromWinColor(0x00332211), 0xFF112233u);
    EXPECT_EQ(ColorFromWinColor(0x7F332211), 0xFF112233u);
    // A negative value is a system colour: always opaque.
    EXPECT_EQ(AlphaOf(ColorFromWinColor(INT32_MIN + 15)), 255);
    // The value is shifted left 16 bits into 16.16 fixed point: -2 becomes -0x20000.
    EXPECT_EQ(FixedFromInt(-2), -0x20000);
}

// x is scaled by 65536, ties round to even (1.5 -> 2, 2.5 -> 2, -2.5 -> -2), values out of range
// saturate to INT_MAX or INT_MIN, and NaN gives 0.
TEST(ColorMakers, FixedFromFloatRoundsHalfToEven)
{
    const struct {
        float x;
        TFixed16 f;
    } cases[] = {
        {1.0f, 0x10000},   {-1.5f, -0x18000}, {0.5f / 65536, 0},
        {1.5f / 65536, 2}, {2.5f / 65536, 2}, {-2.5f / 65536, -2},
        {1e12f, INT_MAX},  {-1e12f, INT_MIN}, {NAN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FixedFromFloat(c.x), c.f);
    }
}

// The result takes the larger left and top and the smaller right and bottom: {max(0, 5), max(0,
// -5), min(10, 20), min(10, 5)} = {5, 0, 10, 5}. A miss returns false and also zeroes d.
TEST(Rects, IntersectKeepsTouchingEdgesAndZeroesMisses)
{
    TRect d{9, 9, 9, 9};
    EXPECT_TRUE(IntersectRects(d, {0, 0, 10, 10}, {5, -5, 20, 5}));
    EXPECT_EQ(d, (TRect{5, 0, 10, 5}));
    EXPECT_TRUE(IntersectRects(d, {0, 0, 10, 10}, {10, 0, 20, 10})); // zero width
    EXPECT_EQ(d, (TRect{10, 0, 10, 10}));
    EXPECT_FALSE(IntersectRects(d, {0, 0, 10, 10}, {11, 0, 20, 10}));
    EXPECT_EQ(d, TRect{});
}

TEST(Rects, SmallFunctions)
{
    TRect r = RectOf(1, 2, 5, 6);
    // {1 - 1, 2 - 2, 5 + 1, 6 + 2} = {0, 0, 6, 8}.
    InflateRectBy(r, 1, 2);
    EXPECT_EQ(r, RectOf(0, 0, 6, 8));
    OffsetRectBy(r, -3, 4);
    EXPECT_EQ(r, RectOf(-3, 4, 3, 12));
    EXPECT_TRUE(SameRect(r, RectOf(-3, 4, 3, 12)));
    EXPECT_FALSE(RectIsEmpty(r));
    // Empty means Right <= Left or Bottom <= Top.
    EXPECT_TRUE(RectIsEmpty(RectOf(3, 0, 3, 5)));
    EXPECT_TRUE(RectIsEmpty(RectOf(0, 5, 3, 4)));
    EXPECT_TRUE(PointInRect(r, MakePoint(-3, 4)));
    EXPECT_FALSE(PointInRect(r, MakePoint(3, 4)));  // Right exclusive
    EXPECT_FALSE(PointInRect(r, MakePoint(0, 12))); // Bottom exclusive
    EXPECT_EQ(FixedRectFromRect(RectOf(-1, 0, 2, 3)), FixedRectOf(-0x10000, 0, 0x20000, 0x30000));
    EXPECT_EQ(FloatRectFromRect(RectOf(-1, 0, 2, 3)), (TFloatRect{-1, 0, 2, 3}));
}

TEST(Rects, RoundingModes)
{
    const TFloatRect f{0.5f, 1.5f, 2.5f, 3.7f};
    // Nearest rounds halves to even (0.5 -> 0, 1.5 -> 2, 2.5 -> 2). Outward floors left and top
    // and ceils right and bottom; inward does the reverse.
    EXPECT_EQ(RectFromFloatRect(f, RoundNearest), RectOf(0, 2, 2, 4));
    EXPECT_EQ(RectFromFloatRect(f, RoundOutward), RectOf(0, 1, 3, 4));
    EXPECT_EQ(RectFromFloatRect(f, RoundInward), RectOf(1, 2, 2, 3));
    // Inward rounding of a sliver crosses over and collapses to its start.
    EXPECT_EQ(RectFromFloatRect({0.2f, 0.2f, 0.8f, 0.8f}, RoundInward), RectOf(1, 1, 1, 1));

    // In units of one: x is {0.5, 1.5, -0.5, just above 2.5}.
    const TFixedRect x{0x8000, 0x18000, -0x8000, 0x28001};
    EXPECT_EQ(RectFromFixedRect(x, RoundNearest), RectOf(0, 1, -1, 3)); // halves round down
    EXPECT_EQ(RectFromFixedRect(x, RoundOutward), RectOf(0, 1, 0, 3));
    // Inward gives Left 1 and Right floor(-0.5) = -1, which crosses over and collapses to 1.
    EXPECT_EQ(RectFromFixedRect(x, RoundInward), RectOf(1, 2, 1, 2));
}

TEST(Gamma, TableFollowsThePower)
{
    const auto startUp = GammaTable;
    // A power of 1.0 gives the identity.
    SetGammaTable(1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(GammaTable[std::size_t(i)], i);
    // Putting back 0.7 leaves the table in its start-up state for later tests.
    SetGammaTable(0.7f);
    EXPECT_EQ(GammaTable, startUp); // start-up uses 0.7
    EXPECT_EQ(GammaTable[0], 0);
    EXPECT_EQ(GammaTable[255], 255);
    EXPECT_EQ(GammaTable[64], 97); // 255 * (64 / 255) ^ 0.7 = 96.9
}

// The handler checks that the sender is the object itself and counts each notification.
struct CountingObject : TNotifiablePersistent {
    CountingObject()
    {
        OnChange = [this](TPersistent* sender) {
            EXPECT_EQ(sender, this);
            ++changes;
        };
    }
    int changes = 0;
};

TEST(NotifiablePersistent, UpdatesHoldBackOnChange)
{
    CountingObject object;
    object.Changed();
    EXPECT_EQ(object.changes, 1);
    object.BeginUpdate();
    object.BeginUpdate();
    // While the update count is above 0, Changed fires nothing, and the final EndUpdate does not
    // fire the held-back change either.
    object.Changed();
    object.EndUpdate();
    object.Changed();
    object.EndUpdate(); // fires nothing itself
    EXPECT_EQ(object.changes, 1);
    object.Changed();
    EXPECT_EQ(object.changes, 2);
    // An unmatched EndUpdate throws logic_error and leaves the count at 0.
    EXPECT_THROW(object.EndUpdate(), std::logic_error);
    EXPECT_EQ(object.UpdateCount(), 0);
}

TEST(Persistent, UnrelatedObjectsCannotBeAssigned)
{
    CountingObject a;
    TThreadPersistent b;
    try {
        b.Assign(&a);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The message names both the source class and the target class.
        EXPECT_STREQ(e.what(), "Cannot assign a TNotifiablePersistent to a TThreadPersistent.");
    }
    EXPECT_THROW(b.Assign(nullptr), EConvertError);
}

TEST(ThreadPersistent, LockCounts)
{
    TThreadPersistent object;
    object.Lock();
    // The same thread may lock again, and each Lock needs its own Unlock.
    object.Lock(); // re-entrant
    EXPECT_EQ(object.LockCount(), 2);
    object.Unlock();
    object.Unlock();
    EXPECT_EQ(object.LockCount(), 0);
}

struct SizeRecorder : TCustomMap {
    int resizes = 0, changes = 0;
    SizeRecorder()
    {
        OnResize = [this](TPersistent*) { ++resizes; };
        OnChange = [this](TPersistent*) { ++changes; };
    }
};

TEST(CustomMap, SetSizeActsOnlyOnAChange)
{
    SizeRecorder map;
    // The negative width is clamped to 0, and a zero width makes the map empty even with a height
    // of 10.
    EXPECT_TRUE(map.SetSize(-5, 10));
    EXPECT_EQ(map.Width(), 0);
    EXPECT_EQ(map.Height(), 10);
    EXPECT_TRUE(map.Empty());
    // Both -5 and 0 clamp to the current width, so nothing changes: the call returns false and
    // fires no events.
    EXPECT_FALSE(map.SetSize(-5, 10));
    EXPECT_FALSE(map.SetSize(0, 10));
    EXPECT_EQ(map.resizes, 1);
    EXPECT_EQ(map.changes, 1);
    // Delete sets the size to zero and fires OnResize again.
    map.Delete();
    EXPECT_EQ(map.Height(), 0);
    EXPECT_EQ(map.resizes, 2);
}

/// Reports where it was asked, so that the default conversions can be seen.
struct FloatSampler : TCustomSampler {
    // Puts x * 16 in the high half and y * 16 in the low half, so the test can read back the float
    // coordinates a default conversion passed in.
    TColor32 SampleAtFloat(float x, float y) override
    {
        return TColor32(x * 16) << 16 | TColor32(y * 16);
    }
};
struct FixedSampler : TCustomSampler {
    // XOR with y shifted left keeps x and y apart in the result.
    TColor32 SampleAtFixed(TFixed16 x, TFixed16 y) override
    {
        return TColor32(x) ^ TColor32(y) << 1;
    }
};

TEST(CustomSampler, DefaultsConvertBetweenTheForms)
{
    FloatSampler floats;
    EXPECT_EQ(floats.SampleAtInt(2, 3), (32u << 16 | 48u));
    // 0x8000 and 0x18000 arrive as 0.5 and 1.5, so the result is 8 and 24.
    EXPECT_EQ(floats.SampleAtFixed(0x8000, 0x18000), (8u << 16 | 24u));
    FixedSampler fixeds;
    EXPECT_EQ(fixeds.SampleAtFloat(2.5f, 0), 0x28000u);
    EXPECT_EQ(fixeds.SampleAtInt(1, 1), 0x10000u ^ 0x20000u);
    EXPECT_FALSE(fixeds.HasSampleBounds());
    // Without sample bounds the whole int range is reported.
    EXPECT_EQ(fixeds.SampleBounds(), RectOf(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
}

} // namespace
