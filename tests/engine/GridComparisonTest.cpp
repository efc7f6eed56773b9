// SPDX-License-Identifier: GPL-3.0-or-later
#include "matching/GridComparison.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Picture and cell hold three planes of planeBytes each, and the mask holds one. Mask bytes past
// the entry count stay 0, so any padding that GridPlaneBytes adds counts as outside.
struct Grids {
    std::size_t planeBytes;
    std::vector<std::uint8_t> picture, cell, inside;
};

// Random grids of `entries` entries whose mask holds about `insideShare` of them; the
// cell is cleared outside the mask, the picture is not.
Grids RandomGrids(std::size_t entries, double insideShare, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::bernoulli_distribution in(insideShare);
    Grids g{GridPlaneBytes(entries), {}, {}, {}};
    g.picture.resize(3 * g.planeBytes);
    g.cell.resize(3 * g.planeBytes);
    g.inside.resize(g.planeBytes);
    // Only the first `entries` mask bytes are drawn. The rest of planeBytes keeps its 0 from
    // resize.
    for (std::size_t j = 0; j < entries; ++j)
        g.inside[j] = in(random) ? 0xFF : 0;
    for (std::size_t ch = 0; ch < 3; ++ch)
        for (std::size_t j = 0; j < g.planeBytes; ++j) {
            g.picture[ch * g.planeBytes + j] = std::uint8_t(byte(random));
            // The AND zeroes cell bytes where the mask is 0, while picture bytes there stay
            // random. A kernel that read outside the mask would then differ from the Portable one.
            g.cell[ch * g.planeBytes + j] = std::uint8_t(byte(random)) & g.inside[j];
        }
    return g;
}

} // namespace

// Each kernel AvailableGridKernels reports must match GridKernel::Portable exactly. The counts 1,
// 17 and 33 leave entries just past multiples of 16, and a share of 0.0 leaves the mask empty.
TEST(GridComparison, EveryKernelGivesThePortableDifferences)
{
    const struct {
        std::size_t entries;
        double insideShare;
    } cases[] = {
        {1, 1.0}, {16, 1.0}, {17, 0.5}, {33, 0.9}, {256, 0.7}, {2304, 1.0}, {2304, 0.0},
    };
    for (const GridKernel kernel : AvailableGridKernels()) {
        for (const auto& c : cases) {
            SCOPED_TRACE("kernel " + std::to_string(int(kernel)) + ", " +
                         std::to_string(c.entries) + " entries");
            // Seeding with the entry count gives every kernel the same grids for a case.
            const Grids g = RandomGrids(c.entries, c.insideShare, unsigned(c.entries));
            EXPECT_EQ(CompareGridPlanes(kernel, g.picture.data(), g.cell.data(), g.inside.data(),
                                        g.planeBytes),
                      CompareGridPlanes(GridKernel::Portable, g.picture.data(), g.cell.data(),
                                        g.inside.data(), g.planeBytes));
        }
    }
}

TEST(GridComparison, EveryKernelTotalsThePortableSumsAndComparesRedAlone)
{
    const struct {
        std::size_t entries;
        double insideShare;
    } cases[] = {
        {1, 1.0}, {17, 0.5}, {33, 0.9}, {256, 0.7}, {2304, 1.0}, {2304, 0.0},
    };
    for (const GridKernel kernel : AvailableGridKernels()) {
        for (const auto& c : cases) {
            SCOPED_TRACE("kernel " + std::to_string(int(kernel)) + ", " +
                         std::to_string(c.entries) + " entries");
            // The seed is shifted by one, so these grids differ from those of the test above.
            const Grids g = RandomGrids(c.entries, c.insideShare, unsigned(c.entries) + 1);
            const GridDifferences d =
                CompareGridPlanes(GridKernel::Portable, g.picture.data(), g.cell.data(),
                                  g.inside.data(), g.planeBytes);
            // The single total must equal the Portable per-plane sums added together.
            EXPECT_EQ(GridDifferenceTotal(kernel, g.picture.data(), g.cell.data(), g.inside.data(),
                                          g.planeBytes),
                      d.sums[0] + d.sums[1] + d.sums[2]);
            // The red plane alone: its differences, and none of the others'.
            GridDifferences red;
            red.sums[0] = d.sums[0];
            red.squares[0] = d.squares[0];
            // Passing 1 compares the red plane only. The other planes of `red` stay
            // default-constructed, so any value a kernel writes for green or blue fails the match.
            EXPECT_EQ(CompareGridPlanes(kernel, g.picture.data(), g.cell.data(), g.inside.data(),
                                        g.planeBytes, 1),
                      red);
        }
    }
}

// Every masked entry differs by 255. With 2304 entries, each plane sums to 587,520 and its squares
// to 149,817,600, beyond 16 or 24 bits. The total over three planes is 1,762,560.
TEST(GridComparison, TheLargestGridOfExtremesNeitherOverflowsNorLosesAnEntry)
{
    // White against black over 48 x 48 entries: every difference is 255.
    const std::size_t entries = 48 * 48, planeBytes = GridPlaneBytes(entries);
    std::vector<std::uint8_t> picture(3 * planeBytes, 255), cell(3 * planeBytes, 0),
        inside(planeBytes, 0);
    // Only the real entries are marked inside; the padding stays 0.
    std::fill_n(inside.begin(), entries, std::uint8_t{0xFF});
    GridDifferences want;
    for (int ch = 0; ch < 3; ++ch) {
        want.sums[ch] = 255 * std::int64_t(entries);
        want.squares[ch] = 255 * 255 * std::int64_t(entries);
    }
    for (const GridKernel kernel : AvailableGridKernels()) {
        SCOPED_TRACE(int(kernel));
        EXPECT_EQ(CompareGridPlanes(kernel, picture.data(), cell.data(), inside.data(), planeBytes),
                  want);
        EXPECT_EQ(
            GridDifferenceTotal(kernel, picture.data(), cell.data(), inside.data(), planeBytes),
            3 * 255 * std::int64_t(entries));
    }
}
