// SPDX-License-Identifier: GPL-3.0-or-later
#include "updates/UpdateSchedule.h"
#include "dialogs/VersionText.h"

#include <gtest/gtest.h>

// DecideUpdate takes the last date as dd-MM-yyyy, the interval in days, the automatic and manual
// flags, and now. In the expected values, a check not yet due gives the interval less the elapsed
// days less one (monthly: 30 − 7 − 1 = 22), and a due one gives the days past the interval
// (bi-weekly: 36 − 14 = 22). A missing or unreadable date becomes yesterday, and a far-future date
// is kept and never due.
TEST(UpdateSchedule, DecidesWhenToCheck)
{
    // Every "now" is 10:00 local time; yesterday of 07-03-2008 is 06-03-2008.
    const QDateTime march7(QDate(2008, 3, 7), QTime(10, 0));
    const QDateTime march8(QDate(2008, 3, 8), QTime(10, 0));
    const struct {
        const char* name;
        std::string last;
        int days;
        bool automatic, manual;
        QDateTime now;
        std::string wantLast;
        long long wantDays;
        bool wantCheck;
    } cases[] = {
        {"weekly, due on the day", "01-03-2008", 7, true, false, march8, "01-03-2008", 0, true},
        {"weekly, less than a day early", "01-03-2008", 7, true, false, march7, "01-03-2008", 0,
         false},
        {"monthly, not due", "01-03-2008", 30, true, false, march8, "01-03-2008", 22, false},
        {"bi-weekly, overdue", "01-02-2008", 14, true, false, march8, "01-02-2008", 22, true},
        {"at start-up, checked today", "08-03-2008", 0, true, false, march8, "08-03-2008", 0, true},
        {"weekly, checked today", "08-03-2008", 7, true, false, march8, "08-03-2008", 6, false},
        {"automatic off, overdue", "01-01-2008", 7, false, false, march8, "01-01-2008", 60, false},
        {"automatic off, asked for", "01-03-2008", 7, false, true, march7, "01-03-2008", 0, true},
        {"asked for, not due", "07-03-2008", 30, true, true, march7, "07-03-2008", 29, true},
        // No date known: a check is due whatever the interval.
        {"never checked, monthly", "", 30, true, false, march7, "06-03-2008", 28, true},
        {"never checked, bi-weekly", "", 14, true, false, march7, "06-03-2008", 12, true},
        {"never checked, weekly", "", 7, true, false, march7, "06-03-2008", 5, true},
        {"never checked, at start-up", "", 0, true, false, march7, "06-03-2008", 1, true},
        {"never checked, automatic off", "", 30, false, false, march7, "06-03-2008", 28, false},
        {"unreadable date, weekly", "31-02-2008", 7, true, false, march7, "06-03-2008", 5, true},
        {"unreadable text, at start-up", "yesterday", 0, true, false, march7, "06-03-2008", 1,
         true},
        {"date in another form", "2008-03-01", 7, true, false, march7, "06-03-2008", 5, true},
        {"far future date", "01-01-9999", 30, true, false, march7, "01-01-9999", 2918616, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateDecision d = DecideUpdate(c.last, c.days, c.automatic, c.manual, c.now);
        EXPECT_EQ(d.lastUpdate, c.wantLast);
        EXPECT_EQ(d.daysToNext, c.wantDays);
        EXPECT_EQ(d.check, c.wantCheck);
    }
}

// NormalizedUpdateSettings keeps intervals 0 to 3, and IntervalDays maps them to 30, 14, 7 and 0
// days. An out-of-range interval (4 or −1) resets to interval 1 with automatic on, and an
// automatic value of 2 counts as off.
TEST(UpdateSchedule, IntervalsAndTheirFallback)
{
    const struct {
        int automatic, interval;
        bool wantAutomatic;
        int wantInterval, wantDays;
    } cases[] = {
        {1, 0, true, 0, 30}, {1, 1, true, 1, 14}, {0, 2, false, 2, 7},  {1, 3, true, 3, 0},
        {2, 2, false, 2, 7}, {0, 4, true, 1, 14}, {0, -1, true, 1, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.automatic << ", " << c.interval);
        const UpdateSettings s = NormalizedUpdateSettings(c.automatic, c.interval);
        EXPECT_EQ(s.automatic, c.wantAutomatic);
        EXPECT_EQ(s.interval, c.wantInterval);
        EXPECT_EQ(IntervalDays(s.interval), c.wantDays);
    }
}

TEST(ShortVersion, TakesOneCharacterPerLeadingPartAndTheBuild)
{
    const struct {
        const char* fileVersion;
        std::optional<std::string> want;
    } cases[] = {
        {"6.0.0.12", "6.0.12"},     {"6.1.0.103", "6.1.103"}, {"10.2.0.7", "1.2.7"},
        {"6.0.0.12345", "6.0.123"}, {"6.0.0.", "6.0."},       {"6.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileVersion);
        EXPECT_EQ(ShortVersion(c.fileVersion), c.want);
    }
}
