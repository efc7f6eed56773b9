// SPDX-License-Identifier: GPL-3.0-or-later
#include "RasterContainers.h"
#include "RasterOrdinalMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Key and Data turn small integers into pointer values used only as opaque keys and payloads; they
// are never dereferenced.
const void* Key(std::uintptr_t value)
{
    return reinterpret_cast<const void*>(value);
}

void* Data(std::uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

// Next must be called before the first Item or Data; it returns false at once on an empty map.
std::vector<std::pair<const void*, void*>> Walk(const TPointerMap& map)
{
    std::vector<std::pair<const void*, void*>> visited;
    TPointerMapIterator it(map);
    while (it.Next())
        visited.emplace_back(it.Item(), it.Data());
    return visited;
}

// Capacities grow by the small step at first, then by the medium step, and by a quarter once past
// mediumLimit: 76 + 76 / 4 = 95 and 144 + 144 / 4 = 180.
TEST(GrownCapacity, StepsBySize)
{
    const struct {
        int smallStep, mediumStep, mediumLimit;
        std::vector<int> sequence;
    } cases[] = {
        {4, 16, 64, {0, 4, 8, 12, 28, 44, 60, 76, 95}},  // pointer map buckets
        {8, 32, 128, {0, 8, 16, 48, 80, 112, 144, 180}}, // rectangle list
    };
    for (const auto& c : cases) {
        for (std::size_t i = 1; i < c.sequence.size(); ++i) {
            SCOPED_TRACE(c.sequence[i - 1]);
            EXPECT_EQ(GrownCapacity(c.sequence[i - 1], c.smallStep, c.mediumStep, c.mediumLimit),
                      c.sequence[i]);
        }
    }
}

// As the keys here show, the bucket is bits 8 to 15 of the key, so 0x1200 to 0x1213 all land in
// bucket 0x12.
TEST(PointerMap, KeysSharingABucketAreAllFound)
{
    TPointerMap map;
    bool newItem = false;
    // Differ only in the lowest byte: one bucket, more entries than the first growth step.
    for (std::uintptr_t low = 0; low < 20; ++low)
        *map.Add(Key(0x1200 + low), newItem) = Data(low + 1);
    EXPECT_EQ(map.Count(), 20);
    EXPECT_EQ(map.BucketCount(0x12), 20);
    for (std::uintptr_t low = 0; low < 20; ++low)
        EXPECT_EQ(map.Data(Key(0x1200 + low)), Data(low + 1));

    // Adding an existing key does not overwrite: the returned slot holds the old data and newItem
    // is false.
    void** slot = map.Add(Key(0x1205), Data(99), newItem);
    EXPECT_FALSE(newItem);
    EXPECT_EQ(*slot, Data(6)); // an existing key keeps its data
    EXPECT_EQ(map.Count(), 20);
}

TEST(PointerMap, RemoveAndAbsentKeys)
{
    TPointerMap map;
    bool newItem = false;
    map.Add(Key(0x1234), Data(7), newItem);
    EXPECT_TRUE(newItem);
    // Removing an absent key returns null instead of throwing, while Data below throws EListError
    // naming the key in hex.
    EXPECT_EQ(map.Remove(Key(0x9999)), nullptr);
    EXPECT_EQ(map.Remove(Key(0x1234)), Data(7));
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BucketCount(0x12), 0);
    try {
        map.Data(Key(0x1234));
        FAIL() << "no error for an absent key";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "Item not found ($01234)");
    }
}

// Buckets are visited in ascending order, and within one bucket the newest entry comes first, so
// 0x0102 comes before 0x0101.
TEST(PointerMap, IteratorVisitsBucketsInOrderAndEntriesBackwards)
{
    TPointerMap map;
    bool newItem = false;
    map.Add(Key(0xFF10), Data(1), newItem); // bucket 255
    map.Add(Key(0x0101), Data(2), newItem); // bucket 1
    map.Add(Key(0x0102), Data(3), newItem); // bucket 1, after the first
    map.Add(Key(0x0020), Data(4), newItem); // bucket 0
    const std::vector<std::pair<const void*, void*>> expected = {{Key(0x0020), Data(4)},
                                                                 {Key(0x0102), Data(3)},
                                                                 {Key(0x0101), Data(2)},
                                                                 {Key(0xFF10), Data(1)}};
    EXPECT_EQ(Walk(map), expected);
    EXPECT_TRUE(Walk(TPointerMap{}).empty());
}

TEST(PointerMap, ClearOffersEveryEntryToDelete)
{
    // Clear calls the virtual Delete once for each entry, so this override records the data in the
    // order Clear offers it.
    struct CountingMap : TPointerMap {
        std::vector<void*> deleted;
        TData Delete(int bucket, int index) override
        {
            TData data = TPointerMap::Delete(bucket, index);
            deleted.push_back(data);
            return data;
        }
    } map;
    bool newItem = false;
    map.Add(Key(0x0100), Data(1), newItem);
    map.Add(Key(0x0101), Data(2), newItem);
    map.Add(Key(0x0500), Data(3), newItem);
    map.Clear();
    // Bucket 1 comes first, newest first, then bucket 5.
    EXPECT_EQ(map.deleted, (std::vector<void*>{Data(2), Data(1), Data(3)}));
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.BucketCount(1), 0);
    EXPECT_TRUE(Walk(map).empty());
    // After Clear the map is usable again and a former key counts as new.
    map.Add(Key(0x0100), Data(4), newItem);
    EXPECT_TRUE(newItem);
}

TEST(RectList, AddDeleteAndItems)
{
    TRectList list;
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(list.Add({i, 0, i + 1, 1}), i);
    EXPECT_EQ(list.Capacity(), 48); // 8, 16, 48
    // Deleting moves the later rectangles down one place.
    list.Delete(0);
    EXPECT_EQ(list.Count(), 19);
    EXPECT_EQ(*list.Item(0), (TRect{1, 0, 2, 1}));
    // Item returns null for an index out of range, while Delete throws EListError.
    EXPECT_EQ(list.Item(-1), nullptr);
    EXPECT_EQ(list.Item(19), nullptr);
    EXPECT_THROW(list.Delete(19), EListError);
}

TEST(RectList, ClearKeepsStorageForTheNextAdd)
{
    TRectList list;
    list.Add({1, 2, 3, 4});
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear sets the count to 0 but leaves a capacity of 10.
    EXPECT_EQ(list.Capacity(), 10);
    for (int i = 0; i < 12; ++i) // writes through the storage Clear gave, then grows
        list.Add({i, i, i, i});
    EXPECT_EQ(*list.Item(11), (TRect{11, 11, 11, 11}));
}

TEST(RectList, CountSetterZeroFillsAndTruncates)
{
    TRectList list;
    list.Add({5, 5, 6, 6});
    // Growing the count fills the new rectangles with zeros.
    list.SetCount(3);
    EXPECT_EQ(*list.Item(0), (TRect{5, 5, 6, 6}));
    EXPECT_EQ(*list.Item(2), TRect{});
    list.Item(2)->Left = 9;
    // Shrinking and growing again must zero the rectangles rather than bring back the 9 written
    // above.
    list.SetCount(1);
    list.SetCount(3);
    EXPECT_EQ(*list.Item(2), TRect{}); // re-grown rectangles are zero again
}

TEST(ClassList, FindsTheFirstExactName)
{
    // Find needs an exact, case-sensitive match and returns the first entry added under that name.
    TClassList<std::function<int()>> list;
    list.Add("TNearestResampler", [] { return 1; });
    list.Add("TNearestResampler", [] { return 2; });
    ASSERT_NE(list.Find("TNearestResampler"), nullptr);
    EXPECT_EQ(list.Find("TNearestResampler")->create(), 1);
    EXPECT_EQ(list.Find("tnearestresampler"), nullptr);
    EXPECT_EQ(list.Find(""), nullptr);
}

TEST(IntegerMap, SizeAndAddressing)
{
    TIntegerMap map;
    EXPECT_TRUE(map.Empty());
    EXPECT_TRUE(map.SetSize(3, 2));
    EXPECT_FALSE(map.Empty());
    map.SetValue(2, 1, 42);
    // Values are stored row by row: (2, 1) in a width of 3 is 2 + 1 * 3 = 5 places from (0, 0).
    EXPECT_EQ(map.ValPtr(0, 0) + 5, map.ValPtr(2, 1)); // x + y * Width
    EXPECT_EQ(map.Value(2, 1), 42);
    // A zero width makes the map empty, but the height is still kept.
    EXPECT_TRUE(map.SetSize(0, 4));
    EXPECT_TRUE(map.Empty());
    EXPECT_EQ(map.Height(), 4);
}

} // namespace
