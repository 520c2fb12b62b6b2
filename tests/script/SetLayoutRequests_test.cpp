// A program's changes of a set's curve layout: each code takes its entries
// from index 2, leaves the marked values alone and tells whether anything
// changed; the colours read back mark a missing colour with -1.
#include "script/SetLayoutRequests.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "data/CurveLayout.h"

namespace ORV_UNITY_ID {

namespace {

// One call and its outcome. The first two entries are filler, as the values start at index 2;
// expect makes the same change by hand on a second layout, so comparing whole layouts also finds a
// value changed by mistake.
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
    // The limits are tried from both sides: symbol 17 becomes 20 but 18 stays 18, colour source 7
    // is taken but 8 is not, saturation 100 is taken but 101 is not. 0x13 loses its higher bits
    // and gives scale use 3. For colours -2 keeps the old one and -1 stores kNoColor. The last
    // list has five values where the code needs six, and even those present are not applied.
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
        // The call can write to the list, so it gets a copy; the comparison below shows that
        // applying leaves the entries as they were.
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
    // The 99s make it visible that reading back leaves the first two entries untouched.
    std::vector<int32_t> entries(7, 99);
    // The last argument turns the direction round: the entries are filled from the layout. The
    // result is false because it reports changes of the layout, not of the list.
    EXPECT_FALSE(ApplySetLayout(layout, SetLayoutCode::Colors, entries, true));
    // The second, third, fourth and first area colour; the fourth is none.
    EXPECT_EQ(entries, (std::vector<int32_t>{99, 99, 6, 0x0000FF, 0xA00000, -1, 0x0000C0}));
    // Written back unchanged, the layout stays as it was.
    const CurveLayout before = layout;
    // Reading and writing agree on -1 for a missing colour, so the entry at index 5 returns as the
    // none it came from and nothing counts as changed.
    EXPECT_FALSE(ApplySetLayout(layout, SetLayoutCode::Colors, entries, false));
    EXPECT_TRUE(layout == before);
}

TEST(SetLayoutRequests, TheColourReferenceTakesTheValuesTheMaskPicks)
{
    const double inf = INFINITY;
    struct RefCase {
        const char* what;
        // Bit i picks values[i]: bit 0 the flags, bits 1 to 3 x, y and z, bits 4 and 5 width and
        // length. 0x0E thus takes the three positions and ignores the 9s around them.
        uint32_t mask;
        std::array<double, 6> values;
        bool changed;
        std::function<void(CurveColorRef&)> expect;  // applied to the default
    };
    // Fractions are cut towards zero, so 40.9 gives 40 and -12.5 gives -12, while 1e9 and -1e9
    // stop at the ends of the 16-bit range. NaN and infinities leave their value alone even when
    // picked, and with nothing else picked the call reports no change.
    const RefCase cases[] = {
        {"nothing picked", 0, {2, 3, 4, 5, 6, 7}, false, [](CurveColorRef&) {}},
        {"the three positions", 0x0E, {9, 0.25, 0.5, 0.75, 9, 9}, true,
         [](CurveColorRef& r) { r.x = 0.25; r.y = 0.5; r.z = 0.75; }},
        {"the flags' low 16 bits, the high ones kept", 0x01, {3, 0, 0, 0, 0, 0}, true,
         [](CurveColorRef& r) { r.flags = static_cast<int32_t>(0x70000u | 3u); }},
        {"width and length truncated", 0x30, {0, 0, 0, 0, 40.9, -12.5}, true,
         [](CurveColorRef& r) { r.width = 40; r.length = -12; }},
        {"sizes held to 16 bits", 0x30, {0, 0, 0, 0, 1e9, -1e9}, true,
         [](CurveColorRef& r) { r.width = 32767; r.length = -32768; }},
        {"values that are not finite are passed over", 0x3F, {NAN, inf, -inf, NAN, inf, NAN}, false,
         [](CurveColorRef&) {}},
        {"the same values are no change", 0x3E, {0, 1.0, 1.0, 0, 100, 100}, false, [](CurveColorRef&) {}},
    };
    for (const RefCase& c : cases) {
        CurveLayout layout;
        // Bits above the low 16 are set so that their loss would show: writing 3 has to turn
        // 0x70007 into 0x70003.
        layout.colorRef.flags = 0x70007;
        // Copied after the flags are set, otherwise each case would compare against a layout
        // without them.
        CurveLayout expected = layout;
        c.expect(expected.colorRef);
        EXPECT_EQ(ApplySetColorRef(layout, c.mask, c.values), c.changed) << c.what;
        EXPECT_TRUE(layout == expected) << c.what;
    }
}

}  // namespace ORV_UNITY_ID
