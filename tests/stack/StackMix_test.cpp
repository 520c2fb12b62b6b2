// Combining a stack with the master: the cases of the blend (dark, bright,
// saturated, empty cells, the blend zone's width, the test image), and the
// estimate of the brightness ratio.
#include "stack/StackMix.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "calib/FrameAccumulator.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using Cell = std::array<uint32_t, 4>;

// A one-row accumulator of the given cells.
FrameAccumulator Row(std::initializer_list<Cell> cells)
{
    FrameAccumulator a;
    a.Allocate(static_cast<uint32_t>(cells.size()), 1);
    uint32_t x = 0;
    for (const Cell& c : cells) {
        std::copy(c.begin(), c.end(), a.Cell(x, 0));
        ++x;
    }
    return a;
}

Cell At(const FrameAccumulator& a, uint32_t x)
{
    const uint32_t* c = a.Cell(x, 0);
    return {c[0], c[1], c[2], c[3]};
}

struct MixCase {
    std::string name;
    Cell stack, master;
    MixLimits limits;
    bool testImage;
    Cell expected;
};

void PrintTo(const MixCase& c, std::ostream* os) { *os << c.name; }

class MixCell : public testing::TestWithParam<MixCase> {};

constexpr uint32_t kLow = 40 * 256, kHigh = 200 * 256;
// With weight 5 the master is the brighter image, taken times 1/5; the
// stack's sum reaches the low threshold 3 x kLow = 30720 at R = G = B = 10240.
const MixLimits kFive{kLow, kHigh, 5.0};
// The blend range: trunc((3 x 51200 - 3 x 10240) x 0.2) = 24576.

} // namespace

TEST_P(MixCell, BlendsAsTheRulesSay)
{
    const MixCase& c = GetParam();
    FrameAccumulator stack = Row({c.stack});
    const FrameAccumulator master = Row({c.master});
    EXPECT_TRUE(MixAccumulators(stack, master, c.limits, c.testImage));
    EXPECT_EQ(At(stack, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    StackMix, MixCell,
    testing::Values(
        // Saturated brighter image (its minimum above Hi): the stack stays.
        MixCase{"saturated master keeps the stack", {100, 100, 100, 3}, {60000, 52000, 60000, 4}, kFive, false,
                {100, 100, 100, 3}},
        // Minimum just at Hi is not saturated: dark stack takes the master / 5.
        MixCase{"master at Hi is taken", {100, 100, 100, 3}, {51200, 51200, 51200, 4}, kFive, false,
                {10240, 10240, 10240, 4}},
        MixCase{"dark stack takes the master scaled", {100, 200, 300, 3}, {5000, 6000, 7001, 4}, kFive, false,
                {1000, 1200, 1400, 4}},
        // Sum exactly at the low threshold: t = 0, the master / 5 in full.
        MixCase{"at the low threshold", {10240, 10240, 10240, 3}, {5000, 6000, 7000, 4}, kFive, false,
                {1000, 1200, 1400, 4}},
        // At low + range (30720 + 24576 = 55296): t = 8192, the stack stays.
        MixCase{"at low plus range", {18432, 18432, 18432, 3}, {5000, 6000, 7000, 4}, kFive, false,
                {18432, 18432, 18432, 3}},
        // Halfway (s = 30720 + 12288): t = 4096; R = (trunc(4096 x 5000 / 5) + 4096 x 14336) >> 13.
        MixCase{"halfway blends", {14336, 14336, 14336, 2}, {5000, 6000, 7000, 6}, kFive, false,
                {7668, 7768, 7868, 4}},
        MixCase{"halfway test image is green only", {14336, 14336, 14336, 2}, {5000, 6000, 7000, 6}, kFive, true,
                {0, 7768, 0, 4}},
        MixCase{"empty stack takes the master", {7, 8, 9, 0}, {5000, 6000, 7000, 4}, kFive, false,
                {1000, 1200, 1400, 4}},
        MixCase{"empty master keeps the stack", {1, 2, 3, 3}, {5000, 6000, 7000, 0}, kFive, false, {1, 2, 3, 3}},
        // Weight below 1: the master is the darker image, the stack the
        // brighter one taken times the weight; a dark master cell takes it.
        MixCase{"weight below one scales the stack", {5000, 6000, 7000, 4}, {100, 100, 100, 3},
                MixLimits{kLow, kHigh, 0.5}, false, {2500, 3000, 3500, 4}},
        // ... and a bright master cell stays the master's.
        MixCase{"weight below one keeps a bright master", {5000, 6000, 7000, 4}, {40000, 40000, 40000, 3},
                MixLimits{kLow, kHigh, 0.5}, false, {40000, 40000, 40000, 3}},
        // Limits close together: the range is held at 20, so a sum 10 above
        // the threshold is halfway (t = 4096).
        MixCase{"range held at twenty", {1003, 1003, 1004, 2}, {1000, 1000, 1000, 4}, MixLimits{1000, 1001, 2.0},
                false, {(4096u * 500 + 4096u * 1003) >> 13, (4096u * 500 + 4096u * 1003) >> 13,
                        (4096u * 500 + 4096u * 1004) >> 13, 3}},
        MixCase{"range held at twenty ends at plus twenty", {1006, 1007, 1007, 2}, {1000, 1000, 1000, 4},
                MixLimits{1000, 1001, 2.0}, false, {1006, 1007, 1007, 2}}),
    PrintedCaseName());

TEST(StackMix, WalkEndsWithTheShorterBuffer)
{
    FrameAccumulator stack = Row({{1, 1, 1, 0}, {1, 1, 1, 0}, {9, 9, 9, 0}});
    const FrameAccumulator master = Row({{50, 50, 50, 1}, {100, 100, 100, 1}});
    MixAccumulators(stack, master, kFive, false);
    EXPECT_EQ(At(stack, 0), (Cell{10, 10, 10, 1}));
    EXPECT_EQ(At(stack, 1), (Cell{20, 20, 20, 1}));
    EXPECT_EQ(At(stack, 2), (Cell{9, 9, 9, 0}));
}

TEST(EstimateMixRatio, NothingInsideOrOutsideGivesOne)
{
    const FrameAccumulator a = Row({{0, 0, 0, 1}, {5, 5, 5, 0}});
    const FrameAccumulator b = Row({{3, 3, 3, 1}, {5, 5, 5, 1}});
    EXPECT_EQ(EstimateMixRatio(a, b, 1, 100), 1.0);
}

TEST(EstimateMixRatio, InsideCellsWinWhenMoreThanAColumnCount)
{
    // Width 3: four cells inside (ratio 2) outnumber the width, so the
    // cell outside (ratio 10) is not counted.
    FrameAccumulator a;
    a.Allocate(3, 2);
    FrameAccumulator b;
    b.Allocate(3, 2);
    const Cell in[5][2] = {{{20, 20, 20, 1}, {10, 10, 10, 1}}, {{40, 40, 40, 1}, {20, 20, 20, 1}},
                           {{30, 30, 30, 1}, {15, 15, 15, 1}}, {{60, 60, 60, 1}, {30, 30, 30, 1}},
                           {{5000, 5000, 5000, 1}, {500, 500, 500, 1}}};
    for (int k = 0; k < 6; ++k) {
        const Cell ca = k < 5 ? in[k][0] : Cell{0, 0, 0, 0};
        const Cell cb = k < 5 ? in[k][1] : Cell{0, 0, 0, 0};
        std::copy(ca.begin(), ca.end(), a.Cell(k % 3, k / 3));
        std::copy(cb.begin(), cb.end(), b.Cell(k % 3, k / 3));
    }
    EXPECT_DOUBLE_EQ(EstimateMixRatio(a, b, 10, 100), 2.0);
    // With a higher low limit only the outside mean is left: mixed in.
    EXPECT_DOUBLE_EQ(EstimateMixRatio(a, b, 12, 100), (2.0 * 4 + 10.0) / 5);
}

}  // namespace ORV_UNITY_ID
