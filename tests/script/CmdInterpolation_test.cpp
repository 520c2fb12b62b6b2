// LOOKUP, LOOKUPIPOL, LOOKUPXPOL, IDXIPOL, IPOL, XPOL, IPOL2D and JOIN: table
// reads, interpolation over monotonic tables, the grid read of a data set
// and the pairing of two data sets, with the table index always kept inside
// the table.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "CmdCaseTable.h"

namespace ORV_UNITY_ID {

namespace {

class CmdInterpolationTest : public testing::Test {
protected:
    CmdInterpolationTest() : sets(3) { context.SetDataSets(&sets); }
    // Clears the global variables, so each test has to declare its own tables and handles.
    ~CmdInterpolationTest() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context); }
    // Fills one axis of a data set, both counted from zero. Without extents the column is
    // one-dimensional; with them their product must equal the number of values, because the copy
    // goes by the values while the space comes from the extents.
    void Column(int set, int axis, const std::vector<double>& values, std::vector<int32_t> extents = {})
    {
        if (extents.empty())
            extents.push_back(static_cast<int32_t>(values.size()));
        Arry& a = sets.At(set, axis);
        a.InitN(ArryElemType::Double, static_cast<int>(extents.size()), extents.data());
        std::memcpy(a.Data(), values.data(), sizeof(double) * values.size());
    }
    void Handle(const char* name, int32_t set)
    {
        // The variable is declared as a plain number reference first and becomes a data set handle
        // when SetDataSet stores the set's index, also counted from zero.
        const int32_t row = CmdDeclareVariable(name, CmdValueKind::NumberRef);
        CmdSymbolTable::Global().Row(row).value.SetDataSet(set);
    }
    // TV 10, 20, 30; DV 30, 20, 10; XV 1, 2, 3; YV 10, 20, 40; data set 1 the
    // curve XV/YV (handle D1); set 2 a 3 x 2 grid z = 10 x + y over x 0, 1, 2
    // and y 0, 1 (handle D2).
    void Declare()
    {
        CmdSetArrayVariable("TV", {10, 20, 30});
        CmdSetArrayVariable("DV", {30, 20, 10});
        CmdSetArrayVariable("XV", {1, 2, 3});
        CmdSetArrayVariable("YV", {10, 20, 40});
        // Two columns of three values each: 0, 1, 2 and 3, 4, 5. LOOKUP with the indices 2 and 0
        // reads each column at its own index and gives 2 and 3.
        CmdSetArrayVariable("MX", {0, 1, 2, 3, 4, 5}, {2, 3});
        Column(0, 0, {1, 2, 3});
        Column(0, 1, {10, 20, 40});
        Column(1, 0, {0, 1, 2});
        Column(1, 1, {0, 1});
        // The y index runs fastest, so the value for x number i and y number j stands at i * 2 +
        // j; x = 2 and y = 1 give element 5, which is 21.
        Column(1, 2, {0, 1, 10, 11, 20, 21}, {3, 2});
        Handle("D1", 0);
        Handle("D2", 1);
    }

    TestDataSets sets;
    CmdContext context;
};

class CmdInterpolation : public CmdInterpolationTest, public testing::WithParamInterface<CmdCase> {};

TEST_P(CmdInterpolation, GiveTheirValue)
{
    // Runs for each case, since the fixture clears the variables after every one.
    Declare();
    CmdCheckCase(GetParam(), Run(GetParam().program));
}

// Stands for a query that has no position in the table, such as 0/0, whose result is NaN too.
const double kNaN = NAN;

// LOOKUP rounds its index, so 1.4 reads element 1 and 1.5 element 2. LOOKUPIPOL weighs the
// neighbours, 10 + 0.25 * 10 = 12.5, and takes the valid one if the other is NaN. IDXIPOL goes the
// other way: 25 lies halfway between elements 1 and 2, giving 1.5. The IPOL forms stop at the
// ends, while XPOL carries on the last slope: 40 + 2 * 20 = 80 at x = 5. IPOL2D limits -4 and 9 to
// x = 0 and y = 1, giving 1.
const CmdCase kInterpolation[] = {
    {"LookupRoundsUp", "LOOKUP(TV, 1.5)", 30, {}, {}, nullptr},
    {"LookupClampsLow", "LOOKUP(TV, -3)", 10, {}, {}, nullptr},
    {"LookupClampsHigh", "LOOKUP(TV, 99)", 30, {}, {}, nullptr},
    {"LookupArray", "LOOKUP(TV, VECTOR(0, 2, 1.4))", 0, {10, 30, 20}, {3}, nullptr},
    {"LookupRows", "LOOKUP(MX, MATRIX(2, 2, 0))", 0, {2, 3}, {2, 1}, nullptr},
    {"LookupRankMismatch", "LOOKUP(MX, VECTOR(1))", 0, {}, {}, "Ungleiche Arraygrößen"},
    {"LookupNoArray", "LOOKUP(3, 1)", 0, {}, {}, "Diese Funktion benötigt ein Array als Parameter!"},
    {"LookupIpol", "LOOKUPIPOL(VECTOR(10, 20), 0.25)", 12.5, {}, {}, nullptr},
    {"LookupIpolClamps", "LOOKUPIPOL(VECTOR(10, 20), 5)", 20, {}, {}, nullptr},
    {"LookupIpolBelow", "LOOKUPIPOL(VECTOR(10, 20), -5)", 10, {}, {}, nullptr},
    {"LookupXpolAbove", "LOOKUPXPOL(VECTOR(10, 20), 2)", 30, {}, {}, nullptr},
    {"LookupXpolBelow", "LOOKUPXPOL(VECTOR(10, 20), -1)", 0, {}, {}, nullptr},
    {"LookupIpolSkipsNaN", "LOOKUPIPOL(VECTOR(10, 0/0, 30), 0.5)", 10, {}, {}, nullptr},
    {"LookupIpolNaNBelow", "LOOKUPIPOL(VECTOR(0/0, 20, 30), 0.5)", 20, {}, {}, nullptr},
    {"IdxIpol", "IDXIPOL(TV, 25)", 1.5, {}, {}, nullptr},
    {"IdxIpolBeyond", "IDXIPOL(TV, 40)", 3, {}, {}, nullptr},
    {"IdxIpolDescending", "IDXIPOL(DV, 25)", 0.5, {}, {}, nullptr},
    {"IdxIpolArray", "IDXIPOL(TV, VECTOR(10, 15, 0/0))", 0, {0, 0.5, kNaN}, {3}, nullptr},
    {"IdxIpolMatrixTable", "IDXIPOL(MX, 1)", 0, {}, {}, "Operation nur für 1D-Arrays zulässig"},
    {"Ipol", "IPOL(XV, YV, 2.5)", 30, {}, {}, nullptr},
    {"IpolClamps", "IPOL(XV, YV, 5)", 40, {}, {}, nullptr},
    {"Xpol", "XPOL(XV, YV, 5)", 80, {}, {}, nullptr},
    {"XpolBelow", "XPOL(XV, YV, 0)", 0, {}, {}, nullptr},
    {"IpolArrayShape", "IPOL(XV, YV, MATRIX(2, 1.5, 2.5, 3, 1))", 0, {15, 40, 30, 10}, {2, 2}, nullptr},
    {"IpolDataSet", "IPOL(D1, 2.5)", 30, {}, {}, nullptr},
    {"XpolDataSet", "XPOL(D1, VECTOR(4))", 0, {60}, {1}, nullptr},
    {"IpolDataSetTooMany", "IPOL(D1, 2.5, 3)", 0, {}, {}, "Zu viele Parameter!"},
    {"Ipol2DPoint", "IPOL2D(D2, 1.5, 0.5)", 15.5, {}, {}, nullptr},
    {"Ipol2DGrid", "IPOL2D(D2, VECTOR(0, 0.5, 2), VECTOR(0, 1))", 0, {0, 1, 5, 6, 20, 21}, {3, 2}, nullptr},
    {"Ipol2DClamps", "IPOL2D(D2, -4, 9)", 1, {}, {}, nullptr},
    {"Ipol2DCurve", "IPOL2D(D1, 1, 1)", 0, {}, {}, "3D-Datensatz erwartet!"},
    {"Ipol2DMatrixQuery", "IPOL2D(D2, MX, 1)", 0, {}, {},
     "Diese Funktion kann nur mit eindimensionalen Feldern ausgeführt werden!"},
    {"Ipol2DObjectArgs", "D2.IPOL2D(1)", 0, {}, {},
     "Beim Aufruf als Objekt-Funktion kann kein weiterer Parameter verwendet werden!"},
};
INSTANTIATE_TEST_SUITE_P(Table, CmdInterpolation, testing::ValuesIn(kInterpolation), CmdCaseName);

struct JoinCase {
    const char* name;
    const char* program;
    // The number of pairs JOIN returns, which is also the length of both arrays afterwards.
    double count;
    std::vector<double> x1;
    std::vector<double> y1;
};

class CmdJoin : public CmdInterpolationTest, public testing::WithParamInterface<JoinCase> {};

// X1 1, 2, 3 with Y1 10, 20, 30; X2 2, 3.05, 7 with Y2 5, 6, 7; set 3 holds
// X2/Y2 as a curve (handle D3).
TEST_P(CmdJoin, PairsTheCommonPoints)
{
    // JOIN overwrites its first two arguments: XA ends up with the Y values of the first set and
    // YA with those of the second, for the matched points alone. The arrays are set again for each
    // case for that reason.
    const JoinCase& c = GetParam();
    CmdSetArrayVariable("XA", {1, 2, 3});
    CmdSetArrayVariable("YA", {10, 20, 30});
    CmdSetArrayVariable("XB", {2, 3.05, 7});
    CmdSetArrayVariable("YB", {5, 6, 7});
    Column(2, 0, {2, 3.05, 7});
    Column(2, 1, {5, 6, 7});
    Handle("D3", 2);
    const CmdProgramValue v = Run(c.program);
    ASSERT_EQ(v.error, "") << c.program;
    EXPECT_EQ(v.number, c.count);
    EXPECT_EQ(CmdArrayVariable("XA"), c.x1);
    EXPECT_EQ(CmdArrayVariable("YA"), c.y1);
}

// The points 3 and 3.05 differ by 0.05, which fits a tolerance of 0.1 but not 0.01. A negative
// tolerance is relative: 0.05 / 3 is about 0.017, within 0.1 and beyond 0.01. Without Y2 the
// second array receives the indices 0 and 1 of the matched points.
const JoinCase kJoins[] = {
    {"Example", "JOIN(XA, YA, XB, YB, 0.1)", 2, {20, 30}, {5, 6}},
    {"Tight", "JOIN(XA, YA, XB, YB, 0.01)", 1, {20}, {5}},
    {"WithoutY2", "JOIN(XA, YA, XB, , 0.1)", 2, {20, 30}, {0, 1}},
    {"DataSet", "JOIN(XA, YA, D3, 0.1)", 2, {20, 30}, {5, 6}},
    {"Relative", "JOIN(XA, YA, XB, YB, -0.1)", 2, {20, 30}, {5, 6}},
    {"RelativeTight", "JOIN(XA, YA, XB, YB, -0.01)", 1, {20}, {5}},
    {"NoMatch", "JOIN(XA, YA, VECTOR(9, 10), VECTOR(1, 2), 0.1)", 0, {}, {}},
    // Far beyond the table's end the nearest element stands in.
    {"FarBeyondTheEnd", "JOIN(XA, YA, VECTOR(1e9, 3), VECTOR(1, 2), 0.1)", 1, {30}, {2}},
    {"FarBelowTheStart", "JOIN(XA, YA, VECTOR(-1e9, 1), VECTOR(1, 2), 0.1)", 1, {10}, {2}},
};
INSTANTIATE_TEST_SUITE_P(Table, CmdJoin, testing::ValuesIn(kJoins),
                         [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

TEST_F(CmdInterpolationTest, JoinSortsTheFirstSetAndPutsNaNLast)
{
    CmdSetArrayVariable("XA", {3, NAN, 1});
    CmdSetArrayVariable("YA", {30, 99, 10});
    // Sorting gives 1, 3, NaN and moves the Y values along to 10, 30, 99. The huge third value
    // lies past 3 and lands on the NaN element, so 99 is paired with 9 even at tolerance 0.
    EXPECT_EQ(Run("JOIN(XA, YA, VECTOR(1, 3, 1e308), VECTOR(7, 8, 9), 0)").number, 3);
    EXPECT_EQ(CmdArrayVariable("XA"), (std::vector<double>{10, 30, 99}));
    EXPECT_EQ(CmdArrayVariable("YA"), (std::vector<double>{7, 8, 9}));
}

TEST_F(CmdInterpolationTest, JoinInObjectNotationRewritesTheDataSet)
{
    Column(0, 0, {1, 2, 3});
    Column(0, 1, {10, 20, 30});
    Column(2, 0, {2, 3.05, 7});
    Column(2, 1, {5, 6, 7});
    Handle("D1", 0);
    Handle("D3", 2);
    const CmdProgramValue v = Run("D1.JOIN(D3, 0.1)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 2);
    // The x column now holds the matched Y values of D1 and the y column those of D3, both
    // shortened from three values to two.
    EXPECT_EQ(ValuesOf(sets.At(0, 0)), (std::vector<double>{20, 30}));
    EXPECT_EQ(ValuesOf(sets.At(0, 1)), (std::vector<double>{5, 6}));
    // The rewritten set must be marked as changed, which array variables do not need.
    EXPECT_TRUE(sets.Marked(0));
    EXPECT_EQ(Run("D1.JOIN(D3, 0.1, 1)").error, "Zu viele Parameter!");
    // Values on the third axis are enough to make the set more than a curve, and JOIN refuses it.
    Column(1, 2, {1, 2});
    Handle("D2", 1);
    EXPECT_EQ(Run("D2.JOIN(D3, 0.1)").error, "2D-Datensatz erwartet!");
}

TEST_F(CmdInterpolationTest, Ipol2DObjectNotationTurnsPointsIntoAGrid)
{
    // z = x + y at the corners and centre of a square.
    Column(1, 0, {0, 2, 0, 2, 1});
    // The five columns entries are scattered points that lie on one plane, so a linear
    // interpolation has to give x + y at every grid node, whatever grid is chosen.
    Column(1, 1, {0, 0, 2, 2, 1});
    Column(1, 2, {0, 2, 2, 4, 2});
    Handle("D2", 1);
    const CmdProgramValue v = Run("D2.IPOL2D()");
    ASSERT_EQ(v.error, "");
    EXPECT_TRUE(sets.Marked(1));
    const Arry& z = sets.At(1, 2);
    // The z column changes from a list to a matrix, while the x and y columns become the grid's
    // axes.
    ASSERT_EQ(z.Rank(), 2);
    const std::vector<double> x = ValuesOf(sets.At(1, 0));
    const std::vector<double> y = ValuesOf(sets.At(1, 1));
    const std::vector<double> values = ValuesOf(z);
    // Stops the test here if the sizes do not fit, since the loops below index by i * y.size() +
    // j.
    ASSERT_EQ(values.size(), x.size() * y.size());
    for (size_t i = 0; i < x.size(); ++i) {
        for (size_t j = 0; j < y.size(); ++j)
            EXPECT_NEAR(values[i * y.size() + j], x[i] + y[j], 1e-12);
    }
}

TEST_F(CmdInterpolationTest, IpolMatchesADirectInterpolationOnRandomQueries)
{
    std::vector<double> x(200), y(200), q(500);
    for (size_t i = 0; i < x.size(); ++i) {
        // The sine moves a point by at most 0.1 while the spacing is 0.5, so neighbours stay at
        // least 0.3 apart and the table keeps rising, as the interpolation needs.
        x[i] = static_cast<double>(i) * 0.5 + std::sin(static_cast<double>(i)) * 0.1;
        y[i] = std::cos(static_cast<double>(i) * 0.3);
    }
    for (size_t k = 0; k < q.size(); ++k)
        q[k] = -5 + static_cast<double>(k) * 0.23;
    CmdSetArrayVariable("XV", x);
    CmdSetArrayVariable("YV", y);
    CmdSetArrayVariable("QV", q);
    const std::vector<double> got = Run("IPOL(XV, YV, QV)").values;
    ASSERT_EQ(got.size(), q.size());
    for (size_t k = 0; k < q.size(); ++k) {
        double expected;
        if (q[k] <= x.front()) {
            expected = y.front();
        } else if (q[k] >= x.back()) {
            expected = y.back();
        } else {
            // upper_bound finds the first x above the query, so the one before it starts the
            // interval. The end cases are handled above, which keeps both j and j + 1 inside the
            // table.
            const size_t j = static_cast<size_t>(std::upper_bound(x.begin(), x.end(), q[k]) - x.begin()) - 1;
            const double u = (q[k] - x[j]) / (x[j + 1] - x[j]);
            expected = (1 - u) * y[j] + u * y[j + 1];
        }
        EXPECT_NEAR(got[k], expected, 1e-12) << q[k];
    }
    // The same to the bit as the engine's two passes, NaN queries and
    // non-finite table values included.
    q.push_back(NAN);
    // An infinite first value and a NaN in the middle reach the clamped end, the extrapolation
    // below the start and the intervals on both sides of element 77.
    y[0] = INFINITY;
    y[77] = NAN;
    CmdSetArrayVariable("YV", y);
    CmdSetArrayVariable("QV", q);
    const char* const pairs[][2] = {{"IPOL(XV, YV, QV)", "LOOKUPIPOL(YV, IDXIPOL(XV, QV))"},
                                    {"XPOL(XV, YV, QV)", "LOOKUPXPOL(YV, IDXIPOL(XV, QV))"}};
    for (const auto& pair : pairs) {
        const std::vector<double> direct = Run(pair[0]).values;
        const std::vector<double> engine = Run(pair[1]).values;
        ASSERT_EQ(direct.size(), engine.size()) << pair[0];
        for (size_t k = 0; k < direct.size(); ++k) {
            // NaN is not equal to itself, so it needs its own check; all other results, infinities
            // included, must match exactly and without a tolerance.
            if (std::isnan(engine[k]))
                EXPECT_TRUE(std::isnan(direct[k])) << pair[0] << " " << k;
            else
                EXPECT_EQ(direct[k], engine[k]) << pair[0] << " " << k;
        }
    }
}

TEST_F(CmdInterpolationTest, HugeGridReadIsRefusedBeforeAllocating)
{
    Declare();
    // A million positions on each axis are small as input; the grid they span would take 8 * 10^12
    // bytes as doubles.
    const std::vector<double> positions(1000000, 0.5);
    CmdSetArrayVariable("XQ", positions);
    CmdSetArrayVariable("YQ", positions);
    // 10^12 values: the engine refuses the size before it allocates.
    EXPECT_EQ(Run("IPOL2D(D2, XQ, YQ)").error, "Unzulässige Arraygröße");
}

}  // namespace

}  // namespace ORV_UNITY_ID
