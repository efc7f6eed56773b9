// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/BuiltInPictures.h"

#include <gtest/gtest.h>

// Each listed resource index must load and give a square picture of the listed side. The name
// table starts at 0 while resource indexes start at 1, so the failure messages use index - 1.
TEST(BuiltInPictures, EveryCarriedPictureLoadsAtItsSize)
{
    struct Case {
        int index;
        int side;
    };
    for (const Case c : {Case{1, 48},
                         {2, 48},
                         {3, 48},
                         {4, 48},
                         {5, 48},
                         {6, 48},
                         {7, 48},
                         {8, 48},
                         {9, 48},
                         {10, 48},
                         {11, 48},
                         {14, 84},
                         {16, 32}}) {
        Bitmap24 picture;
        // ASSERT ends the test at the first index that does not load, because size checks on an
        // unloaded picture would mean nothing.
        ASSERT_TRUE(LoadFromResource(picture, c.index)) << c.index;
        EXPECT_EQ(picture.Width(), c.side) << ResourcePictureNames[c.index - 1];
        EXPECT_EQ(picture.Height(), c.side) << ResourcePictureNames[c.index - 1];
    }
}

// Index 0, the unlisted 12, 13, 15 and 17, and -1 must each return false and leave the 3 x 2
// picture exactly as it was. A name with no picture gives an empty bitmap.
TEST(BuiltInPictures, NamesWithoutPictureAndBadIndexesLeaveThePictureAlone)
{
    const Bitmap24 before(3, 2, {1, 2, 3});
    for (int index : {0, 12, 13, 15, 17, -1}) {
        Bitmap24 picture = before;
        EXPECT_FALSE(LoadFromResource(picture, index)) << index;
        EXPECT_EQ(picture, before) << index;
    }
    EXPECT_TRUE(LoadFromResource("NoSuchPicture").IsEmpty());
}

// Here the pictures are loaded by name. Indexes 6 to 11 give 15 pairs with a < b, and no two of
// them may be equal.
TEST(BuiltInPictures, PatternPicturesDiffer)
{
    // Six distinct pictures: a copy-paste slip in the pattern table would show here.
    for (int a = 6; a <= 11; ++a)
        for (int b = a + 1; b <= 11; ++b)
            EXPECT_FALSE(LoadFromResource(ResourcePictureNames[a - 1]) ==
                         LoadFromResource(ResourcePictureNames[b - 1]))
                << a << " " << b;
}
