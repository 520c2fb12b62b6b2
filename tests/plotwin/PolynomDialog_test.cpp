// The polynomial dialog: order limits per kind, the fit into the working
// copy with its message kept out of the coefficients, a raised z(x, y) order
// with zeroed new coefficients, every stored field as one undo step, the
// dimensionality check, and the printable window's modeless dialog.
#include "plotwin/PolynomDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QLabel>
#include <QTest>
#include <string>
#include <vector>

#include "diagram/ArryValues.h"
#include "diagram/Curve.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagPrnWidget.h"
#include "plotwin/PlotDialogs.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"
#include "ui/RadioGroup.h"
#include "ui/grid/DblGrid.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// The plot dialogs stay installed for as long as an object of this type lives, and the destructor
// takes them out again even when a failed ASSERT leaves the test early, so later tests start
// without them.
struct Installed {
    Installed() { InstallPlotDialogs(); }
    ~Installed() { UninstallPlotDialogs(); }
};

// The -1 keeps a grid that was not found apart from a grid without rows.
int Rows(QWidget* m)
{
    auto* g = FindCtrlAs<DblGrid>(m, PolynomDialog::kCoefficients);
    return g ? g->Model().rowCount : -1;
}

// Copies the values out of the grid's work table, so they can still be compared after the dialog
// has gone. The table is read with the row number as its index, one coefficient per row. A grid
// that was not found gives an empty vector.
std::vector<double> Shown(QWidget* m)
{
    auto* g = FindCtrlAs<DblGrid>(m, PolynomDialog::kCoefficients);
    std::vector<double> v;
    for (int r = 0; g && r < g->Model().rowCount; ++r)
        v.push_back(g->WorkTable()[r]);
    return v;
}

// A 3D diagram whose grid curve carries a z(x, y) polynomial of order 2.
Diagram* SurfaceWithPolynomial()
{
    // The diagram is returned as a raw pointer which nothing here deletes. The tests hand it
    // straight to AddDiagram.
    auto* d = new Diagram(DT_3D);
    AddPlainAxes(*d, 3);
    auto* z = new Arry();
    VectorToMatrix(*z, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 3);
    d->AddCurve(ValuesArry({0, 1, 2}).release(), ValuesArry({0, 1, 2}).release(), z, 1, true, false);
    Curve& c = *d->GetCurve(0);
    // A polynomial of order n in two variables has (n + 1)(n + 2) / 2 terms, so order 2 has 3 * 4
    // / 2 = 6. The loop below gives them the values 1 to 6, each different, so a coefficient shown
    // in the wrong row is noticed.
    c.poly.order = 2;
    for (int i = 0; i < 6; ++i)
        c.poly.coeffs[i] = i + 1;
    // Index 8 lies outside the six terms of order 2 but inside the ten of order 3. If raising the
    // order merely uncovered what is stored, the 99 would appear in the ninth row.
    c.poly.coeffs[8] = 99;   // beyond the six in use
    return d;
}

}  // namespace

TEST(PolynomDialog, OrderLimitsOfTheTwoKinds)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    // The cases sit on both sides of each limit: a curve takes 10 but not 11, a surface takes 3
    // but not 4. For the curve the lowest order, 0, is tried too.
    const struct {
        bool surface;
        const char* order;
        bool accepted;
    } cases[] = {{false, "0", true}, {false, "10", true}, {false, "11", false},
                 {true, "3", true},  {true, "4", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // Each case gets its own page, so an order stored by the case before cannot pass for the
        // one expected here.
        Page page(0);
        page.view.AddDiagram(c.surface ? SurfaceWithPolynomial() : SampleDiagram(), true, "D", -1);
        page.view.SelectDiagram(0, true);
        // The boxes are counted per case, so a rejection in an earlier case must not remain in the
        // list.
        prompts.Clear();
        ModalDriver driver;
        bool open = false;
        driver.Then([&](QWidget* m) {
            TypeInto(m, PolynomDialog::kOrder, c.order);
            ModalDriver::ClickCtrl(m, IDOK);
            // A dialog still visible after OK has refused the order. It is then cancelled, because
            // the modal call below returns only once the dialog is closed.
            open = m->isVisible();
            if (open)
                ModalDriver::ClickCtrl(m, IDCANCEL);
        });
        OpenPolynomDialog(page.view, 0);
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_EQ(open, !c.accepted);
        // A refusal has to be told to the user and an accepted order has to pass silently, so
        // there is a box exactly when the dialog stays open.
        EXPECT_EQ(prompts.Boxes().empty(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(page.Current().GetCurve(0)->poly.order, std::stoi(c.order));
        }
    }
}

TEST(PolynomDialog, FitStoresIntoTheCopyAndOkIntoTheCurve)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Curve& c = *page.Current().GetCurve(0);
    // The curve must start without a polynomial; the three rows expected at opening, those of
    // order 2, are then the dialog's own proposal and not a stored order.
    ASSERT_LT(c.poly.order, 0);
    int rowsAtOpening = 0;
    std::string failure;
    std::vector<double> afterFailure, fitted;
    int16_t orderAfterFailure = 0;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        auto* dialog = dynamic_cast<PolynomDialog*>(m);
        rowsAtOpening = Rows(m);
        // Order 5 has six coefficients, more than the curve's three points can determine, so this
        // fit has to fail with a message.
        TypeInto(m, PolynomDialog::kOrder, "5");
        ModalDriver::ClickCtrl(m, PolynomDialog::kCompute);
        failure = prompts.Boxes().empty() ? "" : prompts.Boxes().back().text;
        // Copied at once, because the second fit below overwrites the working copy. Six values are
        // taken as order 5 has coefficients 0 to 5. All must be zero: neither the message nor half
        // a result may be left in them.
        afterFailure = std::vector<double>(dialog->WorkingCopy().coeffs, dialog->WorkingCopy().coeffs + 6);
        orderAfterFailure = dialog->WorkingCopy().order;
        // The dialog has to remain usable after the failed fit, so the second attempt runs in the
        // same dialog with an order that three points can carry.
        TypeInto(m, PolynomDialog::kOrder, "2");
        ModalDriver::ClickCtrl(m, PolynomDialog::kCompute);
        fitted = Shown(m);
        TypeInto(m, PolynomDialog::kPattern, "77");
        FindCtrlAs<QAbstractButton>(m, PolynomDialog::kPatterned)->click();
        TypeInto(m, PolynomDialog::kPointDensity, "300");
        ModalDriver::ClickCtrl(m, IDOK);
    });
    OpenPolynomDialog(page.view, 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(rowsAtOpening, 3);
    // The fit's own message: with too few points either the count's or the
    // singular matrix's the fit raised.
    CurvePolynomial tooHigh;
    // The expected message comes from running the same impossible fit directly on the curve, so
    // the test does not fix its wording and does not depend on which of the two causes is
    // reported.
    c.GetPolynomial(tooHigh, 2);
    tooHigh.order = 5;
    CurvePolynomial::SetRangeFromCurve(c, tooHigh, 3);
    const char* expected = c.ComputePolynomial(tooHigh);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(failure, expected);
    EXPECT_EQ(afterFailure, std::vector<double>(6, 0.0));
    EXPECT_EQ(orderAfterFailure, 5);
    ASSERT_EQ(fitted.size(), 3u);
    // Three points and order 2: the parabola through them.
    EXPECT_NEAR(fitted[0], 0, 1e-9);
    EXPECT_NEAR(fitted[1], 3.5, 1e-9);
    EXPECT_NEAR(fitted[2], -3, 1e-9);
    EXPECT_EQ(c.poly.order, 2);
    EXPECT_NEAR(c.poly.coeffs[1], 3.5, 1e-9);
    EXPECT_EQ(c.poly.mode, 1);   // the fit shows it beside the curve
    EXPECT_EQ(c.poly.pattern, 77);   // patterned now
    // The point density is a setting of the diagram, not of the curve's polynomial, yet OK stores
    // it together with the curve's fields.
    EXPECT_EQ(page.Current().s.polyDensity, 300);
    // Coefficients, pattern and density together make a single entry, so one undo takes back
    // everything that OK stored. Neither the failed nor the successful fit adds an entry of its
    // own.
    EXPECT_EQ(page.view.History().Count(), 1);
}

// The pattern code has its label "Muster-&Code", whose access key reaches
// the code's edit; it goes with the edit where a surface has no pattern.
TEST(PolynomDialog, ThePatternCodeIsLabelled)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    std::string text;
    bool named = false, shown = false;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        auto* label = FindCtrlAs<QLabel>(m, PolynomDialog::kPatternLabel);
        ASSERT_NE(label, nullptr);
        text = label->text().toStdString();
        // Qt passes the focus to a label's buddy when the label's access key is pressed, so the
        // buddy has to be the edit itself.
        named = label->buddy() == FindCtrl(m, PolynomDialog::kPattern);
        shown = label->isVisible();
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    OpenPolynomDialog(page.view, 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(text, "Muster-&Code");
    EXPECT_TRUE(named);
    EXPECT_TRUE(shown);
}

TEST(PolynomDialog, RaisedSurfaceOrderShowsZeroedCoefficients)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(0);
    page.view.AddDiagram(SurfaceWithPolynomial(), true, "D", -1);
    page.view.SelectDiagram(0, true);
    std::vector<double> before, after;
    std::string rangeTitle;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        // The values are taken before and after the key within the same open dialog, because only
        // the working copy changes and Cancel drops it.
        before = Shown(m);
        rangeTitle = FindCtrlAs<QLabel>(m, PolynomDialog::kRangeTitle)->text().toStdString();
        auto* order = FindCtrlAs<QLineEdit>(m, PolynomDialog::kOrder);
        order->setFocus();
        // The Up key in the order edit raises the order from 2 to 3, and the grid grows at once
        // from 6 to 4 * 5 / 2 = 10 rows.
        QTest::keyClick(order, Qt::Key_Up);
        after = Shown(m);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    OpenPolynomDialog(page.view, 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(rangeTitle, "Fitbereich des 3D-Polynoms");
    EXPECT_EQ(before, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    // The six old coefficients keep their places and the four new ones are zero, including the
    // ninth, where the fixture had put 99.
    EXPECT_EQ(after, (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0}));
    EXPECT_EQ(page.Current().GetCurve(0)->poly.order, 2);   // Cancel
}

TEST(PolynomDialog, DimensionalityMismatchKeepsTheDialog)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    bool open = false;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        c.form.dimension = 3;   // the curve changed its data meanwhile
        ModalDriver::ClickCtrl(m, IDOK);
        open = m->isVisible();
        // The dimension is put back before Cancel, so the page closes with the curve it was opened
        // with.
        c.form.dimension = 2;
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    OpenPolynomDialog(page.view, 0);
    EXPECT_TRUE(open);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes().back().text, kPolynomialDimensionMismatch);
}

TEST(PolynomDialog, ObjectCommandAndPrintableWindowOpenIt)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Installed installed;
    Page page(1);
    ModalDriver driver;
    bool opened = false;
    driver.Then([&](QWidget* m) {
        opened = dynamic_cast<PolynomDialog*>(m) != nullptr;
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    // The command has to run the dialog modally for the driver's step to be reached at all. The
    // step cancels it, and the call returns.
    PlotWindowCommands(page.view).CmCurveDialog(6743, 0, nullptr);
    EXPECT_TRUE(opened);

    DiagPrnWidget window(nullptr, "Daten 1");
    AddPlainAxes(window.diagram, 2);
    // Three curves, so that the choices 1 and 2 checked below differ from the first entry of the
    // list.
    for (int i = 0; i < 3; ++i)
        window.diagram.AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true,
                                false);
    // This dialog is modeless: the call returns it while it is open, so its list can be read
    // directly without a driver step. The index 1 passed here is the curve to be selected.
    auto* poly = dynamic_cast<PolynomDialog*>(window.ShowPolynomDialog(true, 1));
    ASSERT_NE(poly, nullptr);
    EXPECT_EQ(FindCtrlAs<QListWidget>(poly, PolynomDialog::kCurves)->currentRow(), 1);
    poly->SelectCurve(2);
    EXPECT_EQ(FindCtrlAs<QListWidget>(poly, PolynomDialog::kCurves)->currentRow(), 2);
    window.ShowPolynomDialog(false, 0);   // a change of polynomials keeps the choice
    EXPECT_EQ(FindCtrlAs<QListWidget>(poly, PolynomDialog::kCurves)->currentRow(), 2);
}

TEST(PolynomDialog, HostileStoredValuesOpenAndStoreOnlyWhatTheEditsTake)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    // None of these values can come from the dialog's own edits. OK is pressed without typing
    // anything, so each difference found afterwards was made by loading and storing alone.
    c.poly.order = 50;
    c.poly.mode = 99;
    // The smallest 16-bit number has no positive counterpart in 16 bits: its magnitude would be
    // 32768, one more than fits. It therefore comes back as -32767.
    c.poly.pattern = -32768;
    c.poly.density = 0;
    int rows = -1;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        rows = Rows(m);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    OpenPolynomDialog(page.view, 0);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(rows, 3);   // an order beyond 10 counts as none: order 2
    EXPECT_EQ(c.poly.order, 2);
    EXPECT_EQ(c.poly.mode, 99);          // no choice of the group: kept
    EXPECT_EQ(c.poly.pattern, -32767);   // the edit's largest magnitude
    EXPECT_EQ(c.poly.density, -1);       // the curve's style, density 1
}

}  // namespace ORV_UNITY_ID
