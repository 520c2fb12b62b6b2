// The contour dialog: a new block takes the curve's Z range, the level
// representations convert on a copy that Cancel leaves unstored, the count
// is held to 20 discrete levels, the label angle follows the relative box,
// and a refused label format stores nothing.
#include "plotwin/ContourDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "data/XtdMemFile.h"
#include "diagram/DiagList.h"
#include "diagram/Diagram.h"
#include "plot/DiagWindow.h"
#include "plot/PlotPageFile.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "ui/ColorPickButton.h"
#include "ui/PickerWindow.h"
#include "ui/RadioGroup.h"
#include "ui/grid/DblGrid.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// A 3D diagram with one grid curve whose Z runs from 2 to 10.
struct Surface3D {
    Surface3D() : d(DT_3D)
    {
        // The axes come before the curve. The grid is 3 x 2 to match three X and two Y values, and
        // its smallest and largest Z, 2 and 10, are the numbers the level tests expect. release()
        // gives the arrays up to the diagram, so nothing here deletes them.
        AddPlainAxes(d, 3);
        auto* z = new Arry();
        VectorToMatrix(*z, {2, 4, 6, 8, 9, 10}, 3, 2);
        d.AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 1}).release(), z, 1, true, false);
    }
    Curve& C() { return *d.GetCurve(0); }
    Diagram d;
};

// Clicks the button instead of setting the group's value, so that the dialog reacts as it does to
// a user. A group that is not found is passed over silently, and the checks after the run then
// have to notice it.
void Choose(QWidget* dialog, int group, int choice)
{
    if (auto* g = FindCtrlAs<RadioGroup>(dialog, group))
        g->Button(choice)->click();
}

// A snapshot taken while the dialog is open, since the checks run after it has closed. rows stays
// -1 if the dialog has no level grid, which keeps that case apart from a grid with 0 rows.
struct GridState {
    int rows = -1;
    bool enabled = false;
    std::vector<double> values;
};

GridState GridOf(QWidget* dialog)
{
    GridState s;
    auto* g = FindCtrlAs<DblGrid>(dialog, ContourDialog::kLevels);
    if (!g)
        return s;
    s.rows = g->Model().rowCount;
    s.enabled = g->isEnabled();
    // One value is read per row, so values has as many entries as rows: a grid of two levels from
    // 2 to 10 gives {2, 10}.
    for (int r = 0; r < s.rows; ++r)
        s.values.push_back(g->WorkTable()[r]);
    return s;
}

// Runs the dialog on the curve with one scripted action.
void RunOn(Surface3D& s, const std::function<void(QWidget*)>& act)
{
    ModalDriver driver;
    driver.Then(act);
    RunContourDialog(nullptr, s.C(), s.d, 0);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace

TEST(ContourDialog, NewBlockOpensOnTheZRangeAndConvertsLevels)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Surface3D s;
    GridState opened, discrete, incremental, again;
    std::string count;
    // Walks through three representations in one session: as opened, discrete, incremental, and
    // discrete again. Reading the grid after each click shows the conversion itself, before
    // anything is stored.
    RunOn(s, [&](QWidget* m) {
        opened = GridOf(m);
        count = TextOf(m, ContourDialog::kCount);
        Choose(m, ContourDialog::kLevelMode, 2);
        discrete = GridOf(m);
        Choose(m, ContourDialog::kLevelMode, 3);
        incremental = GridOf(m);
        Choose(m, ContourDialog::kLevelMode, 2);
        again = GridOf(m);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    // A new block opens in mode 1, where the grid is empty and disabled although the count already
    // says 2.
    EXPECT_EQ(opened.rows, 0);
    EXPECT_FALSE(opened.enabled);
    EXPECT_EQ(count, "2");
    EXPECT_EQ(discrete.values, (std::vector<double>{2, 10}));
    EXPECT_TRUE(discrete.enabled);
    // The incremental form keeps the start and replaces the second value by the step: 2 and 10
    // become 2 and 10 - 2 = 8. Going back adds them again, 2 + 8 = 10, so the round trip has to
    // give the first list.
    EXPECT_EQ(incremental.values, (std::vector<double>{2, 8}));
    EXPECT_EQ(again.values, (std::vector<double>{2, 10}));
    // The block made on opening stays, as it was made.
    ASSERT_NE(s.C().GetContourParams(), nullptr);
    // The conversions took place on the dialog's copy, so after Cancel the block still has mode 1
    // and the absolute upper level 10, not the step 8.
    EXPECT_EQ(s.C().GetContourParams()->levelMode, 1);
    EXPECT_EQ(s.C().GetContourParams()->levels[1], 10);
}

// The boundary colour's button is reached by its access letter, which its
// face underlines rather than draws.
TEST(ContourDialog, BoundaryColourOpensByItsAccessLetter)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Surface3D s;
    bool enabled = false, popupShown = false;
    std::string text;
    RunOn(s, [&](QWidget* m) {
        auto* pick = FindCtrlAs<ColorPickControl>(m, ContourDialog::kBoundaryColor);
        ASSERT_NE(pick, nullptr);
        text = FromQ(pick->text());
        enabled = pick->isEnabled();
        // Qt delivers a shortcut to the active window, so the dialog is made active before the key
        // is sent. Alt+G matches the letter after the & in the button's text.
        QApplication::setActiveWindow(m);
        QTest::keyClick(m, Qt::Key_G, Qt::AltModifier);
        // The button clicks itself once its press has been shown.
        for (int i = 0; i < 40 && !pick->Popup()->isVisible(); ++i)
            QTest::qWait(50);
        popupShown = pick->Popup()->isVisible();
        // The popup is a window of its own and is hidden before the dialog is cancelled, so that
        // it does not stay in front of it.
        pick->Popup()->hide();
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    EXPECT_EQ(text, "&Grenzlinienfarbe in Flächen:");
    EXPECT_TRUE(enabled);
    EXPECT_TRUE(popupShown);
}

TEST(ContourDialog, CancelKeepsLevelsOfOpeningOrLastApply)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Surface3D s;
    // The block is set beforehand, so the dialog starts from known discrete levels 2 and 10 and
    // not from a block it makes on opening.
    ContourParams p = GetDefaultContourParams();
    p.levelMode = 2;
    p.levels[0] = 2;
    p.levels[1] = 10;
    s.C().SetContourParams(p);

    RunOn(s, [&](QWidget* m) {
        Choose(m, ContourDialog::kLevelMode, 3);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    // Compares the whole block: neither the mode nor the converted second level may have reached
    // the curve.
    EXPECT_EQ(*s.C().GetContourParams(), p);

    // Apply in mode 3 stores {2, 8}. The switch back to mode 2 after it turns the working copy
    // into {2, 10}, and Cancel drops that copy, so the state of the Apply has to remain.
    RunOn(s, [&](QWidget* m) {
        Choose(m, ContourDialog::kLevelMode, 3);
        ModalDriver::ClickCtrl(m, CM_APPLY);
        Choose(m, ContourDialog::kLevelMode, 2);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    // The block is fetched from the curve again after the run, so the check does not depend on
    // whether Apply replaced the object.
    const ContourParams& after = *s.C().GetContourParams();
    EXPECT_EQ(after.levelMode, 3);
    EXPECT_EQ(after.levels[0], 2);
    EXPECT_EQ(after.levels[1], 8);
}

TEST(ContourDialog, DiscreteModeHoldsTheCountToTwenty)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Surface3D s;
    ContourParams p = GetDefaultContourParams();
    // Mode 3 is given a count of 50, more than discrete mode takes. The switch to mode 2 has to
    // cut the grid and the count edit to 20 at once, and OK then stores the reduced count.
    p.levelMode = 3;
    p.levelCount = 50;
    s.C().SetContourParams(p);
    GridState shown;
    std::string count;
    RunOn(s, [&](QWidget* m) {
        Choose(m, ContourDialog::kLevelMode, 2);
        shown = GridOf(m);
        count = TextOf(m, ContourDialog::kCount);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    EXPECT_EQ(shown.rows, 20);
    EXPECT_EQ(count, "20");
    EXPECT_EQ(s.C().GetContourParams()->levelCount, 20);
    EXPECT_EQ(s.C().GetContourParams()->levelMode, 2);
}

TEST(ContourDialog, StoresEveryFieldAndTheRelativeAngle)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Surface3D s;
    ContourParams p = GetDefaultContourParams();
    // A negative angle is a relative one. The edit shows it as a positive angle, -30 + 360 = 330,
    // and the ticked box carries the sign.
    p.labelAngle = -30;
    p.interpolation = 1;
    p.placeFlags = 0x8001;
    s.C().SetContourParams(p);
    std::string angle;
    bool relative = false, degreeEnabled = true;
    RunOn(s, [&](QWidget* m) {
        angle = TextOf(m, ContourDialog::kAngle);
        relative = FindCtrlAs<QAbstractButton>(m, ContourDialog::kRelativeAngle)->isChecked();
        // Read before the interpolation is changed: with the stored value 1 the degree has no use
        // and its edit is disabled. Choice 2 is made before the degree is typed for that reason.
        degreeEnabled = FindCtrl(m, ContourDialog::kDegree)->isEnabled();
        TypeInto(m, ContourDialog::kAngle, "0");
        Choose(m, ContourDialog::kInterpolation, 2);
        TypeInto(m, ContourDialog::kDegree, "5");
        FindCtrlAs<QAbstractButton>(m, ContourDialog::kPlaces + 5)->click();
        TypeInto(m, ContourDialog::kPlane1, "-0.5");
        TypeInto(m, ContourDialog::kLabelSize, "150");
        TypeInto(m, ContourDialog::kAreaDensity, "7");
        TypeInto(m, ContourDialog::kMaxLines, "0");
        Choose(m, ContourDialog::kColorMode, 0);
        FindCtrlAs<QComboBox>(m, ContourDialog::kFormat)->setEditText("%.2f");
        ModalDriver::ClickCtrl(m, IDOK);
    });
    EXPECT_EQ(angle, "330");
    EXPECT_TRUE(relative);
    EXPECT_FALSE(degreeEnabled);
    const ContourParams& q = *s.C().GetContourParams();
    // The box is still ticked when 0 is typed, so 0 - 360 = -360 is stored. A plain 0 could not
    // say that the angle is relative.
    EXPECT_EQ(q.labelAngle, -360);
    // The choice and the degree share one field: choice 2 with degree 5 is stored as 5.
    EXPECT_EQ(q.interpolation, 5);
    // Place box n stands for bit n, so box 5 adds 0x20 to 0x8001. Bit 15 has no part in the click
    // and must come through.
    EXPECT_EQ(q.placeFlags, 0x8021);   // bit 15 untouched
    EXPECT_EQ(q.plane1Height, -0.5);
    EXPECT_EQ(q.labelSize, 150);
    EXPECT_EQ(q.colorMode, 0);
    EXPECT_EQ(q.labelFormat, "%.2f");
    // These two are settings of the diagram, not of the curve's block, although the same dialog
    // edits them.
    EXPECT_EQ(s.d.s.contourAreaDensity, 7);
    EXPECT_EQ(s.d.s.maxContourLines, 0);
}

TEST(ContourDialog, RefusedFormatStoresNothing)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Surface3D s;
    ContourParams p = GetDefaultContourParams();
    s.C().SetContourParams(p);
    bool stayed = false;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        // The label size is acceptable by itself. It is typed so that the comparison below can
        // show that one refused field holds back the others as well.
        TypeInto(m, ContourDialog::kLabelSize, "150");
        FindCtrlAs<QComboBox>(m, ContourDialog::kFormat)->setEditText("%[");
        ModalDriver::ClickCtrl(m, IDOK);
        // Visibility is read right after OK, as the refusal has to leave the dialog open. The
        // Cancel that follows is needed to end the modal run.
        stayed = m->isVisible();
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    RunContourDialog(nullptr, s.C(), s.d, 0);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(*s.C().GetContourParams(), p);
    ASSERT_FALSE(prompts.Boxes().empty());
}

TEST(ContourDialog, HostileBlockOpensAndKeepsWhatNoEditShows)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Surface3D s;
    // The block is filled with values outside the ranges of the controls. OK is pressed without an
    // edit, so whatever differs afterwards was changed by showing the block and reading it back.
    ContourParams p = GetDefaultContourParams();
    p.levelMode = 2;
    p.levelCount = 30000;
    p.labelPosition = 99;
    p.colorMode = 99;
    p.interpolation = -7;
    s.C().SetContourParams(p);
    GridState shown;
    RunOn(s, [&](QWidget* m) {
        shown = GridOf(m);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    EXPECT_EQ(shown.rows, 20);
    const ContourParams& q = *s.C().GetContourParams();
    // A field with an edit or grid comes back limited, 30000 levels as 20. The two fields holding
    // 99, which match no choice, keep their number. The interpolation -7 comes back as 0.
    EXPECT_EQ(q.levelCount, 20);
    EXPECT_EQ(q.labelPosition, 99);
    EXPECT_EQ(q.colorMode, 99);
    EXPECT_EQ(q.interpolation, 0);
}

TEST(ContourDialog, StoredFieldsSurviveThePlotFile)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    DiagWindow w;
    DiagList list;
    Surface3D s;
    {
        ModalDriver driver;
        driver.Then([&](QWidget* m) {
            Choose(m, ContourDialog::kLevelMode, 3);
            TypeInto(m, ContourDialog::kCount, "12");
            Choose(m, ContourDialog::kColorMode, 2);
            FindCtrlAs<QAbstractButton>(m, ContourDialog::kPlaces + 11)->click();
            TypeInto(m, ContourDialog::kPlane2, "0.75");
            // The angle is typed first and the box ticked afterwards: 45 is then stored as 45 -
            // 360 = -315.
            TypeInto(m, ContourDialog::kAngle, "45");
            FindCtrlAs<QAbstractButton>(m, ContourDialog::kRelativeAngle)->click();
            TypeInto(m, ContourDialog::kAreaDensity, "9");
            ModalDriver::ClickCtrl(m, IDOK);
        });
        RunContourDialog(nullptr, s.C(), s.d, 0);
        EXPECT_FALSE(driver.TimedOut());
    }
    // Taken by value, to be compared with the block that comes out of the file further down.
    const ContourParams stored = *s.C().GetContourParams();
    EXPECT_EQ(stored.levelMode, 3);
    EXPECT_EQ(stored.levelCount, 12);
    EXPECT_EQ(stored.labelAngle, -315);
    // The list gets a diagram of its own through release(), because s.d is a member of a local
    // object and cannot be handed over.
    auto copy = std::make_unique<Diagram>(s.d, false);
    list.Insert(copy.release(), true, "Kontur", -1);
    const std::vector<uint8_t> bytes = plot_fixture::PageBytes(w, list);
    XtdMemFile in;
    // Both calls report success as a null error. They are asserted because the reads below need a
    // loaded page.
    ASSERT_EQ(in.AttachForeign(bytes.data(), bytes.size()), nullptr);
    DiagWindow back;
    DiagList read;
    ASSERT_EQ(LoadPlotPage(in, back, read, false, 0, false).error, nullptr);
    ASSERT_EQ(read.Count(), 1);
    const Curve* c = read.GetDiagram(0)->FirstCurve();
    ASSERT_NE(c->GetContourParams(), nullptr);
    EXPECT_EQ(*c->GetContourParams(), stored);
    // The area density travels with the diagram's settings, so comparing the contour block would
    // not cover it.
    EXPECT_EQ(read.GetDiagram(0)->s.contourAreaDensity, 9);
}

}  // namespace ORV_UNITY_ID
