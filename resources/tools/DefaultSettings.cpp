// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultSettings.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

using KeyValue = std::pair<std::string_view, std::string_view>;

// The options in the order the main window writes them, each in the state of a new
// window; then the keys that start-up reads when present.
constexpr std::array<KeyValue, 34> kSettings{{
    {"Resize Mode", "0"},
    {"SourceAdd Mode", "1"},
    {"DefaultSave", "0"},
    {"SourceLimit Mode", "1"},
    {"SourceLimit", "10"},
    {"Turbo Mode", "0"},
    {"Random Pixels", "100"},
    {"SizeIndex", "1"},
    {"ShowText", "0"},
    {"ShowLogo", "0"},
    {"Quorvex", "0"},
    {"ShowGrid", "0"},
    {"AlwaysBlend", "0"},
    {"CellColorize", "1"},
    {"Blend", "50"},
    {"Colorize", "25"},
    {"EmptyCanvas", "0"},
    {"ColorBarColor", "9"},
    {"ShowPreviewWindow", "0"},
    {"PreviewWindowColor", "8"},
    {"EditWindowSize", "3"},
    {"AutoLibCharacterize", "0"},
    {"LoadPresetAtStartup", "0"},
    {"ManualSplit", "0"},
    {"ManualSplitSize", "50"},
    {"MinimumDistance", "1"},
    {"AlwaysBlurredBlend", "1"},
    {"ColorAnalysisBlur", "1"},
    {"Autosave", "0"},
    {"SubCellPrefix Mode", "0"},
    {"SubCellPrefix", "Temp_"},
    {"JpgQuality", "85"},
    {"AutomaticUpdate", "0"},
    {"UpdateInterval", "0"},
}};

// Same order as the pattern pictures; each is written as "<name>.bmp".
constexpr std::array<std::string_view, 6> kPatterns{"Square", "Mosaic",   "Rectangle",
                                                    "Brick",  "Portrait", "Fence"};

// Keys of one mask-list section. AlphaMask and SourceMask use the same key names and differ only
// in the section name.
struct MaskSection {
    MaskKind kind;
    std::string_view section, countKey, entryPrefix, factorPrefix;
};

// The four sections are written in this order, after [Patterns].
constexpr std::array<MaskSection, 4> kMaskSections{{
    {MaskKind::AlphaMask, "AlfaMasks", "Number of masks", "Mask ", "Mask Factor "},
    {MaskKind::Overlay, "Overlays", "Number of overlays", "Overlay ", "Overlay Factor "},
    {MaskKind::SourceMask, "SourceMasks", "Number of masks", "Mask ", "Mask Factor "},
    {MaskKind::Overlay32, "32BitOverlays", "Number of overlays", "32Bit Overlay ",
     "32Bit Overlay Factor "},
}};

// Builds INI text with CR LF line ends; every section after the first is preceded by a blank line.
class IniText {
  public:
    void Section(std::string_view name)
    {
        if (!text_.empty())
            text_ += "\r\n";
        text_.append("[").append(name).append("]\r\n");
    }
    void Key(std::string_view key, std::string_view value)
    {
        text_.append(key).append("=").append(value).append("\r\n");
    }
    // Example: ("Mask ", 3, "x.bmp") writes "Mask 3=x.bmp".
    void Key(std::string_view prefix, int number, std::string_view value)
    {
        Key(std::string(prefix) + std::to_string(number), value);
    }
    const std::string& Text() const { return text_; }

  private:
    std::string text_;
};

// Entries are numbered from 1 in the order of `masks`, skipping other kinds and unlisted masks.
// With the default masks, AlfaMasks gets 8 entries and ends with "Number of masks=8".
void WriteMaskSection(IniText& ini, const MaskSection& list, const std::vector<DefaultMask>& masks)
{
    ini.Section(list.section);
    int count = 0;
    for (const DefaultMask& mask : masks)
        if (mask.kind == list.kind && mask.listed) {
            ++count;
            ini.Key(list.entryPrefix, count, mask.fileName);
            ini.Key(list.factorPrefix, count, mask.factors);
        }
    // The count is only known after the loop, so it follows the entries. A kind with no listed
    // mask still gets its section, with a count of 0.
    ini.Key(list.countKey, std::to_string(count));
}

} // namespace

std::string DefaultSettingsText(const std::vector<DefaultMask>& masks)
{
    IniText ini;
    ini.Section("Settings");
    for (const auto& [key, value] : kSettings)
        ini.Key(key, value);
    ini.Section("Directories");
    for (std::string_view key : {"Source Path", "Result Path", "Logo Path"})
        ini.Key(key, "");
    ini.Section("Logo");
    ini.Key("Logo File", "");
    ini.Section("Extras");
    ini.Key("Mosaic Text", "Made with Quorvex 6.0");
    ini.Section("SourceFiles");
    ini.Key("Number of files", "0");
    ini.Section("Quorvex");
    ini.Key("Number of files", "0");
    ini.Section("Libraries");
    ini.Key("Number of libraries", "0");
    ini.Section("Patterns");
    // Gives "Pattern 1=Square.bmp" through "Pattern 6=Fence.bmp".
    for (std::size_t i = 0; i < kPatterns.size(); ++i)
        ini.Key("Pattern ", int(i + 1), std::string(kPatterns[i]) + ".bmp");
    ini.Key("Number of patterns", std::to_string(kPatterns.size()));
    for (const MaskSection& list : kMaskSections)
        WriteMaskSection(ini, list, masks);
    return ini.Text();
}
