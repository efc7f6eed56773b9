// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>

/// The draws of a seeded random test: a failure names its seed, which replays them.
using Draw = std::mt19937;

/// A whole number from `from` to `to`, both included.
inline int Pick(Draw& draw, int from, int to)
{
    return std::uniform_int_distribution<int>(from, to)(draw);
}

/// True `percent` times in a hundred.
inline bool Chance(Draw& draw, int percent)
{
    return Pick(draw, 1, 100) <= percent;
}
