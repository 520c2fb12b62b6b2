// MAP: the forward and inverse forms, reference pairs, stored coefficients,
// every target form, and the refusal of a short mapping vector or an odd
// interleaved array before anything is read or written.
#include "script/CmdBuiltins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CmdCaseTable.h"

namespace ORV_UNITY_ID {

namespace {

// Program variables live in the global symbol table rather than in the fixture, so the destructor
// clears them. Without that, an array that one test's MAP rewrote would still be there for the
// next.
class CmdMappingTest : public testing::Test {
protected:
    // The context gets the address of sets, so MAP on a data set changes the very arrays that
    // Declare fills.
    CmdMappingTest() : sets(1) { context.SetDataSets(&sets); }
    ~CmdMappingTest() override { CmdClearAll(); }

    CmdProgramValue Run(const char* program) { return CmdEvalProgram(program, &context); }
    // PF: forward, translation 10, 20; PZ: flags 0; PB: the inverse form of PF; PS:
    // forward with scales 2, 2; PR: flags 4 with one pair 100, 200, 3, 4;
    // PC: as PR with flags 6; JV the point 11, 22; XV, YV and the interleaved IV hold points.
    void Declare()
    {
        // Element 1 of a mapping vector holds the flags, 2 and 3 the translation, 4 and 5 the
        // scales, 6 the angle in radians. Element 7, where present, is the number of reference
        // pairs, and each pair then takes four elements: target x, target y, source x, source y.
        CmdSetArrayVariable("PF", {0, 4, 10, 20, 1, 1, 0});
        CmdSetArrayVariable("PZ", {0, 0, 10, 20, 1, 1, 0});
        CmdSetArrayVariable("PB", {0, 1, 10, 20, 1, 1, 0});
        CmdSetArrayVariable("JV", {11, 22});
        CmdSetArrayVariable("PS", {0, 4, 0, 0, 2, 2, 0});
        // The pair sends source (3, 4) to target (100, 200), which makes the translation 100 - 3 =
        // 97 and 200 - 4 = 196. The zero scales are not used as divisors, because the pair
        // supplies the transform.
        CmdSetArrayVariable("PR", {0, 4, 0, 0, 0, 0, 0, 1, 100, 200, 3, 4});
        CmdSetArrayVariable("PC", {0, 6, 0, 0, 0, 0, 0, 1, 100, 200, 3, 4});
        CmdSetArrayVariable("XV", {1, 3});
        CmdSetArrayVariable("YV", {2, 4});
        CmdSetArrayVariable("IV", {1, 2, 3, 4});
        // Three elements serve two refusals: the shape differs from XV, and an interleaved array
        // needs an even length.
        CmdSetArrayVariable("OV", {1, 2, 3});
        CmdDeclareVariable("XN", CmdValueKind::NumberRef);
        CmdDeclareVariable("YN", CmdValueKind::NumberRef);
        const int32_t row = CmdDeclareVariable("D1", CmdValueKind::NumberRef);
        // The index here counts from 0, while programs count from 1: this is the set whose columns
        // they call X1 and Y1.
        CmdSymbolTable::Global().Row(row).value.SetDataSet(0);
        // The set gets the same points as XV and YV, (1, 2) and (3, 4), so the data set cases
        // expect the same results as the array cases.
        for (int axis = 0; axis < 2; ++axis) {
            Arry& a = sets.At(0, axis);
            a.Init1D(ArryElemType::Double, 2);
            const double v[2] = {axis == 0 ? 1.0 : 2.0, axis == 0 ? 3.0 : 4.0};
            std::memcpy(a.Data(), v, sizeof v);
        }
    }

    TestDataSets sets;
    CmdContext context;
};

class CmdMapping : public CmdMappingTest, public testing::WithParamInterface<CmdCase> {};

// Declare runs afresh for each case, since MAP writes into its coordinates and sometimes into the
// mapping vector too.
TEST_P(CmdMapping, GiveTheirValue)
{
    Declare();
    CmdCheckCase(GetParam(), Run(GetParam().program));
}

const char kBadIndex[] = "Ungültiger Array-Index";

// Each row gives name, program, expected number, expected array elements, array shape and error
// text. MAP itself returns the number of points mapped, so rows that check coordinates name the
// array after a comma. With flags 6, MAP(PC) stores a matrix 1, 0, 0, 1 in elements 2 to 5 and the
// shift 97, 196 in 6 and 7, overwriting the pair count, and the flags become 15. That needs eight
// elements, so the seven of ShortForStore are refused.
const CmdCase kMapping[] = {
    {"ForwardArrays", "MAP(XV, YV, PF), XV", 0, {11, 13}, {2}, nullptr},
    {"ForwardArraysY", "MAP(XV, YV, PF), YV", 0, {22, 24}, {2}, nullptr},
    {"ForwardCount", "MAP(XV, YV, PF)", 2, {}, {}, nullptr},
    {"FlagsZeroMapNothing", "MAP(XV, YV, PZ)", 0, {}, {}, nullptr},
    {"FlagsZeroLeaveX", "MAP(XV, YV, PZ), XV", 0, {1, 3}, {2}, nullptr},
    {"Inverse", "MAP(VECTOR(11), VECTOR(22), PB)", 1, {}, {}, nullptr},
    {"InverseValues", "MAP(JV, PB), JV", 0, {1, 2}, {2}, nullptr},
    {"ScalesHalve", "MAP(IV, PS), IV", 0, {0.5, 1, 1.5, 2}, {4}, nullptr},
    {"Interleaved", "MAP(IV, PF), IV", 0, {11, 22, 13, 24}, {4}, nullptr},
    {"InterleavedCount", "MAP(IV, PF)", 2, {}, {}, nullptr},
    {"OddInterleaved", "MAP(OV, PF)", 0, {}, {}, kBadIndex},
    {"DataSet", "MAP(D1, PF)", 2, {}, {}, nullptr},
    {"DataSetNumber", "MAP(1, PF), X1", 0, {11, 13}, {2}, nullptr},
    {"DataSetObject", "D1.MAP(PF), Y1", 0, {22, 24}, {2}, nullptr},
    {"ReferencePair", "MAP(XV, YV, PR), XV", 0, {98, 100}, {2}, nullptr},
    {"ReferencePairSetsBit", "MAP(PR), PR[1]", 5, {}, {}, nullptr},
    {"ReferenceOnlyPrepare", "MAP(PR)", 0, {}, {}, nullptr},
    {"StoreCoefficients", "MAP(PC), PC[1]", 15, {}, {}, nullptr},
    {"StoreCoefficientsResult", "MAP(PC)", 1, {}, {}, nullptr},
    {"StoredCoefficients", "MAP(PC), PC", 0, {0, 15, 1, 0, 0, 1, 97, 196, 100, 200, 3, 4}, {12}, nullptr},
    {"StoredCoefficientsUsed", "MAP(PC), MAP(VECTOR(4), VECTOR(4), PC)", 1, {}, {}, nullptr},
    {"ShapesDiffer", "MAP(XV, OV, PF)", 0, {}, {}, "Arrayformen müssen übereinstimmen!"},
    {"ArrayWithNumber", "MAP(XV, 3, PF)", 0, {}, {}, "Arrayformen müssen übereinstimmen!"},
    {"StringCoordinate", "MAP(\"a\", 3, PF)", 0, {}, {}, "Ungeeigneter Parameter-Typ"},
    {"ShortVector", "MAP(XV, YV, VECTOR(0, 4, 1))", 0, {}, {}, kBadIndex},
    {"ShortForStore", "MAP(VECTOR(0, 2, 1, 1, 1, 1, 0))", 0, {}, {}, kBadIndex},
    {"ShortForPairs", "MAP(XV, YV, VECTOR(0, 4, 0, 0, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8))", 0, {}, {}, kBadIndex},
    {"OneElementVector", "MAP(VECTOR(4))", 0, {}, {}, kBadIndex},
    {"MatrixVector", "MAP(MATRIX(2, 1, 2, 3, 4))", 0, {}, {},
     "Diese Funktion benötigt ein eindimensionales Array als Parameter!"},
    {"Collinear", "MAP(VECTOR(0, 4, 0, 0, 0, 0, 0, 3, 1, 1, 0, 0, 2, 2, 1, 1, 3, 3, 2, 2))", 0, {}, {},
     "Division durch 0: neue Punkte angeben!"},
};
INSTANTIATE_TEST_SUITE_P(Table, CmdMapping, testing::ValuesIn(kMapping), CmdCaseName);

// Single numbers are mapped as one point and written back to where they came from, be it a
// variable or an array element.
TEST_F(CmdMappingTest, NumberVariablesAndElementsReceiveTheMappedPoint)
{
    Declare();
    // The lookup gives the table rows of XN and YN, which the loop below needs to reach their
    // cells.
    const int32_t xr = CmdSymbolLookup("XN", CmdSymbolTable::Global().Sections().uis,
                                       CmdSymbolTable::Global().Sections().uie);
    const int32_t yr = CmdSymbolLookup("YN", CmdSymbolTable::Global().Sections().uis,
                                       CmdSymbolTable::Global().Sections().uie);
    // Each cell is turned into a number variable before its address is used. XN becomes 1 and YN
    // 2, so the translation 10, 20 must leave 11 and 22.
    for (const int32_t r : {xr, yr}) {
        CmdValue cell;
        CmdLoadVariable(cell, r, nullptr, 0);
        CmdMakeNumberVar(cell);
        *cell.NumberAddress() = r == xr ? 1 : 2;
    }
    const CmdProgramValue v = Run("MAP(XN, YN, PF)");
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.number, 1);
    EXPECT_EQ(Run("XN").number, 11);
    EXPECT_EQ(Run("YN").number, 22);
    // The point is (XV[1], YV[0]) = (3, 2), which maps to (13, 22). The neighbours XV[0] and YV[1]
    // must keep 1 and 4.
    ASSERT_EQ(Run("MAP(XV[1], YV[0], PF)").error, "");
    EXPECT_EQ(CmdArrayVariable("XV"), (std::vector<double>{1, 13}));
    EXPECT_EQ(CmdArrayVariable("YV"), (std::vector<double>{22, 4}));
}

// The first point is the pair's own source and must land exactly on its target. The second lies
// one unit further in x and arrives one unit further, which shows that a single pair gives a plain
// shift without scaling or rotation.
TEST_F(CmdMappingTest, ReferencePairMapsItsSourceOntoItsTarget)
{
    Declare();
    CmdSetArrayVariable("QV", {3, 4, 4, 4});
    ASSERT_EQ(Run("MAP(QV, PR)").error, "");
    EXPECT_EQ(CmdArrayVariable("QV"), (std::vector<double>{100, 200, 101, 200}));
    // MAP also writes to the mapping vector: once the pair is worked out, flag bit 1 joins the 4.
    EXPECT_EQ(CmdArrayVariable("PR")[1], 5);
}

TEST_F(CmdMappingTest, RefusalsLeaveTheVectorAndEveryCoordinateUnchanged)
{
    Declare();
    // Three pairs need 8 + 3 * 4 = 20 elements, but the vector has 16. The refusal must come
    // before the flags or XV are touched.
    const std::vector<double> shortPairs = {0, 4, 0, 0, 0, 0, 0, 3, 1, 2, 3, 4, 5, 6, 7, 8};
    CmdSetArrayVariable("PQ", shortPairs);
    EXPECT_EQ(Run("MAP(XV, YV, PQ)").error, kBadIndex);
    EXPECT_EQ(CmdArrayVariable("PQ"), shortPairs);
    EXPECT_EQ(CmdArrayVariable("XV"), (std::vector<double>{1, 3}));
    CmdSetArrayVariable("OD", {1, 2, 3, 4, 5});
    EXPECT_EQ(Run("MAP(OD, PF)").error, kBadIndex);
    EXPECT_EQ(CmdArrayVariable("OD"), (std::vector<double>{1, 2, 3, 4, 5}));
    // The three sources (0, 0), (1, 1) and (2, 2) lie on one line, so they do not determine a
    // transform. The vector has its full 20 elements, so this is found in the calculation and not
    // by the length check, and still nothing may be written.
    const std::vector<double> collinear = {0, 4, 0, 0, 0, 0, 0, 3, 1, 1, 0, 0, 2, 2, 1, 1, 3, 3, 2, 2};
    CmdSetArrayVariable("PL", collinear);
    EXPECT_EQ(Run("MAP(XV, YV, PL)").error, "Division durch 0: neue Punkte angeben!");
    EXPECT_EQ(CmdArrayVariable("PL"), collinear);
    EXPECT_EQ(CmdArrayVariable("XV"), (std::vector<double>{1, 3}));
}

// The forward form maps source (x, y) to the rotation by the angle of
// (x / sx, y / sy), shifted by (x0, y0).
void Forward(const double* q, double x, double y, double& X, double& Y)
{
    // q holds x0, y0, sx, sy and the angle. With {10, 20, 2, 2, 0} the point (4, 6) gives X = 4 /
    // 2 + 10 = 12 and Y = 6 / 2 + 20 = 23.
    const double c = std::cos(q[4]), s = std::sin(q[4]);
    X = c * x / q[2] - s * y / q[3] + q[0];
    Y = s * x / q[2] + c * y / q[3] + q[1];
}

// Three pairs give six equations, enough for translation, scales and angle. A mirror shows up as a
// negative y scale, while the x scale is drawn positive, so the expected solution is unique.
TEST_F(CmdMappingTest, ThreePairsRecoverRandomTransformsMirrorsIncluded)
{
    // The fixed seed repeats the same trials on each run, so the trial number in a failure message
    // is enough to find the case again.
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> u(-100, 100);
    // Scales are divisors in Forward and so stay well away from 0.
    std::uniform_real_distribution<double> scale(0.2, 5);
    std::uniform_real_distribution<double> angle(0.05, 6.2);
    for (int trial = 0; trial < 200; ++trial) {
        // x0, y0, sx, sy, angle; every other trial mirrors y.
        const double q[5] = {u(rng), u(rng), scale(rng), (trial % 2 ? -1 : 1) * scale(rng), angle(rng)};
        std::vector<double> p = {0, 4, 0, 0, 0, 0, 0, 3};
        for (int i = 0; i < 3; ++i) {
            const double x = u(rng), y = u(rng);
            double X, Y;
            Forward(q, x, y, X, Y);
            // The target goes in before the source, the order MAP expects.
            p.insert(p.end(), {X, Y, x, y});
        }
        CmdSetArrayVariable("PT", p);
        const double sx = u(rng), sy = u(rng);
        CmdSetArrayVariable("QV", {sx, sy});
        const CmdProgramValue v = Run("MAP(QV, PT)");
        ASSERT_EQ(v.error, "") << trial;
        const std::vector<double> got = CmdArrayVariable("PT");
        const std::vector<double> mapped = CmdArrayVariable("QV");
        double X, Y;
        // The expected point comes straight from q, for a point that was not among the pairs.
        Forward(q, sx, sy, X, Y);
        EXPECT_NEAR(got[4], q[2], 1e-9 * q[2]) << trial;
        EXPECT_NEAR(got[5], q[3], 1e-9 * std::fabs(q[3])) << trial;
        // Angles a full turn apart are equal: -0.1 and 2 * pi - 0.1 leave a remainder near 0.
        EXPECT_NEAR(std::remainder(got[6] - q[4], 2 * M_PI), 0, 1e-9) << trial;
        // The 1 + keeps the tolerance from shrinking to nothing when the coordinate is near 0.
        EXPECT_NEAR(mapped[0], X, 1e-9 * (1 + std::fabs(X))) << trial;
        EXPECT_NEAR(mapped[1], Y, 1e-9 * (1 + std::fabs(Y))) << trial;
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
