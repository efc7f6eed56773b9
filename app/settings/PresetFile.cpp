// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PresetFile.h"

#include "Engine.h"
#include "IniFile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// How `WrittenValue` turns a control into text: `ItemIndex` and `Position` as decimal integers,
// `Flag` as "1" or "0", `ItemText` and `Text` as the control's text as it stands. The last three
// kinds take their value from the engine, not from the control named in the key.
enum class Kind {
    ItemIndex, ///< a combo's item index
    ItemText,  ///< the text of a combo's selected item (a mask name)
    Flag,      ///< a check box's or radio button's state
    Position,  ///< a gauge's position or a radio group's item index
    Text,      ///< an edit box's text
    ShadowX,   ///< `ShadowOffsetX`, shown in the control's label
    ShadowY,   ///< `ShadowOffsetY`, shown in the control's label
    Colour,    ///< `CanvasColor`, shown in the control's swatch
};

// One entry of `kKeys`. `Target` picks `readInto` when it is set, so a flag of the Special options
// is written from one control but read into its twin; `Follow` then copies the twin's state back
// into `control`.
struct PresetKey {
    std::string_view section, key;
    Kind kind;
    Control control; ///< written from, and read into unless `readInto` is set
    std::optional<Control> readInto{};
};

// Every key in the order a new file gets them.
constexpr PresetKey kKeys[] = {
    {"Initial", "Cell size", Kind::ItemIndex, Control::CellSize},
    {"Initial", "Print size", Kind::ItemIndex, Control::PrintSize},
    {"Initial", "Resolution", Kind::ItemIndex, Control::Density},
    {"Initial", "Pattern", Kind::ItemIndex, Control::Pattern},
    {"Initial", "Split", Kind::Flag, Control::Split},
    {"Initial", "Blend", Kind::Flag, Control::Blend},
    {"Initial", "Autosave", Kind::Flag, Control::Autosave},
    {"Initial", "Cell variation", Kind::Position, Control::Variation},
    {"Initial", "Quality", Kind::Position, Control::Quality},
    {"Initial", "Blend amount", Kind::Position, Control::BlendAmount},
    {"Initial", "Average colors", Kind::Flag, Control::PixelComparison},
    {"Initial", "Color impression", Kind::Flag, Control::AverageColors},
    {"Initial", "Pixel comparison", Kind::Flag, Control::ColorImpression},
    {"Library", "Cells per file", Kind::ItemIndex, Control::CellsPerFile},
    {"Library", "Resize library", Kind::Flag, Control::ResizeLibrary},
    {"Library", "Apply multi-quorvexing", Kind::Flag, Control::MultiFile},
    {"Library", "Include subdirectories", Kind::Flag, Control::IncludeSubfolders},
    {"Library", "Divisions", Kind::Position, Control::MixDivisions},
    {"Library", "Resize to", Kind::Position, Control::ResizeTo},
    {"Mask", "Alpha mask", Kind::ItemText, Control::AlphaMask},
    {"Mask", "3E effect", Kind::ItemIndex, Control::Effect},
    {"Mask", "Overlay mask", Kind::ItemText, Control::Overlay},
    {"Mask", "FX setting", Kind::ItemIndex, Control::EffectStyle},
    {"Mask", "32Bit mask", Kind::ItemText, Control::Overlay32},
    {"Mask", "Source mask", Kind::ItemText, Control::SourceMask},
    {"Mask", "Auto rebuild", Kind::Flag, Control::AutoRebuild},
    {"Mask", "Use as alpha", Kind::Flag, Control::UseAsAlpha},
    {"Mask", "Rotate mask", Kind::Flag, Control::RotateMasks},
    {"Mask", "Resize mask", Kind::Flag, Control::RandomMaskSize},
    {"Mask", "Depth", Kind::Position, Control::EffectDepth},
    {"Mask", "Amount", Kind::Position, Control::EffectAmount},
    {"Mask", "FXhor", Kind::ShadowX, Control::ShadowX},
    {"Mask", "FXver", Kind::ShadowY, Control::ShadowY},
    {"Mask", "Average mix", Kind::Flag, Control::OverlayAverageMix},
    {"Mask", "Transparent", Kind::Flag, Control::OverlayTransparent},
    {"Mask", "Colorize", Kind::Flag, Control::OverlayColorize},
    {"Mask", "Minimum angle", Kind::Text, Control::RotateFrom},
    {"Mask", "Maximum angle", Kind::Text, Control::RotateTo},
    {"Mask", "Resize value", Kind::Text, Control::MaskMinimumSize},
    {"Quorvex", "Quorvex cell size", Kind::ItemIndex, Control::SubCellSize},
    {"Quorvex", "Single cell", Kind::Flag, Control::SingleCell},
    {"Quorvex", "Quorvex overlap", Kind::Position, Control::SubOverlap},
    {"Special", "Random build", Kind::Flag, Control::RandomBuild, Control::SpecialRandomBuild},
    {"Special", "Random pattern", Kind::Flag, Control::RandomPattern, Control::SpecialPattern},
    {"Special", "Use every picture", Kind::Flag, Control::UseEveryPicture},
    {"Special", "Colorize canvas", Kind::Flag, Control::StartColoredCanvas, Control::ColoredCanvas},
    {"Special", "Randomize", Kind::Flag, Control::RandomizeEvery},
    {"Special", "Save as video", Kind::Flag, Control::SaveVideo},
    {"Special", "Randomness", Kind::Position, Control::RandomPatternAmount},
    {"Special", "Canvas color", Kind::Colour, Control::CanvasColour},
    {"Mixer", "Portrait", Kind::Position, Control::MixRatio},
    {"Mixer", "Mix shape", Kind::Position, Control::MixShape},
    {"Mixer", "Mix type", Kind::Position, Control::MixType},
    {"Filter", "Contrast", Kind::Position, Control::PreContrast},
    {"Filter", "Lightness", Kind::Position, Control::PreLighten},
    {"Filter", "Saturate", Kind::Position, Control::PreSaturation},
};

/// Offsets beyond a cell's largest side put the shadow wholly outside it anyway.
constexpr int kLargestShadowOffset = 255;

// Finds the entry by key name alone; the section is not compared, and the first entry with that
// name wins. Callers must pass only names listed in `kKeys`, since the result of `find_if` is
// dereferenced without a check.
const PresetKey& Key(std::string_view key)
{
    return *std::find_if(std::begin(kKeys), std::end(kKeys),
                         [key](const PresetKey& k) { return k.key == key; });
}

// Produces the text one key gets in the file. For example, a checked `Split` box gives "1", and a
// `CellSize` combo on its third item gives "2".
std::string WrittenValue(const PresetKey& k, const PresetWindow& window)
{
    const ControlAccess& c = window.controls;
    switch (k.kind) {
    case Kind::ItemIndex:
        return std::to_string(c.ItemIndex(k.control));
    case Kind::ItemText:
    case Kind::Text:
        return c.Text(k.control);
    case Kind::Flag:
        return c.Checked(k.control) ? "1" : "0";
    case Kind::Position:
        return std::to_string(c.Position(k.control));
    case Kind::ShadowX:
        return std::to_string(window.engine.ShadowOffsetX);
    case Kind::ShadowY:
        return std::to_string(window.engine.ShadowOffsetY);
    case Kind::Colour:
        return ColourText(window.engine.CanvasColor);
    }
    // Only reached by a `Kind` value outside the cases above; it yields an empty value.
    return {};
}

/// Reads keys into the controls they belong to; each read keeps the control as it is
/// when the key is missing or its value does not fit.
class PresetReader {
  public:
    PresetReader(const IniFile& preset, PresetWindow& window)
        : preset_(preset), window_(window), c_(window.controls)
    {
    }

    // The default of -1 fails the range check, so a missing key leaves the combo as it is. For
    // example, "7" for a combo of 5 items is ignored, and "4" selects its last item.
    void ItemIndex(std::string_view key)
    {
        const PresetKey& k = Key(key);
        const int index = preset_.ReadInteger(k.section, k.key, -1);
        if (index >= 0 && index < int(c_.Items(k.control).size()))
            c_.SetItemIndex(k.control, index);
    }
    /// False when the key is missing or names no item of its combo.
    bool ItemText(std::string_view key)
    {
        const PresetKey& k = Key(key);
        if (!preset_.KeyExists(k.section, k.key))
            return false;
        const std::string name = preset_.ReadString(k.section, k.key, "");
        const std::vector<std::string> items = c_.Items(k.control);
        const auto found = std::find(items.begin(), items.end(), name);
        if (found == items.end())
            return false;
        c_.SetItemIndex(k.control, int(found - items.begin()));
        return true;
    }
    // Passing the current state as the default keeps the box unchanged when the key is missing.
    // The value goes to `Target`, the twin control when `readInto` is set.
    void Flag(std::string_view key)
    {
        const PresetKey& k = Key(key);
        const Control box = Target(k);
        c_.SetChecked(box, preset_.ReadBool(k.section, k.key, c_.Checked(box)));
    }
    /// Radio groups ignore an index outside their items; gauges clamp.
    void Position(std::string_view key)
    {
        const PresetKey& k = Key(key);
        c_.SetPosition(k.control, preset_.ReadInteger(k.section, k.key, c_.Position(k.control)));
    }
    // Without the `KeyExists` test, a missing key would blank the edit box with the empty default.
    void Text(std::string_view key)
    {
        const PresetKey& k = Key(key);
        if (preset_.KeyExists(k.section, k.key))
            c_.SetText(k.control, preset_.ReadString(k.section, k.key, ""));
    }
    // The engine's offsets are clamped first, then shown. The vertical label is negated: a stored
    // FXver of 3 shows "Up/Down       -3".
    void ShadowOffsets()
    {
        Engine& e = window_.engine;
        e.ShadowOffsetX = Offset("FXhor", e.ShadowOffsetX);
        e.ShadowOffsetY = Offset("FXver", e.ShadowOffsetY);
        // As the steppers show them: the vertical one counts upwards.
        c_.SetText(Control::ShadowX, "Left/Right       " + std::to_string(e.ShadowOffsetX));
        c_.SetText(Control::ShadowY, "Up/Down       " + std::to_string(-e.ShadowOffsetY));
    }
    void CanvasColour()
    {
        const PresetKey& k = Key("Canvas color");
        // An empty or unconvertible string leaves both the engine's colour and the swatches
        // unchanged.
        const auto colour = ColourFromText(preset_.ReadString(k.section, k.key, ""));
        if (!colour)
            return;
        window_.engine.CanvasColor = *colour;
        // Both swatches get the colour, so the main and masker pages show the same canvas colour.
        for (const Control swatch : {Control::CanvasColour, Control::MaskerCanvasColour})
            c_.SetColour(swatch, *colour);
    }
    /// True when the key holds an integer.
    bool Holds(std::string_view key) const
    {
        const PresetKey& k = Key(key);
        return preset_.ReadInteger(k.section, k.key, 0) == preset_.ReadInteger(k.section, k.key, 1);
    }
    /// The twin of a flag read into another control follows it, when the key is there.
    void Follow(std::string_view key)
    {
        const PresetKey& k = Key(key);
        if (Holds(key))
            c_.SetChecked(k.control, c_.Checked(Target(k)));
    }

  private:
    static Control Target(const PresetKey& k) { return k.readInto.value_or(k.control); }
    // Keeps the file's value within ±`kLargestShadowOffset`: 300 becomes 255 and -400 becomes
    // -255. A missing key keeps `current`.
    int Offset(std::string_view key, int current) const
    {
        const PresetKey& k = Key(key);
        return std::clamp(preset_.ReadInteger(k.section, k.key, current), -kLargestShadowOffset,
                          kLargestShadowOffset);
    }

    const IniFile& preset_;
    PresetWindow& window_;
    ControlAccess& c_;
};

// An empty `std::function` is skipped, because `PresetWindow`'s handlers may be empty.
void Run(const std::function<void()>& handler)
{
    if (handler)
        handler();
}

// "3E effect" is read inside the loop, before the handler runs. "FX setting" comes last, so its
// index is checked against the sub-types of the effect just loaded rather than those of the
// previous one.
void ReadCombos(PresetReader& read, const PresetWindow& window)
{
    for (const std::string_view key : {"Cell size", "Print size", "Resolution", "Pattern",
                                       "Cells per file", "Quorvex cell size", "3E effect"})
        read.ItemIndex(key);
    // The effect's sub-types are listed for it before one of them is chosen.
    Run(window.SelectGraphicFX);
    read.ItemIndex("FX setting");
}

/// The mask combos in their order; each error names its key.
std::vector<std::string> ReadMasks(PresetReader& read, const PresetWindow& window)
{
    // The order here is the order in which names are matched and errors are numbered. The alpha
    // mask has no handler: `Presets::ApplyLoadedOptions` applies it through `SetMask`.
    const std::pair<std::string_view, const std::function<void()>*> masks[] = {
        {"32Bit mask", &window.Set32Bitmask},
        {"Overlay mask", &window.SetOverlay},
        {"Source mask", &window.SetSourceMask},
        {"Alpha mask", nullptr}, // applied by the caller
    };
    std::vector<std::string> errors;
    for (const auto& [key, handler] : masks) {
        if (!read.ItemText(key))
            errors.push_back(std::string(key) + " could not be loaded");
        // The handler runs even when the name did not load, so it acts on whatever selection the
        // combo keeps.
        if (handler)
            Run(*handler);
    }
    return errors;
}

// Each `Follow` comes after the `Flag` read of its own key, so the copied state is the loaded one.
void ReadFlags(PresetReader& read)
{
    for (const std::string_view key :
         {"Split", "Resize library", "Blend", "Random build", "Auto rebuild", "Random pattern",
          "Single cell", "Apply multi-quorvexing", "Use every picture", "Colorize canvas",
          "Use as alpha", "Autosave", "Randomize"})
        read.Flag(key);
    read.Follow("Colorize canvas");
    read.Flag("Include subdirectories");
    read.Follow("Random pattern");
    read.Follow("Random build");
    for (const std::string_view key : {"Save as video", "Rotate mask", "Resize mask"})
        read.Flag(key);
}

void ReadPositions(PresetReader& read, ControlAccess& controls)
{
    for (const std::string_view key :
         {"Depth", "Amount", "Randomness", "Cell variation", "Quality", "Blend amount", "Divisions",
          "Portrait", "Quorvex overlap", "Contrast", "Lightness", "Saturate"})
        read.Position(key);
    // Copies the control's position, after the gauge's own clamping, not the raw file value; a
    // missing key leaves `SpecialPatternAmount` alone.
    if (read.Holds("Randomness"))
        controls.SetPosition(Control::SpecialPatternAmount,
                             controls.Position(Control::RandomPatternAmount));
}

// Numbers the errors from 1. Two failures give "Processed with errors:\r\n1. 32Bit mask could not
// be loaded\r\n2. Alpha mask could not be loaded".
void ShowErrors(Engine& engine, const std::vector<std::string>& errors)
{
    if (errors.empty())
        return;
    std::string text = "Processed with errors:";
    for (std::size_t i = 0; i < errors.size(); ++i)
        text += "\r\n" + std::to_string(i + 1) + ". " + errors[i];
    engine.Host().Warning(text);
}

} // namespace

// Only the path of `preset` is used: the writes go through a new `IniFile` on that path, inside
// one update.
bool WritePreset(IniFile& preset, const PresetWindow& window)
{
    // Every key reaches the file in one write, or none does; an update that is not
    // committed is dropped with its file object.
    IniFile file(preset.Path());
    if (!file.BeginUpdate())
        return false;
    // Keys are written in `kKeys` order, which is the order a new file gets. The first failed
    // write returns without committing.
    for (const PresetKey& k : kKeys)
        if (!file.WriteString(k.section, k.key, WrittenValue(k, window)))
            return false;
    return file.Commit();
}

// The order of steps matters: combos first (the effect before its sub-type), then masks, flags
// with their twins, and positions. Errors collected from the masks are shown only after every
// other key is read.
void ReadPreset(const IniFile& preset, PresetWindow& window)
{
    PresetReader read(preset, window);
    ReadCombos(read, window);
    const std::vector<std::string> errors = ReadMasks(read, window);
    ReadFlags(read);
    ReadPositions(read, window.controls);
    read.ShadowOffsets();
    for (const std::string_view key : {"Average mix", "Transparent", "Colorize", "Average colors",
                                       "Color impression", "Pixel comparison"})
        read.Flag(key);
    for (const std::string_view key : {"Resize to", "Mix shape", "Mix type"})
        read.Position(key);
    read.CanvasColour();
    for (const std::string_view key : {"Minimum angle", "Maximum angle", "Resize value"})
        read.Text(key);
    ShowErrors(window.engine, errors);
}
