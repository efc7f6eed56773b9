// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include "NumberText.h"

#include "FileSystem.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace {

/// One line of the file: its text and the line ending it had ("\r\n", "\n", or ""
/// for a last line without one).
struct Line {
    std::string text;
    std::string ending;
};

// The whole file as lines. Serialise joins the texts and endings back together, so an untouched
// Document reproduces the file byte for byte.
struct Document {
    std::vector<Line> lines;
    std::string newline = "\r\n"; // for lines we add
};

// Missing means the path does not exist and reads as an empty document. Refused means the file
// exists but is not read, and it must not be written over.
enum class LoadStatus { Loaded, Missing, Refused };

struct Loaded {
    LoadStatus status = LoadStatus::Missing;
    Document document;
    std::string refusal; ///< why a Refused file was left alone, for the user
};

/// Lines [begin, end) of one section: its header line and the lines up to the next.
struct SectionRange {
    std::size_t header = 0;
    std::size_t end = 0;
};

// Only spaces and tabs count as blanks; a stray '\r' or other whitespace stays part of the text.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Lengths must match, because the four-iterator std::equal checks them. Only A to Z are folded, so
// "KEY" equals "key" but non-ASCII letters must match exactly.
bool SameText(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

// Splits on LF only. A CR just before an LF moves into the ending, while a lone CR stays in the
// text. For example, "a\r\nb" gives {"a", "\r\n"} and {"b", ""}. Empty input gives no lines and
// keeps the CR LF default.
Document Parse(std::string_view bytes)
{
    Document document;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        Line line{std::string(bytes.substr(0, lf)), lf == std::string_view::npos ? "" : "\n"};
        if (!line.ending.empty() && !line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.ending = "\r\n";
        }
        document.lines.push_back(std::move(line));
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    }
    // New lines copy the first line's ending. A one-line file with no ending keeps CR LF.
    if (!document.lines.empty() && !document.lines.front().ending.empty())
        document.newline = document.lines.front().ending;
    return document;
}

std::string Serialise(const Document& document)
{
    std::string bytes;
    for (const Line& line : document.lines)
        bytes.append(line.text).append(line.ending);
    return bytes;
}

Loaded Load(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // A missing path returns before ec is looked at, since status reports not_found through ec as
    // well.
    if (status.type() == fs::file_type::not_found)
        return {LoadStatus::Missing, {}, {}};
    // Anything but a readable regular file within the size cap (a folder, a device,
    // a pipe that would block, a huge file) is left alone entirely.
    const std::uintmax_t size = ec ? 0 : fs::file_size(path, ec);
    if (ec || !fs::is_regular_file(status))
        return {LoadStatus::Refused, {}, path + " is not a file that can be read"};
    // Shifting by 20 prints the cap in MB, for example 16 for 16 << 20.
    if (size > IniFile::kMaxFileBytes)
        return {LoadStatus::Refused, {},
                path + " is larger than " + std::to_string(IniFile::kMaxFileBytes >> 20) +
                    " MB (" + std::to_string(size) + " bytes)"};
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    if (in) {
        // Asking for one byte more than the size tells a file that grew since then.
        bytes.resize(std::size_t(size) + 1);
        // If the file kept its size, reading size + 1 bytes hits end of file and sets eof. If it
        // grew, the buffer fills without eof and the file is refused. A file that failed to open
        // never sets eof, so it is refused too.
        in.read(bytes.data(), std::streamsize(bytes.size()));
        bytes.resize(std::size_t(in.gcount()));
    }
    if (in.bad() || !in.eof())
        return {LoadStatus::Refused, {}, path + " cannot be read"};
    return {LoadStatus::Loaded, Parse(bytes), {}};
}

/// The section named by a "[name]" line, if the line is one.
std::optional<std::string_view> SectionName(std::string_view text)
{
    // The name runs from '[' to the first ']' and is trimmed; anything after the ']' is ignored,
    // so "  [ Main ] ;x" names "Main".
    text = Trim(text);
    const std::size_t close = text.find(']');
    if (text.empty() || text.front() != '[' || close == std::string_view::npos)
        return std::nullopt;
    return Trim(text.substr(1, close - 1));
}

/// The key named by a "name=value" line, if the line is one.
std::optional<std::string_view> KeyName(std::string_view text)
{
    // The '=' is searched in the untrimmed text so that its index fits the substr below. For
    // example, "  Width = 10" names "Width", while lines starting with ';' or '[' are never keys.
    const std::string_view trimmed = Trim(text);
    const std::size_t equals = text.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[' ||
        equals == std::string_view::npos)
        return std::nullopt;
    const std::string_view name = Trim(text.substr(0, equals));
    return name.empty() ? std::nullopt : std::optional(name);
}

// Returns the first header whose name matches; a later duplicate section is never reached. The
// range ends at the next header of any name, or at the end of the file.
std::optional<SectionRange> FindSection(const Document& document, std::string_view section)
{
    const auto& lines = document.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (!name || !SameText(*name, Trim(section)))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end].text))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

bool IsKeyLine(const Line& line, std::string_view key)
{
    const auto name = KeyName(line.text);
    return name && SameText(*name, Trim(key));
}

// Scans only the section's own lines after its header, and the first matching key wins.
std::optional<std::size_t> FindKey(const Document& document, SectionRange range,
                                   std::string_view key)
{
    for (std::size_t i = range.header + 1; i < range.end; ++i)
        if (IsKeyLine(document.lines[i], key))
            return i;
    return std::nullopt;
}

std::optional<std::string> FindValue(const Document& document, std::string_view section,
                                     std::string_view key)
{
    const auto range = FindSection(document, section);
    const auto index = range ? FindKey(document, *range, key) : std::nullopt;
    if (!index)
        return std::nullopt;
    const std::string& text = document.lines[*index].text;
    // The value starts after the first '=', so later '=' signs belong to it.
    std::string_view value = Trim(std::string_view(text).substr(text.find('=') + 1));
    // Exactly one pair of surrounding quotes is removed: `k = " a "` reads as " a ". The length
    // limit is checked after unquoting.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    if (value.size() > IniFile::kMaxValueBytes)
        return std::nullopt;
    return std::string(value);
}

/// The text to store for `value` so that reading it gives `value` back.
std::string StoredValue(std::string_view value)
{
    // Quotes only when reading would otherwise change the value. The value `"x"` is stored as
    // `""x""`, and FindValue strips one pair to give `"x"` back. An empty value is stored as
    // nothing after '='.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (!value.empty() && (blank(value.front()) || blank(value.back()) || quoted))
        return '"' + std::string(value) + '"';
    return std::string(value);
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// A ']' would end the header early, and a line break would split it, so either would make the
// section unreadable.
bool IsWritableSection(std::string_view section)
{
    return !Trim(section).empty() && !HasLineBreak(section) &&
           section.find(']') == std::string_view::npos;
}

// A ';' or '[' at the start would make the line read as a comment or a header, and an '=' would
// cut the name short.
bool IsWritableKey(std::string_view key)
{
    const std::string_view name = Trim(key);
    return !name.empty() && name.front() != ';' && name.front() != '[' && !HasLineBreak(key) &&
           key.find('=') == std::string_view::npos;
}

/// Inserts a line before `position`, first ending an unterminated last line.
void InsertLine(Document& document, std::size_t position, std::string text)
{
    // Without this, a file whose last line had no ending would have the new line glued onto it.
    if (position > 0 && document.lines[position - 1].ending.empty())
        document.lines[position - 1].ending = document.newline;
    document.lines.insert(document.lines.begin() + std::ptrdiff_t(position),
                          Line{std::move(text), document.newline});
}

void SetValue(Document& document, std::string_view section, std::string_view key,
              std::string_view value)
{
    // The key is written trimmed. An existing key keeps its own spelling and spacing, because only
    // the text after its '=' is replaced.
    const std::string keyLine = std::string(Trim(key)) + '=' + StoredValue(value);
    const auto range = FindSection(document, section);
    // A missing section is appended at the end of the file as a header followed by the key.
    if (!range) {
        InsertLine(document, document.lines.size(), '[' + std::string(Trim(section)) + ']');
        InsertLine(document, document.lines.size(), keyLine);
        return;
    }
    if (const auto index = FindKey(document, *range, key)) {
        std::string& text = document.lines[*index].text;
        text = text.substr(0, text.find('=') + 1) + StoredValue(value);
        return;
    }
    // The new key goes after the section's last key line, or right after the header when the
    // section has none. Trailing blank lines and comments therefore stay below it, for example
    // after "a=1" in "[A]", "a=1", "", ";c".
    std::size_t after = range->header + 1;
    for (std::size_t i = after; i < range->end; ++i)
        if (KeyName(document.lines[i].text))
            after = i + 1;
    InsertLine(document, after, keyLine);
}

} // namespace

// Wraps Document so that the header can hold it through a forward-declared unique_ptr.
struct IniDocument {
    Document document;
};

namespace {

/// Runs `read` on the held document, or on the file as it is now.
template <typename Read>
auto ReadDocument(const IniDocument* held, const std::string& path, Read read)
{
    // A held update answers from memory. Otherwise the file is loaded on every call, and a Missing
    // or Refused file yields an empty Document, so reads return their defaults.
    if (held)
        return read(held->document);
    return read(Load(path).document);
}

/// Lets `edit` change the held document; without one, loads the file, lets `edit`
/// change it, and saves it when `edit` reports a change.
template <typename Edit> bool Modify(IniDocument* held, const std::string& path, Edit edit)
{
    // Held edits always succeed and reach the disk only through Commit.
    if (held) {
        edit(held->document);
        return true;
    }
    Loaded loaded = Load(path);
    if (loaded.status == LoadStatus::Refused)
        return false;
    // An edit that changed nothing leaves the file untouched and still reports success, for
    // example deleting a key that is not there. A missing file that is edited is created by the
    // save.
    if (!edit(loaded.document))
        return true;
    return SaveFileAtomically(path, Serialise(loaded.document));
}

std::optional<int> ParseInteger(std::string_view text)
{
    // The sign is taken before the base prefix, so "-$1" and "+0x10" parse. from_chars itself
    // takes no sign, so "--5" fails.
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // Negation wraps in 32 bits, so "$FFFFFFFF" and "-$1" both give the pattern 0xFFFFFFFF, which
    // reads as -1.
    if (base == 16) {
        // Hexadecimal text is a 32-bit pattern (colours are stored as "$00BBGGRR").
        if (magnitude > 0xFFFFFFFFu)
            return std::nullopt;
        const std::uint32_t bits =
            negative ? 0u - std::uint32_t(magnitude) : std::uint32_t(magnitude);
        return std::int32_t(bits);
    }
    // The negative limit is one larger, so "-2147483648" is accepted while "2147483648" is
    // refused.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    if (magnitude > limit)
        return std::nullopt;
    return int(negative ? -std::int64_t(magnitude) : std::int64_t(magnitude));
}

} // namespace

IniFile::IniFile(std::string path) : path_(std::move(path)) {}
// Defaulted here, where IniDocument is complete, because unique_ptr needs the complete type to
// delete it.
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;
IniFile::~IniFile() = default;

std::optional<std::string> IniFile::Value(std::string_view section, std::string_view key) const
{
    return ReadDocument(held_.get(), path_, [&](const Document& document) {
        return FindValue(document, section, key);
    });
}

// Calling this again replaces the held document, so changes held since the earlier call are
// dropped. A missing file starts as an empty document.
bool IniFile::BeginUpdate()
{
    Loaded loaded = Load(path_);
    if (loaded.status == LoadStatus::Refused)
        return false;
    held_ = std::make_unique<IniDocument>(IniDocument{std::move(loaded.document)});
    return true;
}

bool IniFile::Commit()
{
    if (!held_)
        return false;
    // held_ is moved out first, so nothing is held afterwards whether or not the write succeeds;
    // on failure the held changes are lost.
    const std::unique_ptr<IniDocument> held = std::move(held_);
    // The file may have become unreadable since the update began; it is never written over then.
    return Load(path_).status != LoadStatus::Refused &&
           SaveFileAtomically(path_, Serialise(held->document));
}

// Loads the file again, so the text reflects the file as it is now; Missing and Loaded give "".
std::string IniFile::Refusal() const
{
    return Load(path_).refusal;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    return Value(section, key).value_or(std::string(defaultValue));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const auto text = Value(section, key);
    // Trimming again matters for quoted values: `" 5 "` reads as " 5 ", which then parses as 5.
    return text ? ParseInteger(Trim(*text)).value_or(defaultValue) : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    // Goes through ReadInteger, so "2" reads as true, while "yes" is not an integer and gives the
    // default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double defaultValue) const
{
    const auto text = Value(section, key);
    return text ? DecimalIn(Trim(*text)).value_or(defaultValue) : defaultValue;
}

bool IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // Everything is checked before the file is loaded, so a refused name or value never touches
    // the disk.
    if (!IsWritableSection(section) || !IsWritableKey(key) || HasLineBreak(value) ||
        value.size() > kMaxValueBytes)
        return false;
    return Modify(held_.get(), path_, [&](Document& document) {
        SetValue(document, section, key, value);
        return true;
    });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    // std::to_string gives plain decimal, which ParseInteger reads back for every int, including
    // the most negative one.
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    // Infinity and NaN are refused because ReadFloat would not read them back.
    if (!std::isfinite(value))
        return false;
    char text[32];
    const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
    if (error != std::errc())
        return false;
    return WriteString(section, key, std::string_view(text, std::size_t(end - text)));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    return Modify(held_.get(), path_, [&](Document& document) {
        const auto range = FindSection(document, section);
        if (!range)
            return false;
        // Every copy of the key goes, so that a duplicate cannot surface afterwards.
        const auto first = document.lines.begin() + std::ptrdiff_t(range->header + 1);
        const auto last = document.lines.begin() + std::ptrdiff_t(range->end);
        const auto kept =
            std::remove_if(first, last, [&](const Line& line) { return IsKeyLine(line, key); });
        // A missing section or key reports no change, so Modify skips the save and returns true.
        if (kept == last)
            return false;
        document.lines.erase(kept, last);
        return true;
    });
}

bool IniFile::EraseSection(std::string_view section)
{
    return Modify(held_.get(), path_, [&](Document& document) {
        bool changed = false;
        // FindSection finds only the first header, so the loop runs until no header of that name
        // remains, shrinking the document each time.
        while (const auto range = FindSection(document, section)) {
            document.lines.erase(document.lines.begin() + std::ptrdiff_t(range->header),
                                 document.lines.begin() + std::ptrdiff_t(range->end));
            changed = true;
        }
        return changed;
    });
}

std::vector<std::string> IniFile::SectionKeys(std::string_view section) const
{
    return ReadDocument(held_.get(), path_, [&](const Document& document) {
        const auto range = FindSection(document, section);
        std::vector<std::string> keys;
        if (!range)
            return keys;
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            const auto name = KeyName(document.lines[i].text);
            // Only the first occurrence of the section is listed. Duplicate keys are merged
            // without regard to case, keeping the first spelling.
            if (name && std::none_of(keys.begin(), keys.end(),
                                     [&](const std::string& key) { return SameText(key, *name); }))
                keys.emplace_back(*name);
        }
        return keys;
    });
}

bool IniFile::SectionExists(std::string_view section) const
{
    return ReadDocument(held_.get(), path_, [&](const Document& document) {
        return FindSection(document, section).has_value();
    });
}

bool IniFile::KeyExists(std::string_view section, std::string_view key) const
{
    // A value over kMaxValueBytes reads as missing, so its key also reports as not existing.
    return Value(section, key).has_value();
}
