// The algebra of matcher transforms: evaluation of every order against the
// written polynomials, the inverse of the linear part (also singular), the
// similarity form, distortion copies and the merge of a match result.
#include "align/Trans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "align/MatchResult.h"
#include "align/StarList.h"
#include "align/TransArray.h"
#include "base/Arry.h"
#include "base/Errors.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// Every coefficient distinct and of the size a real fit gives.
TRANS Sample(int order)
{
    // The order argument sets just the order field; D to P are filled even for Sample(1). Tests
    // below rely on this to show that stored terms are ignored at a lower order, and that a linear
    // template does not hand on its leftover terms.
    TRANS t;
    t.order = order;
    t.A = 3.25, t.B = 0.998, t.C = -0.031, t.D = 2e-5, t.E = -3e-5, t.F = 1.5e-5, t.G = 4e-8, t.H = -2e-8;
    t.I = -7.5, t.J = 0.029, t.K = 1.003, t.L = -1e-5, t.M = 2.5e-5, t.N = 3e-5, t.O = -3e-8, t.P = 5e-8;
    return t;
}

struct OrderCase {
    const char* name;
    int order;
};

// gtest finds this overload by argument-dependent lookup, so a failure prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class TransApplyOrders : public testing::TestWithParam<OrderCase> {};

} // namespace

TEST_P(TransApplyOrders, EqualsThePolynomialOfTheOrderOnAGrid)
{
    const int order = GetParam().order;
    // The stored order stays 3 in all four cases while TransApply is handed the order to use, so a
    // pass at 1, 2 or 4 shows that the argument decides and not the field.
    const TRANS t = Sample(3);
    for (double x = -600.0; x <= 600.0; x += 150.0)
        for (double y = -400.0; y <= 400.0; y += 100.0) {
            // The cubic terms are x and y times the squared radius, two per axis, and not the four
            // separate cubic monomials. At (-600, -400) r2 is 520000 and G * x * r2 is -12.48.
            const double r2 = x * x + y * y;
            double ex = 0.0, ey = 0.0;
            // Order 4 adds the distortion to the point itself. A, B, C, I, J and K play no part,
            // as if the linear part were the identity.
            if (order == 4) {
                ex = x + t.D * x * x + t.E * x * y + t.F * y * y + t.G * x * r2 + t.H * y * r2;
                ey = y + t.L * x * x + t.M * x * y + t.N * y * y + t.O * x * r2 + t.P * y * r2;
            } else {
                ex = t.A + t.B * x + t.C * y;
                ey = t.I + t.J * x + t.K * y;
                if (order >= 2) {
                    ex += t.D * x * x + t.E * x * y + t.F * y * y;
                    ey += t.L * x * x + t.M * x * y + t.N * y * y;
                }
                if (order == 3) {
                    ex += t.G * x * r2 + t.H * y * r2;
                    ey += t.O * x * r2 + t.P * y * r2;
                }
            }
            double u = x, v = y;
            TransApply(t, u, v, order);
            // The tolerance grows with the expected value, because rounding error does too; the
            // added 1.0 keeps it from shrinking to nothing where the result is near zero.
            EXPECT_NEAR(u, ex, 1e-9 * (1.0 + std::fabs(ex))) << x << ", " << y;
            EXPECT_NEAR(v, ey, 1e-9 * (1.0 + std::fabs(ey))) << x << ", " << y;
            double mu = x, mv = y;
            t.MapPoint(mu, mv, order);
            // Exact equality is meant here: MapPoint has to give the same doubles as TransApply,
            // not merely close ones.
            EXPECT_EQ(mu, u);
            EXPECT_EQ(mv, v);
        }
}

INSTANTIATE_TEST_SUITE_P(Trans, TransApplyOrders,
                         testing::Values(OrderCase{"linear", 1}, OrderCase{"quadratic", 2},
                                         OrderCase{"cubic", 3}, OrderCase{"distortionOnly", 4}),
                         NamedCaseName());

TEST(TransAlgebra, InverseOfTheLinearPartReturnsEveryPoint)
{
    const TRANS cases[] = {Sample(1), Sample(3), Sample(4)};
    for (const TRANS& forward : cases) {
        TRANS inverse = forward;
        ASSERT_TRUE(TransInvertLinear(inverse));
        EXPECT_EQ(inverse.order, 1);
        EXPECT_EQ(inverse.D, forward.D); // stored, ignored at order 1
        for (double x = -2000.0; x <= 2000.0; x += 250.0)
            for (double y = -1500.0; y <= 1500.0; y += 250.0) {
                double u = x, v = y;
                // Both calls work in place on u and v and force order 1. The quadratic and cubic
                // terms that Sample(3) and Sample(4) carry must stay out, since the inverse covers
                // just the linear part.
                TransApply(forward, u, v, 1);
                TransApply(inverse, u, v, 1);
                EXPECT_NEAR(u, x, 1e-9);
                EXPECT_NEAR(v, y, 1e-9);
            }
    }
}

TEST(TransAlgebra, SingularOrNonFiniteLinearPartIsLeftUnchanged)
{
    TRANS singular = Sample(3);
    // The determinant B * K - C * J is 2 * 2 - 4 * 1, exactly 0 in doubles, so no rounding blurs
    // the case.
    singular.B = 2.0, singular.C = 4.0, singular.J = 1.0, singular.K = 2.0; // rows parallel
    TRANS zero = Sample(1);
    zero.B = zero.C = zero.J = zero.K = 0.0;
    TRANS nan = Sample(1);
    // A NaN determinant does not compare equal to zero, so a plain test for zero would let this
    // case through.
    nan.K = std::nan("");
    for (const TRANS& t : {singular, zero, nan}) {
        TRANS copy = t;
        EXPECT_FALSE(TransInvertLinear(copy));
        EXPECT_FALSE(copy.Invert());
        // K could not be compared this way, because in the third case it is NaN and NaN does not
        // equal itself.
        EXPECT_EQ(copy.order, t.order);
        EXPECT_EQ(copy.A, t.A);
        EXPECT_EQ(copy.B, t.B);
        EXPECT_EQ(copy.I, t.I);
    }
}

TEST(TransAlgebra, SimilarityFormKeepsOnlyAnOrderFourDistortion)
{
    TRANS four = Sample(4), three = Sample(3);
    // The arguments are x shift, y shift, angle in radians and inverse scale. The last one
    // divides, so 1.25 makes the linear part shrink lengths to 0.8.
    four.SetRotScale(5.0, -2.0, 0.3, 1.25);
    three.SetRotScale(5.0, -2.0, 0.3, 1.25);
    EXPECT_EQ(four.order, 4);
    EXPECT_EQ(four.G, Sample(4).G);
    EXPECT_EQ(three.order, 1);
    EXPECT_EQ(three.G, 0.0);
    EXPECT_EQ(three.P, 0.0);
    for (const TRANS& t : {four, three}) {
        EXPECT_EQ(t.nr, 2);
        EXPECT_EQ(t.A, 5.0);
        EXPECT_EQ(t.I, -2.0);
        EXPECT_DOUBLE_EQ(t.B, std::cos(0.3) / 1.25);
        EXPECT_DOUBLE_EQ(t.C, -std::sin(0.3) / 1.25);
        EXPECT_TRUE(TransIsSimilarity(t));
    }
    TRANS sheared = three;
    // A similarity needs C equal to -J and B equal to K. One percent on C breaks the first
    // condition and must already be noticed.
    sheared.C *= 1.01;
    EXPECT_FALSE(TransIsSimilarity(sheared));
    // Comparisons with NaN are false, so a check written as "difference too large" would accept
    // this value.
    sheared.C = std::nan("");
    EXPECT_FALSE(TransIsSimilarity(sheared));
}

TEST(TransAlgebra, LinearPartRoundTripsShiftRotationAndScale)
{
    const double cases[][4] = {{12.5, -3.75, 0.0123, 1.0}, {-300.0, 41.0, -2.5, 0.5}, {0.0, 0.0, 0.0, 3.0}};
    for (const auto& c : cases) {
        TRANS t;
        t.SetRotScale(c[0], c[1], c[2], c[3]);
        const TransLinearPart p = LinearPartOf(t);
        // Shifts come back multiplied by 256 and as float: 12.5 becomes 3200 and -3.75 becomes
        // -960. Scale is the inverse scale that SetRotScale took, not its reciprocal.
        EXPECT_FLOAT_EQ(p.xShift, static_cast<float>(c[0] * 256.0));
        EXPECT_FLOAT_EQ(p.yShift, static_cast<float>(c[1] * 256.0));
        EXPECT_FLOAT_EQ(p.rotation, static_cast<float>(c[2]));
        EXPECT_FLOAT_EQ(p.scale, static_cast<float>(c[3]));
    }
    TRANS nearOne;
    // An angle of 1e-13 fits into a float, so the exact 0 expected below takes more than the cast.
    // The scale 1.00000005 would round to 1.0f anyway, as floats just above 1 are about 1.2e-7
    // apart.
    nearOne.SetRotScale(0.0, 0.0, 1e-13, 1.00000005);
    const TransLinearPart p = LinearPartOf(nearOne);
    EXPECT_EQ(p.scale, 1.0f);
    EXPECT_EQ(p.rotation, 0.0f);
    TRANS huge;
    // 1e300 * 256 is still finite as a double but far beyond the float range, so the narrowed
    // shift is expected to be infinity.
    huge.A = 1e300;
    EXPECT_EQ(LinearPartOf(huge).xShift, INFINITY);
}

TEST(TransAlgebra, DistortionCopiesAndMergedResults)
{
    TRANS target = Sample(4);
    TRANS linearTemplate = Sample(1);
    // The template holds a nonzero D, yet the target ends with D at 0: the template's order
    // decides what is copied, not its stored terms. The target's own linear part stays.
    target.CopyDistortion(linearTemplate, true);
    EXPECT_EQ(target.order, 1);
    EXPECT_EQ(target.D, 0.0);
    EXPECT_EQ(target.A, Sample(4).A);

    TRANS plain = Sample(1);
    plain.D = 0.0;
    plain.CopyDistortion(Sample(3), false);
    // The cubic template turns the linear target into order 4, not 3.
    EXPECT_EQ(plain.order, 4);
    EXPECT_EQ(plain.H, Sample(3).H);
    EXPECT_EQ(plain.P, Sample(3).P);

    // A linear result keeps the order-4 distortion held, not cubic terms.
    TRANS result;
    result.A = 9.0, result.nr = 40, result.nm = 44, result.sig = 0.01, result.sx = 0.05, result.sy = 0.06;
    TRANS held4 = Sample(4), held3 = Sample(3);
    // The first argument is updated in place: linear part and statistics come from the result, and
    // the order held before decides whether the distortion survives.
    MergeTrans(held4, result);
    MergeTrans(held3, result);
    EXPECT_EQ(held4.order, 4);
    EXPECT_EQ(held4.G, Sample(4).G);
    EXPECT_EQ(held3.order, 1);
    for (const TRANS& t : {held4, held3}) {
        EXPECT_EQ(t.A, 9.0);
        EXPECT_EQ(t.B, 1.0);
        EXPECT_EQ(t.nr, 40);
        EXPECT_EQ(t.sx, 0.05);
        EXPECT_EQ(t.sy, 0.06);
    }
    TRANS cubic = Sample(3);
    MergeTrans(held4, cubic);
    EXPECT_EQ(held4.order, 3);
    EXPECT_EQ(held4.G, cubic.G);
}

TEST(TransAlgebra, StarDistortionOnlyForOrderFour)
{
    StarList list;
    list.Allocate(2);
    list.Star(0).x = 100.0, list.Star(0).y = -50.0;
    list.Star(1).x = -20.0, list.Star(1).y = 80.0;
    // Order 3 is refused with false and the stars stay where they were.
    EXPECT_FALSE(list.ApplyDistortion(Sample(3)));
    EXPECT_EQ(list.Star(0).x, 100.0);
    const TRANS d = Sample(4);
    ASSERT_TRUE(list.ApplyDistortion(d));
    // Each star moves to the point the distortion maps onto it.
    double x = list.Star(0).x, y = list.Star(0).y;
    TransApply(d, x, y, 4);
    EXPECT_NEAR(x, 100.0, 1e-9);
    EXPECT_NEAR(y, -50.0, 1e-9);
    EXPECT_NE(list.Star(0).x, 100.0);
    // The bounds have to be taken again from the moved stars. Star 0 stays the rightmost and star
    // 1 the leftmost and the one with the largest y.
    EXPECT_EQ(list.minX, list.Star(1).x);
    EXPECT_EQ(list.maxX, list.Star(0).x);
    EXPECT_EQ(list.maxY, list.Star(1).y);
    StarList empty;
    // Having no stars counts as success, not as a refusal.
    EXPECT_TRUE(empty.ApplyDistortion(d));
}

TEST(TransArrays, VectorAndDistortionTemplateRoundTrip)
{
    TRANS t = Sample(4);
    t.id = 77, t.nr = 30, t.nm = 31, t.sig = 0.002, t.sx = 0.03, t.sy = 0.04;
    Arry vector;
    TransToArray(t, vector);
    ASSERT_EQ(vector.Rank(), 1);
    // The places checked below fix the layout: order at 0, A to P at 1 to 16, nr at 17, id at 19
    // and sy at 22. Integers are stored as doubles too.
    ASSERT_EQ(vector.GetElemCount(), 23u);
    const double* v = reinterpret_cast<const double*>(vector.Data());
    EXPECT_EQ(v[0], 4.0);
    EXPECT_EQ(v[1], t.A);
    EXPECT_EQ(v[9], t.I);
    EXPECT_EQ(v[16], t.P);
    EXPECT_EQ(v[17], 30.0);
    EXPECT_EQ(v[19], 77.0);
    EXPECT_EQ(v[22], 0.04);
    TRANS back;
    TransFromArray(back, vector);
    // The comparison covers the whole object byte by byte, so a field that is set above but lost
    // on the way through the array shows up here.
    EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);

    Arry small;
    small.Init1D(ArryElemType::Double, 5); // too short to be written into
    TransToArray(t, small);
    EXPECT_EQ(small.GetElemCount(), 23u);

    Arry plane;
    const int32_t extents[2] = {3, 3};
    plane.InitN(ArryElemType::Double, 2, extents);
    // Call 0 writes into the 2-D array and call 1 reads from it; both directions must refuse it by
    // throwing.
    for (auto call : {0, 1}) {
        try {
            if (call == 0)
                TransToArray(t, plane);
            else
                TransFromArray(back, plane);
            ADD_FAILURE() << "no error for a 2-D array";
        } catch (const ArryError& e) {
            EXPECT_EQ(e.ErrorCode(), ArryErrorCode::Only1D);
        }
    }

    Arry tmpl;
    TransDistortionToArray(t, tmpl);
    // The template is a 2-D array: the marker stands at row 0, column 0, and P at row 1, column 5.
    const uint32_t first[2] = {0, 0}, second[2] = {1, 5};
    EXPECT_EQ(*reinterpret_cast<const double*>(tmpl.ElemAddress(first, 1)), kDistortionMarker);
    EXPECT_EQ(*reinterpret_cast<const double*>(tmpl.ElemAddress(second, 1)), t.P);
    TRANS target;
    TransSetDistortion(target, &tmpl);
    EXPECT_EQ(target.order, 4);
    EXPECT_EQ(target.D, t.D);
    EXPECT_EQ(target.H, t.H);
    EXPECT_EQ(target.L, t.L);
    EXPECT_EQ(target.P, t.P);
    // A template that does not fit clears the distortion set just before instead of leaving the
    // old one in force.
    TransSetDistortion(target, &plane); // 3 x 3 cannot hold the template
    EXPECT_EQ(target.order, 1);
    EXPECT_EQ(target.D, 0.0);
}

}  // namespace ORV_UNITY_ID
