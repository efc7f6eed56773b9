// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
/// - A value holds at most `kMaxValueBytes`: a longer one reads as missing and is never
///   written, so that no settings value can carry a huge text into the windows.
/// - Values are read trimmed of spaces and tabs; a value in double quotes is read
///   without them. WriteString quotes a value only when it would not read back
///   otherwise (surrounding blanks, or surrounding quotes of its own).
/// - Between `BeginUpdate` and `Commit` the writes are held in memory and reach the
///   file together in one atomic write; reads see the held changes.
struct IniDocument;
class IniFile {
  public:
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    /// Twice the longest Linux path.
    static constexpr std::size_t kMaxValueBytes = 8192;

    explicit IniFile(std::string path);
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    /// Changes still held (no `Commit`) are dropped.
    ~IniFile();

    const std::string& Path() const { return path_; }
    /// Why the file is read as empty and never written (see above), naming it, for the
    /// user; "" when it is missing or reads.
    std::string Refusal() const;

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
    /// name or value that the file cannot hold: an empty name, a line break anywhere, a
    /// value over `kMaxValueBytes`,
    /// '=' in a key, ']' in a section, a key starting with ';' or '['.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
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

    /// Holds the writes that follow in memory until `Commit`, so that many changes
    /// reach the file in one step or not at all. Returns false, holding nothing, when
    /// the file exists but cannot be read. A missing file starts empty.
    bool BeginUpdate();
    /// Writes the held changes to the file in one atomic write and stops holding.
    /// False when nothing was held or the write failed; the file is then as it was.
    bool Commit();

  private:
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    std::string path_;
    std::unique_ptr<IniDocument> held_; ///< the file's text while an update is held
};
