// The rows of the axis and curve lists and the curve label: the label's
// forms, the axis-group modes, the link targets an axis may take, and the
// short names of the axis list.
#include "diagram/SelectionRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Diagram.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// Two curves; curve 2 (index 1) reads "Probe" and refers to set 4.
void AddTwoCurves(Diagram& d)
{
    // release() gives up the arrays as raw pointers, so nothing in this helper frees them
    // afterwards.
    d.AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 1, 2}).release(), nullptr, 1, true, false);
    Curve* c = d.AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 1, 2}).release(), nullptr, 1, true, false);
    c->legend.text = "Probe";
    // The number is stored from zero, so 3 reads as "DS 4" in the labels. The first curve gets no
    // number, and its labels carry no DS part.
    c->Data()->dataSetNumber = 3;
}

// All rows of a keyed list: keys asked 0, 1, ... until the answer ends it.
template <class Row>
std::vector<std::pair<int, std::string>> Rows(Row row)
{
    std::vector<std::pair<int, std::string>> out;
    // The cap of 100 keys keeps a row function that never answers below zero from looping forever.
    for (int k = 0; k < 100; ++k) {
        std::string text;
        const int answer = row(k, text);
        // Below zero ends the list, zero skips this key but goes on to the next, and above zero
        // makes a row. Gaps between keys therefore survive in the result.
        if (answer < 0)
            break;
        if (answer > 0)
            out.emplace_back(k, text);
    }
    return out;
}

}  // namespace

// The index counts from 0 and the label from 1. The forms are bit sets: 0x10 puts ", " in front, 4
// drops the data set, 8 drops the text, and 0x20 keeps the ": " even so. Thus 0x18 gives ", Kurve
// 2 (DS 4)" and 0x28 gives "Kurve 2 (DS 4): ".
TEST(CurveLabel, FormsNameTheCurveAsEachListNeedsIt)
{
    Diagram d(DT_2D);
    AddTwoCurves(d);
    struct Case {
        int n, form;
        const char* text;
    } cases[] = {
        {1, 1, "2. Kurve (DS 4): Probe"},
        {1, 3, "2: Probe"},
        {1, 0x18, ", Kurve 2 (DS 4)"},
        {1, 0, "Kurve 2 (DS 4): Probe"},
        {1, 4, "Kurve 2: Probe"},
        {1, 0x20 | 8, "Kurve 2 (DS 4): "},
        {0, 3, "1. Kurve"},   // no text: bit 2 keeps the full format
        {0, 0x10, ", Kurve 1"},
    };
    for (const Case& c : cases) {
        // The old content must vanish: the label replaces the string and isn't appended to it.
        std::string out = "x";
        ASSERT_TRUE(CurveLabel(out, &d, c.n, c.form)) << c.form;
        EXPECT_EQ(out, c.text) << c.n << " form " << c.form;
    }
}

TEST(CurveLabel, TheTemplateRowNeedsItsBitAndATemplate)
{
    Diagram d(DT_2D);
    AddTwoCurves(d);
    std::string out = "unchanged";
    // With two curves, index 2 is one past the last and stands for the template. 0x41 is the
    // template bit 0x40 plus form 1.
    EXPECT_FALSE(CurveLabel(out, &d, 2, 0x41));   // no template yet
    EXPECT_FALSE(CurveLabel(out, nullptr, 0, 1));
    EXPECT_EQ(out, "unchanged");
    d.SetTemplateCurve(std::make_unique<Curve>(DT_2D));
    // Even with a template set, index 2 fails without bit 0x40, and index 3 fails with it.
    EXPECT_FALSE(CurveLabel(out, &d, 2, 1));
    EXPECT_FALSE(CurveLabel(out, &d, 3, 0x41));
    ASSERT_TRUE(CurveLabel(out, &d, 2, 0x41));
    EXPECT_EQ(out, "Kurvenvorlage");
    ASSERT_TRUE(CurveLabel(out, &d, 2, 0x50 | 0x20));
    EXPECT_EQ(out, ", Kurvenvorlage: ");
}

TEST(AxisGroupRow, ModesPickCompleteSomeOrEmptyGroups)
{
    Diagram d;
    d.s.type = DT_2D;
    AddNamedAxis(d, 0, 0);
    AddNamedAxis(d, 1, 0);
    AddNamedAxis(d, 1, 1);
    AddNamedAxis(d, 0, 2);   // makes group 2; take its axis away again
    // An axis sits at slot 3 x group + direction, so the X axis of group 2 is 3 x 2 + 0 = 6.
    d.DeleteAxis(6);
    // The emptied group must still count, or mode -1 would have nothing to find.
    ASSERT_EQ(d.Groups().Count(), 3);
    struct Case {
        int mode;
        std::vector<int> keys;
    } cases[] = {{2, {0}}, {1, {0, 1}}, {-1, {2}}, {0, {0, 1, 2}}};
    // Group 0 has X and Y, group 1 only Y, group 2 nothing. Mode 2 takes complete groups, 1 those
    // with some axis, -1 the empty ones and 0 all three.
    for (const Case& c : cases) {
        auto rows = Rows([&](int k, std::string& t) { return AxisGroupRow(d, k, c.mode, t); });
        std::vector<int> keys;
        for (auto& r : rows)
            keys.push_back(r.first);
        EXPECT_EQ(keys, c.keys) << "mode " << c.mode;
    }
    std::string text;
    AxisGroupRow(d, 1, 0, text);
    EXPECT_EQ(text, "2. Achsengruppe");
}

TEST(AxisLinkRow, LeavesOutAxesWhoseScaleComesFromTheOwnAxis)
{
    Diagram d;
    d.s.type = DT_2D;
    AddNamedAxis(d, 0, 0);
    AddNamedAxis(d, 1, 0, "Y1");
    AddNamedAxis(d, 0, 1, "X2");
    AddNamedAxis(d, 1, 1, "Y2");
    AddNamedAxis(d, 0, 2, "X3");
    AddNamedAxis(d, 1, 2, "Y3");
    // A link holds the target's slot plus one, so 1 + 1 names slot 1, which is Y1.
    d.GetAxisSlot(4)->link = 1 + 1;    // Y2 follows Y1
    d.GetAxisSlot(6)->link = 7 + 1;    // X3 and Y3 follow each other
    d.GetAxisSlot(7)->link = 6 + 1;
    d.GetAxisSlot(3)->link = 20 + 1;   // X2 follows a missing axis
    const Axis* own = d.GetAxisSlot(1);
    auto rows = Rows([&](int k, std::string& t) { return AxisLinkRow(d, own, k, t); });
    // Of six axes two rows remain: X1, and the own axis under its special text. Y2 leads back to
    // Y1, X3 and Y3 run in a circle, and X2 ends at a missing axis.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::pair<int, std::string>{0, "X1-Achse"}));
    EXPECT_EQ(rows[1], (std::pair<int, std::string>{1, "(eigene Skalierung)"}));

    // Seen from Y3, Y2 leads to Y1: a valid target.
    auto fromY3 = Rows([&](int k, std::string& t) { return AxisLinkRow(d, d.GetAxisSlot(7), k, t); });
    bool hasY2 = false;
    // Key 4 is Y2 (3 x 1 + 1). Its chain stops at Y1, which has no link, and so never reaches Y3.
    for (auto& r : fromY3)
        hasY2 |= r.first == 4;
    EXPECT_TRUE(hasY2);
}

TEST(AxisListRow, ShortNamesUnlessTheNameStartsLikeTheDefault)
{
    Diagram d;
    d.s.type = DT_3D;
    AddNamedAxis(d, 0, 0, "Zeit");
    AddNamedAxis(d, 1, 0, "Y1-Spannung");
    AddNamedAxis(d, 2, 0, "Z7 Tiefe");
    AddNamedAxis(d, 1, 1, "Eine sehr lange Beschriftung");
    auto rows = Rows([&](int k, std::string& t) { return AxisListRow(d, k, t); });
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].second, "X1: Zeit");
    EXPECT_EQ(rows[1].second, "Y1-Spannung");
    // "Z7" differs from the axis's own "Z1", so the short name still goes in front, unlike
    // "Y1-Spannung" above.
    EXPECT_EQ(rows[2].second, "Z1: Z7 Tiefe");
    // Slot 3, the X axis of group 1, is empty and skipped, so the fourth row has key 4. Its name
    // is cut after 11 characters, making 15 with "Y2: ".
    EXPECT_EQ(rows[3].first, 4);
    EXPECT_EQ(rows[3].second, "Y2: Eine sehr l");
}

TEST(CurveListRow, ModesListAllReferencingOrTheTemplateRow)
{
    Diagram d(DT_2D);
    AddTwoCurves(d);
    auto keys = [&](int mode) {
        std::vector<int> out;
        for (auto& r : Rows([&](int k, std::string& t) { return CurveListRow(d, k, mode, t); }))
            out.push_back(r.first);
        return out;
    };
    EXPECT_EQ(keys(CLM_ALL), (std::vector<int>{0, 1}));
    EXPECT_EQ(keys(CLM_REFERENCING), (std::vector<int>{1}));
    // Key 2, one past the last curve, is listed although this diagram was given no template curve.
    EXPECT_EQ(keys(CLM_WITH_TEMPLATE), (std::vector<int>{0, 1, 2}));
    std::string text;
    CurveListRow(d, 1, CLM_ALL, text);
    EXPECT_EQ(text, "Kurve 2 (DS 4): Probe");
}

}  // namespace ORV_UNITY_ID
