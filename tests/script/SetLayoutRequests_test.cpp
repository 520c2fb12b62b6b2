// A program's changes of a set's curve layout: each code takes its entries
// from index 2, leaves the marked values alone and tells whether anything
// changed; the colours read back mark a missing colour with -1.
#include "script/SetLayoutRequests.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "data/CurveLayout.h"

namespace ORV_UNITY_ID {

namespace {

struct LayoutCase {
    const char* what;
    SetLayoutCode code;
    std::vector<int32_t> entries;
    bool changed;
    std::function<void(CurveLayout&)> expect;  // applied to a default layout
};

}  // namespace

TEST(SetLayoutRequests, EachCodeChangesOnlyTheValuesItIsGiven)
{
    const LayoutCase cases[] = {
        {"symbol 5 is stored plus 3", SetLayoutCode::Symbol, {0, 0, 5, 150}, true,
         [](CurveLayout& l) { l.symbol = 8; l.symbolSize = 150; }},
        {"symbol 17 is the last shifted", SetLayoutCode::Symbol, {0, 0, 17, 0}, true,
         [](CurveLayout& l) { l.symbol = 20; }},
        {"symbols 0 and 18 are stored as they are", SetLayoutCode::Symbol, {0, 0, 18, -1}, true,
         [](CurveLayout& l) { l.symbol = 18; }},
        {"a negative symbol and size 0 keep", SetLayoutCode::Symbol, {0, 0, -1, 0}, false, [](CurveLayout&) {}},
        {"line: -1 keeps a value", SetLayoutCode::LineStyle, {0, 0, -1, 50, -1, 2}, true,
         [](CurveLayout& l) { l.line.density = 50; l.line.connection = 2; }},
        {"line: the same values are no change", SetLayoutCode::LineStyle, {0, 0, -1111, 30, 100, 0}, false,
         [](CurveLayout&) {}},
        {"colours: -2 keeps, -1 is none", SetLayoutCode::Colors, {0, 0, 4, -2, 0x112233, -2, -1}, true,
         [](CurveLayout& l) { l.colors.colorNumber = 4; l.colors.colorA = 0x112233; l.colors.meshColor = kNoColor; }},
        {"colour scale: low bits, range checks, the largest value keeps", SetLayoutCode::ColorScale,
         {0, 0, 0x13, 8, 0x00FF00, -2, INT32_MAX, 101}, true,
         [](CurveLayout& l) { l.colors.scaleUse = 3; l.colors.startColor = 0x00FF00; }},
        {"colour scale: source and saturation in range", SetLayoutCode::ColorScale,
         {0, 0, -1, 7, -2, -1, 2, 100}, true,
         [](CurveLayout& l) { l.colors.colorSource = 7; l.colors.endColor = kNoColor; l.colors.hueTurns = 2; l.colors.saturation = 100; }},
        {"a list too short changes nothing", SetLayoutCode::ColorScale, {0, 0, 1, 1, 1, 1, 1}, false,
         [](CurveLayout&) {}},
    };
    for (const LayoutCase& c : cases) {
        CurveLayout layout;
        CurveLayout expected;
        c.expect(expected);
        std::vector<int32_t> entries = c.entries;
        EXPECT_EQ(ApplySetLayout(layout, c.code, entries, false), c.changed) << c.what;
        EXPECT_TRUE(layout == expected) << c.what;
        EXPECT_EQ(entries, c.entries) << c.what;
    }
}

TEST(SetLayoutRequests, ColoursReadBackWithMinusOneForNone)
{
    CurveLayout layout;
    layout.colors.colorNumber = 6;
    layout.colors.fillColor = 0x0000FF;
    std::vector<int32_t> entries(7, 99);
    EXPECT_FALSE(ApplySetLayout(layout, SetLayoutCode::Colors, entries, true));
    // The second, third, fourth and first area colour; the fourth is none.
    EXPECT_EQ(entries, (std::vector<int32_t>{99, 99, 6, 0x0000FF, 0xA00000, -1, 0x0000C0}));
    // Written back unchanged, the layout stays as it was.
    const CurveLayout before = layout;
    EXPECT_FALSE(ApplySetLayout(layout, SetLayoutCode::Colors, entries, false));
    EXPECT_TRUE(layout == before);
}

}  // namespace ORV_UNITY_ID
