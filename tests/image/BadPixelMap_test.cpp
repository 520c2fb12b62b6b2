/*
 * Builds packed bad-pixel maps from lists of defects and reads them back as raw bytes, as sorted
 * records, by lookup and by crop margins. BuildMap lets a cursor write into an array of doubles,
 * and a cursor on that array then answers the questions. The damage test goes the other way: it
 * overwrites parts of a good map and expects the map to list no pixels. Its element numbers rest
 * on the layout that the first test fixes byte by byte.
 */
#include "image/BadPixelMap.h"

#include "base/Arry.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

std::vector<uint8_t> Bytes(const Arry& map)
{
    // Eight bytes an element, so this fits maps of doubles and would read past the end of an Int
    // array.
    std::vector<uint8_t> bytes(map.GetSize1D() * 8);
    std::memcpy(bytes.data(), map.Data(), bytes.size());
    return bytes;
}

Arry BuildMap(const std::vector<BadPixel>& list, const CropMargins* crop)
{
    Arry map;
    BadPixelCursor(map).Build(list, crop, map);
    return map;
}

void SetElement(Arry& map, uint32_t i, double v)
{
    // Copies the bytes straight in, past Build, so a count can take values such as NaN or 0.5.
    std::memcpy(map.Elem1D(i), &v, sizeof v);
}

// Counts as doubles (0.0 = 0, 1.0 = 00..F0 3F, 2.0 = 00..00 40), the margins
// and records as little-endian fields.
TEST(BadPixelMap, LayoutIsByteExact)
{
    // The two different bytes of 0x0102 would show a swapped byte order, and 0xFFFF fills its
    // 16-bit field.
    const CropMargins crop{10, 0x0102, 5, 0xFFFF};
    // The pixel is given before the row, yet the row's record (x = -1) must come out first.
    const Arry map = BuildMap({{7, 300, 5}, {-1, 2, 7}}, &crop);
    const uint8_t expected[] = {
        0, 0, 0, 0, 0, 0, 0x00, 0x40,              // n = 2
        0, 0, 0, 0, 0, 0, 0, 0,                    // k = 0
        10, 0, 0x02, 0x01, 5, 0, 0xFF, 0xFF,       // margins
        0xFF, 0xFF, 2, 0, 7, 0, 0, 0,              // row 2
        7, 0, 0x2C, 0x01, 5, 0, 0, 0,              // pixel (7, 300), mask 5
        0, 0, 0, 0, 0, 0, 0x00, 0x40,              // g = 2
        0xFF, 0xFF, 1, 0, 0, 0, 0, 0,              // group x -1: 1 record from 0
        7, 0, 1, 0, 1, 0, 0, 0,                    // group x 7: 1 record from 1
    };
    const std::vector<uint8_t> bytes = Bytes(map);
    ASSERT_EQ(bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
}

TEST(BadPixelMap, CropOnlyMapHasFourElements)
{
    const CropMargins crop{10, 10, 5, 5};
    const Arry map = BuildMap({}, &crop);
    // The four are n, k, the margins and g. Element 2 holds packed margins, not a number, so it is
    // read back through GetCrop instead.
    ASSERT_EQ(map.GetSize1D(), 4u);
    EXPECT_EQ(map.GetDouble1D(0), 0.0);
    EXPECT_EQ(map.GetDouble1D(1), 0.0);
    EXPECT_EQ(map.GetDouble1D(3), 0.0);
    const CropMargins read = BadPixelCursor(map).GetCrop();
    EXPECT_EQ(read.left, 10);
    EXPECT_EQ(read.right, 10);
    EXPECT_EQ(read.top, 5);
    EXPECT_EQ(read.bottom, 5);
}

TEST(BadPixelMap, NothingToStoreFreesMap)
{
    Arry map = BuildMap({{1, 1, 7}}, nullptr);
    ASSERT_FALSE(map.IsEmpty());
    const CropMargins zero;
    BadPixelCursor cursor(map);
    // An entry with -1 for both coordinates is not stored, and with a zero crop nothing is left,
    // so the old map is emptied. The cursor was made on that old map and must report the new
    // state.
    cursor.Build({{-1, -1, 7}}, &zero, map);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(cursor.Count(), 0u);
}

TEST(BadPixelMap, SortsNegativeOneFirstAndGroupsColumns)
{
    const Arry map =
        BuildMap({{32767, 0, 7}, {0, 5, 7}, {0, 1, 7}, {-5, 3, 7}, {0, -1, 1}, {2, 2, 7}}, nullptr);
    BadPixelCursor c(map);
    // Column 0 is defective: its pixels are dropped.
    ASSERT_EQ(c.Count(), 4u);
    // The column's own entry stays with mask 1, although the dropped pixels had mask 7. Past it, x
    // sorts as an unsigned 16-bit value would: -5 counts as 65531 and lands behind 32767.
    EXPECT_EQ(c.Record(0).x, 0);
    EXPECT_EQ(c.Record(0).y, -1);
    EXPECT_EQ(c.Record(1).x, 2);
    EXPECT_EQ(c.Record(2).x, 32767);
    EXPECT_EQ(c.Record(3).x, -5);
    EXPECT_LT(CompareBadPixels({-1, 9, 7}, {0, 0, 7}), 0);
    EXPECT_LT(CompareBadPixels({3, -1, 7}, {3, 0, 7}), 0);
    EXPECT_GT(CompareBadPixels({-2, 0, 7}, {32767, 0, 7}), 0);
    // The mask takes no part in the order, so two entries for one pixel compare equal.
    EXPECT_EQ(CompareBadPixels({4, 4, 1}, {4, 4, 2}), 0);
}

TEST(BadPixelMap, LookupFindsRowsColumnsAndPixels)
{
    const Arry map = BuildMap(
        {{-1, 10, 2}, {5, 11, 1}, {5, 20, 4}, {5, 3, 7}, {8, -1, 4}, {12, 0, 6}, {40, 40, 7}},
        nullptr);
    BadPixelCursor c(map);
    // Lookup takes the row before the column, the reverse of BadPixel's x, y order.
    const struct { int y, x, mask; } cases[] = {
        {10, 0, 2}, {10, 5, 2}, {10, 8, 2}, // the row wins, also in a grouped column
        {11, 5, 1}, {20, 5, 4}, {3, 5, 7}, {4, 5, 0},
        {0, 8, 4}, {999, 8, 4},              // defective column
        {0, 12, 6}, {1, 12, 0}, {40, 40, 7}, {40, 41, 0}, {0, 0, 0},
        {11, 5, 1}, {0, 12, 6}, {3, 5, 7},   // the search hint moves both ways
    };
    // One cursor serves the whole table, so the order of the cases matters: each search starts
    // from what the last one left behind.
    for (const auto& k : cases)
        EXPECT_EQ(c.Lookup(k.y, k.x), k.mask) << k.y << "," << k.x;
}

TEST(BadPixelMap, SetCropChangesCreatesAndFrees)
{
    Arry map;
    // The result tells whether the map changed: no crop on an empty map changes nothing, nor does
    // setting the same crop twice.
    EXPECT_FALSE(SetBadPixelCrop(nullptr, map));
    const CropMargins crop{1, 2, 3, 4};
    EXPECT_TRUE(SetBadPixelCrop(&crop, map));
    ASSERT_EQ(map.GetSize1D(), 4u);
    EXPECT_FALSE(SetBadPixelCrop(&crop, map));
    const CropMargins other{1, 2, 3, 9};
    EXPECT_TRUE(SetBadPixelCrop(&other, map));
    EXPECT_EQ(BadPixelCursor(map).GetCrop().bottom, 9);
    // A zero crop frees a map without pixels...
    EXPECT_TRUE(SetBadPixelCrop(nullptr, map));
    EXPECT_TRUE(map.IsEmpty());

    // ...and only clears the crop of one with pixels.
    map = BuildMap({{1, 1, 7}}, &crop);
    const CropMargins zero;
    EXPECT_TRUE(SetBadPixelCrop(&zero, map));
    EXPECT_EQ(BadPixelCount(map), 1u);
    EXPECT_TRUE(BadPixelCursor(map).GetCrop().IsZero());
    EXPECT_FALSE(SetBadPixelCrop(&zero, map));
}

TEST(BadPixelMap, DamagedMapListsNothing)
{
    const std::vector<BadPixel> list = {{1, 1, 7}, {2, 2, 7}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { uint32_t element; double value; } damages[] = {
        {0, 1e9}, // n beyond the elements
        {0, nan},
        {0, -1.0},
        {1, 0.5}, // k not a whole number
        {5, 3.0}, // g beyond the elements
    };
    for (const auto& d : damages) {
        Arry map = BuildMap(list, nullptr);
        SetElement(map, d.element, d.value);
        EXPECT_EQ(BadPixelCount(map), 0u) << d.element << " " << d.value;
        EXPECT_EQ(BadPixelCursor(map).Lookup(1, 1), 0);
    }

    Arry map = BuildMap(list, nullptr);
    // Bytes 4 to 7 of a group hold its first record, low byte first. Group x = 1 now claims 1
    // record from 5, while n is 2.
    map.Elem1D(6)[4] = 5; // first record of a group beyond n
    EXPECT_EQ(BadPixelCount(map), 0u);

    Arry ints;
    ints.Init1D(ArryElemType::Int, 8);
    std::memset(ints.Data(), 0, 8 * 4);
    EXPECT_EQ(BadPixelCount(ints), 0u);
    EXPECT_TRUE(BadPixelCursor(ints).GetCrop().IsZero());

    Arry flat;
    const int32_t extents[2] = {2, 4};
    flat.InitN(ArryElemType::Double, 2, extents);
    try {
        // A wrong element type reads as an empty map, but a wrong number of dimensions throws,
        // already in the constructor.
        BadPixelCursor c(flat);
        ADD_FAILURE() << "a two-dimensional map was accepted";
    } catch (const ArryError& e) {
        EXPECT_EQ(e.ErrorCode(), ArryErrorCode::Only1D);
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
