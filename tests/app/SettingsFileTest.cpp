// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"
#include "FileText.h"

#include "Engine.h"
#include "FakeControls.h"
#include "IniFile.h"
#include "RecordingHost.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

const char* const kCheckBoxes[] = {
    "CheckBox2",  "CheckBox3",  "CheckBox4",  "CheckBox5",  "CheckBox6",  "CheckBox7",
    "CheckBox8",  "CheckBox9",  "CheckBox13", "CheckBox14", "CheckBox16", "CheckBox20",
    "CheckBox21", "CheckBox22", "CheckBox23", "CheckBox24", "CheckBox26", "CheckBox27",
    "CheckBox28", "CheckBox32", "CheckBox38", "CheckBox39", "CheckBox40",
};

// The controls as the window lays them out, before any settings are read.
void SetInitialState(FakeControls& controls)
{
    for (const char* name : {"CheckBox4", "CheckBox5", "CheckBox6", "CheckBox20", "CheckBox21",
                             "CheckBox38", "CheckBox39", "CheckBox40"})
        controls.checked[name] = true;
    controls.texts = {
        {"Edit1", "10"}, {"Edit6", "50"}, {"Edit7", "25"}, {"Edit8", "100"}, {"Edit9", "50"}};
    controls.positions = {{"RadioGroup1", 1}, {"GaugeBar6", 50}};
    controls.itemIndexes["ComboBox12"] = 3;
}

class SettingsFileTest : public ::testing::Test {
  protected:
    SettingsFileTest() { engine.SettingsFile = folder.File("Quorvex.ini"); }
    void SetUp() override { SetInitialState(controls); }

    TempFolder folder;
    RecordingHost host;
    Engine engine{host};
    FakeControls controls;
    std::uint8_t barColor = 9, previewColor = 8;
    int memoryShown = 0;
    SettingsWindow window{engine, controls, barColor, previewColor, [this] { ++memoryShown; }};
};

} // namespace

TEST_F(SettingsFileTest, EveryKeyComesBackThroughAFreshWindow)
{
    // Every control away from its initial state.
    for (const char* name : kCheckBoxes)
        controls.checked[name] = !controls.checked[name];
    controls.checked["CheckBox4"] = controls.checked["CheckBox14"] = true;  // AlwaysBlend
    controls.checked["CheckBox22"] = controls.checked["CheckBox23"] = true; // EmptyCanvas
    controls.checked["CheckBox21"] = true;
    controls.itemIndexes["ComboBox12"] = 4;
    controls.positions["RadioGroup1"] = 4;
    controls.texts = {{"Edit1", "7"},         {"Edit2", "/home/u/Results"},
                      {"Edit3", "Made here"}, {"Edit4", "/home/u/Logos/mark.png"},
                      {"Edit6", "30"},        {"Edit7", "60"},
                      {"Edit8", " 250"},      {"Edit9", "120"}};
    barColor = 3;
    previewColor = 5;
    SaveSettings(window, "CheckBox2");
    ASSERT_TRUE(host.warnings.empty()) << host.warnings.front();

    const IniFile file(engine.SettingsFile);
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

    const FakeControls saved = controls;
    FakeControls fresh;
    SetInitialState(fresh);
    std::uint8_t freshBar = 9, freshPreview = 8;
    RecordingHost freshHost;
    Engine freshEngine{freshHost};
    freshEngine.SettingsFile = engine.SettingsFile;
    SettingsWindow freshWindow{freshEngine, fresh, freshBar, freshPreview, {}};
    ReadSettingsFile(freshWindow);

    for (const char* name : kCheckBoxes)
        EXPECT_EQ(fresh.Checked(name), saved.Checked(name)) << name;
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit6", "Edit7", "Edit9"})
        EXPECT_EQ(fresh.Text(name), saved.Text(name)) << name;
    EXPECT_EQ(fresh.Text("Edit8"), "250");
    EXPECT_EQ(fresh.Position("RadioGroup1"), 4);
    EXPECT_EQ(fresh.ItemIndex("ComboBox12"), 4);
    EXPECT_EQ(fresh.Position("GaugeBar6"), 70);
    EXPECT_EQ(freshBar, 3);
    EXPECT_EQ(freshPreview, 5);
    EXPECT_EQ(fresh.Text("Label83"), "Olive");
    EXPECT_EQ(fresh.colours["Gauge"], (Rgb8{128, 128, 0}));
    EXPECT_EQ(freshEngine.SplitLimitMegabytes, 120); // CheckBox28 went from off to on
    EXPECT_EQ(freshHost.visible["pwin"], saved.Checked("CheckBox26"));
    EXPECT_EQ(freshHost.enabled["GaugeBar20"], saved.Checked("CheckBox38"));
    EXPECT_FALSE(freshEngine.SettingsLoading);
    EXPECT_TRUE(freshHost.warnings.empty());
}

TEST_F(SettingsFileTest, ReadingEdgeValues)
{
    const struct {
        const char* name;
        const char* settings;
        std::function<void(const FakeControls&, int bar, int preview)> check;
    } cases[] = {
        {"first window size is off", "EditWindowSize=0",
         [](const FakeControls& c, int, int) {
             EXPECT_FALSE(c.Checked("CheckBox21"));
             EXPECT_EQ(c.ItemIndex("ComboBox12"), 2);
         }},
        {"window size beyond the list", "EditWindowSize=9",
         [](const FakeControls& c, int, int) {
             EXPECT_TRUE(c.Checked("CheckBox21"));
             EXPECT_EQ(c.ItemIndex("ComboBox12"), 3);
         }},
        {"blend", "Blend=30",
         [](const FakeControls& c, int, int) {
             EXPECT_EQ(c.Text("Edit6"), "30");
             EXPECT_EQ(c.Position("GaugeBar6"), 70);
         }},
        {"booleans are 1 only", "ShowText=2\nSourceAdd Mode=0\nResize Mode=abc",
         [](const FakeControls& c, int, int) {
             EXPECT_FALSE(c.Checked("CheckBox8"));
             EXPECT_FALSE(c.Checked("CheckBox5"));
             EXPECT_FALSE(c.Checked("CheckBox2"));
         }},
        {"keys are matched without case", "showgrid=1\nSIZEINDEX=3",
         [](const FakeControls& c, int, int) {
             EXPECT_TRUE(c.Checked("CheckBox13"));
             EXPECT_EQ(c.Position("RadioGroup1"), 3);
         }},
        {"colours outside the swatches", "ColorBarColor=0\nPreviewWindowColor=266",
         [](const FakeControls& c, int bar, int preview) {
             EXPECT_EQ(bar, 9);
             EXPECT_EQ(preview, 8);
             EXPECT_EQ(c.Text("Label83"), "MoneyGreen");
         }},
        {"missing keys leave the controls", "",
         [](const FakeControls& c, int, int) {
             EXPECT_TRUE(c.Checked("CheckBox5"));
             EXPECT_EQ(c.Text("Edit1"), "10");
             EXPECT_EQ(c.Text("Edit8"), "100");
             EXPECT_EQ(c.Position("RadioGroup1"), 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetInitialState(controls);
        barColor = previewColor = 4;
        WriteFileText(engine.SettingsFile,
                      std::string("[Settings]\nManualSplitSize=50\n") + c.settings + "\n");
        ReadSettingsFile(window);
        c.check(controls, barColor, previewColor);
    }
}

TEST_F(SettingsFileTest, MissingSplitSizeIsRepairedInTheFile)
{
    WriteFileText(engine.SettingsFile, "[Settings]\r\nManualSplit=1\r\n");
    controls.texts["Edit9"] = "200";
    ReadSettingsFile(window);

    const IniFile file(engine.SettingsFile);
    EXPECT_EQ(file.ReadString("Settings", "ManualSplit", ""), "0");
    EXPECT_EQ(file.ReadString("Settings", "ManualSplitSize", ""), "45");
    EXPECT_EQ(controls.Text("Edit9"), "45");
    EXPECT_TRUE(controls.Checked("CheckBox28"));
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
    std::vector<std::string> handled;
    controls.onChange = [&](std::string_view name) {
        handled.emplace_back(name);
        SaveSettings(window, name);
    };
    ReadSettingsFile(window);
    EXPECT_FALSE(handled.empty());
    EXPECT_EQ(ReadFileText(engine.SettingsFile), before);
    EXPECT_FALSE(engine.SettingsLoading);

    engine.SettingsLoading = true;
    SaveSettings(window, "CheckBox8");
    EXPECT_EQ(ReadFileText(engine.SettingsFile), before);
}

TEST_F(SettingsFileTest, TextThatIsNoIntegerStopsTheSaveBeforeAnyWrite)
{
    const struct {
        const char* name;
        std::map<std::string, std::string, std::less<>> texts;
        const char* message;
    } cases[] = {
        {"random pixels", {{"Edit8", "12a"}}, "'12a' is not a valid integer value"},
        {"empty blend while typing", {{"Edit6", ""}}, "'' is not a valid integer value"},
        {"colorize", {{"Edit7", "2.5"}}, "'2.5' is not a valid integer value"},
        {"first in key order wins",
         {{"Edit7", "x"}, {"Edit6", "y"}},
         "'y' is not a valid integer value"},
    };
    WriteFileText(engine.SettingsFile, "[Settings]\nBlend=40\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetInitialState(controls);
        for (const auto& [edit, text] : c.texts)
            controls.texts[edit] = text;
        host.warnings.clear();
        SaveSettings(window, "Edit8");
        EXPECT_EQ(host.warnings, std::vector<std::string>{c.message});
        EXPECT_EQ(ReadFileText(engine.SettingsFile), "[Settings]\nBlend=40\n");
    }
    EXPECT_TRUE(host.visible.empty());
    EXPECT_EQ(memoryShown, 0);

    // The split size never fails: it falls back to 45.
    host.warnings.clear();
    SetInitialState(controls);
    controls.texts["Edit9"] = "lots";
    controls.checked["CheckBox28"] = true;
    SaveSettings(window, "Edit9");
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(IniFile(engine.SettingsFile).ReadString("Settings", "ManualSplitSize", ""), "45");
    EXPECT_EQ(engine.SplitLimitMegabytes, 45);
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsReportedOnce)
{
    engine.SettingsFile = folder.File("gone/Quorvex.ini");
    controls.checked["CheckBox26"] = true;
    SaveSettings(window, "CheckBox26");
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Unable to write to " + engine.SettingsFile});
    EXPECT_TRUE(controls.Checked("CheckBox26"));
    EXPECT_TRUE(host.visible["pwin"]); // the option still acts in the window
    EXPECT_FALSE(std::filesystem::exists(folder.File("gone")));
}

TEST_F(SettingsFileTest, AReadOnlyFileIsLeftAloneAndToldOnce)
{
    WriteFileText(engine.SettingsFile, "[Settings]\r\nShowText=0\r\n");
    std::filesystem::permissions(engine.SettingsFile, std::filesystem::perms::owner_read);
    // Start-up's repair of the missing split size is the first write that fails.
    ReadSettingsFile(window);
    for (const bool showText : {true, false, true}) {
        controls.checked["CheckBox8"] = showText;
        SaveSettings(window, "CheckBox8");
    }
    EXPECT_EQ(host.warnings, std::vector<std::string>{"Unable to write to " + engine.SettingsFile});
    EXPECT_EQ(ReadFileText(engine.SettingsFile), "[Settings]\r\nShowText=0\r\n");
}

TEST_F(SettingsFileTest, ACrLfFileStaysCrLfWithEverythingElseKept)
{
    const std::string kept = "; kept comment\r\n[Mixer]\r\nSource Path 1=/m/a.jpg\r\n";
    WriteFileText(engine.SettingsFile, kept + "[Settings]\r\nShowText=0\r\n");
    controls.checked["CheckBox8"] = true;
    SaveSettings(window, "CheckBox8");

    const std::string text = ReadFileText(engine.SettingsFile);
    EXPECT_EQ(text.rfind(kept + "[Settings]\r\nShowText=1\r\n", 0), 0u);
    std::size_t lineFeeds = 0, crLfs = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lineFeeds;
            crLfs += i > 0 && text[i - 1] == '\r';
        }
    EXPECT_GT(lineFeeds, 30u);
    EXPECT_EQ(crLfs, lineFeeds);
}
