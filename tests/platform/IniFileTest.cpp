// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"
#include "FileText.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Writes `bytes` exactly as given, replacing any existing file. Binary mode keeps "\n" and "\r\n"
// from being translated. The unnamed stream is closed at the end of the statement, so the bytes
// are on disk before the code under test opens the file.
void SetFileBytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

/// `text` with every '|' turned into `newline`, so one template serves both styles.
std::string WithNewlines(std::string text, std::string_view newline)
{
    // The next search starts just past the inserted line ending, so a two-byte "\r\n" is never
    // scanned again. For example, "a|b|" with "\r\n" becomes "a\r\nb\r\n".
    for (std::size_t at = text.find('|'); at != std::string::npos;
         at = text.find('|', at + newline.size()))
        text.replace(at, 1, newline);
    return text;
}

// Each test gets its own folder under the system temp directory, named from the process id and the
// test name, so tests running at the same time never share an INI file.
class IniFileTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("quorvex-ini-" + std::to_string(getpid()) + "-" + test->name());
        // Clears whatever already sits at that path, so a test always starts from an empty folder.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override
    {
        std::error_code ec;
        // ReadOnlyFolderKeepsTheOldFile may leave the folder without write permission, which would
        // stop its removal. The error_code overloads keep TearDown from throwing when that or the
        // removal fails.
        fs::permissions(folder_, fs::perms::owner_all, ec);
        fs::remove_all(folder_, ec);
    }

    std::string IniPath() const { return (folder_ / "Quorvex.ini").string(); }
    /// Hidden files in the folder: temporary files that a write left behind.
    int HiddenFiles() const
    {
        int count = 0;
        // starts_with yields a bool, which counts as 0 or 1.
        for (const auto& entry : fs::directory_iterator(folder_))
            count += entry.path().filename().string().starts_with('.');
        return count;
    }

    fs::path folder_;
};

TEST_F(IniFileTest, RoundTripsEveryKindOfValue)
{
    IniFile ini(IniPath());
    // Each value is one that a plain key=value line would not keep: reading trims blanks and
    // strips surrounding quotes, as ReadsTrimmedValuesWithoutCaseOrQuotes shows. The writer must
    // therefore store these so they read back unchanged, including a lone quote and an empty
    // string.
    const std::string strings[] = {
        "plain",      "", "a = b", "  padded\t", "\"quoted\"", "\"", "/home/user/My Pictures/x.jpg",
        "tab\tinside"};
    for (const std::string& value : strings) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(ini.WriteString("Strings", "Value", value));
        EXPECT_EQ(ini.ReadString("Strings", "Value", "default"), value);
    }
    // The ends of the int range check that neither writing nor reading overflows.
    for (int value : {0, -1, 45, INT_MIN, INT_MAX}) {
        ASSERT_TRUE(ini.WriteInteger("Numbers", "Value", value));
        EXPECT_EQ(ini.ReadInteger("Numbers", "Value", 7), value);
    }
    for (bool value : {true, false}) {
        ASSERT_TRUE(ini.WriteBool("Flags", "Value", value));
        // Booleans are stored as the text "1" or "0", not as words.
        EXPECT_EQ(ini.ReadString("Flags", "Value", ""), value ? "1" : "0");
        EXPECT_EQ(ini.ReadBool("Flags", "Value", !value), value);
    }
    const struct {
        double value;
        const char* text;
    } floats[] = {
        {1.5, "1.5"},     {0.25, "0.25"}, {1.0, "1"},
        {-12.5, "-12.5"}, {0.1, "0.1"},   {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "1e-07"},  {0.0, "0"},
    };
    // Each float is stored as the shortest text that reads back to the same double. 1.0 becomes
    // "1", 0.1 + 0.2 needs 17 significant digits, and 1e-7 uses exponent form.
    for (const auto& f : floats) {
        SCOPED_TRACE(f.text);
        ASSERT_TRUE(ini.WriteFloat("Floats", "Value", f.value));
        EXPECT_EQ(ini.ReadString("Floats", "Value", ""), f.text);
        EXPECT_EQ(ini.ReadFloat("Floats", "Value", 99.0), f.value);
    }
    // Infinity and NaN have no text that reads back, so the write is refused.
    EXPECT_FALSE(ini.WriteFloat("Floats", "Value", 1.0 / 0.0));
    EXPECT_FALSE(ini.WriteFloat("Floats", "Value", std::nan("")));

    // Every write went through a temporary file that was renamed: none is left over.
    EXPECT_EQ(HiddenFiles(), 0);
}

// A file that does not exist yet gets CR LF endings. Sections appear in the order they were first
// written.
TEST_F(IniFileTest, NewFileIsWrittenWithCrLf)
{
    IniFile ini(IniPath());
    ASSERT_TRUE(ini.WriteInteger("Settings", "JpgQuality", 80));
    ASSERT_TRUE(ini.WriteString("Directories", "Result Path", "/tmp/results"));
    EXPECT_EQ(ReadFileText(IniPath()),
              "[Settings]\r\nJpgQuality=80\r\n[Directories]\r\nResult Path=/tmp/results\r\n");
}

TEST_F(IniFileTest, KeepsEveryOtherLineByteForByte)
{
    // '|' marks each line ending, so one template covers both CR LF and LF files.
    const std::string before = "; Quorvex settings|"
                               "|"
                               "[Settings]|"
                               "  JpgQuality = 80 |"
                               "; Blend=comment, not a key|"
                               "Blend=50|"
                               "|"
                               "[Unknown]|"
                               "a line without an equals sign|"
                               "[Mixer]|"
                               "Source Path 1=a.jpg|"
                               "|"
                               "|";
    const std::string after = "; Quorvex settings|"
                              "|"
                              "[Settings]|"
                              "  JpgQuality =90|"
                              "; Blend=comment, not a key|"
                              "Blend=50|"
                              "New Key=x|"
                              "|"
                              "[Unknown]|"
                              "a line without an equals sign|"
                              "[Mixer]|"
                              "Source Path 1=a.jpg|"
                              "Source Path 2=b.jpg|"
                              "|"
                              "|"
                              "[Extras]|"
                              "Mosaic Text=Hi|";
    for (const char* newline : {"\r\n", "\n"}) {
        SCOPED_TRACE(newline[0] == '\r' ? "CR LF" : "LF");
        SetFileBytes(IniPath(), WithNewlines(before, newline));
        IniFile ini(IniPath());
        // Section and key match regardless of case. The rewritten line keeps the file's own key
        // spelling and the blanks before '='; only the text after '=' is replaced, so "
        // JpgQuality = 80 " becomes "  JpgQuality =90". A new key goes after the last key of its
        // section, ahead of any blank lines. A new section goes at the very end of the file.
        ASSERT_TRUE(ini.WriteInteger("settings", "JPGQUALITY", 90));
        ASSERT_TRUE(ini.WriteString("Settings", "New Key", "x"));
        ASSERT_TRUE(ini.WriteString("mixer", "Source Path 2", "b.jpg"));
        ASSERT_TRUE(ini.WriteString("Extras", "Mosaic Text", "Hi"));
        EXPECT_EQ(ReadFileText(IniPath()), WithNewlines(after, newline));
    }
}

TEST_F(IniFileTest, NewLinesTakeTheFirstLineEnding)
{
    // With no ending in the file, CR LF is used. Otherwise the first ending found decides, even
    // when later lines use the other one. A missing ending on the last line is added before
    // anything is appended after it.
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"LF, last line unterminated", "[A]\nx=1", "[A]\nx=1\ny=2\n"},
        {"CR LF, last line unterminated", "[A]\r\nx=1", "[A]\r\nx=1\r\ny=2\r\n"},
        {"mixed: the first ending decides", "[A]\nx=1\r\n", "[A]\nx=1\r\ny=2\n"},
        {"no line ending at all", "x=0", "x=0\r\n[A]\r\ny=2\r\n"},
        {"empty file", "", "[A]\r\ny=2\r\n"},
        {"section without keys", "[A]\n\n; end\n", "[A]\ny=2\n\n; end\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFileBytes(IniPath(), c.before);
        // A fresh IniFile for each case, so every case reads its own file contents.
        ASSERT_TRUE(IniFile(IniPath()).WriteString("A", "y", "2"));
        EXPECT_EQ(ReadFileText(IniPath()), c.after);
    }
}

TEST_F(IniFileTest, ReadsTrimmedValuesWithoutCaseOrQuotes)
{
    SetFileBytes(IniPath(), "[Settings]\r\n"
                            "  Blend \t=  50\t\r\n"
                            "Mosaic Text=\" Made with Quorvex \"\r\n"
                            "Path=  /a b/c  \r\n"
                            "[settings]\r\n"
                            "Blend=99\r\n"
                            "Hidden=1\r\n"
                            "[Other]\r\n");
    IniFile ini(IniPath());
    // Of two sections whose names differ only in case, only the first is read.
    EXPECT_EQ(ini.ReadInteger("SETTINGS", "blend", 0), 50) << "the first of two sections counts";
    EXPECT_EQ(ini.ReadString("Settings", "Mosaic Text", ""), " Made with Quorvex ");
    EXPECT_EQ(ini.ReadString(" settings ", " PATH ", ""), "/a b/c");
    // Hidden is only in the second [settings] section, which lookups never reach.
    EXPECT_FALSE(ini.KeyExists("Settings", "Hidden"));
    EXPECT_TRUE(ini.KeyExists("settings", "MOSAIC TEXT"));
    EXPECT_TRUE(ini.SectionExists("other"));
    EXPECT_FALSE(ini.SectionExists("Extras"));
    EXPECT_EQ(ini.ReadString("Extras", "Mosaic Text", "none"), "none");

    // Only the first matching section is changed. SectionKeys lists that section's keys in file
    // order and in the file's own spelling.
    ASSERT_TRUE(ini.WriteInteger("SETTINGS", "BLEND", 60));
    EXPECT_EQ(ini.SectionKeys("Settings"),
              (std::vector<std::string>{"Blend", "Mosaic Text", "Path"}));
    EXPECT_EQ(ini.ReadInteger("Settings", "Blend", 0), 60);
}

TEST_F(IniFileTest, ReadsOnlyWellFormedNumbers)
{
    // The integer reader accepts decimal, 0x and $ hex, and a sign before $. "$FFFFFFFF" is taken
    // as 32 bits and wraps to -1. Anything outside the int range is refused, while the float
    // reader still takes large decimals. The float reader refuses hex, a decimal comma, nan, inf,
    // and values that overflow a double.
    const struct {
        const char* text;
        int integer;
        double real;
    } cases[] = {
        // The defaults are 7 and 9.5, so an integer of 7 marks text that is no integer.
        {"42", 42, 42.0},
        {"  -17\t", -17, -17.0},
        {"+3", 3, 3.0},
        {"0x1F", 31, 9.5},
        {"$ff", 255, 9.5},
        {"$FFFFFFFF", -1, 9.5},
        {"-$10", -16, 9.5},
        {"2147483647", INT_MAX, 2147483647.0},
        {"-2147483648", INT_MIN, -2147483648.0},
        {"2147483648", 7, 2147483648.0},
        {"12345678901", 7, 12345678901.0},
        {"$100000000", 7, 9.5},
        {"1.5", 7, 1.5},
        {"1e3", 7, 1000.0},
        {"1,5", 7, 9.5},
        {"12abc", 7, 9.5},
        {"abc", 7, 9.5},
        {"", 7, 9.5},
        {"0x", 7, 9.5},
        {"$", 7, 9.5},
        {"- 5", 7, 9.5},
        {"nan", 7, 9.5},
        {"inf", 7, 9.5},
        {"1e999", 7, 9.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetFileBytes(IniPath(), std::string("[N]\nv=") + c.text + "\n");
        IniFile ini(IniPath());
        EXPECT_EQ(ini.ReadInteger("N", "v", 7), c.integer);
        EXPECT_EQ(ini.ReadFloat("N", "v", 9.5), c.real);
        // ReadBool follows ReadInteger: any parsed nonzero number is true, and unparsable text
        // gives the default. For "abc", whose integer column holds the marker 7, the two defaults
        // give true and false. For "0x1F", 31 gives true for both.
        EXPECT_EQ(ini.ReadBool("N", "v", true), c.integer != 0);
        EXPECT_EQ(ini.ReadBool("N", "v", false), c.integer != 0 && c.integer != 7);
    }
    // The file still holds the last case's value; a key that is absent falls back to the default
    // in both readers.
    IniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("N", "missing", 7), 7);
    EXPECT_EQ(ini.ReadFloat("N", "missing", 9.5), 9.5);
}

TEST_F(IniFileTest, FloatsUseAPointWhateverTheLocale)
{
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",
                                  "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"};
    const char* chosen = nullptr;
    // Several spellings are tried because installed locale names differ between systems. The first
    // one that sets a comma decimal point is used.
    for (const char* name : commaLocales)
        if (std::setlocale(LC_ALL, name) &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            chosen = name;
            break;
        }
    // The C locale is restored before skipping, so no later test inherits a locale that failed
    // halfway.
    if (!chosen) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    IniFile ini(IniPath());
    const bool written = ini.WriteFloat("Settings", "ProcessSpeed", 1.25);
    const std::string text = ini.ReadString("Settings", "ProcessSpeed", "");
    const double read = ini.ReadFloat("Settings", "ProcessSpeed", 0.0);
    // Results are captured first, so the C locale is back in place before any check runs.
    std::setlocale(LC_ALL, "C");
    EXPECT_TRUE(written);
    EXPECT_EQ(text, "1.25") << chosen;
    EXPECT_EQ(read, 1.25) << chosen;
}

TEST_F(IniFileTest, DeletesKeysAndSections)
{
    // [A] holds x and X, which match each other, and the file has a second section [a] that
    // matches "A".
    const std::string original = "[A]\r\nx=1\r\n; note\r\nX=2\r\ny=3\r\n"
                                 "[B]\r\nz=4\r\n\r\n"
                                 "[a]\r\nw=5\r\n";
    SetFileBytes(IniPath(), original);
    IniFile ini(IniPath());

    // Deleting a key or section that is absent still reports success, and the file's bytes stay
    // untouched.
    EXPECT_TRUE(ini.DeleteKey("A", "missing"));
    EXPECT_TRUE(ini.DeleteKey("Missing", "x"));
    EXPECT_TRUE(ini.EraseSection("Missing"));
    EXPECT_EQ(ReadFileText(IniPath()), original) << "deleting nothing leaves the file alone";

    // Both x and X go from the first [A]. The later [a] section and its w=5 line are left as they
    // were.
    ASSERT_TRUE(ini.DeleteKey("a", "X"));
    EXPECT_EQ(ReadFileText(IniPath()), "[A]\r\n; note\r\ny=3\r\n[B]\r\nz=4\r\n\r\n[a]\r\nw=5\r\n")
        << "both copies of the key go, the comment stays";

    // EraseSection removes each section matching the name, with all of its lines. [B] and its
    // trailing blank line stay.
    ASSERT_TRUE(ini.EraseSection("A"));
    EXPECT_EQ(ReadFileText(IniPath()), "[B]\r\nz=4\r\n\r\n") << "every section of that name goes";
    EXPECT_FALSE(ini.SectionExists("a"));
    EXPECT_EQ(ini.SectionKeys("A"), std::vector<std::string>());
}

// Nothing is cached between calls: each read or write loads the file again.
TEST_F(IniFileTest, SeesChangesMadeBetweenCalls)
{
    IniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("Settings", "Blend", -1), -1) << "a missing file reads as empty";
    SetFileBytes(IniPath(), "[Settings]\nBlend=30\n");
    EXPECT_EQ(ini.ReadInteger("Settings", "Blend", -1), 30);
    SetFileBytes(IniPath(), "[Settings]\nBlend=40\nOther=1\n");
    // The write is based on the file as it stands now, so Blend=40 and Other=1, added outside this
    // IniFile, are kept.
    ASSERT_TRUE(ini.WriteInteger("Settings", "Colorize", 25));
    EXPECT_EQ(ReadFileText(IniPath()), "[Settings]\nBlend=40\nOther=1\nColorize=25\n");
}

TEST_F(IniFileTest, WritesThroughLinksAndKeepsPermissions)
{
    const fs::path target = folder_ / "real.ini";
    SetFileBytes(target, "[A]\nx=1\n");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(target, IniPath());

    // The write replaces the target's contents. The link itself stays a link, and the target keeps
    // its 0600 mode.
    ASSERT_TRUE(IniFile(IniPath()).WriteInteger("A", "x", 2));
    EXPECT_TRUE(fs::is_symlink(IniPath()));
    EXPECT_EQ(ReadFileText(target), "[A]\nx=2\n");
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAsItWas)
{
    const std::string original = "; keep me\r\n[A]\r\nx=1\r\n";
    SetFileBytes(IniPath(), original);
    IniFile ini(IniPath());
    // One byte over kMaxValueBytes, so the write must be refused.
    const std::string huge(IniFile::kMaxValueBytes + 1, 'p');
    const struct {
        const char* name;
        std::string_view section, key, value;
    } cases[] = {
        {"empty section", "", "k", "v"},
        {"empty key", "A", " ", "v"},
        {"equals sign in key", "A", "k=", "v"},
        {"bracket in section", "A]", "k", "v"},
        {"comment key", "A", ";k", "v"},
        {"line break in value", "A", "x", "two\nlines"},
        {"carriage return in key", "A", "x\r", "v"},
        {"line break in section", "A\nB", "x", "v"},
        {"value over the bound", "A", "x", std::string_view(huge)},
    };
    // Each refused write returns false and leaves every byte of the file as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value));
        EXPECT_EQ(ReadFileText(IniPath()), original);
    }
}

TEST_F(IniFileTest, ValuesOverTheBoundReadAsMissing)
{
    // A path-sized value comes back; a huge one never reaches the caller.
    const std::string longest(IniFile::kMaxValueBytes, 'a');
    // "fits" holds exactly kMaxValueBytes. "quoted" holds kMaxValueBytes + 1 bytes between its
    // quotes, so the bound applies to the value after the quotes are stripped.
    SetFileBytes(IniPath(), "[A]\r\nfits=" + longest + "\r\nhuge=" + std::string(1 << 20, 'b') +
                                "\r\nquoted=\"" + longest + "b\"\r\n");
    IniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("A", "fits", "none"), longest);
    EXPECT_EQ(ini.ReadString("A", "huge", "none"), "none");
    EXPECT_EQ(ini.ReadString("A", "quoted", "none"), "none");
    EXPECT_EQ(ini.ReadInteger("A", "huge", 7), 7);
}

TEST_F(IniFileTest, FailedWritesLoseNothing)
{
    // A folder in the path that is a regular file stops even root.
    SetFileBytes(folder_ / "file", "not a folder");
    // Creating anything under a regular file fails with ENOTDIR, whatever the permissions.
    IniFile underFile((folder_ / "file" / "Quorvex.ini").string());
    EXPECT_FALSE(underFile.WriteInteger("A", "x", 1));
    EXPECT_EQ(underFile.ReadInteger("A", "x", 7), 7);
    EXPECT_EQ(ReadFileText(folder_ / "file"), "not a folder");

    // The INI path names a directory, so the file cannot be replaced. The directory must survive,
    // and no temporary file may remain.
    fs::create_directory(folder_ / "folder.ini");
    IniFile folderIni((folder_ / "folder.ini").string());
    EXPECT_FALSE(folderIni.WriteInteger("A", "x", 1));
    EXPECT_TRUE(fs::is_directory(folder_ / "folder.ini"));
    EXPECT_EQ(HiddenFiles(), 0);
}

TEST_F(IniFileTest, ReadOnlyFolderKeepsTheOldFile)
{
    // Root can write into a folder regardless of its mode bits, so the refusal this test needs
    // never happens for root.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string original = "[A]\nx=1\n";
    SetFileBytes(IniPath(), original);
    // Without write permission on the folder, no temporary file can be created next to the INI
    // file, so the write fails before the old file is touched.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(IniFile(IniPath()).WriteInteger("A", "x", 2));
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(ReadFileText(IniPath()), original);
    EXPECT_EQ(HiddenFiles(), 0);
}

TEST_F(IniFileTest, TooLargeFileIsNeitherReadNorOverwritten)
{
    SetFileBytes(IniPath(), "[A]\nx=1\n");
    // resize_file pads with zero bytes up to one byte past the bound, keeping the first 8 bytes as
    // written.
    fs::resize_file(IniPath(), IniFile::kMaxFileBytes + 1);
    IniFile ini(IniPath());
    EXPECT_EQ(ini.ReadInteger("A", "x", 7), 7);
    EXPECT_FALSE(ini.WriteInteger("A", "x", 2));
    // Unlike deleting a missing key, which succeeds, a file that cannot be read makes DeleteKey
    // fail.
    EXPECT_FALSE(ini.DeleteKey("A", "x"));
    EXPECT_EQ(fs::file_size(IniPath()), IniFile::kMaxFileBytes + 1);
    EXPECT_EQ(ReadFileText(IniPath()).substr(0, 8), "[A]\nx=1\n");
}

TEST_F(IniFileTest, HeldUpdateReachesTheFileInOneWriteOrNotAtAll)
{
    const std::string original = "; keep me\r\n[A]\r\nx=1\r\ny=2\r\n";
    SetFileBytes(IniPath(), original);
    {
        IniFile ini(IniPath());
        ASSERT_TRUE(ini.BeginUpdate());
        ASSERT_TRUE(ini.WriteInteger("A", "x", 5));
        ASSERT_TRUE(ini.DeleteKey("A", "y"));
        ASSERT_TRUE(ini.WriteString("B", "z", "new"));
        EXPECT_EQ(ini.ReadInteger("A", "x", 0), 5) << "reads see the held changes";
        EXPECT_FALSE(ini.KeyExists("A", "y"));
        EXPECT_EQ(ini.SectionKeys("B"), std::vector<std::string>{"z"});
        EXPECT_EQ(ReadFileText(IniPath()), original) << "the file sees none before the commit";
    }
    EXPECT_EQ(ReadFileText(IniPath()), original) << "an update never committed is dropped";

    IniFile ini(IniPath());
    // Commit fails unless BeginUpdate has started a held update.
    EXPECT_FALSE(ini.Commit()) << "nothing held";
    ASSERT_TRUE(ini.BeginUpdate());
    ASSERT_TRUE(ini.WriteInteger("A", "x", 5));
    ASSERT_TRUE(ini.Commit());
    EXPECT_EQ(ReadFileText(IniPath()), "; keep me\r\n[A]\r\nx=5\r\ny=2\r\n");
    ASSERT_TRUE(ini.WriteInteger("A", "y", 3)) << "after the commit writes go straight through";
    EXPECT_EQ(ReadFileText(IniPath()), "; keep me\r\n[A]\r\nx=5\r\ny=3\r\n");
    EXPECT_EQ(HiddenFiles(), 0);

    // BeginUpdate loads the file, so it fails on a file over the size bound and leaves that file
    // untouched.
    fs::resize_file(IniPath(), IniFile::kMaxFileBytes + 1);
    EXPECT_FALSE(ini.BeginUpdate()) << "a file that cannot be read is never held";
    EXPECT_EQ(fs::file_size(IniPath()), IniFile::kMaxFileBytes + 1);
}

TEST_F(IniFileTest, BinaryGarbageIsHarmless)
{
    // Bytes that are mostly the INI syntax characters, in an arbitrary but fixed order.
    const char alphabet[] = {'[', ']',  '=',  ';', '\r', '\n',  '"',
                             ' ', '\t', '\0', 'A', 'x',  '\xff'};
    std::string garbage;
    // A fixed seed gives the same bytes on every run, so any failure can be reproduced. `(state >>
    // 16)` takes the upper bits, which vary more than the low bits in this kind of generator.
    std::uint32_t state = 12345;
    for (int i = 0; i < 65536; ++i) {
        state = state * 1103515245u + 12345u;
        garbage += alphabet[(state >> 16) % sizeof alphabet];
    }
    SetFileBytes(IniPath(), garbage);
    IniFile ini(IniPath());
    // The results are ignored; these calls must only run through the garbage without crashing,
    // including a lookup for an empty section name.
    for (const char* section : {"A", "", "x", "Ax"}) {
        (void)ini.ReadString(section, "x", "");
        (void)ini.ReadFloat(section, "A", 0.0);
        (void)ini.SectionKeys(section);
    }
    // The new section is appended and then erased. The prefix comparison shows that the garbage
    // before it was kept byte for byte.
    ASSERT_TRUE(ini.WriteString("Quorvex", "Key", "value"));
    EXPECT_EQ(ini.ReadString("Quorvex", "Key", ""), "value");
    ASSERT_TRUE(ini.EraseSection("Quorvex"));
    EXPECT_EQ(ReadFileText(IniPath()).substr(0, garbage.size()), garbage);
}

} // namespace
