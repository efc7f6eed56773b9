// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

/// Services of the system and the processor for the raster library: a microsecond timer,
/// the test of the processor's instruction-set extensions that picks the plain or the
/// processor-specific form of each pixel routine at start-up, and the "themes active" flag
/// of the self-drawn controls.

/// Measures elapsed time on the steady clock; the counts are in clock ticks.
class TPerfTimer {
  public:
    /// Takes the current count as the start.
    void Start();
    /// Microseconds since the last `Start` (since a start count of 0 when there was none),
    /// rounded half to even. Can be called repeatedly after one `Start`.
    std::int64_t ReadMicroseconds();

  private:
    std::int64_t frequency_ = 0;
    std::int64_t startCount_ = 0;
    std::int64_t stopCount_ = 0;
};

/// The timer that lives for the program's lifetime.
TPerfTimer& GlobalPerfTimer();

/// Milliseconds on the steady clock, wrapping at 32 bits.
std::uint32_t ReadTickCount();

enum TCpuFeature { cfMMX, cfExtMMX, cfSSE, cfSSE2, cf3DNow, cf3DNowExt };

/// What the processor-identification instruction reported, as far as the feature test
/// needs it.
struct TCpuidReport {
    bool hasCpuid = false;              ///< false: no identification at all
    std::uint32_t leaf1Eax = 0;         ///< family in bits 8-11
    std::uint32_t leaf1Edx = 0;         ///< standard feature bits
    std::uint32_t maxExtendedLeaf = 0;  ///< EAX of leaf 0x80000000
    std::uint32_t extendedLeaf1Edx = 0; ///< EDX of leaf 0x80000001
};

/// The report of this processor, read once; on processors other than x86-64 it has no
/// identification and so no feature.
const TCpuidReport& ThisCpuReport();

/// Whether `report` announces `feature`: never without identification or below family 5;
/// `cfExtMMX` from the SSE bit of leaf 1 or else bit 22 of the extended leaf;
/// `cf3DNow`/`cf3DNowExt` from the extended leaf when it exists; the rest from leaf 1.
bool ReportHasCpuFeature(const TCpuidReport& report, TCpuFeature feature);

/// Whether this processor has `feature`.
bool HasCpuFeature(TCpuFeature feature);
bool CpuHasMMX();
bool CpuHasExtMMX();
bool CpuHas3DNow();

/// True while the platform style draws themed controls. False until the widget library,
/// which can see the application style, sets it (at start-up and whenever the style or
/// palette changes); this library itself never links QtWidgets.
bool ThemesActive();
void SetThemesActive(bool active);
