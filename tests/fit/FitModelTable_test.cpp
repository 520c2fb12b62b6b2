// The built-in fit models: the model list byte for byte, the count
// functions, the limits, the capped exponentials, the derivatives of every
// nonlinear model against central differences of its curve, and the diode.
#include "fit/FitModelDesc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "fit/FitModelFunctions.h"
#include "FitTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

// One expected table entry. The expected values are written out here and not taken from the table,
// so an accidental change of an id, text, limit or help topic in the table fails the test.
struct ModelRow {
    int id;
    const char* name;
    const char* labels;  // null: none
    const char* prompt;  // null: fixed count
    int minCount;
    int maxCount;
    int help;
};

// The model list in its order, as the user sees it.
const ModelRow kModelList[] = {
    {1, "Polynom n-ter Ordnung in X",
     "a\\_0\\.|a\\_1\\.|a\\_2\\.|a\\_3\\.|a\\_4\\.|a\\_5\\.|a\\_6\\.|a\\_7\\.|a\\_8\\.|a\\_9\\.|a\\_10\\.|a\\_11\\."
     "|a\\_12\\.|a\\_13\\.|a\\_14\\.|a\\_15\\.|a\\_16\\.|a\\_17\\.|a\\_18\\.|a\\_19\\.|a\\_20\\.|~",
     "Ordnung des Polynoms", 0, 29, 8250},
    {3, "Gau\xc3\x9f-Peak", "A|x\\_0\\.|B", nullptr, 0, 0, 8260},
    {4, "Gau\xc3\x9f-Peaks mit Basislinie",
     "y\\_0\\.|m|a|A\\_1\\.|x\\_1\\.|B\\_1\\.|A\\_2\\.|x\\_2\\.|B\\_2\\.|A\\_3\\.|x\\_3\\.|B\\_3\\.|A\\_4\\.|x\\_4\\."
     "|B\\_4\\.|A\\_5\\.|x\\_5\\.|B\\_5\\.|A\\_6\\.|x\\_6\\.|B\\_6\\.|A\\_7\\.|x\\_7\\.|B\\_7\\.|A\\_8\\.|x\\_8\\.|B\\_8\\."
     "|A\\_9\\.|x\\_9\\.|B\\_9\\.|~",
     "Zahl der Gau\xc3\x9f-Peaks", 1, 9, 8266},
    {5, "Lorentz-Peak", "A|x\\_0\\.|B", nullptr, 0, 0, 8256},
    {6, "Lorentz-Peaks mit Basislinie",
     "y\\_0\\.|m|a|A\\_1\\.|x\\_1\\.|B\\_1\\.|A\\_2\\.|x\\_2\\.|B\\_2\\.|A\\_3\\.|x\\_3\\.|B\\_3\\.|A\\_4\\.|x\\_4\\."
     "|B\\_4\\.|A\\_5\\.|x\\_5\\.|B\\_5\\.|A\\_6\\.|x\\_6\\.|B\\_6\\.|A\\_7\\.|x\\_7\\.|B\\_7\\.|A\\_8\\.|x\\_8\\.|B\\_8\\."
     "|A\\_9\\.|x\\_9\\.|B\\_9\\.|~",
     "Zahl der Lorentz-Peaks", 1, 9, 8263},
    {2, "Boltzmann-Verteilung", "y\\_0\\.||x\\_0\\.|~", nullptr, 0, 0, 8253},
    {7, "Sinus", "y\\_0\\.||x\\_0\\.|~", nullptr, 0, 0, 8273},
    {11, "Arcus Sinus", "y\\_0\\.||x\\_0\\.|~", nullptr, 0, 0, 8276},
    {9, "Tangens", "y\\_0\\.||x\\_0\\.|~", nullptr, 0, 0, 8280},
    {10, "Arcus Tangens", "y\\_0\\.||x\\_0\\.|~", nullptr, 0, 0, 8283},
    {12, "Exponentieller Anstieg/Abfall", "y\\_0\\.|x\\_1\\.|t\\_1\\.|x\\_2\\.|t\\_2\\.|~",
     "Anzahl der exponentiellen Teilst\xc3\xbc" "cke", 1, 14, 8270},
    {14, "Diodenkennlinie",
     "I\\_0\\. = %1(.3^_p)A||R\\_S\\. = %3(.3^_p)\\gW|R\\_P\\. = %4(.3^_p)\\gW|I\\_Ph\\. = %5(.3^_p)A", nullptr, 0, 0,
     8286},
    {15, "Benutzerdefinierte Funktion", nullptr, nullptr, 0, 0, 8287},
};

// Null becomes a readable text, because building a std::string from a null pointer is undefined
// and a null must still compare unequal to real text.
std::string Text(const char* s)
{
    return s ? s : "(none)";
}

}  // namespace

TEST(FitModelTable, ListsTheThirteenModelsInOrderByteForByte)
{
    size_t n = 0;
    for (const FitModelDesc* const* d = FitModelTable; *d; ++d, ++n) {
        // Stops before reading past the expected list if the table has grown; a table that is too
        // short is caught by the count after the loop.
        ASSERT_LT(n, std::size(kModelList));
        const ModelRow& row = kModelList[n];
        SCOPED_TRACE(row.id);
        EXPECT_EQ((*d)->id, row.id);
        EXPECT_EQ(Text((*d)->name), Text(row.name));
        EXPECT_EQ(Text((*d)->labels), Text(row.labels));
        EXPECT_EQ(Text((*d)->countPrompt), Text(row.prompt));
        EXPECT_EQ((*d)->minCount, row.minCount);
        EXPECT_EQ((*d)->maxCount, row.maxCount);
        EXPECT_EQ((*d)->helpTopic, row.help);
        // The polynomial is the only model that is not marked nonlinear.
        EXPECT_EQ((*d)->nonlinear != 0, row.id != 1);
        EXPECT_EQ(FindFitModel(row.id), *d);
    }
    EXPECT_EQ(n, std::size(kModelList));
    // 8 and 13 are gaps inside the id range, the others lie outside it.
    for (int id : {8, 13, -1, 0, 16})
        EXPECT_EQ(FindFitModel(id), nullptr) << id;
}

TEST(FitModelTable, ParameterNamesAndFormulaTextsAreTheStoredBytes)
{
    const FitModelDesc* diode = FindFitModel(14);
    const std::vector<std::string> names(diode->paramNames, diode->paramNames + 9);
    // Some literals are split after a hex escape because an escape takes in every hex digit that
    // follows: without the split, the C after \xb0 would become part of the number.
    EXPECT_EQ(names, (std::vector<std::string>{"Io (A)", "A", "Rs (Ohm)", "Rp (Ohm)", "Iph (A)", "T (\xc2\xb0" "C)",
                                               "Zellenzahl", "[Iterationen]", "[Fehlergrenze]"}));
    EXPECT_STREQ(FindFitModel(5)->paramNames[2], "Breite (\xc2\xbd" "FWHM)");
    EXPECT_STREQ(FindFitModel(3)->paramNames[2], "Breite (.6 FWHM)");
    EXPECT_STREQ(FindFitModel(4)->paramNames[2], "x\xc2\xb2");
    // Index 29 = 3 + 3 * 8 + 2 is the width of the ninth peak, the last of the thirty slots.
    EXPECT_STREQ(FindFitModel(4)->paramNames[29], "B9");
    // Each exponential adds an x and a t after y0, so the fourteenth t is at index 2 * 14 = 28.
    EXPECT_STREQ(FindFitModel(12)->paramNames[28], "t14");
    EXPECT_STREQ(FindFitModel(1)->formula, "y = a0 + a1\xc2\xb7x + a2\xc2\xb7x\xc2\xb2 + ....");
    EXPECT_STREQ(FindFitModel(4)->formula,
                 "y = y0 + m\xc2\xb7x + ax\xc2\xb2\r\n          + A1\xc2\xb7" "e^- ((x - P1)/B1) \xc2\xb2\r\n"
                 "          + A2\xc2\xb7" "e^- ((x - P2)/B2) \xc2\xb2\r\n          + ...");
    EXPECT_STREQ(FindFitModel(14)->formula,
                 "I = Io\xc2\xb7(e^{q\xc2\xb7(U - Rs\xc2\xb7I)/(A\xc2\xb7kT)} - 1)\r\n     + (U - Rs\xc2\xb7I)/Rp - Iph");
    EXPECT_STREQ(FindFitModel(15)->formula,
                 "Var ofs=0, Amplitude=1;\r\nVar k1=1, t1=0;\r\nVar k2=1.1, t2=0;\r\n\r\n"
                 "y = ofs + Amplitude * sin(k1*x - t1) * sin(k2*x - t2);");
}

// A count function turns the user's number into a parameter count and fills in start values and
// flags. Order n gives n + 1 coefficients, n peaks give 3 + 3n values and n exponentials 1 + 2n,
// so the largest inputs 29, 9 and 14 give 30, 30 and 29 and stay within the arrays of thirty.
TEST(FitModelCount, WritesStartValuesAndFlags)
{
    double v[30];
    uint16_t f[30];
    EXPECT_EQ(PolynomialCount(0, v, f), 1);
    EXPECT_EQ(v[0], 1.0);
    EXPECT_EQ(PolynomialCount(29, v, f), 30);
    // The bound is relative, 1e-15 of the value, since an absolute one would accept zero here.
    EXPECT_NEAR(v[29], 1e-29, 1e-29 * 1e-15);
    EXPECT_EQ(f[29], 1);
    v[0] = 7.0;
    // A negative order returns 0 and must write nothing, so the 7.0 set before survives.
    EXPECT_EQ(PolynomialCount(-1, v, f), 0);
    EXPECT_EQ(v[0], 7.0);

    EXPECT_EQ(PeaksCount(9, v, f), 30);
    // The baseline starts at zero and fixed, while the peaks' widths start free.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v[i], 0.0);
        EXPECT_EQ(f[i], 0);
    }
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(v[3 + 3 * k], 1.0);
        // The peaks start at centres 0 to 8, so no two of them coincide at the start.
        EXPECT_EQ(v[4 + 3 * k], k);
        EXPECT_EQ(v[5 + 3 * k], 0.5);
        EXPECT_EQ(f[5 + 3 * k], 1);
    }
    EXPECT_EQ(ExponentialCount(14, v, f), 29);
    EXPECT_EQ(v[0], -14.0);
    // Index 27 is the x of the fourteenth exponential; like the peak centres, it starts at its
    // zero-based number.
    EXPECT_EQ(v[27], 13.0);
    EXPECT_EQ(v[28], 1.0);
}

// The limit functions change the parameters in place. A width that is too small is raised to a
// tiny positive value, but only if its flag says free; without a flag array the limits apply as if
// everything were free.
TEST(FitModelLimit, RaisesOnlyFreeWidths)
{
    double a[6] = {0, 0, 0, 1, 2, -5};
    int16_t freeFlags[6] = {1, 1, 1, 1, 1, 1};
    // Six values mean one peak, whose width at index 5 is free and goes from -5 to 0.0015.
    GaussPeaksLimit(a, freeFlags, 6, nullptr);
    EXPECT_EQ(a[5], 0.0015);
    double b[6] = {-9, 0, 0, 1, 2, -5};
    int16_t fixedWidth[6] = {1, 1, 1, 1, 1, 0};
    GaussPeaksLimit(b, fixedWidth, 6, nullptr);
    EXPECT_EQ(b[5], -5.0);
    EXPECT_EQ(b[0], -9.0);  // the baseline is never limited
    double c[3] = {1, 0, -5};
    GaussLimit(c, nullptr, 3, nullptr);
    EXPECT_EQ(c[2], 0.0015);
    LorentzLimit(c, nullptr, 3, nullptr);
    double d[3] = {1, 0, -1};
    LorentzLimit(d, nullptr, 3, nullptr);
    EXPECT_EQ(d[2], 1e-33);
    // Every entry lies outside its range, so the result lists the lower bounds: Io 1e-20, A 1 for
    // the zero given, Rs 0, Rp 0.1, Iph 0, T at absolute zero, one cell, three steps and a
    // tolerance of 1e-33.
    double diode[9] = {0, 0, -1, 0, -1, -300, 0, 0, 0};
    DiodeLimit(diode, nullptr, 9, nullptr);
    EXPECT_EQ(std::vector<double>(diode, diode + 9),
              (std::vector<double>{1e-20, 1.0, 0.0, 0.1, 0.0, -273.15, 1.0, 3.0, 1e-33}));
}

TEST(FitModelExponential, CapsTheExponentialInPointAndCurve)
{
    // (x - x1)/t1 = 800.
    const double a[3] = {0.0, 0.0, 1.0};
    double y = 0.0;
    double dyda[3];
    // The point function subtracts the model from the y it is given, so a start at 0 returns the
    // negated curve value. The derivative by x1 is -e^800 / t1 and takes the same cap.
    ExponentialPoint(800.0, a, &y, dyda, 3, nullptr);
    EXPECT_EQ(y, -1.797693e+308);
    EXPECT_EQ(dyda[1], -1.797693e+308);
    // 709.78 is capped as well, although its exponential, about 1.793e308, would still be finite:
    // the cap sets in slightly before the overflow.
    Arry x = FitTestVector({800.0, 709.78, 1.0});
    Arry out;
    ExponentialCurve(x, out, a, 3, nullptr);
    EXPECT_EQ(FitTestValues(out), (std::vector<double>{1.797693e+308, 1.797693e+308, std::exp(1.0)}));
    // Other models pass overflows on.
    const double g[4] = {0.0, 1.0, 800.0, 1.0};
    Arry b;
    BoltzmannCurve(x, b, g, 4, nullptr);
    // The first x equals x0, so the exponent is zero and a step of height 1 on baseline 0 gives
    // one half.
    EXPECT_EQ(b.GetDouble1D(0), 0.5);
}

// --- derivatives against central differences of the curve ---

struct DerivCase {
    int id;
    std::vector<double> a;
    std::vector<double> x;
};

// GoogleTest uses this operator to print the parameter of a failed case in readable form.
std::ostream& operator<<(std::ostream& os, const DerivCase& c)
{
    return os << "model " << c.id << " a0=" << c.a[0];
}

class FitModelDerivatives : public testing::TestWithParam<DerivCase> {};

// For each x the analytic derivatives from the point function are compared with differences of the
// curve function, one parameter at a time. Both functions are thereby checked against each other,
// first in value and then in slope.
TEST_P(FitModelDerivatives, AgreeWithCentralDifferencesOfTheCurve)
{
    const DerivCase& c = GetParam();
    const FitModelDesc* desc = FindFitModel(c.id);
    const int n = static_cast<int>(c.a.size());
    for (double x : c.x) {
        double y = 0.0;
        std::vector<double> dyda(static_cast<size_t>(n), 0.0);
        desc->point(x, c.a.data(), &y, dyda.data(), n, nullptr);
        Arry xs = FitTestVector({x});
        Arry f0;
        desc->curve(xs, f0, c.a.data(), n, nullptr);
        // The point function was given y = 0 and so returns the negated model value.
        EXPECT_NEAR(-y, f0.GetDouble1D(0), 1e-12 * (1.0 + std::fabs(y)));
        // The diode's last four entries are settings for the calculation, not fit parameters, and
        // are left out.
        const int adjustable = c.id == 14 ? 5 : n;
        for (int k = 0; k < adjustable; ++k) {
            std::vector<double> up = c.a;
            std::vector<double> down = c.a;
            const double ak = c.a[static_cast<size_t>(k)];
            // The step follows the size of the parameter, for example 5e-6 for 0.5, and falls back
            // to 1e-5 for a parameter that is zero.
            double h = 1e-5 * (ak != 0.0 ? std::fabs(ak) : 1.0);
            up[static_cast<size_t>(k)] += h;
            down[static_cast<size_t>(k)] -= h;
            Arry fu;
            Arry fd;
            desc->curve(xs, fu, up.data(), n, nullptr);
            desc->curve(xs, fd, down.data(), n, nullptr);
            double numeric = (fu.GetDouble1D(0) - fd.GetDouble1D(0)) / (2 * h);
            if (c.id == 14 && k == 2 && c.a[2] == 0.0) {
                // No negative series resistance: a one-sided difference of second order.
                const double s = 1e-7;
                // h is replaced too, because the rounding allowance below divides by the step that
                // was really used.
                h = s;
                std::vector<double> one = c.a;
                std::vector<double> two = c.a;
                one[2] = s;
                two[2] = 2 * s;
                Arry f1;
                Arry f2;
                desc->curve(xs, f1, one.data(), n, nullptr);
                desc->curve(xs, f2, two.data(), n, nullptr);
                // The weights -3, 4 and -1 over 2s cancel the first error term, so the one-sided
                // quotient is of second order like the central one.
                numeric = (-3 * f0.GetDouble1D(0) + 4 * f1.GetDouble1D(0) - f2.GetDouble1D(0)) / (2 * s);
            }
            const double analytic = dyda[static_cast<size_t>(k)];
            // The quotient carries the rounding of the curve values.
            const double rounding = 1e-15 * (1.0 + std::fabs(f0.GetDouble1D(0))) / h;
            // Dividing by a small step magnifies rounding: with a curve value of 1 and h = 1e-5
            // the allowance is 2e-10, added to a relative tolerance of 1e-6.
            EXPECT_NEAR(analytic, numeric, 1e-6 * std::max(std::fabs(analytic), std::fabs(numeric)) + rounding)
                << "x=" << x << " k=" << k;
        }
    }
}

const std::vector<double> kXs = {-1.3, -0.2, 0.4, 1.7};

// The length of the vector sets the number of terms: 6, 9 and 12 values are one, two and three
// peaks, 3, 5 and 7 values one, two and three exponentials. The first diode case has Rs = 0 and
// takes the one-sided branch. The diode cases use the tolerance 1e-14, because an error left by
// the Newton steps would be divided by 2h.
INSTANTIATE_TEST_SUITE_P(
    NonlinearModels, FitModelDerivatives,
    testing::Values(
        DerivCase{2, {0.5, 2.0, 0.3, 0.8}, kXs}, DerivCase{2, {-1.0, 0.7, -0.5, 1.5}, kXs},
        DerivCase{2, {2.0, -3.0, 1.0, 0.4}, kXs},
        DerivCase{3, {1.0, 0.0, 1.0}, kXs}, DerivCase{3, {2.5, 0.3, 0.7}, kXs},
        DerivCase{3, {-1.5, -0.4, 2.0}, kXs},
        DerivCase{4, {0.1, 0.2, -0.05, 1.0, 0.0, 0.5, 2.0, 1.2, 0.8}, kXs},
        DerivCase{4, {1.0, -0.3, 0.1, 0.7, -0.5, 0.9}, kXs},
        DerivCase{4, {0.0, 0.0, 0.0, 3.0, 0.2, 1.3, -1.0, -1.0, 0.6, 0.5, 1.5, 0.4}, kXs},
        DerivCase{5, {1.0, 0.0, 1.0}, kXs}, DerivCase{5, {2.5, 0.3, 0.7}, kXs},
        DerivCase{5, {-1.5, -0.4, 2.0}, kXs},
        DerivCase{6, {0.1, 0.2, -0.05, 1.0, 0.0, 0.5, 2.0, 1.2, 0.8}, kXs},
        DerivCase{6, {1.0, -0.3, 0.1, 0.7, -0.5, 0.9}, kXs},
        DerivCase{6, {0.0, 0.0, 0.0, 3.0, 0.2, 1.3, -1.0, -1.0, 0.6, 0.5, 1.5, 0.4}, kXs},
        DerivCase{7, {0.0, 1.0, 0.0, 0.1591549430919}, kXs}, DerivCase{7, {0.5, 2.0, 0.3, 0.8}, kXs},
        DerivCase{7, {-1.0, -0.7, -0.2, 2.0}, kXs},
        DerivCase{9, {0.0, 1.0, 0.0, 1.0}, kXs}, DerivCase{9, {0.5, 2.0, 0.3, 2.5}, kXs},
        DerivCase{9, {-1.0, -0.7, -0.2, 3.0}, kXs},
        DerivCase{10, {0.0, 0.3183098861838, 0.0, 1.0}, kXs}, DerivCase{10, {0.5, 2.0, 0.3, 0.8}, kXs},
        DerivCase{10, {-1.0, -0.7, -0.2, 2.0}, kXs},
        DerivCase{11, {0.0, 0.3183098861838, 0.0, 2.0}, kXs}, DerivCase{11, {0.5, 2.0, 0.3, 2.5}, kXs},
        DerivCase{11, {-1.0, -0.7, -0.2, 3.0}, kXs},
        DerivCase{12, {0.5, 0.0, 1.0}, kXs}, DerivCase{12, {-1.0, 0.3, -0.8, 1.0, 2.0}, kXs},
        DerivCase{12, {2.0, -1.0, 0.5, 0.5, -1.5, 1.0, 3.0}, kXs},
        DerivCase{14, {1e-6, 1.3, 0.0, 1e6, 0.0, 25.0, 1.0, 100.0, 1e-14}, {-0.3, 0.2, 0.5}},
        DerivCase{14, {1e-6, 1.3, 0.5, 1e6, 0.0, 25.0, 1.0, 100.0, 1e-14}, {-0.3, 0.2, 0.5}},
        DerivCase{14, {2e-7, 1.8, 0.2, 500.0, 0.01, 40.0, 2.0, 100.0, 1e-14}, {-0.4, 0.3, 0.9}}));

// Compares the curve of a long vector with single evaluations. The diode is not in this list; its
// own tests follow below.
TEST(FitModelCurve, LongVectorsGiveThePointValuesAcrossBlocks)
{
    const std::vector<double> xs = FitTestRamp(-3.0, 3.0, 10001);
    Arry x = FitTestVector(xs);
    const std::vector<std::pair<int, std::vector<double>>> models = {
        {1, {0.5, -1.0, 0.25, 0.1}},
        {2, {0.5, 2.0, 0.3, 0.8}},
        {3, {2.5, 0.3, 0.7}},
        {4, {0.1, 0.2, -0.05, 1.0, 0.0, 0.5, 2.0, 1.2, 0.8}},
        {5, {2.5, 0.3, 0.7}},
        {6, {0.1, 0.2, -0.05, 1.0, 0.0, 0.5, 2.0, 1.2, 0.8}},
        {7, {0.5, 2.0, 0.3, 0.8}},
        {9, {0.5, 2.0, 0.3, 2.5}},
        {10, {0.5, 2.0, 0.3, 0.8}},
        {11, {0.5, 2.0, 0.3, 4.0}},
        {12, {-1.0, 0.3, -0.8, 1.0, 2.0}},
    };
    for (const auto& [id, a] : models) {
        const FitModelDesc* desc = FindFitModel(id);
        const int n = static_cast<int>(a.size());
        Arry y;
        desc->curve(x, y, a.data(), n, nullptr);
        ASSERT_EQ(y.GetSize1D(), xs.size()) << id;
        // Beside the first and last elements, the indices lie on both sides of 4096 and 8192,
        // where values would be lost or shifted if blocks of 4096 were joined wrongly.
        for (uint32_t i : {0u, 4095u, 4096u, 8191u, 8192u, 10000u}) {
            double expected = 0.0;
            // The polynomial has no point function, so its expected value is built by Horner's
            // rule from the highest coefficient down. At x = -3 the steps give 0.1, -0.05, -0.85
            // and finally 3.05.
            if (desc->point) {
                std::vector<double> dyda(static_cast<size_t>(n));
                desc->point(xs[i], a.data(), &expected, dyda.data(), n, nullptr);
                expected = -expected;
            } else {
                for (int k = n - 1; k >= 0; --k)
                    expected = expected * xs[i] + a[static_cast<size_t>(k)];
            }
            EXPECT_NEAR(y.GetDouble1D(i), expected, 1e-12 * (1.0 + std::fabs(expected))) << id << " at " << i;
        }
    }
}

// --- diode ---

long double ExplicitDiode(long double x)
{
    // 298.15 K is 25 °C and 1.3 is A, so beta is about 29.94 per volt. These constants have to
    // match the parameter arrays used in the test below.
    const long double beta = 11604.5L / (298.15L * 1.3L);
    return 1e-6L * (std::exp(x * beta) - 1.0L) + x / 1e6L;
}

// With Rs = 0 the current no longer appears on the right-hand side of the diode equation, so the
// result can be compared with a closed formula in long double.
TEST(FitModelDiode, ExplicitCurrentWithoutSeriesResistance)
{
    const double a[9] = {1e-6, 1.3, 0.0, 1e6, 0.0, 25.0, 1.0, 100.0, 1e-8};
    // At 0.5 V the exponent is about 14.97 and the current about 3.17 A.
    const double expected = static_cast<double>(ExplicitDiode(0.5L));
    EXPECT_NEAR(DiodeCurrent(0.5, a), expected, 1e-12 * std::fabs(expected));
    // Rs = 0 takes no Newton step: zero steps change nothing.
    double none[9];
    std::copy(a, a + 9, none);
    none[7] = 0.0;
    EXPECT_EQ(DiodeCurrent(0.5, none), DiodeCurrent(0.5, a));
    double y = 1.0;
    double dyda[9];
    DiodePoint(0.5, a, &y, dyda, 9, nullptr);
    // The point function subtracts the current from the given y, here 1.0.
    EXPECT_NEAR(y, 1.0 - expected, 1e-12);
    // T, cells, steps and tolerance are settings, and their derivatives have to be zero.
    for (int k = 5; k < 9; ++k)
        EXPECT_EQ(dyda[k], 0.0);
}

// There is no closed reference value for Rs > 0, so the returned current is put back into the
// equation and the remaining error is measured.
TEST(FitModelDiode, NewtonSolvesTheImplicitEquation)
{
    const double a[9] = {1e-6, 1.3, 0.5, 1e6, 0.0, 25.0, 1.0, 100.0, 1e-8};
    const double beta = 11604.5 / (298.15 * 1.3);
    for (double x : {-0.5, 0.1, 0.5, 0.8}) {
        const double i = DiodeCurrent(x, a);
        // The junction sees the applied voltage less the drop across the series resistance of 0.5
        // ohms.
        const double drop = x - 0.5 * i;
        const double f = 1e-6 * (std::exp(beta * drop) - 1.0) + drop / 1e6 - i;
        // |F| with g = 1 + Rs/Rp is below the tolerance.
        EXPECT_LE(std::fabs(f * (1.0 + 0.5 / 1e6)), 1e-8) << x;
    }
    // No steps: the start value (u - ln(U/(Io·Rs)))/k itself.
    double none[9];
    std::copy(a, a + 9, none);
    none[7] = 0.0;
    // Worked out: u = 14.97, the logarithm of 0.5 / 5e-7 = 1e6 is 13.816, and k = Rs * beta =
    // 14.97, so the start value is about 0.0771.
    const double u = 0.5 * beta;
    EXPECT_NEAR(DiodeCurrent(0.5, none), (u - std::log(0.5 / (1e-6 * 0.5))) / (0.5 * beta), 1e-15);
}

TEST(FitModelDiode, CurveNeedsAOneDimensionalArray)
{
    const double a[9] = {1e-6, 1.3, 0.0, 1e6, 0.0, 25.0, 1.0, 100.0, 1e-8};
    Arry x;
    const int32_t extents[2] = {2, 3};
    x.InitN(ArryElemType::Double, 2, extents);
    Arry y;
    try {
        DiodeCurve(x, y, a, 9, nullptr);
        // Reached only if no error was thrown. An exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "no error";
    } catch (const ArryError& e) {
        EXPECT_EQ(e.ErrorCode(), ArryErrorCode::Only1D);
    }
}

}  // namespace ORV_UNITY_ID
