// Calculus and order of the Filter menu through its routing: derivative and
// its inverse, the running integral (also on integer Y), exchanging X and
// Y, sorting curves, lists and grids, reversing, and cutting to sections.
#include "data/SetCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "SetCommandFakes.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

// One row of the command table: the arrays to start from and the arrays expected afterwards. An
// empty z means the set has no Z, and an empty wantZ means none may appear.
struct OrderCase {
    const char* name;
    int command;
    V x, y, z;
    std::vector<int32_t> zExtents;  // a grid's matrix; none: Z one-dimensional
    ArryElemType yType;
    V wantX, wantY, wantZ;
};

void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr ArryElemType D = ArryElemType::Double;

// Command 7134 gives an inner point the plain mean of its two neighbouring segment slopes and an
// end point the slope of its one segment: 0, 2, 8 over 0, 1, 3 has slopes 2 and 3, hence 2, 2.5,
// 3. For 7135 Y starts at 0; the second slope is 2 * 2.5 - 2 = 3, so Y is 0, 2, 2 + 3 * 2 = 8.
// 7136 sums trapezoids: 0.5, then 0.5 + 2.5 = 3; with integer Y the stored 0.5 becomes 0, but the
// sum keeps it and still ends at 3.
const OrderCase kOrderCases[] = {
    {"SlopesOfUnevenX", 7134, {0, 1, 3}, {0, 2, 8}, {}, {}, D, {0, 1, 3}, {2, 2.5, 3}, {}},
    {"SlopesOfSquares", 7134, {0, 1, 2, 3}, {0, 1, 4, 9}, {}, {}, D, {0, 1, 2, 3}, {1, 2, 4, 5}, {}},
    {"TwoPointsShareTheirSlope", 7134, {1, 3}, {1, 5}, {}, {}, D, {1, 3}, {2, 2}, {}},
    {"UndoOfUnevenSlopes", 7135, {0, 1, 3}, {2, 2.5, 3}, {}, {}, D, {0, 1, 3}, {0, 2, 8}, {}},
    {"UndoOfSquareSlopes", 7135, {0, 1, 2, 3}, {1, 2, 4, 5}, {}, {}, D, {0, 1, 2, 3}, {0, 1, 4, 9}, {}},
    {"IntegralOfSquares", 7136, {0, 1, 2}, {0, 1, 4}, {}, {}, D, {0, 1, 2}, {0, 0.5, 3}, {}},
    {"IntegralOfIntegerYSumsInDouble", 7136, {0, 1, 2}, {0, 1, 4}, {}, {}, ArryElemType::Int, {0, 1, 2}, {0, 0, 3}, {}},
    {"IntegralOfOnesOnUnevenX", 7136, {0, 1, 3}, {1, 1, 1}, {}, {}, D, {0, 1, 3}, {0, 1, 3}, {}},
    {"SwapOfCurve", 7137, {1, 2}, {3, 4}, {}, {}, D, {3, 4}, {1, 2}, {}},
    {"SwapTransposesGrid", 7137, {1, 2}, {5, 6, 7}, {1, 2, 3, 4, 5, 6}, {2, 3}, D, {5, 6, 7}, {1, 2}, {1, 4, 2, 5, 3, 6}},
    {"CurveUpByX", 7143, {3, 1, 2}, {30, 10, 20}, {}, {}, D, {1, 2, 3}, {10, 20, 30}, {}},
    {"ListDownByZ", 7148, {1, 2, 3}, {4, 5, 6}, {7, 9, 8}, {}, D, {2, 3, 1}, {5, 6, 4}, {9, 8, 7}},
    {"ListUpByXCarriesZ", 7143, {2, 1}, {5, 6}, {7, 8}, {}, D, {1, 2}, {6, 5}, {8, 7}},
    {"CurveWithOtherZByYMovesXOnly", 7144, {1, 2, 3}, {3, 1, 2}, {9, 8}, {}, D, {2, 3, 1}, {1, 2, 3}, {9, 8}},
    {"GridDownByXMovesRows", 7146, {1, 2}, {5, 6, 7}, {1, 2, 3, 4, 5, 6}, {2, 3}, D, {2, 1}, {5, 6, 7}, {4, 5, 6, 1, 2, 3}},
    {"GridUpByYMovesColumns", 7144, {1, 2}, {7, 5, 6}, {1, 2, 3, 4, 5, 6}, {2, 3}, D, {1, 2}, {5, 6, 7}, {2, 3, 1, 5, 6, 4}},
    {"ReverseList", 7149, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}, D, {3, 2, 1}, {6, 5, 4}, {9, 8, 7}},
    {"ReverseSquareGridTurnsBothWays", 7149, {1, 2}, {3, 4}, {1, 2, 3, 4}, {2, 2}, D, {2, 1}, {4, 3}, {4, 3, 2, 1}},
};

class OrderCommands : public SetCommandTest, public testing::WithParamInterface<OrderCase> {};

}  // namespace

TEST_P(OrderCommands, RewriteTheSet)
{
    const OrderCase& c = GetParam();
    S(0).X = MakeArry(c.x);
    S(0).Y = MakeArry(c.y, c.yType);
    if (!c.z.empty())
        S(0).Z = MakeArry(c.z, D, c.zExtents);
    // The set counts as 2D exactly when the row has no Z. The row whose Z has two values beside
    // three points is therefore not 2D either, and its Z must come back unsorted.
    S(0).Set2D(c.z.empty());
    commands.FilterCommand(c.command, 0);
    EXPECT_EQ(ValuesOf(S(0).X), c.wantX);
    EXPECT_EQ(ValuesOf(S(0).Y), c.wantY);
    EXPECT_EQ(ValuesOf(S(0).Z), c.wantZ);
    // Filters write back in Y's own element type, so the integer integral ends as Int. After the
    // exchange, 7137, Y holds what was X and must be double.
    EXPECT_EQ(S(0).Y.ElemType(), c.command == 7137 ? D : c.yType);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(Published(0));
}

INSTANTIATE_TEST_SUITE_P(Table, OrderCommands, testing::ValuesIn(kOrderCases), NamedCaseName());

// With one point there is no segment to take a slope or an area from, so the commands return
// without error, notice or announcement.
TEST_F(SetCommandTest, CurveCommandsLeaveOnePointAlone)
{
    Curve(0, {1}, {2});
    for (int command : {7134, 7135, 7136}) {
        commands.FilterCommand(command, 0);
        EXPECT_EQ(ValuesOf(S(0).Y), V{2}) << command;
    }
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_TRUE(host.announced.empty());
}

TEST_F(SetCommandTest, CurveCommandsRefuseOtherShapes)
{
    Grid(0, {1, 2}, {1, 2, 3}, {1, 2, 3, 4, 5, 6});
    for (int command : {7134, 7135, 7136, 7149})
        commands.FilterCommand(command, 0);
    EXPECT_EQ(host.errors, std::vector<std::string>(4, "Der Datensatz 1 ist nicht 2-dimensional initialisiert!"));
    EXPECT_EQ(ValuesOf(S(0).Z), (V{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(notices, 0);
}

TEST_F(SetCommandTest, EqualXGivesInfiniteSlopesSilently)
{
    // The single segment has slope 1 / 0, and both of its end points take that slope. Infinities
    // compare equal, so EXPECT_EQ works here where NaN would fail.
    Curve(0, {1, 1}, {0, 1});
    commands.FilterCommand(7134, 0);
    EXPECT_EQ(ValuesOf(S(0).Y), (V{INFINITY, INFINITY}));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(SetCommandTest, ReduceToSectionCompactsNarrowedArrays)
{
    Curve(0, {1, 2, 3, 4}, {5, 6, 7, 8});
    commands.FilterCommand(7151, 0);
    EXPECT_EQ(S(0).flags & CSF_Modified, 0u) << "nothing to cut";
    EXPECT_EQ(notices, 0);

    // Leaves only elements 1 and 2 of Y visible, the values 6 and 7, while X stays whole.
    S(0).Y.NarrowDimArgs(1, 2, 1, 0);
    commands.FilterCommand(7151, 0);
    // Opens the view again before reading: had the command merely kept the narrowing, all four old
    // values would reappear here.
    S(0).Y.ResetDims();
    EXPECT_EQ(ValuesOf(S(0).Y), (V{6, 7}));
    EXPECT_EQ(ValuesOf(S(0).X), (V{1, 2, 3, 4}));
    EXPECT_EQ(host.announced, std::vector<int32_t>{0});
    EXPECT_TRUE(S(0).flags & CSF_Modified);
}

}  // namespace ORV_UNITY_ID
