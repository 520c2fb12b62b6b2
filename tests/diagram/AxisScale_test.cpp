// Axis scaling: the rounded step, fitting limits to data ranges, the
// automatic step and phase, the division settings, the tick lists of linear
// and log axes with their cap, and fitting the axes of a diagram to curves.
#include "diagram/AxisScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/TickList.h"

namespace ORV_UNITY_ID {

namespace {

// Factors for the expected rounded limits, 5e-14 to either side of one: lower limits are
// multiplied by kLow and upper ones by kHigh, so an upper limit of 8 is expected as
// 8.0000000000004. A limit of zero stays exactly zero.
constexpr double kLow = 0.99999999999995;
constexpr double kHigh = 1.00000000000005;

// The axis belongs to no diagram, which is enough for tests of scale arithmetic. Tests that need
// the box, curves or links build a Diagram instead.
Axis LinearAxis()
{
    Axis a(nullptr);
    a.SetType(AT_Linear, -1);
    return a;
}

Axis LogAxis(int type = AT_Log)
{
    Axis a(nullptr);
    a.SetType(type, 1);
    return a;
}

// Flags and values are pulled out separately so that a whole tick list can be compared with one
// expectation.
std::vector<int> Flags(const TickList& list)
{
    std::vector<int> f;
    for (int i = 0; i < list.Count(); ++i)
        f.push_back(list.At(i).flags);
    return f;
}

std::vector<double> Values(const TickList& list)
{
    std::vector<double> v;
    for (int i = 0; i < list.Count(); ++i)
        v.push_back(list.At(i).value);
    return v;
}

// Copies the bytes of a double into the element, so the array must have been set up with element
// type Double and must be longer than i.
void Put(Arry& a, uint32_t i, double v)
{
    std::memcpy(a.Elem1D(i), &v, sizeof v);
}

std::unique_ptr<Arry> Doubles(const std::vector<double>& values)
{
    auto a = std::make_unique<Arry>();
    a->Init1D(ArryElemType::Double, static_cast<uint32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        Put(*a, static_cast<uint32_t>(i), values[i]);
    return a;
}

// The arrays are released into AddCurve, and nothing here frees them afterwards. Each bit of the
// mask stands for an axis group: 1 is group 0, 2 is group 1 and 4 is group 2.
Curve* AddXY(Diagram& d, const std::vector<double>& x, const std::vector<double>& y, int mask = 1)
{
    return d.AddCurve(Doubles(x).release(), Doubles(y).release(), nullptr, mask, true, false);
}

// Adds one axis for each direction the diagram type has. GetAxis still counts three slots per
// group, so slot 3 * group + direction makes the Y axis of group 1 number 4 even in 2D, where the
// Z slots stay empty.
void AddGroups(Diagram& d, int groups)
{
    for (int g = 0; g < groups; ++g)
        for (int dir = 0; dir < d.ValidDirections(); ++dir) {
            AxisSpec s;
            s.Init(dir, g);
            d.AddAxis(s);
        }
}

}  // namespace

TEST(StepFor, RoundsToOneTwoPointFiveFive)
{
    const struct {
        double x, step;
    } cases[] = {{1, 0.1}, {2, 0.25}, {3, 0.5}, {6, 1}, {0.0047, 0.0005}, {10, 1}, {25, 2.5}, {1e9, 1e8}};
    for (const auto& c : cases)
        EXPECT_NEAR(StepFor(c.x), c.step, c.step * 1e-12) << c.x;
}

TEST(AxisFitRange, TableOfRanges)
{
    const struct {
        double min, max;
        double lower, upper, step;
    } cases[] = {
        {0, 0, -0.1 * kLow, 0.1 * kHigh, 0.05},
        {5, 5, 4.7 * kLow, 5.3 * kHigh, 0.1},
        {0, 1, 0, 1 * kHigh, 0.2},
        {0.3, 7.2, 0, 8 * kHigh, 2},
        {-3.7, 12.2, -5 * kLow, 12.5 * kHigh, 5},
    };
    for (const auto& c : cases) {
        Axis a = LinearAxis();
        const double step = a.FitRange(c.min, c.max, true);
        EXPECT_NEAR(a.scale.lower, c.lower, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(a.scale.upper, c.upper, 1e-12) << c.min << ".." << c.max;
        EXPECT_NEAR(a.scale.step, c.step, 1e-12) << c.min << ".." << c.max;
        EXPECT_EQ(step, a.scale.step);
        EXPECT_EQ(a.scale.startDistance, 0);
        EXPECT_EQ(a.scale.endDistance, 0);
    }
}

TEST(AxisFitRange, RangeBelowSinglePrecisionIsWidened)
{
    Axis a = LinearAxis();
    a.FitRange(1e9, 1e9 + 1, true);
    // 16777216 is 2 to the 24th, the resolution of single precision. Here r is about 119, far more
    // than the data's extent of 1, so each side must move out by about r. The last check bounds
    // the total from above, at about 527.
    const double r = (2e9 + 1) / 16777216.0;
    EXPECT_LT(a.scale.lower, 1e9 - r * 0.99);
    EXPECT_GT(a.scale.upper, 1e9 + 1 + r * 0.99);
    EXPECT_LT(a.scale.upper - a.scale.lower, 4 * r + 2 * StepFor(r));
}

TEST(AxisFitRange, NonFiniteDataAndNoRounding)
{
    Axis a = LinearAxis();
    // Data without a usable number falls back to the range 0 to 1, which then gets its ordinary
    // step.
    a.FitRange(NAN, NAN, true);
    EXPECT_EQ(a.scale.lower, 0);
    EXPECT_EQ(a.scale.upper, 1);
    EXPECT_DOUBLE_EQ(a.scale.step, 0.2);

    // Without rounding the limits are the data themselves, and the step is twice a tenth of the
    // range, 1.38, left as it is.
    a.FitRange(0.3, 7.2, false);
    EXPECT_EQ(a.scale.lower, 0.3);
    EXPECT_EQ(a.scale.upper, 7.2);
    EXPECT_DOUBLE_EQ(a.scale.step, 2 * (0.72 - 0.03));

    // Display factor and offset: the rounding happens in display units.
    a.scale.factor = 10;
    a.scale.offset = 1;
    a.FitRange(0.03, 0.72, true);   // display 1.3 .. 8.2
    // A display value is value * factor + offset. The display limits 1 and 9 go back to about 0
    // and 0.8, and the display step of 2 is stored as 0.2, in axis units.
    EXPECT_NEAR(a.scale.lower, (1 * kLow - 1) / 10, 1e-12);
    EXPECT_NEAR(a.scale.upper, (9 * kHigh - 1) / 10, 1e-12);
    EXPECT_NEAR(a.scale.step, 0.2, 1e-12);
}

TEST(AxisSetRange, RepairsLimitsAndStopsOnAnEmptyRounding)
{
    Axis a = LinearAxis();
    a.scale.endDistance = 3;
    a.scale.step = 7;
    a.SetRange(5, 5, 0.1);   // n = 0: returns at once instead of doubling for ever
    EXPECT_EQ(a.scale.lower, 5);
    EXPECT_EQ(a.scale.upper, 5);
    EXPECT_EQ(a.scale.step, 7);
    a.SetRange(2, 1, -0.5);  // a negative step rounds to nothing either
    EXPECT_EQ(a.scale.step, 7);

    const double inf = std::numeric_limits<double>::infinity();
    // A limit that is not finite is placed one away from the finite one, and 0 to 1 replaces a
    // pair with none. In the last case both limits are finite but their difference, 3e308,
    // overflows a double, so both are halved.
    const struct {
        double lo, hi, lower, upper;
    } cases[] = {{3, inf, 3, 4}, {NAN, 2, 1, 2}, {NAN, NAN, 0, 1}, {-inf, inf, 0, 1}, {-1.5e308, 1.5e308, -0.75e308, 0.75e308}};
    for (const auto& c : cases) {
        a.SetRange(c.lo, c.hi, NAN);
        EXPECT_EQ(a.scale.lower, c.lower) << c.lo << " " << c.hi;
        EXPECT_EQ(a.scale.upper, c.upper) << c.lo << " " << c.hi;
        EXPECT_EQ(a.scale.endDistance, 0);
        // The step passed in is NAN and must not reach the scale.
        EXPECT_TRUE(std::isfinite(a.scale.step));
    }
}

TEST(AxisFitRange, LogAxisRoundsToWholeDecades)
{
    Axis a = LogAxis();
    // The limits of a log axis are exponents: log10 of 316 is just under 2.5 and goes up to 3,
    // which stands for 1000.
    a.FitRange(0, std::log10(316.0), true);
    EXPECT_EQ(a.scale.lower, 0);
    EXPECT_EQ(a.scale.upper, 3);
    EXPECT_EQ(a.scale.step, 1);
    EXPECT_EQ(a.scale.labelIntermediate, 0);
    TickList list;
    a.MakeTicks(list, false);
    ASSERT_EQ(list.Count(), 28);   // nine marks in each of three decades and 1000
    EXPECT_NEAR(list.At(1).value, std::log10(2.0), 1e-9);
    EXPECT_NEAR(list.At(8).value, std::log10(9.0), 1e-9);
    // The tolerance is wider at the decade because this tick is reached by adding nine rounded
    // steps, which do not sum to exactly one.
    EXPECT_NEAR(list.At(9).value, 1, 1e-8);

    a.FitRange(0, 0.8, true);
    EXPECT_EQ(a.scale.upper, 1);
    EXPECT_EQ(a.scale.labelIntermediate, 1);   // under two decades the marks between are labelled
}

TEST(AxisSetLimits, SwapsRoundsAndKeepsThePhase)
{
    Axis a = LinearAxis();
    // The third argument is the number of divisions, so 1 to 5 in four parts gives step 1. The
    // result is -1 when the limits had to be swapped, 1 when they were taken as given and 0 when
    // they are equal.
    EXPECT_EQ(a.SetLimits(5, 1, 4), -1);
    EXPECT_EQ(a.scale.lower, 1);
    EXPECT_EQ(a.scale.upper, 5);
    EXPECT_EQ(a.scale.step, 1);
    EXPECT_EQ(a.SetLimits(0, 2, 4), 1);

    a.scale.lower = 2, a.scale.upper = 2;
    a.scale.startDistance = a.scale.endDistance = 7;
    a.scale.step = 3;
    // Equal limits still renew the rest of the scale: the old distances are cleared and the old
    // step is replaced.
    EXPECT_EQ(a.SetLimits(2, 2, 0), 0);
    EXPECT_EQ(a.scale.lower, 2);
    EXPECT_EQ(a.scale.upper, 2);
    EXPECT_EQ(a.scale.endDistance, 0);
    EXPECT_NE(a.scale.step, 3);

    // Automatic step on 0.3 .. 7.2: step 2, one intermediate tick, the
    // first tick at 1 (0.7 above the lower limit).
    EXPECT_EQ(a.SetLimits(0.3, 7.2, 0), 1);
    EXPECT_EQ(a.scale.lower, 0.3);
    EXPECT_EQ(a.scale.upper, 7.2);
    EXPECT_NEAR(a.scale.step, 2, 1e-12);
    EXPECT_NEAR(a.scale.startDistance, 0.7, 1e-7);
    a.SetLimits(0, 1, 0);
    EXPECT_EQ(a.scale.startDistance, 0);

    Axis l = LogAxis();
    // With -2, no subdivision, the first tick has to be a whole decade, so 0.5 needs a start
    // distance of 0.5 to reach 1. With -1, the automatic choice, the distance stays 0. The range
    // of 1.7 decades is also short enough for labels on the marks between.
    l.scale.logSubdivision = -2;
    l.SetLimits(0.5, 3.2, 0);
    EXPECT_DOUBLE_EQ(l.scale.startDistance, 0.5);
    l.scale.logSubdivision = -1;
    l.SetLimits(0.5, 2.2, 0);
    EXPECT_EQ(l.scale.startDistance, 0);
    EXPECT_EQ(l.scale.labelIntermediate, 1);
}

TEST(AxisSetBounds, KeepsStepAndPhase)
{
    Axis a = LinearAxis();
    a.scale.step = 0.3;
    a.scale.startDistance = 0.1;
    // Equal bounds are refused with 0 and leave the old limits, hence the upper limit of 1.
    // Swapped bounds are put in order and reported with -1. Unlike SetLimits, neither call touches
    // the step or the start distance.
    EXPECT_EQ(a.SetBounds(3, 3), 0);
    EXPECT_EQ(a.scale.upper, 1);
    EXPECT_EQ(a.SetBounds(4, -2), -1);
    EXPECT_EQ(a.scale.lower, -2);
    EXPECT_EQ(a.scale.upper, 4);
    EXPECT_EQ(a.scale.step, 0.3);
    EXPECT_EQ(a.scale.startDistance, 0.1);
}

TEST(AxisSetDivision, DividesTheRestOfTheRange)
{
    Axis a = LinearAxis();
    a.scale.lower = 0, a.scale.upper = 10;
    // The distances are given here as fractions: 0.1 of the range of 10 is 1 at each end. That
    // leaves 8, which is four steps of 2.
    EXPECT_EQ(a.SetDivision(5, 3, 1, 0.1, 0.1, true), 1);
    EXPECT_EQ(a.scale.intermediate, 3);
    EXPECT_EQ(a.scale.unlabelled, 1);
    EXPECT_EQ(a.scale.startDistance, 1);
    EXPECT_EQ(a.scale.endDistance, 1);
    EXPECT_EQ(a.scale.step, 2);
    // A count of -1 leaves the stored setting alone, so the three intermediate ticks survive.
    a.SetDivision(1, -1, -1, 0, 0, false);
    EXPECT_EQ(a.scale.step, 20);
    EXPECT_EQ(a.scale.intermediate, 3);
    // Distances of 6 and 5 together exceed the range of 10, so the call must leave the previous
    // step and distances intact.
    a.SetDivision(3, 1, 1, 6, 5, false);   // no room: nothing changes
    EXPECT_EQ(a.scale.step, 20);
    EXPECT_EQ(a.scale.startDistance, 0);

    Axis l = LogAxis();
    // On a log axis the second argument asks for a number of marks between decades and selects the
    // smallest row that offers at least as many. One or two give code 2 with two marks between,
    // three give code 3, and four or five already need code 8 with eight.
    const int codes[] = {0, 2, 2, 3, 8, 8};
    for (int s = 0; s < 6; ++s) {
        l.SetDivision(2, s, -1, 0, 0, false);
        EXPECT_EQ(l.scale.logSubdivision, codes[s]) << s;
    }
}

TEST(AxisTicks, LinearFlagsAndUnlabelledTicks)
{
    Axis a = LinearAxis();
    a.scale.lower = 0, a.scale.upper = 1, a.scale.step = 0.2;
    TickList list;
    a.MakeTicks(list, false);
    ASSERT_EQ(list.Count(), 11);
    // Flag 1 marks a labelled tick and 2 an intermediate one. With one intermediate tick per step
    // of 0.2 the ticks lie 0.1 apart, which makes eleven from 0 to 1.
    EXPECT_EQ(Flags(list), (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1}));
    EXPECT_NEAR(list.At(10).value, 1, 1e-7);

    a.scale.unlabelled = 1;
    a.MakeTicks(list, false);
    ASSERT_EQ(list.Count(), 11);
    // One unlabelled tick at the start shifts the pattern: the positions stay, but the labels move
    // to 0.1, 0.3 and so on, and both ends lose theirs.
    EXPECT_EQ(Flags(list), (std::vector<int>{2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}));
    LabelSet set(a);
    set.ticks = list;
    EXPECT_EQ(set.Next(-1, true), 1);
    EXPECT_NEAR(list.At(1).value, 0.1, 1e-8);
    // Tick 10 exists but has no label, so the labelled search ends at 9 while the search over all
    // ticks goes on to 10.
    EXPECT_EQ(set.Next(9, true), -1);
    EXPECT_EQ(set.Next(9, false), 10);
    EXPECT_NEAR(set.RelativeAt(5), 0.5, 1e-8);

    // The arrow head keeps its margin: no tick at the upper limit.
    a.scale.unlabelled = 0;
    a.MakeTicks(list, true);
    EXPECT_EQ(list.Count(), 10);
    // The start distance moves the first tick.
    a.scale.startDistance = 0.05;
    a.MakeTicks(list, false);
    EXPECT_NEAR(list.At(0).value, 0.05, 1e-12);
    // Counting from 0.05 in steps of 0.1 the last tick is 0.95, so one fewer fits.
    EXPECT_EQ(list.Count(), 10);
}

TEST(AxisTicks, LogRowsByRange)
{
    const struct {
        double upper;
        int count;
        std::vector<double> firstDecade;
    } cases[] = {
        {3, 28, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {6, 19, {1, 2, 5}},
        {9, 10, {1}},
    };
    for (const auto& c : cases) {
        Axis a = LogAxis();
        a.scale.lower = 0, a.scale.upper = c.upper, a.scale.step = 1;
        TickList list;
        a.MakeTicks(list, false);
        ASSERT_EQ(list.Count(), c.count) << c.upper;
        for (size_t i = 0; i < c.firstDecade.size(); ++i)
            EXPECT_NEAR(list.At(static_cast<int>(i)).value, std::log10(c.firstDecade[i]), 1e-9) << c.upper;
        for (int i = 0; i < list.Count(); ++i) {
            // Decades are recognised within 1e-8, since positions summed from rounded steps drift
            // slightly off whole numbers.
            const bool decade = std::fabs(list.At(i).value - std::round(list.At(i).value)) < 1e-8;
            EXPECT_EQ(list.At(i).flags, decade ? 1 : 2) << c.upper << " tick " << i;
        }
    }
}

TEST(AxisTicks, LogFirstTickMovesToTheNextMark)
{
    Axis a = LogAxis();
    a.scale.lower = 0.5, a.scale.upper = 2, a.scale.step = 1;   // 3.16 .. 100, nine marks
    TickList list;
    a.MakeTicks(list, false);
    ASSERT_GE(list.Count(), 2);
    // The lower limit, 3.16, is not a mark itself. The row is entered in mid-decade at 4, and the
    // following steps must continue from there, giving 5 next.
    EXPECT_NEAR(list.At(0).value, std::log10(4.0), 1e-9);
    EXPECT_NEAR(list.At(1).value, std::log10(5.0), 1e-9);
    EXPECT_EQ(list.At(0).flags, 2);
    EXPECT_NEAR(Values(list).back(), 2, 1e-8);
    EXPECT_EQ(a.scale.startDistance, 0);   // only a working copy moves
}

TEST(AxisTicks, CappedAtOneThousandAndOne)
{
    Axis a = LinearAxis();
    // This scale asks for about a thousand million ticks, so the cap decides the count.
    a.scale.lower = 0, a.scale.upper = 1e6, a.scale.step = 1e-3;
    TickList list;
    a.MakeTicks(list, false);
    EXPECT_EQ(list.Count(), 1001);
    EXPECT_EQ(list.Capacity(), 1001);
    a.scale.step = 0;   // no progress at all still ends
    a.MakeTicks(list, false);
    EXPECT_EQ(list.Count(), 1001);
    // With a NAN step every later position is NAN too, so at most the first tick may appear.
    a.scale.step = NAN;
    a.MakeTicks(list, false);
    EXPECT_LE(list.Count(), 1);
}

TEST(TickList, LimitsKeepLabelledAndSort)
{
    Axis a = LinearAxis();
    a.scale.lower = -1, a.scale.upper = 3;
    TickList list;
    // LimitTicks makes a list of just the two axis limits, both labelled, with room for no more.
    a.LimitTicks(list);
    EXPECT_EQ(Values(list), (std::vector<double>{-1, 3}));
    EXPECT_EQ(Flags(list), (std::vector<int>{1, 1}));
    list.Add(7, 1);   // full: ignored
    EXPECT_EQ(list.Count(), 2);

    list.Reset(5);
    const double v[] = {3, 1, 4, 1.5, 9};
    // Labelled means that bit 1 is set, so flags 1 and 3 count while 2 and 0 do not. That keeps 3,
    // 4 and 1.5 and drops 1 and 9. Sorting has to move the flags along with their values, or the
    // wrong ticks would survive KeepLabelled.
    const int f[] = {1, 2, 1, 3, 0};
    for (int i = 0; i < 5; ++i)
        list.Add(v[i], f[i]);
    list.Sort(false);
    EXPECT_EQ(Values(list), (std::vector<double>{9, 4, 3, 1.5, 1}));
    list.Sort(true);
    EXPECT_EQ(Values(list), (std::vector<double>{1, 1.5, 3, 4, 9}));
    EXPECT_EQ(list.KeepLabelled(), 3);
    EXPECT_EQ(Values(list), (std::vector<double>{1.5, 3, 4}));
}

TEST(AxisTicks, TickOffsetHonoursTheLineFlags)
{
    Axis a = LinearAxis();
    a.scale.lower = 0, a.scale.upper = 2;
    a.placement.length = 0.5;
    // TickOffset replaces the value by its distance along the axis on the page: 1 is halfway from
    // 0 to 2, so it becomes half the length of 0.5. The result says whether a tick may be drawn
    // there.
    double x = 1;
    EXPECT_TRUE(a.TickOffset(x));
    EXPECT_DOUBLE_EQ(x, 0.25);
    x = -0.1;
    EXPECT_FALSE(a.TickOffset(x));
    x = 2.1;
    EXPECT_FALSE(a.TickOffset(x));
    // The two flags admit ticks outside the limits, and the offset below the lower limit then
    // comes out negative: -0.1 / 2 * 0.5 = -0.025.
    a.lineFlags = ALF_TicksBeforeLower | ALF_TicksBeyondUpper;
    x = -0.1;
    EXPECT_TRUE(a.TickOffset(x));
    EXPECT_DOUBLE_EQ(x, -0.025);
}

TEST(AxisValues, ConversionsForwardAndReversed)
{
    Axis a = LinearAxis();
    a.scale.lower = 2, a.scale.upper = 6, a.scale.factor = 10, a.scale.offset = 1;
    a.placement.length = 0.5;
    // A quarter of the way from 2 to 6 is 3, and its display value is 3 * 10 + 1 = 31. FromDisplay
    // is the inverse.
    EXPECT_EQ(a.ValueAt(0.25), 3);
    EXPECT_EQ(a.DisplayValueAt(0.25), 31);
    EXPECT_EQ(a.FromDisplay(31), 3);
    EXPECT_EQ(a.RelativeOf(5), 0.75);
    EXPECT_EQ(a.PageLengthOf(5), 0.375);
    EXPECT_EQ(a.SignedRange(), 4);
    EXPECT_DOUBLE_EQ(a.Epsilon(false), 4e-7);
    EXPECT_DOUBLE_EQ(a.Epsilon(true), 41e-7);
    // Reversed, relative positions count from the upper limit: a quarter of the way is 6 - 1 = 5.
    // The array versions below work in place and must follow the same direction.
    a.scale.reversed = 1;
    EXPECT_EQ(a.ValueAt(0.25), 5);
    EXPECT_EQ(a.RelativeOf(5), 0.25);
    EXPECT_EQ(a.SignedRange(), -4);

    Arry t;
    t.Init1D(ArryElemType::Double, 2);
    Put(t, 0, 0.25);
    Put(t, 1, 1);
    a.RelativeToAxisArray(t);
    EXPECT_EQ(t.GetDouble1D(0), 5);
    EXPECT_EQ(t.GetDouble1D(1), 2);
    a.AxisToRelativeArray(t);
    EXPECT_EQ(t.GetDouble1D(0), 0.25);
    EXPECT_EQ(t.GetDouble1D(1), 1);

    Axis l = LogAxis();
    l.scale.lower = -1, l.scale.upper = 2;
    double lim[2];
    // The exponents -1 and 2 become 0.1 and 100 in data terms. ToData raises ten to the value on
    // the log axis only; the linear axis returns 3 unchanged.
    l.LimitsInData(lim);
    EXPECT_DOUBLE_EQ(lim[0], 0.1);
    EXPECT_DOUBLE_EQ(lim[1], 100);
    EXPECT_DOUBLE_EQ(l.ToData(3), 1000);
    EXPECT_EQ(a.ToData(3), 3);
}

TEST(AxisValues, ValueAtPageSubtractsTheBox)
{
    Diagram d(DT_2D);
    AddGroups(d, 1);
    d.UpdateAxisSlots();
    Axis* x = d.GetAxis(0);
    Axis* y = d.GetAxis(1);
    x->scale.lower = 0, x->scale.upper = 10, x->placement.length = 0.5;
    y->scale.lower = 0, y->scale.upper = 4, y->placement.length = 0.25;
    // The box origin comes off in the axis's own direction, boxX for X and boxY for Y. What
    // remains is scaled by the length: 0.25 / 0.5 * 10 = 5.
    EXPECT_DOUBLE_EQ(x->ValueAtPage(d.s.boxX + 0.25), 5);
    EXPECT_DOUBLE_EQ(y->ValueAtPage(d.s.boxY + 0.25), 4);
    // An axis without length yields 0 instead of a division by zero.
    y->placement.length = 0;
    EXPECT_EQ(y->ValueAtPage(0.3), 0);
}

TEST(AxisLog, CurveDataHelpers)
{
    // The second argument is a direction and the third a set of bits, one per direction: 2 is bit
    // 1, so direction 1 is logarithmic and direction 0 is not.
    EXPECT_EQ(LogIfScaled(100, 1, 2), 2);
    EXPECT_EQ(LogIfScaled(100, 0, 2), 100);
    // Zero and negative values have no logarithm and become -308, near the lowest decimal exponent
    // of a normal double, so they stay finite.
    EXPECT_EQ(LogIfScaled(0, 1, 2), -308);
    EXPECT_EQ(LogIfScaled(-5, 1, 2), -308);
    double x = 1000;
    // Here the flag has already been picked out and any nonzero value means logarithmic. The
    // result is false when the value had no logarithm and was replaced; with flag 0 the value is
    // left alone and the result is true.
    EXPECT_TRUE(LogInPlace(x, 4));
    EXPECT_EQ(x, 3);
    x = -1;
    EXPECT_FALSE(LogInPlace(x, 1));
    EXPECT_EQ(x, -308);
    x = -1;
    EXPECT_TRUE(LogInPlace(x, 0));
    EXPECT_EQ(x, -1);
    EXPECT_DOUBLE_EQ(ExpIfScaled(2, 2, 4), 100);
    EXPECT_EQ(ExpIfScaled(2, 1, 4), 2);

    Arry a;
    a.Init1D(ArryElemType::Double, 2);
    Put(a, 0, 10);
    Put(a, 1, 1000);
    LogArrayIfScaled(a, 0, 1);
    EXPECT_DOUBLE_EQ(a.GetDouble1D(1), 3);
    ExpArrayIfScaled(a, 0, 1);
    EXPECT_NEAR(a.GetDouble1D(0), 10, 1e-12);
    EXPECT_NEAR(a.GetDouble1D(1), 1000, 1e-9);
    // Bit 1 is not set in the mask 1, so the array must come through untouched.
    ExpArrayIfScaled(a, 1, 1);
    EXPECT_NEAR(a.GetDouble1D(0), 10, 1e-12);
}

TEST(AxisSubdivision, RowsAndChoices)
{
    const int counts[9] = {1, 3, 3, 4, 4, 4, 9, 9, 9};
    for (int h = 0; h < 9; ++h)
        EXPECT_EQ(LogRowForCode(h).count, counts[h]) << h;
    // A code beyond the table gets the full row of nine steps.
    EXPECT_EQ(LogRowForCode(12).count, 9);
    double sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += LogRowForCode(8).steps[i];
    EXPECT_GT(sum, 1.0);   // the rounded steps add to a little more than a decade
    EXPECT_LT(sum, 1.0 + 1e-9);

    const char* texts[] = {"keine", "automatisch", "nur Dekaden", "1-2-5-10", "1-2-5-10", "1-2-4-7-10",
                           "1-2-3...9-10", "1-2-3...9-10", "1-2-3...9-10", "1-2-3...9-10", "1-2-3...9-10"};
    // The codes start at -2, hence the shift by two into the texts. Several codes share one
    // choice: 1 and 2 both show 1-2-5-10.
    for (int code = -2; code <= 8; ++code)
        EXPECT_STREQ(SubdivisionChoiceAt(SubdivisionChoiceOf(code)).text, texts[code + 2]) << code;
    EXPECT_EQ(SubdivisionChoiceOf(-3), -1);
    // Looking up the code of a choice must lead back to the same choice, although other codes are
    // folded into it.
    for (int i = 0; i < kSubdivisionChoiceCount; ++i)
        EXPECT_EQ(SubdivisionChoiceAt(SubdivisionChoiceOf(SubdivisionChoiceAt(i).code)).code,
                  SubdivisionChoiceAt(i).code);
}

TEST(DiagramFit, FitsAxesToTheirCurves)
{
    Diagram d(DT_2D);
    AddGroups(d, 2);
    AddXY(d, {0.3, 7.2}, {-3.7, 12.2}, 1);
    AddXY(d, {100, 200}, {1, 2}, 2);
    // An empty string reports success.
    EXPECT_EQ(d.FitAllAxes(true), "");
    EXPECT_NEAR(d.GetAxis(0)->scale.upper, 8 * kHigh, 1e-12);
    EXPECT_NEAR(d.GetAxis(1)->scale.lower, -5 * kLow, 1e-12);
    EXPECT_NEAR(d.GetAxis(1)->scale.step, 5, 1e-12);
    EXPECT_NEAR(d.GetAxis(3)->scale.lower, 100 * kLow, 1e-9);
    EXPECT_NEAR(d.GetAxis(3)->scale.upper, 200 * kHigh, 1e-9);

    // A linked axis keeps its root's scale; fitting it alone does nothing.
    d.GetAxis(4)->link = 2;
    d.GetAxis(4)->scale.lower = 77;
    EXPECT_EQ(d.FitUnlinkedAxis(4, true), "");
    EXPECT_EQ(d.GetAxis(4)->scale.lower, 77);
    EXPECT_EQ(d.FitAxisGroup(1, true), "");
    EXPECT_EQ(d.GetAxis(4)->scale.lower, d.GetAxis(1)->scale.lower);   // synchronised
    EXPECT_EQ(d.FitUnlinkedAxis(2, true), "");   // no Z in 2D
}

TEST(DiagramFit, CurvesOfLinkedGroupsAndLowerGroups)
{
    Diagram d(DT_2D);
    AddGroups(d, 3);
    AddXY(d, {0, 1}, {0, 1}, 1);
    // Mask 4 puts this curve in group 2, which leaves group 1 between two groups that have curves.
    AddXY(d, {0, 1}, {20, 30}, 4);
    // Group 1 has no curve of its own: the nearest group below with curves.
    d.FitAxis(4, true, true);
    EXPECT_NEAR(d.GetAxis(4)->scale.upper, 1 * kHigh, 1e-12);
    // Group 2's Y axis linked to group 0's: group 0 is fitted to both.
    d.GetAxis(7)->link = 2;
    d.FitAxis(1, false, true);
    EXPECT_EQ(d.GetAxis(1)->scale.lower, 0);
    EXPECT_EQ(d.GetAxis(1)->scale.upper, 30);
    // Without curves the axis keeps its range.
    Diagram empty(DT_2D);
    AddGroups(empty, 1);
    empty.GetAxis(0)->scale.upper = 9;
    EXPECT_EQ(empty.FitAxis(0, true, true), "");
    EXPECT_EQ(empty.GetAxis(0)->scale.upper, 9);
}

TEST(DiagramFit, ContourAxesGetTheirAutomaticStep)
{
    Diagram d(DT_Contour);
    AddGroups(d, 1);
    AddXY(d, {0.3, 7.2}, {1, 2}, 1);
    EXPECT_EQ(d.FitUnlinkedAxis(0, true), "");
    // Although rounding is asked for, contour axes end exactly at their data. Only step and first
    // tick are chosen automatically, with the same results as SetLimits with zero divisions on
    // this range.
    EXPECT_EQ(d.GetAxis(0)->scale.lower, 0.3);
    EXPECT_EQ(d.GetAxis(0)->scale.upper, 7.2);
    EXPECT_NEAR(d.GetAxis(0)->scale.step, 2, 1e-12);
    EXPECT_NEAR(d.GetAxis(0)->scale.startDistance, 0.7, 1e-7);
}

TEST(DiagramFit, TypeChangeFitsTheNewYAxis)
{
    Diagram d(DT_2D);
    AddGroups(d, 1);
    Curve* c = d.AddCurve(Doubles({0, 1, 2}).release(), Doubles({0.3, 2, 7.2}).release(),
                          Doubles({5, 6, 7}).release(), 1, true, false);
    ASSERT_TRUE(c);
    d.ChangeType(DT_3D);
    // The axis is looked up after the type change, since the change may give the diagram other
    // axes.
    const Axis* y = d.GetAxis(1);
    ASSERT_TRUE(y);
    double r[2];
    ASSERT_TRUE(c->DataRange(1, 3, r, true, 0));
    // The expectation comes from the curve's own range for direction 1, fitted on an axis outside
    // the diagram. Both sides go through the same arithmetic, so the limits and the step can be
    // compared exactly.
    Axis expected(nullptr);
    expected.FitRange(r[0], r[1], true);
    EXPECT_EQ(y->scale.lower, expected.scale.lower);
    EXPECT_EQ(y->scale.upper, expected.scale.upper);
    EXPECT_EQ(y->scale.step, expected.scale.step);
    EXPECT_NE(y->scale.upper, 1);   // not the default range
}

}  // namespace ORV_UNITY_ID
