// The curve dialog: the symbol controls and the character symbol check,
// the data-label angle with its relative box, the section buttons, every
// stored field as one undo step and Cancel storing nothing, a change of
// curve storing the curve left, the template row, the curve-fit window's
// curve without a diagram, and the ways the dialog is opened.
#include "plotwin/CurveDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/RecordIO.h"
#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "diagram/CurveDialogRules.h"
#include "plot/PlotMouse.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagPrnWidget.h"
#include "plotwin/PlotDialogs.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "plotwin/ContourDialog.h"
#include "plotwin/ExtraDataDialog.h"
#include "platform/QtClipboardPort.h"
#include "plotwin/FehlerbDialog.h"
#include "ui/RadioGroup.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;
using CD = CurveDialog;

// Ties the installed dialogs to a scope, so they are removed even when a failed ASSERT leaves the
// test early.
struct Installed {
    Installed() { InstallPlotDialogs(); }
    ~Installed() { UninstallPlotDialogs(); }
};

// Brings a check box to the wanted state and clicks only if it differs, so a call that changes
// nothing raises no signal. A click is used because setChecked would not emit clicked.
void Tick(QWidget* dialog, int id, bool on)
{
    if (auto* b = FindCtrlAs<QAbstractButton>(dialog, id); b && b->isChecked() != on)
        b->click();
}

// A control that is not found reads as unchecked, so expecting false does not prove that the box
// exists.
bool Checked(QWidget* dialog, int id)
{
    auto* b = FindCtrlAs<QAbstractButton>(dialog, id);
    return b && b->isChecked();
}

void Click(QWidget* dialog, int id)
{
    if (auto* b = FindCtrlAs<QAbstractButton>(dialog, id))
        b->click();
}

// Needs a dialog with the kTab bar, as the result of the search is used unchecked. Setting the
// index makes the bar report the change as a user's click on a tab would.
void GoToPage(QWidget* dialog, int page)
{
    FindCtrlAs<QTabBar>(dialog, CD::kTab)->setCurrentIndex(page);
}

// Gives -2 for a group that is not found; the tests start their variables at -2 too, so an action
// that never ran looks the same.
int Choice(QWidget* dialog, int group)
{
    auto* g = FindCtrlAs<RadioGroup>(dialog, group);
    return g ? g->GetValue() : -2;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so two missing files would compare equal; the callers assert the saves first.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Turns the curve into its record of kSize bytes. Comparing two such strings covers all fields of
// the record at once, which the Cancel test relies on.
std::string CurveBytes(const Curve& c)
{
    std::string out(Curve::kSize, '\0');
    WriteRecord(c, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// A 3D diagram of n 2D curves, or of one grid curve (n = 0).
Diagram* Diagram3D(int n)
{
    auto* d = new Diagram(DT_3D);
    AddPlainAxes(*d, 3);
    if (n == 0) {
        auto* z = new Arry();
        VectorToMatrix(*z, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 3);
        d->AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 1, 2}).release(), z, 1, true, false);
    }
    for (int i = 0; i < n; ++i)
        d->AddCurve(ValuesArry({0, 1}).release(), ValuesArry({1, 0}).release(), nullptr, 1, true, false);
    return d;
}

}  // namespace

TEST(CurveDialog, SymbolControlsAndCharacterSymbols)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // Four spellings of a character are tried: in quotes, as a number, bare, and beyond ASCII,
    // where the ä gives 228. The refused ones are 31, two bare characters and an empty edit.
    // stored = 0 marks a refusal, as no accepted case stores 0.
    const struct {
        const char* typed;   // null: OK on the shown symbol -14
        int stored;          // 0: refused
    } cases[] = {{nullptr, -14}, {"\"x\"", 120}, {"120", 120}, {"x", 120}, {"\"ä\"", 228},
                 {"31", 0},      {"xy", 0},      {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "(shown)");
        // Each case gets a fresh page, so a symbol stored by one case cannot be the starting point
        // of the next.
        Page page(1);
        Curve& curve = *page.Current().GetCurve(0);
        curve.style.symbol = -14;
        prompts.Clear();
        int shape = -2;
        bool filled = false, drawn = true, open = false;
        ModalDriver driver;
        driver.Then([&](QWidget* m) {
            shape = Choice(m, CD::kShape);
            filled = Checked(m, CD::kFilled);
            drawn = Checked(m, CD::kSymbolsDrawn);
            if (c.typed) {
                // The character shape is chosen before the text is set, since the text has a
                // meaning only for that shape.
                Click(m, CD::kCharShape);
                FindCtrlAs<QLineEdit>(m, CD::kCharSymbol)->setText(QString::fromUtf8(c.typed));
            }
            ModalDriver::ClickCtrl(m, IDOK);
            // An accepted OK closes the dialog, a refused one leaves it open. In the second case
            // Cancel has to follow, or ShowCurveDialog would not return.
            open = m->isVisible();
            if (open)
                ModalDriver::ClickCtrl(m, IDCANCEL);
        });
        ShowCurveDialog(page.view, 0, 1);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(shape, 0);   // the circle
        EXPECT_TRUE(filled);
        // The sign of the symbol says whether it is drawn: -14 shows as a filled circle with the
        // drawn box clear. The accepted characters are stored as positive numbers although nothing
        // ticks that box, so choosing a shape also switches drawing on.
        EXPECT_FALSE(drawn);
        EXPECT_EQ(open, c.stored == 0);
        if (c.stored) {
            EXPECT_EQ(curve.style.symbol, c.stored);
            EXPECT_TRUE(prompts.Boxes().empty());
        } else {
            // After a refusal the old symbol must still be there, and the last box must contain
            // the text of the symbol rule.
            EXPECT_EQ(curve.style.symbol, -14);
            ASSERT_FALSE(prompts.Boxes().empty());
            EXPECT_NE(prompts.Boxes().back().text.find(kSymbolCodeError), std::string::npos);
        }
    }
}

TEST(CurveDialog, DataLabelAngleWithTheRelativeBox)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // A stored negative angle means relative and is shown 360 higher: -90 as 270 with the box
    // ticked. On the way back, -90 without the box becomes -90 + 360 = 270, -90 with the box stays
    // -90, and 330 with the box becomes 330 - 360 = -30. A null typed leaves the edit as it
    // opened.
    const struct {
        int stored;
        const char* typed;
        bool relative;
        const char* shown;
        bool shownRelative;
        int result;
    } cases[] = {{30, "-90", false, "30", false, 270},
                 {30, "-90", true, "30", false, -90},
                 {-90, nullptr, true, "270", true, -90},
                 {-30, "330", true, "330", true, -30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Page page(1);
        Curve& curve = *page.Current().GetCurve(0);
        DataLabelParams p = GetDefaultDataLabelParams();
        p.angle = static_cast<int16_t>(c.stored);
        curve.SetDataLabelParams(p);
        std::string shown;
        bool shownRelative = false;
        ModalDriver driver;
        driver.Then([&](QWidget* m) {
            GoToPage(m, CD::PG_Labels);
            shown = TextOf(m, CD::kLabelAngle);
            shownRelative = Checked(m, CD::kAngleRelative);
            if (c.typed)
                TypeInto(m, CD::kLabelAngle, c.typed);
            // The box is set after the angle, so the result shows how the two are combined on OK,
            // whatever the box was when the number was typed.
            Tick(m, CD::kAngleRelative, c.relative);
            ModalDriver::ClickCtrl(m, IDOK);
        });
        ShowCurveDialog(page.view, 0, 0);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(shownRelative, c.shownRelative);
        EXPECT_EQ(curve.GetDataLabelParams()->angle, c.result);
    }
}

// "Datenpunkte beschriften" is the interval's sign and enables it: a curve
// without labels shows the interval greyed, the box opens it and stays open
// itself; an interval typed then labels every n-th point.
TEST(CurveDialog, TheLabelBoxEnablesTheInterval)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& curve = *page.Current().GetCurve(0);
    DataLabelParams p = GetDefaultDataLabelParams();
    // The minus sign switches the labels off while the number 5 is kept for the edit.
    p.interval = -5;
    curve.SetDataLabelParams(p);
    // Each flag starts at the opposite of what is expected, so the test fails if the action does
    // not run.
    bool enabledAtFirst = true, enabledTicked = false, enabledCleared = true, boxOpen = false;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        GoToPage(m, CD::PG_Labels);
        enabledAtFirst = FindCtrl(m, CD::kLabelInterval)->isEnabled();
        Tick(m, CD::kLabelsShown, true);
        enabledTicked = FindCtrl(m, CD::kLabelInterval)->isEnabled();
        // Clearing the box again must grey the interval but not the box itself, or the labels
        // could not be switched on any more. The last Tick leaves it set for the typing that
        // follows.
        Tick(m, CD::kLabelsShown, false);
        enabledCleared = FindCtrl(m, CD::kLabelInterval)->isEnabled();
        boxOpen = FindCtrl(m, CD::kLabelsShown)->isEnabled();
        Tick(m, CD::kLabelsShown, true);
        TypeInto(m, CD::kLabelInterval, "3");
        ModalDriver::ClickCtrl(m, IDOK);
    });
    ShowCurveDialog(page.view, 0, 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_FALSE(enabledAtFirst);
    EXPECT_TRUE(enabledTicked);
    EXPECT_FALSE(enabledCleared);
    EXPECT_TRUE(boxOpen);
    EXPECT_EQ(curve.GetDataLabelParams()->interval, 3);
}

TEST(CurveDialog, SectionButtonSpreadsFlatCurvesOrCopiesTheMode)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(0);
    // Four curves without Z values in a 3D diagram are the case in which the button offers to
    // spread them.
    page.view.AddDiagram(Diagram3D(4), true, "D", -1);
    page.view.SelectDiagram(0, true);
    Diagram& d = page.Current();
    std::string button, shown;
    int choice = -2;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        GoToPage(m, CD::PG_Sections);
        // The caption is read before the click, as it tells which of its two jobs the button has
        // for this diagram.
        button = FindCtrlAs<QAbstractButton>(m, CD::kSectionButton)->text().toStdString();
        Click(m, CD::kSectionButton);
        choice = Choice(m, CD::kSectionGroup);
        shown = TextOf(m, CD::kSectionPos);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    ShowCurveDialog(page.view, 0, 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(button, "2D-Kurven gleichmäßig verteilen");
    // The curve shown takes part in the spreading: its group moves to choice 1, which corresponds
    // to mode -2 below, and its position is 0 because it is the first.
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(shown, "0");
    // The button acts at once: Cancel keeps the spread positions.
    const double expected[4] = {0, 0.33333333333, 0.66666666666, 0.99999999999};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.GetCurve(i)->section.mode, -2);
        EXPECT_NEAR(d.GetCurve(i)->section.position, expected[i], 1e-12) << i;
    }
    // Four curves were moved, but the history has to hold one step for them, even though the
    // dialog was cancelled.
    EXPECT_EQ(page.view.History().Count(), 1);

    // A grid curve in a 2D diagram hands its mode to the other grid curves.
    Page flat(0);
    Diagram* two = Diagram3D(0);
    // The helper builds a 3D diagram; changing its type turns the same grid curve into one shown
    // in a 2D diagram. A second grid curve is added so that there is one to copy the mode to.
    two->s.type = DT_2D;
    two->AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 1, 2}).release(),
                  [] {
                      auto* z = new Arry();
                      VectorToMatrix(*z, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, 3);
                      return z;
                  }(),
                  1, true, false);
    flat.view.AddDiagram(two, true, "D", -1);
    flat.view.SelectDiagram(0, true);
    ModalDriver copy;
    copy.Then([&](QWidget* m) {
        GoToPage(m, CD::PG_Sections);
        button = FindCtrlAs<QAbstractButton>(m, CD::kSectionButton)->text().toStdString();
        // Sets the mode of the first curve in the dialog; the section button then passes it on.
        // Cancel follows, so the mode found on curve 1 can only have come from the button.
        Click(m, CD::kSectionGroup + 4);   // "all&e Schnitte anzeigen"
        Click(m, CD::kSectionButton);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    ShowCurveDialog(flat.view, 0, 0);
    EXPECT_EQ(button, "Für alle Kurven übernehmen");
    EXPECT_EQ(flat.Current().GetCurve(1)->section.mode, -3);
}

TEST(CurveDialog, StoresEveryPageAsOneUndoStepAndCancelStoresNothing)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Diagram& d = page.Current();
    Curve& c = *d.GetCurve(0);
    // The labels get a block with default values up front, so the Labels page has something to
    // edit and its result can be read back without a null check.
    c.SetDataLabelParams(GetDefaultDataLabelParams());
    // Both snapshots are taken before the dialog opens, one for the curve's record and one for the
    // diagram's settings, since the pages write to both.
    const std::string before = CurveBytes(c);
    const std::string settingsBefore = SettingsBytes(d);

    // Cancel after typing on every page stores nothing.
    ModalDriver cancel;
    cancel.Then([&](QWidget* m) {
        TypeInto(m, CD::kWidth, "300");
        GoToPage(m, CD::PG_Symbol);
        TypeInto(m, CD::kSymbolSize, "250");
        GoToPage(m, CD::PG_Lights);
        TypeInto(m, CD::kAzimuth, "45");
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    ShowCurveDialog(page.view, 0, 0);
    EXPECT_EQ(CurveBytes(c), before);
    EXPECT_EQ(SettingsBytes(d), settingsBefore);
    // A cancelled dialog must not leave an empty undo step either. This zero also makes the count
    // of 1 at the end meaningful.
    EXPECT_EQ(page.view.History().Count(), 0);

    ModalDriver driver;
    // Visits the pages in one session and leaves the values of earlier pages unsaved until OK,
    // which has to collect them from pages that are no longer in front.
    driver.Then([&](QWidget* m) {
        TypeInto(m, CD::kColor, "3");
        TypeInto(m, CD::kWidth, "250");
        Tick(m, CD::kPatterned, true);
        TypeInto(m, CD::kPattern, "77");
        TypeInto(m, CD::kDensity, "12");
        Click(m, CD::kLineTo);
        TypeInto(m, CD::kSlope, "45");
        // The ids of a group's buttons start one above the group's own id, so + 3 is choice 2. It
        // is the choice that uses the degree typed next, and the degree 4 is what ends up in the
        // connection field.
        Click(m, CD::kConnection + 3);
        TypeInto(m, CD::kDegree, "4");
        TypeInto(m, CD::kSplineDensity, "120");
        GoToPage(m, CD::PG_Symbol);
        Click(m, CD::kShape + 4);   // "&Quadrat"
        Tick(m, CD::kFilled, true);
        TypeInto(m, CD::kSymbolSize, "150");
        Tick(m, CD::kBars, true);
        TypeInto(m, CD::kBarWidth, "0.5");
        TypeInto(m, CD::kBarBase, "1");
        TypeInto(m, CD::kBarDepth, "300");
        GoToPage(m, CD::PG_Labels);
        Tick(m, CD::kLabelsShown, true);
        TypeInto(m, CD::kLabelInterval, "3");
        TypeInto(m, CD::kLabelSize, "80");
        Tick(m, CD::kLabelAsCurve, false);
        FindCtrlAs<QComboBox>(m, CD::kFormat)->setEditText("%.2f");
        Click(m, CD::kAlignGroup + 3);
        // The two boxes are set in opposite ways, so mixing them up would change the stored
        // alignment.
        Tick(m, CD::kBelow, true);
        Tick(m, CD::kBelow + 1, false);
        GoToPage(m, CD::PG_Colors);
        // Button + 7 is choice 6 of the group, and 6 is also the stored colour source.
        Click(m, CD::kSource + 7);   // "&Index"
        // The third of the scale boxes, counted from 0 as box 2, stands for bit 2, hence the 4 in
        // the low four bits checked below.
        Tick(m, CD::kUseLines + 2, true);
        TypeInto(m, CD::kSaturation, "40");
        TypeInto(m, CD::kHueTurns, "2");
        TypeInto(m, CD::kRefX, "0.5");
        TypeInto(m, CD::kRefFields, "10");
        TypeInto(m, CD::kRefWidth, "50");
        TypeInto(m, CD::kRefLength, "70");
        // Box 2 of the reference parts is cleared while the first two stay ticked, which leaves 1
        // | 2 of the three low flag bits.
        Tick(m, CD::kRefShown + 2, false);
        GoToPage(m, CD::PG_Lights);
        // The light edits are numbered by lamp: + 1 goes to lights[1] and + 2 to lights[2]. Two
        // different lamps are used so that a wrong offset shows.
        TypeInto(m, CD::kAzimuth + 1, "45");
        TypeInto(m, CD::kElevation + 2, "-10");
        Tick(m, CD::kLighting, true);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    ShowCurveDialog(page.view, 0, 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(c.style.colorNumber, 3);
    EXPECT_EQ(c.line.penWidth, 250);
    EXPECT_EQ(c.line.pattern, 77);
    EXPECT_EQ(c.line.density, 12);
    // The slope is kept in hundredths, so the typed 45 is stored as 4500.
    EXPECT_EQ(c.style.maxSlope, 4500);
    EXPECT_EQ(c.line.connection, 4);
    // The spline density is typed on a curve's page but belongs to the diagram, as do the lights
    // and the lighting mode.
    EXPECT_EQ(d.s.splineDensity, 120);
    EXPECT_EQ(c.style.symbol, 17);   // filled square, drawn
    EXPECT_EQ(c.style.symbolSize, 150);
    EXPECT_NE(c.bars.on, 0);
    EXPECT_EQ(c.bars.width, 0.5);
    EXPECT_EQ(c.bars.base, 1);
    EXPECT_EQ(c.bars.depth, 300);
    const DataLabelParams& p = *c.GetDataLabelParams();
    EXPECT_EQ(p.interval, 3);
    EXPECT_EQ(p.size, 80);
    EXPECT_EQ(p.colorAsCurve, 0);
    EXPECT_EQ(p.format, "%.2f");
    EXPECT_EQ(p.alignment, 32 + 2);
    EXPECT_EQ(c.colors.colorSource, 6);
    // PlainScaleUse is applied before the bits are compared, so the stored form of the field does
    // not matter here.
    EXPECT_EQ(PlainScaleUse(c.colors.scaleUse) & 15, 4);
    EXPECT_EQ(c.colors.saturation, 40);
    EXPECT_EQ(c.colors.hueTurns, 2);
    CurveColorRef ref;
    c.GetColorRef(ref);
    EXPECT_EQ(ref.x, 0.5);
    EXPECT_EQ(ref.y, 1.0);   // untouched, not rounded
    EXPECT_EQ(ref.fields, 10);
    EXPECT_EQ(ref.width, 50);
    EXPECT_EQ(ref.length, 70);
    EXPECT_EQ(ref.flags & 7, 1 | 2);
    EXPECT_EQ(c.colors.shading, 0);   // the shading belongs to surfaces
    EXPECT_EQ(d.s.lights[1].azimuth, 45);
    EXPECT_EQ(d.s.lights[2].elevation, -10);
    EXPECT_EQ(d.s.lightingMode, 1);
    // Curve and diagram were both changed on several pages, yet one undo must take all of it back.
    EXPECT_EQ(page.view.History().Count(), 1);
}

TEST(CurveDialog, ChangingTheCurveStoresTheCurveLeftOrStays)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Diagram& d = page.Current();
    d.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({1, 0}).release(), nullptr, 1, true, false);
    int rowAfterRefusal = -1;
    std::string caption;
    ModalDriver driver;
    // The first change of row finds a valid width and stores 222 in curve 0. The second finds a
    // width of 0 in curve 1, is refused, and the list has to return to row 1.
    driver.Then([&](QWidget* m) {
        auto* list = FindCtrlAs<QListWidget>(m, CD::kList);
        TypeInto(m, CD::kWidth, "222");
        list->setCurrentRow(1);
        caption = m->windowTitle().toStdString();
        TypeInto(m, CD::kWidth, "0");
        list->setCurrentRow(0);
        rowAfterRefusal = list->currentRow();
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    ShowCurveDialog(page.view, 0, 0);
    EXPECT_FALSE(driver.TimedOut());
    // The final Cancel does not take back 222: leaving the curve had stored it already.
    EXPECT_EQ(d.GetCurve(0)->line.penWidth, 222);
    EXPECT_EQ(rowAfterRefusal, 1);
    EXPECT_FALSE(prompts.Boxes().empty());
    // rfind with position 0 tests whether the caption starts with the text. That prefix is 20
    // characters long, so the next search begins behind it and has to find a further separator.
    EXPECT_EQ(caption.rfind("Kurvendarstellung - ", 0), 0u) << caption;
    EXPECT_NE(caption.find(" - ", 20), std::string::npos) << caption;
}

TEST(CurveDialog, TemplateRowEditsTheTemplate)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Diagram& d = page.Current();
    // The template is a curve of its own, owned by the diagram after the move. It gets colour 5 so
    // that it differs from the first curve's 1 and from the 9 typed later.
    auto templ = std::make_unique<Curve>(DT_2D);
    templ->style.colorNumber = 5;
    d.SetTemplateCurve(std::move(templ));
    std::string lastRow;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        auto* list = FindCtrlAs<QListWidget>(m, CD::kList);
        lastRow = list->item(list->count() - 1)->text().toStdString();
        // The template is the last row of the list, behind the ordinary curves, so the row is
        // found from the count. Moving there stores curve 0 unchanged on the way.
        list->setCurrentRow(list->count() - 1);
        TypeInto(m, CD::kColor, "9");
        ModalDriver::ClickCtrl(m, IDOK);
    });
    ShowCurveDialog(page.view, 0, 0);
    EXPECT_NE(lastRow.find("Kurvenvorlage"), std::string::npos) << lastRow;
    EXPECT_EQ(d.TemplateCurve()->style.colorNumber, 9);
    // The typed colour must have gone to the template alone.
    EXPECT_EQ(d.GetCurve(0)->style.colorNumber, 1);
}

TEST(CurveDialog, CurveWithoutDiagramShowsOneDisabledRowAndOnlyTheShading)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Curve c(DT_2D);
    // The curve is a local object that no diagram holds, so the dialog has no diagram settings to
    // show or to store.
    c.SetData(ValuesArry({0, 1, 2}).release(), ValuesArry({2, 1, 0}).release(), nullptr, true, false);
    bool listEnabled = true, azimuthShown = true, shadingShown = false, densityShown = true, slopeShown = false;
    int rows = 0;
    std::string row;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        auto* list = FindCtrlAs<QListWidget>(m, CD::kList);
        listEnabled = list->isEnabled();
        rows = list->count();
        row = list->item(0)->text().toStdString();
        // isVisibleTo asks whether the control would be visible within the dialog. It also fails
        // if a parent between the two is hidden, so the Lights page is brought forward before its
        // controls are asked.
        densityShown = FindCtrl(m, CD::kSplineDensity)->isVisibleTo(m);
        slopeShown = FindCtrl(m, CD::kSlope)->isVisibleTo(m);
        GoToPage(m, CD::PG_Lights);
        azimuthShown = FindCtrl(m, CD::kAzimuth)->isVisibleTo(m);
        shadingShown = FindCtrl(m, CD::kShading)->isVisibleTo(m);
        // The width is typed while the Lights page is in front, which shows that OK also takes an
        // edit of another page.
        TypeInto(m, CD::kWidth, "180");
        ModalDriver::ClickCtrl(m, IDOK);
    });
    EXPECT_EQ(EditLoneCurve(nullptr, c, "Kurve der Anpassung"), IDOK);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_FALSE(listEnabled);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(row, "Kurve der Anpassung");
    // Controls of diagram settings, the spline density and the lamp angles, are hidden; the slope
    // and the shading belong to the curve and stay.
    EXPECT_FALSE(densityShown);
    EXPECT_TRUE(slopeShown);
    EXPECT_FALSE(azimuthShown);
    EXPECT_TRUE(shadingShown);
    EXPECT_EQ(c.line.penWidth, 180);
}

TEST(CurveDialog, OpenedByCommandsObjectsAndThePrintableWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // The commands and the launcher reach the curve dialog only through the installed set, so it
    // must exist before the first of them and last until the end of the test.
    Installed installed;
    Page page(1);
    const struct {
        int command;
        int page;
    } commands[] = {{6711, CD::PG_Line}, {6944, CD::PG_Colors}};
    for (const auto& c : commands) {
        // Stays -1 if the dialog that opens is not the curve dialog, because the cast then gives
        // null. Cancel is pressed in either case, so a wrong dialog ends as a failed check and not
        // as a hang.
        int shown = -1;
        ModalDriver driver;
        driver.Then([&](QWidget* m) {
            if (auto* dialog = dynamic_cast<KurvenDialog*>(m))
                shown = dialog->ShownPage();
            ModalDriver::ClickCtrl(m, IDCANCEL);
        });
        PlotWindowCommands(page.view).CmCurveDialog(c.command, 0, nullptr);
        EXPECT_EQ(shown, c.page) << c.command;
    }
    int shown = -1;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        if (auto* dialog = dynamic_cast<KurvenDialog*>(m))
            shown = dialog->ShownPage();
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    PlotDialogRequest r;
    r.dialog = POD_Curve;
    r.index = 0;
    r.arg = 2;
    // Setting a launcher returns the former one. Setting null and then putting the result back at
    // once reads the current launcher without changing it for what follows.
    PlotDialogLauncher* launcher = SetPlotDialogLauncher(nullptr);
    SetPlotDialogLauncher(launcher);
    ASSERT_NE(launcher, nullptr);
    EXPECT_TRUE(launcher->Open(page.view, r));
    // The argument 2 of the request selects the symbol page here; it is a page code, not the index
    // of the tab.
    EXPECT_EQ(shown, CD::PG_Symbol);

    DiagPrnWidget window(nullptr, "Daten 1");
    AddPlainAxes(window.diagram, 2);
    for (int i = 0; i < 3; ++i)
        window.diagram.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true,
                                false);
    // This dialog is used without a driver: the call returns the open dialog, so the test can go
    // on working with it directly. The cast gives null for another type as well as for no dialog.
    auto* styles = dynamic_cast<KurvenDialog*>(window.ShowCurveStyleDialog(true, 1, 0));
    ASSERT_NE(styles, nullptr);
    EXPECT_EQ(styles->CurrentCurve(), window.diagram.GetCurve(1));
    EXPECT_EQ(styles->windowTitle().toStdString().rfind("Symbole und Kurven-Stile (Daten 1)", 0), 0u)
        << styles->windowTitle().toStdString();
    styles->SelectCurve(2);
    EXPECT_EQ(styles->CurrentCurve(), window.diagram.GetCurve(2));
    // The call with false names curve 0, but the dialog is already open and has to stay on curve
    // 2, the one selected last.
    window.ShowCurveStyleDialog(false, 0, 0);   // a change of styles keeps the choice
    EXPECT_EQ(styles->CurrentCurve(), window.diagram.GetCurve(2));
}

TEST(CurveDialog, HostileStoredValuesOpenAndStoreOnlyWhatTheEditsTake)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // The values lie at the ends of the 16-bit range and next to the limits 31 and 255, with both
    // signs, plus 0.
    const int16_t symbols[] = {-32768, -256, -31, 0, 31, 255, 256, 32767};
    for (int16_t symbol : symbols) {
        SCOPED_TRACE(symbol);
        Page page(1);
        Curve& c = *page.Current().GetCurve(0);
        c.style.symbol = symbol;
        c.line.connection = 99;
        c.colors.colorSource = 99;
        c.line.penWidth = 0;
        c.line.pattern = -32768;
        c.style.symbolSize = 0;
        c.bars.depth = 60000;
        c.colors.saturation = 500;
        c.colors.shading = -3;
        DataLabelParams p = GetDefaultDataLabelParams();
        p.angle = 999;
        p.alignment = 0xFFFF;
        p.interval = 0;
        c.SetDataLabelParams(p);
        bool open = true;
        ModalDriver driver;
        driver.Then([&](QWidget* m) {
            // OK is pressed without an edit. The dialog has to limit the values while showing
            // them; if it showed them as stored, OK would be refused with a box and the dialog
            // would stay open.
            ModalDriver::ClickCtrl(m, IDOK);
            open = m->isVisible();
            if (open)
                ModalDriver::ClickCtrl(m, IDCANCEL);
        });
        ShowCurveDialog(page.view, 0, 0);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_FALSE(open);
        EXPECT_TRUE(prompts.Boxes().empty());
        // A code the four characters of the symbol edit cannot show is kept.
        const SymbolControls shown = ShowSymbol(symbol);
        const int code = SymbolCode(shown.choice, shown.filled, shown.text);
        EXPECT_EQ(c.style.symbol, shown.text.size() > 4 || code < 0 ? symbol : StoredSymbol(code, symbol > 0));
        // From here on each field has to come back at the nearest end of its range: 99 as 20, 0 as
        // 1, -32768 as -32767, 60000 as 10000, 500 as 100 and -3 as 0.
        EXPECT_EQ(c.line.connection, 20);
        EXPECT_EQ(c.colors.colorSource, 12);   // the last extra-data slot
        EXPECT_EQ(c.line.penWidth, 1);
        EXPECT_EQ(c.line.pattern, -32767);
        EXPECT_EQ(c.style.symbolSize, 1);
        EXPECT_EQ(c.bars.depth, 10000);
        EXPECT_EQ(c.colors.saturation, 100);
        EXPECT_EQ(c.colors.shading, 0);
        const DataLabelParams& q = *c.GetDataLabelParams();
        EXPECT_EQ(q.angle, 360);
        // An interval of 0 has no sign that could switch the labels on. It comes back as -1: the
        // smallest number, with the labels off.
        EXPECT_EQ(q.interval, -1);
        EXPECT_EQ(q.alignment, 0xFFFF);
    }
}

TEST(CurveDialog, ContourPageCodeOpensTheContourDialogAtOnce)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Installed installed;
    Page page(0);
    page.view.AddDiagram(Diagram3D(0), true, "D", -1);
    page.view.SelectDiagram(0, true);
    std::vector<std::string> order;
    ModalDriver driver;
    // Two actions are queued and are used up one for each modal dialog, in order. The first closes
    // the contour dialog, the second the curve dialog behind it, and the recorded names show which
    // came first.
    driver.Then([&](QWidget* m) {
        order.push_back(dynamic_cast<ContourDialog*>(m) ? "contour" : "other");
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    driver.Then([&](QWidget* m) {
        order.push_back(dynamic_cast<KurvenDialog*>(m) ? "curves" : "other");
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    PlotDialogRequest r;
    r.dialog = POD_Curve;
    // Page code 16 asks for the contour dialog. The diagram needs a grid curve for it, hence
    // Diagram3D(0) above.
    r.arg = 16;
    PlotDialogLauncher* launcher = SetPlotDialogLauncher(nullptr);
    SetPlotDialogLauncher(launcher);
    ASSERT_NE(launcher, nullptr);
    launcher->Open(page.view, r);
    EXPECT_FALSE(driver.TimedOut());
    // Cancelling the contour dialog must not end the whole request: the curve dialog still
    // appears.
    EXPECT_EQ(order, (std::vector<std::string>{"contour", "curves"}));
    // The block made on opening stays with the curve.
    EXPECT_NE(page.Current().GetCurve(0)->GetContourParams(), nullptr);
}

TEST(CurveDialog, FieldsSetThroughTheDialogsSurviveAPlotFile)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // Flat and SixSlots use the sample diagram, the other two a grid curve in 3D. SixSlots goes
    // through the error bar dialog and has its own checks; the other three share the curve dialog.
    enum Kind { Flat, GridWithContours, SurfaceWithLights, SixSlots };
    for (Kind kind : {Flat, GridWithContours, SurfaceWithLights, SixSlots}) {
        SCOPED_TRACE(kind);
        Page page(0);
        page.view.AddDiagram(kind == Flat || kind == SixSlots ? SampleDiagram() : Diagram3D(0), true, "D", -1);
        page.view.SelectDiagram(0, true);
        Diagram& d = page.Current();
        Curve& c = *d.GetCurve(0);
        ModalDriver driver;
        // Queued ahead of the curve dialog's action, because page code 16 brings up the contour
        // dialog first.
        if (kind == GridWithContours)
            driver.Then([&](QWidget* m) {
                // Button + 3 is choice 2 of the level modes, and the file must therefore hold
                // levelMode 2.
                FindCtrlAs<QAbstractButton>(m, ContourDialog::kLevelMode + 3)->click();   // "&diskrete Werte"
                ModalDriver::ClickCtrl(m, IDOK);
            });
        if (kind == SixSlots) {
            // The first value depends on the slot, {1, 2, 3} up to {6, 2, 3}, so arrays that
            // change places in the file would be noticed.
            for (int slot = 0; slot < 6; ++slot)
                c.PutExtraArray(slot, ValuesArry({1.0 + slot, 2, 3}), true);
            driver.Then([&](QWidget* m) {
                // The tab is chosen before the kind and the value, as both apply to the slot in
                // front. Tab 2 is slot 2, the one checked after loading.
                FindCtrlAs<QTabBar>(m, FehlerbDialog::kTabs)->setCurrentIndex(2);
                FindCtrlAs<QAbstractButton>(m, FehlerbDialog::kKinds + 3)->click();   // relative
                TypeInto(m, FehlerbDialog::kValue, "0.25");
                ModalDriver::ClickCtrl(m, IDOK);
            });
            OpenErrorBarDialog(page.view);
        } else {
            driver.Then([&](QWidget* m) {
                TypeInto(m, CD::kWidth, "175");
                GoToPage(m, CD::PG_Symbol);
                Click(m, CD::kShape + 2);
                TypeInto(m, CD::kSymbolSize, "130");
                GoToPage(m, CD::PG_Colors);
                TypeInto(m, CD::kHueTurns, "3");
                TypeInto(m, CD::kRefX, "0.75");
                if (kind == SurfaceWithLights) {
                    Tick(m, CD::kUseLines + 1, true);
                    GoToPage(m, CD::PG_Lights);
                    TypeInto(m, CD::kShading, "35");
                    TypeInto(m, CD::kAzimuth + 2, "-120");
                    Tick(m, CD::kLighting, true);
                }
                ModalDriver::ClickCtrl(m, IDOK);
            });
            ShowCurveDialog(page.view, 0, kind == GridWithContours ? 16 : 0);
        }
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(prompts.Boxes().empty());
        const std::string path = TestTempPath("kurven.dgm");
        // Saves, loads into an empty page and saves again. Equal bytes show that reading and
        // writing lose nothing, also for fields that no line below names.
        ASSERT_TRUE(page.view.SavePlotTo(path));
        Page loaded(0);
        ASSERT_TRUE(loaded.view.LoadPlotFile(path));
        ASSERT_EQ(loaded.view.diagrams.Count(), 1);
        const std::string again = TestTempPath("kurven_2.dgm");
        ASSERT_TRUE(loaded.view.SavePlotTo(again));
        // The extra arrays the undo step shares are marked shared in the
        // first file only; the rest is written alike.
        if (kind != SixSlots) {
            // EXPECT_TRUE around the comparison keeps the raw bytes of both files out of the
            // failure message.
            EXPECT_TRUE(FileBytes(again) == FileBytes(path)) << "the page read back is written otherwise";
        }
        const Diagram& back = *loaded.view.diagrams.GetDiagram(0);
        const Curve& b = *back.GetCurve(0);
        EXPECT_TRUE(SettingsBytes(back) == SettingsBytes(d));
        if (kind == SixSlots) {
            for (int slot = 0; slot < 6; ++slot) {
                ASSERT_NE(b.GetExtraData(slot), nullptr) << slot;
                EXPECT_EQ(ArryToVector(*b.GetExtraData(slot)), ArryToVector(*c.GetExtraData(slot))) << slot;
            }
            EXPECT_EQ(b.GetSlotKind(2), EK_Relative);
            // Asks for the value at point 2 of slot 2: for the relative kind it has to be the
            // typed 0.25, not the 3 in the array.
            EXPECT_EQ(b.GetExtraValue(2, 2), 0.25);
            EXPECT_EQ(b.extraData.mode, 0);
            // The checks that follow are for edits of the curve dialog, which this kind did not
            // open.
            continue;
        }
        EXPECT_EQ(b.line.penWidth, 175);
        EXPECT_EQ(b.style.symbol, 5);   // "3-&Eck Spitze", drawn once chosen
        EXPECT_EQ(b.style.symbolSize, 130);
        EXPECT_EQ(b.colors.hueTurns, 3);
        EXPECT_EQ(b.colorRef.x, 0.75);
        ASSERT_NE(b.GetDataLabelParams(), nullptr);
        // The label block was not edited, so it is compared with the curve in memory instead of
        // with fixed numbers.
        EXPECT_TRUE(*b.GetDataLabelParams() == *c.GetDataLabelParams());
        if (kind == GridWithContours) {
            ASSERT_NE(b.GetContourParams(), nullptr);
            EXPECT_EQ(b.GetContourParams()->levelMode, 2);
            EXPECT_TRUE(*b.GetContourParams() == *c.GetContourParams());
        }
        if (kind == SurfaceWithLights) {
            EXPECT_EQ(b.colors.shading, 35);
            EXPECT_EQ(back.s.lights[2].azimuth, -120);
            EXPECT_EQ(back.s.lightingMode, 1);
            // Scale box 1 stands for bit 1, so the value 2 must be set; other bits are masked out.
            EXPECT_EQ(PlainScaleUse(b.colors.scaleUse) & 2, 2);
        }
    }
}

TEST(CurveDialog, ExtraDataChosenAsTheColourSource)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    QtClipboardPort port;
    // Fills the clipboard first, because the nested dialog gets its array by Paste and not by
    // typing.
    ASSERT_TRUE(CopyExtraArray(nullptr, port, *ValuesArry({3, 2, 1})));
    std::string caption;
    int choice = -1;
    ModalDriver driver;
    // The nested dialog opens once the driver's action has returned.
    driver.Then([&](QWidget* m) { QTimer::singleShot(0, m, [m] { ModalDriver::ClickCtrl(m, CD::kExtraData); }); });
    driver.Then([&](QWidget* m) {
        caption = m->windowTitle().toStdString();
        FindCtrlAs<QAbstractButton>(m, ExtraDataDialog::kSlots + 4)->click();   // "+ Y"
        ModalDriver::ClickCtrl(m, ExtraDataDialog::kPaste);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    // The third action meets the curve dialog again, after the nested one has closed, and reads
    // which colour source that dialog left selected.
    driver.Then([&](QWidget* m) {
        choice = Choice(m, CD::kSource);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    ShowCurveDialog(page.view, 0, 32);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(caption, "Datenfeld für die Farbkodierung initialisieren und auswählen");
    EXPECT_EQ(choice, 7);
    // The slots follow the fixed sources from 7 on: slot button + 4 is slot 3, so 7 + 3 = 10 is
    // stored, while the group shows its single choice 7 for extra data of any slot.
    EXPECT_EQ(c.colors.colorSource, 7 + 3);
    ASSERT_NE(c.GetExtraData(3), nullptr);
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
