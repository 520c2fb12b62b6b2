/*
 * Checks the builders of 16-bit lookup tables and the GradationTable that caches their result.
 * Formula and Levelled restate the gradation independently: an input x in 0..1 becomes a y up to
 * 65535, which then passes through the black and white levels. The parameterised test compares
 * whole tables with this pair, and the following tests pin single entries, free curves, offset and
 * gain tables, composition and slopes. The last three drive GradationTable through Update, writing
 * marks into its data to tell a kept table from a rebuilt one.
 */
#include "calib/TransferTables.h"

#include "base/Arry.h"
#include "calib/GradationTable.h"
#include "image/ImageViewParams.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

void SetGradation(ImageViewParams& p, uint16_t type, double gamma, uint32_t black = 0, uint32_t white = 65535,
                  uint16_t edge = 100)
{
    p.gradationType = type;
    p.gamma = gamma;
    p.black = black;
    p.white = white;
    p.edgeCompression = edge;
}

// The gradation formulas written out: y of an input x in 0..1.
double Formula(uint16_t type, double gamma, double x)
{
    // Gamma 1 must leave here, because k would be 0 below and both type 2 formulas would divide 0
    // by 0.
    if (gamma == 1.0 || (type != 0 && type != 2))
        return x * 65535.0;
    if (type == 0)
        return std::pow(x, 1.0 / gamma) * 65535.0;
    // Type 2 uses asinh above gamma 1, which lifts the darks, and sinh below it, which lowers
    // them. Dividing by the function's value at k makes x = 1 give 65535 in both.
    if (gamma > 1.0) {
        const double k = (gamma - 1.0) * 20.0;
        return std::log(k * x + std::sqrt(k * x * k * x + 1.0)) / std::log(k + std::sqrt(k * k + 1.0)) * 65535.0;
    }
    const double k = (std::sqrt(1.0 / gamma) - 1.0) * 10.0;
    return std::sinh(k * x) / std::sinh(k) * 65535.0;
}

// Levels and edge compression on the formula's output.
uint16_t Levelled(double y, double black, double white, double edge)
{
    // c is the slope left outside the levels, and d is the rest of the range, spread between black
    // and white. With edge 100, c is 0.01 and d is 64879.65. An input of 65535 still ends at c *
    // 65535 + d = 65535. If black equals white, the middle branch is never reached, so nothing
    // divides by zero.
    const double c = 1.0 / edge, d = (1.0 - c) * 65535.0;
    double out;
    if (y <= black)
        out = c * y;
    else if (y < white)
        out = c * y + d / (white - black) * (y - black);
    else
        out = c * y + d;
    return uint16_t(std::min(65535.0, out));
}

struct GradCase {
    uint16_t type;
    double gamma;
    uint32_t black, white;
    uint16_t edge;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of GradCase.
void PrintTo(const GradCase& c, std::ostream* os)
{
    *os << "type" << c.type << " gamma" << c.gamma << " black" << c.black << " white" << c.white << " edge"
        << c.edge;
}

class GradationFormula : public testing::TestWithParam<GradCase> {};

TEST_P(GradationFormula, EntriesFollowTheFormulaAndLevels)
{
    const GradCase& c = GetParam();
    ImageViewParams p;
    SetGradation(p, c.type, c.gamma, c.black, c.white, c.edge);
    std::vector<uint16_t> t(65536);
    // The third argument is the input step: entry i stands for x = i / 65535, so the last entry is
    // exactly the top of the range.
    BuildGradationTable(t.data(), 65536, 1.0 / 65535, p);
    for (uint32_t i : {0u, 1u, 100u, 8192u, 16384u, 30000u, 32768u, 49152u, 60000u, 65534u, 65535u}) {
        const double y = Formula(c.type, c.gamma, i / 65535.0);
        // The test's asinh by logarithms may round one step apart.
        EXPECT_NEAR(t[i], Levelled(y, c.black, c.white, c.edge), 1) << "entry " << i;
    }
    // Monotonic for every formula.
    for (uint32_t i = 1; i < 65536; ++i)
        ASSERT_LE(t[i - 1], t[i]) << i;
    EXPECT_EQ(t[0], 0);
}

// Columns are type, gamma, black, white and edge compression. Type 2 has gammas on both sides of 1
// to reach both its formulas; type 1 leaves the curve straight, so its row tests the levels alone.
const GradCase kGrad[] = {
    {0, 2.0, 0, 65535, 100},      {0, 0.5, 0, 65535, 100},      {2, 1.5, 0, 65535, 100},
    {2, 3.0, 0, 65535, 100},      {2, 0.25, 0, 65535, 100},     {2, 0.8, 0, 65535, 100},
    {1, 1.0, 16384, 49152, 100},  {0, 2.0, 10000, 50000, 10},   {2, 2.0, 5000, 40000, 1000},
    {2, 0.5, 20000, 30000, 3},
};
INSTANTIATE_TEST_SUITE_P(Table, GradationFormula, testing::ValuesIn(kGrad), PrintedCaseName());

TEST(GradationTables, KnownEntries)
{
    ImageViewParams p;
    std::vector<uint16_t> t(65536);
    SetGradation(p, 0, 2.0);
    BuildGradationTable(t.data(), 65536, 1.0 / 65535, p);
    // sqrt(16384 / 65535) * 65535 is about 32767.75; entries are truncated, not rounded.
    EXPECT_EQ(t[16384], 32767);

    // Levels on a linear gradation: the ends keep 1 % of the curve.
    SetGradation(p, 1, 1.0, 16384, 49152, 100);
    BuildGradationTable(t.data(), 65536, 1.0 / 65535, p);
    // The curve is the identity here. Entry 8192 lies below black: 81.92. Entry 32768 is halfway
    // between the levels: 327.68 + 64879.65 / 2 = 32767.5. Entry 49152 is at white and gets the
    // full share: 491.52 + 64879.65 = 65371.17.
    EXPECT_EQ(t[8192], 81);
    EXPECT_EQ(t[16384], 163);
    EXPECT_EQ(t[32768], 32767);
    EXPECT_EQ(t[49152], 65371);
    EXPECT_EQ(t[65535], 65535);

    GradationCurve curve;
    SetGradation(p, 2, 1.5);
    curve.Init(p);
    EXPECT_EQ(curve.kind, 2);
    // (1.5 - 1) * 20 = 10. Gamma 0.25 below reaches the same k by (sqrt(4) - 1) * 10, so the two
    // curves differ just in kind and scale.
    EXPECT_DOUBLE_EQ(curve.k, 10.0);
    EXPECT_DOUBLE_EQ(curve.scale, 65535.0 / std::asinh(10.0));
    SetGradation(p, 2, 0.25);
    curve.Init(p);
    EXPECT_EQ(curve.kind, -1);
    EXPECT_DOUBLE_EQ(curve.k, 10.0);
    EXPECT_DOUBLE_EQ(curve.scale, 65535.0 / std::sinh(10.0));
    for (double g : {0.25, 0.7, 1.5, 4.0}) {
        SetGradation(p, 2, g);
        curve.Init(p);
        EXPECT_DOUBLE_EQ(curve.Eval(0.0), 0.0);
        EXPECT_NEAR(curve.Eval(1.0), 65535.0, 1e-9);
    }
}

TEST(GradationTables, EdgeCompressionOneIgnoresLevels)
{
    ImageViewParams bare, levelled;
    SetGradation(bare, 0, 2.2);
    // Compression 1 makes c = 1 and d = 0, so y passes unchanged wherever black and white lie.
    SetGradation(levelled, 0, 2.2, 20000, 30000, 1);
    std::vector<uint16_t> a(65536), b(65536);
    BuildGradationTable(a.data(), 65536, 1.0 / 65535, bare);
    BuildGradationTable(b.data(), 65536, 1.0 / 65535, levelled);
    for (uint32_t i = 0; i < 65536; i += 97)
        EXPECT_EQ(b[i], uint16_t(std::min(65535.0, Formula(0, 2.2, i / 65535.0)))) << i;
    // The full levels with compression 100 give the bare curve too (up to
    // the rounding of c y + s y).
    for (uint32_t i = 0; i < 65536; i += 97)
        EXPECT_NEAR(a[i], b[i], 1) << i;
}

// Both lists must have the same length, since the loop runs over xs and writes into both arrays.
void SetCurve(ImageViewParams& p, std::vector<double> xs, std::vector<double> ys)
{
    Arry x, y;
    x.Init1D(ArryElemType::Double, uint32_t(xs.size()));
    y.Init1D(ArryElemType::Double, uint32_t(ys.size()));
    for (size_t i = 0; i < xs.size(); ++i) {
        reinterpret_cast<double*>(x.Data())[i] = xs[i];
        reinterpret_cast<double*>(y.Data())[i] = ys[i];
    }
    p.SetCurve(&x, &y);
}

TEST(GradationTables, FreeCurve)
{
    ImageViewParams p;
    std::vector<uint16_t> t(65536);
    // A single point gives a constant: 0.25 * 65535 = 16383.75, truncated.
    SetCurve(p, {0.5}, {0.25});
    BuildCurveTable(t.data(), 16, p.curve);
    for (uint32_t i = 0; i < 65536; i += 1111)
        EXPECT_EQ(t[i], 16383) << i;

    // Unsorted points, flat beyond the ends, linear between neighbours.
    SetCurve(p, {0.75, 0.25, 0.5}, {1.0, 0.0, 0.5});
    BuildCurveTable(t.data(), 16, p.curve);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[16383], 0);
    EXPECT_EQ(t[65535], 65535);
    EXPECT_EQ(t[60000], 65535);
    for (uint32_t i : {20000u, 32767u, 40000u, 45000u}) {
        const double x = i / 65535.0;
        // Both segments lie on the line y = 2x - 0.5. Entry 20000 gives 2 * 20000 - 32767.5 =
        // 7232.5, a half step, which the tolerance of 1 allows for.
        const double y = x < 0.5 ? (x - 0.25) * 2 : 0.5 + (x - 0.5) * 2;
        EXPECT_NEAR(t[i], std::max(0.0, y) * 65535.0, 1.0) << i;
    }
    std::vector<uint16_t> t8(256);
    BuildCurveTable(t8.data(), 8, p.curve);
    EXPECT_EQ(t8[0], 0);
    EXPECT_EQ(t8[255], 65535);
}

TEST(GradationTables, LevelTable)
{
    std::vector<uint16_t> t(65536);
    BuildLevelTable(t.data(), 16, -256, 2.0);
    for (uint32_t i = 0; i <= 256; ++i)
        ASSERT_EQ(t[i], 0) << i;
    // Entries are (i + offset) * gain, clamped to 0..65535: (257 - 256) * 2 = 2, and (33024 - 256)
    // * 2 = 65536 is the first to hit the upper limit.
    EXPECT_EQ(t[257], 2);
    EXPECT_EQ(t[33023], 65534);
    for (uint32_t i = 33024; i < 65536; ++i)
        ASSERT_EQ(t[i], 65535) << i;
    BuildLevelTable(t.data(), 16, 1000, 0.0);
    EXPECT_EQ(t[65535], 0);
    std::vector<uint16_t> t8(256);
    BuildLevelTable(t8.data(), 8, 512, 1.5);
    EXPECT_EQ(t8[0], 3);  // (0 + 512 >> 8) x 1.5
    // The offset counts in 16-bit units even for an 8-bit table: 512 is two levels, so (10 + 2) *
    // 1.5 = 18. The result stays on the 8-bit scale.
    EXPECT_EQ(t8[10], 18);
}

TEST(GradationTables, ComposeEqualsApplyingBoth)
{
    std::mt19937 rng(7);
    std::vector<uint16_t> outer(65536), inner(65536), composed;
    for (auto& v : outer)
        v = uint16_t(rng());
    BuildLevelTable(inner.data(), 16, -3000, 1.7);
    // ComposeTables overwrites its second table with the result, so it works on a copy and inner
    // stays available for the comparison.
    composed = inner;
    ComposeTables(outer.data(), 16, composed.data(), 16);
    for (uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(composed[i], outer[inner[i]]) << i;
    std::vector<uint16_t> outer8(256);
    for (auto& v : outer8)
        v = uint16_t(rng());
    composed = inner;
    ComposeTables(outer8.data(), 8, composed.data(), 16);
    // An outer table of 256 entries is indexed by the high byte of the inner value.
    for (uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(composed[i], outer8[inner[i] >> 8]) << i;
}

TEST(GradationTables, SlopeTable)
{
    ImageViewParams p;
    uint16_t t[256];
    SetGradation(p, 1, 1.0);
    BuildSlopeTable(t, 8, p, 0, 1.0);
    EXPECT_EQ(t[0], 65535); // level x gain = 0
    // The slope is output over input level, divided by 256; on a straight line that is 65535 /
    // 256, just under 256.
    for (int i = 1; i < 256; ++i)
        EXPECT_NEAR(t[i], 256, 1) << i;
    // A gradation lifting the darks has a steeper slope there.
    SetGradation(p, 2, 3.0);
    // -2560 is ten 8-bit levels, so entries 0 to 10 have an input of zero or less. They take the
    // maximum, as there is nothing to divide by.
    BuildSlopeTable(t, 8, p, -2560, 1.0);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(t[i], 65535) << i;
    for (int i : {11, 20, 100, 255}) {
        const double m = (i - 10) / 255.0;
        EXPECT_EQ(t[i], uint16_t(std::min(65535.0, std::max(1.0, Formula(2, 3.0, m) / m / 256.0)))) << i;
    }
    // Entry 11 comes to about 2327 and entry 255 to about 264.
    EXPECT_GT(t[11], t[255]);
}

TEST(GradationTable, LinearParametersHaveNoTable)
{
    ImageViewParams p;
    GradationTable g;
    for (uint16_t type : {0, 2}) {
        SetGradation(p, type, 1.0);
        EXPECT_FALSE(g.Update(&p));
        EXPECT_FALSE(g.HasTable());
    }
    EXPECT_FALSE(g.Update(nullptr));
    SetGradation(p, 0, 2.0);
    EXPECT_TRUE(g.Update(&p));
    EXPECT_EQ(g.Size(), 65536u);
    // Going back to gamma 1 must drop the table built just before, and the key then holds type 1
    // although type 0 was asked for.
    SetGradation(p, 0, 1.0);
    EXPECT_FALSE(g.Update(&p));
    EXPECT_FALSE(g.HasTable());
    EXPECT_EQ(g.gamma, 1.0);
    EXPECT_EQ(g.type, 1);
}

TEST(GradationTable, RebuiltOnlyWhenItsParametersChange)
{
    ImageViewParams p;
    SetGradation(p, 2, 2.0, 1000, 60000, 50);
    GradationTable g;
    ASSERT_TRUE(g.Update(&p));
    const uint16_t built = g.Data()[30000];
    // A mark in the table survives an update with the same key and with
    // changes outside it...
    g.Data()[30000] = 12345;
    p.saturation = 40;
    p.offset = 300;
    ASSERT_TRUE(g.Update(&p));
    EXPECT_EQ(g.Data()[30000], 12345);
    // ...and every key field forces a rebuild.
    struct Change {
        void (*apply)(ImageViewParams&);
        void (*undo)(ImageViewParams&);
    };
    // The gamma step of 1e-7 shows that even a tiny difference counts as a change.
    const Change changes[] = {
        {[](ImageViewParams& q) { q.gamma = 2.0000001; }, [](ImageViewParams& q) { q.gamma = 2.0; }},
        {[](ImageViewParams& q) { q.black = 1001; }, [](ImageViewParams& q) { q.black = 1000; }},
        {[](ImageViewParams& q) { q.white = 59999; }, [](ImageViewParams& q) { q.white = 60000; }},
        {[](ImageViewParams& q) { q.edgeCompression = 51; }, [](ImageViewParams& q) { q.edgeCompression = 50; }},
        {[](ImageViewParams& q) { q.gradationType = 0; }, [](ImageViewParams& q) { q.gradationType = 2; }},
    };
    for (const Change& c : changes) {
        c.apply(p);
        ASSERT_TRUE(g.Update(&p));
        c.undo(p);
        // The mark goes into the table built for the changed value. If the key ignored this field,
        // the next Update would keep the table and 12345 would still be there.
        g.Data()[30000] = 12345;
        ASSERT_TRUE(g.Update(&p));
        EXPECT_EQ(g.Data()[30000], built);
    }
    EXPECT_EQ(g.black, 1000);
    EXPECT_EQ(g.white, 60000);
    EXPECT_EQ(g.edge, 50);
    EXPECT_EQ(g.type, 2);
}

TEST(GradationTable, FreeCurveIsRebuiltEveryCallAndThenGivesWayToTheFormula)
{
    ImageViewParams p;
    SetGradation(p, 0, 2.0);
    SetCurve(p, {0.5}, {0.25});
    GradationTable g;
    // While a curve is set it wins over the type 0 formula, so the entry is the curve's constant.
    ASSERT_TRUE(g.Update(&p));
    EXPECT_EQ(g.Data()[100], 16383);
    EXPECT_EQ(g.black, 0);
    EXPECT_EQ(g.white, 0);
    g.Data()[100] = 1;
    ASSERT_TRUE(g.Update(&p));
    EXPECT_EQ(g.Data()[100], 16383);
    // Formula parameters equal to the key a curve leaves still build the
    // formula's table.
    p.DropCurveType();
    SetGradation(p, 1, 1.0, 0, 0, 0);
    ASSERT_TRUE(g.Update(&p));
    EXPECT_NE(g.Data()[100], 16383);

    GradationTable g8;
    SetGradation(p, 0, 2.0);
    ASSERT_TRUE(g8.Update8(&p));
    ASSERT_EQ(g8.Size(), 256u);
    // The 8-bit table takes x = i / 255 but still holds 16-bit results: sqrt(64 / 255) * 65535
    // truncates to 32831.
    EXPECT_EQ(g8.Data()[64], uint16_t(std::sqrt(64 / 255.0) * 65535.0));
}

} // namespace

}  // namespace ORV_UNITY_ID
