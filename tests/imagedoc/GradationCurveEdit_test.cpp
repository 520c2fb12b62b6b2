// Editing the free gradation curve: drag steps with and without Shift and
// Ctrl worked by hand, insertion, deletion, Esc, the diagonal and the points
// of a new curve.
#include "imagedoc/GradationCurveEdit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "image/ImageViewParams.h"

namespace ORV_UNITY_ID {

namespace {

// Both vectors come in by value and are moved on, so a braced list at the call becomes the curve
// without a second copy. Index i of x belongs to index i of y.
CurvePoints Curve(std::vector<double> x, std::vector<double> y)
{
    return CurvePoints{std::move(x), std::move(y)};
}

// The size checks are fatal and come first, because the loop indexes both curves by x.size().
// Being fatal inside a helper, they leave only this function; the calling test goes on. The
// tolerance of 1e-12 leaves room for rounding in the weight arithmetic and nothing more.
void ExpectPoints(const CurvePoints& c, const std::vector<double>& x, const std::vector<double>& y)
{
    ASSERT_EQ(c.x.size(), x.size());
    ASSERT_EQ(c.y.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_NEAR(c.x[i], x[i], 1e-12) << "x " << i;
        EXPECT_NEAR(c.y[i], y[i], 1e-12) << "y " << i;
    }
}

// The weight is exp(-230 * d * d) for a distance d in x. At d = 0.1 that is exp(-2.3), about
// 0.100, so a neighbour follows a tenth of the movement.
const double kG01 = std::exp(-230.0 * 0.01);     // weight at distance 0.1
// exp(-0.575), about 0.563.
const double kG005 = std::exp(-230.0 * 0.0025);  // at 0.05
// exp(-0.092), about 0.912: a point this close follows almost completely.
const double kG002 = std::exp(-230.0 * 0.0004);  // at 0.02

}  // namespace

TEST(GradationCurveEdit, DragStepsWorkedByHand)
{
    // Rows without keys show the order by x being kept by renumbering. The Shift rows add a
    // weighted share of the y movement to near neighbours and then enforce a rising curve: in
    // "keeps the curve monotonic" the point falls by 0.3, the left neighbour would land at 0.25 -
    // 0.3 * 0.563 = 0.081, above the point's 0.0, and is pressed down to 0.0. The far neighbour in
    // the last Shift row gets no weight at 0.4 distance, yet is lowered from 0.6 to 0.2 by the
    // same rule.
    const struct {
        const char* what;
        CurvePoints before;
        // Index of the dragged point before the step; -1 inserts a new one. On an empty curve
        // index 0 also creates the first point.
        int32_t p;
        // The requested position. The x is held within 0 to 1: -0.2 ends at 0.0 and 1.3 at 1.0.
        double x0, y;
        uint32_t keys;
        // Where the point sits after the step. The next step of the same drag has to use this
        // index, since passing or removing a neighbour shifts the numbering.
        int32_t index;
        std::vector<double> x, y_after;
    } cases[] = {
        {"plain move", Curve({0.1, 0.5, 0.9}, {0.1, 0.5, 0.9}), 1, 0.4, 0.2, 0, 1, {0.1, 0.4, 0.9}, {0.1, 0.2, 0.9}},
        {"past a neighbour swaps", Curve({0.1, 0.5, 0.9}, {0.1, 0.5, 0.9}), 0, 0.6, 0.3, 0, 1, {0.5, 0.6, 0.9},
         {0.5, 0.3, 0.9}},
        {"past two to the left", Curve({0.1, 0.5, 0.9}, {0.1, 0.5, 0.9}), 2, 0.05, 0.0, 0, 0, {0.05, 0.1, 0.5},
         {0.0, 0.1, 0.5}},
        {"Ctrl removes the passed neighbour", Curve({0.1, 0.5, 0.9}, {0.1, 0.5, 0.9}), 0, 0.6, 0.3,
         kCurveDragCtrl, 0, {0.6, 0.9}, {0.3, 0.9}},
        {"Ctrl removes every passed one", Curve({0.1, 0.5, 0.9}, {0.1, 0.5, 0.9}), 2, -0.2, 0.4, kCurveDragCtrl,
         0, {0.0}, {0.4}},
        {"Shift: Gaussian weight within 0.11", Curve({0.2, 0.3, 0.5, 0.8}, {0.2, 0.3, 0.5, 0.8}), 1, 0.3, 0.5,
         kCurveDragShift, 1, {0.2, 0.3, 0.5, 0.8}, {0.2 + 0.2 * kG01, 0.5, 0.5, 0.8}},
        {"Shift keeps the curve monotonic", Curve({0.25, 0.3, 0.35}, {0.25, 0.3, 0.35}), 1, 0.3, 0.0,
         kCurveDragShift, 1, {0.25, 0.3, 0.35}, {0.0, 0.0, 0.35 - 0.3 * kG005}},
        {"Shift clamps to 1", Curve({0.28, 0.3}, {0.9, 0.3}), 1, 0.3, 1.0, kCurveDragShift, 1, {0.28, 0.3},
         {1.0, 1.0}},
        {"Shift past a neighbour exchanges x only", Curve({0.2, 0.5}, {0.2, 0.5}), 0, 0.6, 0.4, kCurveDragShift,
         1, {0.5, 0.6}, {0.4, 0.4}},
        {"Shift with a far neighbour below", Curve({0.3, 0.7}, {0.6, 0.7}), 1, 0.7, 0.2, kCurveDragShift, 1,
         {0.3, 0.7}, {0.2, 0.2}},
        {"new point", Curve({0.1, 0.5, 0.9}, {0.1, 0.5, 0.9}), -1, 0.4, 0.7, 0, 1, {0.1, 0.4, 0.5, 0.9},
         {0.1, 0.7, 0.5, 0.9}},
        {"new point beyond the axis", Curve({0.1}, {0.1}), -1, 1.3, 0.7, 0, 1, {0.1, 1.0}, {0.1, 0.7}},
        {"first point of no curve", Curve({}, {}), 0, 0.5, 0.5, 0, 0, {0.5}, {0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The drag changes the curve in place and the table is const, so each case works on a
        // copy.
        CurvePoints curve = c.before;
        EXPECT_EQ(DragCurvePoint(curve, c.p, c.x0, c.y, c.keys), c.index);
        ExpectPoints(curve, c.x, c.y_after);
    }
    // A point dragged close to its neighbour takes it along with Shift.
    CurvePoints near = Curve({0.28, 0.3}, {0.5, 0.3});
    DragCurvePoint(near, 1, 0.3, 0.4, kCurveDragShift);
    EXPECT_NEAR(near.y[0], 0.4, 1e-12);  // 0.5 + 0.1 weight above 0.4: held at it
    CurvePoints up = Curve({0.28, 0.3}, {0.2, 0.3});
    DragCurvePoint(up, 1, 0.3, 0.4, kCurveDragShift);
    // The point rises by 0.1, so the neighbour gets 0.2 + 0.0912 = 0.2912. That is still below
    // 0.4, so here the weight alone decides and no limit applies.
    EXPECT_NEAR(up.y[0], 0.2 + 0.1 * kG002, 1e-12);
}

TEST(GradationCurveEdit, EscRestoresTheCurveExactly)
{
    ImageViewParams params;
    // One third has no exact binary form, and the comparison below is exact. Cancel therefore has
    // to bring back the saved numbers; reversing the steps arithmetically could miss the last bit.
    const CurvePoints start = Curve({0.001, 1.0 / 3, 0.7}, {0.1, 0.2, 0.9});
    PutCurvePoints(params, start);
    GradationCurveDrag drag;
    // Begin has to run before the first Step, because Cancel returns to the curve that the
    // parameters held at this moment.
    drag.Begin(params);
    // Moving from 1/3 to 0.9 passes the point at 0.7, so index 1 becomes 2, and the next step
    // takes it up from there.
    EXPECT_EQ(drag.Step(params, 1, 0.9, 0.95, 0), 2);
    // With Ctrl the way back to 0.0 passes both 0.7 and 0.001 and removes them. One point is left,
    // which makes the following Cancel restore deleted points as well as moved ones.
    EXPECT_EQ(drag.Step(params, 2, 0.0, 0.5, kCurveDragCtrl), 0);
    EXPECT_EQ(GetCurvePoints(params).Size(), 1);
    ASSERT_TRUE(drag.Cancel(params));
    const CurvePoints back = GetCurvePoints(params);
    EXPECT_EQ(back.x, start.x);
    EXPECT_EQ(back.y, start.y);
    // Nothing saved: nothing restored.
    ImageViewParams empty;
    GradationCurveDrag none;
    none.Begin(empty);
    // The answer depends on what Begin saved, not on the parameters handed to Cancel: these do
    // hold a curve, and the result is still false.
    EXPECT_FALSE(none.Cancel(params));
}

TEST(GradationCurveEdit, InsertDeleteAndDiagonal)
{
    CurvePoints c = Curve({0.2, 0.6}, {0.3, 0.7});
    EXPECT_EQ(AddCurvePoint(c, 0.6, 0.1), 1);  // before an equal x
    ExpectPoints(c, {0.2, 0.6, 0.6}, {0.3, 0.1, 0.7});
    // The curve has three points here, so 3 is the first index past the end. Both bad indices are
    // answered with false and leave the points alone, as the next deletion and comparison show.
    EXPECT_FALSE(DeleteCurvePoint(c, 3));
    EXPECT_FALSE(DeleteCurvePoint(c, -1));
    EXPECT_TRUE(DeleteCurvePoint(c, 1));
    ExpectPoints(c, {0.2, 0.6}, {0.3, 0.7});
    // The number of points stays, only their places change: n points are spread evenly from (0, 0)
    // to (1, 1).
    SpreadCurveOnDiagonal(c);
    ExpectPoints(c, {0.0, 1.0}, {0.0, 1.0});
    EXPECT_TRUE(DeleteCurvePoint(c, 0));
    // A single point has no second end to spread to, so it goes to the middle.
    SpreadCurveOnDiagonal(c);
    ExpectPoints(c, {0.5}, {0.5});
    EXPECT_TRUE(DeleteCurvePoint(c, 0));
    EXPECT_EQ(c.Size(), 0);
    // An empty curve frees the parameters' arrays.
    ImageViewParams params;
    PutCurvePoints(params, Curve({0.5}, {0.5}));
    EXPECT_TRUE(params.HasCurve());
    // The curve c lost its last point above, so storing it takes away the curve put there two
    // lines earlier.
    PutCurvePoints(params, c);
    EXPECT_FALSE(params.HasCurve());
}

TEST(GradationCurveEdit, NewCurvePoints)
{
    ImageViewParams params;
    // The new x values run from 0.001 to 1 in equal steps of 0.999 / 4 = 0.24975, so the second is
    // 0.001 + 0.24975 = 0.25075. Without a preset, y equals x.
    const std::vector<double> x5 = {0.001, 0.25075, 0.5005, 0.75025, 1.0};
    ExpectPoints(NewCurvePoints(5, false, params), x5, x5);
    ExpectPoints(NewCurvePoints(1, false, params), {0.5}, {0.5});
    EXPECT_EQ(NewCurvePoints(0, false, params).Size(), 0);
    // Preset from the old free curve (unsorted), interpolated, flat beyond it.
    PutCurvePoints(params, Curve({0.9, 0.1}, {0.5, 0.1}));
    // The type has to name the free curve for it to serve as the preset; storing points alone does
    // not put them in use.
    params.gradationType = kGradationCurve;
    const CurvePoints fromCurve = NewCurvePoints(5, true, params);
    ASSERT_EQ(fromCurve.Size(), 5);
    EXPECT_NEAR(fromCurve.y[0], 0.1, 1e-12);
    // The third new x is 0.5005, between the old points at 0.1 and 0.9: 0.1 + 0.4005 / 0.8 * 0.4 =
    // 0.30025. The old points were stored in falling x, so this holds only if they are ordered
    // before interpolating.
    EXPECT_NEAR(fromCurve.y[2], 0.1 + (0.5005 - 0.1) / 0.8 * 0.4, 1e-12);
    EXPECT_NEAR(fromCurve.y[4], 0.5, 1e-12);
}

TEST(GradationCurveEdit, NewCurveFollowsTheTransferTable)
{
    // A linear view over the full levels: the table is the straight line,
    // sampled at i / (k - 1) whatever the new x.
    ImageViewParams params;
    params.gradationType = kGradationOff;
    const CurvePoints c = NewCurvePoints(5, true, params);
    ASSERT_EQ(c.Size(), 5);
    // The expected y is i / 4, not the new x. At i = 1 these are 0.25 and 0.25075, about 49 steps
    // of 1 / 65535 apart, so the tolerance of one step tells them apart.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(c.y[size_t(i)], i / 4.0, 1.0 / 65535) << i;
    // One point: the integer mean of the first two samples.
    const CurvePoints one = NewCurvePoints(1, true, params);
    ASSERT_EQ(one.Size(), 1);
    EXPECT_DOUBLE_EQ(one.x[0], 0.5);
    // The samples are the two ends of the table, 0 and 65535. Their integer mean is 32767, since
    // the half is dropped.
    EXPECT_NEAR(one.y[0], 32767.0 / 65535, 1.0 / 65535);
}

}  // namespace ORV_UNITY_ID
