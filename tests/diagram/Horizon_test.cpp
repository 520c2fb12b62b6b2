// The floating horizon: rows drawn front to back against a hand-worked
// record of the visible parts, a rear row reappearing above and one seen
// from below, gaps of a dash pattern, and hostile input.
#include "diagram/Horizon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

struct Op {
    char kind;   // 'M' move, 'L' line
    double x, y;
    uint32_t color;
};

class RecordingSink : public HorizonSink {
public:
    void MoveTo(double x, double y) override { ops.push_back({'M', x, y, 0}); }
    void LineTo(double x, double y, uint32_t color) override { ops.push_back({'L', x, y, color}); }
    std::vector<Op> ops;
};

constexpr uint32_t kAbove = 0xA00000, kBelow = 0x0000C0;

void ExpectOps(const std::vector<Op>& got, const std::vector<Op>& expected, const char* what)
{
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, expected[i].kind) << what << " " << i;
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << what << " " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-12) << what << " " << i;
        EXPECT_EQ(got[i].color, expected[i].color) << what << " " << i;
    }
}

// A segment drawn from (x0, y0) to (x1, y1) through the horizon.
void Row(Horizon& h, RecordingSink& s, double x0, double y0, double x1, double y1)
{
    h.MoveTo(x0, y0, s);
    h.DrawVisible(x1, y1, s);
}

}  // namespace

TEST(Horizon, RowsFrontToBackShowOnlyWhatRisesOrSinks)
{
    Horizon h;
    h.Init(101, kAbove, kBelow);   // N = 100
    RecordingSink s;
    // Front row at 0.2, then a row at 0.8: both wholly visible; the band
    // between them is now covered.
    Row(h, s, 0, 0.2, 1, 0.2);
    Row(h, s, 0, 0.8, 1, 0.8);
    ExpectOps(s.ops, {{'M', 0, 0.2, 0}, {'L', 1, 0.2, kAbove}, {'M', 0, 0.8, 0}, {'L', 1, 0.8, kAbove}}, "front");
    for (int c : {0, 50, 100}) {
        EXPECT_DOUBLE_EQ(h.Lower(c), 0.2);
        EXPECT_DOUBLE_EQ(h.Upper(c), 0.8);
    }

    // A rear row rising from 0.5 to 0.9 is hidden until column 75 (y = 0.8)
    // and reappears from there.
    s.ops.clear();
    Row(h, s, 0, 0.5, 1, 0.9);
    ExpectOps(s.ops, {{'M', 0, 0.5, 0}, {'M', 0.75, 0.8, 0}, {'L', 1, 0.9, kAbove}}, "reappearing");
    EXPECT_NEAR(h.Upper(100), 0.9, 1e-12);
    EXPECT_NEAR(h.Upper(40), 0.8, 1e-12);

    // A row from 0.1 to 0.3 (y = 0.1 + 0.2 k / 100) shows from below until
    // it reaches L = 0.2 at column 50.
    s.ops.clear();
    Row(h, s, 0, 0.1, 1, 0.3);
    ExpectOps(s.ops, {{'M', 0, 0.1, 0}, {'L', 0.5, 0.2, kBelow}, {'M', 1, 0.3, 0}}, "below");
    EXPECT_NEAR(h.Lower(10), 0.12, 1e-12);

    // A segment within one column whose end is hidden draws nothing.
    s.ops.clear();
    Row(h, s, 0.601, 0.5, 0.605, 0.55);
    ExpectOps(s.ops, {{'M', 0.601, 0.5, 0}, {'M', 0.605, 0.55, 0}}, "one column");

    // After a reset everything shows again.
    h.Reset();
    s.ops.clear();
    Row(h, s, 0, 0.5, 1, 0.5);
    ExpectOps(s.ops, {{'M', 0, 0.5, 0}, {'L', 1, 0.5, kAbove}}, "reset");
}

TEST(Horizon, PeakInFrontHidesTheMiddleOfARearRow)
{
    Horizon h;
    h.Init(11, kAbove, kBelow);   // N = 10
    RecordingSink s;
    // Front: a floor at 0.1, then a tent 0.2 -> 0.9 -> 0.2 behind it (its
    // second half drawn right to left); the band between them is covered.
    Row(h, s, 0, 0.1, 1, 0.1);
    Row(h, s, 0, 0.2, 0.5, 0.9);
    Row(h, s, 1, 0.2, 0.5, 0.9);
    // Rear row flat at 0.6: visible only where the tent is below it.
    s.ops.clear();
    Row(h, s, 0, 0.6, 1, 0.6);
    // Tent heights per column: 0.2 + 0.14 c up to c = 5; 0.6 is above for c <= 2.
    ExpectOps(s.ops, {{'M', 0, 0.6, 0}, {'L', 0.2, 0.6, kAbove}, {'M', 0.8, 0.6, 0}, {'L', 1, 0.6, kAbove}},
              "tent");
}

TEST(Horizon, DashGapsStillCoverTheirColumns)
{
    Horizon h;
    h.Init(11, kAbove, kBelow);
    RecordingSink s;
    h.MoveTo(0, 0.5, s);
    h.Record(1, 0.5, s);
    EXPECT_TRUE(s.ops.size() == 2 && s.ops[1].kind == 'M');
    EXPECT_DOUBLE_EQ(h.Upper(5), 0.5);
    EXPECT_DOUBLE_EQ(h.Lower(5), 0.5);
}

TEST(Horizon, HostileInputStaysBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (int columns : {-5, 0, 1, 2, 1 << 30}) {
        Horizon h;
        h.Init(columns, kAbove, kBelow);
        EXPECT_GE(h.Columns(), 2);
        EXPECT_LE(h.Columns(), Horizon::kMaxColumns);
        RecordingSink s;
        const double pts[][2] = {{0, 0}, {nan, 0.5}, {1, nan}, {inf, 1}, {-inf, -inf}, {-3, 5}, {4, -2}, {0.5, 0.5}};
        h.MoveTo(0.2, 0.2, s);
        for (const auto& p : pts) {
            h.DrawVisible(p[0], p[1], s);
            h.Record(p[0], p[1], s);
        }
        for (const Op& op : s.ops) {
            if (op.kind == 'L') {
                EXPECT_TRUE(std::isfinite(op.x) && std::isfinite(op.y));
            }
        }
    }
}

}  // namespace ORV_UNITY_ID
