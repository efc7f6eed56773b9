// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/SettingsLists.h"

#include "FileSystem.h"
#include "IniFile.h"

#include <algorithm>
#include <cassert>

namespace {

// Moves the settings file's numbered lists between the file, the engine's tables and the main
// window's combos. ReadList and WriteList handle one ListSection: a count key, plus entry keys
// and, for lists that have one, factor keys, built by NumberedKey and counted from 1.
// FillListCombos reads every list and passes each to its loader. The source history and library
// loaders keep the loaded item selected. LoadMaskList fills a mask combo and the factor-table
// slots that match its item positions. LoadListSections then adds run-log warnings for an empty
// source history or library list.
std::string NumberedKey(std::string_view prefix, int k)
{
    return std::string(prefix) + std::to_string(k);
}

std::vector<std::string> ShownNames(const std::vector<std::string>& entries)
{
    std::vector<std::string> names;
    for (const std::string& entry : entries)
        names.push_back(ShownName(entry));
    return names;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Returns the four factor columns of `list`, each indexed by combo position. Overlays32, and any
// value the switch does not match, falls through to overlay32.
std::array<std::array<float, EngineLimits::kMaskListEntries>, 4>&
FactorColumns(Engine::MaskFactors& tables, MaskList list)
{
    switch (list) {
    case MaskList::AlphaMasks:
        return tables.alphaMask;
    case MaskList::Overlays:
        return tables.overlay;
    case MaskList::SourceMasks:
        return tables.sourceMask;
    case MaskList::Overlays32:
        break;
    }
    return tables.overlay32;
}

struct MaskCombo {
    MaskList list;
    Control combo;
    std::string_view noneItem;
};

// Pairs each mask list with its combo and the item at position 0, which stands for no mask.
constexpr MaskCombo kMaskCombos[] = {
    {MaskList::AlphaMasks, Control::AlphaMask, "m_None"},
    {MaskList::Overlays, Control::Overlay, "o_None"},
    {MaskList::SourceMasks, Control::SourceMask, "s_None"},
    {MaskList::Overlays32, Control::Overlay32, "o32_None"},
};

// A mask whose file is missing is left out of its combo; its neighbours' factors go
// to their own combo positions, which the renderer indexes the tables by.
void LoadMaskList(Engine& engine, ControlAccess& controls, const MaskCombo& mask,
                  const ListEntries& file)
{
    // Position 0 is the none item, with F1 = 1 and the rest 0; real masks follow from position 1.
    StoreMaskFactors(engine.MaskFactorTables, mask.list, 0, {1.0f, 0, 0, 0});
    std::vector<std::string> items{std::string(mask.noneItem)};
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        // A missing file takes no position. With entries A, B, C and B's file gone, C's factors go
        // to position 2, where its combo item is.
        if (!FileExists(engine.MasksFolder + file.entries[i]))
            continue;
        StoreMaskFactors(
            engine.MaskFactorTables, mask.list, int(items.size()),
            ParseMaskFactors(file.factors[i], mask.list).value_or(std::array<float, 4>{}));
        items.push_back(ShownName(file.entries[i]));
    }
    controls.SetItems(mask.combo, items);
}

// The combo keeps showing the picture that is loaded, which a run uses and its log and
// results are named after: a history that no longer holds it gets it back as its last
// item. Without a loaded picture the first item is shown.
void LoadSourceHistory(const Engine& engine, ControlAccess& controls, const ListEntries& file)
{
    std::vector<std::string> items = file.entries;
    int shown = 0;
    if (engine.SourceLoaded != 0 && !engine.SourceFileName.empty()) {
        auto loaded = std::find(items.begin(), items.end(), engine.SourceFileName);
        // Appending keeps the history's own order, and the shown index then points at the last
        // item.
        if (loaded == items.end())
            loaded = items.insert(items.end(), engine.SourceFileName);
        shown = int(loaded - items.begin());
    }
    controls.SetItems(Control::SourceFile, items);
    controls.SetItemIndex(Control::SourceFile, shown);
}

// The combo keeps showing the library that is loaded, wherever the new list puts it.
// A loaded library the list does not hold (the temporary one of a decomposition or a
// multi-file run, or one the library manager just removed) stays loaded, so it stays the
// selected item, after the registered ones.
void LoadLibraries(Engine& engine, ControlAccess& controls, const ListEntries& file)
{
    // The loaded path is taken before the table is overwritten and the index reset below.
    const std::string loaded = engine.LoadedLibraryIndex >= 0
                                   ? engine.LibraryPathTable[std::size_t(engine.LoadedLibraryIndex)]
                                   : std::string();
    engine.LibraryListCount = int(file.entries.size());
    engine.LoadedLibraryIndex = -1;
    std::vector<std::string> items = ShownNames(file.entries);
    for (std::size_t i = 0; i < file.entries.size(); ++i) {
        engine.LibraryPathTable[i] = engine.LibrariesFolder + file.entries[i];
        // Only the first matching path counts, since the index is no longer negative after it.
        if (!loaded.empty() && engine.LoadedLibraryIndex < 0 &&
            engine.LibraryPathTable[i] == loaded)
            engine.LoadedLibraryIndex = int(i);
    }
    // The loaded library is appended only while the table has a slot past the registered entries.
    if (!loaded.empty() && engine.LoadedLibraryIndex < 0 &&
        items.size() < engine.LibraryPathTable.size()) {
        engine.LoadedLibraryIndex = int(items.size());
        engine.LibraryPathTable[items.size()] = loaded;
        items.push_back(ShownName(loaded));
    }
    controls.SetItems(Control::Library, items);
    controls.SetItemIndex(Control::Library, engine.LoadedLibraryIndex);
}

} // namespace

void StoreMaskFactors(Engine::MaskFactors& tables, MaskList list, int position,
                      const std::array<float, 4>& factors)
{
    // All four columns are written, so a two-factor list also stores its zeroed F3 and F4.
    // Example: position 3 of an alpha mask takes factors[0..3] into index 3 of each column.
    auto& columns = FactorColumns(tables, list);
    for (std::size_t f = 0; f < columns.size(); ++f)
        columns[f][std::size_t(position)] = factors[f];
}

Control MaskComboControl(MaskList list)
{
    // Each of the four enum values has a row in kMaskCombos.
    return std::find_if(std::begin(kMaskCombos), std::end(kMaskCombos),
                        [list](const MaskCombo& mask) { return mask.list == list; })
        ->combo;
}

std::string ShownName(const std::string& entry)
{
    // Drops the last four characters, whatever they are: "dots.bmp" gives "dots", and a name
    // shorter than four characters gives an empty string.
    const std::string name = ExtractFileName(entry);
    return name.substr(0, name.size() < 4 ? 0 : name.size() - 4);
}

const ListSection& MaskListSection(MaskList list)
{
    switch (list) {
    case MaskList::AlphaMasks:
        return kAlphaMaskList;
    case MaskList::Overlays:
        return kOverlayList;
    case MaskList::SourceMasks:
        return kSourceMaskList;
    case MaskList::Overlays32:
        break;
    }
    return kOverlay32List;
}

ListEntries ReadList(const IniFile& settings, const ListSection& list)
{
    ListEntries result;
    int count = settings.ReadInteger(list.section, list.countKey, 0);
    // Only the low byte is kept, so a stored 300 reads as 44.
    if (list.eightBitCount)
        count &= 0xFF;
    count = std::max(count, 0);
    // Example: a count of 120 with capacity 99 reads 99 entries and returns the warning for the
    // caller to show.
    if (count > list.capacity) {
        result.warning = std::string(list.section) + ": the settings file lists " +
                         std::to_string(count) + " entries, of which only the first " +
                         std::to_string(list.capacity) + " are used.";
        count = list.capacity;
    }
    for (int k = 1; k <= count; ++k) {
        result.entries.push_back(
            settings.ReadString(list.section, NumberedKey(list.entryPrefix, k), ""));
        // Factors are read only for lists with a factor prefix, and they stay index-aligned with
        // the entries.
        if (!list.factorPrefix.empty())
            result.factors.push_back(
                settings.ReadString(list.section, NumberedKey(list.factorPrefix, k), ""));
    }
    return result;
}

std::string WriteList(IniFile& settings, const ListSection& list,
                      std::span<const std::string> entries, std::span<const std::string> factors)
{
    // Precondition: each entry has one factor string exactly when the list has a factor prefix.
    assert(factors.size() == (list.factorPrefix.empty() ? 0 : entries.size()));
    const int count = int(entries.size());
    if (count > list.capacity)
        return std::string(list.section) + " holds at most " + std::to_string(list.capacity) +
               " entries; the list of " + std::to_string(count) + " was not saved.";
    // Every text is checked before anything is written, so a refused list leaves the file
    // unchanged.
    for (const auto& texts : {entries, factors})
        for (const std::string& text : texts)
            if (HasLineBreak(text))
                return "\"" + text + "\" holds a line break and cannot be saved.";

    bool ok = true;
    // Because of the short-circuit, no further key is written after the first failed write.
    for (int k = 1; k <= count; ++k)
        ok = ok && settings.WriteString(list.section, NumberedKey(list.entryPrefix, k),
                                        entries[std::size_t(k - 1)]);
    for (int k = 1; k <= int(factors.size()); ++k)
        ok = ok && settings.WriteString(list.section, NumberedKey(list.factorPrefix, k),
                                        factors[std::size_t(k - 1)]);
    ok = ok && settings.WriteInteger(list.section, list.countKey, count);
    // Keys above the new count, up to capacity, are deleted. A list that shrinks from 5 to 3 keeps
    // no entries 4 and 5.
    for (int k = count + 1; k <= list.capacity; ++k) {
        ok = ok && settings.DeleteKey(list.section, NumberedKey(list.entryPrefix, k));
        if (!list.factorPrefix.empty())
            ok = ok && settings.DeleteKey(list.section, NumberedKey(list.factorPrefix, k));
    }
    return ok ? std::string() : "Unable to write to " + settings.Path();
}

void FillListCombos(Engine& engine, ControlAccess& controls)
{
    // One IniFile serves all the reads below, and each list's over-capacity warning is passed to
    // the host.
    const IniFile settings(engine.SettingsFile);
    const auto read = [&](const ListSection& list) {
        ListEntries file = ReadList(settings, list);
        if (!file.warning.empty())
            engine.Host().Warning(file.warning);
        return file;
    };
    LoadSourceHistory(engine, controls, read(kSourceHistoryList));
    LoadLibraries(engine, controls, read(kLibraryList));

    const std::vector<std::string> patterns = ShownNames(read(kPatternList).entries);
    // Both pattern combos get the same names, taken from one read.
    controls.SetItems(Control::Pattern, patterns);
    controls.SetItems(Control::MaskerPattern, patterns);

    for (const MaskCombo& mask : kMaskCombos)
        LoadMaskList(engine, controls, mask, read(MaskListSection(mask.list)));

    controls.SetItems(Control::SubPictureFile, read(kSubPictureHistoryList).entries);
}

void LoadListSections(Engine& engine, ControlAccess& controls)
{
    FillListCombos(engine, controls);
    // The warnings are added after the items already in the run log.
    std::vector<std::string> log = controls.Items(Control::RunLog);
    if (controls.Items(Control::SourceFile).empty())
        log.emplace_back("Warning: No sourcefile available");
    // LibraryListCount has just been set by LoadLibraries and counts only registered libraries,
    // not a loaded one that was appended.
    if (engine.LibraryListCount == 0)
        log.emplace_back("ERR: No library available");
    controls.SetItems(Control::RunLog, log);
}
