// MEAN, MEDIAN, FILTER, FILTERWEIGHTS and DISTRIB: the window rules at the
// ends, baselines, filter matrices, weight shapes and histograms, each
// against values worked by hand or a direct loop over the windows.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CmdCaseTable.h"

namespace ORV_UNITY_ID {

namespace {

// Common base of the table cases and the single tests. It has one data set, empty at the start,
// and runs its programs without a host, so what they do shows in the returned value, the variables
// and that set.
class CmdFilterTest : public testing::Test {
protected:
    CmdFilterTest() : sets(1) { context.SetDataSets(&sets); }
    // Variables live in the global symbol table and would otherwise leak into the next test.
    ~CmdFilterTest() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context); }
    // PV 1, 2, 9, 2, 1; HV 0, 0.5, 1, 1.5, 2; MX 3 x 3 holding 0..8; WM a
    // 3 x 3 matrix of zeros; CU 2 x 2 x 3; set 1 empty (handle D1).
    void Declare()
    {
        CmdSetArrayVariable("PV", {1, 2, 9, 2, 1});
        CmdSetArrayVariable("HV", {0, 0.5, 1, 1.5, 2});
        CmdSetArrayVariable("MX", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {3, 3});
        // WM starts with zeros because FILTERWEIGHTS overwrites an existing array; its shape sets
        // the shape of the weights.
        CmdSetArrayVariable("WM", std::vector<double>(9, 0.0), {3, 3});
        CmdSetArrayVariable("CU", std::vector<double>(12, 1.0), {2, 2, 3});
        // Declared as a number and then turned into a handle of set 0, which gives DISTRIB its
        // object form to work on.
        const int32_t row = CmdDeclareVariable("D1", CmdValueKind::NumberRef);
        CmdSymbolTable::Global().Row(row).value.SetDataSet(0);
    }

    TestDataSets sets;
    CmdContext context;
};

// Adds the parameter to the common fixture, so that table cases and single tests share their
// variables and Run.
class CmdFilters : public CmdFilterTest, public testing::WithParamInterface<CmdCase> {};

TEST_P(CmdFilters, GiveTheirValue)
{
    // The variables are set up anew for each case, because object forms such as PV.MEAN(2) change
    // them in place.
    Declare();
    CmdCheckCase(GetParam(), Run(GetParam().program));
}

// Windows shrink evenly at the ends: MEAN(PV, 2) keeps 1, gives (1 + 2 + 9) / 3 = 4 next and 15 /
// 5 = 3 in the middle. Matrices and FILTER repeat the edge instead: the corner of MX sees 0, 0, 1,
// 0, 0, 1, 3, 3, 4, with mean 12 / 9 and median 1. A positive DISTRIB argument is a width, a
// negative one a count: -4 over 0 to 2 gives widths of 0.5, and the maximum 2 counts in the last
// interval, hence 1, 1, 1, 2. The object form returns the width.
const CmdCase kFilters[] = {
    {"Mean", "MEAN(PV, 1)", 0, {1, 4, 13.0 / 3, 4, 1}, {5}, nullptr},
    {"Median", "MEDIAN(PV, 1)", 0, {1, 2, 2, 2, 1}, {5}, nullptr},
    {"MeanZeroActsAsOne", "MEAN(PV, 0)", 0, {1, 4, 13.0 / 3, 4, 1}, {5}, nullptr},
    {"MeanSignIgnored", "MEAN(PV, -1)", 0, {1, 4, 13.0 / 3, 4, 1}, {5}, nullptr},
    {"MeanWide", "MEAN(PV, 2)", 0, {1, 4, 3, 4, 1}, {5}, nullptr},
    {"MeanHugeHalfWidth", "MEAN(PV, 1e9)", 0, {1, 4, 3, 4, 1}, {5}, nullptr},
    {"MeanPlainKeeps", "MEAN(PV, 2), PV", 0, {1, 2, 9, 2, 1}, {5}, nullptr},
    {"MeanObjectChanges", "PV.MEAN(2), PV", 0, {1, 4, 3, 4, 1}, {5}, nullptr},
    {"MeanLineBaseline", "MEAN(HV, 1, 1, 1)", 0, {0, 0.5, 1, 1.5, 2}, {5}, nullptr},
    {"MedianLineBaseline", "MEDIAN(HV, 1, 1, 1)", 0, {0, 0.5, 1, 1.5, 2}, {5}, nullptr},
    {"BaselineXSize", "MEAN(HV, 1, 1, 1, VECTOR(1, 2))", 0, {}, {}, "X und Y müssen dieselbe Form haben!"},
    {"BaselineOrderTooHigh", "MEAN(HV, 1, 1e9, 5)", 0, {}, {},
     "Singuläre Gauss-Jordan Matrix!\n(Zu wenige X-Werte / zu viele Parameter.)"},
    {"Mean2DCorner", "MEAN(MX, 1)[0, 0]", 12.0 / 9, {}, {}, nullptr},
    {"Median2DCorner", "MEDIAN(MX, 1)[0, 0]", 1, {}, {}, nullptr},
    {"Mean2DBaseline", "MEAN(MX, 1, 1)", 0, {}, {}, "Basislinien-Polynome stehen nur für 1D-Felder zur Verfügnung!"},
    {"Median2DBaseline", "MEDIAN(MX, 1, 0, 1)", 0, {}, {},
     "Basislinien-Polynome stehen nur für 1D-Felder zur Verfügnung!"},
    {"MeanCubeTooSmall", "MEAN(CU, 1)", 0, {}, {}, "Die Filtermatrix ist breiter als das Datenfeld!"},
    {"MeanCubeHuge", "MEAN(CU, 1e9)", 0, {}, {}, "Die Filtermatrix ist breiter als das Datenfeld!"},
    {"FilterIdentity", "FILTER(PV, VECTOR(0, 1, 0), 0)", 0, {1, 2, 9, 2, 1}, {5}, nullptr},
    {"FilterMaximum", "FILTER(PV, VECTOR(1, 1, 1), 4)", 0, {2, 9, 9, 9, 2}, {5}, nullptr},
    {"FilterMinimum", "FILTER(PV, VECTOR(1, 1, 1), 3)", 0, {1, 1, 2, 1, 1}, {5}, nullptr},
    {"FilterNotMirrored", "FILTER(VECTOR(1, 2, 3), VECTOR(0, 0, 1), 0)", 0, {2, 3, 3}, {3}, nullptr},
    {"FilterRank", "FILTER(PV, MX, 0)", 0, {}, {}, "Daten- und Filterarray müssen dieselbe Dimensionalität haben!"},
    {"FilterWider", "FILTER(VECTOR(1, 2), PV, 0)", 0, {}, {}, "Die Filtermatrix ist breiter als das Datenfeld!"},
    {"FilterModeRequired", "FILTER(PV, PV)", 0, {}, {}, "Diese Funktion benötigt einen skalaren Parameter!"},
    {"WeightsEqual", "WM.FILTERWEIGHTS(0)", 0, std::vector<double>(9, 1.0 / 9), {3, 3}, nullptr},
    {"WeightsKind", "WM.FILTERWEIGHTS(5)", 0, {}, {}, "Ungültiger Typparameter!"},
    {"WeightsTemp", "VECTOR(1, 2).FILTERWEIGHTS(0)", 0, {}, {}, "Diese Funktion benötigt ein statisches Array!"},
    {"DistribWidth", "DISTRIB(HV, 1)", 0, {2, 3}, {2}, nullptr},
    {"DistribCount", "DISTRIB(HV, -4)", 0, {1, 1, 1, 2}, {4}, nullptr},
    {"DistribZeroWidth", "DISTRIB(VECTOR(3, 3, 3), -2)", 0, {3, 0}, {2}, nullptr},
    {"DistribZeroAsks", "DISTRIB(HV, 0)", 0, {5}, {1}, nullptr},
    {"DistribNaNNotCounted", "DISTRIB(VECTOR(0, 0/0, 2), -2)", 0, {1, 1}, {2}, nullptr},
    {"DistribTable", "DISTRIB(HV, VECTOR(0, 1, 1.5))", 0, {2, 1, 2}, {3}, nullptr},
    {"DistribNoIntervals", "DISTRIB(VECTOR(3, 3), 1)", 0, {}, {}, "Zu viele (zu feine) Intervalle!"},
    {"DistribTooFine", "DISTRIB(HV, 1e-300)", 0, {}, {}, "Zu viele (zu feine) Intervalle!"},
    {"DistribNaNWidth", "DISTRIB(HV, 0/0)", 0, {}, {}, "Zu viele (zu feine) Intervalle!"},
    {"DistribTooMany", "DISTRIB(HV, 1, 2)", 0, {}, {}, "Zu viele Parameter!"},
    {"DistribMatrix", "DISTRIB(MX, 1)", 0, {}, {},
     "Diese Funktion kann nur mit eindimensionalen Feldern ausgeführt werden!"},
    {"DistribObjectWidth", "D1.DISTRIB(HV, -4)", 0.5, {}, {}, nullptr},
    {"DistribObjectTableWidth", "D1.DISTRIB(HV, VECTOR(0, 1, 1.5))", 1, {}, {}, nullptr},
    {"DistribObjectOneStart", "D1.DISTRIB(HV, VECTOR(0))", 0, {}, {}, nullptr},
    {"DistribOnlyNaN", "DISTRIB(VECTOR(0/0, 0/0), -2)", 0, {0, 0}, {2}, nullptr},
    {"DistribOnlyNaNWidth", "DISTRIB(VECTOR(0/0, 0/0), 1)", 0, {}, {}, "Zu viele (zu feine) Intervalle!"},
};
// The first column becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, CmdFilters, testing::ValuesIn(kFilters), CmdCaseName);

// Every numeric built-in refuses an array variable without storage with a
// message, never a crash.
TEST_F(CmdFilterTest, ArraysWithoutStorageAreRefused)
{
    Declare();
    // Built by hand: the cell is loaded from the variable's row and then made an array, with no
    // values assigned at any point. That leaves an array variable that has no elements behind it.
    const int32_t row = CmdDeclareVariable("EU", CmdValueKind::NumberRef);
    CmdValue cell;
    CmdLoadVariable(cell, row, nullptr, 0);
    CmdMakeArrayVar(cell);
    // EU takes different places in turn, as the data, the x values, the coefficients or the
    // filter, since an argument that is not the first needs its own check for missing storage.
    const char* const programs[] = {
        "SORTED(EU)", "SORTIDX(EU)", "EU.SORT()", "EU.SORTBYINDEX(PV)", "REV(EU)", "LOOKUP(EU, 1)",
        "IDXIPOL(EU, 1)", "IPOL(EU, PV, 1)", "XPOL(PV, EU, 1)", "JOIN(EU, PV, PV, PV, 1)", "FFT(EU, 0, PV)",
        "RFFT(EU, PV, HV)", "IRFFT(EU, PV, HV)", "FITPOLY(EU, PV, 1)", "POLY(PV, EU)", "DIFFPOLY(EU)",
        "EU.DIFF()", "EU.INT()", "MEAN(EU, 1)", "MEDIAN(EU, 1)", "FILTER(PV, EU, 0)", "EU.FILTERWEIGHTS(0)",
        "DISTRIB(EU, 1)", "MAP(EU)", "MAP(EU, VECTOR(0, 4, 0, 0, 1, 1, 0))",
    };
    // Some message is enough; which one depends on the check that a built-in meets first.
    for (const char* program : programs)
        EXPECT_NE(Run(program).error, "") << program;
}

TEST_F(CmdFilterTest, WeightShapesSumToOneWithTheGaussPeakInTheCentre)
{
    Declare();
    // Kinds 0 to 4 are the accepted ones; 5 is refused in the table above.
    for (int kind = 0; kind <= 4; ++kind) {
        const std::string program = "WM.FILTERWEIGHTS(" + std::to_string(kind) + ")";
        const CmdProgramValue v = Run(program.c_str());
        // Stops the test before the fixed index 4 is used on a shorter result, and prints the
        // program's error.
        ASSERT_EQ(v.values.size(), 9u) << v.error;
        double sum = 0;
        for (double w : v.values)
            sum += w;
        EXPECT_NEAR(sum, 1, 1e-12) << kind;
        // Index 4 is row 1, column 1 of the 3 x 3 matrix. The comparison can be exact because the
        // largest value is looked up in the same list and not computed again.
        if (kind == 2) {
            EXPECT_EQ(*std::max_element(v.values.begin(), v.values.end()), v.values[4]);
        }
    }
}

TEST_F(CmdFilterTest, ObjectDistribFillsTheDataSet)
{
    Declare();
    ASSERT_EQ(Run("D1.DISTRIB(HV, -4)").error, "");
    // Column 0 gets the starts of the intervals and column 1 their counts. Four intervals over 0
    // to 2 start at 0, 0.5, 1 and 1.5; the value 2 has no start of its own and raises the last
    // count to 2.
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{0, 0.5, 1, 1.5}));
    EXPECT_EQ(ValuesOf(sets.At(0, 1)), (std::vector<double>{1, 1, 1, 2}));
    // The set must also be marked, as its columns were written by the built-in.
    EXPECT_TRUE(sets.Marked(0));
}

// Reference: the window of half-width l = min(n, j, N - 1 - j) (n = 0 acts
// as 1), reduced to its mean or its middle value.
std::vector<double> DirectVector(const std::vector<double>& y, int n, bool median)
{
    // A signed size keeps the differences below signed, as the indices j - l and size - 1 - j are
    // worked out in int.
    const int size = static_cast<int>(y.size());
    const int k = std::max(n, 1);
    std::vector<double> out(y.size());
    for (int j = 0; j < size; ++j) {
        // The half-width is cut to the distance from the nearer end, so the window stays centred
        // on j. With 61 values, n = 5 and j = 2 it is 2, and the window covers elements 0 to 4; at
        // j = 0 just the element itself is left.
        const int l = std::min({k, j, size - 1 - j});
        std::vector<double> w(y.begin() + (j - l), y.begin() + (j + l + 1));
        if (median) {
            std::sort(w.begin(), w.end());
            // The window has 2l + 1 values, an odd number, so index l is its exact middle after
            // sorting.
            out[static_cast<size_t>(j)] = w[static_cast<size_t>(l)];
        } else {
            double s = 0;
            for (double v : w)
                s += v;
            out[static_cast<size_t>(j)] = s / static_cast<double>(w.size());
        }
    }
    return out;
}

// Reference: the (2n + 1)^2 window with the edge elements repeated.
std::vector<double> DirectPlane(const std::vector<double>& z, int rows, int cols, int n, bool median)
{
    std::vector<double> out(z.size());
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            std::vector<double> w;
            for (int a = -n; a <= n; ++a) {
                for (int b = -n; b <= n; ++b) {
                    // Clamping repeats the edge, so the window keeps its full size at a corner,
                    // unlike the shrinking window of the vector case.
                    const int r = std::clamp(i + a, 0, rows - 1);
                    const int c = std::clamp(j + b, 0, cols - 1);
                    w.push_back(z[static_cast<size_t>(r * cols + c)]);
                }
            }
            double v;
            if (median) {
                std::sort(w.begin(), w.end());
                // (2n + 1) squared is odd, so there is one middle value: index 4 of 9 for n = 1.
                v = w[w.size() / 2];
            } else {
                v = 0;
                for (double x : w)
                    v += x;
                v /= static_cast<double>(w.size());
            }
            out[static_cast<size_t>(i * cols + j)] = v;
        }
    }
    return out;
}

TEST_F(CmdFilterTest, VectorWindowsMatchADirectLoop)
{
    // A fixed seed gives the same data on each run, so a failure can be repeated.
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(-5, 5);
    std::vector<double> y(61);
    for (double& v : y)
        v = u(rng);
    CmdSetArrayVariable("YV", y);
    // 0 must act as 1. With 61 values a half-width of 30 fits just at the centre element, and 40
    // is larger than fits anywhere, so it must give the same result as 30.
    for (int n : {0, 1, 2, 5, 30, 40}) {
        for (const bool median : {false, true}) {
            const std::string program = std::string(median ? "MEDIAN" : "MEAN") + "(YV, " + std::to_string(n) + ")";
            const std::vector<double> got = Run(program.c_str()).values;
            const std::vector<double> want = DirectVector(y, n, median);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(got[i], want[i], 1e-12) << program << " element " << i;
        }
    }
}

TEST_F(CmdFilterTest, PlaneWindowsMatchADirectLoop)
{
    std::mt19937 rng(10);
    std::uniform_real_distribution<double> u(-5, 5);
    // Rows and columns differ, so an exchange of the two in the index would show up. The widest
    // window, 7 for n = 3, still fits into both.
    const int rows = 9, cols = 13;
    std::vector<double> z(static_cast<size_t>(rows * cols));
    for (double& v : z)
        v = u(rng);
    CmdSetArrayVariable("ZV", z, {rows, cols});
    for (int n : {1, 2, 3}) {
        for (const bool median : {false, true}) {
            const std::string program = std::string(median ? "MEDIAN" : "MEAN") + "(ZV, " + std::to_string(n) + ")";
            const std::vector<double> got = Run(program.c_str()).values;
            const std::vector<double> want = DirectPlane(z, rows, cols, n, median);
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_NEAR(got[i], want[i], 1e-12) << program << " element " << i;
        }
    }
}

// Near the ends the baseline's order falls to the window's points on one
// side, so data on a line stay exactly on it for every order asked.
TEST_F(CmdFilterTest, BaselineAroundALineLeavesTheLine)
{
    std::vector<double> x(40), y(40);
    for (size_t i = 0; i < x.size(); ++i) {
        // The x values grow with the square of the index and are thus unevenly spaced; a baseline
        // fitted over the index instead of XV would not reproduce the line.
        x[i] = 0.25 * static_cast<double>(i) * static_cast<double>(i) / 40.0;
        y[i] = 2 - 3 * x[i];
    }
    CmdSetArrayVariable("XV", x);
    CmdSetArrayVariable("YV", y);
    // The half-width is followed by the two orders of the baseline and the x values. The last
    // program asks for 25, more than 40 points allow on both sides of any element, together with
    // an order of 9, so the cut-back is tested as well.
    for (const char* program : {"MEAN(YV, 4, 3, 2, XV)", "MEDIAN(YV, 4, 3, 2, XV)", "MEAN(YV, 4, 1, 0, XV)", "MEDIAN(YV, 25, 2, 9, XV)"}) {
        const std::vector<double> got = Run(program).values;
        ASSERT_EQ(got.size(), y.size()) << program;
        // The limit is wider than the 1e-12 of the plain windows because the polynomial fits add
        // rounding errors of their own.
        for (size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(got[i], y[i], 1e-9) << program << " element " << i;
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
