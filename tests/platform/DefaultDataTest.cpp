// SPDX-License-Identifier: GPL-3.0-or-later
// The committed default data (resources/defaults): the settings file a new portable
// folder starts with and the Masks folder it names.
#include "FileText.h"
#include "IniFile.h"
#include "PictureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

// Adjacent string literals are joined, so QUORVEX_RESOURCES must expand to a string literal.
const std::string kDefaults = QUORVEX_RESOURCES "/defaults";
const std::string kMasks = kDefaults + "/Masks/";
constexpr int kMaskSide = 196;

// One mask list in the settings: its section, the key holding its count, the prefixes of its name
// and factor keys (numbered from 1), how many numbers each factor entry holds, and whether its
// files carry alpha to check.
struct MaskSection {
    const char* section;
    const char* countKey;
    const char* entryPrefix;
    const char* factorPrefix;
    int factorCount;
    bool withAlpha;
};

constexpr MaskSection kMaskSections[] = {
    {"AlfaMasks", "Number of masks", "Mask ", "Mask Factor ", 4, false},
    {"Overlays", "Number of overlays", "Overlay ", "Overlay Factor ", 2, false},
    {"SourceMasks", "Number of masks", "Mask ", "Mask Factor ", 2, false},
    {"32BitOverlays", "Number of overlays", "32Bit Overlay ", "32Bit Overlay Factor ", 2, true},
};

IniFile Settings()
{
    return IniFile(kDefaults + "/Quorvex.ini");
}

// Factors as start-up reads them: comma-separated decimal numbers with a point.
int CountNumbers(const std::string& factors)
{
    // stod skips leading spaces and sets `used` to the characters it read, and anything but spaces
    // after the number fails. A field that is no number throws, which fails the test. E.g. "0.5,
    // 1" gives "0.5" and " 1", so 2, and empty text gives 0.
    std::istringstream fields(factors);
    int count = 0;
    for (std::string field; std::getline(fields, field, ',');) {
        std::size_t used = 0;
        std::stod(field, &used);
        EXPECT_EQ(field.find_first_not_of(' ', used), std::string::npos) << factors;
        ++count;
    }
    return count;
}

void ExpectAlphaHasBothEnds(const std::string& path)
{
    const std::optional<BgraPicture> picture = LoadBmpWithAlpha(path);
    ASSERT_TRUE(picture) << path;
    EXPECT_EQ(picture->width, kMaskSide);
    EXPECT_EQ(picture->height, kMaskSide);
    bool transparent = false, opaque = false;
    // Each pixel takes four bytes with alpha last, so starting at 3 and stepping 4 visits only the
    // alpha bytes.
    for (std::size_t i = 3; i < picture->pixels.size(); i += 4) {
        transparent |= picture->pixels[i] == 0;
        opaque |= picture->pixels[i] == 255;
    }
    EXPECT_TRUE(transparent && opaque) << path;
}

} // namespace

TEST(DefaultData, EveryListedMaskExistsWithItsSizeKindAndFactors)
{
    const IniFile settings = Settings();
    for (const MaskSection& list : kMaskSections) {
        // A missing section or count reads as 0 and fails the check below.
        const int count = settings.ReadInteger(list.section, list.countKey, 0);
        EXPECT_GT(count, 0) << list.section;
        for (int k = 1; k <= count; ++k) {
            const std::string name =
                settings.ReadString(list.section, list.entryPrefix + std::to_string(k), "");
            const std::string factors =
                settings.ReadString(list.section, list.factorPrefix + std::to_string(k), "");
            SCOPED_TRACE(std::string(list.section) + " " + name);
            EXPECT_EQ(CountNumbers(factors), list.factorCount);
            Bitmap24 picture;
            // ASSERT stops before the size checks, which would read a picture that never loaded.
            ASSERT_TRUE(LoadAnyFile(kMasks + name, picture).Loaded());
            EXPECT_EQ(picture.Width(), kMaskSide);
            EXPECT_EQ(picture.Height(), kMaskSide);
            if (list.withAlpha)
                ExpectAlphaHasBothEnds(kMasks + name);
        }
    }
}

TEST(DefaultData, EveryMaskFileIsListedOrStandsForNone)
{
    // The "none" pictures stand for item 0 of each list; "o_32BitMask.bmp" is the
    // second mask the 32-bit split writes, which no list names.
    std::set<std::string> listed{"m_None.bmp", "o_None.bmp", "s_None.bmp", "o32_none.bmp",
                                 "o_32BitMask.bmp"};
    // Every listed name is added to the "none" pictures, and duplicates collapse in the set.
    const IniFile settings = Settings();
    for (const MaskSection& list : kMaskSections)
        for (int k = 1; k <= settings.ReadInteger(list.section, list.countKey, 0); ++k)
            listed.insert(
                settings.ReadString(list.section, list.entryPrefix + std::to_string(k), ""));
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(kMasks))
        present.insert(entry.path().filename().string());
    // Exact set equality: a file no list names and a listed name with no file both fail.
    EXPECT_EQ(present, listed);
}

TEST(DefaultData, SplitFilesOfTheFirst32BitOverlayComeFirstInTheirLists)
{
    // The main window's 32-bit split reaches the mosaic through entry 1 of both lists.
    const IniFile settings = Settings();
    EXPECT_EQ(settings.ReadString("AlfaMasks", "Mask 1", ""), "m_32BitMask.bmp");
    EXPECT_EQ(settings.ReadString("Overlays", "Overlay 1", ""), "o_32BitOverlay.bmp");
    const std::optional<BgraPicture> overlay =
        LoadBmpWithAlpha(kMasks + settings.ReadString("32BitOverlays", "32Bit Overlay 1", ""));
    Bitmap24 mask;
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(LoadAnyFile(kMasks + "o_32BitMask.bmp", mask).Loaded());
    // Samples every 7th row and column (0, 7, …, 189), which is 28 x 28 points. The mask's red
    // must be 255 minus the overlay's alpha, e.g. at x = 7, y = 1 the alpha byte is (196 + 7) * 4
    // + 3 = 815.
    for (int y = 0; y < kMaskSide; y += 7)
        for (int x = 0; x < kMaskSide; x += 7)
            ASSERT_EQ(mask.Pixel(x, y).r,
                      255 - overlay->pixels[(std::size_t(y) * kMaskSide + x) * 4 + 3]);
}

TEST(DefaultData, SettingsNeedNoRepairAndListTheSixPatterns)
{
    const IniFile settings = Settings();
    EXPECT_TRUE(settings.KeyExists("Settings", "ManualSplitSize"));
    EXPECT_EQ(settings.ReadInteger("Settings", "ColorBarColor", 0), 9);
    EXPECT_EQ(settings.ReadInteger("Settings", "PreviewWindowColor", 0), 8);
    // The default -1 tells a missing key apart from the required 0.
    EXPECT_EQ(settings.ReadInteger("Libraries", "Number of libraries", -1), 0);
    EXPECT_EQ(settings.ReadInteger("SourceFiles", "Number of files", -1), 0);
    const char* patterns[] = {"Square", "Mosaic", "Rectangle", "Brick", "Portrait", "Fence"};
    ASSERT_EQ(settings.ReadInteger("Patterns", "Number of patterns", 0), 6);
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(settings.ReadString("Patterns", "Pattern " + std::to_string(k), ""),
                  std::string(patterns[k - 1]) + ".bmp");
}

TEST(DefaultData, SettingsFileEndsEveryLineWithCrLf)
{
    const std::string text = ReadFileText(kDefaults + "/Quorvex.ini");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    // Every line feed must follow a carriage return. i > 0 keeps a line feed at byte 0 from
    // reading before the text, and the check above makes sure the last line is ended too.
    for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at byte " << i;
}
