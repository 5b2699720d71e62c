#include "support/containers.h"
#include "support/grow_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zembrin {
namespace {

TEST(GrowArrayTest, CapacityRisesByWholeStepsUntilTheIndexFits) {
    struct Case {
        std::size_t capacity, step, index, expected;
    };
    const Case cases[] = {
        {0, 8, 0, 8},    // first block
        {0, 8, 7, 8},    // last index of the first step
        {0, 8, 8, 16},   // one past: one more step
        {8, 8, 3, 8},    // already usable: unchanged
        {8, 8, 40, 48},  // several steps at once
        {1024, 1024, 1024, 2048},
        {10, 3, 10, 13},  // steps count from the current capacity, not from 0
        {0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GrownCapacity(c.capacity, c.step, c.index), c.expected)
            << c.capacity << " + " << c.step << " for " << c.index;
    }
}

TEST(GrowArrayTest, GrowthThatCannotBeRepresentedFails) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    EXPECT_FALSE(GrownCapacity(0, 0, 0).has_value());
    EXPECT_FALSE(GrownCapacity(8, 8, kMax).has_value());
    EXPECT_FALSE(GrownCapacity(0, kMax / 2 + 1, kMax / 2 + 1).has_value());

    GrowArray<std::uint64_t> array(8);
    ASSERT_TRUE(array.EnsureIndex(3));
    array[3] = 42;
    EXPECT_FALSE(array.EnsureIndex(kMax / 4));  // far beyond what can be allocated
    EXPECT_EQ(array.Capacity(), 8u);
    EXPECT_EQ(array[3], 42u);
}

TEST(GrowArrayTest, GrowingKeepsElementsAndZeroFillsTheRest) {
    GrowArray<int> array(4);
    EXPECT_FALSE(array.HasBlock());
    ASSERT_TRUE(array.EnsureIndex(2));
    for (int i = 0; i < 4; ++i) {
        array[static_cast<std::size_t>(i)] = i + 1;
    }
    ASSERT_TRUE(array.EnsureIndex(9));
    ASSERT_EQ(array.Capacity(), 12u);
    const int expected[] = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(array[i], expected[i]) << i;
    }
    array.Release();
    EXPECT_EQ(array.Capacity(), 0u);
    EXPECT_FALSE(array.HasBlock());
}

TEST(GrowArrayTest, StepZeroStillMakesRoom) {
    GrowArray<int> array(0);
    EXPECT_TRUE(array.EnsureIndex(2));
    EXPECT_EQ(array.Capacity(), 3u);
}

TEST(StringListTest, StringsSurvivePoolGrowthWithTheirLengths) {
    StringList list;
    const std::u16string longText(1500, u'x');  // more than one pool step at once
    EXPECT_EQ(list.Add(u"first"), 0);
    EXPECT_EQ(list.Add(u""), 1);
    EXPECT_EQ(list.Add(longText), 2);
    EXPECT_EQ(list.Add(u"last"), 3);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.PoolCapacity(), 2048u);

    EXPECT_EQ(list.Get(0), u"first");
    EXPECT_EQ(list.Get(1), u"");
    EXPECT_EQ(list.Get(2), longText);
    EXPECT_EQ(list.Get(3), u"last");
    // Views are terminated in the pool.
    EXPECT_EQ(list.Get(0)->data()[5], u'\0');
    EXPECT_EQ(list.Get(1)->data()[0], u'\0');
}

TEST(StringListTest, OutOfRangeIndexesGiveNothing) {
    StringList list;
    list.Add(u"a");
    for (int index : {-1, 1, 1000, std::numeric_limits<int>::min()}) {
        EXPECT_FALSE(list.Get(index).has_value()) << index;
    }
}

TEST(StringListTest, OffsetTableGrowsBeyondItsStep) {
    StringList list;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(list.Add(std::u16string(1, static_cast<char16_t>(u'A' + i % 26))), i);
    }
    EXPECT_EQ(list.OffsetCapacity(), 512u);
    EXPECT_EQ(list.Get(0), u"A");
    EXPECT_EQ(list.Get(255), std::u16string(1, static_cast<char16_t>(u'A' + 255 % 26)));
    EXPECT_EQ(list.Get(299), std::u16string(1, static_cast<char16_t>(u'A' + 299 % 26)));
}

TEST(StringListTest, ClearForgetsEverything) {
    StringList list;
    list.Add(u"a");
    list.Add(u"b");
    list.SetArgumentStart(0, 4);
    list.SetSearchCount(2);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.SearchCount(), 0);
    EXPECT_EQ(list.ArgumentStartCount(), 0);
    EXPECT_FALSE(list.Get(0).has_value());
    EXPECT_EQ(list.PoolCapacity(), 0u);
    EXPECT_EQ(list.Add(u"c"), 0);
    EXPECT_EQ(list.Get(0), u"c");
}

TEST(StringListTest, SearchCountStaysWithinTheList) {
    StringList list;
    list.Add(u"a");
    list.SetSearchCount(5);
    EXPECT_EQ(list.SearchCount(), 1);
    list.SetSearchCount(-3);
    EXPECT_EQ(list.SearchCount(), 0);
}

TEST(TextBufferTest, WithoutBlockTheTextIsEmpty) {
    TextBuffer buffer;
    EXPECT_EQ(buffer.Capacity(), 0u);
    EXPECT_EQ(buffer.Length(), 0u);
    ASSERT_NE(buffer.Text(), nullptr);
    EXPECT_EQ(buffer.Text()[0], u'\0');
    EXPECT_TRUE(buffer.Edit().empty());
}

TEST(TextBufferTest, ReserveStartsEmptyAndKeepsRoomForTheTerminator) {
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Reserve(256));  // 256 characters need a 257th place
    EXPECT_EQ(buffer.Capacity(), 512u);
    EXPECT_EQ(buffer.View(), u"");
    ASSERT_TRUE(buffer.Append(u"abc"));
    ASSERT_TRUE(buffer.Reserve(10));  // a smaller reserve keeps the text
    EXPECT_EQ(buffer.View(), u"abc");
}

TEST(TextBufferTest, AppendGrowsAcrossStepsAndKeepsTheText) {
    TextBuffer buffer(4);
    std::u16string expected;
    for (const std::u16string_view piece : {u"ab", u"cde", u"", u"fghijklmn"}) {
        ASSERT_TRUE(buffer.Append(piece));
        expected += piece;
        EXPECT_EQ(buffer.View(), expected);
        EXPECT_EQ(buffer.Length(), expected.size());
        EXPECT_EQ(buffer.Text()[expected.size()], u'\0');
        EXPECT_GT(buffer.Capacity(), expected.size());
        EXPECT_EQ(buffer.Capacity() % 4, 0u);
    }
    ASSERT_TRUE(buffer.Append(std::u16string_view(u"opqrst").substr(0, 2)));
    EXPECT_EQ(buffer.View(), u"abcdefghijklmnop");
}

TEST(TextBufferTest, DirectWritesAreMeasuredUpToTheTerminator) {
    TextBuffer buffer(8);
    ASSERT_TRUE(buffer.Append(u"old text"));
    const std::span<char16_t> block = buffer.Edit();
    ASSERT_EQ(block.size(), buffer.Capacity() - 1);
    block[0] = u'h';
    block[1] = u'i';
    block[2] = u'\0';
    EXPECT_EQ(buffer.Length(), 2u);
    ASSERT_TRUE(buffer.Append(u"!"));  // appends after the measured text
    EXPECT_EQ(buffer.View(), u"hi!");

    // A block filled to its end is still terminated by the kept last place.
    const std::span<char16_t> full = buffer.Edit();
    std::fill(full.begin(), full.end(), u'z');
    EXPECT_EQ(buffer.Length(), buffer.Capacity() - 1);
    EXPECT_EQ(buffer.Text()[buffer.Length()], u'\0');
}

TEST(TextBufferTest, ClearAndRelease) {
    TextBuffer buffer;
    ASSERT_TRUE(buffer.Append(u"abc"));
    buffer.Clear();
    EXPECT_EQ(buffer.View(), u"");
    EXPECT_EQ(buffer.Capacity(), 256u);
    buffer.Release();
    EXPECT_EQ(buffer.Capacity(), 0u);
    EXPECT_EQ(buffer.View(), u"");
    ASSERT_TRUE(buffer.Append(u"x"));
    EXPECT_EQ(buffer.View(), u"x");
}

struct Window {
    int id = 0;
};
using WindowHandle = const void*;
using WindowMap = HandleMap<Window, WindowHandle>;

WindowHandle HandleOf(int n) {
    static const char handles[32] = {};
    return &handles[n];
}

TEST(HandleMapTest, EmptiedSlotIsReusedBeforeTheArrayGrows) {
    Window windows[9];
    WindowMap map;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(map.Add(&windows[i], HandleOf(i)));
    }
    EXPECT_EQ(map.Capacity(), 8u);

    ASSERT_TRUE(map.Remove(&windows[3]));
    EXPECT_EQ(map.Find(HandleOf(3)), nullptr);
    ASSERT_TRUE(map.Add(&windows[8], HandleOf(8)));
    EXPECT_EQ(map.Capacity(), 8u);  // the emptied pair took it
    EXPECT_EQ(map.Find(HandleOf(8)), &windows[8]);

    Window extra;
    ASSERT_TRUE(map.Add(&extra, HandleOf(9)));  // now it must grow
    EXPECT_EQ(map.Capacity(), 16u);
    for (int i = 0; i < 8; ++i) {
        if (i != 3) {
            EXPECT_EQ(map.Find(HandleOf(i)), &windows[i]) << i;
        }
    }
    EXPECT_EQ(map.Find(HandleOf(9)), &extra);
}

TEST(HandleMapTest, EmptySlotsAndUnknownObjectsAreNeverFound) {
    Window a, b;
    WindowMap map;
    EXPECT_EQ(map.Find(nullptr), nullptr);  // nothing yet
    ASSERT_TRUE(map.Add(&a, HandleOf(1)));
    // The grown pairs are empty: a null handle must not find them.
    EXPECT_EQ(map.Find(nullptr), nullptr);
    EXPECT_FALSE(map.Remove(&b));
    EXPECT_FALSE(map.Remove(nullptr));
    EXPECT_FALSE(map.Add(nullptr, HandleOf(2)));

    // An object registered before its handle is known is found by the null handle.
    ASSERT_TRUE(map.Add(&b, nullptr));
    EXPECT_EQ(map.Find(nullptr), &b);
    ASSERT_TRUE(map.Remove(&a));
    EXPECT_EQ(map.Find(HandleOf(1)), nullptr);
    EXPECT_FALSE(map.Remove(&a));
}

TEST(HandleMapTest, FirstPairWithTheHandleWins) {
    Window a, b;
    WindowMap map;
    ASSERT_TRUE(map.Add(&a, HandleOf(5)));
    ASSERT_TRUE(map.Add(&b, HandleOf(5)));
    EXPECT_EQ(map.Find(HandleOf(5)), &a);
    ASSERT_TRUE(map.Remove(&a));
    EXPECT_EQ(map.Find(HandleOf(5)), &b);
}

}  // namespace
}  // namespace zembrin
