// Resampling onto even support points and the smoothing filters: the
// worked resampling values, the count question and the memory check before
// a huge count, the refusals, the shared smoothing parameters and the
// routines each case runs.
#include "data/SetCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <vector>

#include "SetCommandFakes.h"
#include "data/MemoryBudget.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

struct ResampleCase {
    const char* name;
    int command;
    V x, y, z;
    int32_t count;
    V wantX, wantY, wantZ;
};

void PrintTo(const ResampleCase& c, std::ostream* os)
{
    *os << c.name;
}

// The chosen axis runs evenly from its smallest to its largest value and the others are
// interpolated linearly. InX: three points from 0 to 4 lie at 0, 2, 4, and at 2 the segment from
// (1, 10) to (4, 40) gives 10 + 30 / 3 = 20. InY does the same with the roles exchanged. The
// unsorted row shows that the input need not be in order: its result climbs from 1 to 3 in steps
// of 0.5.
const ResampleCase kResampleCases[] = {
    {"InX", 7139, {0, 1, 4}, {0, 10, 40}, {}, 3, {0, 2, 4}, {0, 20, 40}, {}},
    {"UnsortedInX", 7139, {3, 1, 2}, {30, 10, 20}, {}, 5, {1, 1.5, 2, 2.5, 3}, {10, 15, 20, 25, 30}, {}},
    {"InY", 7140, {0, 10, 40}, {0, 1, 4}, {}, 3, {0, 20, 40}, {0, 2, 4}, {}},
    {"ListInZ", 7141, {0, 1, 2}, {0, 2, 4}, {0, 1, 2}, 5, {0, 0.5, 1, 1.5, 2}, {0, 1, 2, 3, 4}, {0, 0.5, 1, 1.5, 2}},
};

class Resampling : public SetCommandTest, public testing::WithParamInterface<ResampleCase> {};

// Holds a memory limit for one scope. The limit lies outside the object, so the destructor sets it
// back to 0; otherwise it would carry over into later tests.
class MemoryLimit {
public:
    explicit MemoryLimit(uint64_t bytes) { SetMemoryLimitForTests(bytes); }
    ~MemoryLimit() { SetMemoryLimitForTests(0); }
};

}  // namespace

TEST_P(Resampling, SpreadsTheSetEvenly)
{
    const ResampleCase& c = GetParam();
    if (c.z.empty())
        Curve(0, c.x, c.y);
    else
        Points(0, c.x, c.y, c.z);
    host.counts.push_back(c.count);
    commands.FilterCommand(c.command, 0);
    EXPECT_EQ(host.asked,
              std::vector<std::string>{"Äquidistante Verteilung für y(x) oder z(x,y)|Stützstellenzahl:"});
    // The dialog offers the present number of points, which is 3 in each row.
    EXPECT_EQ(host.offeredCounts, std::vector<int32_t>{3});
    EXPECT_EQ(host.countLimits[0].lo, 2);
    EXPECT_EQ(host.countLimits[0].hi, 2147483647);
    EXPECT_EQ(ValuesOf(S(0).X), c.wantX);
    EXPECT_EQ(ValuesOf(S(0).Y), c.wantY);
    EXPECT_EQ(ValuesOf(S(0).Z), c.wantZ);
    EXPECT_TRUE(Published(0));
}

INSTANTIATE_TEST_SUITE_P(Table, Resampling, testing::ValuesIn(kResampleCases), NamedCaseName());

// Without a Z there is nothing to spread along, so the command returns before it asks for a count.
TEST_F(SetCommandTest, ResamplingInZOfCurveDoesNothing)
{
    Curve(0, {0, 1}, {2, 3});
    commands.FilterCommand(7141, 0);
    EXPECT_TRUE(host.asked.empty());
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(notices, 0);
}

TEST_F(SetCommandTest, HugeResamplingCountStopsBeforeAllocating)
{
    Curve(0, {0, 1, 4}, {0, 10, 40});
    const std::string before = SetBytes(0);
    // The limit is 1048576 bytes. Three arrays of 50000 doubles need 1200000 and are refused; the
    // 30000 used at the end need 720000 and fit.
    MemoryLimit limit(1 << 20);
    host.counts = {2147483647, 50000};
    commands.FilterCommand(7139, 0);
    commands.FilterCommand(7139, 0);  // 50000 x 3 doubles also exceed 1 MB
    EXPECT_EQ(host.creationErrors, std::vector<std::string>(2, "Nicht ausreichend Speicher verfügbar!"));
    EXPECT_TRUE(SetBytes(0) == before);
    EXPECT_TRUE(host.announced.empty());
    EXPECT_EQ(notices, 0);
    host.counts = {30000};
    commands.FilterCommand(7139, 0);
    EXPECT_EQ(S(0).X.GetSize1D(), 30000u);
}

TEST_F(SetCommandTest, MemoryBudgetRefusesOverflow)
{
    // The product of the three factors does not fit into 64 bits, so it has to be refused rather
    // than wrapped.
    EXPECT_FALSE(MemoryAllows(UINT64_MAX / 2, 8, 3));
    EXPECT_TRUE(MemoryAllows(1, 8, 1));
    MemoryLimit limit(100);
    // 4 * 8 * 3 = 96 is within the 100 bytes, 5 * 8 * 3 = 120 is not.
    EXPECT_TRUE(MemoryAllows(4, 8, 3));
    EXPECT_FALSE(MemoryAllows(5, 8, 3));
}

TEST_F(SetCommandTest, SavitzkyGolayOnGridIsRefusedWithoutDialog)
{
    // The grid fails because its field is two-dimensional, the curve in set 1 because it has a
    // single point; both are refused before a question appears.
    Grid(0, {1, 2, 3}, {1, 2, 3}, V(9, 1.0));
    commands.FilterCommand(7133, 0);
    Curve(1, {1}, {1});
    commands.FilterCommand(7132, 1);
    const char* text = "Diese Filterfunktion ist nur für 1-dimensionale Felder mit mindestens 2 Elementen verfügbar!";
    EXPECT_EQ(host.errors, std::vector<std::string>(2, text));
    EXPECT_TRUE(host.asked.empty());
}

TEST_F(SetCommandTest, MedianHalfWidthIsTheNextMeanDefault)
{
    Curve(1, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 100, 1, 1, 1, 1});
    // Half-width 1, then polynomial order 0. A window that holds the spike, such as 1, 100, 1, has
    // the median 1, so 100 vanishes.
    host.counts = {1, 0};
    commands.FilterCommand(7132, 1);
    EXPECT_EQ(host.asked, (std::vector<std::string>{
                              "Datensatz 2: Median Filter-Parameter|Filter über je\n  Werte links und rechts bilden",
                              "Datensatz 2: Median Filter-Parameter|Ordnung des Basislinien-Polynoms"}));
    EXPECT_EQ(host.countLimits[0].hi, 7);
    EXPECT_EQ(host.countLimits[0].help, 7635);
    EXPECT_EQ(host.countLimits[1].hi, 1);
    EXPECT_EQ(ValuesOf(S(1).Y), (V{1, 1, 1, 1, 1, 1, 1})) << "the spike is gone";
    EXPECT_EQ(ValuesOf(S(1).X), (V{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(Published(1));

    // No mean answer is scripted, so the dialog counts as cancelled, but it was already offered
    // the half-width 1 that the median run stored.
    commands.FilterCommand(7131, 1);  // cancelled
    EXPECT_EQ(host.asked.back(), "Datensatz 2: Mittelwert Filter-Parameter|mean");
    EXPECT_EQ(host.meanOffered.halfWidth, 1);
    EXPECT_EQ(host.meanCount, 7);
    EXPECT_FALSE(host.meanGrid);
}

TEST_F(SetCommandTest, CancelledSmoothingChangesNothing)
{
    Curve(0, {0, 1, 2, 3}, {1, 5, 1, 5});
    host.counts = {2};  // the order question is cancelled
    commands.FilterCommand(7133, 0);
    EXPECT_EQ(ValuesOf(S(0).Y), (V{1, 5, 1, 5}));
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(memory.smoothing.order, 0);
}

// params answers the mean dialog and counts the two questions of the median; a row fills just the
// one its command uses.
struct GridSmoothCase {
    const char* name;
    int command;
    SmoothingParams params;
    std::vector<std::optional<int32_t>> counts;
};

void PrintTo(const GridSmoothCase& c, std::ostream* os)
{
    *os << c.name;
}

class GridSmoothing : public SetCommandTest, public testing::WithParamInterface<GridSmoothCase> {};

// A plane stays a plane inside under every grid filter (the window is
// symmetric); a single spike is flattened by the median.
TEST_P(GridSmoothing, KeepsAPlaneAndAnswersTheDialogs)
{
    const GridSmoothCase& c = GetParam();
    // Stored row by row, node (i, j) at i * 7 + j. On the plane i + 2 * j the values on opposite
    // sides of a node balance out, so a symmetric mean and the median both return the node's own
    // value.
    V z(49);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j)
            z[static_cast<size_t>(i * 7 + j)] = i + 2 * j;
    Grid(0, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5, 6}, z);
    host.meanAnswer = c.params;
    host.counts.assign(c.counts.begin(), c.counts.end());
    commands.FilterCommand(c.command, 0);
    ASSERT_TRUE(host.errors.empty()) << host.errors[0];
    const V got = ValuesOf(S(0).Z);
    // Needed before the indexing below, which would otherwise run past a shorter result.
    ASSERT_EQ(got.size(), 49u);
    // Every node whose window of half-width up to 2 lies inside the grid.
    for (int i = 2; i <= 4; ++i)
        for (int j = 2; j <= 4; ++j)
            EXPECT_NEAR(got[static_cast<size_t>(i * 7 + j)], i + 2 * j, 1e-12) << i << "," << j;
    EXPECT_TRUE(Published(0));
}

const GridSmoothCase kGridSmoothCases[] = {
    {"MeanRectangle", 7131, {1, 0, 0, 0, 0}, {}},
    {"MeanTriangle", 7131, {1, 0, 0, 1, 0}, {}},
    {"MeanGauss", 7131, {2, 0, 0, 2, 0}, {}},
    {"Median", 7132, {}, {1, 0}},
    {"MedianWithMeanOverMedians", 7132, {}, {2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Table, GridSmoothing, testing::ValuesIn(kGridSmoothCases), NamedCaseName());

}  // namespace ORV_UNITY_ID
