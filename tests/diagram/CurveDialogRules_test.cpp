// The curve dialogs' rules: the kind of a curve, the enabling of the pages,
// symbol codes to and from the controls (characters by their Windows-1252
// byte), label angles, section spreading, the contour level representations
// with their copy that Cancel leaves behind, and the extra-data slot labels,
// error-bar tabs and field masks.
#include "diagram/CurveDialogRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "diagram/DiagSettings.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// The pointer comes back released from its owner, so each caller has to pass it on to one, either
// a curve's SetData or a unique_ptr.
Arry* Values(const std::vector<double>& v)
{
    return ValuesArry(v).release();
}

// Fills an nx by ny matrix with an even ramp from lo to hi. Matrix(3, 2, 2, 10) divides 8 by 5 and
// gives 2, 3.6, 5.2, 6.8, 8.4, 10. A single element would divide zero by zero, so nx * ny has to
// be at least 2.
Arry* Matrix(uint32_t nx, uint32_t ny, double lo, double hi)
{
    std::vector<double> v;
    for (uint32_t k = 0; k < nx * ny; ++k)
        v.push_back(lo + (hi - lo) * k / (nx * ny - 1));
    auto* a = new Arry();
    VectorToMatrix(*a, v, nx, ny);
    return a;
}

Curve* Flat()
{
    auto* c = new Curve(2);
    c->SetData(Values({1, 2, 3}), Values({4, 5, 6}), nullptr, true, false);
    return c;
}

// The 3 by 2 matrix matches the lengths of X and Y. zLo and zHi are exactly the smallest and
// largest Z, which the contour block test relies on.
Curve* Surface(double zLo = 2, double zHi = 10)
{
    auto* c = new Curve(3);
    c->SetData(Values({0, 1, 2}), Values({0, 1}), Matrix(3, 2, zLo, zHi), true, false);
    return c;
}

// Z is a plain vector as long as X and Y, not a matrix. That alone separates these points (kind 2)
// from a grid (kind 3 or 6).
Curve* Scattered()
{
    auto* c = new Curve(3);
    c->SetData(Values({0, 1, 2}), Values({0, 1, 2}), Values({5, 6, 7}), true, false);
    return c;
}

}  // namespace

TEST(CurveKind, FromDataAndDiagramType)
{
    // The last curve has dimension 3 but never gets data; in a 3D diagram it still counts as kind
    // 6, like a filled grid.
    std::unique_ptr<Curve> flat(Flat()), grid(Surface()), points(Scattered()), empty(new Curve(3));
    struct Case {
        const Curve* c;
        int type, kind;
    } cases[] = {
        {flat.get(), DT_2D, 0},       {flat.get(), DT_3D, 1},      {flat.get(), DT_Contour, 1},
        {points.get(), DT_2D, 2},     {points.get(), DT_3D, 2},    {grid.get(), DT_2D, 3},
        {grid.get(), DT_3D, 6},       {grid.get(), DT_Contour, 6}, {empty.get(), DT_3D, 6},
        {nullptr, DT_2D, 7},
    };
    // The same curve changes its kind with the diagram: flat data goes from 0 in 2D to 1 in 3D and
    // contour, a grid from 3 to 6, while scattered points stay 2. A null curve gives 7 instead of
    // being dereferenced.
    for (const Case& c : cases)
        EXPECT_EQ(CurveKind(c.c, c.type), c.kind) << "type " << c.type << " expected " << c.kind;
}

TEST(CurvePageEnabling, LinesSymbolsLightsAndSections)
{
    // A surface offers all four line choices, its colours and contours; the
    // pattern needs a line choice or a curve without Z matrix.
    CurvePage0Enabling s = Page0Enabling(6, true, DT_3D, true, 3);
    EXPECT_TRUE(s.meshChoice[3] && s.surfaceColors && s.contourButton && s.edgeInterpolation && s.transparency);
    // Only the last argument differs from the call two lines on: line choice 3 switches the
    // pattern off for a surface, choice 1 switches it on.
    EXPECT_FALSE(s.pattern || s.connection || s.slopeShown);
    EXPECT_TRUE(Page0Enabling(6, true, DT_3D, true, 1).pattern);
    EXPECT_FALSE(Page0Enabling(6, true, DT_3D, true, 1).connection);   // 3D data in a 3D diagram

    CurvePage0Enabling f = Page0Enabling(0, true, DT_2D, false, 1);
    EXPECT_FALSE(f.meshChoice[2] || f.meshChoice[3] || f.contourButton || f.transparency || f.edgeInterpolation);
    EXPECT_TRUE(f.pattern && f.connection && f.splineDensity && f.slopeShown);
    EXPECT_FALSE(Page0Enabling(0, false, DT_2D, false, 1).splineDensity);   // no diagram

    // The masks read bit by bit: 191 = 128 + 63 has bits 0 to 5 and 7, 193 = 128 + 64 + 1 has bits
    // 0, 6 and 7. So the surface lacks bit 6 and the flat curve lacks bits 1 to 5.
    EXPECT_EQ(Page3Enabling(6, DT_3D, 3, 0, false, false).sourceMask, 191u);
    EXPECT_EQ(Page3Enabling(0, DT_2D, 1, 0, true, false).sourceMask, 193u);
    const CurvePage3Enabling meshColored = Page3Enabling(6, DT_3D, 3, 2, true, true);
    EXPECT_TRUE(meshColored.useBox[0] && meshColored.useBox[1] && meshColored.yPosition);
    // With source 7, the extra-data choice, only the last box stays usable; the first three and
    // the Y position are off, although source 2 above opens two of them.
    const CurvePage3Enabling extraColored = Page3Enabling(6, DT_Contour, 3, 7, false, true);
    EXPECT_FALSE(extraColored.useBox[0] || extraColored.useBox[1] || extraColored.useBox[2] || extraColored.yPosition);
    EXPECT_TRUE(extraColored.useBox[3]);

    // With 3 as first argument, shading fails only when the second flag is set without the third.
    // With 2 it is off even with both flags clear.
    EXPECT_TRUE(ShadingEnabled(3, false, false));
    EXPECT_TRUE(ShadingEnabled(3, true, true));
    EXPECT_FALSE(ShadingEnabled(3, true, false));
    EXPECT_FALSE(ShadingEnabled(2, false, false));

    EXPECT_FALSE(Page5Enabling(0, true).sections);
    const CurvePage5Enabling flat3D = Page5Enabling(1, true);
    EXPECT_TRUE(flat3D.sections && flat3D.button && !flat3D.byIndex);
    EXPECT_STREQ(flat3D.buttonText, "2D-Kurven gleichmäßig verteilen");
    // The button text follows the kind even while the button itself is disabled, so text and
    // enabling have to be checked separately.
    const CurvePage5Enabling grid2D = Page5Enabling(3, false);
    EXPECT_TRUE(grid2D.byIndex && !grid2D.button);
    EXPECT_STREQ(grid2D.buttonText, "Für alle Kurven übernehmen");
}

TEST(CurveSymbol, ControlsShowStoredCodes)
{
    // The sign holds whether the symbol is drawn, the magnitude holds the shape or character. Open
    // shapes count from 4 and filled ones from 14, so 20 is choice 20 - 14 = 6, filled. 24 is
    // choice 10 but not filled, as crosses share the upper range. From 32 on the choice is 11 with
    // a text: quoted for a character, plain digits for 1000. Code 3 has no shape and shows choice
    // 0.
    struct Case {
        int symbol, choice;
        bool filled, drawn;
        const char* text;
    } cases[] = {
        {-14, 0, true, false, ""},   {4, 0, false, true, ""},     {20, 6, true, true, ""},
        {-24, 10, false, false, ""}, {120, 11, false, true, "\"x\""}, {-228, 11, false, false, "\"ä\""},
        {3, 0, false, true, ""},     {1000, 11, false, true, "1000"}, {-32768, 11, false, false, "32768"},
    };
    for (const Case& c : cases) {
        const SymbolControls s = ShowSymbol(c.symbol);
        EXPECT_EQ(s.choice, c.choice) << c.symbol;
        EXPECT_EQ(s.filled, c.filled) << c.symbol;
        EXPECT_EQ(s.drawn, c.drawn) << c.symbol;
        EXPECT_EQ(s.text, c.text) << c.symbol;
    }
    // -14 round-trips through the controls.
    const SymbolControls s = ShowSymbol(-14);
    // SymbolCode gives the magnitude, 14 for choice 0 filled, and StoredSymbol puts the minus back
    // because the symbol is not drawn.
    EXPECT_EQ(StoredSymbol(SymbolCode(s.choice, s.filled, s.text), s.drawn), -14);
    // Code 0 names no shape and is stored as 4, the open circle.
    EXPECT_EQ(StoredSymbol(0, true), 4);
}

TEST(CurveSymbol, CharacterEditGivesUnsignedBytesFrom32)
{
    // A number, a bare character and a quoted character are all accepted, and -1 means refused.
    // Refused are numbers below 32 or too large, more than one character, empty quotes, a byte
    // that is not valid UTF-8 and a character that Windows-1252 lacks. The euro sign gives 128,
    // its Windows-1252 byte, not its Unicode number.
    struct Case {
        const char* text;
        int code;
    } cases[] = {
        {"\"x\"", 120}, {"120", 120}, {"x", 120},  {"ä", 228},  {"\"ä\"", 228}, {"€", 128},
        {"32", 32},     {" ", 32},    {"31", -1},  {"xy", -1},  {"", -1},       {"\"\"", -1},
        {"\"xy\"", -1}, {"-5", -1},   {"99999", -1}, {"\xff", -1}, {"日", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharSymbolCode(c.text), c.code) << c.text;
    // Only choice 11 reads the text, so an empty one is refused there, while the shapes below
    // ignore it: choice 3 filled is 14 + 3 = 17.
    EXPECT_EQ(SymbolCode(11, false, ""), -1);
    EXPECT_EQ(SymbolCode(3, true, ""), 17);
    EXPECT_EQ(SymbolCode(8, true, ""), 22);   // crosses have no filled form
}

TEST(CurveSymbol, EveryStoredCodeShowsAndStoresBackOrIsRefused)
{
    // Runs through every 16-bit value, so a gap between the ranges of ShowSymbol and SymbolCode
    // cannot hide. Digits matter too: 53 must come back as the character 5, not as the number 5.
    for (int symbol = -32768; symbol <= 32767; ++symbol) {
        const SymbolControls s = ShowSymbol(symbol);
        ASSERT_GE(s.choice, 0);
        ASSERT_LT(s.choice, kSymbolChoices);
        const int code = SymbolCode(s.choice, s.filled, s.text);
        const int a = std::abs(symbol);
        const bool shape = (a >= 4 && a <= 10) || (a >= 14 && a <= 24);
        // Only -32768 gets here: its magnitude 32768 has no positive 16-bit counterpart.
        if (a > 32767) {
            EXPECT_EQ(code, -1);   // refused: the edit takes no such code
        } else if (shape || a >= 32) {
            ASSERT_EQ(StoredSymbol(code, s.drawn), symbol > 0 ? symbol : -a) << symbol;
        } else {
            // Reached for magnitudes 0 to 3, 11 to 13 and 25 to 31. They need not survive the
            // round trip, only end in a valid shape code.
            ASSERT_GE(code, 4) << symbol;   // a code without shape shows the circle
        }
    }
}

TEST(CurveLabelAngle, ShownAndStoredWithRelativeBox)
{
    // The sign of the stored angle carries the relative box. Absolute angles below zero gain 360,
    // so -90 becomes 270; relative ones from zero up lose 360, so 330 becomes -30. A relative 0
    // has to become -360, since zero has no sign to carry the mark.
    struct Case {
        int typed;
        bool relative;
        int stored;
    } stores[] = {{-90, false, 270}, {-90, true, -90}, {330, true, -30}, {-30, false, 330},
                  {0, true, -360},   {0, false, 0},    {360, false, 360}, {-360, false, 0}};
    for (const Case& c : stores)
        EXPECT_EQ(StoreLabelAngle(c.typed, c.relative), c.stored) << c.typed << " " << c.relative;
    // Showing reverses this: a negative angle is relative and gains 360, so -360 shows as 0.
    // Storing what is shown must give the same number again, or opening and closing the dialog
    // would change the curve.
    struct Shown {
        int stored, angle;
        bool relative;
    } shown[] = {{-90, 270, true}, {-30, 330, true}, {45, 45, false}, {-360, 0, true}};
    for (const Shown& c : shown) {
        EXPECT_EQ(ShowLabelAngle(c.stored).angle, c.angle);
        EXPECT_EQ(ShowLabelAngle(c.stored).relative, c.relative);
        EXPECT_EQ(StoreLabelAngle(c.angle, c.relative), c.stored);
    }
}

TEST(CurveSections, DistributionSpreadsOnlyFlatCurves)
{
    for (int n : {3, 4}) {
        Diagram d(DT_3D);
        for (int i = 0; i < n; ++i)
            d.AppendCurve(Flat());
        d.AppendCurve(Surface());
        // The surface gets a mode and position that spreading would not produce, so any write to
        // it would show below.
        d.GetCurve(n)->SetSection(-1, 7);
        ASSERT_TRUE(DistributeSections(d));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(d.GetCurve(i)->section.mode, -2);
            // The divisor counts flat curves only; counting the surface too would give n. The
            // factor just under 1 keeps the last curve slightly inside the upper end.
            EXPECT_DOUBLE_EQ(d.GetCurve(i)->section.position, i * 0.99999999999 / (n - 1));
        }
        EXPECT_EQ(d.GetCurve(n)->section.mode, -1);
        EXPECT_EQ(d.GetCurve(n)->section.position, 7);
    }
    EXPECT_DOUBLE_EQ(DistributedPosition(1, 3), 0.499999999995);
    EXPECT_DOUBLE_EQ(DistributedPosition(1, 4), 0.33333333333);
    EXPECT_DOUBLE_EQ(DistributedPosition(3, 4), 0.99999999999);

    Diagram one(DT_3D);
    one.AppendCurve(Flat());
    one.GetCurve(0)->SetSection(-1, 3);
    // A single flat curve leaves nothing to spread: the call returns false and the section stays
    // as set, which also avoids dividing by n - 1 = 0.
    EXPECT_FALSE(DistributeSections(one));
    EXPECT_EQ(one.GetCurve(0)->section.mode, -1);

    Diagram flat(DT_2D);
    flat.AppendCurve(Surface());
    flat.AppendCurve(Surface());
    flat.AppendCurve(Flat());
    flat.GetCurve(0)->SetSection(4, 4);
    ApplySectionsToAll(flat, *flat.GetCurve(0));
    EXPECT_EQ(flat.GetCurve(1)->section.mode, 4);
    // Applying to all reaches the other surface but skips the flat curve, which keeps the mode it
    // had.
    EXPECT_EQ(flat.GetCurve(2)->section.mode, -2);
}

TEST(CurveSections, ChoicesModesAndRanges)
{
    // Negative modes are -1, -2 and -3 for choices 0, 1 and 3; a mode from 0 up is itself the
    // index, choice 2.
    EXPECT_EQ(SectionChoice(-3, true), 3);
    EXPECT_EQ(SectionChoice(-2, false), 1);
    EXPECT_EQ(SectionChoice(5, true), 2);
    EXPECT_EQ(SectionChoice(5, false), 0);   // an index needs 3D data
    EXPECT_EQ(SectionChoice(-1, true), 0);
    EXPECT_EQ(SectionModeFor(2, 4.9), 4);
    // Converting 1e300 to an integer is undefined in C++, so the value has to be range-checked
    // before the cast; the answer is then index 0.
    EXPECT_EQ(SectionModeFor(2, 1e300), 0);
    EXPECT_EQ(SectionModeFor(0, 4), -1);
    double lo, hi;
    SectionRange(2, 5, lo, hi);
    EXPECT_EQ(hi, 4);
    SectionRange(2, 0, lo, hi);
    // Without a known count the upper end is the largest 32-bit integer instead of 0 - 1.
    EXPECT_EQ(hi, 2147483647.0);
    SectionRange(1, 5, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 1);
}

TEST(CurveColorSource, SlotOffsetAndHostileSources)
{
    // Sources 0 to 6 are choices of their own; 7 to 12 share choice 7 and differ by the slot
    // offset, so 10 is 7 + 3. Values outside are clamped when shown, hence 99 is stored back as 12
    // and -4 as 0.
    struct Case {
        int source, choice, offset, stored;
    } cases[] = {{0, 0, 0, 0}, {6, 6, 0, 6}, {7, 7, 0, 7}, {10, 7, 3, 10}, {12, 7, 5, 12}, {99, 7, 5, 12}, {-4, 0, 0, 0}};
    for (const Case& c : cases) {
        const ColorSourceShown s = ShowColorSource(c.source);
        EXPECT_EQ(s.choice, c.choice) << c.source;
        EXPECT_EQ(s.slotOffset, c.offset) << c.source;
        EXPECT_EQ(StoreColorSource(s.choice, s.slotOffset), c.stored) << c.source;
    }
}

TEST(ContourLevelEdit, ConversionsAndCancelLeavesTheBlock)
{
    ContourParams p;
    p.levelMode = 1;
    p.levelCount = 2;
    p.levels[0] = 2;
    p.levels[1] = 10;
    ContourLevelEdit e;
    e.Take(p);
    EXPECT_EQ(e.Rows(), 0);
    e.SetMode(2);
    EXPECT_EQ(e.Rows(), 2);
    EXPECT_EQ(e.levels[1], 10);
    e.SetMode(3);
    EXPECT_EQ(e.levels[0], 2);
    // Mode 3 holds the second value as a distance from the first, 10 - 2 = 8; returning to mode 2
    // adds it up to 10 again.
    EXPECT_EQ(e.levels[1], 8);
    EXPECT_EQ(e.Rows(), 2);
    e.SetMode(2);
    EXPECT_EQ(e.levels[1], 10);
    // Nothing reached the block on the way.
    EXPECT_EQ(p.levels[1], 10);
    EXPECT_EQ(p.levelMode, 1);

    e.SetMode(3);
    // StoreInto is the only step that writes the edited levels back to p.
    e.StoreInto(p);
    EXPECT_EQ(p.levelMode, 3);
    EXPECT_EQ(p.levels[1], 8);
    EXPECT_EQ(p.levelCount, 2);

    p.levelCount = 50;
    e.Take(p);
    e.SetMode(2);
    // Switching to mode 2 cuts the count itself to 20, not just the rows shown.
    EXPECT_EQ(e.count, 20);
    EXPECT_EQ(e.Rows(), 20);

    p.levelCount = 30000;
    p.levelMode = 2;
    e.Take(p);
    // Here the block already has mode 2, so the limit has to hold without a SetMode call; a
    // negative count gives no rows.
    EXPECT_EQ(e.Rows(), 20);
    p.levelCount = -3;
    e.Take(p);
    EXPECT_EQ(e.Rows(), 0);
}

TEST(ContourLevelEdit, NewBlockTakesTheZRange)
{
    Diagram d(DT_3D);
    AddPlainAxes(d, 3);
    d.AppendCurve(Surface(2, 10));
    Curve& c = *d.GetCurve(0);
    ASSERT_EQ(c.GetContourParams(), nullptr);
    ContourParams& p = EnsureContourParams(c, d);
    EXPECT_EQ(p.levelMode, 1);
    EXPECT_EQ(p.levelCount, 2);
    EXPECT_EQ(p.levels[0], 2);
    EXPECT_EQ(p.levels[1], 10);
    // The write goes through the returned reference into the curve's own block. A second call that
    // rebuilt it would bring back 2 and lose the edit.
    p.levels[0] = 5;
    EXPECT_EQ(EnsureContourParams(c, d).levels[0], 5);   // an existing block is kept
}

TEST(ExtraSlots, LabelsContentAndErrorTabs)
{
    // Slot / 2 picks the axis and an odd slot is the plus side: 3 / 2 = 1 is Y, plus, numbered 4.
    // The trailing dots mark a slot that holds data.
    struct Case {
        int slot;
        bool full;
        const char* label;
    } cases[] = {{0, false, "&1. Datenfeld { - X}"}, {3, true, "&4. Datenfeld {+ Y} <...>"},
                 {4, false, "&5. Datenfeld { - Z}"}, {5, false, "&6. Datenfeld {+ Z}"}};
    for (const Case& c : cases)
        EXPECT_EQ(ExtraSlotLabel(c.slot, c.full), c.label);

    EXPECT_EQ(ExtraSlotContent(nullptr), "(leer)");
    std::unique_ptr<Arry> m(Matrix(3, 2, 0, 1));
    EXPECT_EQ(ExtraSlotContent(m.get()), "2D Datenfeld [3] [2]");

    EXPECT_EQ(ErrorTabTitles(0, 2), (std::vector<std::string>{"- X", "+ X", "- Y", "+ Y"}));
    EXPECT_EQ(ErrorTabTitles(1, 3), (std::vector<std::string>{"X-Komponente", "Y-Komponente", "Z-Komponente"}));
    EXPECT_EQ(ErrorTabTitles(2, 2).size(), 4u);
    // Error bars have a tab per slot, vectors only one per axis, which uses the plus slot: tab 1
    // is slot 2 * 1 + 1 = 3.
    EXPECT_EQ(ErrorTabSlot(0, 3), 3);
    EXPECT_EQ(ErrorTabSlot(1, 1), 3);
    // The change keeps the axis where it can: tab 3 (+ Y) becomes the Y component 1, and that
    // component goes to tab 2, the first of Y. Tab 5 does not exist for two axes and is held to 3.
    EXPECT_EQ(ErrorTabAfterKindChange(3, 0, 1, 2), 1);
    EXPECT_EQ(ErrorTabAfterKindChange(1, 1, 0, 2), 2);
    EXPECT_EQ(ErrorTabAfterKindChange(3, 0, 2, 2), 3);
    EXPECT_EQ(ErrorTabAfterKindChange(5, 2, 0, 2), 3);
    EXPECT_EQ(ShownSlotKind(EK_AsPartner, true), EK_None);
    EXPECT_EQ(ShownSlotKind(EK_AsPartner, false), EK_AsPartner);
    // An unknown kind shows as none rather than selecting an entry that does not exist.
    EXPECT_EQ(ShownSlotKind(99, false), EK_None);
}

TEST(ExtraSlots, FieldMaskFollowsShapes)
{
    std::unique_ptr<Curve> flat(Flat()), grid(Surface());
    std::unique_ptr<Arry> three(Values({1, 2, 3})), four(Values({1, 2, 3, 4})), mat(Matrix(3, 2, 0, 1));
    const Arry* src[3] = {three.get(), four.get(), nullptr};
    // Bit i stands for src[i]. With the shape check only the array of three values fits, giving 1;
    // without it both arrays count, giving 3. The null entry never sets a bit.
    EXPECT_EQ(ExtraFieldMask(src, *flat, 2, true), 1u);
    EXPECT_EQ(ExtraFieldMask(src, *flat, 2, false), 3u);
    const Arry* gridSrc[3] = {three.get(), nullptr, mat.get()};
    // An X slot of a grid takes X's shape or Z's; a Z slot only Z's.
    EXPECT_EQ(ExtraFieldMask(gridSrc, *grid, 0, true), 5u);
    EXPECT_EQ(ExtraFieldMask(gridSrc, *grid, 4, true), 4u);
    EXPECT_TRUE(ExtraArrayFits(*mat, *grid, 1));
    EXPECT_FALSE(ExtraArrayFits(*four, *flat, 3));
}

}  // namespace ORV_UNITY_ID
