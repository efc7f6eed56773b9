// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mainwindow/ControlAccess.h"

#include <functional>

class Engine;
class IniFile;

/// The preset file (".kvt"): a named snapshot of the main window's creative options in
/// the settings file's INI form, with the sections [Initial], [Library], [Mask],
/// [Quorvex], [Special], [Mixer] and [Filter]. Integers are decimal (combo and radio
/// group indexes, gauge positions), Booleans 1 or 0 (any other integer reads as true),
/// mask names and edit texts as they stand, the canvas colour as a colour string
/// (`ColourText`).
///
/// The three match-method keys of [Initial] are crossed, and stored files depend on
/// it: "Average colors" holds `PixelComparison` ("Pixel comparison"), "Color impression"
/// `AverageColors` ("Average colors") and "Pixel comparison" `ColorImpression` ("Color
/// impression").

/// What presets are written from and read into; the main window owns all of it.
struct PresetWindow {
    ControlAccess& controls;
    /// `ShadowOffsetX` and `ShadowOffsetY`, `CanvasColor` (the colour `CanvasColour` shows),
    /// and the host for the reader's message.
    Engine& engine;
    /// The handlers that selecting a combo item from code does not run; the reader runs
    /// each right after setting its combo. Each may be empty.
    std::function<void()> SelectGraphicFX, Set32Bitmask, SetOverlay, SetSourceMask;
};

/// Writes every key from `window` into `preset` with one rewrite of the file. A new
/// file gets the sections and keys in the format's order; an existing one keeps its
/// other lines. False when the file could not be written; it is then as it was.
bool WritePreset(IniFile& preset, const PresetWindow& window);

/// Reads `preset` into `window`, setting each control as a user would (so their own
/// handlers run) and running `window`'s handlers after their combos.
///
/// - A key that is missing, or holds no integer where one belongs, leaves its control
///   as it is; so does a combo or radio group index outside its items. Gauges clamp
///   positions to their range; the shadow offsets are held to -255..255. The edit
///   texts and the canvas colour are read only when present (and, for the colour,
///   convertible).
/// - The duplicated controls of the Special options follow: "Random build",
///   "Random pattern" and "Colorize canvas" are read into `SpecialRandomBuild`, `SpecialPattern`
///   and `ColoredCanvas` and copied to `RandomBuild`, `RandomPattern` and `StartColoredCanvas`;
///   `SpecialPatternAmount` follows `RandomPatternAmount` ("Randomness"); each copy only when its
///   key holds a value. `ShadowX` and `ShadowY` show the shadow offsets as their steppers do.
/// - Mask names are matched exactly in their combos, in the order 32-bit overlay,
///   overlay, source mask, alpha mask. A name that is missing or matches no item
///   keeps the selection and is reported in one warning after everything is read:
///   "Processed with errors:", then "\r\n<i>. <Key> could not be loaded" for each.
void ReadPreset(const IniFile& preset, PresetWindow& window);
