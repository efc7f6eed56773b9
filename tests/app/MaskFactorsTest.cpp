// SPDX-License-Identifier: GPL-3.0-or-later
#include "manager/MaskFactors.h"

#include <gtest/gtest.h>

using Factors = std::optional<std::array<float, 4>>;

// The list decides how many fields must read: "1, 0" fails as an alpha mask, while "2, 128" reads
// as an overlay with the two unread places left at zero. A field that is empty, not a plain
// decimal number, infinite or NaN fails the whole entry. So does a trailing comma.
TEST(MaskFactors, ParsesFieldsAtTheirCommas)
{
    const struct {
        const char* text;
        MaskList list;
        Factors want;
    } cases[] = {
        {"1.5, 0, -1, 1", MaskList::AlphaMasks, std::array<float, 4>{1.5f, 0, -1, 1}},
        {"1, 0.5, 0, 1", MaskList::AlphaMasks, std::array<float, 4>{1, 0.5f, 0, 1}},
        {"2, 128", MaskList::Overlays, std::array<float, 4>{2, 128, 0, 0}},
        {"0.25,3", MaskList::SourceMasks, std::array<float, 4>{0.25f, 3, 0, 0}},
        {" +1.0 ,\t0 ", MaskList::Overlays32, std::array<float, 4>{1, 0, 0, 0}},
        {"1e-3, 2E2", MaskList::Overlays, std::array<float, 4>{0.001f, 200, 0, 0}},
        // Fields missing, empty or not numbers: the entry does not read.
        {"1, 0", MaskList::AlphaMasks, std::nullopt},
        {"", MaskList::Overlays, std::nullopt},
        {"5", MaskList::Overlays, std::nullopt},
        {"1, , 0, 0", MaskList::AlphaMasks, std::nullopt},
        {"1, x, 0, 0", MaskList::AlphaMasks, std::nullopt},
        {"1,5, 2", MaskList::Overlays, std::nullopt}, // a comma past F1 stays in F2
        {"1, 0, 0, 0,", MaskList::AlphaMasks, std::nullopt},
        {"1, inf", MaskList::Overlays, std::nullopt},
        {"1, nan", MaskList::Overlays, std::nullopt},
        {"0x10, 1", MaskList::Overlays, std::nullopt},
    };
    // Each check is traced by its input text, so a failure names the entry that broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMaskFactors(c.text, c.list), c.want);
    }
}

// Three significant digits lose precision. 1234.5 is written as "1.23e+03" and reads back as 1230,
// so the round trip gives the rounded value, not the one written.
TEST(MaskFactors, TextKeepsThreeSignificantDigitsAndReadsBack)
{
    const float alpha[] = {1, 0.5f, 0, -1};
    EXPECT_EQ(MaskFactorsText(alpha), "1, 0.5, 0, -1");
    const float overlay[] = {1234.5f, 0.33333f};
    EXPECT_EQ(MaskFactorsText(overlay), "1.23e+03, 0.333");
    EXPECT_EQ(ParseMaskFactors(MaskFactorsText(overlay), MaskList::Overlays),
              (std::array<float, 4>{1230, 0.333f, 0, 0}));
}

// The order matters: "1,5* 2" first turns its decimal comma into a point, and only then does "*"
// become the ", " separator, giving "1.5, 2".
TEST(MaskFactors, TrimformatTurnsCommasIntoPointsThenStarsIntoCommas)
{
    EXPECT_EQ(trimformat("1,5* 2"), "1.5, 2");
    EXPECT_EQ(trimformat("1* 0,25* 0* 1"), "1, 0.25, 0, 1");
    EXPECT_EQ(trimformat(""), "");
}
