// SPDX-License-Identifier: GPL-3.0-or-later
#include "Engine.h"

#include <gtest/gtest.h>

// Round trip: whatever ColourText writes for a colour must parse back to that colour. Red and blue
// each appear alone as 1, so a number read with its bytes swapped would fail.
TEST(ColourFromText, ReadsBackEveryColourThatColourTextWrites)
{
    // Every standard colour by name, and colours that have none by number.
    for (const Rgb8 colour :
         {Rgb8{255, 255, 255}, Rgb8{0, 0, 0}, Rgb8{128, 0, 0}, Rgb8{192, 220, 192},
          Rgb8{0x12, 0x34, 0x56}, Rgb8{1, 0, 0}, Rgb8{0, 0, 1}}) {
        SCOPED_TRACE(ColourText(colour));
        EXPECT_EQ(ColourFromText(ColourText(colour)), colour);
    }
}

// "$FF" reads as red and 16711680 (0xFF0000) as blue, so the low byte of a number holds red.
// Refused: a set high byte, empty or bare "$" text, unknown names, negatives, more than eight hex
// digits, inner spaces and overflow.
TEST(ColourFromText, AcceptsOtherSpellingsAndRefusesTheRest)
{
    const struct {
        const char* text;
        std::optional<Rgb8> want;
    } cases[] = {
        {"CLWHITE", Rgb8{255, 255, 255}},
        {"$FF", Rgb8{255, 0, 0}},
        {"16711680", Rgb8{0, 0, 255}},
        {"$01000000", std::nullopt}, // a system colour
        {"$80000005", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"clNoSuchColour", std::nullopt},
        {"-1", std::nullopt},
        {"$00FFFFFFFF", std::nullopt},
        {"12 34", std::nullopt},
        {"99999999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ColourFromText(c.text), c.want);
    }
}
