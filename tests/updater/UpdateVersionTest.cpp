// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateVersion.h"

#include <gtest/gtest.h>

TEST(ParseVersionString, PlacesThePartsAndRefusesWhatIsNotAByte)
{
    const struct {
        const char* text;
        std::optional<VersionBytes> want;
    } cases[] = {
        {"6.0.0.12", VersionBytes{6, 0, 0, 12}},
        {" 6.1.0.103 \n", VersionBytes{6, 1, 0, 103}},
        {"5.1", VersionBytes{5, 0, 0, 1}}, // the last part always names the build
        {"6.1.3", VersionBytes{6, 1, 0, 3}},
        {"7", VersionBytes{0, 0, 0, 7}},
        {"1.2.3.4.5", VersionBytes{1, 2, 3, 4}}, // parts after the fourth are ignored
        {"255.255.255.255", VersionBytes{255, 255, 255, 255}},
        {"1.256.2.0", std::nullopt}, // never wrapped into a byte
        {"1.300.2.257", std::nullopt},
        {"6.0.0.1000", std::nullopt},
        {"", std::nullopt},
        {"6.x", std::nullopt},
        {"6..1", std::nullopt},
        {"-1.0", std::nullopt},
        {"1.99999999999", std::nullopt},
        {"../../etc", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseVersionString(c.text), c.want);
    }
}

TEST(ParseVersionString, VersionsCompareMajorFirst)
{
    const struct {
        const char* older;
        const char* newer;
    } cases[] = {
        {"6.0.0.103", "6.0.1.0"}, // would be equal or newer as b0*10^6 + b1*10^4 + b2*100 + b3
        {"6.0.0.255", "6.0.1.0"},   {"1.150.0.0", "2.0.0.0"}, {"6.0.99.0", "6.1.0.0"},
        {"9.99.99.99", "10.0.0.0"}, {"5.1", "5.0.0.2"}, // 5.1 reads as 5.0.0.1
        {"6.0.0.12", "6.0.0.13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.older) + " < " + c.newer);
        const auto older = ParseVersionString(c.older), newer = ParseVersionString(c.newer);
        ASSERT_TRUE(older && newer);
        // Both < and <= are checked, so a newer version is never counted as equal to or older than
        // the older one.
        EXPECT_LT(*older, *newer);
        EXPECT_FALSE(*newer <= *older);
    }
}
