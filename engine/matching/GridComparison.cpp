// SPDX-License-Identifier: GPL-3.0-or-later
#include "matching/GridComparison.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Marks builds where the SSE2 and AVX2 kernels are compiled; elsewhere only the portable kernel
// exists.
#define QUORVEX_X86 1
#endif

namespace {

// The reference: each byte's difference, masked, added up with its square.
GridDifferences ComparePortable(const std::uint8_t* picture, const std::uint8_t* cell,
                                const std::uint8_t* inside, std::size_t planeBytes, int planes)
{
    GridDifferences total;
    for (int ch = 0; ch < planes; ++ch) {
        const std::uint8_t* p = picture + planeBytes * std::size_t(ch);
        const std::uint8_t* q = cell + planeBytes * std::size_t(ch);
        std::uint32_t sum = 0, squares = 0;
        for (std::size_t j = 0; j < planeBytes; ++j) {
            // Taking the larger minus the smaller keeps the byte difference unsigned, with no
            // wrap.
            const std::uint8_t high = std::max(p[j], q[j]), low = std::min(p[j], q[j]);
            // The mask byte is ANDed into the difference, so a 0 mask byte drops that position.
            const std::uint32_t d = std::uint8_t(high - low) & inside[j];
            sum += d;
            squares += d * d;
        }
        total.sums[ch] = sum;
        total.squares[ch] = squares;
    }
    return total;
}

#ifdef QUORVEX_X86
// A grid has at most 48 x 48 entries, so no 32-bit lane of the squares can pass
// 2304 x 2 x 255², far below 2³¹. The picture's bytes outside the mask are cleared
// first, so that they meet the cell's zeros there and add nothing.
__attribute__((target("sse2"))) GridDifferences CompareSse2(const std::uint8_t* picture,
                                                            const std::uint8_t* cell,
                                                            const std::uint8_t* inside,
                                                            std::size_t planeBytes, int planes)
{
    GridDifferences total;
    const __m128i zero = _mm_setzero_si128();
    for (int ch = 0; ch < planes; ++ch) {
        const std::uint8_t* p = picture + planeBytes * std::size_t(ch);
        const std::uint8_t* q = cell + planeBytes * std::size_t(ch);
        __m128i sums = zero, squares = zero;
        // The SIMD kernels mask only the picture's bytes. They match the portable result where the
        // mask bytes are 0 or 0xFF and the cell's bytes are zero wherever the mask is 0.
        for (std::size_t j = 0; j < planeBytes; j += 16) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inside + j));
            const __m128i a =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j)), m);
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + j));
            // _mm_sad_epu8 adds the absolute differences of each group of 8 bytes into one 64-bit
            // half.
            sums = _mm_add_epi64(sums, _mm_sad_epu8(a, b));
            // Saturating subtraction both ways leaves 0 on one side, so the OR of the two results
            // is |a - b| per byte.
            const __m128i d = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
            // The differences are widened to 16 bits so that _mm_madd_epi16 can square them and
            // add neighbouring pairs into 32-bit lanes.
            const __m128i low = _mm_unpacklo_epi8(d, zero), high = _mm_unpackhi_epi8(d, zero);
            squares = _mm_add_epi32(
                squares, _mm_add_epi32(_mm_madd_epi16(low, low), _mm_madd_epi16(high, high)));
        }
        // The lanes are stored and added up, giving the plane's totals in 64 bits.
        alignas(16) std::int64_t s[2];
        alignas(16) std::int32_t sq[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(s), sums);
        _mm_store_si128(reinterpret_cast<__m128i*>(sq), squares);
        total.sums[ch] = s[0] + s[1];
        total.squares[ch] = std::int64_t{sq[0]} + sq[1] + sq[2] + sq[3];
    }
    return total;
}

__attribute__((target("avx2"))) GridDifferences CompareAvx2(const std::uint8_t* picture,
                                                            const std::uint8_t* cell,
                                                            const std::uint8_t* inside,
                                                            std::size_t planeBytes, int planes)
{
    GridDifferences total;
    const __m256i zero = _mm256_setzero_si256();
    for (int ch = 0; ch < planes; ++ch) {
        const std::uint8_t* p = picture + planeBytes * std::size_t(ch);
        const std::uint8_t* q = cell + planeBytes * std::size_t(ch);
        __m256i sums = zero, squares = zero;
        for (std::size_t j = 0; j < planeBytes; j += 32) {
            const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inside + j));
            const __m256i a =
                _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j)), m);
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + j));
            // The AVX2 _mm256_sad_epu8 yields four 64-bit partial sums, one per 8 bytes of each
            // group of 32.
            sums = _mm256_add_epi64(sums, _mm256_sad_epu8(a, b));
            const __m256i d = _mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a));
            // The AVX2 unpacks interleave within each 128-bit half, so the bytes end up in a
            // different lane order; only the lane total is used, so the order does not change it.
            const __m256i low = _mm256_unpacklo_epi8(d, zero);
            const __m256i high = _mm256_unpackhi_epi8(d, zero);
            squares = _mm256_add_epi32(squares, _mm256_add_epi32(_mm256_madd_epi16(low, low),
                                                                 _mm256_madd_epi16(high, high)));
        }
        alignas(32) std::int64_t s[4];
        alignas(32) std::int32_t sq[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(s), sums);
        _mm256_store_si256(reinterpret_cast<__m256i*>(sq), squares);
        total.sums[ch] = s[0] + s[1] + s[2] + s[3];
        std::int64_t squareSum = 0;
        for (const std::int32_t lane : sq)
            squareSum += lane;
        total.squares[ch] = squareSum;
    }
    return total;
}

// The sums alone, over the three planes at once: they lie one after another.
__attribute__((target("sse2"))) std::int64_t TotalSse2(const std::uint8_t* picture,
                                                       const std::uint8_t* cell,
                                                       const std::uint8_t* inside,
                                                       std::size_t planeBytes)
{
    __m128i sums = _mm_setzero_si128();
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint8_t* p = picture + planeBytes * std::size_t(ch);
        const std::uint8_t* q = cell + planeBytes * std::size_t(ch);
        for (std::size_t j = 0; j < planeBytes; j += 16) {
            const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(inside + j));
            const __m128i a =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j)), m);
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + j));
            sums = _mm_add_epi64(sums, _mm_sad_epu8(a, b));
        }
    }
    alignas(16) std::int64_t s[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), sums);
    return s[0] + s[1];
}

__attribute__((target("avx2"))) std::int64_t TotalAvx2(const std::uint8_t* picture,
                                                       const std::uint8_t* cell,
                                                       const std::uint8_t* inside,
                                                       std::size_t planeBytes)
{
    __m256i sums = _mm256_setzero_si256();
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint8_t* p = picture + planeBytes * std::size_t(ch);
        const std::uint8_t* q = cell + planeBytes * std::size_t(ch);
        for (std::size_t j = 0; j < planeBytes; j += 32) {
            const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inside + j));
            const __m256i a =
                _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j)), m);
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + j));
            sums = _mm256_add_epi64(sums, _mm256_sad_epu8(a, b));
        }
    }
    alignas(32) std::int64_t s[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), sums);
    return s[0] + s[1] + s[2] + s[3];
}
#endif

} // namespace

std::vector<GridKernel> AvailableGridKernels()
{
    // Portable comes first and wider kernels follow, so the last entry is the widest one the
    // processor supports.
    std::vector<GridKernel> kernels{GridKernel::Portable};
#ifdef QUORVEX_X86
    // The processor is checked at run time, so one binary picks a kernel per machine.
    if (__builtin_cpu_supports("sse2"))
        kernels.push_back(GridKernel::Sse2);
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(GridKernel::Avx2);
#endif
    return kernels;
}

GridKernel FastestGridKernel()
{
    // The static is set once on the first call, and later calls reuse it.
    static const GridKernel fastest = AvailableGridKernels().back();
    return fastest;
}

GridDifferences CompareGridPlanes(GridKernel kernel, const std::uint8_t* picture,
                                  const std::uint8_t* cell, const std::uint8_t* inside,
                                  std::size_t planeBytes, int planes)
{
    // A planes value outside 0..3 is clamped, so at most three planes are read.
    planes = std::clamp(planes, 0, 3);
    switch (kernel) {
#ifdef QUORVEX_X86
    case GridKernel::Sse2:
        return CompareSse2(picture, cell, inside, planeBytes, planes);
    case GridKernel::Avx2:
        return CompareAvx2(picture, cell, inside, planeBytes, planes);
#endif
    // The default also takes any SIMD kernel on builds without the x86 kernels.
    default:
        return ComparePortable(picture, cell, inside, planeBytes, planes);
    }
}

std::int64_t GridDifferenceTotal(GridKernel kernel, const std::uint8_t* picture,
                                 const std::uint8_t* cell, const std::uint8_t* inside,
                                 std::size_t planeBytes)
{
    switch (kernel) {
#ifdef QUORVEX_X86
    case GridKernel::Sse2:
        return TotalSse2(picture, cell, inside, planeBytes);
    case GridKernel::Avx2:
        return TotalAvx2(picture, cell, inside, planeBytes);
#endif
    default: {
        // The portable path computes the squares as well and discards them.
        const GridDifferences d = ComparePortable(picture, cell, inside, planeBytes, 3);
        return d.sums[0] + d.sums[1] + d.sums[2];
    }
    }
}

// Writes the masked byte sums of each chunk of kGridChunkBytes, plane after plane, into `sums`;
// when the plane size is not a multiple of the chunk size, each plane ends in a shorter chunk.
void GridChunkSums(const std::uint8_t* grid, const std::uint8_t* inside, std::size_t planeBytes,
                   std::int16_t* sums)
{
    std::size_t k = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const std::uint8_t* plane = grid + planeBytes * std::size_t(ch);
        for (std::size_t from = 0; from < planeBytes; from += kGridChunkBytes) {
            int sum = 0;
            for (std::size_t j = from; j < std::min(from + kGridChunkBytes, planeBytes); ++j)
                sum += plane[j] & inside[j];
            sums[k++] = std::int16_t(sum);
        }
    }
    // The slots after the last chunk, up to GridChunkSumCount, are zeroed, so two grids of the
    // same plane size compare over a fixed count.
    std::fill(sums + k, sums + GridChunkSumCount(planeBytes), std::int16_t{0});
}

// A chunk sum is at most 64 x 255, so the differences fit 16 bits and the inner loop
// vectorises in the widest form the processor has.
__attribute__((target_clones("avx2", "default"))) void
ChunkSumDistances(const std::int16_t* library, const std::int16_t* cell, std::size_t count,
                  std::size_t pictures, std::int32_t* distances)
{
    // Each picture's `count` chunk sums lie one after another in `library`; its distance is the
    // sum of absolute differences from the cell's sums.
    for (std::size_t i = 0; i < pictures; ++i) {
        const std::int16_t* sums = library + count * i;
        std::int32_t total = 0;
        for (std::size_t j = 0; j < count; ++j)
            total += std::abs(std::int16_t(sums[j] - cell[j]));
        distances[i] = total;
    }
}
