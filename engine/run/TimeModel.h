// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How long a kind of work takes, learned from how long it took before: seconds =
/// fixed + perUnit x size, fitted to the last `kRemembered` recorded runs with each run
/// weighed by its relative error. A small run, mostly fixed costs, thus does not scale
/// up to a large one as if all of its time grew with the size, and one noisy run does
/// not replace what the others taught. Work that is the same for every unit (a pass
/// over every pixel) has no fixed costs: seconds = perUnit x size, so that the noise of
/// two runs of different sizes does not pass for a fixed cost.
class TimeModel {
  public:
    static constexpr std::size_t kRemembered = 8;
    /// Which costs the work has.
    enum class Costs {
        FixedAndGrowing, ///< fixed + perUnit x size
        Growing,         ///< perUnit x size
    };
    explicit TimeModel(Costs costs = Costs::FixedAndGrowing) : costs_(costs) {}

    /// Remembers a run of `size` (any positive unit) that took `seconds`; the oldest
    /// run is forgotten past `kRemembered`. A size or time that no run can have (not
    /// finite, not positive, a size above a million, a time under a millisecond or
    /// above a million seconds, under 10 microseconds or above 1000 seconds per unit of
    /// size) teaches nothing and is ignored.
    void Record(double size, double seconds);
    /// The seconds a run of `size` is expected to take, never negative; nullopt while
    /// no run has been recorded.
    std::optional<double> Seconds(double size) const;

    /// The recorded runs as "size:seconds" pairs joined by ";", with decimal points,
    /// for the settings file; the oldest first.
    std::string Text() const;
    /// The runs of a `Text()`; malformed entries and those `Record` ignores are skipped
    /// and only the last `kRemembered` kept, so a damaged settings value only forgets
    /// runs.
    static TimeModel FromText(std::string_view text, Costs costs = Costs::FixedAndGrowing);

  private:
    struct Run {
        double size = 0, seconds = 0;
    };
    Costs costs_;
    std::vector<Run> runs_;
};
