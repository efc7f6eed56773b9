// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// Comparing two sample grids of pixel comparison. A grid is packed as three channel
/// planes, red, green and blue, each of `planeBytes` bytes (a multiple of
/// kGridPlaneAlign), one byte per entry; a mask plane of the same length holds 0xFF for
/// the entries compared and 0 for the others, the padding included.

inline constexpr std::size_t kGridPlaneAlign = 32;

/// Bytes of one plane of a grid of `entries` entries.
inline std::size_t GridPlaneBytes(std::size_t entries)
{
    return (entries + kGridPlaneAlign - 1) / kGridPlaneAlign * kGridPlaneAlign;
}

/// Per channel, the sum and the sum of squares of the absolute differences between
/// two grids at the entries of the mask.
struct GridDifferences {
    std::int64_t sums[3] = {}, squares[3] = {};
    bool operator==(const GridDifferences&) const = default;
};

/// The ways of comparing two grids: a portable loop, and sums of absolute differences
/// on packed bytes where the processor has them. All give the same differences.
enum class GridKernel { Portable, Sse2, Avx2 };

/// The kernels this processor can run, the fastest last.
std::vector<GridKernel> AvailableGridKernels();

/// The fastest kernel of this processor.
GridKernel FastestGridKernel();

/// The differences between the grids `picture` and `cell` at the entries of `inside`.
/// `cell` must be zero outside the mask; `picture` may hold anything there. With
/// `planes` below 3 only the first planes are compared (red alone for 1), and the
/// others' differences stay 0.
GridDifferences CompareGridPlanes(GridKernel kernel, const std::uint8_t* picture,
                                  const std::uint8_t* cell, const std::uint8_t* inside,
                                  std::size_t planeBytes, int planes = 3);

/// The sum over the three channels of CompareGridPlanes' `sums` alone, at a fraction of
/// its cost: no squares.
std::int64_t GridDifferenceTotal(GridKernel kernel, const std::uint8_t* picture,
                                 const std::uint8_t* cell, const std::uint8_t* inside,
                                 std::size_t planeBytes);
