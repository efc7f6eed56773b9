// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterSystem.h"

#include <atomic>
#include <chrono>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

// Raw tick count of the steady clock, in units of its period; only the difference between two
// counts has a meaning.
std::int64_t SteadyCount()
{
    return std::chrono::steady_clock::now().time_since_epoch().count();
}

// Ticks per second of the steady clock, taken from its period ratio; with a nanosecond period this
// is 1000000000.
constexpr std::int64_t kSteadyFrequency =
    std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;

TCpuidReport ReadCpuid()
{
    TCpuidReport report;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid returns 0 when leaf 1 is past the highest supported leaf; the report then keeps
    // hasCpuid false, and every feature test fails.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return report;
    report.hasCpuid = true;
    report.leaf1Eax = eax;
    report.leaf1Edx = edx;
    // This is the highest extended leaf. Only a value above 0x80000000 means leaf 0x80000001 can
    // be read, and ReportHasCpuFeature guards with the same test.
    report.maxExtendedLeaf = __get_cpuid_max(0x80000000u, nullptr);
    if (report.maxExtendedLeaf > 0x80000000u && __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
        report.extendedLeaf1Edx = edx;
#endif
    return report;
}

// These are bit masks within an EDX word. cfExtMMX, cf3DNow and cf3DNowExt are tested against
// extended leaf 0x80000001; the others are tested against leaf 1.
std::uint32_t FeatureMask(TCpuFeature feature)
{
    switch (feature) {
    case cfMMX:
        return 0x800000;
    case cfExtMMX:
        return 0x400000;
    case cfSSE:
        return 0x2000000;
    case cfSSE2:
        return 0x4000000;
    case cf3DNow:
        return 0x80000000;
    case cf3DNowExt:
        return 0x40000000;
    }
    return 0;
}

std::atomic<bool> themesActive{false};

} // namespace

void TPerfTimer::Start()
{
    startCount_ = SteadyCount();
}

std::int64_t TPerfTimer::ReadMicroseconds()
{
    stopCount_ = SteadyCount();
    frequency_ = kSteadyFrequency;
    // In long double: the nanosecond counts times 10^6 would overflow 64-bit integers.
    const long double microseconds =
        static_cast<long double>(stopCount_ - startCount_) * 1000000 / frequency_;
    // llrint rounds by the current rounding mode, which is round-to-nearest-even by default.
    return std::llrint(microseconds);
}

TPerfTimer& GlobalPerfTimer()
{
    static TPerfTimer timer;
    return timer;
}

std::uint32_t ReadTickCount()
{
    using namespace std::chrono;
    // The conversion to 32 bits keeps the count modulo 2^32, so the value wraps about every 49.7
    // days.
    return std::uint32_t(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

const TCpuidReport& ThisCpuReport()
{
    // A function-local static is initialised once, on the first call, and that initialisation is
    // thread-safe; later calls return the same report.
    static const TCpuidReport report = ReadCpuid();
    return report;
}

bool ReportHasCpuFeature(const TCpuidReport& report, TCpuFeature feature)
{
    // The family is in bits 8-11 of leaf 1 EAX. For example, EAX 0x0F4A gives family 15 and
    // passes, while 0x0480 gives family 4 and fails.
    if (!report.hasCpuid || ((report.leaf1Eax >> 8) & 0xF) < 5)
        return false;
    const bool hasExtendedLeaves = report.maxExtendedLeaf > 0x80000000u;
    switch (feature) {
    // The SSE bit of leaf 1 is enough for extended MMX; the extended leaf is consulted only when
    // that bit is clear.
    case cfExtMMX:
        if (report.leaf1Edx & FeatureMask(cfSSE))
            return true;
        return hasExtendedLeaves && (report.extendedLeaf1Edx & FeatureMask(cfExtMMX));
    case cf3DNow:
    case cf3DNowExt:
        return hasExtendedLeaves && (report.extendedLeaf1Edx & FeatureMask(feature));
    default:
        return (report.leaf1Edx & FeatureMask(feature)) != 0;
    }
}

bool HasCpuFeature(TCpuFeature feature)
{
    return ReportHasCpuFeature(ThisCpuReport(), feature);
}
bool CpuHasMMX()
{
    return HasCpuFeature(cfMMX);
}
bool CpuHasExtMMX()
{
    return HasCpuFeature(cfExtMMX);
}
bool CpuHas3DNow()
{
    return HasCpuFeature(cf3DNow);
}

bool ThemesActive()
{
    // The flag is atomic, so a setter and readers on different threads do not race.
    return themesActive.load();
}
void SetThemesActive(bool active)
{
    themesActive.store(active);
}
