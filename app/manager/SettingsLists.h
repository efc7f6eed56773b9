// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Engine.h"
#include "mainwindow/ControlAccess.h"
#include "manager/MaskFactors.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class IniFile;

/// A numbered list section of the settings file: a count key and the entry keys
/// `entryPrefix` + k for k = 1..count, without gaps. Mask lists also carry a factor
/// string under `factorPrefix` + k.
struct ListSection {
    std::string_view section, countKey, entryPrefix, factorPrefix;
    /// The most entries the program's tables hold; more are never read nor written.
    int capacity;
    /// The count is kept in 8 bits, so 256 reads as 0 and 300 as 44.
    bool eightBitCount = false;
};

inline constexpr ListSection kSourceHistoryList{"SourceFiles", "Number of files", "Source Path ",
                                                "", 25};
inline constexpr ListSection kSubPictureHistoryList{"Quorvex", "Number of files", "Source Path ",
                                                    "", 25};
inline constexpr ListSection kLibraryList{"Libraries", "Number of libraries",       "Library Path ",
                                          "",          EngineLimits::kLibraryLists, true};
inline constexpr ListSection kPatternList{"Patterns", "Number of patterns", "Pattern ", "", 99};
/// Mask lists: table entry 0 is "none", so entries 1..99 hold masks.
inline constexpr ListSection kAlphaMaskList{"AlfaMasks", "Number of masks", "Mask ", "Mask Factor ",
                                            EngineLimits::kMaskListEntries - 1};
inline constexpr ListSection kOverlayList{"Overlays", "Number of overlays", "Overlay ",
                                          "Overlay Factor ", EngineLimits::kMaskListEntries - 1};
inline constexpr ListSection kSourceMaskList{"SourceMasks", "Number of masks", "Mask ",
                                             "Mask Factor ", EngineLimits::kMaskListEntries - 1};
inline constexpr ListSection kOverlay32List{"32BitOverlays", "Number of overlays", "32Bit Overlay ",
                                            "32Bit Overlay Factor ",
                                            EngineLimits::kMaskListEntries - 1};

const ListSection& MaskListSection(MaskList list);

/// The main window's combo of `list`: `AlphaMask`, `Overlay`, `SourceMask` or
/// `Overlay32`. Item 0 is the "none" item, item p uses table entry p.
Control MaskComboControl(MaskList list);

/// Stores `factors` (F1..F4; the two-factor lists use F1, F2) at `position` (0..99)
/// of `list`'s columns of the factor tables.
void StoreMaskFactors(Engine::MaskFactors& tables, MaskList list, int position,
                      const std::array<float, 4>& factors);

/// How the windows show a list entry: its file-name part less the last four
/// characters (the extension, ".lst" or ".bmp").
std::string ShownName(const std::string& entry);

/// The entries of a list as the file holds them.
struct ListEntries {
    std::vector<std::string> entries; ///< entries 1..n; a missing entry key reads as ""
    std::vector<std::string> factors; ///< mask lists: factor string k-1 of entry k
    /// For the user when the file lists more entries than the list's capacity (only
    /// the first `capacity` are read); empty otherwise.
    std::string warning;
};

/// Reads a list. A missing or negative count reads as 0.
ListEntries ReadList(const IniFile& settings, const ListSection& list);

/// Replaces the list in the file by `entries` (and, for mask lists, `factors`, one
/// per entry): entry keys 1..n first, then the factor keys, then the count, and only
/// then deletes the keys left over from a longer list, so that a failure never leaves
/// a count pointing past the entries. Returns the message for the user, empty on
/// success: a list longer than its capacity, or with a factor count that does not
/// match, is refused before anything is written; the first write that fails gives
/// "Unable to write to <file>" and nothing further is written.
std::string WriteList(IniFile& settings, const ListSection& list,
                      std::span<const std::string> entries,
                      std::span<const std::string> factors = {});

/// Fills the main window's list combos, each with item 0 selected unless said below
/// and no change handler run, and the tables behind them from the settings file
/// `engine.SettingsFile`:
/// - `SourceFile`: the source history, the loaded source picture (`SourceFileName`)
///   selected; one the history does not hold stays as the item after it.
/// - `LibraryListCount`, `LibraryPathTable` (`LibrariesFolder` + entry) and `Library`
///   (each entry's file name less its four-character extension), the loaded library
///   selected. A loaded library the file does not register (a temporary one, or one
///   just removed) stays loaded, so it stays the selected item, after the registered
///   ones.
/// - `Pattern` and `MaskerPattern`: the patterns.
/// - `AlphaMask`, `Overlay`, `SourceMask`, `Overlay32`: "m_None", "o_None", "s_None",
///   "o32_None", then the masks whose file exists in `MasksFolder`. Their factors go
///   to `MaskFactorTables` at the position the mask has in its combo, so the combo's
///   item index always finds its own factors; entry 0 is 1, 0, 0, 0. A factor string
///   that does not read leaves that entry's factors at 0.
/// - `SubPictureFile`: the sub-picture source history.
/// Lists longer than their tables are cut to them, with a warning.
void FillListCombos(Engine& engine, ControlAccess& controls);

/// Start-up: `FillListCombos`, then notes in `RunLog`: "Warning: No sourcefile
/// available" when the source history is empty, "ERR: No library available" when
/// no library is registered.
void LoadListSections(Engine& engine, ControlAccess& controls);
