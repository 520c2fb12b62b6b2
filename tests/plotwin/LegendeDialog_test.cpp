// The legend dialog: which curve and edit a start request chooses, the
// entry label with and without a diagram chooser, typing that ticks
// "&Legende anzeigen" once, entries stored on a change of curve, the apply
// with its undo step, and the position preview with its click.
#include "plotwin/LegendeDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// A page whose diagram holds four curves named "K1" .. "K4".
struct LegendPage : Page {
    LegendPage() : Page(1)
    {
        // Page(1) already brings the first curve, so this loop starts at 1 and adds three more;
        // the naming loop below starts at 0 and covers all four. release() hands each array over
        // to the curve.
        for (int i = 1; i < 4; ++i)
            Current().AddCurve(ValuesArry({0, 1}).release(), ValuesArry({0, 1}).release(), nullptr, 1, true, false);
        for (int i = 0; i < 4; ++i)
            Current().GetCurve(i)->legend.text = "K" + std::to_string(i + 1);
    }
};

// Gives -1 when the list has no current row. The list itself must exist, since the found control
// is used without a null check.
int SelectedRow(QWidget* dialog)
{
    return FindCtrlAs<QListWidget>(dialog, LegendeDialog::kCurves)->currentRow();
}

// Gives 0 when no widget of the application holds the focus, so a caller can compare the result
// with a control id without a null check.
int FocusId()
{
    QWidget* f = QApplication::focusWidget();
    return f ? CtrlId(f) : 0;
}

}  // namespace

// Opens the dialog once for each start request and reads row, focus, label and entry from inside
// the modal run. The request -12 chooses row 2, so the label must name "Kurve 3" and the entry
// must read "K3": rows count from 0, the shown numbers from 1.
TEST(LegendeDialog, StartRequestChoosesCurveAndFocus)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    const struct {
        int start, row;
        bool entryFocused;
    } cases[] = {{-1, 0, true}, {-3, 0, false}, {-12, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // A new page for each case keeps a choice made by one start request from showing up in the
        // next.
        LegendPage page;
        ASSERT_TRUE(page.exposed);
        ModalDriver driver;
        int row = -1, focus = 0;
        std::string label, entry;
        driver.Then([&](QWidget* modal) {
            // Focus changes arrive through the event loop; the short wait lets them settle before
            // FocusId reads them.
            QTest::qWait(20);
            row = SelectedRow(modal);
            focus = FocusId();
            label = FindCtrlAs<QLabel>(modal, LegendeDialog::kEntryLabel)->text().toStdString();
            entry = TextOf(modal, LegendeDialog::kEntry);
            ModalDriver::ClickCtrl(modal, IDCANCEL);
        });
        OpenLegendDialog(page.view, c.start);
        EXPECT_EQ(row, c.row);
        // Compares two truth values: when the entry is not expected to have the focus, any other
        // focus passes, even none at all.
        EXPECT_EQ(focus == LegendeDialog::kEntry, c.entryFocused);
        EXPECT_EQ(label, "&Eintrag zu Kurve " + std::to_string(c.row + 1) + ":");
        EXPECT_EQ(entry, "K" + std::to_string(c.row + 1));
        EXPECT_FALSE(driver.TimedOut());
    }
}

TEST(LegendeDialog, TheBackgroundColourButtonKeepsItsAccessKey)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    LegendPage page;
    ASSERT_TRUE(page.exposed);
    ModalDriver driver;
    std::string text;
    driver.Then([&](QWidget* modal) {
        // Reads the caption through the "text" property, so the test need not know the control's
        // class. A control that isn't found leaves the text empty, and the comparison below fails.
        if (QWidget* pick = FindCtrl(modal, LegendeDialog::kBackground))
            text = FromQ(pick->property("text").toString());
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    OpenLegendDialog(page.view, -1);
    EXPECT_EQ(text, "&Hintergrundfarbe");
    EXPECT_FALSE(driver.TimedOut());
}

TEST(LegendeDialog, TypingTicksTheLegendOnceAndEntriesFollowTheCurve)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    LegendPage page;
    ASSERT_TRUE(page.exposed);
    // Taken before the dialog opens, as the state that the undo at the end has to restore byte for
    // byte.
    const std::string before = SettingsBytes(page.Current());
    ModalDriver driver;
    bool tickedByTyping = false, tickedAfterUntick = true;
    driver.Then([&](QWidget* modal) {
        auto* shown = FindCtrlAs<QCheckBox>(modal, LegendeDialog::kShown);
        QTest::keyClicks(FindCtrl(modal, LegendeDialog::kTitle), "L");
        tickedByTyping = shown->isChecked();
        shown->click();   // unticked by the user
        // Continues the "L" typed above to "Legende". The tick was removed by hand in between, so
        // these keys must leave it off: typing may tick the box once but not overrule the user.
        QTest::keyClicks(FindCtrl(modal, LegendeDialog::kTitle), "egende");
        tickedAfterUntick = shown->isChecked();
        // Ticks the box again, which is why legendShown ends as 1 after OK.
        shown->click();
        TypeInto(modal, LegendeDialog::kEntry, "erste");
        // Leaving row 0 is what has to store "erste" in the first curve. "zweite" is still in the
        // edit when OK is clicked, so both ways of storing an entry are run.
        FindCtrlAs<QListWidget>(modal, LegendeDialog::kCurves)->setCurrentRow(1);
        TypeInto(modal, LegendeDialog::kEntry, "zweite");
        TypeInto(modal, LegendeDialog::kX, "0.5");
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    OpenLegendDialog(page.view, -1);
    EXPECT_TRUE(tickedByTyping);
    EXPECT_FALSE(tickedAfterUntick);
    Diagram& d = page.Current();
    EXPECT_EQ(d.GetCurve(0)->legend.text, "erste");
    EXPECT_EQ(d.GetCurve(1)->legend.text, "zweite");
    EXPECT_EQ(d.s.legendTitle, "Legende");
    EXPECT_EQ(d.s.legendShown, 1);
    EXPECT_EQ(d.s.legendX, 0.5);
    // Title, tick, position and two curve entries together make one undo step, so the single Undo
    // below must take all of them back.
    EXPECT_EQ(page.view.History().Count(), 1);
    ASSERT_TRUE(page.view.Undo());
    EXPECT_EQ(SettingsBytes(page.Current()), before);
    EXPECT_EQ(page.Current().GetCurve(0)->legend.text, "K1");
}

// A refused value brings one message box and leaves the dialog open, which is why the loop can
// type the next value and Cancel is needed to end the run. Two bad values therefore give two
// boxes.
TEST(LegendeDialog, OutOfRangePositionIsRefused)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    LegendPage page;
    ASSERT_TRUE(page.exposed);
    const std::string before = SettingsBytes(page.Current());
    ModalDriver driver;
    driver.Then([&](QWidget* modal) {
        // "2000" is a number too large for a position. "nan" is tried apart because it compares
        // false with every limit, so a plain test for too small or too large would let it through.
        for (const char* bad : {"2000", "nan"}) {
            TypeInto(modal, LegendeDialog::kY, bad);
            ModalDriver::ClickCtrl(modal, IDOK);
        }
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    OpenLegendDialog(page.view, -1);
    EXPECT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(SettingsBytes(page.Current()), before);
}

// Without a chooser (the printable window's own diagram) the entry is the
// data set's comment; the preview waits for a drawing, then follows the
// typed position, and a click moves it.
TEST(LegendeDialog, OwnDiagramPreviewAndClick)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    LegendPage page;
    ASSERT_TRUE(page.exposed);
    // This diagram has never been painted, so the dialog has no extent to show and the preview's
    // right edge stays 0.
    Diagram undrawn(DT_2D);
    LegendeDialog waiting(nullptr, &undrawn, nullptr, -1, "Legende (Daten)");
    waiting.Create();
    EXPECT_EQ(waiting.Position().Preview().x1, 0);

    LegendeDialog dialog(nullptr, &page.Current(), nullptr, -1, "Legende (Daten)");
    dialog.Create();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    EXPECT_EQ(FindCtrlAs<QLabel>(&dialog, LegendeDialog::kEntryLabel)->text().toStdString(), "&Datensatzkommentar:");
    TypeInto(&dialog, LegendeDialog::kX, "0.25");
    // Return makes the dialog take over the typed text; the preview is read straight afterwards
    // and must start at 0.25.
    QTest::keyClick(FindCtrl(&dialog, LegendeDialog::kX), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(dialog.Position().Preview().x0, 0.25);
    auto* position = FindCtrl(&dialog, LegendeDialog::kPosition);
    // Measured before the click, to show below that the click moves the preview without changing
    // its width.
    const double width = dialog.Position().Preview().x1 - dialog.Position().Preview().x0;
    // Clicks the middle of the top pixel row. Half the width gives x 0.5, with a tolerance of 0.01
    // for the whole-pixel column; pixel row 0 gives y 1.0, since the position counts upwards while
    // widget rows count downwards.
    QTest::mouseClick(position, Qt::LeftButton, {}, QPoint((position->width() - 1) / 2, 0));
    EXPECT_NEAR(std::stod(TextOf(&dialog, LegendeDialog::kX)), 0.5, 0.01);
    EXPECT_NEAR(std::stod(TextOf(&dialog, LegendeDialog::kY)), 1.0, 1e-9);
    EXPECT_NEAR(dialog.Position().Preview().x1 - dialog.Position().Preview().x0, width, 1e-9);
    // Both dialogs were opened with Create instead of a modal run, so no button ends them and the
    // test closes them itself.
    dialog.Destroy(IDCANCEL);
    waiting.Destroy(IDCANCEL);
}

}  // namespace ORV_UNITY_ID
