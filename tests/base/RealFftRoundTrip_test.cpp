// The packed real spectrum and back: the inverse of a forward transform of
// real data gives the data again, padded with zeros to the power of two, for
// every length (the shortest ones included).
#include "base/ArryFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ArryTestUtil.h"
#include "base/Fft.h"

namespace ORV_UNITY_ID {

using namespace arry_test;

namespace {

class RealFftRoundTrip : public testing::TestWithParam<uint32_t> {};

TEST_P(RealFftRoundTrip, InverseOfForwardGivesThePaddedInput)
{
    const uint32_t n = GetParam();
    std::mt19937 rng(n);
    std::uniform_real_distribution<double> u(-10, 10);
    std::vector<double> v(n);
    for (double& x : v)
        x = u(rng);
    Arry spectrum, back;
    spectrum.Init1D(ArryElemType::Complex, 1);
    RealFftForward(Dbl(v), spectrum);
    RealFftInverse(spectrum, back);
    const std::vector<double> got = Values(back);
    ASSERT_EQ(got.size(), size_t(NextPow2(n)));
    v.resize(got.size(), 0.0);
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], v[k], 1e-12) << "value " << k;
}

INSTANTIATE_TEST_SUITE_P(Lengths, RealFftRoundTrip, testing::Values(1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 1000u, 4096u));

// One packed element (H_0, H_1) of two values: the inverse is
// ((H_0 + H_1) / 2, (H_0 - H_1) / 2).
TEST(RealFftInverse, OnePackedElementGivesTwoValues)
{
    Arry spectrum, back;
    spectrum.Init1D(ArryElemType::Complex, 1);
    RealFftForward(Dbl({5}), spectrum);
    EXPECT_EQ(Values(spectrum), (std::vector<double>{5, 5}));
    RealFftInverse(spectrum, back);
    EXPECT_EQ(Values(back), (std::vector<double>{5, 0}));
    RealFftForward(Dbl({3, 1}), spectrum);
    EXPECT_EQ(Values(spectrum), (std::vector<double>{4, 2}));
    RealFftInverse(spectrum, back);
    EXPECT_EQ(Values(back), (std::vector<double>{3, 1}));
}

}  // namespace

}  // namespace ORV_UNITY_ID
