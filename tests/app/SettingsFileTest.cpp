// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"
#include "FileText.h"

#include "Engine.h"
#include "FakeControls.h"
#include "IniFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// The 24 check boxes whose states the settings file stores; the round-trip tests flip each one
// away from its initial state and expect it back after a fresh read.
const Control kCheckBoxes[] = {
    Control::ResizeLibrary,      Control::AutoCharacterize,     Control::Blend,
    Control::AddSourceToHistory, Control::LimitHistory,         Control::DifferentSaveLocation,
    Control::PrintTextOn,        Control::PrintLogoOn,          Control::ShowGrid,
    Control::AlwaysBlend,        Control::DeleteTemporaryCells, Control::ColorizeCells,
    Control::ResizeEditWindow,   Control::StartColoredCanvas,   Control::EmptyCanvas,
    Control::RandomPixels,       Control::ShowPreviewWindow,    Control::SplitSizeLimit,
    Control::LoadDefaultPreset,  Control::MinimumDistance,      Control::AlwaysBlur,
    Control::BlurForAnalysis,    Control::Autosave,             Control::SubCellPrefixOn,
};

// The controls as the window lays them out, before any settings are read.
void SetInitialState(FakeControls& controls)
{
    // Only these boxes are set, and only to true; a box that is already checked stays checked, so
    // a test that reuses a control set must clear it before calling this.
    for (const Control name :
         {Control::Blend, Control::AddSourceToHistory, Control::LimitHistory,
          Control::ColorizeCells, Control::ResizeEditWindow, Control::MinimumDistance,
          Control::AlwaysBlur, Control::BlurForAnalysis})
        controls.checked[name] = true;
    // Texts and positions are assigned as whole maps, dropping every earlier entry; these are the
    // values a missing key leaves in place.
    controls.texts = {{Control::HistoryLimit, "10"},
                      {Control::DefaultBlend, "50"},
                      {Control::ColorizeAmount, "25"},
                      {Control::RandomPixelCount, "100"},
                      {Control::SplitSizeMegabytes, "50"}};
    // BlendAmount mirrors DefaultBlend: reading DefaultBlend 30 moves it to 70, 100 minus the
    // text.
    controls.positions = {{Control::ResizeTo, 1}, {Control::BlendAmount, 50}};
    controls.itemIndexes[Control::EditWindowSize] = 3;
}

// One engine, control set and settings window share a settings file in a temporary folder; each
// test saves or reads through the window and inspects the file, the controls and the host.
class SettingsFileTest : public ::testing::Test {
  protected:
    SettingsFileTest() { engine.SettingsFile = folder.File("Quorvex.ini"); }
    void SetUp() override { SetInitialState(controls); }

    TempFolder folder;
    RecordingHost host;
    Engine engine{host};
    FakeControls controls;
    // The two colour bytes the window reads into and saves from; out-of-range values in the file
    // read back as 9 and 8.
    std::uint8_t barColor = 9, previewColor = 8;
    // Counts calls of the window's callback: a full save makes it 1, a save stopped by bad text
    // leaves it 0.
    int memoryShown = 0;
    // Members are built in declaration order: host before the engine that takes it, and everything
    // before the window that takes engine, controls and both colour bytes.
    SettingsWindow window{engine, controls, barColor, previewColor, [this] { ++memoryShown; }};
};

} // namespace

TEST_F(SettingsFileTest, EveryKeyComesBackThroughAFreshWindow)
{
    // Every control away from its initial state.
    for (const Control name : kCheckBoxes)
        controls.checked[name] = !controls.checked[name];
    // Blend and AlwaysBlend share keys, as do the two canvas boxes; the flip could leave a pair in
    // a state the keys cannot carry, so both of each pair are checked, which reads back as set.
    controls.checked[Control::Blend] = controls.checked[Control::AlwaysBlend] = true; // AlwaysBlend
    controls.checked[Control::StartColoredCanvas] = controls.checked[Control::EmptyCanvas] =
        true; // EmptyCanvas
    // ResizeEditWindow is carried by the EditWindowSize key itself, where 0 reads back as
    // unchecked, so the box must be on for index 4 to come back.
    controls.checked[Control::ResizeEditWindow] = true;
    controls.itemIndexes[Control::EditWindowSize] = 4;
    controls.positions[Control::ResizeTo] = 4;
    // The leading space in RandomPixelCount is dropped on the way: it reads back as "250".
    controls.texts = {
        {Control::HistoryLimit, "7"},        {Control::SaveLocation, "/home/u/Results"},
        {Control::PrintText, "Made here"},   {Control::PrintLogo, "/home/u/Logos/mark.png"},
        {Control::DefaultBlend, "30"},       {Control::ColorizeAmount, "60"},
        {Control::RandomPixelCount, " 250"}, {Control::SplitSizeMegabytes, "120"},
        {Control::SubCellPrefix, "cut_"}};
    // Away from 9 and 8, so the fresh read shows both bytes were written; bar colour 3 comes back
    // named Olive with gauge colour 128, 128, 0.
    barColor = 3;
    previewColor = 5;
    // ResizeLibrary names the changed control, yet the file gets every key of the section, as the
    // key list shows.
    SaveSettings(window, Control::ResizeLibrary);
    // The message, and with it front(), is evaluated only when the assertion fails, that is when
    // warnings is not empty.
    ASSERT_TRUE(host.warnings.empty()) << host.warnings.front();

    const IniFile file(engine.SettingsFile);
    // The vector comparison pins each key name and its order as SectionKeys reports it, 31 keys;
    // the logo path and print text go to other sections.
    EXPECT_EQ(file.SectionKeys("Settings"), (std::vector<std::string>{"Resize Mode",
                                                                      "SourceAdd Mode",
                                                                      "DefaultSave",
                                                                      "SourceLimit Mode",
                                                                      "SourceLimit",
                                                                      "Turbo Mode",
                                                                      "Random Pixels",
                                                                      "SizeIndex",
                                                                      "ShowText",
                                                                      "ShowLogo",
                                                                      "Quorvex",
                                                                      "ShowGrid",
                                                                      "AlwaysBlend",
                                                                      "CellColorize",
                                                                      "Blend",
                                                                      "Colorize",
                                                                      "EmptyCanvas",
                                                                      "ColorBarColor",
                                                                      "ShowPreviewWindow",
                                                                      "PreviewWindowColor",
                                                                      "EditWindowSize",
                                                                      "AutoLibCharacterize",
                                                                      "LoadPresetAtStartup",
                                                                      "ManualSplit",
                                                                      "ManualSplitSize",
                                                                      "MinimumDistance",
                                                                      "AlwaysBlurredBlend",
                                                                      "ColorAnalysisBlur",
                                                                      "Autosave",
                                                                      "SubCellPrefix Mode",
                                                                      "SubCellPrefix"}));
    EXPECT_EQ(file.ReadString("Directories", "Logo Path", ""), "/home/u/Logos");
    EXPECT_EQ(file.ReadString("Logo", "Logo File", ""), "mark.png");
    EXPECT_EQ(file.ReadString("Extras", "Mosaic Text", ""), "Made here");
    EXPECT_EQ(memoryShown, 1);

    // A copy taken before reading, since the fresh controls start from the initial state and any
    // key that fails to come back shows up as a difference.
    const FakeControls saved = controls;
    FakeControls fresh;
    SetInitialState(fresh);
    std::uint8_t freshBar = 9, freshPreview = 8;
    RecordingHost freshHost;
    Engine freshEngine{freshHost};
    freshEngine.SettingsFile = engine.SettingsFile;
    // A second window, engine and host over the same file, so nothing read can come from the first
    // window's state.
    SettingsWindow freshWindow{freshEngine, fresh, freshBar, freshPreview, {}};
    ReadSettingsFile(freshWindow);

    for (const Control name : kCheckBoxes)
        EXPECT_EQ(fresh.Checked(name), saved.Checked(name)) << name;
    for (const Control name :
         {Control::HistoryLimit, Control::SaveLocation, Control::PrintText, Control::DefaultBlend,
          Control::ColorizeAmount, Control::SplitSizeMegabytes, Control::SubCellPrefix})
        EXPECT_EQ(fresh.Text(name), saved.Text(name)) << name;
    EXPECT_EQ(fresh.Text(Control::RandomPixelCount), "250");
    EXPECT_EQ(fresh.Position(Control::ResizeTo), 4);
    EXPECT_EQ(fresh.ItemIndex(Control::EditWindowSize), 4);
    EXPECT_EQ(fresh.Position(Control::BlendAmount), 70);
    EXPECT_EQ(freshBar, 3);
    EXPECT_EQ(freshPreview, 5);
    EXPECT_EQ(fresh.Text(Control::ProgressColourName), "Olive");
    EXPECT_EQ(fresh.colours[Control::Gauge], (Rgb8{128, 128, 0}));
    EXPECT_EQ(freshEngine.SplitLimitMegabytes, 120); // `SplitSizeLimit` went from off to on
    // Reading applies each box's effect through the host as well: the preview frame's visibility
    // and the minimum distance control's enabled state follow the boxes read.
    EXPECT_EQ(freshHost.visible[Control::PreviewFrame], saved.Checked(Control::ShowPreviewWindow));
    EXPECT_EQ(freshHost.enabled[Control::MinimumDistanceAmount],
              saved.Checked(Control::MinimumDistance));
    EXPECT_FALSE(freshEngine.SettingsLoading);
    EXPECT_TRUE(freshHost.warnings.empty());
}

TEST_F(SettingsFileTest, EachCheckBoxComesBackAloneUnderItsOwnKey)
{
    // One box at a time away from its initial state: a key written from another box, or
    // read into another, changes the wrong box. (Blend, AlwaysBlend, the two canvas boxes
    // and ResizeEditWindow share keys by design and are covered above.)
    const Control coupled[] = {Control::Blend, Control::AlwaysBlend, Control::StartColoredCanvas,
                               Control::EmptyCanvas, Control::ResizeEditWindow};
    std::vector<Control> single;
    for (const Control box : kCheckBoxes)
        if (std::find(std::begin(coupled), std::end(coupled), box) == std::end(coupled))
            single.push_back(box);
    for (const Control box : single) {
        SCOPED_TRACE(box);
        // A fresh file each round; remove() just fails on the first round, when there is none yet.
        std::remove(engine.SettingsFile.c_str());
        // Cleared first, since SetInitialState only sets boxes to true and the box flipped on in
        // the previous round would stay checked.
        controls = FakeControls{};
        SetInitialState(controls);
        const FakeControls initial = controls;
        controls.checked[box] = !controls.checked[box];
        SaveSettings(window, box);

        FakeControls fresh;
        SetInitialState(fresh);
        std::uint8_t freshBar = 9, freshPreview = 8;
        RecordingHost freshHost;
        Engine freshEngine{freshHost};
        freshEngine.SettingsFile = engine.SettingsFile;
        SettingsWindow freshWindow{freshEngine, fresh, freshBar, freshPreview, {}};
        ReadSettingsFile(freshWindow);
        // Every single box is compared, so a key written from one box and read into another shows
        // as mismatches in that round.
        for (const Control other : single)
            EXPECT_EQ(fresh.Checked(other),
                      other == box ? !initial.Checked(other) : initial.Checked(other))
                << other;
    }
}

TEST_F(SettingsFileTest, ReadingEdgeValues)
{
    // Each case is a few lines of the Settings section and a check on the controls and both colour
    // bytes after reading them.
    const struct {
        const char* name;
        const char* settings;
        std::function<void(const FakeControls&, int bar, int preview)> check;
    } cases[] = {
        {"first window size is off", "EditWindowSize=0",
         [](const FakeControls& c, int, int) {
             EXPECT_FALSE(c.Checked(Control::ResizeEditWindow));
             // 0 leaves the box unchecked and the list at index 2, not the initial 3.
             EXPECT_EQ(c.ItemIndex(Control::EditWindowSize), 2);
         }},
        {"window size beyond the list", "EditWindowSize=9",
         [](const FakeControls& c, int, int) {
             EXPECT_TRUE(c.Checked(Control::ResizeEditWindow));
             EXPECT_EQ(c.ItemIndex(Control::EditWindowSize), 3);
         }},
        {"blend", "Blend=30",
         [](const FakeControls& c, int, int) {
             EXPECT_EQ(c.Text(Control::DefaultBlend), "30");
             EXPECT_EQ(c.Position(Control::BlendAmount), 70);
         }},
        {"booleans are 1 only", "ShowText=2\nSourceAdd Mode=0\nResize Mode=abc",
         [](const FakeControls& c, int, int) {
             // Only the text 1 checks a box: 2, 0 and a non-number all uncheck, including
             // AddSourceToHistory, which starts checked.
             EXPECT_FALSE(c.Checked(Control::PrintTextOn));
             EXPECT_FALSE(c.Checked(Control::AddSourceToHistory));
             EXPECT_FALSE(c.Checked(Control::ResizeLibrary));
         }},
        {"keys are matched without case", "showgrid=1\nSIZEINDEX=3",
         [](const FakeControls& c, int, int) {
             EXPECT_TRUE(c.Checked(Control::ShowGrid));
             EXPECT_EQ(c.Position(Control::ResizeTo), 3);
         }},
        {"colours outside the swatches", "ColorBarColor=0\nPreviewWindowColor=266",
         [](const FakeControls& c, int bar, int preview) {
             // 0 and 266 are out of range: the bytes become 9 and 8 rather than keeping the 4 set
             // before the case.
             EXPECT_EQ(bar, 9);
             EXPECT_EQ(preview, 8);
             EXPECT_EQ(c.Text(Control::ProgressColourName), "MoneyGreen");
         }},
        {"missing keys leave the controls", "",
         [](const FakeControls& c, int, int) {
             EXPECT_TRUE(c.Checked(Control::AddSourceToHistory));
             EXPECT_EQ(c.Text(Control::HistoryLimit), "10");
             EXPECT_EQ(c.Text(Control::RandomPixelCount), "100");
             EXPECT_EQ(c.Position(Control::ResizeTo), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores the texts and positions a previous case changed; boxes a case unchecked are set
        // true again only if SetInitialState lists them.
        SetInitialState(controls);
        barColor = previewColor = 4;
        // ManualSplitSize is in every file so the missing-size repair, which writes to the file,
        // stays out of these reads.
        WriteFileText(engine.SettingsFile,
                      std::string("[Settings]\nManualSplitSize=50\n") + c.settings + "\n");
        ReadSettingsFile(window);
        c.check(controls, barColor, previewColor);
    }
}

TEST_F(SettingsFileTest, MissingSplitSizeIsRepairedInTheFile)
{
    WriteFileText(engine.SettingsFile, "[Settings]\r\nManualSplit=1\r\n");
    // A valid text in the edit, to show the repair overrides it with 45.
    controls.texts[Control::SplitSizeMegabytes] = "200";
    ReadSettingsFile(window);

    const IniFile file(engine.SettingsFile);
    // The repair writes ManualSplit 0 and size 45, while the box ends checked and the engine limit
    // is 45.
    EXPECT_EQ(file.ReadString("Settings", "ManualSplit", ""), "0");
    EXPECT_EQ(file.ReadString("Settings", "ManualSplitSize", ""), "45");
    EXPECT_EQ(controls.Text(Control::SplitSizeMegabytes), "45");
    EXPECT_TRUE(controls.Checked(Control::SplitSizeLimit));
    EXPECT_EQ(engine.SplitLimitMegabytes, 45);

    // Without a settings file the repair creates it with its two keys.
    std::filesystem::remove(engine.SettingsFile);
    ReadSettingsFile(window);
    EXPECT_EQ(ReadFileText(engine.SettingsFile),
              "[Settings]\r\nManualSplit=0\r\nManualSplitSize=45\r\n");
}

TEST_F(SettingsFileTest, HandlersRunByReadingSaveNothing)
{
    WriteFileText(engine.SettingsFile, "[Settings]\nShowText=1\nManualSplitSize=60\nBlend=20\n"
                                       "ColorAnalysisBlur=0\n");
    const std::string before = ReadFileText(engine.SettingsFile);
    std::vector<Control> handled;
    // Every change the read makes to a control calls SaveSettings, as the window's own handlers
    // would.
    controls.onChange = [&](Control control) {
        handled.push_back(control);
        SaveSettings(window, control);
    };
    ReadSettingsFile(window);
    EXPECT_FALSE(handled.empty());
    // Byte for byte unchanged: each save made while reading wrote nothing.
    EXPECT_EQ(ReadFileText(engine.SettingsFile), before);
    EXPECT_FALSE(engine.SettingsLoading);

    // Set by hand outside a read, the flag alone still stops a save.
    engine.SettingsLoading = true;
    SaveSettings(window, Control::PrintTextOn);
    EXPECT_EQ(ReadFileText(engine.SettingsFile), before);
}

TEST_F(SettingsFileTest, TextThatIsNoIntegerStopsTheSaveBeforeAnyWrite)
{
    const struct {
        const char* name;
        std::map<Control, std::string> texts;
        const char* message;
    } cases[] = {
        {"random pixels",
         {{Control::RandomPixelCount, "12a"}},
         "'12a' is not a valid integer value"},
        {"empty blend while typing",
         {{Control::DefaultBlend, ""}},
         "'' is not a valid integer value"},
        {"colorize", {{Control::ColorizeAmount, "2.5"}}, "'2.5' is not a valid integer value"},
        {"first in key order wins",
         {{Control::ColorizeAmount, "x"}, {Control::DefaultBlend, "y"}},
         "'y' is not a valid integer value"},
    };
    // The file every failing save must leave byte for byte as it is.
    WriteFileText(engine.SettingsFile, "[Settings]\nBlend=40\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back valid texts, since texts is replaced whole and the previous case's bad text
        // goes with it.
        SetInitialState(controls);
        for (const auto& [edit, text] : c.texts)
            controls.texts[edit] = text;
        host.warnings.clear();
        // The control named is not the one with bad text, so every integer edit is checked
        // whatever control triggered the save.
        SaveSettings(window, Control::RandomPixelCount);
        // Exactly one warning, for the first failing key: with 'x' in ColorizeAmount and 'y' in
        // DefaultBlend, 'y' is named since Blend precedes Colorize in the key order.
        EXPECT_EQ(host.warnings, std::vector<std::string>{c.message});
        EXPECT_EQ(ReadFileText(engine.SettingsFile), "[Settings]\nBlend=40\n");
    }
    // A stopped save applies no effect either: nothing shown or hidden through the host, and the
    // window's callback never called.
    EXPECT_TRUE(host.visible.empty());
    EXPECT_EQ(memoryShown, 0);

    // The split size never fails: it falls back to 45.
    host.warnings.clear();
    SetInitialState(controls);
    controls.texts[Control::SplitSizeMegabytes] = "lots";
    controls.checked[Control::SplitSizeLimit] = true;
    SaveSettings(window, Control::SplitSizeMegabytes);
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(IniFile(engine.SettingsFile).ReadString("Settings", "ManualSplitSize", ""), "45");
    EXPECT_EQ(engine.SplitLimitMegabytes, 45);
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsReportedOnce)
{
    engine.SettingsFile = folder.File("gone/Quorvex.ini");
    controls.checked[Control::ShowPreviewWindow] = true;
    SaveSettings(window, Control::ShowPreviewWindow);
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Unable to write to " + engine.SettingsFile});
    // The failed write does not undo the change to the control.
    EXPECT_TRUE(controls.Checked(Control::ShowPreviewWindow));
    EXPECT_TRUE(host.visible[Control::PreviewFrame]); // the option still acts in the window
    // The save creates no missing folders.
    EXPECT_FALSE(std::filesystem::exists(folder.File("gone")));
}

TEST_F(SettingsFileTest, AReadOnlyFileIsLeftAloneAndToldOnce)
{
    WriteFileText(engine.SettingsFile, "[Settings]\r\nShowText=0\r\n");
    std::filesystem::permissions(engine.SettingsFile, std::filesystem::perms::owner_read);
    // Start-up's repair of the missing split size is the first write that fails.
    ReadSettingsFile(window);
    // Three saves toggling the box, each a write that fails after the read's own failed repair.
    for (const bool showText : {true, false, true}) {
        controls.checked[Control::PrintTextOn] = showText;
        SaveSettings(window, Control::PrintTextOn);
    }
    // Four failed writes in all, one warning.
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Unable to write to " + engine.SettingsFile});
    EXPECT_EQ(ReadFileText(engine.SettingsFile), "[Settings]\r\nShowText=0\r\n");
}

TEST_F(SettingsFileTest, ACrLfFileStaysCrLfWithEverythingElseKept)
{
    // A comment line and another section before Settings, both of which must survive the save
    // unchanged.
    const std::string kept = "; kept comment\r\n[Mixer]\r\nSource Path 1=/m/a.jpg\r\n";
    WriteFileText(engine.SettingsFile, kept + "[Settings]\r\nShowText=0\r\n");
    controls.checked[Control::PrintTextOn] = true;
    SaveSettings(window, Control::PrintTextOn);

    const std::string text = ReadFileText(engine.SettingsFile);
    // rfind from position 0 tests that the file starts with the kept text followed by the
    // rewritten ShowText line, so the first Settings key stays in place.
    EXPECT_EQ(text.rfind(kept + "[Settings]\r\nShowText=1\r\n", 0), 0u);
    std::size_t lineFeeds = 0, crLfs = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lineFeeds;
            crLfs += i > 0 && text[i - 1] == '\r';
        }
    // More than 30 lines shows the full Settings section was written, not just ShowText.
    EXPECT_GT(lineFeeds, 30u);
    // Every line, old and new, ends in CRLF.
    EXPECT_EQ(crLfs, lineFeeds);
}
