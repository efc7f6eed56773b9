// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathText.h"

#include <cstdint>

namespace {

// Any byte below 0x80 is a valid one-byte sequence, so only the bytes 0x80..0xFF ever stand alone
// as kByteBase + byte, which puts them at U+F780..U+F7FF.
constexpr char32_t kByteBase = 0xF700;
constexpr char32_t kFirstByteChar = kByteBase + 0x80, kLastByteChar = kByteBase + 0xFF;

bool IsByteChar(char32_t c)
{
    return c >= kFirstByteChar && c <= kLastByteChar;
}

/// The length of the valid UTF-8 sequence at the start of `bytes` and its character;
/// 0 when it is not one (a stray or cut byte, an overlong form, a surrogate).
std::size_t Utf8Sequence(std::string_view bytes, char32_t& c)
{
    const auto byte = [&](std::size_t i) { return std::uint8_t(bytes[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        c = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as stray, so each of its bytes is carried
    // alone.
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    // For example, E0 80 80 decodes to 0, which is below the three-byte minimum 0x800, so it is
    // refused as overlong.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

// Expects a code point up to 0x10FFFF that is not a surrogate. BytesOfText replaces surrogates
// before calling it.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

QString TextOfBytes(std::string_view bytes)
{
    std::u32string chars;
    chars.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c = 0;
        std::size_t length = Utf8Sequence(bytes, c);
        // For example, EF 9E 80 is valid UTF-8 for U+F780, which would read back as the single
        // byte 0x80. So it becomes U+F7EF, U+F79E, U+F780, and those come back as EF 9E 80.
        if (length == 0 || IsByteChar(c)) {
            // Each byte of a stray sequence, or of a real character of the byte range.
            length = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < length; ++i)
                chars += kByteBase + std::uint8_t(bytes[i]);
        } else {
            chars += c;
        }
        bytes.remove_prefix(length);
    }
    return QString::fromStdU32String(chars);
}

std::string BytesOfText(const QString& text)
{
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    for (const char32_t c : text.toStdU32String()) {
        if (IsByteChar(c))
            bytes += char(c - kByteBase);
        else
            AppendUtf8(bytes, c >= 0xD800 && c <= 0xDFFF ? char32_t(0xFFFD) : c);
    }
    return bytes;
}
