// FFT, IFFT, RFFT and IRFFT: the sign and scaling conventions, padding to
// powers of two, result arguments that keep their element type, matrices,
// the refusals, and agreement with a direct long-double transform.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <vector>

#include "CmdCaseTable.h"

namespace ORV_UNITY_ID {

namespace {

// Shared by the table rows and by the single tests below. GoogleTest builds a new fixture for each
// test and the destructor calls CmdClearAll, so a test that uses these variables has to call
// Declare itself.
class CmdFourierTest : public testing::Test {
protected:
    ~CmdFourierTest() override { CmdClearAll(); }

    // FR and FI start as number variables; RV 1, 0, 0, 0; SV 0, 1, 0, 0.
    void Declare()
    {
        // FR and FI receive the results. They hold no array yet; a temporary such as VECTOR(1) in
        // their place is refused, as the row ResultNotStatic shows.
        CmdDeclareVariable("FR", CmdValueKind::NumberRef);
        CmdDeclareVariable("FI", CmdValueKind::NumberRef);
        CmdSetArrayVariable("RV", {1, 0, 0, 0});
        CmdSetArrayVariable("SV", {0, 1, 0, 0});
        // The last extent runs fastest: this is four rows of two, (1, 2), (3, 4), (5, 6), (7, 8).
        // MatrixBothDimensions depends on it: its second value is the difference of the column
        // sums, 16 - 20 = -4.
        CmdSetArrayVariable("MV", {1, 2, 3, 4, 5, 6, 7, 8}, {4, 2});
    }
};

class CmdFourier : public CmdFourierTest, public testing::WithParamInterface<CmdCase> {};

TEST_P(CmdFourier, GiveTheirValue)
{
    Declare();
    CmdCheckCase(GetParam(), CmdEvalProgram(GetParam().program));
}

// The program's errors carry their whole text.
const char kInvalidText[] =
    "Felder mit ungültigen Werten (+/-NAN, +/-INF) können in dieser Funktion nicht verwendet werden!";

const CmdCase kFourier[] = {
    {"ImpulseReal", "FFT(RV, 0, FR, FI)", 0, {1, 1, 1, 1}, {4}, nullptr},
    {"ImpulseImaginary", "FFT(RV, 0, FR, FI), FI", 0, {0, 0, 0, 0}, {4}, nullptr},
    {"InverseOfImpulse", "FFT(RV, 0, FR, FI), IFFT(FR, FI, FR, FI)", 0, {1, 0, 0, 0}, {4}, nullptr},
    {"PositiveExponent", "FFT(SV, 0, FR, FI), FI", 0, {0, 1, 0, -1}, {4}, nullptr},
    {"PositiveExponentReal", "FFT(SV, 0, FR, FI), FR", 0, {1, 0, -1, 0}, {4}, nullptr},
    {"InverseNegativeExponent", "IFFT(SV, 0, FR, FI), FI", 0, {0, -0.25, 0, 0.25}, {4}, nullptr},
    {"NumberRealPart", "FFT(1, VECTOR(0, 0), FR, FI), FR", 0, {2, 0}, {2}, nullptr},
    {"ThreeArgumentsDropImaginary", "FFT(SV, 0, FR)", 0, {1, 0, -1, 0}, {4}, nullptr},
    {"PadsFiveToEight", "FFT(VECTOR(1, 1, 1, 1, 1), 0, FR)", 0, {5, 0, 1, 0, 1, 0, 1, 0}, {8}, nullptr},
    {"PadsOneToTwo", "FFT(VECTOR(3), 0, FR)", 0, {3, 3}, {2}, nullptr},
    {"MatrixBothDimensions", "FFT(MV, 0, FR, FI), FR", 0, {36, -4, -8, 0, -8, 0, -8, 0}, {4, 2}, nullptr},
    {"MatrixRoundTrip", "FFT(MV, 0, FR, FI), IFFT(FR, FI, FR, FI)", 0, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 2}, nullptr},
    {"RealOfOnes", "RFFT(VECTOR(1, 1, 1, 1), FR, FI), FR", 0, {4, 0}, {2}, nullptr},
    {"RealOfOnesImaginary", "RFFT(VECTOR(1, 1, 1, 1), FR, FI)", 0, {0, 0}, {2}, nullptr},
    {"RealAlternating", "RFFT(VECTOR(1, -1, 1, -1), FR, FI), FR", 0, {0, 0}, {2}, nullptr},
    {"RealAlternatingImaginary", "RFFT(VECTOR(1, -1, 1, -1), FR, FI)", 0, {4, 0}, {2}, nullptr},
    {"RealRoundTripPads", "RFFT(VECTOR(1, 2, 3, 4, 5, 6), FR, FI), IRFFT(FR, FI, FR)", 0,
     {1, 2, 3, 4, 5, 6, 0, 0}, {8}, nullptr},
    {"NaNInput", "FFT(VECTOR(1, 0/0), 0, FR)", 0, {}, {},
     kInvalidText},
    {"InfImaginary", "FFT(RV, VECTOR(0, 1/0, 0, 0), FR)", 0, {}, {},
     kInvalidText},
    {"TwoArguments", "FFT(RV, 0)", 0, {}, {}, "Ungeeignete Zahl von Parametern!"},
    {"FiveArguments", "FFT(RV, 0, FR, FI, FI)", 0, {}, {}, "Ungeeignete Zahl von Parametern!"},
    {"BothNumbers", "FFT(1, 0, FR)", 0, {}, {}, "Diese Funktion benötigt ein Array als Parameter!"},
    {"ShapesDiffer", "FFT(RV, VECTOR(1, 2), FR)", 0, {}, {}, "Real- und Imaginärteilfeld haben verschiedene Formen!"},
    {"ResultNotStatic", "FFT(RV, 0, VECTOR(1))", 0, {}, {}, "Diese Funktion benötigt ein statisches Array!"},
    {"RealOfMatrix", "RFFT(MV, FR, FI)", 0, {}, {},
     "Diese Funktion kann nur mit eindimensionalen Feldern ausgeführt werden!"},
    {"RealInverseSizes", "IRFFT(VECTOR(1, 2), VECTOR(1), FR)", 0, {}, {},
     "Real- und Imaginärteil-Felder sind verschieden groß!"},
    {"RealInverseNaN", "IRFFT(VECTOR(1, 0/0), VECTOR(1, 2), FR)", 0, {}, {},
     kInvalidText},
};
// CmdCaseName makes the row's name part of the test's name, so row names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CmdFourier, testing::ValuesIn(kFourier), CmdCaseName);

TEST_F(CmdFourierTest, CubeIsRefused)
{
    Declare();
    // Each extent is already a power of two, so the number of dimensions alone causes the refusal.
    CmdSetArrayVariable("CU", {0, 1, 2, 3, 4, 5, 6, 7}, {2, 2, 2});
    EXPECT_EQ(CmdEvalProgram("FFT(CU, 0, FR)").error, "1D- oder 2D-Feld erwartet!");
}

TEST_F(CmdFourierTest, ResultArgumentKeepsItsElementTypeAndShapeFollowsTheResult)
{
    Declare();
    TestDataSets sets(1);
    CmdContext context;
    context.SetDataSets(&sets);
    Arry& x = sets.At(0, 0);
    const int32_t zero[3] = {};
    x.Init1D(ArryElemType::Int, 3);
    std::memcpy(x.Data(), zero, sizeof zero);
    // X1 is the X array of the first data set, reached through the context. The impulse of 2
    // transforms to four whole 2s, which an Int array holds exactly while it grows from three
    // elements to four.
    const CmdProgramValue v = CmdEvalProgram("FFT(VECTOR(2, 0, 0, 0), 0, X1)", &context);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(x.ElemType(), ArryElemType::Int);
    EXPECT_EQ(ValuesOf(x), (std::vector<double>{2, 2, 2, 2}));
    EXPECT_TRUE(sets.Marked(0));
}

TEST_F(CmdFourierTest, MatchesADirectTransformForEveryLengthUpTo4096)
{
    Declare();
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> re(4096), im(4096);
    for (size_t i = 0; i < re.size(); ++i) {
        re[i] = u(rng);
        im[i] = u(rng);
    }
    // For each padded size P the direct sums grow by one term per length.
    for (uint32_t p = 2; p <= 4096; p *= 2) {
        std::vector<long double> c(p), s(p);
        for (uint32_t k = 0; k < p; ++k) {
            const long double a = 2.0L * 3.141592653589793238462643383279L * k / p;
            c[k] = std::cos(a);
            s[k] = std::sin(a);
        }
        std::vector<std::complex<long double>> ref(p), inv(p);
        // Shorter lengths pad to a smaller size: for p = 8 only 5 to 8 are compared, though 1 to 4
        // still enter the sums. Length 1 pads to 2, so p = 2 has to start at 1.
        const uint32_t first = p == 2 ? 1 : p / 2 + 1;
        for (uint32_t len = 1; len <= p; ++len) {
            const uint32_t k = len - 1;
            const std::complex<long double> x(re[k], im[k]);
            for (uint32_t j = 0; j < p; ++j) {
                // The exponential repeats every p steps, so the tables need only p entries: j = 3,
                // k = 5, p = 8 gives 15 % 8 = 7.
                const uint32_t t = static_cast<uint32_t>((static_cast<uint64_t>(j) * k) % p);
                ref[j] += x * std::complex<long double>(c[t], s[t]);
                inv[j] += x * std::complex<long double>(c[t], -s[t]);
            }
            if (len < first)
                continue;
            CmdSetArrayVariable("XR", std::vector<double>(re.begin(), re.begin() + len));
            CmdSetArrayVariable("XI", std::vector<double>(im.begin(), im.begin() + len));
            for (const bool inverse : {false, true}) {
                const CmdProgramValue fr = CmdEvalProgram(inverse ? "IFFT(XR, XI, FR, FI)" : "FFT(XR, XI, FR, FI)");
                // FI must be read here, before the next program overwrites it.
                const std::vector<double> fi = CmdArrayVariable("FI");
                ASSERT_EQ(fr.values.size(), p);
                ASSERT_EQ(fi.size(), p);
                long double norm = 0, err = 0;
                for (uint32_t j = 0; j < p; ++j) {
                    // The inverse is scaled by the padded length p, not by len.
                    const std::complex<long double> want = inverse ? inv[j] / static_cast<long double>(p) : ref[j];
                    norm += std::norm(want);
                    err += std::norm(want - std::complex<long double>(fr.values[j], fi[j]));
                }
                // The error is measured against the norm of the whole result, because a single
                // element may be close to zero and would fail a relative bound of its own.
                ASSERT_LE(std::sqrt(err), 1e-12L * std::sqrt(norm)) << "length " << len << " inverse " << inverse;
            }
        }
    }
}

TEST_F(CmdFourierTest, RoundTripsRestoreTheDataUpTo65536)
{
    Declare();
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-1, 1);
    // Every n is a power of two, so nothing is padded and the results have exactly n elements.
    for (uint32_t n = 2; n <= 65536; n *= 4) {
        std::vector<double> re(n), im(n);
        for (uint32_t i = 0; i < n; ++i) {
            re[i] = u(rng);
            im[i] = u(rng);
        }
        CmdSetArrayVariable("XR", re);
        CmdSetArrayVariable("XI", im);
        // The inverse reads FR and FI and writes its results into the same two variables, so this
        // also covers results that replace their own inputs.
        const CmdProgramValue back = CmdEvalProgram("FFT(XR, XI, FR, FI), IFFT(FR, FI, FR, FI)");
        const std::vector<double> backIm = CmdArrayVariable("FI");
        ASSERT_EQ(back.values.size(), n);
        for (uint32_t i = 0; i < n; ++i) {
            // An absolute bound is enough, since the data lie between -1 and 1.
            ASSERT_NEAR(back.values[i], re[i], 1e-12) << n;
            ASSERT_NEAR(backIm[i], im[i], 1e-12) << n;
        }
        // This reuses FR and FI, so the imaginary part of the complex round trip had to be copied
        // out before it.
        const CmdProgramValue real = CmdEvalProgram("RFFT(XR, FR, FI), IRFFT(FR, FI, FR)");
        ASSERT_EQ(real.values.size(), n);
        for (uint32_t i = 0; i < n; ++i)
            ASSERT_NEAR(real.values[i], re[i], 1e-12) << n;
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
