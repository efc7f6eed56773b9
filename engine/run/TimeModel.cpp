// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/TimeModel.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

// Times are measured in whole milliseconds, and nothing the program does takes a
// million seconds or has a size of a million of its units (megabytes, pictures,
// megapixels): an entry beyond these is damaged, and one such entry would decide every
// fit. So is one whose time per unit no machine has: a hundred thousand units a second
// (no work of the program is that fast), or a thousand seconds a unit (a small run's
// fixed costs come to a few seconds a unit at most). Such a run alone would make
// every estimate 0 or days.
constexpr double kShortest = 0.001, kLargest = 1e6;
constexpr double kFewestSecondsPerUnit = 1e-5, kMostSecondsPerUnit = 1e3;

bool Usable(double size, double seconds)
{
    return std::isfinite(size) && std::isfinite(seconds) && size > 0 && size <= kLargest &&
           seconds >= kShortest && seconds <= kLargest &&
           seconds >= kFewestSecondsPerUnit * size && seconds <= kMostSecondsPerUnit * size;
}

} // namespace

void TimeModel::Record(double size, double seconds)
{
    if (!Usable(size, seconds))
        return;
    runs_.push_back({size, seconds});
    if (runs_.size() > kRemembered)
        runs_.erase(runs_.begin(), runs_.end() - kRemembered);
}

std::optional<double> TimeModel::Seconds(double size) const
{
    if (runs_.empty())
        return std::nullopt;
    // Weighted least squares of fixed + perUnit x size with weights 1 / seconds²: each
    // run's error counts relative to its own time, so short runs are fitted as well
    // as long ones.
    double s = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Run& run : runs_) {
        const double w = 1 / (run.seconds * run.seconds);
        s += w;
        sx += w * run.size;
        sy += w * run.seconds;
        sxx += w * run.size * run.size;
        sxy += w * run.size * run.seconds;
    }
    const double proportional = sxy / sxx; // through the origin: all time grows with size
    double fixed = 0, perUnit = proportional;
    const double spread = s * sxx - sx * sx;
    // Runs of (nearly) one size cannot tell fixed costs from growing ones.
    if (costs_ == Costs::FixedAndGrowing && spread > 1e-9 * s * sxx) {
        perUnit = (s * sxy - sx * sy) / spread;
        fixed = (sy - perUnit * sx) / s;
        if (perUnit < 0) {
            // Larger runs were not slower: noise around one time.
            perUnit = 0;
            fixed = sy / s;
        } else if (fixed < 0) {
            fixed = 0;
            perUnit = proportional;
        }
    }
    return std::max(0.0, fixed + perUnit * std::max(size, 0.0));
}

std::string TimeModel::Text() const
{
    std::string text;
    for (const Run& run : runs_) {
        if (!text.empty())
            text += ';';
        text += FormatFixed(run.size, 1, 4) + ':' + FormatFixed(run.seconds, 1, 4);
    }
    return text;
}

TimeModel TimeModel::FromText(std::string_view text, Costs costs)
{
    TimeModel model(costs);
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view entry = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const std::size_t colon = entry.find(':');
        if (colon == std::string_view::npos)
            continue;
        const auto size = DecimalIn(entry.substr(0, colon));
        const auto seconds = DecimalIn(entry.substr(colon + 1));
        if (size && seconds)
            model.Record(*size, *seconds);
    }
    return model;
}
