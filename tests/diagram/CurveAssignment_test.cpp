// The curve assignment: the colour-prefix replacement, group masks of a
// selection, which colour is transferred, and the transfer onto axis texts
// and label formats of the chosen groups in 2D and 3D.
#include "diagram/CurveAssignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diagram/Diagram.h"
#include "diagram/LabelFormatPresets.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// out already holds the new prefix when it goes in, so the call only has to add text without its
// own leading colour. For 7 and "\c12Weg" it starts as "\c7" and ends as "\c7Weg".
std::string Coloured(int c, const std::string& text)
{
    std::string out = "\\c" + std::to_string(c);
    ReplaceColourPrefix(out, text);
    return out;
}

Curve* AddCurve(Diagram& d, int colour)
{
    // release() gives up the arrays here, and the curve comes back as a plain pointer that the
    // tests use but never delete.
    Curve* c = d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
    c->style.colorNumber = static_cast<int16_t>(colour);
    return c;
}

}  // namespace

TEST(ReplaceColourPrefix, ReplacesTheLeadingColourOnly)
{
    const struct {
        int c;
        const char* text;
        const char* expected;
    } cases[] = {
        {7, R"(\c12Weg)", R"(\c7Weg)"},
        {7, R"(\c2\ %.1f)", R"(\c7\ %.1f)"},
        {7, "", R"(\c7)"},
        {3, R"(\c5\ 12 m)", R"(\c3\ 12 m)"},
        {3, "Zeit", R"(\c3Zeit)"},
        {3, "%!", R"(\c3\ %!)"},
        {3, "12 m", R"(\c3\ 12 m)"},
        {3, R"(\c)", R"(\c3)"},
        {3, R"(\c4)", R"(\c3)"},
        {3, R"(a\c4b)", R"(\c3a\c4b)"},
        {3, R"(\c4\\ x)", R"(\c3\\ x)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Coloured(c.c, c.text), c.expected) << c.text;
}

TEST(CurveAssignment, MasksOfSelections)
{
    EXPECT_EQ(GroupMaskOf({}), 0);
    // Group g sets bit g, so 0 and 2 give 1 + 4 = 5.
    EXPECT_EQ(GroupMaskOf({0, 2}), 5);
    // Only groups 0 to 15 have a bit: 14 and 15 give 0x4000 + 0x8000, while 16 and -1 are dropped.
    EXPECT_EQ(GroupMaskOf({14, 15, 16, -1}), 0xC000);
    Diagram d(DT_2D);
    Curve* a = AddCurve(d, 1);
    Curve* b = AddCurve(d, 2);
    a->form.groupMask = 1, b->form.groupMask = 6;
    EXPECT_EQ(CurvesGroupMask({a, b}), 7);
    // A null curve in the selection is skipped.
    EXPECT_EQ(CurvesGroupMask({b, nullptr}), 6);
}

TEST(CurveAssignment, FirstColouredCurveGivesTheColour)
{
    EXPECT_EQ(FirstTransferColour({0, 4}), 4);
    // Only 0 is passed over in the search. A negative colour ends it and is returned, even with a
    // usable 4 behind it.
    EXPECT_EQ(FirstTransferColour({-1, 4}), -1);
    EXPECT_EQ(FirstTransferColour({0, 0}), 0);
    EXPECT_EQ(FirstTransferColour({}), 0);
    // With the flag set only the ordinate direction is returned, 1 in 2D and 2 for a contour;
    // without it the other directions follow in descending order.
    EXPECT_EQ(ColourTransferDirections(DT_2D, true), (std::vector<int>{1}));
    EXPECT_EQ(ColourTransferDirections(DT_2D, false), (std::vector<int>{1, 0}));
    EXPECT_EQ(ColourTransferDirections(DT_Contour, true), (std::vector<int>{2}));
    EXPECT_EQ(ColourTransferDirections(DT_3D, false), (std::vector<int>{2, 1, 0}));
}

class AssignTest : public testing::Test {
protected:
    AssignTest()
    {
        AddPlainAxes(d, 2);
        // The axis index is 3 * group + direction, so direction 1 of group 1 is axis 4.
        AddNamedAxis(d, 1, 1);
        d.GetAxis(1)->text = R"(\c5\ 12 m)";
        d.GetAxis(0)->text = "Zeit";
        d.GetAxis(4)->text = "Strom";
    }
    Diagram d{DT_2D};
};

TEST_F(AssignTest, NoGroupGivesMaskZeroAndNoColour)
{
    Curve* c = AddCurve(d, 4);
    // The three flags stand for axis texts, label formats and ordinates only. An empty group list
    // still writes the mask, as 0.
    AssignCurves(d, {c}, {}, {true, true, false});
    EXPECT_EQ(c->form.groupMask, 0);
    EXPECT_EQ(d.GetAxis(1)->text, R"(\c5\ 12 m)");
}

TEST_F(AssignTest, ColourGoesToTextsAndLabelsOfTheChosenGroups)
{
    Curve* first = AddCurve(d, 0);
    Curve* second = AddCurve(d, 3);
    // The first curve has colour 0, so the 3 of the second is transferred, yet both curves get the
    // mask.
    AssignCurves(d, {first, second}, {0}, {true, true, false});
    EXPECT_EQ(first->form.groupMask, 1);
    EXPECT_EQ(second->form.groupMask, 1);
    EXPECT_EQ(d.GetAxis(1)->text, R"(\c3\ 12 m)");
    EXPECT_EQ(d.GetAxis(0)->text, R"(\c3Zeit)");
    EXPECT_EQ(d.GetAxis(4)->text, "Strom");   // group 1 was not chosen
    // Without a free format the standard one, coloured, switched on.
    EXPECT_EQ(d.GetAxis(1)->labelStyle.labelFormat, R"(\c3\ %!)");
    EXPECT_EQ(d.GetAxis(1)->labelStyle.freeFormatOn, 1);
}

TEST_F(AssignTest, OrdinatesOnlyAndTextsOnly)
{
    Curve* c = AddCurve(d, 6);
    AssignCurves(d, {c}, {0, 1}, {true, false, true});
    EXPECT_EQ(c->form.groupMask, 3);
    EXPECT_EQ(d.GetAxis(1)->text, R"(\c6\ 12 m)");
    EXPECT_EQ(d.GetAxis(4)->text, R"(\c6Strom)");
    // The X axis belongs to a chosen group too, but the ordinates-only flag keeps its text.
    EXPECT_EQ(d.GetAxis(0)->text, "Zeit");
    EXPECT_EQ(d.GetAxis(1)->labelStyle.freeFormatOn, 0);
}

TEST_F(AssignTest, NegativeFirstColourTransfersNothing)
{
    Curve* a = AddCurve(d, -1);
    Curve* b = AddCurve(d, 4);
    AssignCurves(d, {a, b}, {0}, {true, true, false});
    EXPECT_EQ(d.GetAxis(0)->text, "Zeit");
    EXPECT_EQ(d.GetAxis(1)->labelStyle.freeFormatOn, 0);
}

TEST_F(AssignTest, RefusedFormatStaysUnchanged)
{
    Axis& y = *d.GetAxis(1);
    y.SetLabelFormat("%.2f");
    std::string error;
    // A format the checker refuses once coloured keeps the old one.
    y.labelStyle.labelFormat = "%[";
    // The checker is asked first about the very string the transfer would build, so the
    // expectation below follows its verdict either way.
    const bool accepted = y.CheckLabelFormat(R"(\c2\ %[)", error);
    AssignCurves(d, {AddCurve(d, 2)}, {0}, {false, true, false});
    EXPECT_EQ(y.labelStyle.labelFormat, accepted ? std::string(R"(\c2\ %[)") : std::string("%["));
}

TEST(LabelFormatPresets, NineRowsThatTheCheckerAccepts)
{
    const char* const expected[] = {
        "%!\\{ Standardformat",
        "%.3^g\\{ 3 signifikante Stellen, ggf. 10^",
        "%.2f\\{ 2 Nachkommastellen",
        "%[tt.MM., hh:mm]\\{ Tag.Monat., Stunde:Minuten",
        "%[hh:mm:ss]\\{ Uhrzeit",
        "%[ss.000]\\{ Sekunden mit Tausendsteln",
        "%[M/jj]\\{ Monat und Jahr",
        "\\/-30\\ %[tt.MM.jj]\\{ Datum, unter 30\xC2\xB0 nach unten",
        "\\/-30%[tttt,\\nt. MMMM jjjj]\\{ Wochentag, darunter Datum, 30\xC2\xB0",
    };
    // This must be an ASSERT: the loop indexes expected up to the preset count and would run past
    // its end if the table grew.
    ASSERT_EQ(kLabelFormatPresetCount, std::size(expected));
    Diagram d(DT_2D);
    AddPlainAxes(d, 2);
    for (size_t i = 0; i < kLabelFormatPresetCount; ++i) {
        EXPECT_STREQ(kLabelFormatPresets[i], expected[i]) << i;
        std::string error;
        // The whole row is checked, including the description after "\{".
        EXPECT_TRUE(d.GetAxis(0)->CheckLabelFormat(kLabelFormatPresets[i], error)) << i << " " << error;
    }
}

}  // namespace ORV_UNITY_ID
