// Merging new frames into an existing master by weight: the sums of the new
// frames and their means after smoothing give the same merged master.
#include "calib/FrameAccumulator.h"

#include "MasterImages.h"
#include "base/Arry.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

// In the table below, want is (frame sum + weight x masterValue) / (frames + weight) and wantTotal
// is that divisor. For "Sums" this is (2 x 3000 + 2 x 1000) / 4 = 2000.
struct MergeCase {
    const char* name;
    int frames;
    uint16_t frameValue;
    uint16_t masterValue;
    double weight;
    bool smoothed;
    int want;
    double wantTotal;
};

class SmoothedMasterMerge : public ::testing::TestWithParam<MergeCase> {};

TEST_P(SmoothedMasterMerge, WeighsNewFramesByTheirCount)
{
    const MergeCase& c = GetParam();
    FrameAccumulator acc;
    acc.topChannel = 0;
    for (int i = 0; i < c.frames; ++i)
        ASSERT_EQ(acc.AddArray(GreyImage(6, 5, c.frameValue)), nullptr);
    // Smoothing replaces the sum 6000 by the mean 3000. The merge has to multiply by the frame
    // count again: taken as a sum, the mean would give (3000 + 2000) / 4 = 1250 instead of 2000.
    if (c.smoothed)
        acc.Smooth(-1, 3, 3, false, 0);
    Arry master = GreyImage(6, 5, c.masterValue);
    // The call both returns the total weight and rewrites master in place, so the pixels are read
    // after it.
    EXPECT_EQ(acc.WriteWeightedResult(master, c.weight), c.wantTotal);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(PixelAt(master, x, y).Red(), c.want) << x << "," << y;
}

const MergeCase kMerges[] = {
    {"Sums", 2, 3000, 1000, 2.0, false, 2000, 4.0},
    {"SmoothedMeans", 2, 3000, 1000, 2.0, true, 2000, 4.0},
    {"SmoothedThreeIntoOne", 3, 4000, 0, 1.0, true, 3000, 4.0},
    {"SmoothedOneFrame", 1, 3000, 1000, 3.0, true, 1500, 4.0},
};

INSTANTIATE_TEST_SUITE_P(Table, SmoothedMasterMerge, ::testing::ValuesIn(kMerges),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
