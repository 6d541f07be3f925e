/*
 * Pins down how a TrayIdList hands out ids, turns them into text keys and finds entries by those
 * keys. Most tests start from the fixture's empty list, fill it through NextId and Add, and
 * compare the pointers from Find with addresses in the fixture's own array. The ints behind those
 * pointers are never read; only their addresses matter. The last test checks the conversion from
 * id to key without a list.
 */
#include "controls/logic/TrayIdList.h"

#include <gtest/gtest.h>

#include <vector>

#include <climits>

namespace {

class TrayIdListTest : public testing::Test {
protected:
    // Ids 1, 2, 3 handed out as the icons would take them.
    void AddThree()
    {
        // NextId is asked again before each Add, since its answer depends on the entry added last.
        for (int i = 0; i < 3; ++i) {
            list.Add(list.NextId(), &items[i]);
        }
    }

    TrayIdList list;
    int items[3] = {};
};

} // namespace

TEST_F(TrayIdListTest, EmptyListStartsAtOne)
{
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.NextId(), 1);
    EXPECT_FALSE(list.Full());
    EXPECT_EQ(list.Find("1"), nullptr);
}

TEST_F(TrayIdListTest, HandsOutConsecutiveIdsAndFindsThemByKey)
{
    AddThree();
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.NextId(), 4);
    EXPECT_EQ(list.Find("1"), &items[0]);
    EXPECT_EQ(list.Find("2"), &items[1]);
    EXPECT_EQ(list.Find("3"), &items[2]);
    EXPECT_EQ(list.Find("4"), nullptr);
}

TEST_F(TrayIdListTest, KeysMatchExactly)
{
    AddThree();
    // All but the empty key could pass for 1 under some lenient number parser, so a lookup that
    // converted the key instead of comparing text would find the first entry here.
    for (const char* key : {"01", " 1", "1 ", "+1", "1.0", "0x1", ""}) {
        EXPECT_EQ(list.Find(key), nullptr) << '"' << key << '"';
    }
}

// The next id follows the last entry only: removing the last one frees its id again, removing one
// in the middle does not.
TEST_F(TrayIdListTest, NextIdFollowsTheLastEntry)
{
    AddThree();
    list.Remove(3);
    EXPECT_EQ(list.NextId(), 3);
    EXPECT_EQ(list.Find("3"), nullptr);
    EXPECT_EQ(list.Count(), 2);

    list.Remove(2);
    // If this took whatever entry is last, the count would drop to 0 and the next id to 1.
    list.Remove(2); // already gone: nothing happens
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.NextId(), 2);
}

TEST_F(TrayIdListTest, RemovingAMiddleEntryKeepsTheOthers)
{
    AddThree();
    list.Remove(2);
    EXPECT_EQ(list.NextId(), 4);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find("1"), &items[0]);
    EXPECT_EQ(list.Find("2"), nullptr);
    EXPECT_EQ(list.Find("3"), &items[2]);
    EXPECT_EQ(list.Items(), (std::vector<void*>{&items[0], &items[2]})) << "in the order added";
}

TEST_F(TrayIdListTest, NextIdIsNotTheLargestId)
{
    // Added ids need not rise: after 10 and then 4 the next is 4 + 1 = 5, where the largest id
    // would give 11.
    list.Add(10, &items[0]);
    list.Add(4, &items[1]);
    EXPECT_EQ(list.NextId(), 5);
}

TEST_F(TrayIdListTest, NegativeIdsUseASignedKey)
{
    list.Add(-5, &items[0]);
    EXPECT_EQ(list.Find("-5"), &items[0]);
    EXPECT_EQ(list.Find("5"), nullptr);
    list.Remove(-5);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TrayIdListTest, FullAtCapacity)
{
    // Starting at 1 stops one short of the capacity: 99 entries for the 100 expected below, so the
    // next Add fills the list.
    for (int i = 1; i < TrayIdList::Capacity; ++i) {
        list.Add(list.NextId(), &items[0]);
    }
    EXPECT_FALSE(list.Full());
    list.Add(list.NextId(), &items[1]);
    EXPECT_EQ(list.Count(), 100);
    EXPECT_TRUE(list.Full());
    EXPECT_EQ(list.Find("100"), &items[1]);
    // Fullness follows the count, not the ids: entry 100 is still last, but 99 entries leave room
    // for one.
    list.Remove(50);
    EXPECT_FALSE(list.Full());
}

TEST(TrayIdKey, IsSignedDecimal)
{
    struct Case {
        int id;
        const char* key;
    };
    // INT_MIN catches a conversion that negates the id first, as 2147483648 does not fit in an
    // int.
    const Case cases[] = {{0, "0"},
                          {7, "7"},
                          {100, "100"},
                          {-7, "-7"},
                          {INT_MAX, "2147483647"},
                          {INT_MIN, "-2147483648"}};
    for (const Case& c : cases) {
        EXPECT_EQ(IdKey(c.id), c.key);
    }
}
