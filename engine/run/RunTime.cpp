// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/RunTime.h"

#include "NumberText.h"

#include <chrono>
#include <ctime>

std::int64_t NowMs()
{
    using namespace std::chrono;
    // The epoch of steady_clock is unspecified, so this count only means something as the
    // difference of two calls, and wall-clock changes never move it backwards.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ClockText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Room for the eight characters of "hh:mm:ss" plus the terminator.
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

std::string SecondsText(std::int64_t milliseconds)
{
    // For example, 1500 milliseconds become 1.5 seconds, written " 1.50".
    return FormatFixed(milliseconds / 1000.0, 5, 2);
}
