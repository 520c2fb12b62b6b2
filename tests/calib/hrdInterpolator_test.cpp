#include "calib/hrdInterpolator.h"

#include "calib/FrameAccumulator.h"

#include <gtest/gtest.h>

#include <utility>

namespace ORV_UNITY_ID {

namespace {

// A Bayer accumulator (one channel) of pattern 0 whose cells hold a level
// per colour and a count.
void FillBayer(FrameAccumulator& acc, uint32_t w, uint32_t h, const uint32_t level[3], uint32_t count)
{
    acc.topChannel = 0;
    acc.Allocate(w, h);
    const BayerPhase ph = BayerPhase::FromPattern(0);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t* c = acc.Cell(x, y);
            c[0] = level[ph.ColourAt(int32_t(x), int32_t(y))];
            c[3] = count;
        }
}

TEST(hrdInterpolator, BayerCellsTakeTheirOwnColour)
{
    const uint32_t level[3] = {1000, 2000, 3000};
    FrameAccumulator acc;
    FillBayer(acc, 9, 9, level, 5);
    const BayerPhase ph = BayerPhase::FromPattern(0);
    PixelFixList list;
    // (4, 3) and (5, 4): red or blue and green, filled with their colour.
    for (const auto& p : {std::pair{4, 3}, std::pair{5, 4}, std::pair{4, 4}}) {
        acc.Cell(p.first, p.second)[0] = 60000;
        acc.Cell(p.first, p.second)[3] = 0;
    }
    list.Add(4, 3, 1);
    list.Add(4, 4, 1);
    list.Add(5, 4, 1);
    EXPECT_EQ(InterpolateAccumulator(list, acc, 0, 0, nullptr), 0);
    for (const auto& p : {std::pair{4, 3}, std::pair{5, 4}, std::pair{4, 4}}) {
        EXPECT_EQ(acc.Cell(p.first, p.second)[0], level[ph.ColourAt(p.first, p.second)]) << p.first << "," << p.second;
        EXPECT_EQ(acc.Cell(p.first, p.second)[3], 5u);
    }
}

TEST(hrdInterpolator, FilledCountIsAtLeastOne)
{
    const uint32_t level[3] = {10, 10, 10};
    FrameAccumulator acc;
    FillBayer(acc, 5, 5, level, 0);
    PixelFixList list;
    list.Add(2, 2, 1);
    EXPECT_EQ(InterpolateAccumulator(list, acc, -1, 0, nullptr), 0);
    EXPECT_EQ(acc.Cell(2, 2)[3], 1u);
}

// Sums of many frames pass 2^31: they are neither read as negative nor
// overflow while weighted.
TEST(hrdInterpolator, LargeSumsStayExact)
{
    FrameAccumulator acc;
    acc.topChannel = 2;
    acc.Allocate(3, 3);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            uint32_t* c = acc.Cell(x, y);
            c[0] = c[1] = c[2] = 4000000000u;
            c[3] = 61000;
        }
    PixelFixList list;
    list.Add(1, 1, 7);
    EXPECT_EQ(InterpolateAccumulator(list, acc, -1, 0, nullptr), 0);
    EXPECT_EQ(acc.Cell(1, 1)[0], 4000000000u);
    EXPECT_EQ(acc.Cell(1, 1)[2], 4000000000u);
    EXPECT_EQ(acc.Cell(1, 1)[3], 61000u);
}

// The weighted form uses every neighbour with contributions and none
// without, whether listed or not.
TEST(hrdInterpolator, WeightedFormGoesByCounts)
{
    FrameAccumulator acc;
    acc.topChannel = 0;
    acc.Allocate(3, 3);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 3; ++x) {
            uint32_t* c = acc.Cell(x, y);
            c[0] = 100;
            c[3] = 2;
        }
    acc.Cell(0, 1)[0] = 50000; // no contributions: never used
    acc.Cell(0, 1)[3] = 0;
    acc.Cell(2, 1)[0] = 700; // listed but holding contributions: used
    PixelFixList list;
    list.Add(1, 1, 1);
    list.Add(2, 1, 1);
    const uint32_t flags = kFixWeighted | kFixDeferred;
    EXPECT_EQ(InterpolateAccumulator(list, acc, -1, flags, nullptr), 0);
    // (1, 1): near (2,1)=700, (1,0), (1,2) = 100; far four diagonals 100.
    EXPECT_EQ(acc.Cell(1, 1)[0], (3 * (700 + 100 + 100) + 2 * 400) / (3 * 3 + 2 * 4));
}

// The flat tools' pixel cut (flags 0x10A) fills a dead cell of a mosaic
// from the cells two apart, its own colour, whatever colour it is.
TEST(hrdInterpolator, FlatCutFillsFromItsOwnColour)
{
    const uint32_t level[3] = {10000, 24000, 31000};
    const BayerPhase ph = BayerPhase::FromPattern(0);
    const std::pair<int, int> cells[] = {{4, 4}, {5, 4}, {4, 5}, {5, 5}};
    for (const auto& p : cells) {
        FrameAccumulator acc;
        FillBayer(acc, 10, 10, level, 3);
        acc.Cell(p.first, p.second)[0] = 0;
        PixelFixList list;
        list.Add(p.first, p.second, 1);
        EXPECT_EQ(InterpolateAccumulator(list, acc, 0, 0x10A, nullptr), 0);
        EXPECT_EQ(acc.Cell(p.first, p.second)[0], level[ph.ColourAt(p.first, p.second)])
            << p.first << "," << p.second;
        EXPECT_EQ(acc.Cell(p.first, p.second)[3], 3u);
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
