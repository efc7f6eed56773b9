// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/// The program's one random generator: a 32-bit linear congruential generator,
/// seed := seed * 134775813 + 1 (mod 2^32), stepped once before every draw.
///
/// There is one state for the whole process. It is not thread-safe: the engine draws
/// on the GUI thread only, and parallel work must not call these functions.

/// A whole number from 0 to n - 1: (seed * n) / 2^32 after stepping. Gives 0 when
/// n <= 0 (the generator still steps, so the sequence does not depend on n).
int Random(int n);

/// A number in [0, 1): seed / 2^32 after stepping.
double RandomReal();

/// Seeds the generator from the clock, for runs that should differ.
void Randomize();

/// Sets the state, for tests and reproducible runs.
void SetRandomSeed(std::uint32_t seed);

/// The current state: the seed the next draw will step from.
std::uint32_t RandomSeed();
