// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

/// Word-level memory routines, integer clamping and edge wrapping, and 16.16 fixed point:
/// the stateless ground of every pixel loop of the raster library. Apart from the fill
/// routine pointer, which is bound once at start-up, everything here is a pure function.

/// One pixel: alpha in bits 31-24, red 23-16, green 15-8, blue 7-0; in memory (little
/// endian) the bytes are blue, green, red, alpha. Alpha 255 is opaque, 0 transparent.
using TColor32 = std::uint32_t;

/// A signed 16.16 fixed-point number: the value times 65536. 1.0 is 0x10000.
using TFixed16 = std::int32_t;

/// How reads outside a range are mapped back into it.
enum TWrapMode : std::uint8_t { wmClamp, wmRepeat, wmMirror };

/// Writes `value` into `count` consecutive words from `dest`; a count of 0 or less writes
/// nothing. A routine pointer, bound at start-up to the processor-specific form when the
/// processor has MMX, else to the plain form; both write the same words.
using TFillWords32Proc = void (*)(std::uint32_t* dest, int count, std::uint32_t value);
extern TFillWords32Proc FillWords32;
/// The two forms behind `FillWords32`: a plain run of stores, and the form that writes
/// one word first when `count` is odd and the rest as 64-bit stores of `value` twice.
void FillWords32Plain(std::uint32_t* dest, int count, std::uint32_t value);
void FillWords32Mmx(std::uint32_t* dest, int count, std::uint32_t value);

/// Copies `count` words from `source` to `dest` in ascending address order; nothing when
/// the two are the same or `count` is 0 or less. Overlap with `dest` above `source` is not
/// supported.
void MoveWords32(const std::uint32_t* source, std::uint32_t* dest, int count);

/// `value` limited to 0..255.
int Clamp255(int value);
/// `max` when `value` > `max`; else 0 when `value` < 0; else `value` (the test against
/// `max` comes first, so ClampUpper(-5, -8) is -8).
int ClampUpper(int value, int max);
/// Min(Max(value, min), max): `max` when `min` > `max`. Serves the samplers' integer clamp
/// and the `wmClamp` row of `WrapModeProcs`.
int ClampRange(int value, int min, int max);
/// `value` mapped into min..max by periodic repetition of the range (min 0, max 9: 10 gives
/// 0, -1 gives 9). An empty range (`max` < `min`) gives `max`.
int WrapIndex(int value, int min, int max);
/// `value` mapped into min..max by mirrored repetition, edge values repeated (min 0, max 9:
/// 10 gives 9, -1 gives 0, -2 gives 1). An empty range (`max` < `min`) gives `max`.
int MirrorIndex(int value, int min, int max);

using TWrapProc = int (*)(int value, int min, int max);
/// The edge rule of each `TWrapMode`.
inline constexpr std::array<TWrapProc, 3> WrapModeProcs = {ClampRange, WrapIndex, MirrorIndex};

/// Quotient of `dividend` / `divisor` truncated toward zero, with the remainder (sign of
/// the dividend) in `remainder`. A zero divisor, or INT_MIN / -1, throws
/// std::domain_error "Division by zero" / "Integer overflow".
int DivModInt(int dividend, int divisor, int& remainder);
void SwapInts(int& a, int& b);
/// Exchanges `a` and `b` when `a` > `b`, so that afterwards `a` <= `b`.
void OrderPair(int& a, int& b);

/// Largest integer not above `f`.
int FixedToIntFloor(TFixed16 f);
/// (f + 0xFFFF) shifted right by 16, the addition wrapping at 32 bits.
int FixedToIntCeil(TFixed16 f);
/// (f + 0x7FFF) shifted right by 16: an exact half rounds down (0x18000 gives 1).
int FixedToIntRound(TFixed16 f);
/// The 64-bit product a * b shifted right by 16, keeping the low 32 bits.
TFixed16 FixedMultiply(TFixed16 a, TFixed16 b);
/// a * 65536 / b in 64 bits, truncated toward zero. A zero `b` or a quotient outside the
/// signed 32-bit range throws std::domain_error.
TFixed16 FixedDivide(TFixed16 a, TFixed16 b);
