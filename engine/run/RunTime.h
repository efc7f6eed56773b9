// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

/// Milliseconds of a steady clock: step times of a run are differences of these.
std::int64_t NowMs();

/// The wall-clock time of day as "hh:mm:ss", for the run log.
std::string ClockText();

/// `milliseconds` as seconds in the run log's "%5.2f" form.
std::string SecondsText(std::int64_t milliseconds);
