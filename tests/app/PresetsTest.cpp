// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Presets.h"
#include "ControlWidgets.h"

#include "Engine.h"
#include "FileSystem.h"
#include "FileText.h"
#include "PortableFolder.h"

#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

namespace fs = std::filesystem;

// The combos whose selected item index Snapshot records, one entry per combo, so a saved preset
// and a reloaded window can be compared item by item.
const Control kCombos[] = {Control::CellSize,    Control::PrintSize,    Control::Density,
                           Control::Pattern,     Control::CellsPerFile, Control::AlphaMask,
                           Control::SubCellSize, Control::Effect,       Control::Overlay,
                           Control::EffectStyle, Control::Overlay32,    Control::MaskerPattern,
                           Control::SourceMask};
// The check boxes a preset holds. ChangeEveryOption checks every one of them and then clears Blend
// again, so each flag moves away from where a new window has it.
const Control kFlags[] = {Control::Split,
                          Control::ResizeLibrary,
                          Control::Blend,
                          Control::RandomBuild,
                          Control::AutoRebuild,
                          Control::RandomPattern,
                          Control::SingleCell,
                          Control::MultiFile,
                          Control::UseEveryPicture,
                          Control::StartColoredCanvas,
                          Control::UseAsAlpha,
                          Control::Autosave,
                          Control::RandomizeEvery,
                          Control::ColoredCanvas,
                          Control::IncludeSubfolders,
                          Control::SpecialPattern,
                          Control::SpecialRandomBuild,
                          Control::SaveVideo,
                          Control::RotateMasks,
                          Control::RandomMaskSize,
                          Control::OverlayAverageMix,
                          Control::OverlayTransparent,
                          Control::OverlayColorize,
                          Control::PixelComparison,
                          Control::AverageColors,
                          Control::ColorImpression};
// The track-bar style controls whose numeric positions a preset holds. Snapshot records their
// positions as decimal text.
const Control kPositions[] = {Control::EffectDepth,
                              Control::EffectAmount,
                              Control::RandomPatternAmount,
                              Control::Variation,
                              Control::Quality,
                              Control::BlendAmount,
                              Control::MixDivisions,
                              Control::MixRatio,
                              Control::SubOverlap,
                              Control::PreContrast,
                              Control::PreLighten,
                              Control::PreSaturation,
                              Control::SpecialPatternAmount,
                              Control::ResizeTo,
                              Control::MixShape,
                              Control::MixType};
// The edit boxes whose free text a preset holds. Snapshot stores that text as it stands.
const Control kTexts[] = {Control::RotateFrom, Control::RotateTo, Control::MaskMinimumSize};

/// Control values; the shadow offsets and the canvas colour under the controls that show them.
using State = std::map<Control, std::string>;

/// Every value a preset holds, by control (the engine's by their names).
State Snapshot(MainWindow& form)
{
    // A std::map keyed by control, so two snapshots compare equal only when they hold the same
    // keys with the same text. A failing EXPECT_EQ then prints both maps.
    State state;
    for (const Control combo : kCombos)
        state[combo] = std::to_string(form.ItemIndex(combo));
    // Each flag is stored as "1" or "0", the form the preset file uses for flags. None of the
    // flags is also in the combo list, so emplace always inserts.
    for (const Control flag : kFlags)
        state.emplace(flag, form.Checked(flag) ? "1" : "0");
    for (const Control position : kPositions)
        state[position] = std::to_string(form.Position(position));
    for (const Control text : kTexts)
        state[text] = form.Text(text);
    // The shadow offsets and canvas colour live on the engine, not in a listed control, so they
    // are filed under the controls that display them.
    const Engine& e = form.engine();
    state[Control::ShadowX] = std::to_string(e.ShadowOffsetX);
    state[Control::ShadowY] = std::to_string(e.ShadowOffsetY);
    state[Control::CanvasColour] = ColourText(e.CanvasColor);
    return state;
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions return void and this helper must
// return the widget. On a miss the test carries on with nullptr, and the failure is already
// recorded.
QWidget* Existing(MainWindow& form, Control control)
{
    QWidget* widget = Widget<QWidget>(form, control);
    EXPECT_NE(widget, nullptr) << control;
    return widget;
}

/// Chooses an item as a user does, so that the combo's handler runs.
void Choose(MainWindow& form, Control combo, const char* item)
{
    // A fatal assertion here only leaves Choose, not the calling test. The caller goes on with the
    // combo unchanged, and the failure is already recorded.
    auto* box = Widget<QComboBox>(form, combo);
    ASSERT_NE(box, nullptr) << combo;
    ASSERT_GE(box->findText(item), 0) << item;
    // Qt's setCurrentIndex emits currentIndexChanged only when the index really changes. Choosing
    // the item that is already current therefore runs no handler.
    box->setCurrentIndex(box->findText(item));
}

/// A program folder with the default settings file and masks and a small library.
class PresetFolder : public PortableFolder {
  public:
    // Builds the folder in a fixed order. First come the default settings file and the Masks tree,
    // then the two-colour "Colours" library, then the result path, so a started window finds
    // everything under this folder.
    PresetFolder()
    {
        // QUORVEX_RESOURCES is a string literal, so it joins "/defaults" at compile time.
        const fs::path defaults = QUORVEX_RESOURCES "/defaults";
        fs::copy_file(defaults / "Quorvex.ini", Path("Quorvex.ini"),
                      fs::copy_options::overwrite_existing);
        fs::copy(defaults / "Masks", Path("Masks"),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // This library is the one the Library box shows after start-up, which the last test checks
        // by its name "Colours".
        AddLibrary("Colours", {{200, 0, 0}, {0, 200, 0}});
        // Points results into the folder so that saving a run leaves nothing outside it.
        Settings().WriteString("Directories", "Result Path", Path("Results"));
    }
    // No extension is added here. Tests pass "night" or "night.kvt" to exercise how SavePreset
    // treats each.
    std::string Preset(const std::string& name) const { return Path("Presets/" + name); }
    void WritePreset(const std::string& name, std::string_view text) const
    {
        // create_directories is a no-op when the folder exists. A fresh PresetFolder has no
        // Presets folder until something writes into it.
        fs::create_directories(Path("Presets"));
        WriteFileText(Preset(name), text);
    }
};

/// A started main window with the preset page in front, as a user sees it when saving
/// or loading.
struct StartedForm {
    // The window starts from the folder's settings file, so options saved there by an earlier
    // window carry over into a later one.
    explicit StartedForm(const PresetFolder& folder)
    {
        EXPECT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);
        Widget<QTabWidget>(form, Control::Pages)->setCurrentIndex(6);
    }
    /// Loads the combo's item `item` as a user's choice does.
    void LoadFromCombo(int item)
    {
        // The index is set first because LoadPreset reads the selected item. Item 0, "Default
        // settings", reads "Default set.kvt"; any other item reads "<item>.kvt" from the Presets
        // folder, as the tests below show.
        form.SetItemIndex(Control::Preset, item);
        form.presets().LoadPreset(Existing(form, Control::Preset));
    }
    // The window lives exactly as long as this struct. Ending the block that holds a StartedForm
    // closes its window.
    MainWindow form;
};

/// Moves every option a preset holds away from where a new window has it.
void ChangeEveryOption(MainWindow& form)
{
    // These combos are set by index directly; only the combos whose side effects the tests check
    // go through Choose.
    for (const auto& [combo, index] : {std::pair{Control::CellSize, 7},
                                       {Control::PrintSize, 4},
                                       {Control::Density, 5},
                                       {Control::CellsPerFile, 2},
                                       {Control::SubCellSize, 9}})
        form.SetItemIndex(combo, index);
    // Choosing through the combo runs its handler. For "Brick" that handler also sets the masker
    // pattern text and the engine's pattern kind, which the round-trip test checks after loading.
    Choose(form, Control::Pattern, "Brick");
    Choose(form, Control::Effect, "Buttonize Circle");
    Choose(form, Control::EffectStyle, "Doubleround");
    Choose(form, Control::AlphaMask, "m_Round");
    Choose(form, Control::Overlay, "o_Frame");
    Choose(form, Control::SourceMask, "s_Circle");
    // After this loop every flag is checked. Blend is then cleared so it too differs from the new
    // window's setting.
    for (const Control flag : kFlags)
        form.SetChecked(flag, true);
    form.SetChecked(Control::Blend, false);
    // Checked again after the loop so these two are the last of the match options set. The saved
    // file then shows pixel comparison set and colour impression clear.
    form.SetChecked(Control::OverlayColorize, true);
    form.SetChecked(Control::PixelComparison, true);
    // MixRatio takes a negative position, which checks that signs survive the round trip.
    for (const auto& [gauge, position] : {std::pair{Control::EffectDepth, 8},
                                          {Control::EffectAmount, 9},
                                          {Control::RandomPatternAmount, 5},
                                          {Control::SpecialPatternAmount, 5},
                                          {Control::Variation, 7},
                                          {Control::Quality, 30},
                                          {Control::BlendAmount, 80},
                                          {Control::MixDivisions, 12},
                                          {Control::MixRatio, -2},
                                          {Control::SubOverlap, 60},
                                          {Control::PreContrast, 7},
                                          {Control::PreLighten, 8},
                                          {Control::PreSaturation, 9},
                                          {Control::ResizeTo, 4},
                                          {Control::MixShape, 2},
                                          {Control::MixType, 1}})
        form.SetPosition(gauge, position);
    form.SetText(Control::RotateFrom, "-45");
    form.SetText(Control::RotateTo, "60");
    form.SetText(Control::MaskMinimumSize, "35");
    // The engine fields have no list entry, so they are set directly and captured under their
    // display controls by Snapshot.
    Engine& e = form.engine();
    e.ShadowOffsetX = -7;
    e.ShadowOffsetY = 9;
    e.CanvasColor = Rgb8{0x12, 0x34, 0x56};
}

} // namespace

// Saves every option from one window, then loads the file into a second window started from the
// same settings. The test expects identical snapshots and no message boxes.
TEST(Presets, EveryOptionComesBackThroughAFreshWindow)
{
    PresetFolder folder;
    MessageBoxAnswerer answerer;
    State saved;
    {
        StartedForm started(folder);
        ChangeEveryOption(started.form);
        saved = Snapshot(started.form);
        // The user types no extension; SavePreset appends ".kvt", which is why the file is opened
        // as "night.kvt".
        started.form.presets().ChooseSaveFile = [&] { return folder.Preset("night"); };
        started.form.presets().SavePreset();
    }
    const IniFile file(folder.Preset("night.kvt"));
    // The match-method keys are crossed: "Average colors" holds "Pixel comparison".
    EXPECT_EQ(file.ReadString("Initial", "Average colors", ""), "1");
    EXPECT_EQ(file.ReadString("Initial", "Color impression", ""), "0");
    // The colour is written as "$00" followed by the blue, green and red bytes. Rgb8{0x12, 0x34,
    // 0x56} therefore becomes "$00563412".
    EXPECT_EQ(file.ReadString("Special", "Canvas color", ""), "$00563412");
    const std::string text = ReadFileText(file.Path());
    // Each section's offset in the file text. npos is the largest size_t, so a missing section
    // sorts last; sorted offsets with a last entry other than npos mean every section is present,
    // in this order.
    std::vector<std::size_t> sections;
    for (const char* section :
         {"[Initial]", "[Library]", "[Mask]", "[Quorvex]", "[Special]", "[Mixer]", "[Filter]"})
        sections.push_back(text.find(section));
    EXPECT_TRUE(std::is_sorted(sections.begin(), sections.end()));
    EXPECT_NE(sections.back(), std::string::npos);

    // The first window has closed by now. This one starts from the settings file as the first
    // window left it.
    StartedForm started(folder);
    MainWindow& form = started.form;
    // These two are settings too, so the new window starts with them as saved.
    form.SetChecked(Control::ResizeLibrary, false);
    form.SetChecked(Control::Blend, true);
    // Taken before the load so the backup can be compared with the options the load replaced.
    const State fresh = Snapshot(form);
    form.presets().ChooseOpenFile = [&] { return file.Path(); };
    // The load button's handler asks ChooseOpenFile for a path instead of reading the preset
    // combo.
    form.presets().LoadPreset(Existing(form, Control::PresetLoad));

    EXPECT_EQ(Snapshot(form), saved);
    EXPECT_EQ(form.Text(Control::MaskerPattern), "Brick");
    EXPECT_EQ(form.engine().PatternKind, 3);
    EXPECT_EQ(form.engine().AnalysisMethod, 2);
    // The labels format the offsets. The Y label shows the offset with its sign flipped: an offset
    // of 9 reads "Up/Down -9".
    EXPECT_EQ(form.Text(Control::ShadowX), "Left/Right       -7");
    EXPECT_EQ(form.Text(Control::ShadowY), "Up/Down       -9");
    // A preset loaded from a file is appended to the preset combo and becomes its selected item.
    EXPECT_EQ(form.Items(Control::Preset).back(), "night");
    EXPECT_EQ(form.Text(Control::Preset), "night");
    // The backup holds the options from before the load.
    const IniFile backup(folder.Preset("Backup set.kvt"));
    // The default of -9 is no valid cell size index, so a backup missing the key fails the
    // comparison.
    EXPECT_EQ(std::to_string(backup.ReadInteger("Initial", "Cell size", -9)),
              fresh.at(Control::CellSize));
    // Any message box shown during save or load fails the test, with its text.
    for (const auto& box : answerer.boxes)
        ADD_FAILURE() << "message: " << box.text;
}

// Masks named in a preset but absent from the Masks folder are collected and shown in one warning
// once the whole file is read. Every other key is still applied.
TEST(Presets, UnknownMasksAreReportedTogetherAfterEveryOtherKeyIsRead)
{
    PresetFolder folder;
    // Alpha and overlay masks name files that do not exist. "o32_None" and the existing "s_Frame"
    // must load without error.
    folder.WritePreset("old.kvt", "[Initial]\r\nCell size=2\r\n[Mask]\r\nAlpha mask=m_Gone\r\n"
                                  "Overlay mask=o_Gone\r\n32Bit mask=o32_None\r\n"
                                  "Source mask=s_Frame\r\n[Filter]\r\nSaturate=9\r\n");
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    MainWindow& form = started.form;
    const State before = Snapshot(form);
    started.LoadFromCombo(1);

    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].icon, QMessageBox::Warning);
    // The overlay error is listed before the alpha error, although the file names the alpha mask
    // first.
    EXPECT_EQ(answerer.boxes[0].text, "Processed with errors:\r\n1. Overlay mask could not be "
                                      "loaded\r\n2. Alpha mask could not be loaded");
    EXPECT_EQ(form.ItemIndex(Control::CellSize), 2);
    EXPECT_EQ(form.Text(Control::SourceMask), "s_Frame");
    EXPECT_EQ(form.Position(Control::PreSaturation), 9);
    // The value label next to the saturation gauge follows the loaded position.
    EXPECT_EQ(form.Text(Control::PreSaturationValue), "9");
    // An alpha mask that cannot load leaves the combo on the item it had before.
    EXPECT_EQ(form.ItemIndex(Control::AlphaMask), std::stoi(before.at(Control::AlphaMask)));
}

// Each case types a name, answers the overwrite question and states whether it is asked and which
// file then holds the save. An existing "night.kvt" is present every time.
TEST(Presets, SaveAddsTheExtensionAndAsksBeforeReplacingThatFile)
{
    const std::string existing = "[Initial]\r\nCell size=1\r\n[Notes]\r\nkeep=me\r\n";
    const struct {
        const char* typed;
        QMessageBox::StandardButton answer;
        bool asked;
        const char* written; ///< nullptr: nothing is written
    } cases[] = {
        {"night", QMessageBox::No, true, nullptr},
        {"night", QMessageBox::Yes, true, "night.kvt"},
        {"night.kvt", QMessageBox::No, true, nullptr},
        {"night.kvt", QMessageBox::Yes, true, "night.kvt"},
        {"night.KVT", QMessageBox::NoButton, false, "night.KVT.kvt"},
    };
    PresetFolder folder;
    StartedForm started(folder);
    MainWindow& form = started.form;
    EXPECT_EQ(form.Items(Control::Preset), std::vector<std::string>{"Default settings"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.asked ? " asked" : ""));
        // Removed each round, so the ".KVT" case never finds its own target and is never asked.
        fs::remove(folder.Preset("night.KVT.kvt"));
        // Rewritten each round so a "No" answer can be checked against unchanged text.
        folder.WritePreset("night.kvt", existing);
        MessageBoxAnswerer answerer;
        answerer.answer = c.answer;
        // For "night.KVT" the extension test is case-sensitive. ".kvt" is appended, giving
        // "night.KVT.kvt", a new file, so no question is asked.
        form.presets().ChooseSaveFile = [&] { return folder.Preset(c.typed); };
        form.presets().SavePreset();

        ASSERT_EQ(answerer.boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(answerer.boxes[0].text,
                      "Are you sure you want to replace an existing preset-file?");
        }
        if (!c.written) {
            EXPECT_EQ(ReadFileText(folder.Preset("night.kvt")), existing);
            continue;
        }
        const IniFile written(folder.Preset(c.written));
        EXPECT_EQ(written.ReadInteger("Initial", "Cell size", -9),
                  form.ItemIndex(Control::CellSize));
        // Overwriting keeps sections the preset does not own: "Notes" survives in the replaced
        // "night.kvt" and is absent from the new file.
        EXPECT_EQ(written.ReadString("Notes", "keep", ""),
                  c.written == std::string("night.kvt") ? "me" : "");
    }
    // Saved presets can be chosen at once.
    EXPECT_EQ(form.Items(Control::Preset),
              (std::vector<std::string>{"Default settings", "night", "night.KVT"}));
    // Saving adds names to the combo but leaves its selection on "Default settings".
    EXPECT_EQ(form.ItemIndex(Control::Preset), 0);
}

TEST(Presets, AReadOnlyPresetIsLeftAsItIs)
{
    PresetFolder folder;
    StartedForm started(folder);
    folder.WritePreset("night.kvt", "[Initial]\r\nCell size=1\r\n");
    // Owner read-only, so writing after a "Yes" answer fails.
    fs::permissions(folder.Preset("night.kvt"), fs::perms::owner_read);
    MessageBoxAnswerer answerer;
    answerer.answer = QMessageBox::Yes;
    started.form.presets().ChooseSaveFile = [&] { return folder.Preset("night.kvt"); };
    started.form.presets().SavePreset();

    // The first box is the overwrite question; the second reports the failed write.
    ASSERT_EQ(answerer.boxes.size(), 2u);
    EXPECT_EQ(answerer.boxes[1].text, "Unable to write to " + folder.Preset("night.kvt"));
    EXPECT_EQ(ReadFileText(folder.Preset("night.kvt")), "[Initial]\r\nCell size=1\r\n");
}

TEST(Presets, LoadingTheBackupRestoresTheOptionsBeforeTheLastLoad)
{
    PresetFolder folder;
    // "Default set.kvt" is what item 0 loads.
    folder.WritePreset("Default set.kvt", "[Initial]\r\nCell size=9\r\nQuality=3\r\n");
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    MainWindow& form = started.form;
    form.SetItemIndex(Control::CellSize, 2);
    form.SetPosition(Control::Quality, 15);
    // Loading writes the options from before the load into "Backup set.kvt": cell size 2 and
    // quality 15 here.
    started.LoadFromCombo(0);
    ASSERT_EQ(form.ItemIndex(Control::CellSize), 9);
    const std::string backup = ReadFileText(folder.Preset("Backup set.kvt"));

    // Offers the backup as item 1, as a listing of the Presets folder would.
    form.SetItems(Control::Preset, {"Default settings", "Backup set"});
    started.LoadFromCombo(1);
    EXPECT_EQ(form.ItemIndex(Control::CellSize), 2);
    EXPECT_EQ(form.Position(Control::Quality), 15);
    // Loading the backup itself leaves the backup file as it was, so a second undo still returns
    // the same options.
    EXPECT_EQ(ReadFileText(folder.Preset("Backup set.kvt")), backup);
}

// With no Presets folder, loading "Default settings" changes no option and shows nothing. The
// backup is still written and creates the folder.
TEST(Presets, DefaultSettingsWithoutItsFileOnlyWritesTheBackup)
{
    PresetFolder folder;
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    ASSERT_FALSE(DirectoryExists(folder.Path("Presets")));
    const State before = Snapshot(started.form);
    started.LoadFromCombo(0);

    EXPECT_EQ(Snapshot(started.form), before);
    EXPECT_TRUE(answerer.boxes.empty());
    // The Presets folder is the program's own: the backup makes it.
    const IniFile backup(folder.Preset("Backup set.kvt"));
    EXPECT_EQ(backup.ReadString("Mask", "Alpha mask", "?"), started.form.Text(Control::AlphaMask));
}

TEST(Presets, ABackupThatCannotBeWrittenIsReportedAndTheLoadGoesOn)
{
    PresetFolder folder;
    // Naming all four masks as none keeps mask errors out of the message, so only the backup
    // failure is reported.
    folder.WritePreset("Default set.kvt", "[Initial]\r\nCell size=9\r\n[Mask]\r\n"
                                          "Alpha mask=m_None\r\nOverlay mask=o_None\r\n"
                                          "32Bit mask=o32_None\r\nSource mask=s_None\r\n");
    // A directory at the backup's path makes the backup write fail.
    fs::create_directory(folder.Preset("Backup set.kvt"));
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    started.LoadFromCombo(0);

    ASSERT_EQ(answerer.boxes.size(), 1u);
    EXPECT_EQ(answerer.boxes[0].text, "Unable to write to " + folder.Preset("Backup set.kvt"));
    // The load still applies the preset after reporting the backup failure.
    EXPECT_EQ(started.form.ItemIndex(Control::CellSize), 9);
}

// A damaged or empty preset applies only the keys it still holds. A file without a 32Bit mask key
// always yields that mask's error first.
TEST(Presets, DamagedFilesChangeOnlyWhatTheyStillHold)
{
    const std::string kMaskErrors = "Processed with errors:\r\n1. 32Bit mask could not be loaded";
    const struct {
        const char* name;
        std::string text;
        State changes;
    } cases[] = {
        {"empty", "", {}},
        {"not INI", std::string("\x89PNG\r\n\x1a\n\0\0=[]\xff\xfe=1\n", 16), {}},
        {"truncated", "[Initial]\r\nCell size=7\r\nPrint si", {{Control::CellSize, "7"}}},
    };
    PresetFolder folder;
    StartedForm started(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WritePreset("Default set.kvt", c.text);
        // Each case starts from the window as the previous case left it, so the truncated case's
        // cell size of 7 stays applied.
        State want = Snapshot(started.form);
        for (const auto& [control, value] : c.changes)
            want[control] = value;
        MessageBoxAnswerer answerer;
        started.LoadFromCombo(0);

        EXPECT_EQ(Snapshot(started.form), want);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        // starts_with allows other mask errors after the 32Bit one.
        EXPECT_TRUE(answerer.boxes[0].text.starts_with(kMaskErrors)) << answerer.boxes[0].text;
    }
}

// Out-of-range numbers are clamped to the control's range, while text that is not a usable value
// leaves the control as it was, and neither raises a message.
TEST(Presets, ValuesOutsideTheirControlsAreClampedOrKeepTheControl)
{
    PresetFolder folder;
    folder.WritePreset("odd.kvt", "[Initial]\r\nCell size=99\r\nPrint size=-1\r\n"
                                  "Resolution=abc\r\nCell variation=500\r\nQuality=-40\r\n"
                                  "Autosave=2\r\nSplit=x\r\n[Library]\r\nResize to=9\r\n"
                                  "[Mask]\r\nAlpha mask=m_None\r\nOverlay mask=o_None\r\n"
                                  "32Bit mask=o32_None\r\nSource mask=s_None\r\n"
                                  "3E effect=70000\r\nFXhor=99999999\r\nFXver=-99999999\r\n"
                                  "[Special]\r\nCanvas color=clNoSuchColour\r\n"
                                  "[Mixer]\r\nMix shape=-1\r\n");
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    State want = Snapshot(started.form);
    // Cell variation 500 clamps to 20 and Quality -40 to 0. Autosave 2 counts as checked.
    want[Control::Variation] = "20";
    want[Control::Quality] = "0";
    want[Control::Autosave] = "1";
    // FXhor 99999999 clamps to 255 and FXver -99999999 to -255.
    want[Control::ShadowX] = "255";
    want[Control::ShadowY] = "-255";
    // Each "None" mask selects the combo's first item.
    for (const Control mask :
         {Control::AlphaMask, Control::Overlay, Control::Overlay32, Control::SourceMask})
        want.insert_or_assign(mask, "0");
    // Item 1 is "odd", the only preset besides the default entry.
    started.LoadFromCombo(1);

    EXPECT_EQ(Snapshot(started.form), want);
    // Cell size 99, Print size -1, Resolution "abc", Split "x", Resize to 9, 3E effect 70000, an
    // unknown colour name and Mix shape -1 change nothing and raise no message.
    EXPECT_TRUE(answerer.boxes.empty());
}

// A combo item that is not a plain preset name is refused before any file is read. Both a
// parent-folder path and a name with a control character show the same message.
TEST(Presets, ComboNamesCannotReachOutsideThePresetsFolder)
{
    PresetFolder folder;
    const std::string outside = "[Initial]\r\nCell size=7\r\n";
    WriteFileText(folder.Path("outside.kvt"), outside);
    // The control character is in the file's real name, so a refusal cannot come from the file
    // being absent.
    folder.WritePreset("bad\x01name.kvt", outside);
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    MainWindow& form = started.form;
    const int cellSize = form.ItemIndex(Control::CellSize);
    for (const char* name : {"../outside", "bad\x01name"}) {
        SCOPED_TRACE(name);
        answerer.boxes.clear();
        // Replaces the whole list so item 1 is the bad name under test.
        form.SetItems(Control::Preset, {"Default settings", name});
        started.LoadFromCombo(1);

        EXPECT_EQ(form.ItemIndex(Control::CellSize), cellSize);
        ASSERT_EQ(answerer.boxes.size(), 1u);
        EXPECT_EQ(answerer.boxes[0].text,
                  "\"" + std::string(name) + "\" is not the name of a preset file");
    }
}

// At start-up the combo lists "Default settings" and then every ".kvt" name without its extension,
// and the default set loads only when the setting asks.
TEST(Presets, StartUpListsThePresetsAndLoadsTheDefaultSetWhenAsked)
{
    for (const bool loadAtStart : {true, false}) {
        SCOPED_TRACE(loadAtStart);
        PresetFolder folder;
        folder.Settings().WriteInteger("Settings", "LoadPresetAtStartup", loadAtStart);
        folder.WritePreset("Default set.kvt", "[Initial]\r\nCell size=9\r\n");
        // "c.txt" and the upper-case "x.KVT" are not listed; the extension match is
        // case-sensitive.
        for (const char* other : {"b.kvt", "a.kvt", "c.txt", "x.KVT"})
            folder.WritePreset(other, "");
        MessageBoxAnswerer answerer;
        MainWindow form;
        ASSERT_EQ(form.FormCreate(folder.Paths()), StartUpResult::Ready);

        // "Default set" comes after "b", so the names are ordered without regard to case.
        EXPECT_EQ(form.Items(Control::Preset),
                  (std::vector<std::string>{"Default settings", "a", "b", "Default set"}));
        EXPECT_EQ(form.ItemIndex(Control::Preset), 0);
        // 9 comes from "Default set.kvt"; 4 is the new window's cell size.
        EXPECT_EQ(form.ItemIndex(Control::CellSize), loadAtStart ? 9 : 4);
        // Only a start-up load writes a backup.
        EXPECT_EQ(FileExists(folder.Preset("Backup set.kvt")), loadAtStart);
    }
}

// A window saved before any change writes text identical, byte for byte, to the shipped default
// set.
TEST(Presets, TheShippedDefaultSetHoldsTheOptionsOfANewWindow)
{
    PresetFolder folder;
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    started.form.presets().ChooseSaveFile = [&] { return folder.Preset("new.kvt"); };
    started.form.presets().SavePreset();

    EXPECT_EQ(ReadFileText(folder.Preset("new.kvt")),
              ReadFileText(QUORVEX_RESOURCES "/presets/Default set.kvt"));
}

TEST(Presets, TheLibraryBoxNamesWhatTheNextRunUsesAfterALoad)
{
    PresetFolder folder;
    folder.WritePreset("one.kvt", "[Quorvex]\r\nSingle cell=1\r\n");
    folder.WritePreset("library.kvt", "[Quorvex]\r\nSingle cell=0\r\n");
    MessageBoxAnswerer answerer;
    StartedForm started(folder);
    MainWindow& form = started.form;
    const Engine& e = form.engine();
    form.SetItems(Control::Preset, {"Default settings", "one", "library"});
    // The library from PresetFolder is loaded and selected after start-up.
    ASSERT_EQ(form.Text(Control::Library), "Colours");
    ASSERT_EQ(e.LoadedLibraryIndex, form.ItemIndex(Control::Library));

    // A preset in single-cell mode shows the single cell, which the run then uses.
    started.LoadFromCombo(1);
    EXPECT_TRUE(e.SingleCellMode);
    EXPECT_EQ(form.Text(Control::Library), "Single cell Quorvexing");
    // Back out of it, the box shows the library that is loaded again.
    started.LoadFromCombo(2);
    EXPECT_FALSE(e.SingleCellMode);
    EXPECT_EQ(form.Text(Control::Library), "Colours");
    EXPECT_EQ(e.LoadedLibraryIndex, form.ItemIndex(Control::Library));
}
