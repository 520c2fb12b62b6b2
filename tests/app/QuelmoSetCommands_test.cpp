// The Math, Filter and Analysis menus through the client: the constant and
// count dialogs, dialog 17070, the error boxes, the enablers by the active
// set's shape, the routing of the Analysis commands, and the status hints.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <cstring>
#include <string>
#include <vector>

#include "app/ClientSetCommands.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "data/DataSetStore.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/DoubleArrays.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/InputDialogs.h"
#include "ui/NumEditClasses.h"

namespace ORV_UNITY_ID {

namespace {

using V = std::vector<double>;

using double_arrays::Doubles;
using double_arrays::Values;

// When no line edit has that id the text is skipped, yet the button is still clicked, so a wrong
// id shows up in the caller's value checks.
void TypeAndClick(QWidget* dialog, int editId, const char* text, int button)
{
    if (auto* edit = qobject_cast<QLineEdit*>(FindCtrl(dialog, editId)))
        edit->setText(text);
    ModalDriver::ClickCtrl(dialog, button);
}

class SetCommandsTest : public testing::Test {
protected:
    SetCommandsTest()
    {
        // The main window comes first because the sets are reached through app.Client().
        // EnsureSet(2) then makes indexes 0 to 2 exist, which S() relies on.
        app.InitMainWindow();
        (void)Sets().EnsureSet(2);
    }
    // Runs after each test, so a dialog that the queued actions did not finish in time fails the
    // test even if its own checks passed.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    DataSetStore& Sets() { return app.Client()->Sets(); }
    // Dereferences without a check, so the set must exist. Indexes count from 0 while the commands
    // and messages count from 1: S(0) is D1, S(2) is D3.
    QuelmoData& S(int n) { return *Sets().GetSet(static_cast<uint32_t>(n)); }
    // Replaces the whole set: Z is freed too, so a matrix left by an earlier step cannot change
    // which shape the commands see.
    void Curve(int n, const V& x, const V& y)
    {
        S(n).X = Doubles(x);
        S(n).Y = Doubles(y);
        S(n).Z.Free();
        S(n).Set2D(true);
    }
    void Run(int id) { app.Client()->HandleCommand(id, 0, nullptr); }
    // Returns whatever the client leaves in the enabler. For an id the client does not touch, that
    // is the enabler's initial state.
    bool Enabled(int id)
    {
        CommandEnabler ce(id);
        app.Client()->EnableCommand(ce);
        return ce.enabled;
    }

    // Declared ahead of app on purpose: members are built in this order and destroyed in reverse,
    // so the scripted prompts and the driver are in place for the application's whole lifetime.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ModalDriver driver;
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(SetCommandsTest, ConstantDialogAppliesAndRemembersItsValue)
{
    Curve(0, {0, 1}, {1, 2});
    std::string caption, proposed;
    // Queued before Run, because the dialog is modal and Run returns only after it has closed. The
    // captured locals must therefore outlive that call.
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        proposed = FromQ(static_cast<DblInputDialog*>(d)->Edit()->text());
        static_cast<DblInputDialog*>(d)->Edit()->setText("2.5");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Run(7388);  // Y + const
    EXPECT_EQ(caption, "Zahlenwert zu einem Datenfeld addieren:");
    EXPECT_EQ(Values(S(0).Y), (V{3.5, 4.5}));
    EXPECT_TRUE(S(0).flags & CSF_Modified);

    // Cancelled: nothing changes, the set is still published; the value
    // entered before is proposed.
    S(0).flags = 0;
    driver.Then([&](QWidget* d) {
        proposed = FromQ(static_cast<DblInputDialog*>(d)->Edit()->text());
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    // A different command from the one that took 2.5, which shows that the remembered value is
    // shared between the X and Y commands.
    Run(7387);  // X + const
    // Only the first three characters count, so the number of decimals the edit shows is left
    // open.
    EXPECT_EQ(proposed.substr(0, 3), "2.5");
    EXPECT_EQ(Values(S(0).X), (V{0, 1}));
    // The flags were cleared before this run, so the mark can only come from the cancelled
    // command.
    EXPECT_TRUE(S(0).flags & CSF_Changed);
}

TEST_F(SetCommandsTest, MissingArrayShowsTheErrorBox)
{
    Curve(0, {0, 1}, {1, 2});
    // Curve freed Z, so the command has no array to work on and reports that instead of asking for
    // a constant.
    Run(7394);  // Z * const
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Fehler:");
    EXPECT_EQ(prompts.Boxes()[0].text, "Das gewählte Datenfeld ist nicht geeignet initialisiert!");
    EXPECT_EQ(driver.Acted(), 0);
}

TEST_F(SetCommandsTest, ResamplingAsksTheCount)
{
    // Uneven X on the line y = 10x. Three points spread evenly over 0 to 4 lie at 0, 2 and 4, and
    // the value at 2, interpolated between (1, 10) and (4, 40), is 20.
    Curve(0, {0, 1, 4}, {0, 10, 40});
    std::string caption, proposed;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        proposed = FromQ(static_cast<IntInputDialog*>(d)->Edit()->text());
        static_cast<IntInputDialog*>(d)->Edit()->setText("3");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    Run(7139);
    EXPECT_EQ(caption, "Äquidistante Verteilung für y(x) oder z(x,y)");
    // The proposal equals the present number of points.
    EXPECT_EQ(proposed, "3");
    EXPECT_EQ(Values(S(0).X), (V{0, 2, 4}));
    EXPECT_EQ(Values(S(0).Y), (V{0, 20, 40}));
}

TEST_F(SetCommandsTest, MeanFilterDialogOffersTheHalfWidthAndWeighting)
{
    Curve(0, {0, 1, 2, 3, 4, 5}, {0, 0, 6, 0, 0, 0});
    std::string caption;
    // Each flag starts as the opposite of what is expected, so the checks fail if the dialog never
    // appears.
    bool orderEnabled = true, overEnabled = true, halfEnabled = false;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        halfEnabled = FindCtrl(d, 17075)->isEnabled();
        orderEnabled = FindCtrl(d, 17076)->isEnabled();
        overEnabled = FindCtrl(d, 17077)->isEnabled();
        TypeAndClick(d, 17075, "1", 17078);
    });
    Run(7131);
    EXPECT_EQ(caption, "Datensatz 1: Mittelwert Filter-Parameter");
    EXPECT_TRUE(halfEnabled);
    EXPECT_FALSE(orderEnabled);
    EXPECT_FALSE(overEnabled);
    const V y = Values(S(0).Y);
    EXPECT_NEAR(y[2], 2.0, 1e-12);  // mean of 0, 6, 0
    // Half-width 1 gives a window of three points; around index 1 it holds 0, 0 and 6, again with
    // mean 2.
    EXPECT_NEAR(y[1], 2.0, 1e-12);
}

TEST_F(SetCommandsTest, EnablersFollowTheActiveSetsShape)
{
    Curve(0, {0, 1}, {1, 2});
    S(1).X = Doubles({1, 2});
    S(1).Y = Doubles({1, 2, 3});
    // Two X values and three Y values need a Z of 2 by 3, six elements. This set is the matrix
    // counterpart to the curve in set 0.
    S(1).Z = Doubles({1, 2, 3, 4, 5, 6}, {2, 3});
    S(1).Set2D(false);
    ASSERT_TRUE(Sets().SelectActiveSet(0));
    EXPECT_TRUE(Enabled(7134));
    EXPECT_FALSE(Enabled(7152));
    EXPECT_TRUE(Enabled(7133));
    ASSERT_TRUE(Sets().SelectActiveSet(1));
    EXPECT_FALSE(Enabled(7134));
    EXPECT_TRUE(Enabled(7152));
    EXPECT_FALSE(Enabled(7133));
    // Unlike the three commands above, these stay available for a matrix.
    EXPECT_TRUE(Enabled(7131));
    EXPECT_TRUE(Enabled(7137));
    EXPECT_TRUE(Enabled(7414));
    EXPECT_TRUE(Enabled(7350));
}

TEST_F(SetCommandsTest, AnalysisCommandsWorkOnTheFirstThreeSets)
{
    Curve(1, {0, 1, 2, 3}, {1, 2, 3, 4});
    Curve(2, {0, 2}, {0, 4});
    // D3 is made active to show that the result still goes to D1.
    ASSERT_TRUE(Sets().SelectActiveSet(2));
    Run(7421);  // D1 = D2 * D3, extrapolated
    // D3 is y = 2x, read at D2's points as 0, 2, 4 and, beyond its last point, 6. Times 1, 2, 3, 4
    // this gives 0, 4, 12, 24.
    EXPECT_EQ(Values(S(0).Y), (V{0, 4, 12, 24}));
    Run(7423);  // convolution
    // Five points, which is 4 + 2 - 1 for inputs of four and two points.
    EXPECT_EQ(Values(S(0).X), (V{0, 1, 2, 3, 4}));
    Run(7425);  // real FFT of a curve of four points
    // S(1) had four X values up to here, so the transform writes its result into D2 and halves the
    // length.
    EXPECT_EQ(Values(S(1).X).size(), 2u);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(SetCommandsTest, RefusedArithmeticShowsTheShapeError)
{
    Curve(1, {0, 1}, {1, 2});
    S(2).X = Doubles({1, 2});
    S(2).Y = Doubles({1, 2, 3});
    S(2).Z = Doubles({1, 2, 3, 4, 5, 6}, {2, 3});
    // A recognisable value in D1, so that any write by the refused command would show.
    Curve(0, {7}, {7});
    Run(7415);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Der Datensatz 3 ist nicht 2-dimensional initialisiert!");
    EXPECT_EQ(Values(S(0).Y), V{7});
}

TEST_F(SetCommandsTest, ReorderingASectionKeepsTheElementsOutsideIt)
{
    // A logger wrote two samples out of order; the user narrowed the set to
    // elements 3 to 6 (counted from 1) around them.
    struct ReorderCase {
        int command;
        V x, y;  // the whole arrays afterwards
    };
    // The section holds X 2, 3, 5, 4 with Y 0.81, 0.42, 0.97, 0.28. By Y the order is 0.28, 0.42,
    // 0.81, 0.97, which carries X along as 4, 3, 2, 5. Elements 0, 1, 6 and 7 stay put in each
    // case.
    const ReorderCase cases[] = {
        {7143, {0, 1, 2, 3, 4, 5, 6, 7}, {0.12, 0.35, 0.81, 0.42, 0.28, 0.97, 0.15, 0.09}},  // up by X
        {7144, {0, 1, 4, 3, 2, 5, 6, 7}, {0.12, 0.35, 0.28, 0.42, 0.81, 0.97, 0.15, 0.09}},  // up by Y
        {7149, {0, 1, 4, 5, 3, 2, 6, 7}, {0.12, 0.35, 0.28, 0.97, 0.42, 0.81, 0.15, 0.09}},  // reversed
    };
    for (const ReorderCase& c : cases) {
        SCOPED_TRACE(c.command);
        // Rebuilt for each case, since the previous command reordered the data.
        Curve(0, {0, 1, 2, 3, 5, 4, 6, 7}, {0.12, 0.35, 0.81, 0.42, 0.97, 0.28, 0.15, 0.09});
        // X and Y get the same section; their elements belong together as points.
        S(0).X.NarrowDimArgs(2, 4, 1, 0);
        S(0).Y.NarrowDimArgs(2, 4, 1, 0);
        Run(c.command);
        EXPECT_EQ(S(0).X.GetSize1D(), 4u) << "the section stays";
        // Widens the arrays to full length again so the elements outside the section can be
        // compared. The size check has to come before this.
        S(0).X.ResetDims();
        S(0).Y.ResetDims();
        EXPECT_EQ(Values(S(0).X), c.x);
        EXPECT_EQ(Values(S(0).Y), c.y);
    }
    EXPECT_TRUE(prompts.Boxes().empty());

    // Resampling would have to put new points in place of the section: it
    // is refused before its dialog, the set unchanged.
    Curve(0, {0, 1, 2, 3, 5, 4, 6, 7}, {0.12, 0.35, 0.81, 0.42, 0.97, 0.28, 0.15, 0.09});
    S(0).X.NarrowDimArgs(2, 4, 1, 0);
    S(0).Y.NarrowDimArgs(2, 4, 1, 0);
    Run(7139);
    EXPECT_EQ(driver.Acted(), 0);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // rfind with position 0 matches only at the start, so this tests the opening sentence and
    // leaves the rest of the text open.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind("Die bearbeiteten Daten bilden nur einen Ausschnitt eines Datensatzes.", 0), 0u);
    S(0).X.ResetDims();
    S(0).Y.ResetDims();
    EXPECT_EQ(Values(S(0).X), (V{0, 1, 2, 3, 5, 4, 6, 7}));
    EXPECT_EQ(Values(S(0).Y), (V{0.12, 0.35, 0.81, 0.42, 0.97, 0.28, 0.15, 0.09}));
}

TEST_F(SetCommandsTest, IntegerDivisionRefusesADivisorTruncatedToZero)
{
    // Counts of a detector in D2 (integers) divided by a calibration curve
    // D3 interpolated at D2's points and truncated to integers first.
    struct DivisionCase {
        V calibration;   // D3's Y at X = 0 and 3
        V result;        // D1's Y, or empty when refused
    };
    // The first curve rises by 0.5 per step, so 10, 20, 30, 40 are divided by 1, 2, 2, 3, and 40 /
    // 3 is cut to 13. In the second, one zero divisor at X = 0 refuses the whole command.
    const DivisionCase cases[] = {
        {{1.5, 3}, {10, 10, 15, 13}},  // divisors 1.5, 2, 2.5, 3 taken as 1, 2, 2, 3
        {{0.4, 2.5}, {}},              // 0.4 is taken as 0
    };
    for (const DivisionCase& c : cases) {
        SCOPED_TRACE(c.calibration[0]);
        S(1).X = Doubles({0, 1, 2, 3});
        S(1).Y.Init1D(ArryElemType::Int, 4);
        const int32_t counts[] = {10, 20, 30, 40};
        // Copies raw bytes, so the element type set by Init1D must match int32_t in size: four
        // elements, 16 bytes.
        std::memcpy(S(1).Y.Data(), counts, sizeof counts);
        S(1).Z.Free();
        S(1).Set2D(true);
        Curve(2, {0, 3}, c.calibration);
        Curve(0, {7}, {7});
        // Boxes pile up over the cases, so each case compares with the count taken just before its
        // run.
        const size_t boxes = prompts.Boxes().size();
        Run(7417);
        if (c.result.empty()) {
            ASSERT_EQ(prompts.Boxes().size(), boxes + 1);
            EXPECT_EQ(prompts.Boxes().back().text, "Division durch 0: D3 ist bei einer Stützstelle von D2 ganzzahlig 0!");
            EXPECT_EQ(Values(S(0).Y), V{7}) << "D1 unchanged";
        } else {
            EXPECT_EQ(prompts.Boxes().size(), boxes);
            EXPECT_EQ(Values(S(0).Y), c.result);
        }
    }
}

TEST_F(SetCommandsTest, StatusHintsKeepTheirTexts)
{
    EXPECT_STREQ(SetCommandHint(7415), "D2 von D3 bei den Stützstellen von D2 subtrahieren, Ergebnis nach D1");
    // The double space belongs to the expected text; the comparison is exact.
    EXPECT_STREQ(SetCommandHint(7423), "Faltungsintegral von D2 und  D3 berechnen, Ergebnis nach D1");
    // An id without a hint yields null, not an empty string, so callers must test for it.
    EXPECT_EQ(SetCommandHint(7155), nullptr);
}

}  // namespace ORV_UNITY_ID
