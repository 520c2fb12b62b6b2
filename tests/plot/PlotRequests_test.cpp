// The plot window's request operations on a page without a screen: targets
// beyond the lists, removing, symbols, colours, colour coding, axes, new
// curves from arrays and data sets, the selection numbers and the name.
#include "plot/PlotRequests.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "data/ColorPalette.h"
#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "diagram/AxisGroup.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// A page of two 2D diagrams; the first holds `curves` curves, the second one.
class PlotRequestPage : public ::testing::Test {
protected:
    // A page with two curves in the first diagram suits most of the tests, and only the one on
    // removing fills it again. The fixture is built anew for each test, so no test sees another's
    // changes.
    void SetUp() override { Fill(2); }

    // Appends two diagrams to whatever the page holds. A second call in one test therefore needs
    // ClearPage first, or First() would still name the old diagram.
    void Fill(int curves)
    {
        for (int k = 0; k < 2; ++k) {
            auto d = std::make_unique<Diagram>(DT_2D);
            AddPlainAxes(*d, 2);
            // The second diagram gets one curve whatever the argument is, so curve 2 is valid in
            // the first diagram and beyond the list in the second.
            for (int i = 0; i < (k == 0 ? curves : 1); ++i)
                d->AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({i + 0.0, 1, 4}).release(), nullptr, 1, true,
                            false);
            window.AddDiagram(d.release(), true, nullptr, -1);
        }
        // Clears the modified mark after the setup, so that a later Modified() tells only what the
        // request under test did.
        window.SetModified(false);
    }
    // Indexes count from 0 here, while a PlotAddress counts diagrams and curves from 1:
    // PlotAddress{1, 2} is CurveAt(1).
    Diagram& First() { return *window.diagrams.GetDiagram(0); }
    Curve& CurveAt(int i) { return *First().GetCurve(i); }

    // Must stay declared before ops, which is bound to it in its initializer; members are
    // constructed in the order of their declaration.
    PlotWindow window{"Plot 1"};
    PlotRequests ops{window};
};

TEST_F(PlotRequestPage, TargetsBeyondTheListsAnswerZeroAndChangeNothing)
{
    // {2, 2} names a curve that exists in the first diagram but not in the second. The INT_MIN
    // entries catch a conversion to an index that subtracts 1 before it checks the range, as that
    // would overflow.
    const PlotAddress targets[] = {{3, 1}, {INT_MAX, 1}, {1, 3}, {1, INT_MAX}, {1, -1}, {1, INT_MIN}, {2, 2},
                                  {INT_MIN, 5}};
    for (const PlotAddress& t : targets) {
        SCOPED_TRACE(std::to_string(t.diagram) + "/" + std::to_string(t.curve));
        const PlotLineStyle style{1, 2, 3, 4};
        PlotCurveColors colors;
        colors.color = 5;
        const PlotColorRef ref{63, {1, 2, 3, 4, 5, 6}};
        EXPECT_EQ(ops.SetSymbol(t, 5, 10), 0);
        EXPECT_EQ(ops.SetLineStyle(t, style), 0);
        EXPECT_EQ(ops.SetColors(t, colors), 0);
        EXPECT_EQ(ops.SetColorCoding(t, PlotColorCoding{}), 0);
        EXPECT_EQ(ops.SetColorRef(t, ref), 0);
        EXPECT_EQ(ops.SetLegendText(t, "neu"), 0);
        EXPECT_EQ(ops.Selection(t).curve, 0);
    }
    // A symbol request that got through would show here: type 5 is stored as 8, not as the 0 the
    // curve started with.
    EXPECT_EQ(CurveAt(0).style.symbol, 0);
    EXPECT_EQ(CurveAt(1).style.colorNumber, 1);
    EXPECT_FALSE(window.Modified());
}

TEST_F(PlotRequestPage, RemoveTakesWhatTheNumbersName)
{
    // A positive curve number names one curve, -1 all curves of the diagram and -2 the diagram
    // itself; -3 is refused. With -2 the diagram number may be -1 for all diagrams. Each row
    // starts from two diagrams, with two curves in the first.
    struct Case {
        int32_t diagram, curve;
        int32_t answer;
        int curvesLeft, diagramsLeft;
    };
    const Case cases[] = {
        {1, 3, 0, 2, 2},    // the diagram has only two curves
        {1, 0, 1, 1, 2},    // 0 counts as 1
        {1, 2, 1, 1, 2},
        {1, -1, 1, 0, 2},   // every curve
        {1, -3, 0, 2, 2},
        {1, -2, 1, 1, 1},   // the diagram itself
        {-1, -2, 1, 0, 0},  // every diagram
        {-2, -2, 0, 2, 2},  // below -1 deletes nothing
        {5, -2, 0, 2, 2},
        {INT_MIN, -2, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.diagram) + "/" + std::to_string(c.curve));
        // SetUp has already filled the page and Fill appends, so the page is emptied before each
        // row. Fill also resets the modified mark that is compared at the end of the loop.
        window.ClearPage();
        Fill(2);
        EXPECT_EQ(ops.Remove(PlotAddress{c.diagram, c.curve}), c.answer);
        EXPECT_EQ(window.diagrams.Count(), c.diagramsLeft);
        // Once a diagram is gone, First() is the former second one or does not exist at all, so
        // curves are counted only while both remain.
        if (c.diagramsLeft == 2) {
            EXPECT_EQ(First().CurveCount(), c.curvesLeft);
        }
        EXPECT_EQ(window.Modified(), c.answer == 1);
    }
}

TEST_F(PlotRequestPage, SymbolNumbersOneToSeventeenAreStoredPlusThree)
{
    // Types 1 to 17 are shifted by 3, so 5 becomes 8 and 17 becomes 20, while 0 and 18 lie outside
    // that range and are stored as they are. The row with type 1 has to stay last: it leaves
    // symbol 4 on the curve, which the check of the negative type expects.
    const struct {
        int32_t type;
        int16_t stored;
    } cases[] = {{5, 8}, {17, 20}, {18, 18}, {0, 0}, {1, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(ops.SetSymbol(PlotAddress{1, 1}, c.type, 0), 1);
        EXPECT_EQ(CurveAt(0).style.symbol, c.stored) << c.type;
    }
    // Type and size are taken independently: the negative type leaves the symbol alone, yet the
    // size of 250 is still stored.
    EXPECT_EQ(ops.SetSymbol(PlotAddress{1, 1}, -1, 250), 1);
    EXPECT_EQ(CurveAt(0).style.symbol, 4) << "a negative type keeps the symbol";
    EXPECT_EQ(CurveAt(0).style.symbolSize, 250);
}

TEST_F(PlotRequestPage, ColoursReadNoneAsMinusOneAndKeepMinusTwo)
{
    const PlotAddress t{1, 2};
    // Only the line colour and the first two area colours are set. The other entries keep their
    // defaults, which SetColors reads as leave unchanged, not as none.
    PlotCurveColors write;
    write.color = 7;
    write.area[0] = 0x123456;  // area colour 3, the fill
    write.area[1] = -1;        // colour A: none
    EXPECT_EQ(ops.SetColors(t, write), 1);
    PlotCurveColors read;
    EXPECT_EQ(ops.ReadColors(t, read), 1);
    EXPECT_EQ(read.color, 7);
    EXPECT_EQ(read.area[0], 0x123456);
    EXPECT_EQ(read.area[1], -1);
    EXPECT_EQ(read.area[2], -1) << "colour B starts as none";
    EXPECT_EQ(read.area[3], 0x0000C0) << "the mesh colour was kept";
}

TEST_F(PlotRequestPage, ColourCodingUsesAreStoredInTheCurvesOrder)
{
    // Uses 1, 2 and 3 are stored as 3, 1 and 2. Use 5 is 4 + 1 and is stored as 4 + 3 = 7. The row
    // with 5 has to come last, because the request with defaults below expects to find 7.
    const std::pair<int32_t, uint16_t> cases[] = {{1, 3}, {2, 1}, {3, 2}, {0, 0}, {5, 7}};
    for (const auto& [use, stored] : cases) {
        PlotColorCoding k;
        k.use = use;
        EXPECT_EQ(ops.SetColorCoding(PlotAddress{1, 1}, k), 1);
        EXPECT_EQ(CurveAt(0).colors.scaleUse, stored) << use;
    }
    PlotColorCoding keep;
    EXPECT_EQ(ops.SetColorCoding(PlotAddress{1, 1}, keep), 1);
    EXPECT_EQ(CurveAt(0).colors.scaleUse, 7) << "every default keeps";
}

TEST_F(PlotRequestPage, AxisLimitsStepsLinksAndFormats)
{
    // The option bits say which fields count: 2 takes min, 4 max and 8 the number of steps. Min is
    // left at its default, so the range from 0 to 10 in 4 steps gives a step of 2.5.
    PlotAxisChange limits;
    limits.axis = 1;
    limits.options = 2 | 4 | 8;
    limits.max = 10;
    limits.n = 4;
    EXPECT_EQ(ops.SetAxis(PlotAddress{1, 0}, limits), 1);
    const Axis* y = First().GetAxis(1);
    EXPECT_DOUBLE_EQ(y->scale.step, 2.5);
    EXPECT_DOUBLE_EQ(y->scale.upper, 10);

    // SetAxis uses the request in both directions. With bit 4 alone it takes max from it and fills
    // min with the axis's present lower limit, so the caller ends up with both limits.
    PlotAxisChange only;
    only.axis = 1;
    only.options = 4;
    only.max = 20;
    EXPECT_EQ(ops.SetAxis(PlotAddress{1, 0}, only), 1);
    EXPECT_DOUBLE_EQ(only.min, y->scale.lower) << "the limit not taken is written back";

    // With option 1, type -10 - n links the axis to axis n, and -9 removes the link. The axis
    // stores n + 1, so that 0 can mean no link: -10 gives 1, and -10 - 40 asks for an axis 40 that
    // the diagram lacks.
    PlotAxisChange link;
    link.axis = 1;
    link.options = 1;
    link.type = -10;
    EXPECT_EQ(ops.SetAxis(PlotAddress{1, 0}, link), 1);
    EXPECT_EQ(y->link, 1) << "linked to axis 0";
    link.type = -9;
    EXPECT_EQ(ops.SetAxis(PlotAddress{1, 0}, link), 1);
    EXPECT_EQ(y->link, 0);
    link.type = -10 - 40;
    EXPECT_EQ(ops.SetAxis(PlotAddress{1, 0}, link), 0) << "no axis 40";

    PlotAxisChange format;
    format.axis = 0;
    format.options = 16;
    // A format that is not accepted makes the request answer 0; %q is not a standard printf
    // conversion.
    format.format = "%q{";
    EXPECT_EQ(ops.SetAxis(PlotAddress{1, 0}, format), 0);
}

TEST_F(PlotRequestPage, AxisRequestsRefuseWhatTheModelCannotHold)
{
    // Compared after every request, since a lookup that created missing groups on demand would
    // grow the diagram even when the request itself is refused.
    const int groups = First().Groups().Count();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int32_t axis;
        uint32_t options;
        double min, max;
        int32_t answer;
    };
    // An axis number from 0 up names one axis, a negative one a whole group to be fitted, with -1
    // for group 0. A missing axis is refused with 0, but a missing group counts as done and
    // answers 1. INT_MIN is listed because it cannot be negated in an int32_t.
    const Case cases[] = {
        {45, 0, 0, 0, 0},              // group 15
        {1000000, 6, 0, 1, 0},         // far beyond
        {INT_MAX, 0, 0, 0, 0},
        {1, 2 | 4, nan, 1, 0},         // a limit that is no number
        {1, 2 | 4, 0, INFINITY, 0},
        {-(1 << 30), 0, 0, 0, 1},      // a group that is not there: nothing to fit
        {INT_MIN, 0, 0, 0, 1},
        {-1, 0, 0, 0, 1},              // group 0 fitted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        const Axis* y = First().GetAxis(1);
        const double lower = y->scale.lower, upper = y->scale.upper;
        PlotAxisChange change;
        change.axis = c.axis;
        change.options = c.options;
        change.min = c.min;
        change.max = c.max;
        EXPECT_EQ(ops.SetAxis(PlotAddress{1, 0}, change), c.answer);
        EXPECT_EQ(First().Groups().Count(), groups);
        // Only the rows with the NaN and the infinite limit address axis 1. Neither limit may be
        // stored, not even the valid one of the pair. The other rows are left out because fitting
        // group 0 may move the limits.
        if (c.axis == 1) {
            EXPECT_EQ(y->scale.lower, lower);
            EXPECT_EQ(y->scale.upper, upper);
        }
    }
}

TEST_F(PlotRequestPage, NewCurvesFromArraysAreCopiesAndBadShapesAreRefused)
{
    auto x = ValuesArry({0, 1, 2, 3});
    auto y = ValuesArry({3, 2, 1, 0});
    auto shortY = ValuesArry({1, 2});
    PlotCurveSource s;
    s.x = x.get();
    s.y = y.get();
    // The answer is the new curve's number counted from 1, so 3 after the two curves of the
    // fixture, and 0 stands for refused.
    EXPECT_EQ(ops.AddCurve(PlotAddress{1, 0}, s), 3);
    // The curve holds an array of its own, so the caller keeps ownership of x and y and can use
    // them for further requests.
    EXPECT_NE(CurveAt(2).GetArray(0), x.get());
    s.y = shortY.get();
    EXPECT_EQ(ops.AddCurve(PlotAddress{1, 0}, s), 0);
    s.y = nullptr;
    EXPECT_EQ(ops.AddCurve(PlotAddress{1, 0}, s), 0);
    // With valid data back in the source, the refusal can only come from the diagram number 7.
    s.y = y.get();
    EXPECT_EQ(ops.AddCurve(PlotAddress{7, 0}, s), 0);
    s.groupMask = INT_MIN;
    EXPECT_EQ(ops.AddCurve(PlotAddress{1, 0}, s), 4) << "a mask without group bits";
    // DeleteCurve takes an index from 0, so 3 is the curve that was just added as number 4.
    First().DeleteCurve(3);
    EXPECT_EQ(First().CurveCount(), 3);

    // New data for a curve: the same rules.
    s.y = shortY.get();
    EXPECT_EQ(ops.SetCurveData(PlotAddress{1, 1}, s), 0);
    s.y = nullptr;
    EXPECT_EQ(ops.SetCurveData(PlotAddress{1, 1}, s), 0);
    // Checked between the refused requests and the accepted one: a replacement that dropped the
    // old data before testing the new would show here as a lost curve.
    EXPECT_EQ(CurveAt(0).PointCount(), 3) << "the curve kept its data";
    s.y = y.get();
    EXPECT_EQ(ops.SetCurveData(PlotAddress{1, 1}, s), 1);
    EXPECT_EQ(CurveAt(0).PointCount(), 4);
}

TEST_F(PlotRequestPage, NewCurveOfADataSetTakesItsTitleLayoutAndIndex)
{
    QuelmoData set;
    set.X.Assign(*ValuesArry({0, 1, 2}), 0);
    set.Y.Assign(*ValuesArry({5, 6, 7}), 0);
    set.SetTitle("Messung 1");
    set.colors.colorNumber = 3;
    // With fromSet the data comes from the set, so x and y stay empty. The set index 4 must arrive
    // unchanged as the curve's data set number.
    PlotCurveSource s;
    s.fromSet = true;
    s.set = &set;
    s.reference = true;
    s.setIndex = 4;
    EXPECT_EQ(ops.AddCurve(PlotAddress{1, 0}, s), 3);
    const Curve& c = CurveAt(2);
    EXPECT_EQ(c.legend.text, "Messung 1");
    EXPECT_EQ(c.style.colorNumber, 3);
    ASSERT_NE(c.Data(), nullptr);
    EXPECT_EQ(c.Data()->dataSetNumber, 4);
    // The mesh colour is derived from the page's colour of the set's number, 3, scaled by 0.625;
    // it is not copied from the set.
    EXPECT_EQ(c.colors.meshColor, ScaleColor(window.Page().Settings().GetColor(3), 0.625));

    // The missing set is refused although the rest of the source is still filled in from the
    // request that succeeded.
    s.set = nullptr;
    EXPECT_EQ(ops.AddCurve(PlotAddress{1, 0}, s), 0);
}

TEST_F(PlotRequestPage, SelectionNumbersAndLegend)
{
    // Index 1 is the second diagram. Address {0, 0} then stands for the current selection and is
    // answered in numbers from 1: diagram 2, curve 1.
    window.SelectDiagram(1, false);
    PlotSelectionNumbers n = ops.Selection(PlotAddress{0, 0});
    EXPECT_EQ(n.diagram, 2);
    EXPECT_EQ(n.curve, 1);
    n = ops.Selection(PlotAddress{1, 2});
    EXPECT_EQ(n.diagram, 1);
    EXPECT_EQ(n.curve, 2);
    EXPECT_EQ(ops.Selection(PlotAddress{1, 3}).curve, 0);

    EXPECT_EQ(ops.SetLegendText(PlotAddress{1, 2}, "Zweite"), 1);
    DiagLegend legend;
    First().GetLegend(legend);
    EXPECT_EQ(CurveAt(1).legend.text, "Zweite");
    // Setting a curve's text also turns the diagram's legend on, without a call of ShowLegend.
    EXPECT_EQ(legend.shown, 1);
    EXPECT_EQ(ops.ShowLegend(PlotAddress{1, 2}, false), 1);
    First().GetLegend(legend);
    EXPECT_EQ(legend.shown, 0);
}

TEST_F(PlotRequestPage, NameIsBoundedAndTheModifiedMarkAnswersItsOldState)
{
    ops.SetName(std::string(200, 'a'));
    EXPECT_EQ(ops.Name().size(), 79u);
    // SetModified answers the mark as it was before the call. That it is still false here also
    // shows that SetName does not mark the page.
    EXPECT_FALSE(ops.SetModified(true));
    EXPECT_TRUE(ops.SetModified(false));
}

TEST_F(PlotRequestPage, DiagramRowsNameTitleCaptionOrShownLegendTitle)
{
    // A row takes the diagram's title, and without one its caption or a legend title. The second
    // diagram's legend title is left out at first because its legend is not shown. Keys count up
    // from the number passed in, here 5 and 6.
    First().s.title = "Spektrum";
    window.diagrams.GetDiagram(1)->s.legendTitle = "Legende";
    std::vector<std::pair<std::string, int32_t>> rows;
    const auto add = [&rows](const std::string& text, int32_t key) { rows.emplace_back(text, key); };
    EXPECT_EQ(window.ListDiagrams(add, 5), 2);
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, int32_t>>{{"Diagramm 1 (Spektrum)", 5}, {"Diagramm 2", 6}}));
    rows.clear();
    window.diagrams.GetDiagram(1)->s.legendShown = 1;
    First().s.title.clear();
    First().s.caption = std::string(150, 'x');
    window.ListDiagrams(add, 1);
    // The limit applies to the whole row, including the words before the bracket, so the 150
    // characters of the caption are cut to fit 99.
    EXPECT_EQ(rows[0].first.size(), 99u);
    EXPECT_EQ(rows[1].first, "Diagramm 2 (Legende)");
}

}  // namespace

}  // namespace ORV_UNITY_ID
