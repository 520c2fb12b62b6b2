/*
 * Repairs listed pixels in small pictures and compares the results with means worked out by hand.
 * Image arrays go through RepairImage, which works channel by channel, and raw sensor samples
 * through RepairRaw, which averages samples of the same colour. The steps are alike in both: fill
 * the picture with known values, spoil some, build a map with MapOf and let a cursor on that map
 * repair in place. Neighbours that are themselves listed as defective must stay out of the mean,
 * and a second ring is used when the first has no good one.
 */
#include "image/BadPixelMap.h"

#include "base/Arry.h"

#include "image/RawFrameIter.h"
#include "image/dRGB16Pixel.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

// A packed-pixel image stored as image arrays are: y innermost, rows
// bottom-up. Picture pixel (x, y) is element x * height + (height - 1 - y).
class PackedImage {
public:
    PackedImage(int32_t w, int32_t h) : h_(h)
    {
        const int32_t extents[2] = {w, h};
        array.InitN(ArryElemType::Double, 2, extents);
    }

    void Set(int32_t x, int32_t y, uint16_t r, uint16_t g, uint16_t b)
    {
        dRGB16Pixel(r, g, b).StoreTo(At(x, y));
    }
    dRGB16Pixel Get(int32_t x, int32_t y) { return dRGB16Pixel::FromElement(At(x, y)); }

    Arry array;

private:
    double* At(int32_t x, int32_t y)
    {
        // In a picture 3 rows high, pixel (0, 0) has index {0, 2}, the last element of its column.
        // A y outside the picture would wrap to a huge unsigned index.
        const uint32_t index[2] = {static_cast<uint32_t>(x), static_cast<uint32_t>(h_ - 1 - y)};
        return reinterpret_cast<double*>(array.ElemAddress(index, 1));
    }

    int32_t h_;
};

Arry MapOf(const std::vector<BadPixel>& list)
{
    Arry map;
    BadPixelCursor(map).Build(list, nullptr, map);
    return map;
}

TEST(BadPixelRepairImage, CornerPixelTakesMeanOfItsTwoNeighbours)
{
    PackedImage img(4, 3);
    // The high filler also covers the diagonal (1, 1): if it entered the mean, the results would
    // be far too large.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            img.Set(x, y, 60000, 60000, 60000);
    img.Set(0, 0, 1, 2, 3);
    img.Set(1, 0, 100, 1000, 10000); // beside it
    img.Set(0, 1, 201, 3001, 20001); // below it in the picture
    const Arry map = MapOf({{0, 0, 7}});
    BadPixelCursor c(map);
    ASSERT_TRUE(c.RepairImage(img.array));
    const dRGB16Pixel p = img.Get(0, 0);
    // The means round down: (100 + 201) / 2 = 150, (1000 + 3001) / 2 = 2000 and (10000 + 20001) /
    // 2 = 15000. The pixel's old values 1, 2, 3 take no part.
    EXPECT_EQ(p.Red(), 150);
    EXPECT_EQ(p.Green(), 2000);
    EXPECT_EQ(p.Blue(), 15000);
    // The repaired element must still carry the tag in its fourth field.
    EXPECT_EQ(p.Fourth(), dRGB16Pixel::kTag);
}

TEST(BadPixelRepairImage, RepairsOnlyListedChannelsAndSkipsBadNeighbourChannels)
{
    PackedImage img(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            img.Set(x, y, 10, 20, 30);
    img.Set(2, 2, 7, 7, 7);
    img.Set(3, 2, 90, 80, 70); // its red is listed defective
    // Mask bits are 1 for red, 2 for green and 4 for blue, so mask 3 leaves blue alone. The
    // neighbour (3, 2) is bad in red only, and its green 80 still counts: (60 + 80) / 4 = 35.
    const Arry map = MapOf({{2, 2, 3}, {3, 2, 1}});
    BadPixelCursor c(map);
    ASSERT_TRUE(c.RepairImage(img.array));
    const dRGB16Pixel p = img.Get(2, 2);
    EXPECT_EQ(p.Red(), 10);              // three good red neighbours
    EXPECT_EQ(p.Green(), (20 * 3 + 80) / 4);
    EXPECT_EQ(p.Blue(), 7);              // not listed
}

// Centre of a defective 3 x 3 block: ring 1 and the diagonals are all bad,
// so ring 2 decides: (x +- 2, y), (x +- 1, y +- 2) and (x, y +- 2).
TEST(BadPixelRepairImage, BlockCentreUsesSecondRing)
{
    // Seven by seven leaves room for the whole second ring around (3, 3), which reaches from 1 to
    // 5 in both directions.
    PackedImage img(7, 7);
    auto value = [](int x, int y) { return static_cast<uint16_t>(100 * y + x); };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            img.Set(x, y, value(x, y), 0, 0);
    std::vector<BadPixel> list;
    for (int y = 2; y <= 4; ++y)
        for (int x = 2; x <= 4; ++x)
            list.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), 1});
    const Arry map = MapOf(list);
    BadPixelCursor c(map);
    ASSERT_TRUE(c.RepairImage(img.array));
    int sum = 0;
    const int ring[8][2] = {{1, 3}, {5, 3}, {2, 1}, {4, 1}, {2, 5}, {4, 5}, {3, 1}, {3, 5}};
    for (const auto& n : ring)
        sum += value(n[0], n[1]);
    EXPECT_EQ(img.Get(3, 3).Red(), sum / 8);
}

TEST(BadPixelRepairImage, RowIsRepairedAndEmptyInputsRefused)
{
    PackedImage img(3, 3);
    for (int x = 0; x < 3; ++x) {
        img.Set(x, 0, 10, 10, 10);
        img.Set(x, 1, 0, 0, 0);
        img.Set(x, 2, 30, 30, 30);
    }
    // Within the defective row the left and right neighbours are bad too, so the rows above and
    // below decide: (10 + 30) / 2 = 20. The entry at (50, 50) lies outside the picture and must
    // not disturb the repair.
    const Arry map = MapOf({{-1, 1, 7}, {50, 50, 7}});
    BadPixelCursor c(map);
    ASSERT_TRUE(c.RepairImage(img.array));
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(img.Get(x, 1).Green(), 20) << x;
    EXPECT_FALSE(c.RepairImage(Arry()));
    Arry none;
    // A cursor on an empty map has nothing to repair and returns false, as for an empty image.
    EXPECT_FALSE(BadPixelCursor(none).RepairImage(img.array));
}

class RawFrame {
public:
    RawFrame(int32_t w, int32_t h, int pattern) : samples_(static_cast<size_t>(w) * h)
    {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                samples_[static_cast<size_t>(y) * w + x] = static_cast<uint16_t>(100 * y + x);
        // Done in the body because iter is declared before samples_: the buffer has its size only
        // once the member initializers have run.
        iter.Init(samples_.data(), w, h, w, pattern);
    }
    // SetRow takes the row first. The reference goes to the sample itself, so tests both spoil and
    // check values through it.
    uint16_t& At(int32_t x, int32_t y) { return *iter.SetRow(y, x); }

    RAWRawIter iter;

private:
    std::vector<uint16_t> samples_;
};

struct RawCase {
    const char* name;
    int x, y;
    bool mono;
    // Positions (x, y) that the test adds to the map and overwrites with 60000.
    std::vector<std::pair<int, int>> badNeighbours;
    int expected;
};

// Must stay in RawCase's namespace, where googletest finds it by argument-dependent lookup.
void PrintTo(const RawCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadPixelRepairRaw : public ::testing::TestWithParam<RawCase> {};

// Pattern 0: even rows R G, odd rows G B (file order).
TEST_P(BadPixelRepairRaw, UsesSameColourNeighbours)
{
    const RawCase& c = GetParam();
    RawFrame f(8, 8, 0);
    // Good samples in an 8 x 8 frame reach at most 707, so a mean that took in 9999 or a
    // neighbour's 60000 would stand out.
    f.At(c.x, c.y) = 9999;
    std::vector<BadPixel> list = {{static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), 7}};
    for (const auto& [x, y] : c.badNeighbours) {
        list.push_back({static_cast<int16_t>(x), static_cast<int16_t>(y), 7});
        f.At(x, y) = 60000;
    }
    const Arry map = MapOf(list);
    BadPixelCursor cursor(map);
    ASSERT_TRUE(cursor.RepairRaw(f.iter, c.mono));
    EXPECT_EQ(f.At(c.x, c.y), c.expected) << c.name;
}

// Sample (x, y) holds 100 * y + x, so 304 is the one at (4, 3). The divisions drop the remainder,
// as in 508 / 3 = 169.
const RawCase kRawCases[] = {
    // Green: the four diagonals (102 + 104 + 302 + 304) / 4.
    {"green diagonals", 3, 2, false, {}, 203},
    {"green one diagonal bad", 3, 2, false, {{4, 3}}, (102 + 104 + 302) / 3},
    // Red: two pixels away (200 + 204 + 2 + 402) / 4.
    {"red two away", 2, 2, false, {}, 202},
    // Blue at (3, 3): (301 + 305 + 103 + 503) / 4.
    {"blue two away", 3, 3, false, {}, 303},
    // Red in the corner: only (2, 0) and (0, 2) inside.
    {"red corner", 0, 0, false, {}, (2 + 200) / 2},
    // Monochrome: the four direct neighbours.
    {"mono", 3, 2, true, {}, (202 + 204 + 103 + 303) / 4},
    // Green with all diagonals bad: ring 2 offers (3, 0), (3, 4), (1, 2), (5, 2).
    {"green second ring", 3, 2, false, {{2, 1}, {4, 1}, {2, 3}, {4, 3}}, (3 + 403 + 201 + 205) / 4},
};

INSTANTIATE_TEST_SUITE_P(Table, BadPixelRepairRaw, ::testing::ValuesIn(kRawCases), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
