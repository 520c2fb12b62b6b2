// The size and layout dialog: the width rule, a new layout applied through
// the diagram's type change, the fit's question when the layout was changed,
// its margin dialog and the page too small for a margin.
#include "plotwin/LageDialog.h"

#include <gtest/gtest.h>

#include <QRadioButton>
#include <QTimer>
#include <cmath>

#include "diagram/LayoutRules.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

void ClickLayout(QWidget* dialog, int button)
{
    if (auto* b = FindCtrlAs<QRadioButton>(dialog, LageDialog::kLayout)) {
        (void)b;
    }
    for (QRadioButton* r : dialog->findChildren<QRadioButton*>())
        if (r->text().contains(button == 1 ? "3D" : button == 2 ? "Konturplot" : "2&D"))
            r->click();
}

double ValueOf(QWidget* dialog, int id)
{
    return std::stod(TextOf(dialog, id));
}

}  // namespace

TEST(LageDialog, ZeroWidthShowsZeroAndStoresTheMinimum)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    page.Current().s.boxWidth = 0;
    ModalDriver driver;
    std::string shown;
    driver.Then([&](QWidget* modal) {
        shown = TextOf(modal, LageDialog::kWidth);
        TypeInto(modal, LageDialog::kX, "0.25");
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    OpenLayoutDialog(page.view);
    EXPECT_EQ(shown, "0");
    EXPECT_EQ(page.Current().s.boxWidth, 1e-8);
    EXPECT_EQ(page.Current().s.boxX, 0.25);
    EXPECT_EQ(page.view.History().Count(), 1);
    EXPECT_FALSE(driver.TimedOut());
}

TEST(LageDialog, NewLayoutChangesTheType)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    ModalDriver driver;
    bool angleShownIn2D = true, angleShownIn3D = false;
    driver.Then([&](QWidget* modal) {
        angleShownIn2D = FindCtrl(modal, LageDialog::kAngle)->isVisible();
        ClickLayout(modal, 1);
        angleShownIn3D = FindCtrl(modal, LageDialog::kAngle)->isVisible();
        TypeInto(modal, LageDialog::kLength, "0.4");
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    OpenLayoutDialog(page.view);
    EXPECT_FALSE(angleShownIn2D);
    EXPECT_TRUE(angleShownIn3D);
    EXPECT_EQ(page.Current().Type(), DT_3D);
    EXPECT_EQ(page.Current().s.spaceLength, 0.4);
}

// 2D -> 3D and "&Plotbereich ausfüllen": the question first; No fits the
// stored 2D diagram (its height grows, the length stays), after the margin.
TEST(LageDialog, FitAfterANewLayoutAsksAndNoFitsTheStoredDiagram)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    QTest::qWait(50);   // drawn once: the extent is known
    Diagram& d = page.Current();
    page.view.Page().Settings().paperWidth = 297, page.view.Page().Settings().paperHeight = 210;
    prompts.QueueAnswer(IDNO);
    ModalDriver driver;
    double height = 0, length = 0, width = 0;
    std::string marginCaption;
    // The margin dialog runs inside the click on the fit button, which is
    // posted so that the driver sees that dialog.
    driver.Then([&](QWidget* modal) {
        ClickLayout(modal, 1);
        QTimer::singleShot(0, modal, [&, modal] {
            ModalDriver::ClickCtrl(modal, LageDialog::kFitPlot);
            height = ValueOf(modal, LageDialog::kHeight);
            length = ValueOf(modal, LageDialog::kLength);
            width = ValueOf(modal, LageDialog::kWidth);
            ModalDriver::ClickCtrl(modal, IDCANCEL);
        });
    });
    driver.Then([&](QWidget* margin) {
        marginCaption = margin->windowTitle().toStdString();
        ModalDriver::ClickCtrl(margin, IDOK);
    });
    const double oldHeight = d.s.boxHeight, oldLength = d.s.spaceLength, oldWidth = d.s.boxWidth;
    OpenLayoutDialog(page.view);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, kPageFitQuestion);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Diagramm in den Plotbereich einpassen");
    EXPECT_EQ(marginCaption, "Diagramm in den Plotbereich einpassen");
    EXPECT_GT(height, oldHeight);
    EXPECT_GT(width, oldWidth);
    EXPECT_EQ(length, oldLength);
    // Cancel: the diagram keeps its type and box.
    EXPECT_EQ(d.Type(), DT_2D);
    EXPECT_EQ(d.s.boxHeight, oldHeight);
    EXPECT_FALSE(driver.TimedOut());
}

TEST(LageDialog, PageTooSmallForAMarginChangesNothing)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    ASSERT_TRUE(page.exposed);
    page.view.Page().Settings().paperWidth = 1.5, page.view.Page().Settings().paperHeight = 1.5;
    ModalDriver driver;
    std::string before, after;
    driver.Then([&](QWidget* modal) {
        before = TextOf(modal, LageDialog::kX) + TextOf(modal, LageDialog::kHeight);
        ModalDriver::ClickCtrl(modal, LageDialog::kFitPlot);
        after = TextOf(modal, LageDialog::kX) + TextOf(modal, LageDialog::kHeight);
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    OpenLayoutDialog(page.view);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, kPageTooSmallForMargin);
    EXPECT_EQ(before, after);
    EXPECT_EQ(page.view.History().Count(), 0);
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
