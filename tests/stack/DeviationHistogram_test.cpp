// The deviation histogram's data: which entries the walk takes, the bin
// count and the 1/256-pixel rule, the last bin, the course along the list
// and the running sum.
#include "stack/DeviationHistogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "stack/ImageList.h"
#include "support/ListEntries.h"

namespace ORV_UNITY_ID {

namespace {

// Entries with the given order numbers, mismatches and marks; entry 0 is
// the master when master is set.
struct Frame {
    int32_t number;
    uint16_t mismatch;
    bool marked;
};

ImageList ListOf(const std::vector<Frame>& frames, bool master)
{
    ImageList list;
    for (size_t p = 0; p < frames.size(); ++p) {
        list.SetEntry(static_cast<int32_t>(p), "f" + std::to_string(p) + ".fit");
        ImageListEntry e = GetDefaultEntry();
        e.Number = frames[p].number;
        e.Mismatch = frames[p].mismatch;
        e.Select = frames[p].marked ? ImageListEntry::kMarked : 0;
        list.PutEntry(static_cast<int32_t>(p), e);
    }
    if (master)
        list.SetMaster(0);
    return list;
}

double Sum(const std::vector<double>& y)
{
    double s = 0.0;
    for (double v : y)
        s += v;
    return s;
}

}  // namespace

TEST(DeviationHistogram, BinCountFollowsTheLogarithmicRule)
{
    const struct {
        int32_t n;
        int32_t bins;
    } cases[] = {{2, 2}, {16, 16}, {17, 16}, {100, 23}, {256, 28}, {4096, 40}};
    for (const auto& c : cases) {
        EXPECT_EQ(DeviationBinCount(c.n), c.bins) << c.n;
        // Values spread wide enough that the 1/256 rule never applies.
        const DeviationCurve h = DeviationHistogram(SpreadMismatch(c.n, 0, 60000));
        ASSERT_EQ(h.y.size(), static_cast<size_t>(c.bins)) << c.n;
        EXPECT_EQ(Sum(h.y), c.n) << c.n;
    }
}

TEST(DeviationHistogram, NarrowSpreadGivesBinsOfOne256thPixel)
{
    // 100 values over 16/256 pixel: 23 bins would be narrower than 1/256.
    const DeviationCurve h = DeviationHistogram(SpreadMismatch(100, 512, 528));
    ASSERT_EQ(h.x.size(), 16u);
    EXPECT_DOUBLE_EQ(h.x[0], 2.0 + 0.5 / 256);
    EXPECT_DOUBLE_EQ(h.x[15], 2.0 + 15.5 / 256);
    EXPECT_DOUBLE_EQ(h.x[1] - h.x[0], 1.0 / 256);
    EXPECT_EQ(Sum(h.y), 100);
}

TEST(DeviationHistogram, LargestValueFallsInTheLastBin)
{
    // Four values 0, 1, 2, 4 pixels: bins of one pixel; 4 sits on the upper
    // edge of bin 3 and is counted there.
    const DeviationCurve h = DeviationHistogram({0, 256, 512, 1024});
    ASSERT_EQ(h.y.size(), 4u);
    EXPECT_EQ(h.y, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(h.x, (std::vector<double>{0.5, 1.5, 2.5, 3.5}));
}

TEST(DeviationHistogram, NoDistributionForOneValueOrEqualValues)
{
    EXPECT_FALSE(DeviationHistogram({300}).Drawable());
    EXPECT_FALSE(DeviationHistogram({}).Drawable());
    EXPECT_FALSE(DeviationHistogram({300, 300, 300}).Drawable());
    // The course draws equal values as a flat line, one value not at all.
    const DeviationCurve flat = DeviationCourse({{300, 300, 300}, {1, 4, 5}});
    EXPECT_EQ(flat.x, (std::vector<double>{1, 4, 5}));
    EXPECT_EQ(flat.y, (std::vector<double>(3, 300 / 256.0)));
    EXPECT_FALSE(DeviationCourse({{300}, {1}}).Drawable());
}

TEST(DeviationHistogram, IntegralIsTheRunningSum)
{
    EXPECT_EQ(RunningSum({2, 0, 3, 1}), (std::vector<double>{2, 2, 5, 6}));
    EXPECT_TRUE(RunningSum({}).empty());
}

TEST(DeviationHistogram, AxisAndBarsOfTheMainCurve)
{
    const DeviationAxisLimits a = DeviationYAxis({3, 14, 2});
    EXPECT_EQ(a.upper, 15);
    EXPECT_EQ(a.tickStep, 3);
    EXPECT_EQ(DeviationYAxis({1, 2}).tickStep, 1);
    EXPECT_DOUBLE_EQ(DeviationBarWidth(4), 0.05);
    EXPECT_DOUBLE_EQ(DeviationBarWidth(16), 0.025);
}

TEST(DeviationWalk, CollectsInOrderNumberOrderWithoutTheMaster)
{
    // Positions 0..4 with order numbers 0, 3, 1, 4, 2; the master at 0,
    // position 3 unmarked and unrated.
    const ImageList list = ListOf({{0, 100, true}, {3, 400, true}, {1, 200, true}, {4, 0, false}, {2, 300, true}}, true);
    const DeviationValues marked = CollectDeviations(list, 0);
    EXPECT_EQ(marked.positions, (std::vector<int32_t>{2, 4, 1}));
    EXPECT_EQ(marked.mismatch, (std::vector<uint16_t>{200, 300, 400}));
    // Unmarked frames too: the unrated one counts at 0.
    const DeviationValues all = CollectDeviations(list, kDiffHistoUnmarkedToo);
    EXPECT_EQ(all.positions, (std::vector<int32_t>{2, 4, 1, 3}));
    EXPECT_EQ(all.mismatch.back(), 0);
    const DeviationCurve h = DeviationHistogram(all.mismatch);
    ASSERT_TRUE(h.Drawable());
    EXPECT_EQ(h.y.front(), 1);
    EXPECT_DOUBLE_EQ(h.x.front(), 0.5 * (400 / 256.0) / 4);
    EXPECT_TRUE(HasUnmarkedFrames(list));
}

TEST(DeviationWalk, BlockOptionTakesOnlyTheBlock)
{
    ImageList list = ListOf({{0, 100, true}, {1, 200, true}, {2, 300, true}, {3, 400, true}}, true);
    // Without a block in force the box shows the whole list.
    EXPECT_EQ(CollectDeviations(list, kDiffHistoBlockOnly).mismatch.size(), 3u);
    list.SetBlock(2, 3);
    ASSERT_TRUE(list.IsBlockActive());
    EXPECT_EQ(CollectDeviations(list, kDiffHistoBlockOnly).mismatch, (std::vector<uint16_t>{200, 300}));
    EXPECT_EQ(CollectDeviations(list, 0).mismatch.size(), 3u);
    // The walk of the constructor starts on the block.
    DeviationWalk walk(list);
    ASSERT_TRUE(walk.NextEntry(false, false));
    EXPECT_EQ(walk.Index(), 1);
}

TEST(DeviationWalk, SetupAddsTheUnmarkedBitFromTheStackOptions)
{
    ImageList list = ListOf({{0, 100, true}, {1, 200, true}}, true);
    EXPECT_FALSE(HasUnmarkedFrames(list));
    list.StackOptions = StackOptUnmarked;
    EXPECT_EQ(DeviationSetupOptions(list, kDiffHistoOptionsInitial), 7);
    list.StackOptions = 0;
    // Never cleared here.
    EXPECT_EQ(DeviationSetupOptions(list, 7), 7);
    EXPECT_EQ(DeviationSetupOptions(list, 5), 5);
}

}  // namespace ORV_UNITY_ID
