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

/// Entries of a plane that a coarse comparison adds up together: a chunk (the last
/// chunk of a plane may be shorter).
inline constexpr std::size_t kGridChunkBytes = 64;

/// Chunk sums of a grid of `planeBytes` bytes a plane: three planes of chunks, padded
/// with zeros to a multiple of 16.
inline std::size_t GridChunkSumCount(std::size_t planeBytes)
{
    return (3 * ((planeBytes + kGridChunkBytes - 1) / kGridChunkBytes) + 15) / 16 * 16;
}

/// `sums` := the sums of the three planes of `grid` at the entries of `inside`, chunk by
/// chunk, plane after plane, then the zeros of the padding (GridChunkSumCount in all).
void GridChunkSums(const std::uint8_t* grid, const std::uint8_t* inside, std::size_t planeBytes,
                   std::int16_t* sums);

/// `distances[i]` := the sum of |a[j] - cell[j]| over the `count` chunk sums a (a
/// multiple of 16) of picture i, for the `pictures` pictures whose sums follow one
/// another from `library`. For the chunk sums of two grids over the same mask, the
/// distance is never above their GridDifferenceTotal: within a chunk, the difference of
/// the sums is at most the sum of the differences.
void ChunkSumDistances(const std::int16_t* library, const std::int16_t* cell, std::size_t count,
                       std::size_t pictures, std::int32_t* distances);

/// The part of every library picture's grid that a query compares, packed by library
/// position, with what bounds the comparison cheaply.
struct ComparedLibrary {
    std::size_t planeBytes = 0;
    /// Three planes of planeBytes a position.
    std::vector<std::uint8_t> grids;
    /// The mask plane that every cell of the query compares by.
    std::vector<std::uint8_t> inside;
    /// GridChunkSumCount(planeBytes) chunk sums a position, at `inside`.
    std::vector<std::int16_t> chunkSums;
};
