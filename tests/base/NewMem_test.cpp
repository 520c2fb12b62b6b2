/*
 * Checks a growable array of plain elements and a counted list built on the same kind of block.
 * Capacity is the number of elements the array holds, and the tests trace how it changes, which
 * elements survive and when the block keeps its address. Most array tests start from a buffer
 * numbered 0, 1, 2 and so on, so a lost or overwritten element shows up as a wrong number.
 * Requests that cannot be met must throw and leave the old block as it was.
 */
#include "base/NewMem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace ORV_UNITY_ID {

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// A buffer of ints with the given capacity holding 0, 1, 2, ...
NewMem<int> Numbered(uint64_t capacity)
{
    NewMem<int> m;
    m.Alloc(capacity);
    for (uint64_t i = 0; i < capacity; ++i)
        m[i] = static_cast<int>(i);
    return m;
}

void ExpectNumbered(const NewMem<int>& m, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i)
        EXPECT_EQ(m[i], static_cast<int>(i)) << i;
}

// The record a drag list collects.
struct DragResult {
    int32_t from;
    int32_t to;
};

}  // namespace

TEST(NewMem, ReserveGrowsToTheLargerOfNPlusOneAndDouble)
{
    // The n acts as an index that must become usable: 3 is inside a capacity of 4 and changes
    // nothing, while 4 is just outside and doubles it. For 20 the doubled size of 8 is too small,
    // so 21 is used.
    struct Case { uint64_t capacity, n, expected; };
    const Case cases[] = {
        {0, 0, 1}, {4, 5, 8}, {4, 20, 21}, {4, 3, 4}, {4, 4, 8}, {0, 9, 10},
    };
    for (const Case& c : cases) {
        NewMem<int> m = Numbered(c.capacity);
        m.Reserve(c.n);
        EXPECT_EQ(m.Capacity(), c.expected) << c.capacity << " " << c.n;
        ExpectNumbered(m, c.capacity);
    }
}

TEST(NewMem, GrowAddsOrDoublesAndStartsWith16)
{
    // Unlike Reserve, a positive n is added to the capacity, 4 + 3 = 7. Zero asks for a doubling,
    // or for 16 elements when there is nothing to double.
    struct Case { uint64_t capacity, n, expected; };
    const Case cases[] = {
        {0, 0, 16}, {0, 5, 5}, {4, 0, 8}, {4, 3, 7}, {1, 1000, 1001},
    };
    for (const Case& c : cases) {
        NewMem<int> m = Numbered(c.capacity);
        EXPECT_TRUE(m.Grow(c.n));
        EXPECT_EQ(m.Capacity(), c.expected) << c.capacity << " " << c.n;
        ExpectNumbered(m, c.capacity);
    }
}

TEST(NewMem, FittingIncrementHalvesUntilTheByteSizeFits)
{
    // In the second row (16 + 2^62) * 4 exceeds 64 bits, and one halving to 2^61 makes it fit. In
    // the fifth, 5 is halved to 2 and then to 1, the only step left before the count itself would
    // wrap. A result of 0 means there is no room to grow.
    struct Case { uint64_t capacity, increment; size_t size; uint64_t expected; };
    const Case cases[] = {
        {16, 100, 4, 100},
        {16, uint64_t(1) << 62, 4, uint64_t(1) << 61},   // (16 + 2^62) * 4 wraps
        {0, kMax, 8, kMax >> 3},
        {kMax / 4, 1, 4, 0},                             // already at the limit
        {kMax - 1, 5, 1, 1},                             // the element count itself
        {kMax, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NMMgr::FittingIncrement(c.capacity, c.increment, c.size), c.expected)
            << c.capacity << " " << c.increment << " " << c.size;
}

TEST(NewMem, ImpossibleReserveThrowsAndKeepsTheBuffer)
{
    NewMem<int64_t> m;
    m.Alloc(4);
    m[3] = 42;
    void* block = m.Data();
    // Here n + 1 itself wraps to 0, before any byte size is worked out.
    EXPECT_THROW(m.Reserve(kMax), std::bad_alloc);
    // n + 1 is 2^61, and times 8 that is 2^64, which wraps to 0; an unchecked product would ask
    // for an empty block.
    EXPECT_THROW(m.Reserve(kMax / 8), std::bad_alloc);  // (n + 1) * 8 bytes wraps
    EXPECT_EQ(m.Capacity(), 4u);
    EXPECT_EQ(m.Data(), block);
    EXPECT_EQ(m[3], 42);
}

TEST(NewMem, OversizedGrowThrowsAndKeepsTheBuffer)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer aborts on oversized allocation requests";
#endif
    NewMem<int> m = Numbered(16);
    // Halving brings the increment down to 2^61, but that still means about 2^63 bytes, so the
    // allocation itself has to fail.
    EXPECT_THROW((void)m.Grow(uint64_t(1) << 62), std::bad_alloc);
    EXPECT_EQ(m.Capacity(), 16u);
    ExpectNumbered(m, 16);
}

TEST(NewMem, AssignKeepsALargeEnoughBlockAndReplacesASmallOne)
{
    const int source[6] = {10, 11, 12, 13, 14, 15};
    NewMem<int> m = Numbered(8);
    void* block = m.Data();
    m.Assign(source, 3);
    EXPECT_EQ(m.Capacity(), 8u);
    EXPECT_EQ(m.Data(), block);
    EXPECT_EQ(m[2], 12);
    // Only three elements are overwritten, so the rest of the larger block keeps its old values.
    EXPECT_EQ(m[3], 3);

    NewMem<int> small = Numbered(2);
    small.Assign(source, 6);
    EXPECT_EQ(small.Capacity(), 6u);
    EXPECT_EQ(small[5], 15);

    // A null source or a count of 0 leaves both block and contents alone.
    small.Assign(nullptr, 6);
    small.Assign(source + 1, 0);
    EXPECT_EQ(small[0], 10);
}

TEST(NewMem, AssignFromItsOwnBlock)
{
    NewMem<int> m = Numbered(4);
    // Source and target share elements 1 and 2, so the copy has to cope with overlap.
    m.Assign(m.Data() + 1, 3);  // overlapping, fits
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[2], 3);
    NewMem<int> n = Numbered(3);
    n.Assign(n.Data(), 3);
    ExpectNumbered(n, 3);
}

TEST(NewMem, GrowFillFillsOnlyTheNewElements)
{
    NewMem<int> m = Numbered(3);
    EXPECT_TRUE(m.GrowFill(2, -1));
    ASSERT_EQ(m.Capacity(), 5u);
    ExpectNumbered(m, 3);
    EXPECT_EQ(m[3], -1);
    EXPECT_EQ(m[4], -1);

    NewMem<DragResult> d;
    // On an empty buffer an increment of 0 creates 16 elements, and the fill must reach the last
    // of them.
    EXPECT_TRUE(d.GrowFill(0, DragResult{7, 9}));
    ASSERT_EQ(d.Capacity(), 16u);
    EXPECT_EQ(d[15].from, 7);
    EXPECT_EQ(d[15].to, 9);

    m.FillFrom(4, 99);
    EXPECT_EQ(m[3], -1);
    EXPECT_EQ(m[4], 99);
    m.FillFrom(10, 5);  // beyond the capacity: nothing
}

TEST(NewMem, FindComparesWholeElementsOfEverySize)
{
    NewMem<char> c;
    c.Assign("hello", 5);
    EXPECT_EQ(c.Find('l', 5), 2);
    EXPECT_EQ(c.Find('o', 4), -1);  // only the first count elements
    EXPECT_EQ(c.Find('o', 1000), 4);  // count is bounded by the capacity

    NewMem<uint16_t> s;
    // 0x0101 has the same low byte as the 1 before it, so a search that compared single bytes
    // would stop at index 0.
    const uint16_t shorts[] = {1, 0x0101, 2};
    s.Assign(shorts, 3);
    EXPECT_EQ(s.Find(uint16_t{0x0101}, 3), 1);

    // Doubles compare as their bit patterns: -0.0 is not 0.0, a NaN finds itself.
    NewMem<double> d;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double doubles[] = {-0.0, nan, 0.0};
    d.Assign(doubles, 3);
    EXPECT_EQ(d.Find(0.0, 3), 2);
    EXPECT_EQ(d.Find(nan, 3), 1);

    // Three bytes match no ordinary integer size, so this covers elements that need a general
    // comparison. Of two equal elements the first index is returned.
    struct Rgb { unsigned char r, g, b; };
    NewMem<Rgb> rgb;
    const Rgb colours[] = {{1, 2, 3}, {1, 2, 4}, {1, 2, 4}};
    rgb.Assign(colours, 3);
    EXPECT_EQ(rgb.Find(Rgb{1, 2, 4}, 3), 1);
    EXPECT_EQ(rgb.Find(Rgb{4, 2, 1}, 3), -1);

    NewMem<int> empty;
    EXPECT_EQ(empty.Find(0, 10), -1);
}

TEST(NewMem, MoveHandsOverTheBlock)
{
    NewMem<int> a = Numbered(5);
    void* block = a.Data();
    NewMem<int> b(std::move(a));
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(b.Capacity(), 5u);
    // The source must let go of the block, or both destructors would release it. Moving back into
    // it shows that it can be used again.
    EXPECT_EQ(a.Data(), nullptr);
    EXPECT_EQ(a.Capacity(), 0u);
    a = std::move(b);
    EXPECT_EQ(a.Data(), block);
}

TEST(NewList, AddAppendsWithLinearGrowth)
{
    NewList<DragResult> list;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(list.Add(DragResult{i, -i}), static_cast<uint64_t>(i));
    EXPECT_EQ(list.Count(), 100u);
    EXPECT_EQ(list.Capacity(), 128u);  // 1, 2, 4, ... by max(n + 1, 2 x capacity)
    EXPECT_EQ(list[99].from, 99);
    EXPECT_EQ(list[99].to, -99);

    // Clearing resets the count but keeps the block for the next additions.
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 128u);
}

TEST(NewList, AddOfAnElementOfItsOwnBlock)
{
    NewList<int> list;
    list.Add(5);
    // Starting from capacity 1, the additions made at counts 1, 2, 4 and 8 need a larger block, so
    // the argument lies in the block being replaced.
    for (int i = 0; i < 10; ++i)
        list.Add(list[0]);  // the block moves while the value is read
    for (uint64_t i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i], 5);
}

}  // namespace ORV_UNITY_ID
