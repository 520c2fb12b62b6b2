// The keyed axis and curve controls: rows and keys as the dialogs read them,
// the template row of the extended curve list, refills that keep the chosen
// key, and the lists the selection dialogs make.
#include "plotwin/DiagLists.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Diagram.h"
#include "diagram/SelectionRows.h"
#include "support/DiagramFixtures.h"

namespace ORV_UNITY_ID {

namespace {

// Fills the list and combo controls from small diagrams and compares their rows as texts and as
// keys. The key, not the row, identifies an object: it is the index of a curve, the slot of an
// axis or the number of a group, and it stays the same when other rows are left out. Texts and
// Keys read any of the controls row by row, so one comparison covers content, order and count.
// Several tests change the diagram or the mode after the control is built and check which key is
// still selected.
void AddCurves(Diagram& d, int n)
{
    for (int i = 0; i < n; ++i)
        d.AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 1, 2}).release(), nullptr, 1, true, false);
}

// Combo boxes give their text by itemText, list widgets through an item. if constexpr compiles
// just the matching branch, so a class needs only its own accessor.
template <class List>
std::vector<std::string> Texts(const List& list)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.RowCount(); ++r) {
        if constexpr (std::is_base_of_v<QComboBox, List>)
            out.push_back(list.itemText(r).toStdString());
        else
            out.push_back(list.item(r)->text().toStdString());
    }
    return out;
}

// Works for both kinds of control, since they share RowCount and KeyAt.
template <class List>
std::vector<int> Keys(const List& list)
{
    std::vector<int> out;
    for (int r = 0; r < list.RowCount(); ++r)
        out.push_back(list.KeyAt(r));
    return out;
}

}  // namespace

TEST(DiagLists, ExtendedCurveListEndsWithTheTemplate)
{
    QWidget parent;
    Diagram d(DT_2D);
    AddCurves(d, 3);
    d.SetTemplateCurve(std::make_unique<Curve>(DT_2D));
    CrvXList list(&parent, 100, &d, 0);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"1. Kurve", "2. Kurve", "3. Kurve", "Kurvenvorlage"}));
    // The template takes the key after the last curve: with curves 0 to 2 it is 3.
    EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 2, 3}));
    list.SelectKey(3);
    EXPECT_EQ(list.GetSelectedCurve(), d.TemplateCurve());
    list.SelectKey(1);
    EXPECT_EQ(list.GetSelectedCurve(), d.GetCurve(1));

    CrvList plain(&parent, 101, &d, 5);   // a wanted key past the end selects the last row
    EXPECT_EQ(plain.RowCount(), 3);
    EXPECT_EQ(plain.GetSelKey(), 2);
    CrvList none(&parent, 102);
    EXPECT_EQ(none.GetSelectedCurve(), nullptr);
    // A list built without a diagram can be given one later, together with the key to select.
    none.SetDiagram(&d, 1);
    EXPECT_EQ(none.GetSelectedCurve(), d.GetCurve(1));
}

TEST(DiagLists, EnumComboBoxNumbersItsRowsFromOne)
{
    QWidget parent;
    const std::string format = "Diagramm %d";
    EnumComboBox box(&parent, 100, format);
    EXPECT_EQ(box.Fill(3, 1), 3);
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Diagramm 1", "Diagramm 2", "Diagramm 3"}));
    // Texts count from one and keys from zero, so the selected key 1 is the row "Diagramm 2".
    EXPECT_EQ(Keys(box), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(box.GetSelKey(), 1);
}

TEST(DiagLists, AxisControlsShowNamesAndKeepTheKeyOnRefill)
{
    QWidget parent;
    Diagram d;
    d.s.type = DT_2D;
    AddNamedAxis(d, 0, 0, "Zeit");
    AddNamedAxis(d, 1, 0);
    // Direction 1 in group 1 lands in slot 4, that is 3 * 1 + 1, which is why the keys below run
    // 0, 1, 4.
    AddNamedAxis(d, 1, 1, "Y2");
    d.GetAxisSlot(4)->link = 1 + 1;

    AxisList list(&parent, 100, &d, 0);
    // An axis without a name falls back to "Y1-Achse". The list puts "X1: " before "Zeit", but
    // leaves the name "Y2" bare.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"X1: Zeit", "Y1-Achse", "Y2"}));
    EXPECT_EQ(Keys(list), (std::vector<int>{0, 1, 4}));

    AxisBox box(&parent, 101, &d, 4);
    EXPECT_EQ(box.GetSelKey(), 4);
    EXPECT_EQ(Texts(box), (std::vector<std::string>{"Zeit", "Y1-Achse", "Y2"}));

    AxisLinkBox link(&parent, 102, &d, 0, d.GetAxisSlot(1));
    // The own axis is not offered as a link target, and slot 4 is missing here as well. Once slot
    // 4 is the own axis, slot 1 joins the choice.
    EXPECT_EQ(Texts(link), (std::vector<std::string>{"Zeit", "(eigene Skalierung)"}));
    link.SetOwnAxis(d.GetAxisSlot(4));
    EXPECT_EQ(Texts(link), (std::vector<std::string>{"Zeit", "Y1-Achse", "(eigene Skalierung)"}));
    EXPECT_EQ(link.GetSelKey(), 0);

    AxGrpList groups(&parent, 103, &d, 0);
    EXPECT_EQ(Keys(groups), (std::vector<int>{0, 1}));
    // The group selected here is the one the next mode removes, so the refill has to cope with a
    // selected key that has vanished.
    groups.SelectKey(1);
    groups.SetMode(2);   // group 1 lacks its X axis
    EXPECT_EQ(Keys(groups), (std::vector<int>{0}));
    groups.SetMode(-1);
    EXPECT_EQ(groups.RowCount(), 0);
}

TEST(DiagLists, CurveBoxRefillsToTheCurvesOfNow)
{
    QWidget parent;
    Diagram d(DT_2D);
    AddCurves(d, 2);
    CrvBox box(&parent, 100, &d, 1);
    EXPECT_EQ(box.GetSelKey(), 1);
    AddCurves(d, 2);
    // The box was filled with two curves; the refill reads the diagram again and finds four.
    box.Refill();
    EXPECT_EQ(box.RowCount(), 4);
    EXPECT_EQ(box.GetSelKey(), 1);
}

TEST(DiagLists, SelectionDialogListsComeFromTheirGenerators)
{
    QWidget parent;
    Diagram d(DT_2D);
    AddNamedAxis(d, 0, 0);
    AddNamedAxis(d, 1, 0);
    d.GetAxisSlot(1)->text = "Spannung";
    AddCurves(d, 2);
    // Data set numbers are stored from zero and shown from one: 6 appears as "DS 7".
    d.GetCurve(1)->Data()->dataSetNumber = 6;

    // Create returns a raw pointer that the test owns. The lists are declared after the parent and
    // so are deleted first, which takes them out of the parent's children before it deletes those.
    std::unique_ptr<IdxListBox> axes(AxisListGenerator(d, 1).Create(&parent, 1305));
    EXPECT_EQ(Texts(*axes), (std::vector<std::string>{"X1-Achse", "Y1-Achse:  Spannung"}));
    EXPECT_EQ(axes->GetSelKey(), 1);

    std::unique_ptr<IdxListBox> refs(CurveListGenerator(d, CLM_REFERENCING, 0).Create(&parent, 1305));
    EXPECT_EQ(Texts(*refs), (std::vector<std::string>{"Kurve 2 (DS 7)"}));
    // The single row still carries key 1, the index of the curve in the diagram and not its row.
    EXPECT_EQ(Keys(*refs), (std::vector<int>{1}));
    std::unique_ptr<IdxListBox> all(CurveListGenerator(d, CLM_WITH_TEMPLATE, 0).Create(&parent, 1305));
    // Two curves and the row for the template.
    EXPECT_EQ(all->RowCount(), 3);
}

}  // namespace ORV_UNITY_ID
