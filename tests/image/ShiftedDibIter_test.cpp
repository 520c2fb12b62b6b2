// The shifted window over a 24-bit DIB: black outside the bitmap, whole-pixel
// offsets on both sides, the fraction blends with their neighbours, and a
// comparison with a per-pixel reference over random sizes, offsets and
// fractions.
#include "image/ShiftedDibIter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "image/Dib.h"

namespace ORV_UNITY_ID {

namespace {

// The generator comes by reference, so each call continues its sequence and a caller can go on
// drawing sizes and offsets from it.
std::unique_ptr<Dib> RandomDib(int w, int h, std::mt19937& rng)
{
    auto dib = Dib::Create(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 3 * w; ++x)
            dib->Row(y)[x] = static_cast<uint8_t>(rng() & 0xFF);
    return dib;
}

// Every window pixel's colour (B, G, R) in row order, read by the cursor.
std::vector<uint8_t> Walk(const Dib& dib, ShiftWindowRange x, ShiftWindowRange y, uint32_t fx = 0, uint32_t fy = 0)
{
    ShiftedDibIter it;
    EXPECT_TRUE(it.Init(&dib));
    const uint32_t frac[2] = {fx, fy};
    it.SetFraction(frac);
    const ShiftWindowRange ranges[2] = {x, y};
    it.SetWindow(ranges);
    std::vector<uint8_t> out;
    size_t n = 0;
    // The cursor already stands on the first pixel after SetWindow, so the colour is read before
    // each Step. Both window sizes must therefore be at least 1.
    do {
        out.insert(out.end(), it.Colour(), it.Colour() + 3);
        ++n;
    } while (it.Step());
    EXPECT_EQ(n, static_cast<size_t>(x.size) * y.size);
    EXPECT_EQ(it.GetPos(0), static_cast<int>(x.size) - 1) << "the counters stay on the last pixel";
    EXPECT_EQ(it.GetPos(1), static_cast<int>(y.size) - 1);
    return out;
}

// The colours computed pixel by pixel from the blending rules.
std::vector<uint8_t> Reference(const Dib& dib, ShiftWindowRange wx, ShiftWindowRange wy, uint32_t fx, uint32_t fy)
{
    // Signed 64-bit values keep a negative offset negative when an unsigned counter is added: -2 +
    // 1 stays -1 and is recognised as outside, where 32-bit unsigned arithmetic would wrap.
    const int64_t W = dib.Width(), H = dib.Height();
    // True only if the window lies within the bitmap on both axes. A window that sticks out at the
    // top thus also loses the blend past its last column.
    const bool wholeInside = wx.offset >= 0 && wx.offset + int64_t(wx.size) <= W && wy.offset >= 0 &&
                             wy.offset + int64_t(wy.size) <= H;
    std::vector<uint8_t> out;
    for (uint32_t cy = 0; cy < wy.size; ++cy)
        for (uint32_t cx = 0; cx < wx.size; ++cx) {
            const int64_t x = wx.offset + int64_t(cx), y = wy.offset + int64_t(cy);
            if (x < 0 || y < 0 || x >= W || y >= H) {
                out.insert(out.end(), {0, 0, 0});
                continue;
            }
            auto at = [&](int64_t px, int64_t py, int i) { return uint32_t(dib.Row(int32_t(py))[3 * px + i]); };
            // A pixel blends to the right if the neighbour is in the bitmap and either in the
            // window too or the window is wholly inside. In a bitmap 6 wide, window {2, 1} blends
            // column 2 with column 3, while the last pixel of window {-1, 3} shows column 1
            // unblended.
            const bool r = fx && (cx + 1 < wx.size || wholeInside) && x + 1 < W;
            const bool n = fy && (cy + 1 < wy.size || wholeInside) && y + 1 < H;
            for (int i = 0; i < 3; ++i) {
                const uint32_t c = at(x, y, i);
                uint32_t v = c;
                // Each column is blended vertically, then weighted horizontally and shifted on its
                // own, so two fractions are cut off. With four samples of 255 and both fractions
                // 128, each half is 65280 * 128 >> 16 = 127 and the result is 254; one shift of
                // the sum would give 255.
                if (r && n)
                    v = (((fy * at(x, y + 1, i) + (256 - fy) * c) * (256 - fx)) >> 16) +
                        (((fy * at(x + 1, y + 1, i) + (256 - fy) * at(x + 1, y, i)) * fx) >> 16);
                else if (r)
                    v = (fx * at(x + 1, y, i) + (256 - fx) * c) >> 8;
                else if (n)
                    v = (fy * at(x, y + 1, i) + (256 - fy) * c) >> 8;
                out.push_back(uint8_t(v));
            }
        }
    return out;
}

} // namespace

TEST(ShiftedDibIter, NegativeColumnOffsetBlackensTheFirstColumnsOfEveryRow)
{
    std::mt19937 rng(1);
    auto dib = RandomDib(5, 3, rng);
    const std::vector<uint8_t> got = Walk(*dib, {-2, 5}, {0, 3});
    // A row of the window is 5 pixels, or 15 bytes. Offset -2 puts two pixels left of the bitmap,
    // which are bytes 0 to 5, and byte 6 begins column 0.
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(got[size_t(row) * 15 + k], 0) << row;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(got[size_t(row) * 15 + 6 + i], dib->Row(row)[i]) << "the third shows column 0";
    }
}

TEST(ShiftedDibIter, RowOffsetAtTheHeightIsAllBlack)
{
    std::mt19937 rng(2);
    auto dib = RandomDib(4, 3, rng);
    for (uint8_t v : Walk(*dib, {0, 4}, {3, 2}))
        EXPECT_EQ(v, 0);
    // Columns -4 to -1: the window ends just before the bitmap begins.
    for (uint8_t v : Walk(*dib, {-4, 4}, {0, 3}))
        EXPECT_EQ(v, 0);
}

TEST(ShiftedDibIter, HalfColumnFractionBlendsWithTheRightNeighbourInsideTheWindow)
{
    auto dib = Dib::Create(2, 1, 24);
    for (int i = 0; i < 3; ++i) {
        dib->Row(0)[i] = 0;
        dib->Row(0)[3 + i] = 200;
    }
    // The first pixel is (128 * 200 + 128 * 0) >> 8 = 100. The second has no right neighbour in
    // the bitmap and keeps 200.
    const std::vector<uint8_t> got = Walk(*dib, {0, 2}, {0, 1}, 128, 0);
    EXPECT_EQ(got, (std::vector<uint8_t>{100, 100, 100, 200, 200, 200}));
}

TEST(ShiftedDibIter, WindowInsideStepsAndReportsPositions)
{
    std::mt19937 rng(3);
    auto dib = RandomDib(6, 5, rng);
    ShiftedDibIter it;
    ASSERT_TRUE(it.Init(dib.get()));
    EXPECT_EQ(it.Colour()[0], dib->Row(0)[0]) << "Init shows the first pixel";
    // Columns 1 to 3 and rows 2 to 3 of a 6 x 5 bitmap. GetPos counts from the window's corner, so
    // position (0, 0) is bitmap pixel (1, 2), and columns advance before rows.
    const ShiftWindowRange ranges[2] = {{1, 3}, {2, 2}};
    it.SetWindow(ranges);
    EXPECT_EQ(it.LaneState(), ShiftedDibIter::kLaneInside);
    std::vector<std::pair<int, int>> seen;
    do {
        seen.emplace_back(it.GetPos(0), it.GetPos(1));
        EXPECT_EQ(it.Colour()[2], dib->Row(2 + it.GetPos(1))[3 * (1 + it.GetPos(0)) + 2]);
    } while (it.Step());
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    // Inside the bitmap the fraction reaches past the window's last column.
    const uint32_t frac[2] = {64, 0};
    it.SetFraction(frac);
    const ShiftWindowRange one[2] = {{2, 1}, {0, 1}};
    it.SetWindow(one);
    EXPECT_EQ(it.Colour()[1], uint8_t((64 * dib->Row(0)[3 * 3 + 1] + 192 * dib->Row(0)[3 * 2 + 1]) >> 8));
}

TEST(ShiftedDibIter, MatchesThePerPixelRuleOverRandomWindows)
{
    std::mt19937 rng(20260);
    for (int round = 0; round < 300; ++round) {
        const int w = 1 + int(rng() % 9), h = 1 + int(rng() % 7);
        auto dib = RandomDib(w, h, rng);
        // Gives -2n to 2n. Together with sizes of 1 to 2n this yields windows beside the bitmap,
        // across its edges, inside it and larger than it. The remainder is made signed before the
        // subtraction, so that it can go below zero.
        auto offset = [&](int n) { return int32_t(rng() % uint32_t(4 * n + 1)) - 2 * n; };
        const ShiftWindowRange x{offset(w), 1 + uint32_t(rng() % uint32_t(2 * w))};
        const ShiftWindowRange y{offset(h), 1 + uint32_t(rng() % uint32_t(2 * h))};
        // Each fraction is forced to zero in about a quarter of the rounds, so that unblended,
        // one-way and two-way blends all get their share.
        const uint32_t fx = rng() % 4 == 0 ? 0 : rng() % 256, fy = rng() % 4 == 0 ? 0 : rng() % 256;
        ASSERT_EQ(Walk(*dib, x, y, fx, fy), Reference(*dib, x, y, fx, fy))
            << w << "x" << h << " window " << x.offset << "+" << x.size << ", " << y.offset << "+" << y.size
            << " fractions " << fx << ", " << fy;
    }
}

TEST(ShiftedDibIter, OtherDepthsAreRefused)
{
    auto dib = Dib::Create(4, 4, 8);
    ShiftedDibIter it;
    EXPECT_FALSE(it.Init(dib.get()));
    // Step must return false after a refused Init, so a loop driven by it ends.
    EXPECT_FALSE(it.Step());
}

}  // namespace ORV_UNITY_ID
