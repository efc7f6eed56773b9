// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// One value of `IniFile::WriteStrings`.
struct IniValue {
    std::string section, key, value;
};

/// The program's settings and preset files: INI text with "[Section]" lines opening
/// sections and "name=value" lines inside them.
///
/// - Section and key names are compared without regard to ASCII case and to spaces
///   and tabs around them. Lines whose first non-blank character is ';' are comments.
///   When a section or a key occurs twice, the first one counts.
/// - Every read opens the file afresh, so a change made by anyone in between is seen.
///   A missing file reads as empty: every read gives its default.
/// - Every write reaches the disk at once through a temporary file that is renamed
///   over the old one; on failure the call returns false and the file is as it was.
///   All other lines stay byte for byte: comments, blank lines, unknown sections,
///   order, and each line's own line ending. New lines take the file's line ending
///   (that of its first line); a new file is written with CR LF.
/// - A file over `kMaxFileBytes`, or one that exists but cannot be read, reads as
///   empty and is never written over, so that nothing in it is lost.
/// - Values are read trimmed of spaces and tabs; a value in double quotes is read
///   without them. WriteString quotes a value only when it would not read back
///   otherwise (surrounding blanks, or surrounding quotes of its own).
class IniFile {
  public:
    static constexpr std::size_t kMaxFileBytes = 16u << 20;

    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    /// The value, or `defaultValue` when the section or key is missing.
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    /// A decimal integer, or hexadecimal after "0x" or "$" (read as 32 bits, so
    /// "$FFFFFFFF" is -1), with an optional sign. `defaultValue` when the key is
    /// missing or its text is not such a number or is out of range.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    /// True for any integer other than 0; `defaultValue` when missing or not an integer.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    /// A decimal number with a point, whatever the locale ("1.5", "2e-3").
    /// `defaultValue` when missing, not such a number, infinite or NaN.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

    /// Sets the value of a key. A new key goes after the last key of its section; a
    /// new section goes at the end of the file. Returns false, writing nothing, for a
    /// name or value that the file cannot hold: an empty name, a line break anywhere,
    /// '=' in a key, ']' in a section, a key starting with ';' or '['.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    /// Sets every value of `values` in their order, as `WriteString` would one after
    /// another, with one rewrite of the file: all of them reach the disk or none does.
    /// Returns false, writing nothing, when any of them cannot be held.
    bool WriteStrings(const std::vector<IniValue>& values);
    /// Writes decimal text.
    bool WriteInteger(std::string_view section, std::string_view key, int value);
    /// Writes 1 or 0.
    bool WriteBool(std::string_view section, std::string_view key, bool value);
    /// Writes the shortest decimal text that reads back as the same number ("1.5",
    /// "0.25", "1"). Returns false for infinity and NaN.
    bool WriteFloat(std::string_view section, std::string_view key, double value);

    /// Removes the key's line. True when the key is gone, including when it was missing.
    bool DeleteKey(std::string_view section, std::string_view key);
    /// Removes every "[section]" header of that name with all lines up to the next
    /// section. True when the section is gone, including when it was missing.
    bool EraseSection(std::string_view section);

    /// The key names of the section as spelled in the file, in file order, each once.
    std::vector<std::string> SectionKeys(std::string_view section) const;
    bool SectionExists(std::string_view section) const;
    bool KeyExists(std::string_view section, std::string_view key) const;

  private:
    std::string path_;
};
