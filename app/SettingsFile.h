// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ControlAccess.h"
#include "SwatchColours.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

class Engine;

/// The options of the settings file's [Settings] section, the result folder, the logo
/// and the text printed under results, kept in step with the main window's controls.
///
/// The file is `Engine::SettingsFile`. Booleans are stored as 1 and 0, numbers as
/// decimal text. Messages go to the engine's host as warnings.

/// What the settings routines work on; the main window owns all of it.
struct SettingsWindow {
    /// Settings file path, `SettingsLoading`, `SplitLimitMegabytes`, the learned speed
    /// factors and the host for messages, the preview frame "pwin" and enabling.
    Engine& engine;
    ControlAccess& controls;
    /// `BarColorIndex` and `PreviewColorIndex`, 1..10 (see SwatchColours.h).
    std::uint8_t& BarColorIndex;
    std::uint8_t& PreviewColorIndex;
    /// `ShowRAM`: refreshes the memory display and, unless the manual split limit is
    /// on, the split limit. May be empty.
    std::function<void()> showRam;
    /// Set once the user was told that the file cannot be written: a read-only file
    /// is not reported again at every change.
    bool writeFailureTold = false;
};

/// The controls whose change handler is `SaveSettings`: check boxes, the radio group
/// and ComboBox12 on click, the edit boxes on change. CheckBox4 (it follows
/// "AlwaysBlend") and Edit10..Edit12 (kept in presets) have no key of their own; their
/// change still saves every key. "Autosave" (CheckBox27) and the sub-cell file name
/// prefix (CheckBox18, Edit5) are kept here too, so that they survive a restart.
inline constexpr std::array<std::string_view, 36> kSettingsControls{
    "CheckBox2",  "CheckBox3",  "CheckBox4",  "CheckBox5",  "CheckBox6",   "CheckBox7",
    "CheckBox8",  "CheckBox9",  "CheckBox13", "CheckBox14", "CheckBox16",  "CheckBox18",
    "CheckBox20", "CheckBox21", "CheckBox23", "CheckBox24", "CheckBox26",  "CheckBox27",
    "CheckBox28", "CheckBox32", "CheckBox38", "CheckBox39", "CheckBox40", "RadioGroup1", "ComboBox12",
    "Edit2",      "Edit3",      "Edit4",      "Edit5",      "Edit6",       "Edit7",
    "Edit8",      "Edit9",      "Edit10",     "Edit11",     "Edit12",
};

/// The change handler of `kSettingsControls` (and of the bar colour swatches): does
/// nothing while `SettingsLoading` is set; else writes every key from the controls
/// (`WriteSettingsFile`) and applies what takes effect at once: "pwin" visible iff
/// CheckBox26, the result folder of the engine from Edit2, the manual split limit when
/// CheckBox28 is checked, GaugeBar20, Label137 and Label138 enabled iff CheckBox38,
/// then `showRam`. With no folder in Edit4 (no logo) the file's logo folder is kept. `sender` names the
/// control that changed; every key is written whichever it is.
///
/// - Edit8, Edit6 or Edit7 not holding an integer: the message "'<text>' is not a
///   valid integer value" and nothing is written or applied. Edit9 falls back to 45.
/// - A key whose value in the file is already the same is not written again.
/// - A write that fails: "Unable to write to <file>" (only the first time for the
///   window), nothing further is written, the settings still take effect in the window.
void SaveSettings(SettingsWindow& window, std::string_view sender);

/// `ReadSettingsFile`, at start-up: every [Settings] key of `SaveSettings` into its
/// control or global, the bar colour into "Gauge" and Label83, [Directories]
/// "Result Path" into Edit2 and [Extras] "Mosaic Text" into Edit3 (when present). Runs with `SettingsLoading`
/// set, so the handlers that setting the controls runs save nothing. A missing key,
/// or one that holds no integer or a value out of its range, leaves its control as
/// it was; a colour index outside 1..10 reads as the start colour. Without "ManualSplitSize" the
/// file gets "ManualSplit" = 0 and "ManualSplitSize" = 45, Edit9 shows 45 and, when CheckBox28 was
/// checked, the split limit is 45.
void ReadSettingsFile(SettingsWindow& window);
