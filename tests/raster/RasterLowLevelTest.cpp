// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterLowLevel.h"
#include "RasterSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <vector>

namespace {

// Each of the three fill routines (the plain loop, the MMX form and FillWords32 itself) must store
// the value in exactly count words from the given start. With count 8, words 1..8 change while
// words 0, 9, 10 and 11 keep the guard, and counts of -1 and 0 change nothing.
TEST(FillWords32, BothFormsWriteExactlyCountWords)
{
    const struct {
        const char* name;
        TFillWords32Proc fill;
    } forms[] = {{"plain", FillWords32Plain}, {"mmx", FillWords32Mmx}, {"bound", FillWords32}};
    for (const auto& form : forms) {
        for (int count : {-1, 0, 1, 2, 3, 8}) {
            SCOPED_TRACE(std::string(form.name) + " count " + std::to_string(count));
            // A guard word before and after the run shows any stray store.
            std::vector<std::uint32_t> words(12, 0xDEADBEEF);
            form.fill(words.data() + 1, count, 0x01020304);
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(words[i], i >= 1 && i <= count ? 0x01020304u : 0xDEADBEEFu) << i;
        }
    }
}

// MoveWords32 copies count words in order from source to dest. Three words leave dest[3] at 9, and
// a zero count writes nothing even though the source pointer is the array's last word.
TEST(MoveWords32, CopiesCountWordsAndNothingForZero)
{
    const std::uint32_t source[4] = {1, 2, 3, 4};
    std::uint32_t dest[4] = {9, 9, 9, 9};
    MoveWords32(source, dest, 3);
    EXPECT_EQ(std::vector<std::uint32_t>(dest, dest + 4), (std::vector<std::uint32_t>{1, 2, 3, 9}));
    MoveWords32(source + 3, dest, 0);
    EXPECT_EQ(dest[0], 1u);
    // Overlap with the destination below the source, as row shifts do.
    std::uint32_t row[5] = {1, 2, 3, 4, 5};
    // Each word moves down by one and the last slot keeps its old 5, which is the result a
    // front-to-back copy gives.
    MoveWords32(row + 1, row, 4);
    EXPECT_EQ(std::vector<std::uint32_t>(row, row + 5),
              (std::vector<std::uint32_t>{2, 3, 4, 5, 5}));
}

// Clamp255 limits to 0..255, ClampUpper to 0..Max and ClampRange to Min..Max; the cases where the
// bounds cross show which comparison wins.
TEST(Clamps, FollowTheirOrderOfTests)
{
    EXPECT_EQ(Clamp255(-1), 0);
    EXPECT_EQ(Clamp255(256), 255);
    EXPECT_EQ(Clamp255(255), 255);
    EXPECT_EQ(Clamp255(7), 7);
    EXPECT_EQ(ClampUpper(5, 3), 3);
    // -5 is not above 3 but is below 0, so the implicit lower bound 0 applies.
    EXPECT_EQ(ClampUpper(-5, 3), 0);
    EXPECT_EQ(ClampUpper(-5, -8), -8); // the test against Max comes first
    EXPECT_EQ(ClampRange(5, 7, 3), 3); // Min above Max yields Max
    // -4 lies below Min -2 and is raised to it, while 4 inside -2..9 passes unchanged.
    EXPECT_EQ(ClampRange(-4, -2, 9), -2);
    EXPECT_EQ(ClampRange(4, -2, 9), 4);
}

// WrapIndex repeats the range with period max - min + 1. MirrorIndex reflects at both ends with
// twice that period, repeating each edge value, so in 0..9 the values 10, 11 and 19 mirror to 9, 8
// and 0. The extreme rows work the same way: INT_MIN is 2 mod 10, and it is 12 mod 20, which
// mirrors to 7; INT_MAX + 1 is 2 mod 3, which gives 1 in -1..1.
TEST(WrapAndMirror, MapEveryValueIntoTheRange)
{
    const struct {
        int value, min, max, wrapped, mirrored;
    } cases[] = {
        {0, 0, 9, 0, 0},      {9, 0, 9, 9, 9},        {10, 0, 9, 0, 9},      {11, 0, 9, 1, 8},
        {19, 0, 9, 9, 0},     {20, 0, 9, 0, 0},       {-1, 0, 9, 9, 0},      {-2, 0, 9, 8, 1},
        {-10, 0, 9, 0, 9},    {-11, 0, 9, 9, 9},      {-12, 0, 9, 8, 8},     {-21, 0, 9, 9, 0},
        {2, 3, 5, 5, 3},      {1, 3, 5, 4, 4},        {6, 3, 5, 3, 5},       {7, -5, -3, -5, -5},
        {-8, -5, -3, -5, -3}, {INT_MAX, -1, 1, 1, 1}, {INT_MIN, 0, 9, 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.min) + ".." +
                     std::to_string(c.max));
        EXPECT_EQ(WrapIndex(c.value, c.min, c.max), c.wrapped);
        EXPECT_EQ(MirrorIndex(c.value, c.min, c.max), c.mirrored);
        // WrapModeProcs, indexed by wrap mode, must reach the same two routines, so a mode chosen
        // at run time gives identical results.
        EXPECT_EQ(WrapModeProcs[wmRepeat](c.value, c.min, c.max), c.wrapped);
        EXPECT_EQ(WrapModeProcs[wmMirror](c.value, c.min, c.max), c.mirrored);
    }
    // A one-element range maps every value, inside or out, onto its single member.
    for (int value : {-100, -1, 4, 5, 100}) {
        EXPECT_EQ(WrapIndex(value, 4, 4), 4);
        EXPECT_EQ(MirrorIndex(value, 4, 4), 4);
    }
    // An empty range has no element; the routines answer Max, like ClampRange, and never
    // divide by zero.
    EXPECT_EQ(WrapIndex(3, 5, 4), 4);
    EXPECT_EQ(MirrorIndex(3, 5, 4), 4);
    // The wmClamp entry clamps 12 to 9 instead of wrapping it to 0.
    EXPECT_EQ(WrapModeProcs[wmClamp](12, 0, 9), 9);
}

// The quotient truncates toward zero and the remainder takes the dividend's sign, as the built-in
// / and % do: -7 / 2 is -3 remainder -1, and 7 / -2 is -3 remainder 1.
TEST(DivModInt, TruncatesTowardZeroAndRefusesZero)
{
    int remainder = 0;
    EXPECT_EQ(DivModInt(7, 2, remainder), 3);
    EXPECT_EQ(remainder, 1);
    EXPECT_EQ(DivModInt(-7, 2, remainder), -3);
    EXPECT_EQ(remainder, -1);
    EXPECT_EQ(DivModInt(7, -2, remainder), -3);
    EXPECT_EQ(remainder, 1);
    // A zero divisor throws std::domain_error, and so does INT_MIN / -1 below, whose quotient 2^31
    // does not fit an int.
    EXPECT_THROW(DivModInt(1, 0, remainder), std::domain_error);
    EXPECT_THROW(DivModInt(INT_MIN, -1, remainder), std::domain_error);
}

// OrderPair puts the smaller value first and leaves an already ordered pair alone; SwapInts
// exchanges the two unconditionally.
TEST(IntegerPairs, SwapAndOrder)
{
    int a = 5, b = -2;
    OrderPair(a, b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 5);
    OrderPair(a, b);
    EXPECT_EQ(a, -2);
    SwapInts(a, b);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, -2);
}

// TFixed16 holds 16 fraction bits, so 0x10000 is 1 and 0x18000 is 1.5. Floor goes toward minus
// infinity and ceil toward plus infinity even for the smallest step -1 (floor -1, ceil 0). Round
// sends -1.5 down to -2 just as it sends 1.5 to 1.
TEST(FixedPoint, ConvertsToIntegers)
{
    const struct {
        TFixed16 f;
        int floor, ceil, round;
    } cases[] = {
        {0x18000, 1, 2, 1}, // an exact half rounds down
        {0x18001, 1, 2, 2},
        {-0x18000, -2, -1, -2},
        {-1, -1, 0, 0},
        {1, 0, 1, 0},
        {0x10000, 1, 1, 1},
        {0, 0, 0, 0},
        {INT_MAX, 32767, -32768, -32768}, // the addition wraps at 32 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(FixedToIntFloor(c.f), c.floor);
        EXPECT_EQ(FixedToIntCeil(c.f), c.ceil);
        EXPECT_EQ(FixedToIntRound(c.f), c.round);
    }
}

TEST(FixedPoint, MultipliesAndDivides)
{
    EXPECT_EQ(FixedMultiply(0x18000, 0x20000), 0x30000); // 1.5 * 2
    EXPECT_EQ(FixedMultiply(-0x18000, 0x20000), -0x30000);
    EXPECT_EQ(FixedMultiply(-1, 1), -1);                     // the shift floors
    // 0x7FFF0000 is 32767, and twice that, 0xFFFE0000, read as a signed 32-bit value is -0x20000.
    EXPECT_EQ(FixedMultiply(0x7FFF0000, 0x20000), -0x20000); // low 32 bits kept
    EXPECT_EQ(FixedDivide(0x30000, 0x20000), 0x18000);
    // -1/3 is -0x5555.55… in 16.16 units, and truncation gives -0x5555 rather than -0x5556.
    EXPECT_EQ(FixedDivide(-0x10000, 0x30000), -0x5555); // truncated toward zero
    EXPECT_THROW(FixedDivide(0x10000, 0), std::domain_error);
    // 32767 divided by 1/256 is about 8.4 million, far above the largest 16.16 value.
    EXPECT_THROW(FixedDivide(0x7FFF0000, 0x100), std::domain_error); // quotient too large
}

// The features are judged from a report built by hand, not from the running CPU. Each report holds
// an identification flag, a version word with the family shifted left by 8, standard feature bits,
// the highest extended leaf and extended feature bits.
TEST(CpuFeatures, FollowTheIdentificationReport)
{
    constexpr std::uint32_t family6 = 6 << 8;
    constexpr std::uint32_t mmx = 0x800000, sse = 0x2000000, sse2 = 0x4000000;
    // Family 4 gets neither MMX nor extended MMX even with every bit set, and SSE alone implies
    // extended MMX. Extended bits are honoured with a highest leaf of 0x80000001 or above, but not
    // with 0x80000000 or 0. SSE2 needs its own bit, not SSE's.
    const struct {
        const char* name;
        TCpuidReport report;
        TCpuFeature feature;
        bool has;
    } cases[] = {
        {"no identification", {false, family6, mmx, 0, 0}, cfMMX, false},
        {"family 4", {true, 4 << 8, mmx | sse, 0x80000001, ~0u}, cfMMX, false},
        {"family 4 ext", {true, 4 << 8, mmx | sse, 0x80000001, ~0u}, cfExtMMX, false},
        {"mmx", {true, family6, mmx, 0, 0}, cfMMX, true},
        {"sse2 absent", {true, family6, mmx | sse, 0, 0}, cfSSE2, false},
        {"sse2", {true, family6, sse2, 0, 0}, cfSSE2, true},
        {"sse without extended leaves", {true, family6, sse, 0, 0}, cfExtMMX, true},
        {"extended mmx bit", {true, family6, 0, 0x80000001, 0x400000}, cfExtMMX, true},
        {"extended bit without leaves", {true, family6, 0, 0x80000000, 0x400000}, cfExtMMX, false},
        {"3dnow", {true, family6, 0, 0x80000001, 0x80000000}, cf3DNow, true},
        {"3dnow without leaves", {true, family6, 0, 0, 0x80000000}, cf3DNow, false},
        {"3dnow ext", {true, family6, 0, 0x80000008, 0x40000000}, cf3DNowExt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportHasCpuFeature(c.report, c.feature), c.has);
    }
    // Whatever the hardware, CpuHasMMX must agree with the report ThisCpuReport gives for the
    // running CPU.
    EXPECT_EQ(CpuHasMMX(), ReportHasCpuFeature(ThisCpuReport(), cfMMX));
}

// A started timer counts from Start, so its readings are non-negative, never decrease, and stay
// below those of an unstarted timer.
TEST(PerfTimer, MeasuresFromStartAndFromZeroWithoutStart)
{
    TPerfTimer unstarted;
    // Without Start the count starts at 0, the clock's epoch: far in the past.
    EXPECT_GT(unstarted.ReadMicroseconds(), 0);
    TPerfTimer timer;
    timer.Start();
    const std::int64_t first = timer.ReadMicroseconds();
    const std::int64_t second = timer.ReadMicroseconds();
    EXPECT_GE(first, 0);
    EXPECT_GE(second, first);
    // The unstarted reading is taken last, so it covers at least all the time since Start.
    EXPECT_LT(second, unstarted.ReadMicroseconds());
}

} // namespace
