// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathText.h"

#include <gtest/gtest.h>

namespace {

// Each case sends raw path bytes through TextOfBytes and back through BytesOfText, and passes only
// if the exact input returns, including byte runs that are not valid UTF-8 and the empty string.
TEST(PathText, EveryNameComesBackByteForByte)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"ASCII", "/home/ana/Pictures/a b.jpg"},
        {"UTF-8", "/tmp/Caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x93\xB7.jpg"},
        {"Latin-1", "/tmp/caf\xE9/\xE9t\xE9.jpg"},
        {"cut sequence at the end", "/tmp/a\xC3"},
        {"overlong slash", "/tmp/\xC0\xAF.jpg"},
        {"encoded surrogate", "/tmp/\xED\xA0\x80.jpg"},
        {"a real character of the byte range", "/tmp/\xEF\x9E\xA9.jpg"},
        {"every high byte",
         [] {
             std::string all;
             // Collects the bytes 0x80 through 0xFF in rising order, so each high byte value
             // appears once.
             for (int b = 0x80; b <= 0xFF; ++b)
                 all += char(b);
             return all;
         }()},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BytesOfText(TextOfBytes(c.bytes)), c.bytes);
    }
}

TEST(PathText, ValidUtf8ReadsAsItself)
{
    const std::string utf8 = "R\xC3\xA9sultats \xE2\x82\xAC \xF0\x9F\x93\xB7";
    // For valid UTF-8 input, TextOfBytes must agree with Qt's own decoding, and BytesOfText must
    // undo it.
    EXPECT_EQ(TextOfBytes(utf8), QString::fromUtf8(utf8.c_str()));
    EXPECT_EQ(BytesOfText(QString::fromUtf8(utf8.c_str())), utf8);
    // A stray byte shows as one character, apart from the text around it.
    EXPECT_EQ(TextOfBytes("a\xE9z").size(), 3);
}

} // namespace
