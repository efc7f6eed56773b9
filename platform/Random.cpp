// SPDX-License-Identifier: GPL-3.0-or-later
#include "Random.h"

#include <chrono>

namespace {

std::uint32_t state = 0;

std::uint32_t Step()
{
    state = state * 134775813u + 1u; // unsigned arithmetic wraps mod 2^32
    return state;
}

} // namespace

int Random(int n)
{
    const std::uint64_t seed = Step();
    if (n <= 0)
        return 0;
    return int((seed * std::uint32_t(n)) >> 32);
}

double RandomReal()
{
    return Step() / 4294967296.0;
}

void Randomize()
{
    // Fold the high half of the nanosecond count into the low half, so that two
    // seeds taken close together (or far apart) still differ.
    const auto ticks = std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    state = std::uint32_t(ticks ^ (ticks >> 32));
}

void SetRandomSeed(std::uint32_t seed)
{
    state = seed;
}

std::uint32_t RandomSeed()
{
    return state;
}
