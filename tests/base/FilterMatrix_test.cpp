// Filter weights and filter matrices: the weight shapes, the reductions
// against a direct window computation, replicated edges and the errors.
#include "base/FilterMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "ArryTestUtil.h"
#include "base/Errors.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

using namespace arry_test;

namespace {

// Takes the extents by value so a call can pass a braced list. Data() addresses bytes, so element
// i is written at offset 8 * i.
Arry Ones(std::vector<int32_t> ext)
{
    Arry a;
    a.InitN(ArryElemType::Double, static_cast<int>(ext.size()), ext.data());
    double one = 1.0;
    for (uint64_t i = 0; i < a.GetElemCount(); ++i)
        std::memcpy(a.Data() + 8 * i, &one, 8);
    return a;
}

double Sum(const std::vector<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s;
}

TEST(MakeFilterWeights, EqualWeightsAndShapes)
{
    // Kind 0 ignores the distance from the centre: five ones become 1/5 each.
    Arry f = Ones({5});
    MakeFilterWeights(f, 0);
    for (double v : Values(f))
        EXPECT_DOUBLE_EQ(v, 0.2);

    Arry g = Ones({3, 3});
    MakeFilterWeights(g, 2);
    // The values are read in row-major order, so index 4 is the centre (1, 1) and 0, 2, 6 and 8
    // are the corners.
    const std::vector<double> w = Values(g);
    EXPECT_NEAR(Sum(w), 1.0, 1e-15);
    for (int i = 0; i < 9; ++i) {
        if (i != 4) {
            EXPECT_GT(w[4], w[i]);
        }
    }
    // The corners lie equally far from the centre, so their weights must agree exactly and not
    // just within a tolerance.
    EXPECT_EQ(w[0], w[2]);
    EXPECT_EQ(w[0], w[6]);
    EXPECT_EQ(w[0], w[8]);

    Arry cone = Ones({3});
    MakeFilterWeights(cone, 1);
    // r = 1/4, 0, 1/4: weights 1/4, 1/2, 1/4 before and after normalising.
    EXPECT_EQ(Values(cone), (std::vector<double>{0.25, 0.5, 0.25}));
}

// A dimension of count 1 is the centre of its axis: the weights stay finite
// and equal those of the filter without it.
TEST(MakeFilterWeights, DimensionOfOneAddsNothing)
{
    for (int kind : {2, 3, 4}) {
        // Both arrays hold five elements in the same order, so the weights can be compared index
        // by index although the number of dimensions differs.
        Arry flat = Ones({1, 5});
        Arry line = Ones({5});
        MakeFilterWeights(flat, kind);
        MakeFilterWeights(line, kind);
        const std::vector<double> a = Values(flat), b = Values(line);
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_TRUE(std::isfinite(a[i])) << kind;
            EXPECT_DOUBLE_EQ(a[i], b[i]) << kind;
        }
        // A single element: r = 0, kinds 3 and 4 would weigh it 0.
        Arry one = Ones({1, 1});
        MakeFilterWeights(one, kind);
        EXPECT_EQ(Values(one), std::vector<double>{1.0}) << kind;
    }
}

// One row of the mode table. trim goes to ApplyFilterMatrix as it stands, while central is the
// count the reference computation averages after trim has been adjusted: a trim of 5 is expected
// to act as 4, and 0 as the middle pair.
struct ApplyCase {
    const char* name;
    int mode;
    int trim;
    bool unitWeights;
    int central;  // median modes: the number of central values averaged
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyFilterMatrixModes : public ::testing::TestWithParam<ApplyCase> {};

// Against the window read with clamped coordinates, window of 3 x 4 (half
// widths 1 and 1, reaching 2 forward in the second dimension).
TEST_P(ApplyFilterMatrixModes, EqualsClampedWindow)
{
    const ApplyCase& c = GetParam();
    // The fixed seed repeats the same engine sequence in every run, so a failing element can be
    // reproduced.
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> u(-2, 2);
    const int nx = 7, ny = 6, fx = 3, fy = 4;
    std::vector<double> dv(nx * ny), fv(fx * fy);
    for (double& v : dv)
        v = u(rng);
    // Without unit weights the entries of a window are products of data and weight, and the
    // median, minimum and maximum are taken over these products, not over the data.
    for (double& v : fv)
        v = c.unitWeights ? 1.0 : u(rng);
    Arry data = Make(ArryElemType::Double, {nx, ny}, dv);
    Arry filter = Make(ArryElemType::Double, {fx, fy}, fv);
    Arry result;
    ApplyFilterMatrix(data, filter, result, c.mode, c.trim);
    const std::vector<double> got = Values(result);
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            std::vector<double> w;
            for (int a = 0; a < fx; ++a)
                for (int b = 0; b < fy; ++b) {
                    // The window starts one element before (i, j) in both dimensions, so b = 0..3
                    // covers j - 1 to j + 2. At j = 5 the columns 4, 5, 6, 7 are clamped to 4, 5,
                    // 5, 5, which repeats the edge value.
                    const int x = std::clamp(i - 1 + a, 0, nx - 1), y = std::clamp(j - 1 + b, 0, ny - 1);
                    w.push_back(dv[x * ny + y] * fv[a * fy + b]);
                }
            double want = 0;
            if (c.mode == 1) {
                want = 1;
                for (double v : w)
                    want *= v;
            } else if (c.mode == 2) {
                std::sort(w.begin(), w.end());
                // Equal numbers of sorted values are left out at both ends, which needs b to be
                // even like 12. With b = 4 the loop runs over k = 4 to 7 and leaves four values
                // out on each side.
                const int b = c.central;
                for (int k = (12 - b) / 2; k < (12 - b) / 2 + b; ++k)
                    want += w[k] / b;
            } else if (c.mode == 3) {
                want = *std::min_element(w.begin(), w.end());
            } else if (c.mode == 4) {
                want = *std::max_element(w.begin(), w.end());
            } else {
                // Mode 0 and the undefined mode 9 both end here, so an unknown mode is expected to
                // behave as the weighted sum.
                for (double v : w)
                    want += v;
            }
            EXPECT_NEAR(got[i * ny + j], want, 1e-12) << i << "," << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ApplyFilterMatrixModes,
    // 12 values per window: a trim of 5 or 3 takes the parity of 12, upwards
    // only below 12/4; 20 is limited to 10.
    ::testing::Values(ApplyCase{"Sum", 0, 0, false, 0}, ApplyCase{"UnknownModeSums", 9, 0, false, 0},
                      ApplyCase{"Product", 1, 0, false, 0}, ApplyCase{"MedianMiddlePair", 2, 0, true, 2},
                      ApplyCase{"MedianTrim5", 2, 5, false, 4}, ApplyCase{"MedianTrim3", 2, 3, true, 2},
                      ApplyCase{"MedianTrim2", 2, 2, false, 2}, ApplyCase{"MedianTrim20", 2, 20, true, 10},
                      ApplyCase{"Minimum", 3, 0, false, 0}, ApplyCase{"Maximum", 4, 0, false, 0}),
    NamedCaseName());

TEST(ApplyFilterMatrix, MedianOfOddWindowAndResultInPlace)
{
    // The data array is also the result, so every window must be read from the original values.
    // Storing each median at once would turn the third window 1 9 3 into 5 9 3 and give 5 instead
    // of 3.
    Arry data = Dbl({5, 1, 9, 3, 7});
    Arry filter = Dbl({1, 1, 1});
    ApplyFilterMatrix(data, filter, data, 2, 0);
    // Windows (clamped): 5 5 1, 5 1 9, 1 9 3, 9 3 7, 3 7 7.
    EXPECT_EQ(Values(data), (std::vector<double>{5, 5, 3, 7, 7}));
}

TEST(ApplyFilterMatrix, MinimumAndMaximumSkipNaN)
{
    // The NaN takes part in the first three windows. The second, 4 NaN 2, must give 2 and 4, so a
    // NaN neither wins a comparison nor spreads into the result.
    Arry data = Dbl({4, NAN, 2, 8});
    Arry filter = Dbl({1, 1, 1});
    Arry lo, hi;
    ApplyFilterMatrix(data, filter, lo, 3, 0);
    ApplyFilterMatrix(data, filter, hi, 4, 0);
    EXPECT_EQ(Values(lo), (std::vector<double>{4, 2, 2, 2}));
    EXPECT_EQ(Values(hi), (std::vector<double>{4, 4, 8, 8}));
}

TEST(ApplyFilterMatrix, ErrorsLeaveTheResultUnchanged)
{
    Arry data = Ones({4, 4});
    // The 42 is a marker: its shape and value differ from those of a filtered 4 x 4 array, so any
    // write before the error shows up.
    Arry result = Dbl({42});
    const auto expectError = [&](const Arry& filter, const char* text) {
        try {
            ApplyFilterMatrix(data, filter, result, 0, 0);
            // ADD_FAILURE does not leave the function, so the marker is still checked when no
            // error was thrown.
            ADD_FAILURE() << "no error for " << text;
        } catch (const MathError& e) {
            EXPECT_STREQ(e.Message(), text);
        }
        EXPECT_EQ(Values(result), std::vector<double>{42});
    };
    expectError(Ones({3}), "Daten- und Filterarray müssen dieselbe Dimensionalität haben!");
    // Only the first dimension is too wide, 5 against 4, while 3 would fit; one such dimension is
    // enough for the error.
    expectError(Ones({5, 3}), "Die Filtermatrix ist breiter als das Datenfeld!");
}

}  // namespace

}  // namespace ORV_UNITY_ID
