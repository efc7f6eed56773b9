// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include "Engine.h"
#include "IniFile.h"
#include "NumberText.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The section name for every key written or read here except the result folder, logo folder, logo
// file and mosaic text, which have sections of their own.
constexpr char kSettings[] = "Settings";
// The split size in megabytes used when the split size box holds no integer, and written into a
// file that has no "ManualSplitSize".
constexpr int kDefaultSplitSize = 45;
// ReadChecks accepts an "EditWindowSize" value only in 0..5, one per item of the list.
constexpr int kEditWindowSizes = 6; ///< `EditWindowSize`: "320 x 240 pixels" .. "Full screen"
// ReadSettingsFile applies a "SizeIndex" value only in 0..5; anything else leaves ResizeTo where
// it was.
constexpr int kSizeIndexes = 6;     ///< `ResizeTo`'s items

// IntegerOr gives its fallback only for text that holds no integer, so two different
// fallbacks agree exactly when the text holds one.
std::optional<int> IntegerIn(std::string_view text)
{
    // Example: for "12" both calls give 12, so 12 is returned; for "abc" they give 0 and 1, so the
    // result is empty.
    const int value = IntegerOr(text, 0);
    return value == IntegerOr(text, 1) ? std::optional<int>(value) : std::nullopt;
}

// The same value is written under "ManualSplitSize" and given to the engine as the split limit, so
// the file and the engine agree even when the box holds text such as "abc" (both get 45).
int ManualSplitSize(const ControlAccess& controls)
{
    return IntegerOr(controls.Text(Control::SplitSizeMegabytes), kDefaultSplitSize);
}

// --- Writing ------------------------------------------------------------------------

struct Entry {
    // Both views point at constants or string literals, so an entry can outlive the function that
    // built it.
    std::string_view section, key;
    // The value as text, exactly as it will stand after the '=' in the file.
    std::string value;
};

std::string Flag(bool on)
{
    // ReadChecks checks a box only for exactly 1, so these are the only two values written for a
    // check box.
    return on ? "1" : "0";
}

// An edit box can be pasted into; a line break would not survive in an INI line.
std::string OneLine(std::string text)
{
    // Works on the copy taken by value, so the control's own text is not changed; each CR and LF
    // becomes one space, e.g. "a\r\nb" becomes "a  b" with the length kept.
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// The number boxes that must hold integers, in the order their keys are written: the
// first that does not is the one the user hears about.
std::optional<std::string> NonIntegerText(const ControlAccess& controls)
{
    // The order decides which bad text is reported: with the blend and colorize boxes both bad,
    // the blend text is named.
    for (const Control edit :
         {Control::RandomPixelCount, Control::DefaultBlend, Control::ColorizeAmount})
        if (const std::string text = controls.Text(edit); !IntegerIn(text))
            return text;
    // All three boxes hold integers, so SaveSettings may go on to write.
    return std::nullopt;
}

// The integer is written back as plain decimal text rather than the box's own text; the 0 fallback
// applies only to text holding no integer, which NonIntegerText has already ruled out for the
// three boxes passed here.
std::string Number(const ControlAccess& controls, Control edit)
{
    return std::to_string(IntegerIn(controls.Text(edit)).value_or(0));
}

// Every key in the file's order, valued from the controls. Callers check
// `NonIntegerText` first. Without a logo there is no folder in `PrintLogo`: the logo folder
// then stays as the file has it.
std::vector<Entry> SettingsEntries(const SettingsWindow& window)
{
    const ControlAccess& c = window.controls;
    // Turns a check box's state into the "1" or "0" stored for it.
    const auto flag = [&](Control checkBox) { return Flag(c.Checked(checkBox)); };
    // With ResizeEditWindow unchecked the size is stored as 0; with it checked, the list's index
    // is stored, and a negative index becomes 0.
    const int editWindowSize = c.Checked(Control::ResizeEditWindow)
                                   ? std::max(c.ItemIndex(Control::EditWindowSize), 0)
                                   : 0;
    const std::string logo = c.Text(Control::PrintLogo);
    // Splits at the last '/': "img/logos/a.png" gives folder "img/logos" and file "a.png", while
    // "a.png" gives an empty folder and file "a.png".
    const std::size_t slash = logo.rfind('/');
    const std::string logoFolder = slash == std::string::npos ? "" : logo.substr(0, slash);
    const std::string logoFile = slash == std::string::npos ? logo : logo.substr(slash + 1);
    // This order is the order of the writes, and SaveSettings stops at the first write that fails,
    // so the keys after it keep their old values in the file.
    std::vector<Entry> entries{
        {kSettings, "Resize Mode", flag(Control::ResizeLibrary)},
        {kSettings, "SourceAdd Mode", flag(Control::AddSourceToHistory)},
        {kSettings, "DefaultSave", flag(Control::DifferentSaveLocation)},
        {kSettings, "SourceLimit Mode", flag(Control::LimitHistory)},
        {kSettings, "SourceLimit", OneLine(c.Text(Control::HistoryLimit))},
        {kSettings, "Turbo Mode", flag(Control::RandomPixels)},
        {kSettings, "Random Pixels", Number(c, Control::RandomPixelCount)},
        {kSettings, "SizeIndex", std::to_string(c.Position(Control::ResizeTo))},
        {kSettings, "ShowText", flag(Control::PrintTextOn)},
        {kSettings, "ShowLogo", flag(Control::PrintLogoOn)},
        {kSettings, "Quorvex", flag(Control::DeleteTemporaryCells)},
        {kSettings, "ShowGrid", flag(Control::ShowGrid)},
        {kSettings, "AlwaysBlend", flag(Control::AlwaysBlend)},
        {kSettings, "CellColorize", flag(Control::ColorizeCells)},
        {kSettings, "Blend", Number(c, Control::DefaultBlend)},
        {kSettings, "Colorize", Number(c, Control::ColorizeAmount)},
        {kSettings, "EmptyCanvas", flag(Control::EmptyCanvas)},
        {kSettings, "ColorBarColor", std::to_string(window.BarColorIndex)},
        {kSettings, "ShowPreviewWindow", flag(Control::ShowPreviewWindow)},
        {kSettings, "PreviewWindowColor", std::to_string(window.PreviewColorIndex)},
        {kSettings, "EditWindowSize", std::to_string(editWindowSize)},
        {kSettings, "AutoLibCharacterize", flag(Control::AutoCharacterize)},
        {kSettings, "LoadPresetAtStartup", flag(Control::LoadDefaultPreset)},
        {kSettings, "ManualSplit", flag(Control::SplitSizeLimit)},
        {kSettings, "ManualSplitSize", std::to_string(ManualSplitSize(c))},
        {kSettings, "MinimumDistance", flag(Control::MinimumDistance)},
        {kSettings, "AlwaysBlurredBlend", flag(Control::AlwaysBlur)},
        {kSettings, "ColorAnalysisBlur", flag(Control::BlurForAnalysis)},
        {kSettings, "Autosave", flag(Control::Autosave)},
        {kSettings, "SubCellPrefix Mode", flag(Control::SubCellPrefixOn)},
        {kSettings, "SubCellPrefix", OneLine(c.Text(Control::SubCellPrefix))},
        {"Directories", "Result Path", OneLine(c.Text(Control::SaveLocation))},
        {"Directories", "Logo Path", OneLine(logoFolder)},
        {"Logo", "Logo File", OneLine(logoFile)},
        {"Extras", "Mosaic Text", OneLine(c.Text(Control::PrintText))},
    };
    // Leaving the entry out keeps whatever "Logo Path" the file already has instead of overwriting
    // it with an empty folder.
    if (logoFolder.empty())
        std::erase_if(entries, [](const Entry& entry) { return entry.key == "Logo Path"; });
    return entries;
}

// Each save rewrites the file once per key that changed; most saves change one key.
bool Store(IniFile& settings, const Entry& entry)
{
    // A key that is present with the same text is skipped, so a save where only "ShowGrid" changed
    // writes one key; a missing key is written even when its value is empty.
    if (settings.KeyExists(entry.section, entry.key) &&
        settings.ReadString(entry.section, entry.key, "") == entry.value)
        return true;
    // A false return makes SaveSettings warn once and stop writing.
    return settings.WriteString(entry.section, entry.key, entry.value);
}

// The options that act on the window besides their own control.
void ApplyShownOptions(SettingsWindow& window)
{
    EngineHost& host = window.engine.Host();
    // The preview frame is shown exactly while its check box is checked.
    host.SetVisible(Control::PreviewFrame, window.controls.Checked(Control::ShowPreviewWindow));
    const bool minimumDistance = window.controls.Checked(Control::MinimumDistance);
    // The three minimum distance controls are enabled or disabled together, following the
    // MinimumDistance check box.
    for (const Control control : {Control::MinimumDistanceAmount, Control::MinimumDistanceNear,
                                  Control::MinimumDistanceFar})
        host.SetEnabled(control, minimumDistance);
}

// --- Reading ------------------------------------------------------------------------

// The check boxes in the order they are set (each runs its handler), with their key;
// `ResizeEditWindow` is checked for any window size other than "off".
struct FlagKey {
    // The [Settings] key whose integer value decides the box.
    std::string_view key;
    Control checkBox;
    // When true, the box is checked for any in-range value above 0 rather than only for exactly 1.
    bool checkedWhenPositive = false;
};

// The order matters because setting each box runs its change handler. A key may appear more than
// once, so one value can set several boxes.
constexpr FlagKey kFlagKeys[] = {
    {"Resize Mode", Control::ResizeLibrary},
    {"SourceAdd Mode", Control::AddSourceToHistory},
    {"SourceLimit Mode", Control::LimitHistory},
    {"DefaultSave", Control::DifferentSaveLocation},
    {"ShowText", Control::PrintTextOn},
    {"ShowLogo", Control::PrintLogoOn},
    {"AlwaysBlend", Control::Blend},
    {"Quorvex", Control::DeleteTemporaryCells},
    {"ShowGrid", Control::ShowGrid},
    {"AlwaysBlend", Control::AlwaysBlend},
    {"CellColorize", Control::ColorizeCells},
    {"EditWindowSize", Control::ResizeEditWindow, true},
    {"EmptyCanvas", Control::EmptyCanvas},
    {"EmptyCanvas", Control::StartColoredCanvas},
    {"Turbo Mode", Control::RandomPixels},
    {"ShowPreviewWindow", Control::ShowPreviewWindow},
    {"ManualSplit", Control::SplitSizeLimit},
    {"AutoLibCharacterize", Control::AutoCharacterize},
    {"LoadPresetAtStartup", Control::LoadDefaultPreset},
    {"MinimumDistance", Control::MinimumDistance},
    {"AlwaysBlurredBlend", Control::AlwaysBlur},
    {"ColorAnalysisBlur", Control::BlurForAnalysis},
    {"Autosave", Control::Autosave},
    {"SubCellPrefix Mode", Control::SubCellPrefixOn},
};

/// The integer keys of [Settings] as read before any control is set: a later write
/// (the split size repair) cannot change what the rest of the read sees.
class SettingsValues {
  public:
    // A key whose value holds no integer is left out, so Value treats it the same as a missing
    // key.
    explicit SettingsValues(const IniFile& settings)
    {
        for (const std::string_view key : settings.SectionKeys(kSettings))
            if (const auto value = IntegerIn(settings.ReadString(kSettings, key, "")))
                values_[Lower(key)] = *value;
    }
    std::optional<int> Value(std::string_view key) const
    {
        const auto found = values_.find(Lower(key));
        return found == values_.end() ? std::nullopt : std::optional<int>(found->second);
    }
    /// The value when it lies in first..last.
    std::optional<int> Value(std::string_view key, int first, int last) const
    {
        const std::optional<int> value = Value(key);
        // Example: "SizeIndex" = 7 with the range 0..5 gives no value, so the caller leaves its
        // control as it was.
        return value && *value >= first && *value <= last ? value : std::nullopt;
    }

  private:
    static std::string Lower(std::string_view key)
    {
        std::string lower(key);
        // Lower-cases byte by byte; the unsigned char cast keeps std::tolower defined for bytes
        // above 127.
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return lower;
    }
    // Maps each lower-cased key to its integer; it is filled once in the constructor and never
    // changed after.
    std::map<std::string, int> values_;
};

/// Sets `SettingsLoading` for its lifetime and restores it after.
class LoadingScope {
  public:
    // The earlier value is kept so that a nested scope restores it rather than clearing it.
    explicit LoadingScope(Engine& engine) : engine_(engine), before_(engine.SettingsLoading)
    {
        engine_.SettingsLoading = true;
    }
    // Runs on every way out of ReadSettingsFile, an exception included, so SaveSettings does not
    // stay switched off.
    ~LoadingScope() { engine_.SettingsLoading = before_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

  private:
    Engine& engine_;
    bool before_;
};

// Indexes outside the swatch tables fall back to the start colours.
void ReadSwatches(SettingsWindow& window, const SettingsValues& values)
{
    // Only a key that holds an integer changes the index; an integer outside 1..10, such as 12,
    // gives the default colour instead.
    if (values.Value("ColorBarColor"))
        window.BarColorIndex =
            std::uint8_t(values.Value("ColorBarColor", 1, 10).value_or(kBarColorDefault));
    if (values.Value("PreviewWindowColor"))
        window.PreviewColorIndex =
            std::uint8_t(values.Value("PreviewWindowColor", 1, 10).value_or(kPreviewColorDefault));
    // The gauge takes the index now in force, whether it came from the file or was already set.
    const SwatchColour& bar = Swatch(BarColorNames, window.BarColorIndex);
    window.controls.SetColour(Control::Gauge, bar.colour);
    window.controls.SetText(Control::ProgressColourName, bar.name);
}

// An older file may lack the split size: it gets the default, with the manual limit
// off, at once.
int ReadManualSplitSize(SettingsWindow& window, const SettingsValues& values)
{
    // A value that is present is shown as it stands; unlike "EditWindowSize" and "SizeIndex", it
    // is not range checked.
    if (const std::optional<int> size = values.Value("ManualSplitSize")) {
        window.controls.SetText(Control::SplitSizeMegabytes, std::to_string(*size));
        return *size;
    }
    window.controls.SetText(Control::SplitSizeMegabytes, std::to_string(kDefaultSplitSize));
    // The repair writes through a second IniFile on the same file; SettingsValues read its
    // snapshot earlier, so the rest of the read does not see these writes.
    IniFile settings(window.engine.SettingsFile);
    // The || stops early: if writing "ManualSplit" fails, "ManualSplitSize" is not tried.
    if (!settings.WriteInteger(kSettings, "ManualSplit", 0) ||
        !settings.WriteInteger(kSettings, "ManualSplitSize", kDefaultSplitSize)) {
        window.engine.Host().Warning("Unable to write to " + window.engine.SettingsFile);
        // Marking the failure as told keeps a later SaveSettings from showing the same warning
        // again.
        window.writeFailureTold = true;
    }
    return kDefaultSplitSize;
}

void ReadNumberBoxes(ControlAccess& controls, const SettingsValues& values)
{
    // Each key that holds an integer fills its box as decimal text; a missing key, or one that
    // holds no integer, leaves the box's text as it was.
    for (const auto& [key, edit] :
         {std::pair{"Blend", Control::DefaultBlend}, std::pair{"Colorize", Control::ColorizeAmount},
          std::pair{"Random Pixels", Control::RandomPixelCount}})
        if (const std::optional<int> value = values.Value(key))
            controls.SetText(edit, std::to_string(*value));
}

void ReadChecks(ControlAccess& controls, const SettingsValues& values)
{
    for (const FlagKey& flag : kFlagKeys) {
        std::optional<int> value = values.Value(flag.key);
        if (flag.checkedWhenPositive)
            value = values.Value(flag.key, 0, kEditWindowSizes - 1);
        if (value)
            controls.SetChecked(flag.checkBox, flag.checkedWhenPositive ? *value > 0 : *value == 1);
    }
    if (const std::optional<int> size = values.Value("EditWindowSize", 0, kEditWindowSizes - 1))
        controls.SetItemIndex(Control::EditWindowSize, *size == 0 ? 2 : *size);
}

} // namespace

void SaveSettings(SettingsWindow& window, Control /*sender*/)
{
    // LoadingScope sets this flag for the whole of ReadSettingsFile, during which every control
    // change runs this handler.
    if (window.engine.SettingsLoading)
        return;
    // The check comes before any write, so one bad box means no key is written and nothing is
    // applied.
    if (const std::optional<std::string> text = NonIntegerText(window.controls)) {
        window.engine.Host().Warning("'" + *text + "' is not a valid integer value");
        return;
    }
    IniFile settings(window.engine.SettingsFile);
    // The entries are built from the controls again on each call, and `sender` does not narrow
    // them.
    for (const Entry& entry : SettingsEntries(window))
        if (!Store(settings, entry)) {
            // The warning is shown at most once per window, and the flag is set whether or not it
            // was shown this time.
            if (!window.writeFailureTold)
                window.engine.Host().Warning("Unable to write to " + settings.Path());
            window.writeFailureTold = true;
            // After the first failed write the remaining keys keep their old values in the file,
            // yet the code below still applies the settings to the window.
            break;
        }
    ApplyShownOptions(window);
    // With the manual limit unchecked, the engine's split limit is not touched here.
    if (window.controls.Checked(Control::SplitSizeLimit))
        window.engine.SetSplitLimit(ManualSplitSize(window.controls));
    // `showRam` may be empty, so it is called only when it is set.
    if (window.showRam)
        window.showRam();
}

void ReadSettingsFile(SettingsWindow& window)
{
    // Held for the whole read: each SetChecked and SetText below runs change handlers, and
    // SaveSettings returns at once while the flag is set.
    const LoadingScope loading(window.engine);
    Engine& engine = window.engine;
    ControlAccess& controls = window.controls;
    const IniFile settings(engine.SettingsFile);
    // Taken before any control changes, so every step below sees the file as it was when reading
    // began.
    const SettingsValues values(settings);

    // ReadNumberBoxes must run before the AlwaysBlend step below, because that step reads the
    // DefaultBlend text it fills.
    ReadChecks(controls, values);
    ReadNumberBoxes(controls, values);
    const int splitSize = ReadManualSplitSize(window, values);
    // Example: DefaultBlend "30" sets BlendAmount to 70; a box holding no integer falls back to
    // 100 minus the current position, which leaves the position where it was.
    if (controls.Checked(Control::AlwaysBlend)) {
        controls.SetChecked(Control::Blend, true);
        controls.SetPosition(Control::BlendAmount,
                             100 - IntegerOr(controls.Text(Control::DefaultBlend),
                                             100 - controls.Position(Control::BlendAmount)));
    }
    ReadSwatches(window, values);
    // The result folder is always set, to empty text when the file lacks it, unlike the prefix,
    // text and history limit below, which change only when their key is present.
    controls.SetText(Control::SaveLocation, settings.ReadString("Directories", "Result Path", ""));
    if (settings.KeyExists(kSettings, "SubCellPrefix"))
        controls.SetText(Control::SubCellPrefix, settings.ReadString(kSettings, "SubCellPrefix", ""));
    if (settings.KeyExists("Extras", "Mosaic Text"))
        controls.SetText(Control::PrintText, settings.ReadString("Extras", "Mosaic Text", ""));
    // A "Blend" value sets the slider again as 100 minus that value, e.g. 25 gives 75, whether or
    // not AlwaysBlend is checked.
    if (const std::optional<int> blend = values.Value("Blend"))
        controls.SetPosition(Control::BlendAmount, 100 - *blend);
    if (const std::optional<int> sizeIndex = values.Value("SizeIndex", 0, kSizeIndexes - 1))
        controls.SetPosition(Control::ResizeTo, *sizeIndex);
    if (settings.KeyExists(kSettings, "SourceLimit"))
        controls.SetText(Control::HistoryLimit, settings.ReadString(kSettings, "SourceLimit", ""));
    // SaveSettings returned early for every change made during the load, so the window's dependent
    // controls are brought in line here.
    ApplyShownOptions(window);
    // Only exactly 1 sets the engine's limit. The check uses the snapshot, so a file with
    // "ManualSplit" = 1 but no "ManualSplitSize" gives a limit of 45 even though the repair wrote
    // 0.
    if (values.Value("ManualSplit") == 1)
        engine.SplitLimitMegabytes = splitSize;
}
