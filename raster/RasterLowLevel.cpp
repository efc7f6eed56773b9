// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterLowLevel.h"

#include "RasterSystem.h"

#include <climits>
#include <cstring>
#include <stdexcept>

void FillWords32Plain(std::uint32_t* dest, int count, std::uint32_t value)
{
    for (int i = 0; i < count; ++i)
        dest[i] = value;
}

// Example: count 5 writes one word, then two 64-bit pairs covering the remaining four.
void FillWords32Mmx(std::uint32_t* dest, int count, std::uint32_t value)
{
    if (count <= 0)
        return;
    if (count & 1) {
        *dest++ = value;
        --count;
    }
    // The pair holds value in both halves, so it reads the same in either byte order; memcpy
    // places no alignment demand on dest.
    const std::uint64_t pair = std::uint64_t(value) << 32 | value;
    for (int i = 0; i < count / 2; ++i)
        std::memcpy(dest + 2 * i, &pair, sizeof pair);
}

TFillWords32Proc FillWords32 = FillWords32Plain;

namespace {
const bool fillBound = [] {
    // Runs during static initialisation; until then FillWords32 points at the plain form.
    FillWords32 = CpuHasMMX() ? FillWords32Mmx : FillWords32Plain;
    return true;
}();
} // namespace

void MoveWords32(const std::uint32_t* source, std::uint32_t* dest, int count)
{
    if (source == dest || count <= 0)
        return;
    // Ascending order, as callers may rely on for ranges with the destination below.
    std::memmove(dest, source, std::size_t(count) * sizeof(std::uint32_t));
}

int Clamp255(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

int ClampUpper(int value, int max)
{
    if (value > max)
        return max;
    return value < 0 ? 0 : value;
}

int ClampRange(int value, int min, int max)
{
    const int raised = value < min ? min : value;
    return raised > max ? max : raised;
}

int WrapIndex(int value, int min, int max)
{
    if (max < min)
        return max;
    // The range size is taken in 64 bits: for min INT_MIN and max INT_MAX it is 2^32.
    const std::int64_t n = std::int64_t(max) - min + 1;
    if (value >= min)
        return int(min + (std::int64_t(value) - min) % n);
    // Below min, the remainder of value - max is 0 or negative: min 0, max 9, value -11 gives 9 +
    // (-20 % 10) = 9.
    return int(max + (std::int64_t(value) - max) % n);
}

int MirrorIndex(int value, int min, int max)
{
    if (max < min)
        return max;
    const std::int64_t n = std::int64_t(max) - min + 1;
    const std::int64_t offset =
        value >= min ? std::int64_t(value) - min : std::int64_t(value) - max;
    const std::int64_t quotient = offset / n;
    // Trace min 0, max 9, value -2: offset -11, quotient -1, candidate 9 - 1 = 8; the odd quotient
    // reflects it to 0 + 9 - 8 = 1.
    const std::int64_t candidate = (value >= min ? min : max) + offset % n;
    // `& 1`: the quotient of a value below the range is negative, where % 2 gives -1.
    return int((quotient & 1) ? std::int64_t(min) + max - candidate : candidate);
}

int DivModInt(int dividend, int divisor, int& remainder)
{
    if (divisor == 0)
        throw std::domain_error("Division by zero");
    // INT_MIN / -1 has no int result.
    if (dividend == INT_MIN && divisor == -1)
        throw std::domain_error("Integer overflow");
    remainder = dividend % divisor;
    return dividend / divisor;
}

void SwapInts(int& a, int& b)
{
    const int t = a;
    a = b;
    b = t;
}

void OrderPair(int& a, int& b)
{
    if (a > b)
        SwapInts(a, b);
}

int FixedToIntFloor(TFixed16 f)
{
    return f >> 16;
}

int FixedToIntCeil(TFixed16 f)
{
    // The unsigned addition avoids signed overflow; 0x18000 (1.5) gives 0x27FFF >> 16 = 2.
    return TFixed16(std::uint32_t(f) + 0xFFFFu) >> 16;
}

int FixedToIntRound(TFixed16 f)
{
    return TFixed16(std::uint32_t(f) + 0x7FFFu) >> 16;
}

TFixed16 FixedMultiply(TFixed16 a, TFixed16 b)
{
    // 1.5 x 2.0: 0x18000 x 0x20000 = 0x300000000, which shifts to 0x30000, that is 3.0.
    return TFixed16(std::uint32_t(std::uint64_t((std::int64_t(a) * b) >> 16)));
}

TFixed16 FixedDivide(TFixed16 a, TFixed16 b)
{
    if (b == 0)
        throw std::domain_error("Division by zero");
    // 1.0 / 2.0: 0x10000 x 65536 / 0x20000 = 0x8000, that is 0.5.
    const std::int64_t quotient = std::int64_t(a) * 65536 / b;
    if (quotient < INT32_MIN || quotient > INT32_MAX)
        throw std::domain_error("Integer overflow");
    return TFixed16(quotient);
}
