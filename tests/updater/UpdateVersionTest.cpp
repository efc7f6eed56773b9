// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateVersion.h"

#include <gtest/gtest.h>

TEST(ParseVersionString, PlacesThePartsAndRefusesNonNumbers)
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
        {"1.2.3.4.5", VersionBytes{1, 2, 3, 4}},    // parts after the fourth are ignored
        {"1.300.2.257", VersionBytes{1, 44, 2, 1}}, // low 8 bits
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

TEST(VersionValue, OrdersVersionsAndFlagsLargeMajors)
{
    EXPECT_LT(VersionValue(*ParseVersionString("5.1")),
              VersionValue(*ParseVersionString("5.0.0.2")))
        << "5.1 reads as 5.0.0.1, older than 5.0.0.2";
    EXPECT_LT(VersionValue(*ParseVersionString("6.0.0.99")),
              VersionValue(*ParseVersionString("6.0.1.0")));
    EXPECT_EQ(VersionValue({9, 99, 99, 99}), 9999999);
    EXPECT_EQ(VersionValue({10, 0, 0, 0}), kVersionValueLimit);
    EXPECT_GT(VersionValue({10, 0, 0, 1}), kVersionValueLimit);
}
