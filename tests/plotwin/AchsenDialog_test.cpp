// The axis dialog: Cancel puts back the scale and type exactly, a link to a
// logarithmic axis locks the scale, the limit digits only grow, tick length
// and dotted grids convert, 2D hides the side-2 controls, the column heads
// of 3D, "Grenzen" with Cancel or Ok, "&Wiederherstellen", the factor's
// refusal and the deletion of axes.
#include "plotwin/AchsenDialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include "diagram/AxisDialogRules.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// Turns an axis into its record bytes, so that one comparison covers all that the record stores,
// down to the last bit of a double. WriteRecord gets no length, so the buffer must have the full
// Axis::kSize beforehand.
std::string AxisBytes(const Axis& a)
{
    std::string out(Axis::kSize, '\0');
    WriteRecord(a, reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

// A control that is not found counts as disabled. An expected false therefore also holds for an id
// the dialog does not have, while an expected true proves that the control exists.
bool Enabled(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && w->isEnabled();
}

// Qt reports a widget as visible only while its parents are shown too. The question must be asked
// while the dialog is open and the control's page is in front.
bool Visible(QWidget* dialog, int id)
{
    QWidget* w = FindCtrl(dialog, id);
    return w && w->isVisible();
}

// Runs the axis dialog on the page's current diagram with the action.
template <class F>
void RunAxisDialog(Page& page, int index, F action, bool labels = false)
{
    // The action has to be queued before the dialog opens, because the edit call below returns
    // only after the dialog has closed. Each action therefore ends with a click on OK or Cancel.
    // Controls can be read only inside the action, which is why the tests copy texts and states
    // into locals.
    ModalDriver driver;
    driver.Then([&](QWidget* modal) { action(static_cast<AchsenDialog*>(modal)); });
    // The flag selects the entry point, and with it the page the dialog shows first.
    if (labels)
        EditAxisLabels(page.view, index);
    else
        EditAxis(page.view, index);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace

TEST(AchsenDialog, CancelRestoresTypeAndScaleExactly)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Axis& y = *page.Current().GetAxis(1);
    // Thirds have no exact decimal or binary form, so limits rebuilt from the displayed text would
    // differ in their bytes.
    y.SetLimits(1.0 / 3, 7.0 / 3, 4);
    const std::string before = AxisBytes(y);
    RunAxisDialog(page, 1, [&](AchsenDialog* d) {
        FindCtrlAs<QRadioButton>(d, 1643)->click();   // "&log (10²³,..)"
        // The click has already changed the axis itself, not just the button, so Cancel has real
        // work to undo.
        EXPECT_EQ(d->CurrentAxis()->type, AT_Log);
        ModalDriver::ClickCtrl(d, 1601);              // "Grenzen"
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    // The axis is fetched again, so the check does not rely on y still referring to the page's
    // axis.
    EXPECT_EQ(AxisBytes(*page.Current().GetAxis(1)), before);
    EXPECT_EQ(page.view.History().Count(), 0);
}

// Switching the type converts the limits the dialog shows, since a
// logarithmic axis takes its limits in decades, and says so beside them; OK
// stores the decades.
TEST(AchsenDialog, SwitchingToAndFromLogConvertsTheLimitsToAndFromDecades)
{
    // The limits convert by powers of ten: 0.1 and 1000 become -1 and 3, and decades 1 and 3 go
    // back to 10 and 1000. Zero has no logarithm and is shown as 0, while 350, at about 2.54
    // decades, is shown as 3. Between two logarithmic types the limits are decades already and
    // stay.
    const struct {
        const char* name;
        int type;
        double lower, upper;
        int button;
        const char* shownLower;
        const char* shownUpper;
        bool decades;
    } cases[] = {
        {"counts from 0.1 to 1000", AT_Linear, 0.1, 1000, 1643, "-1", "3", true},
        {"a spectrum from 0 to 350", AT_Linear, 0, 350, 1644, "0", "3", true},
        {"two decades back to values", AT_Log, 1, 3, 1642, "10", "1000", false},
        {"between two log types", AT_Log, 1, 3, 1644, "1", "3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        PromptsScope scope(prompts);
        Page page(1);
        ASSERT_TRUE(page.exposed);
        Axis& y = *page.Current().GetAxis(1);
        y.SetType(c.type, 1);
        y.SetLimits(c.lower, c.upper, 4);
        std::string lower, upper;
        // The start values are the opposite of what the first row expects, so that row fails if
        // the action never runs.
        bool unitBefore = true, unitAfter = false;
        RunAxisDialog(page, 1, [&](AchsenDialog* d) {
            unitBefore = Visible(d, AchsenDialog::kLowerUnit);
            FindCtrlAs<QRadioButton>(d, c.button)->click();
            lower = TextOf(d, AchsenDialog::kLower);
            upper = TextOf(d, AchsenDialog::kUpper);
            unitAfter = Visible(d, AchsenDialog::kLowerUnit) && Visible(d, AchsenDialog::kUpperUnit);
            ModalDriver::ClickCtrl(d, IDOK);
        });
        EXPECT_EQ(unitBefore, c.type > AT_Linear);
        EXPECT_EQ(unitAfter, c.decades);
        EXPECT_EQ(lower, c.shownLower);
        EXPECT_EQ(upper, c.shownUpper);
        const Axis& after = *page.Current().GetAxis(1);
        // The expected value is read from the displayed text, which ties what OK stores to what
        // the user saw.
        EXPECT_DOUBLE_EQ(after.scale.lower, std::stod(c.shownLower));
        EXPECT_DOUBLE_EQ(after.scale.upper, std::stod(c.shownUpper));
        // No message may appear, not even for the lower limit 0, which cannot be converted
        // directly.
        EXPECT_TRUE(prompts.Boxes().empty());
    }
}

TEST(AchsenDialog, LimitsThenOkStoreTheFittedLimitsWithTheOldStep)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Axis& x = *page.Current().GetAxis(0);
    // Limits far wider than the data, so that the fit to 0 and 1 is a visible change.
    x.SetLimits(-5, 5, 4);
    const double step = x.scale.step;
    std::string shownUpper;
    RunAxisDialog(page, 0, [&](AchsenDialog* d) {
        ModalDriver::ClickCtrl(d, 1601);
        shownUpper = TextOf(d, AchsenDialog::kUpper);
        // The axis itself is back at its snapshot until the apply.
        EXPECT_EQ(d->CurrentAxis()->scale.upper, 5);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    const Axis& after = *page.Current().GetAxis(0);
    EXPECT_EQ(after.scale.lower, 0);
    EXPECT_EQ(after.scale.upper, 1);
    EXPECT_EQ(shownUpper, "1");
    // The fit changes the limits alone; the step still belongs to the range from -5 to 5.
    EXPECT_EQ(after.scale.step, step);
    EXPECT_EQ(page.view.History().Count(), 1);
    // OK made a single history entry, so one undo brings back the limits from before the dialog.
    ASSERT_TRUE(page.view.Undo());
    EXPECT_EQ(page.Current().GetAxis(0)->scale.upper, 5);
}

TEST(AchsenDialog, LinkToALogAxisLocksTheScale)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    Diagram& diagram = page.Current();
    // Slots count three to a group, so direction 1 of group 1 is slot 1 * 3 + 1 = 4, the index
    // used for the link and the dialog.
    AddNamedAxis(diagram, 1, 1);
    diagram.GetAxis(1)->SetType(AT_Log, 1);
    diagram.GetAxis(1)->SetLimits(1, 100, 2);
    diagram.SetAxisLink(4, 1);
    RunAxisDialog(page, 4, [&](AchsenDialog* d) {
        for (int id : {AchsenDialog::kLower, AchsenDialog::kUpper, AchsenDialog::kStep, AchsenDialog::kLimits})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, 1641));
        // The linear type is barred while the linked axis is logarithmic; both logarithmic types
        // remain open.
        EXPECT_FALSE(Enabled(d, 1642));
        EXPECT_TRUE(Enabled(d, 1643));
        EXPECT_TRUE(Enabled(d, 1644));
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
}

TEST(AchsenDialog, DigitsGrowAndStay)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    // Written straight into the scale, so the dialog meets exactly these limits. They differ only
    // in the eleventh significant digit, and with fewer digits both would read 1000000.
    page.Current().GetAxis(0)->scale.lower = 1e6;
    page.Current().GetAxis(0)->scale.upper = 1e6 + 0.0001;
    RunAxisDialog(page, 0, [&](AchsenDialog* d) {
        EXPECT_EQ(d->LimitDigits(), 10);
        EXPECT_EQ(TextOf(d, AchsenDialog::kUpper), "1000000.0001");
        FindCtrlAs<QListWidget>(d, AchsenDialog::kAxisList)->setCurrentRow(1);
        EXPECT_EQ(d->CurrentIndex(), 1);
        // Moving to another axis must not lower the number of digits.
        EXPECT_EQ(d->LimitDigits(), 10);
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
}

TEST(AchsenDialog, TickLengthAndDottedGridConvert)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    page.Current().s.tickLength = 0.3;
    page.Current().GetAxis(0)->sides[0].grid = -0.2;
    std::string percent, grid;
    bool dotted = false;
    RunAxisDialog(
        page, 0,
        [&](AchsenDialog* d) {
            percent = TextOf(d, AchsenDialog::kTickLength);
            // The same text as shown, yet it changes the value: 0.3 / 0.008 is 37.5 and appears as
            // 37, while a typed 37 is stored as 37 * 0.008 = 0.296.
            TypeInto(d, AchsenDialog::kTickLength, "37");
            d->HandleCommand(CM_FIRST_HOTKEY + 2, 0, nullptr);   // Alt+P: "Position und Stil"
            grid = TextOf(d, AchsenDialog::kGrid1);
            dotted = FindCtrlAs<QCheckBox>(d, AchsenDialog::kDotted1)->isChecked();
            // Only the size is typed. The dotted box is still checked, so OK stores the value with
            // a minus sign, as -0.5.
            TypeInto(d, AchsenDialog::kGrid1, "0.5");
            ModalDriver::ClickCtrl(d, IDOK);
        },
        true);
    EXPECT_EQ(percent, "37");
    EXPECT_EQ(grid, "0.2");
    EXPECT_TRUE(dotted);
    EXPECT_DOUBLE_EQ(page.Current().s.tickLength, 0.296);
    EXPECT_EQ(page.Current().GetAxis(0)->sides[0].grid, -0.5);
}

TEST(AchsenDialog, TwoDHidesSideTwoAndThreeDNamesTheSides)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    for (const int type : {DT_2D, DT_3D}) {
        SCOPED_TRACE(type);
        Page page(1, type);
        ASSERT_TRUE(page.exposed);
        std::string head1, head2;
        bool side2Shown = false, head2Shown = false;
        // Opened through the labels entry, since the side controls must be on the page in front to
        // count as visible.
        RunAxisDialog(
            page, 1,
            [&](AchsenDialog* d) {
                side2Shown = Visible(d, 1776);
                head2Shown = Visible(d, AchsenDialog::kHead2);
                head1 = FindCtrlAs<QLabel>(d, AchsenDialog::kHead1)->text().toStdString();
                head2 = FindCtrlAs<QLabel>(d, AchsenDialog::kHead2)->text().toStdString();
                ModalDriver::ClickCtrl(d, IDCANCEL);
            },
            true);
        EXPECT_EQ(side2Shown, type != DT_2D);
        EXPECT_EQ(head2Shown, type != DT_2D);
        if (type == DT_3D) {
            // The dialog is on the Y axis, so its two sides are named after the two other
            // directions.
            EXPECT_EQ(head1, "Z-Richtung");
            EXPECT_EQ(head2, "X-Richtung");
        }
    }
}

TEST(AchsenDialog, RefusedValuesKeepTheAxis)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    const std::string before = AxisBytes(*page.Current().GetAxis(0));
    // Each row is refused with its own message. Besides text that is no number, this covers a
    // factor too close to zero, an upper limit below the lower one, a step of zero, and 1e308,
    // which is a finite double but still not accepted.
    const struct {
        int id;
        const char* text;
        const char* message;
    } cases[] = {
        {AchsenDialog::kFactor, "0", "(Nicht erlaubter Bereich ist"},
        {AchsenDialog::kFactor, "-1e-39", "(Nicht erlaubter Bereich ist"},
        {AchsenDialog::kUpper, "-1", "(Die Obergrenze muß größer als die Untergrenze sein!)"},
        {AchsenDialog::kLower, "nan", "Ungültige Zahl"},
        {AchsenDialog::kUpper, "1e308", "Ungültige Eingabe"},
        {AchsenDialog::kStep, "0", "Ungültige Eingabe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The prompts outlive the loop, so they are emptied to make box 0 the message of this row.
        prompts.Clear();
        RunAxisDialog(page, 0, [&](AchsenDialog* d) {
            TypeInto(d, c.id, c.text);
            ModalDriver::ClickCtrl(d, IDOK);
            // A refused OK leaves the dialog open, and only the Cancel that follows closes it.
            EXPECT_TRUE(d->isVisible());
            ModalDriver::ClickCtrl(d, IDCANCEL);
        });
        ASSERT_FALSE(prompts.Boxes().empty());
        EXPECT_NE(prompts.Boxes()[0].text.find(c.message), std::string::npos) << prompts.Boxes()[0].text;
        // The rows share one page, so this also shows that the next row starts from the same axis.
        EXPECT_EQ(AxisBytes(*page.Current().GetAxis(0)), before);
    }
    // The smallest factor is taken.
    RunAxisDialog(page, 0, [&](AchsenDialog* d) {
        // The bound itself is allowed; 0 and -1e-39 above both lie nearer to zero.
        TypeInto(d, AchsenDialog::kFactor, "1.1754943508222875e-38");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    EXPECT_EQ(page.Current().GetAxis(0)->scale.factor, 1.1754943508222875e-38);
}

TEST(AchsenDialog, OnlyXAxisCannotBeDeletedASecondOneCan)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    bool alone = true;
    RunAxisDialog(page, 0, [&](AchsenDialog* d) {
        alone = !Enabled(d, AchsenDialog::kDelete);
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_TRUE(alone);
    // The second group gets its X axis in slot 3 and its Y axis in slot 4.
    AddNamedAxis(page.Current(), 0, 1);
    AddNamedAxis(page.Current(), 1, 1);
    // The answer must be queued before the click, because the deletion asks for confirmation while
    // the click is being handled.
    prompts.QueueAnswer(IDYES);
    int shownAfter = -1;
    RunAxisDialog(page, 4, [&](AchsenDialog* d) {
        EXPECT_TRUE(Enabled(d, AchsenDialog::kDelete));
        ModalDriver::ClickCtrl(d, AchsenDialog::kDelete);
        shownAfter = d->CurrentIndex();
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Y-Achse der 2. Gruppe löschen?"), std::string::npos);
    EXPECT_EQ(page.Current().GetAxisSlot(4), nullptr);
    EXPECT_EQ(page.Current().Groups().Count(), 2);   // the group stays
    // With slot 4 gone, the dialog moves to slot 3, the X axis of the same group.
    EXPECT_EQ(shownAfter, 3);
    // Cancel does not take the deletion back; the window's undo does.
    EXPECT_EQ(page.view.History().Count(), 1);
}

TEST(AchsenDialog, RestoreButtonPutsBackTheScalePageOnly)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    std::string upper, text;
    RunAxisDialog(page, 0, [&](AchsenDialog* d) {
        TypeInto(d, AchsenDialog::kUpper, "9");
        d->HandleCommand(CM_FIRST_HOTKEY + 1, 0, nullptr);   // Alt+B: "Beschriftung"
        TypeInto(d, AchsenDialog::kText, "Zeit");
        // Pressed while the label page is in front, yet it resets the limit typed on the scale
        // page and leaves the new text alone.
        ModalDriver::ClickCtrl(d, CM_RESTORE);
        upper = TextOf(d, AchsenDialog::kUpper);
        text = TextOf(d, AchsenDialog::kText);
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    EXPECT_EQ(upper, "1");
    EXPECT_EQ(text, "Zeit");
}

}  // namespace ORV_UNITY_ID
