/*
 * Checks how new diagrams are built from a settings profile and how data sets are turned into
 * curves in them. The profile tests feed key and text pairs through an in-memory DiagProfile to
 * NewDiagramFromProfile, then compare axes, box and angle with expected values or with those of a
 * plain Diagram. The data set tests start from such a diagram, because the curves go into axis
 * groups that must already exist, and look at the arrays, colours, legends and groups of the
 * result. Axis indices are direction + 3 x group, and a link of n names axis n - 1, with 0 for
 * none.
 */
#include "diagram/DiagramDefaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "base/Arry.h"
#include "data/CurveLayoutX.h"
#include "data/d2DSet.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// A settings section held as texts: numbers are lists "a,b,c", integers
// decimal texts.
class MapProfile : public DiagProfile {
public:
    // Takes a brace list so that a test can write its profile inline; {} is a profile in which
    // every key is missing and the defaults apply.
    MapProfile(std::initializer_list<std::pair<const std::string, std::string>> v) : values(v) {}
    // Returns how many numbers were stored, 0 for a missing key. Elements of out past that count
    // stay untouched, so the caller can tell a short list from a complete one.
    int ReadDoubles(const char* name, double* out, int n) const override
    {
        auto it = values.find(name);
        if (it == values.end())
            return 0;
        std::stringstream in(it->second);
        std::string item;
        int count = 0;
        // The count is tested before reading, so out never receives more than n numbers. A list
        // longer than n therefore looks like one of exactly n; a caller that wants to notice a
        // surplus has to ask for more.
        while (count < n && std::getline(in, item, ','))
            out[count++] = std::atof(item.c_str());
        return count;
    }
    int32_t ReadInt(const char* name, int32_t def) const override
    {
        auto it = values.find(name);
        return it == values.end() ? def : std::atoi(it->second.c_str());
    }
    bool ReadText(const char* name, std::string& out, int size) const override
    {
        auto it = values.find(name);
        // The size includes the terminating zero: "zu lang fuer 15" has 15 characters and fails
        // for a size of 15. On failure out keeps its content, which lets a default name survive.
        if (it == values.end() || int(it->second.size()) >= size)
            return false;
        out = it->second;
        return true;
    }
    std::map<std::string, std::string> values;
};

struct AxisExpect {
    int index;
    // When false, type and link are not compared and the zeros in the lists are mere fillers.
    bool present;
    int type;
    int link;
};

void ExpectAxes(const Diagram& d, std::initializer_list<AxisExpect> list)
{
    for (const AxisExpect& e : list) {
        SCOPED_TRACE("axis " + std::to_string(e.index));
        const Axis* a = d.GetAxis(e.index);
        // A failed assertion leaves this helper but not the calling test: the remaining axes of
        // the list are skipped, and the caller goes on.
        ASSERT_EQ(a != nullptr, e.present);
        if (!a)
            continue;
        EXPECT_EQ(a->type, e.type);
        EXPECT_EQ(a->link, e.link);
    }
}

void PutMatrix(Arry& a, uint32_t n0, uint32_t n1)
{
    // Widened before multiplying, so the product is not cut to 32 bits.
    std::vector<double> v(size_t(n0) * n1);
    // Values run 0 to 6 and start over: a 4 by 2 matrix gets 0, 1, 2, 3, 4, 5, 6, 0.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i % 7);
    VectorToMatrix(a, v, n0, n1);
}

}  // namespace

TEST(NewDiagramFromProfile, TwoDimensionalAxesFollowTheirKeys)
{
    struct Case {
        const char* name;
        MapProfile profile;
        // The list does not own its elements; they live as long as the array of cases initialised
        // in place below. A copied Case would still point to them.
        std::initializer_list<AxisExpect> axes;
    };
    // In 2D the profile numbers axes without Z: Axis1 and Axis2 are indices 0 and 1, Axis3 and
    // Axis4 are indices 3 and 4. A negative type removes the axis.
    const Case cases[] = {
        {"Defaults", {}, {{0, true, AT_Linear, 0}, {1, true, AT_Linear, 0}, {3, true, AT_Undivided, 1}, {4, true, AT_Undivided, 0}}},
        {"Axis4 dropped", {{"Axis4.Type", "-1"}}, {{3, true, AT_Undivided, 1}, {4, false, 0, 0}}},
        // The X axis of group 1 is linked to X of group 0 whatever was read.
        {"Axis3 link 5", {{"Axis3.Type", "2"}, {"Axis3.Link", "5"}}, {{3, true, AT_Linear, 1}}},
        // The ordinate keeps the link the profile gives it.
        {"Axis4 link 2", {{"Axis4.Type", "2"}, {"Axis4.Link", "2"}}, {{4, true, AT_Linear, 2}}},
        {"Axis1 dropped", {{"Axis1.Type", "-7"}}, {{0, false, 0, 0}, {1, true, AT_Linear, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_2D, ND_Standard, &c.profile));
        ExpectAxes(*d, c.axes);
    }
}

TEST(NewDiagramFromProfile, TwoDimensionalNamesPositionsAndGrids)
{
    // Axis2 is the Y axis, index 1. Axis1 carries a name that does not fit, to show that one
    // rejected key leaves the others in force.
    const MapProfile p{{"Axis2.Name", "Zeit"},   {"Axis2.Pos", "0.25"}, {"Axis2.Grid", "0.02"},
                       {"Axis1.Name", "zu lang fuer 15"}, {"Position", "0.2,0.3"}};
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_2D, ND_Standard, &p));
    EXPECT_EQ(d->GetAxis(1)->name, "Zeit");
    EXPECT_DOUBLE_EQ(d->GetAxis(1)->sides[0].position, 0.25);
    EXPECT_DOUBLE_EQ(d->GetAxis(1)->sides[0].grid, 0.02);
    // Too long for 15 bytes: the default name stays.
    EXPECT_EQ(d->GetAxis(0)->name, "X1-Achse");
    EXPECT_EQ(d->GetAxis(4)->name, "Y2-Achse");
    EXPECT_DOUBLE_EQ(d->s.boxX, 0.2);
    EXPECT_DOUBLE_EQ(d->s.boxY, 0.3);

    // The simple form has one group and no grid, even with grid keys.
    std::unique_ptr<Diagram> simple(NewDiagramFromProfile(DT_2D, ND_Simple, &p));
    // Two axes instead of the four of the standard form, which adds a second group.
    EXPECT_EQ(simple->CountAxes(true), 2);
    EXPECT_DOUBLE_EQ(simple->GetAxis(0)->sides[0].grid, 0);
    // This is the axis whose key asks for a grid of 0.02.
    EXPECT_DOUBLE_EQ(simple->GetAxis(1)->sides[0].grid, 0);
}

TEST(NewDiagramFromProfile, SizeIsTakenOnlyWithItsExactCountAndAngleOnlyAfterIt)
{
    struct Case {
        const char* name;
        int type;
        MapProfile profile;
        double width, depth, angle;
    };
    // Reference objects for the defaults, so the expectations do not repeat constants that belong
    // to Diagram.
    const Diagram plain2D(DT_2D), plain3D(DT_3D);
    // A 2D size needs two numbers, 3D and contour sizes need three. With any other count tried
    // here the whole size is ignored, and the angle stays at its default even though "20" is
    // present.
    const Case cases[] = {
        {"2D two numbers", DT_2D, {{"Size", "0.5,0.4"}}, 0.5, plain2D.s.spaceLength, plain2D.s.spaceAngle},
        {"2D three numbers", DT_2D, {{"Size", "0.5,0.4,0.2"}, {"Angle", "20"}}, plain2D.s.boxWidth,
         plain2D.s.spaceLength, plain2D.s.spaceAngle},
        {"3D three numbers", DT_3D, {{"Size", "0.5,0.4,0.2"}, {"Angle", "20"}}, 0.5, 0.2, 20},
        {"3D two numbers, angle unread", DT_3D, {{"Size", "0.5,0.4"}, {"Angle", "20"}}, plain3D.s.boxWidth,
         plain3D.s.spaceLength, plain3D.s.spaceAngle},
        {"Contour three numbers", DT_Contour, {{"Size", "0.5,0.4,0.2"}, {"Angle", "30"}}, 0.5, 0.2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Diagram> d(NewDiagramFromProfile(c.type, ND_Standard, &c.profile));
        EXPECT_DOUBLE_EQ(d->s.boxWidth, c.width);
        EXPECT_DOUBLE_EQ(d->s.spaceLength, c.depth);
        EXPECT_DOUBLE_EQ(d->s.spaceAngle, c.angle);
    }
}

TEST(NewDiagramFromProfile, StandardThreeDimensionalHasSixAxesWithALinkedDottedSecondGroup)
{
    // The axis keys of the standard form stay unread.
    const MapProfile p{{"Axis4.Type", "-1"}};
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_3D, ND_Standard, &p));
    // Axis4 with type -1 would remove an axis if the key were read; a count of six proves it was
    // not.
    EXPECT_EQ(d->CountAxes(true), 6);
    for (int dir = 0; dir < 3; ++dir) {
        SCOPED_TRACE(dir);
        const Axis* a = d->GetAxisAt(dir, 1);
        ASSERT_NE(a, nullptr);
        // Each axis of the second group is tied to the axis of the same direction in group 0: X to
        // 1, Y to 2, Z to 3.
        EXPECT_EQ(a->link, dir + 1);
        EXPECT_DOUBLE_EQ(a->sides[0].grid, -0.01);
        EXPECT_DOUBLE_EQ(a->sides[1].grid, -0.01);
        EXPECT_FALSE(a->HasSideFlag(1, 0) || a->HasSideFlag(1, 1) || a->HasSideFlag(16, 0) || a->HasSideFlag(16, 1));
        EXPECT_EQ(d->GetAxisAt(dir, 0)->link, 0);
    }
    EXPECT_EQ(d->s.dataAreaColor, 0xE0F0E0u);
    EXPECT_EQ(d->s.backgroundColor, kDiagNoColor);
}

TEST(NewDiagramFromProfile, SimpleThreeDimensionalReadsTwelveSlots)
{
    std::unique_ptr<Diagram> bare(NewDiagramFromProfile(DT_3D, ND_Simple, nullptr));
    EXPECT_EQ(bare->CountAxes(true), 3);

    // Here every direction has its own number, so AxisN is index N - 1: Axis5 is Y and Axis4 is X
    // of group 1, Axis3 is Z of group 0.
    const MapProfile p{{"Axis5.Type", "2"}, {"Axis5.Pos", "0.5,0.6"}, {"Axis5.Grid", "0.1"}, {"Axis5.Link", "9"},
                       {"Axis4.Type", "2"}, {"Axis3.Type", "-1"}};
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_3D, ND_Simple, &p));
    // The three basic axes, less Z, plus X and Y of group 1.
    EXPECT_EQ(d->CountAxes(true), 4);
    const Axis* y1 = d->GetAxis(4);
    ASSERT_NE(y1, nullptr);
    EXPECT_DOUBLE_EQ(y1->sides[0].position, 0.5);
    EXPECT_DOUBLE_EQ(y1->sides[1].position, 0.6);
    // One number of a two-number grid is ignored: the placed grids stay 0.
    EXPECT_DOUBLE_EQ(y1->sides[0].grid, 0);
    // In 3D only Z keeps its own link; X and Y of further groups follow group 0.
    EXPECT_EQ(y1->link, 2);
    // Its key gives no link at all, and the link to X is set all the same.
    EXPECT_EQ(d->GetAxis(3)->link, 1);
    EXPECT_EQ(d->GetAxis(2), nullptr);
}

TEST(NewDiagramFromProfile, PlacedPositionsByGroup)
{
    struct Case {
        int group;
        // Each pair is position1 and position2 of the axis in that direction. Group 5 repeats the
        // positions of group 1.
        double x[2], y[2], z[2];
    };
    const Case cases[] = {
        {0, {0, 0}, {0, 1}, {0, 0}}, {1, {1, 0}, {0, 0}, {0, 1}}, {2, {1, 1}, {1, 0}, {1, 1}},
        {3, {0, 1}, {1, 1}, {1, 0}}, {5, {1, 0}, {0, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        const double* want[3] = {c.x, c.y, c.z};
        for (int dir = 0; dir < 3; ++dir) {
            AxisSpec s;
            s.InitPlaced(dir, c.group);
            EXPECT_DOUBLE_EQ(s.position1, want[dir][0]) << dir;
            EXPECT_DOUBLE_EQ(s.position2, want[dir][1]) << dir;
            EXPECT_DOUBLE_EQ(s.grid1, 0);
            EXPECT_DOUBLE_EQ(s.grid2, 0);
        }
    }
}

TEST(NewDiagramFromProfile, ContourHasCentredZTicksAndATemplateCurve)
{
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_Contour, ND_Standard, nullptr));
    // The second group has X and Y but no Z, index 5. Unlike the 2D default, where it is 0, the
    // link of the second Y axis is 2.
    ExpectAxes(*d, {{0, true, AT_Linear, 0}, {1, true, AT_Linear, 0}, {2, true, AT_Linear, 0},
                    {3, true, AT_Undivided, 1}, {4, true, AT_Undivided, 2}, {5, false, 0, 0}});
    EXPECT_DOUBLE_EQ(d->GetAxis(1)->sides[1].position, 0);
    EXPECT_DOUBLE_EQ(d->GetAxis(2)->labelStyle.outerTick, 0.5);
    EXPECT_DOUBLE_EQ(d->GetAxis(4)->sides[0].position, 0);
    EXPECT_DOUBLE_EQ(d->GetAxis(4)->sides[1].position, 1);
    // The template curve exists before any data is added and holds no points.
    ASSERT_NE(d->TemplateCurve(), nullptr);
    EXPECT_EQ(d->TemplateCurve()->PointCount(), 0);

    std::unique_ptr<Diagram> simple(NewDiagramFromProfile(DT_Contour, ND_Simple, nullptr));
    EXPECT_EQ(simple->CountAxes(true), 3);
}

TEST(AddDataSetToDiagram, OneArrayBecomesACurveOverIndexValues)
{
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_2D, ND_Standard, nullptr));
    d2DSet set;
    // Swap exchanges contents with the temporary array, which then dies with the set's former
    // empty content.
    set.X.Swap(*ValuesArry({5, 4, 8, 1, 3}));
    EXPECT_EQ(AddDataSetToDiagram(d.get(), set, nullptr, "Titel", nullptr), 1);
    ASSERT_EQ(d->CurveCount(), 1);
    Curve* c = d->GetCurve(0);
    // With a single array the values become ordinates, and the abscissas count from 0.
    EXPECT_EQ(ArryToVector(*c->GetArray(0)), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ArryToVector(*c->GetArray(1)), (std::vector<double>{5, 4, 8, 1, 3}));
    EXPECT_EQ(c->legend.text, "X");
    EXPECT_EQ(c->style.colorNumber, 2);
    // The low 16 bits hold one bit per axis group: 1 is the first group, 2 the second.
    EXPECT_EQ(c->form.groupMask & 0xFFFF, 1);
    // Copies: the set keeps its own array.
    EXPECT_NE(c->GetArray(1), &set.X);
}

TEST(AddDataSetToDiagram, PairWithAnUnfittingMatrixPutsItsZCurveIntoGroupTwo)
{
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_2D, ND_Standard, nullptr));
    d2DSet set;
    set.X.Swap(*ValuesArry({1, 2, 3}));
    set.Y.Swap(*ValuesArry({4, 5, 6}));
    // Four by two cannot be a grid over three X and three Y values, so Z is drawn as a curve of
    // its own.
    PutMatrix(set.Z, 4, 2);
    CurveLayoutX layout;
    layout.Init();
    layout.line.density = -30;
    layout.ShowDataLabels(true);
    ASSERT_EQ(AddDataSetToDiagram(d.get(), set, &layout, "Messung", nullptr), 2);
    const Curve* pair = d->GetCurve(0);
    // The curve refers to the set's own array here, unlike the copy made for a set with one array.
    EXPECT_EQ(pair->GetArray(0), &set.X);
    EXPECT_EQ(pair->legend.text, "Messung");
    EXPECT_NE(pair->GetDataLabelParams(), nullptr);
    const Curve* z = d->GetCurve(1);
    EXPECT_EQ(z->form.groupMask & 0xFFFF, 2);
    EXPECT_EQ(z->legend.text, "Z");
    // The colour number differs by array: X alone got 2, Z gets 4.
    EXPECT_EQ(z->style.colorNumber, 4);
    EXPECT_EQ(ArryToVector(*z->GetArray(1)), (std::vector<double>{0, 1}));
    const Axis* x1 = d->GetAxisAt(0, 1);
    ASSERT_NE(x1, nullptr);
    // This axis starts undivided and linked to X of group 0. The Z curve has abscissas unrelated
    // to X, so the axis becomes linear with a scale of its own.
    EXPECT_EQ(x1->type, AT_Linear);
    EXPECT_EQ(x1->link, 0);
}

TEST(AddDataSetToDiagram, GridIsOneCurveAndEmptySetsMakeNone)
{
    std::unique_ptr<Diagram> d(NewDiagramFromProfile(DT_3D, ND_Standard, nullptr));
    d2DSet grid;
    grid.X.Swap(*ValuesArry({1, 2, 3}));
    grid.Y.Swap(*ValuesArry({4, 5}));
    // Three by two matches the three X and two Y values, so all three arrays go into one curve,
    // with the matrix as its third.
    PutMatrix(grid.Z, 3, 2);
    EXPECT_EQ(AddDataSetToDiagram(d.get(), grid, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(d->GetCurve(0)->GetArray(2), &grid.Z);

    d2DSet empty;
    EXPECT_EQ(AddDataSetToDiagram(d.get(), empty, nullptr, nullptr, nullptr), 0);
    // Still the one curve of the grid: an empty set adds nothing and returns 0.
    EXPECT_EQ(d->CurveCount(), 1);
}

}  // namespace ORV_UNITY_ID
