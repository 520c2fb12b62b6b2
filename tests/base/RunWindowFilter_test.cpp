// Running mean and median filters against a brute-force window on seeded
// random planes of every element family, odd and even windows, edges
// included; the fixed examples of rounding and ties; refusals.
#include "base/RunMeanFilter.h"
#include "base/RunMedianFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "support/CaseNames.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace ORV_UNITY_ID {

namespace {

// Checks running mean and median filters by computing each result twice: Reference gathers every
// window anew from the plane, while Filter drives the class under test and writes its output back.
// Both work on a Plane of doubles whatever the element type, so one comparison serves the 16-bit,
// 32-bit and double families. Filter overwrites the plane it is given, so the expected values have
// to be taken before it runs. The table sweeps window shapes, and the tests behind it pin down
// rounding, ties, refusals, NaN and thread counts.
enum class Family { U16, U32, Dbl };
enum class Kind { Mean, Median };

// A plane of W x L values, lines along the first index; y is stored
// innermost, as in images.
struct Plane {
    // Element (x, y) is v[x * lines + y]: in a plane of 9 x 7, position (4, 3) is v[31].
    uint32_t width;
    uint32_t lines;
    std::vector<double> v;
    // Takes signed positions because a window near the edge starts below 0; clamping repeats the
    // edge value there. Both extents must be at least 1, since width - 1 is computed unsigned.
    double At(int64_t x, int64_t y) const
    {
        x = std::clamp<int64_t>(x, 0, width - 1);
        y = std::clamp<int64_t>(y, 0, lines - 1);
        return v[static_cast<size_t>(x) * lines + static_cast<size_t>(y)];
    }
};

// The seed alone fixes the sequence, so a failing case gives the same plane on the next run.
// Integer families draw from 0 to maxValue inclusive, doubles from both sides of zero.
Plane RandomPlane(uint32_t width, uint32_t lines, Family f, double maxValue, uint32_t seed)
{
    std::mt19937 rng(seed);
    Plane p{width, lines, std::vector<double>(static_cast<size_t>(width) * lines)};
    for (double& x : p.v) {
        if (f == Family::Dbl)
            x = std::uniform_real_distribution<double>(-maxValue, maxValue)(rng);
        else
            x = static_cast<double>(std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(maxValue))(rng));
    }
    return p;
}

// Brute force: the clamped w x h window, before = n - 1 - n/2 positions back.
std::vector<double> Reference(const Plane& p, Kind kind, uint32_t w, uint32_t h, int a, int b, Family f)
{
    // The window is cut to the plane before anything is counted, so the divisor shrinks with it: 9
    // x 2 on a plane of 3 x 5 becomes 3 x 2 and averages 6 values, not 18.
    w = std::min(w, p.width);
    h = std::min(h, p.lines);
    std::vector<double> out(p.v.size());
    std::vector<double> win;
    for (uint32_t x = 0; x < p.width; ++x) {
        for (uint32_t y = 0; y < p.lines; ++y) {
            win.clear();
            // An odd window is centred, an even one reaches one position further forward than
            // back: w = 5 covers x - 2 to x + 2, w = 4 covers x - 1 to x + 2.
            for (uint32_t i = 0; i < w; ++i)
                for (uint32_t j = 0; j < h; ++j)
                    win.push_back(p.At(int64_t(x) - (w - 1 - w / 2) + i, int64_t(y) - (h - 1 - h / 2) + j));
            double r;
            const size_t n = win.size();
            if (kind == Kind::Mean) {
                double sum = 0;
                for (double v : win)
                    sum += v;
                r = sum / double(n);
                // For a mean, a picks the rounding: negative floors and positive ceils, for
                // doubles too. With 0 the integer families drop the fraction and the double mean
                // stays as computed.
                if (a < 0)
                    r = std::floor(r);
                else if (a > 0)
                    r = std::ceil(r);
                else if (f != Family::Dbl)
                    r = std::trunc(r);
            } else {
                std::sort(win.begin(), win.end());
                // From 2 on, a is the number of middle values to average, at most n - 1. A 5 x 3
                // window with a = 3 averages win[6] to win[8]; a 6 x 4 window with a = 99 is cut
                // to 23 and averages win[0] to win[22], leaving out the largest.
                if (a > 1) {
                    const size_t t = std::min<size_t>(a, n - 1);
                    double sum = 0;
                    for (size_t i = (n - t) / 2; i < (n - t) / 2 + t; ++i)
                        sum += win[i];
                    r = sum / double(t);
                    if (f != Family::Dbl)
                        r = std::trunc(r);
                } else {
                    // An even count has two middle values, and b of 1 or more takes the upper one:
                    // of 1, 2, 3, 4 that is win[2] = 3, otherwise win[1] = 2.
                    r = n % 2 ? win[n / 2] : win[b >= 1 ? n / 2 : n / 2 - 1];
                }
            }
            out[size_t(x) * p.lines + y] = r;
        }
    }
    return out;
}

// Runs the filter of the family on a copy of the plane; returns false when
// Run refused. 16-bit data sit in word 2 of doubles whose other words must
// survive; 32-bit data are raw memory seen through a cursor.
bool Filter(Plane& p, Family f, Kind kind, uint32_t w, uint32_t h, int a, int b)
{
    const int32_t ext[2] = {int32_t(p.width), int32_t(p.lines)};
    const size_t n = p.v.size();
    bool ok = false;
    if (f == Family::U16) {
        Arry img;
        img.InitN(ArryElemType::Double, 2, ext);
        // Each double holds four words. The three that are not filtered get a pattern that changes
        // with i, so a stray write or a word taken from a neighbouring element shows; the check
        // below repeats the same wrapping casts.
        std::vector<uint16_t> words(4 * n);
        for (size_t i = 0; i < n; ++i) {
            words[4 * i] = uint16_t(i * 7);
            words[4 * i + 1] = uint16_t(i * 13);
            words[4 * i + 2] = uint16_t(p.v[i]);
            words[4 * i + 3] = uint16_t(i * 31);
        }
        std::memcpy(img.Data(), words.data(), 8 * n);
        if (kind == Kind::Mean) {
            RunMeanFilter16 m;
            // This Init takes a half-width, so h plays no part and w = 5 stands for 5 x 5. To
            // agree with Reference, a 16-bit mean case needs an odd square window, or one that
            // covers the whole plane.
            m.Init(w / 2, img, 2);
            ok = m.Run(a);
        } else if (w == h && w % 2) {
            RunMedianFilter16 m;
            m.Init(w / 2, img, 2);
            ok = m.Run(a, b);
        } else {
            Arr2DIter it;
            it.Init(&img);
            RunMedianFilter16 m;
            m.Init(w, h, it, 2);
            ok = m.Run(a, b);
        }
        // Copied back even if Run refused, so that a caller can compare the plane and see that a
        // refusal changed nothing.
        std::memcpy(words.data(), img.Data(), 8 * n);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(words[4 * i], uint16_t(i * 7));
            EXPECT_EQ(words[4 * i + 1], uint16_t(i * 13));
            EXPECT_EQ(words[4 * i + 3], uint16_t(i * 31));
            p.v[i] = words[4 * i + 2];
        }
    } else if (f == Family::U32) {
        std::vector<uint32_t> raw(n);
        for (size_t i = 0; i < n; ++i)
            raw[i] = uint32_t(p.v[i]);
        Arr2DIter it;
        // The steps are in bytes: 4 * lines from one x to the next and 4 from one y to the next,
        // which is the plane's own layout.
        it.InitRaw(raw.data(), p.width, p.lines, 4 * p.lines, 4);
        if (kind == Kind::Mean) {
            RunMeanFilter32 m;
            m.Init(w, h, it, 0);
            ok = m.Run(a);
        } else {
            RunMedianFilter32 m;
            m.Init(w, h, it, 0);
            ok = m.Run(a, b);
        }
        for (size_t i = 0; i < n; ++i)
            p.v[i] = raw[i];
    } else {
        Arry img;
        img.InitN(ArryElemType::Double, 2, ext);
        std::memcpy(img.Data(), p.v.data(), 8 * n);
        if (kind == Kind::Mean) {
            RunMeanFilter m;
            m.Init(w, h, img, 0);
            ok = m.Run(a);
        } else {
            RunMedianFilter m;
            m.Init(w, h, img, 0);
            ok = m.Run(a, b);
        }
        // Whole bit patterns travel both ways, which the NaN test relies on when it compares
        // bytes.
        std::memcpy(p.v.data(), img.Data(), 8 * n);
    }
    return ok;
}

struct FilterCase {
    const char* name;
    Family family;
    Kind kind;
    uint32_t width, lines;  // plane
    uint32_t w, h;          // window
    // For a mean, b has no effect.
    int a, b;               // rounding, or trim and tie rule
    // Must fit the element type, as Filter casts the values to it. Small limits such as 3 or 20
    // force many equal values into a window. For doubles it also scales the tolerance: 1e3 allows
    // 1e-9.
    double maxValue;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class RunFilterVsBruteForce : public ::testing::TestWithParam<FilterCase> {};

TEST_P(RunFilterVsBruteForce, EqualsWindowByWindow)
{
    const FilterCase& c = GetParam();
    Plane p = RandomPlane(c.width, c.lines, c.family, c.maxValue, 1234 + c.w * 17 + c.h);
    const std::vector<double> want = Reference(p, c.kind, c.w, c.h, c.a, c.b, c.family);
    ASSERT_TRUE(Filter(p, c.family, c.kind, c.w, c.h, c.a, c.b));
    size_t bad = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        // The double mean slides a running sum: equal up to its rounding.
        const double tol = (c.family == Family::Dbl && c.kind == Kind::Mean) ? 1e-12 * c.maxValue : 0.0;
        // Written as a negated <= so that a NaN result counts as a mismatch. bad counts every
        // mismatch, but only the first five are reported one by one.
        if (!(std::fabs(p.v[i] - want[i]) <= tol) && bad++ < 5)
            ADD_FAILURE() << "element " << i << ": " << p.v[i] << " != " << want[i];
    }
    EXPECT_EQ(bad, 0u);
}

// Planes of 300 x 260 are filtered in parallel bands when OpenMP is on.
INSTANTIATE_TEST_SUITE_P(
    Windows, RunFilterVsBruteForce,
    ::testing::Values(
        FilterCase{"Mean16_3x3_down", Family::U16, Kind::Mean, 37, 23, 3, 3, -1, 0, 65535},
        FilterCase{"Mean16_5x5_up", Family::U16, Kind::Mean, 31, 29, 5, 5, 1, 0, 65535},
        FilterCase{"Mean16_7x7_trunc_big", Family::U16, Kind::Mean, 300, 260, 7, 7, 0, 0, 65535},
        FilterCase{"Mean32_4x3_trunc", Family::U32, Kind::Mean, 40, 17, 4, 3, 0, 0, 4e9},
        FilterCase{"Mean32_2x6_down_big", Family::U32, Kind::Mean, 300, 260, 2, 6, -1, 0, 4e9},
        FilterCase{"Mean32_window_wider_than_plane", Family::U32, Kind::Mean, 3, 5, 9, 2, 1, 0, 100},
        FilterCase{"MeanDbl_3x5_exact", Family::Dbl, Kind::Mean, 33, 21, 3, 5, 0, 0, 1e3},
        FilterCase{"MeanDbl_6x4_floor_big", Family::Dbl, Kind::Mean, 300, 260, 6, 4, -1, 0, 1e3},
        FilterCase{"Median16_3x3", Family::U16, Kind::Median, 41, 19, 3, 3, 0, -1, 65535},
        FilterCase{"Median16_5x5_ties_big", Family::U16, Kind::Median, 300, 260, 5, 5, 0, -1, 20},
        FilterCase{"Median16_4x2_upper", Family::U16, Kind::Median, 25, 30, 4, 2, 0, 1, 30},
        FilterCase{"Median16_4x4_lower", Family::U16, Kind::Median, 25, 30, 4, 4, 0, 0, 65535},
        FilterCase{"Median16_5x3_trim3", Family::U16, Kind::Median, 22, 27, 5, 3, 3, 0, 65535},
        FilterCase{"Median32_3x7", Family::U32, Kind::Median, 30, 30, 3, 7, 0, -1, 4e9},
        FilterCase{"Median32_6x5_trim4_big", Family::U32, Kind::Median, 300, 260, 6, 5, 4, 0, 4e9},
        FilterCase{"Median32_1x3", Family::U32, Kind::Median, 30, 30, 1, 3, 0, 0, 50},
        FilterCase{"Median32_11x11_16bit_big", Family::U32, Kind::Median, 300, 260, 11, 11, 0, -1, 65535},
        FilterCase{"Median32_4x6_upper_16bit", Family::U32, Kind::Median, 70, 50, 4, 6, 0, 1, 65535},
        FilterCase{"Median32_8x1_lower_ties", Family::U32, Kind::Median, 90, 40, 8, 1, 0, 0, 3},
        FilterCase{"Median32_7x7_just_above_16bit", Family::U32, Kind::Median, 60, 50, 7, 7, 0, 0, 65536},
        FilterCase{"Median16_2x2_lower_small", Family::U16, Kind::Median, 9, 7, 2, 2, 0, 0, 65535},
        FilterCase{"Median32_window_wider_than_plane", Family::U32, Kind::Median, 3, 5, 9, 2, 0, 1, 100},
        FilterCase{"Median16_15x9_big", Family::U16, Kind::Median, 280, 300, 15, 9, 0, -1, 65535},
        FilterCase{"MedianDbl_3x3", Family::Dbl, Kind::Median, 27, 28, 3, 3, 0, 0, 1e6},
        FilterCase{"MedianDbl_2x5_upper", Family::Dbl, Kind::Median, 27, 28, 2, 5, 0, 1, 1e6},
        FilterCase{"MedianDbl_4x6_trim99_big", Family::Dbl, Kind::Median, 300, 260, 4, 6, 99, 0, 1e6},
        FilterCase{"MedianDbl_5x5_big", Family::Dbl, Kind::Median, 300, 260, 5, 5, 0, 0, 1e6}),
    NamedCaseName());

// An even window of 2 reaches 2 - 1 - 1 = 0 positions back, so at (0, 0) it covers the four values
// once, with no edge repeated.
Plane Square1234()
{
    // x = 0: 1, 2; x = 1: 3, 4. A 2 x 2 window at (0, 0) holds 1, 2, 3, 4.
    return Plane{2, 2, {1, 2, 3, 4}};
}

TEST(RunMeanFilter, MeanOfTwoAndAHalfRoundsByMode)
{
    for (Family f : {Family::U16, Family::U32}) {
        // The mean is 10 / 4 = 2.5. Modes 0 and -1 agree here because truncation and floor differ
        // only below zero.
        for (auto [mode, want] : {std::pair{0, 2.0}, {-1, 2.0}, {1, 3.0}}) {
            Plane p = Square1234();
            ASSERT_TRUE(Filter(p, f, Kind::Mean, 2, 2, mode, 0));
            EXPECT_EQ(p.v[0], want) << "mode " << mode;
        }
    }
    Plane p = Square1234();
    ASSERT_TRUE(Filter(p, Family::Dbl, Kind::Mean, 2, 2, 0, 0));
    EXPECT_EQ(p.v[0], 2.5);
}

TEST(RunMedianFilter, EvenWindowTieRulesAndTrim)
{
    for (Family f : {Family::U16, Family::U32, Family::Dbl}) {
        // With t = 2 the middle values 2 and 3 average to 2.5, which integers truncate to 2. Any b
        // below 1 takes the lower middle value, and 5 acts like 1.
        for (auto [t, b, want] : {std::tuple{0, 0, 2.0}, {0, -1, 2.0}, {0, 1, 3.0}, {0, 5, 3.0},
                                  {2, 0, f == Family::Dbl ? 2.5 : 2.0}}) {
            Plane p = Square1234();
            ASSERT_TRUE(Filter(p, f, Kind::Median, 2, 2, t, b));
            EXPECT_EQ(p.v[0], want) << "t " << t << " b " << b;
        }
    }
}

TEST(RunWindowFilter, ConstantStaysAndBrightPixelGoes)
{
    for (Family f : {Family::U16, Family::U32, Family::Dbl}) {
        Plane p{9, 7, std::vector<double>(63, 40.0)};
        ASSERT_TRUE(Filter(p, f, Kind::Mean, 3, 3, -1, 0));
        EXPECT_EQ(p.v, std::vector<double>(63, 40.0));
        // Position (4, 3), away from the edges. In a 3 x 3 window the bright value sorts last of
        // nine, so win[4] is still 40.
        p.v[4 * 7 + 3] = 9000;
        ASSERT_TRUE(Filter(p, f, Kind::Median, 3, 3, 0, -1));
        EXPECT_EQ(p.v, std::vector<double>(63, 40.0));
    }
}

TEST(RunWindowFilter, WindowOfAreaTwoChangesNothing)
{
    for (Family f : {Family::U16, Family::U32, Family::Dbl}) {
        for (Kind k : {Kind::Mean, Kind::Median}) {
            Plane p = RandomPlane(6, 5, f, 1000, 3);
            const std::vector<double> before = p.v;
            // The 16-bit mean gets half-width 0 here, a window of 1 x 1; that is refused as well.
            EXPECT_FALSE(Filter(p, f, k, 1, 2, 0, 0));
            EXPECT_EQ(p.v, before);
            // A 1 x 3 window on one line is clamped to 1 x 1.
            Plane line = RandomPlane(6, 1, f, 1000, 4);
            EXPECT_FALSE(Filter(line, f, k, 1, 3, 0, 0));
        }
    }
}

TEST(RunMedianFilter, DoubleDataWithNaNAreRefusedUnchanged)
{
    Plane p = RandomPlane(12, 9, Family::Dbl, 10, 5);
    p.v[50] = std::nan("");
    const std::vector<double> before = p.v;
    EXPECT_FALSE(Filter(p, Family::Dbl, Kind::Median, 3, 3, 0, 0));
    // Compared as bytes because NaN is unequal to itself: comparing the values would fail even on
    // an untouched plane.
    for (size_t i = 0; i < p.v.size(); ++i)
        EXPECT_EQ(std::memcmp(&p.v[i], &before[i], 8), 0);
}

TEST(RunMeanFilter, NaNSpoilsOnlyTheWindowsThatHoldIt)
{
    Plane p = RandomPlane(20, 15, Family::Dbl, 10, 6);
    // Position (7, 4), with the infinity at (12, 9), so no 3 x 3 window holds both. A plain
    // running sum would fail here: once NaN or infinity has entered, subtracting it again leaves
    // NaN in all later windows.
    p.v[7 * 15 + 4] = std::nan("");
    p.v[12 * 15 + 9] = INFINITY;
    const std::vector<double> want = Reference(p, Kind::Mean, 3, 3, 0, 0, Family::Dbl);
    ASSERT_TRUE(Filter(p, Family::Dbl, Kind::Mean, 3, 3, 0, 0));
    for (size_t i = 0; i < want.size(); ++i) {
        // Only the class is compared, since NaN equals nothing and the difference of two
        // infinities is NaN.
        if (std::isnan(want[i]) || std::isinf(want[i]))
            EXPECT_EQ(std::fpclassify(p.v[i]), std::fpclassify(want[i])) << i;
        else
            EXPECT_NEAR(p.v[i], want[i], 1e-12) << i;
    }
}

#ifdef _OPENMP
// Parallel bands give the bits of one pass, the double mean's running sums included.
TEST(RunWindowFilter, AllThreadsEqualOneThreadBitForBit)
{
    for (Family f : {Family::U16, Family::U32, Family::Dbl}) {
        for (Kind k : {Kind::Mean, Kind::Median}) {
            Plane one = RandomPlane(257, 301, f, f == Family::U16 ? 65535 : 1e9, 9);
            // Copied before either run, because Filter overwrites its input.
            Plane all = one;
            const int threads = omp_get_max_threads();
            omp_set_num_threads(1);
            ASSERT_TRUE(Filter(one, f, k, 5, 4, 0, 0));
            // Asks for at least four threads even where the default is lower, so that the plane
            // can be split into bands.
            omp_set_num_threads(std::max(threads, 4));
            ASSERT_TRUE(Filter(all, f, k, 5, 4, 0, 0));
            omp_set_num_threads(threads);
            // Byte equality leaves no room for rounding: a double sum must not depend on where a
            // band begins.
            EXPECT_EQ(std::memcmp(one.v.data(), all.v.data(), 8 * one.v.size()), 0);
        }
    }
}
#endif

}  // namespace

}  // namespace ORV_UNITY_ID
