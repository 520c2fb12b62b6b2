#include "imagewin/ZoomLadder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

struct LadderCase {
    const char* name;
    int start;
    int step;
    std::vector<int> expected;  // the zoom after each of as many steps
};

// Cases print by name (their padding bytes are no part of them).
void PrintTo(const LadderCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZoomLadderTest : public testing::TestWithParam<LadderCase> {};

TEST_P(ZoomLadderTest, StepsClimbTheLadder)
{
    const LadderCase& c = GetParam();
    int z = c.start;
    for (int expected : c.expected) {
        z = zoom::Step(z, c.step);
        EXPECT_EQ(z, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ZoomLadderTest,
    testing::Values(LadderCase{"UpFrom256", 256, 1, {320, 384, 512, 640, 768, 1024, 1280}},
                    LadderCase{"DownFrom256", 256, -1, {192, 160, 128, 96, 80, 64}},
                    LadderCase{"ResetTo256", 1000, 0, {256}},
                    LadderCase{"OffLadderUp", 400, 1, {576, 768}},
                    LadderCase{"StopsAtTheSmallest", 2, -1, {2, 2}},
                    LadderCase{"StopsAtTheLargest", 32768, 1, {32768}},
                    LadderCase{"FactorStepsAreBounded", 1024, 1024, {4096, 4096}},
                    LadderCase{"FactorStepsDown", 256, 16, {16, 16}}),
    [](const testing::TestParamInfo<LadderCase>& info) { return std::string(info.param.name); });

TEST(ZoomFit, FitsWithoutEnlargingAndKeepsAFittingZoomAbove256)
{
    EXPECT_EQ(zoom::Fit(256, 4000, 3000, 1000, 750), 64);
    // A small image never grows beyond one pixel per pixel...
    EXPECT_EQ(zoom::Fit(128, 100, 100, 1000, 750), 256);
    // ...but a zoom above 256 that still fits stays.
    EXPECT_EQ(zoom::Fit(512, 100, 100, 1000, 750), 512);
    // Too large at 512 steps down until it fits.
    EXPECT_EQ(zoom::Fit(512, 800, 600, 1000, 750), 320);
    // Nothing to fit into leaves the zoom.
    EXPECT_EQ(zoom::Fit(320, 100, 100, 0, 0), 320);
}

TEST(ZoomFit, ZoomedSizeTruncatesButNeverVanishes)
{
    EXPECT_EQ(zoom::ZoomedSize(1, 128), 1);
    EXPECT_EQ(zoom::ZoomedSize(3, 128), 1);
    EXPECT_EQ(zoom::ZoomedSize(4, 128), 2);
    EXPECT_EQ(zoom::ZoomedSize(4000, 64), 1000);
    EXPECT_EQ(zoom::ZoomedSize(1001, 320), 1251);
}

} // namespace

}  // namespace ORV_UNITY_ID
