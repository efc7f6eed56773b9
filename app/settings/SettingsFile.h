// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/ControlAccess.h"
#include "mainwindow/SwatchColours.h"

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
    /// factors and the host for messages, the preview frame `PreviewFrame` and enabling.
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
/// and `EditWindowSize` on click, the edit boxes on change. `Blend` (it follows
/// `AlwaysBlend`) and `RotateFrom`, `RotateTo` and `MaskMinimumSize` (kept in presets)
/// have no key of their own; their change still saves every key. `Autosave` and the
/// sub-cell file name prefix (`SubCellPrefixOn`, `SubCellPrefix`) are kept here too, so
/// that they survive a restart.
inline constexpr std::array<Control, 37> kSettingsControls{
    Control::ResizeLibrary,
    Control::AutoCharacterize,
    Control::Blend,
    Control::AddSourceToHistory,
    Control::LimitHistory,
    Control::DifferentSaveLocation,
    Control::PrintTextOn,
    Control::PrintLogoOn,
    Control::ShowGrid,
    Control::AlwaysBlend,
    Control::DeleteTemporaryCells,
    Control::SubCellPrefixOn,
    Control::ColorizeCells,
    Control::ResizeEditWindow,
    Control::EmptyCanvas,
    Control::RandomPixels,
    Control::Autosave,
    Control::ShowPreviewWindow,
    Control::SplitSizeLimit,
    Control::LoadDefaultPreset,
    Control::MinimumDistance,
    Control::AlwaysBlur,
    Control::BlurForAnalysis,
    Control::ResizeTo,
    Control::EditWindowSize,
    Control::HistoryLimit,
    Control::SaveLocation,
    Control::PrintText,
    Control::PrintLogo,
    Control::SubCellPrefix,
    Control::DefaultBlend,
    Control::ColorizeAmount,
    Control::RandomPixelCount,
    Control::SplitSizeMegabytes,
    Control::RotateFrom,
    Control::RotateTo,
    Control::MaskMinimumSize,
};

/// The change handler of `kSettingsControls` (and of the bar colour swatches): does
/// nothing while `SettingsLoading` is set; else writes every key from the controls
/// (`WriteSettingsFile`) and applies what takes effect at once: `PreviewFrame` visible iff
/// `ShowPreviewWindow`, the manual split
/// limit when `SplitSizeLimit` is checked, `MinimumDistanceAmount`, `MinimumDistanceNear`
/// and `MinimumDistanceFar` enabled iff `MinimumDistance`, then `showRam`. With no folder in
/// `PrintLogo` (no logo) the file's logo folder is kept. `sender` names the control that
/// changed; every key is written whichever it is.
///
/// - `RandomPixelCount`, `DefaultBlend` or `ColorizeAmount` not holding an integer: the message
/// "'<text>' is not a
///   valid integer value" and nothing is written or applied. `SplitSizeMegabytes` falls back to 45.
/// - A key whose value in the file is already the same is not written again.
/// - A write that fails: "Unable to write to <file>" (only the first time for the
///   window), nothing further is written, the settings still take effect in the window.
void SaveSettings(SettingsWindow& window, Control sender);

/// `ReadSettingsFile`, at start-up: every [Settings] key of `SaveSettings` into its
/// control or global, the bar colour into `Gauge` and `ProgressColourName`, and [Directories]
/// "Result Path" into `SaveLocation` and [Extras] "Mosaic Text" into `PrintText` (when
/// present). Runs with `SettingsLoading`
/// set, so the handlers that setting the controls runs save nothing. A missing key,
/// or one that holds no integer or a value out of its range, leaves its control as
/// it was; a colour index outside 1..10 reads as the start colour. Without "ManualSplitSize" the
/// file gets "ManualSplit" = 0 and "ManualSplitSize" = 45, `SplitSizeMegabytes` shows 45 and, when
/// `SplitSizeLimit` was checked, the split limit is 45.
void ReadSettingsFile(SettingsWindow& window);
