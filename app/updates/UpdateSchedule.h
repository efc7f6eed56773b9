// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>

#include <string>

/// When the program looks for updates on the web: the About window's settings and the
/// date of the last check, [Extras] "Updated" of the settings file, kept as "dd-mm-yyyy"
/// whatever the locale.

/// The automatic-update settings as the About window uses them.
struct UpdateSettings {
    bool automatic = true; ///< [Settings] "AutomaticUpdate" = 1
    int interval = 0;      ///< [Settings] "UpdateInterval": 0 monthly .. 3 at start-up
};

/// The settings read from the file: `automatic` on only for 1. An interval outside
/// 0..3 turns automatic updates on with the bi-weekly interval (1).
UpdateSettings NormalizedUpdateSettings(int automatic, int interval);

/// Days between checks for the interval index `interval` (0..3): 30, 14, 7, 0. Any
/// other index gives the bi-weekly 14.
int IntervalDays(int interval);

/// `date` as "dd-mm-yyyy".
std::string UpdateDateText(const QDate& date);

/// What the update check decided.
struct UpdateDecision {
    /// The last check's date to show and keep: `lastUpdate` itself, or yesterday's date
    /// when it was empty or not a valid "dd-mm-yyyy" date (never checked).
    std::string lastUpdate;
    /// Whole days between `now` and the next due check (midnight of the last check's
    /// date plus the interval), counted without sign.
    long long daysToNext = 0;
    /// Whether to look for updates now.
    bool check = false;
};

/// The check runs when the user asked for it (`manual`), whatever the automatic-update
/// setting; and with automatic updates on, when no check is known (`lastUpdate` empty or
/// unreadable) or when `now` is later than the next due check.
UpdateDecision DecideUpdate(const std::string& lastUpdate, int intervalDays, bool automatic,
                            bool manual, const QDateTime& now);
