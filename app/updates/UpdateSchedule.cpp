// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/UpdateSchedule.h"

#include <QString>

#include <array>
#include <cstdlib>

namespace {

// Indexed by the interval setting: 0 monthly, 1 bi-weekly, 2 weekly, 3 at every start-up (0 days).
constexpr std::array<int, 4> kIntervalDays{30, 14, 7, 0};
constexpr int kBiWeekly = 1;
constexpr const char* kDateFormat = "dd-MM-yyyy";

QDate ParsedUpdateDate(const std::string& text)
{
    return QDate::fromString(QString::fromStdString(text), kDateFormat);
}

} // namespace

UpdateSettings NormalizedUpdateSettings(int automatic, int interval)
{
    // For an out-of-range interval such as 7 or -1, automatic updates are switched on whatever the
    // file said.
    if (interval < 0 || interval >= int(kIntervalDays.size()))
        return {true, kBiWeekly};
    return {automatic == 1, interval};
}

int IntervalDays(int interval)
{
    if (interval < 0 || interval >= int(kIntervalDays.size()))
        interval = kBiWeekly;
    return kIntervalDays[std::size_t(interval)];
}

std::string UpdateDateText(const QDate& date)
{
    return date.toString(kDateFormat).toStdString();
}

UpdateDecision DecideUpdate(const std::string& lastUpdate, int intervalDays, bool automatic,
                            bool manual, const QDateTime& now)
{
    UpdateDecision decision;
    QDate last = ParsedUpdateDate(lastUpdate);
    // A date that does not read is taken as no date at all: never checked, so a check
    // is due; the dates shown count from yesterday.
    const bool neverChecked = !last.isValid();
    if (neverChecked)
        last = now.date().addDays(-1);
    decision.lastUpdate = UpdateDateText(last);
    const QDateTime next(last.addDays(intervalDays), QTime(0, 0));
    constexpr long long kSecondsPerDay = 24 * 60 * 60;
    // Integer division drops part days. A check 10 days ago on a 7-day interval is 3 days past
    // due, and it shows as 3 because the sign is dropped.
    decision.daysToNext = std::llabs(now.secsTo(next)) / kSecondsPerDay;
    // With an interval of 0, the next check falls at midnight of the last check's day, so any
    // later moment is past it and a check is due.
    decision.check = manual || (automatic && (neverChecked || now > next));
    return decision;
}
