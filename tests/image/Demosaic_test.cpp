/*
 * Checks the demosaicing methods against whole-frame references and against small mosaics whose
 * results can be worked out by hand. A Grid is built for a phase, copied into an array, processed
 * there in place and read back as a Grid, so that result and expectation have the same form. The
 * parameterised tests take method, reference and ring width from kMethods, the plain tests call a
 * method by name. The phase that built a mosaic must also be the one handed to the method,
 * otherwise samples are read as the wrong colour.
 */
#include "image/Demosaic.h"

#include "DemosaicReference.h"
#include "image/BayerPhase.h"

#include "base/ArryDim.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <functional>
#include <string>

namespace ORV_UNITY_ID {

namespace {

using Method = void (*)(BayerPhase, Arr2DIter&);
using RefMethod = Grid (*)(const ref::Ctx&, const Grid&);

// The method overwrites only the array, so the caller can still hand the input Grid to the
// reference. With keep given, the array goes to the caller after it has been read into out,
// because a Grid has no place for the fourth word.
Grid RunMethod(Method m, const Grid& in, int cp, int rp, Arry* keep = nullptr)
{
    Arry a;
    GridToArray(in, a);
    Arr2DIter it;
    it.Init(&a);
    m(BayerPhase{uint8_t(cp), uint8_t(rp)}, it);
    Grid out = ArrayToGrid(a);
    if (keep)
        keep->Swap(a);
    return out;
}

struct MethodCase {
    const char* name;
    Method method;
    RefMethod reference;
    int border; // outer ring holding only the border fill
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MethodCase; failures then show the name instead of raw bytes.
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

const MethodCase kMethods[] = {
    {"Bilinear", DemosaicBilinear, ref::Bilinear, 1},
    {"VNG", DemosaicVNG, ref::VNG, 1},
    {"PPG", DemosaicPPG, ref::PPG, 1},
    {"AHD", DemosaicAHD, ref::AHD, 5},
};

class DemosaicMethod : public ::testing::TestWithParam<MethodCase> {};

// Every method equals its whole-frame reference on random and structured
// mosaics of every phase, odd and even sizes, and frames larger than one
// AHD tile in both directions.
TEST_P(DemosaicMethod, EqualsStraightforwardReference)
{
    const MethodCase& m = GetParam();
    const int sizes[][2] = {{64, 48}, {37, 29}, {6, 7}, {3, 5}, {531, 277}};
    uint32_t seed = 11;
    for (const auto& s : sizes)
        for (int phase = 0; phase < 4; ++phase) {
            const int cp = phase & 1, rp = phase >> 1;
            const ref::Ctx k{cp, rp};
            // Braced lists are evaluated left to right, so the seeds run from 12 to 51 in a fixed
            // order and a failure can be repeated.
            for (const Grid& in : {RandomMosaic(s[0], s[1], cp, rp, ++seed),
                                   SceneMosaic(s[0], s[1], cp, rp, ++seed)}) {
                const Grid got = RunMethod(m.method, in, cp, rp);
                const Grid want = m.reference(k, in);
                ASSERT_TRUE(got == want) << m.name << " " << s[0] << "x" << s[1] << " phase " << phase;
            }
        }
}

// A frame whose own samples all equal v gives v everywhere, borders included.
TEST_P(DemosaicMethod, UniformMosaicStaysUniform)
{
    const MethodCase& m = GetParam();
    // 0 and 65535 are the ends of the 16-bit range, where an overshoot would show. None of the
    // values equals the marker 7, so a channel left unfilled fails too.
    for (int v : {0, 1, 12345, 65535}) {
        const Grid out = RunMethod(m.method, MakeMosaic(23, 17, 1, 0, [&](int, int) { return v; }), 1, 0);
        for (const auto& p : out.px)
            ASSERT_EQ(p, (std::array<int32_t, 3>{v, v, v})) << m.name << " v=" << v;
    }
}

// The outer ring carries the border-fill means, not the method's result.
TEST_P(DemosaicMethod, OuterRingHoldsBorderFill)
{
    const MethodCase& m = GetParam();
    const Grid in = SceneMosaic(40, 33, 0, 1, 5);
    const Grid out = RunMethod(m.method, in, 0, 1);
    const Grid fill = ref::Border(ref::Ctx{0, 1}, in, m.border);
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            if (x < m.border || y < m.border || x >= in.w - m.border || y >= in.h - m.border) {
                ASSERT_EQ(out.At(x, y), fill.At(x, y)) << m.name << " at " << x << "," << y;
            }
}

// The kernels give the same bits (tag words included) on one thread and on
// many, also on a section of a larger array reached through byte steps.
TEST_P(DemosaicMethod, ThreadsAndSectionsGiveIdenticalBits)
{
    const MethodCase& m = GetParam();
    const Grid in = SceneMosaic(700, 300, 1, 1, 77);
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    Arry one;
    RunMethod(m.method, in, 1, 1, &one);
    omp_set_num_threads(7);
    Arry many;
    RunMethod(m.method, in, 1, 1, &many);
    // Restored before the first assertion, since a failing ASSERT leaves the function and later
    // tests would run with 7 threads.
    omp_set_num_threads(saved);
    ASSERT_EQ(0, std::memcmp(one.Data(), many.Data(), size_t(700) * 300 * 8));

    // The same mosaic as the section (5.., 3..) of a bigger frame whose
    // surroundings must stay untouched.
    Grid big(712, 309);
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x)
            big.At(x, y) = {x, y, 3};
    for (int y = 0; y < in.h; ++y)
        for (int x = 0; x < in.w; ++x)
            big.At(x + 5, y + 3) = in.At(x, y);
    Arry b;
    GridToArray(big, b, 0x1234);
    Arr2DIter it;
    // y is the adjacent dimension: a step in y is 8 bytes, a step in x a column of 309 elements.
    // Element (5, 3) is number 5 * 309 + 3 = 1548, at byte 12384. The phase counts from the
    // section's own corner, so it stays (1, 1).
    it.InitRaw(b.Data() + (5 * 309 + 3) * 8, 700, 300, 309 * 8, 8);
    m.method(BayerPhase{1, 1}, it);
    const Grid out = ArrayToGrid(b);
    const Grid want = ArrayToGrid(one);
    for (int y = 0; y < big.h; ++y)
        for (int x = 0; x < big.w; ++x) {
            const bool inside = x >= 5 && x < 705 && y >= 3 && y < 303;
            ASSERT_EQ(out.At(x, y), inside ? want.At(x - 5, y - 3) : big.At(x, y));
        }
    // ArrayToGrid drops the fourth word, so it is read separately. Row 100 crosses the section: x
    // = 0 lies outside, 37 to 703 inside, and both must still carry the tag.
    Arr2DIter all;
    all.Init(&b);
    for (int x = 0; x < big.w; x += 37)
        EXPECT_EQ(dRGB16Pixel::FromElement(reinterpret_cast<double*>(all.SetPos(x, 100))).Fourth(), 0x1234);
}

INSTANTIATE_TEST_SUITE_P(All, DemosaicMethod, ::testing::ValuesIn(kMethods),
                         NamedCaseName());

TEST(Demosaic, BilinearRedSpikeChangesOnlyRedOfItsNeighbours)
{
    // Phase (1, 0): (5, 5) is red.
    ASSERT_EQ(BayerPhase({1, 0}).ColourAt(5, 5), 0);
    const Grid dark = MakeMosaic(11, 11, 1, 0, [](int, int) { return 1000; });
    Grid in = dark;
    in.At(5, 5)[0] = 61000;
    const Grid base = RunMethod(DemosaicBilinear, dark, 1, 0);
    const Grid out = RunMethod(DemosaicBilinear, in, 1, 0);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            auto want = base.At(x, y);
            const bool near = std::abs(x - 5) <= 1 && std::abs(y - 5) <= 1;
            if (x == 5 && y == 5)
                want[0] = 61000;
            else if (near) {
                ASSERT_GT(out.At(x, y)[0], want[0]) << x << "," << y;
            }
            // So far the red of a neighbour had only to rise; taking it over here leaves the
            // comparison below to prove that green and blue did not move.
            if (near && !(x == 5 && y == 5))
                want[0] = out.At(x, y)[0];
            ASSERT_EQ(out.At(x, y), want) << x << "," << y;
        }
    // Green neighbours take half the spike's pair, diagonal blue ones a
    // quarter of the four.
    EXPECT_EQ(out.At(4, 5)[0], (61000 + 1000) / 2);
    EXPECT_EQ(out.At(4, 4)[0], (61000 + 3 * 1000) / 4);
}

// Away from a disturbance every gradient sum is 0, so VNG keeps bilinear.
TEST(Demosaic, VngWithZeroGradientsKeepsBilinear)
{
    Grid in = MakeMosaic(30, 30, 0, 0, [](int, int) { return 4000; });
    in.At(6, 6)[RefColour(0, 0, 6, 6)] = 30000;
    const Grid bil = RunMethod(DemosaicBilinear, in, 0, 0);
    const Grid vng = RunMethod(DemosaicVNG, in, 0, 0);
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (std::abs(x - 6) > 4 || std::abs(y - 6) > 4) {
                ASSERT_EQ(vng.At(x, y), bil.At(x, y)) << x << "," << y;
            }
            // Outside the 9 x 9 window around (6, 6) a difference has already failed, so this
            // counts pixels inside it; one is enough to show that VNG did not merely return
            // bilinear.
            differing += vng.At(x, y) != bil.At(x, y);
        }
    EXPECT_GT(differing, 0);
}

// Equal horizontal and vertical gradients take the horizontal estimate.
TEST(Demosaic, PpgTieTakesHorizontalGreen)
{
    // (5, 5) is red, with greens of 100 along its row and 300 along its column, and all red and
    // blue samples are 1000. Neither direction has a gradient, so the result, 100 or 300, tells
    // which one was taken.
    const Grid in = MakeMosaic(11, 11, 1, 0, [](int x, int y) {
        if (RefColour(1, 0, x, y) != 1)
            return 1000;
        return y == 5 ? 100 : (x == 5 ? 300 : 200);
    });
    const Grid out = RunMethod(DemosaicPPG, in, 1, 0);
    EXPECT_EQ(out.At(5, 5)[1], 100);
}

TEST(Demosaic, AhdOnTenRowsOrColumnsIsBorderFillOnly)
{
    // A ring of 5 on both sides uses up 10 rows or columns. At 11 x 11 the single pixel (5, 5)
    // remains, and there the output has to differ from the fill.
    for (const auto& s : {std::pair{40, 10}, std::pair{10, 40}, std::pair{11, 11}}) {
        const Grid in = RandomMosaic(s.first, s.second, 1, 0, 3);
        const Grid out = RunMethod(DemosaicAHD, in, 1, 0);
        const Grid fill = ref::Border(ref::Ctx{1, 0}, in, 5);
        EXPECT_EQ(out == fill, s.first <= 10 || s.second <= 10) << s.first << "x" << s.second;
    }
}

TEST(Demosaic, MethodCodesSelectTheMethods)
{
    const Grid in = SceneMosaic(40, 30, 0, 0, 9);
    // The index is the method code; code 4 is expected to give bilinear again.
    const Method methods[] = {DemosaicBilinear, DemosaicVNG, DemosaicPPG, DemosaicAHD, DemosaicBilinear};
    for (int code = 0; code < 5; ++code) {
        Arry a;
        GridToArray(in, a);
        Arr2DIter it;
        it.Init(&a);
        Demosaic(code, BayerPhase{0, 0}, it);
        EXPECT_TRUE(ArrayToGrid(a) == RunMethod(methods[code], in, 0, 0)) << code;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
