// The error-bar dialog: the tabs per direction and side, the tab kept when
// switching to vectors, the kinds offered per slot, and the stored mode,
// kind, value and cap size as one undo step.
#include "plotwin/FehlerbDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTabBar>
#include <QTimer>
#include <string>
#include <vector>

#include "diagram/Curve.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotDialogs.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"
#include "plotwin/ExtraDataDialog.h"
#include "platform/QtClipboardPort.h"
#include "support/DiagramFixtures.h"
#include "ui/RadioGroup.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;
using FD = FehlerbDialog;

// The loop condition also tests the bar, so a missing tab bar gives an empty list.
std::vector<std::string> Tabs(QWidget* m)
{
    std::vector<std::string> t;
    auto* bar = FindCtrlAs<QTabBar>(m, FD::kTabs);
    for (int i = 0; bar && i < bar->count(); ++i)
        t.push_back(bar->tabText(i).toStdString());
    return t;
}

// The group's value can be compared directly with the EK_ constants. The control must exist, as
// the pointer is used unchecked.
int Kind(QWidget* m)
{
    return FindCtrlAs<RadioGroup>(m, FD::kKinds)->GetValue();
}

// Reports a missing control as disabled.
bool Enabled(QWidget* m, int id)
{
    QWidget* w = FindCtrl(m, id);
    return w && w->isEnabled();
}

}  // namespace

// Error bars have four tabs, one per direction and side, while vectors have one per component.
// Switching from "+ Y", index 3, must therefore land on "Y-Komponente", index 1, and the kind
// shown there belongs to that tab's own slot.
TEST(FehlerbDialog, TabsPerDirectionAndTheSwitchToVectors)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    // Makes slot 3 differ from the others, so a kind wrongly carried over to the vector tab would
    // show in vectorKind.
    c.SetExtraKind(3, EK_AsPartner);
    std::vector<std::string> bars, vectors;
    int tab = -1, vectorKind = -1;
    bool partnerForVectors = true, partnerForBars = false, arrayKind = true;
    std::string caption;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        caption = m->windowTitle().toStdString();
        bars = Tabs(m);
        // The radio button of a kind has the id kKinds + 1 + kind, so kind 4 is found at kKinds +
        // 5. It is read before and after the mode switch because only error bars offer it.
        partnerForBars = Enabled(m, FD::kKinds + 5);
        arrayKind = Enabled(m, FD::kKinds + 4);
        FindCtrlAs<QTabBar>(m, FD::kTabs)->setCurrentIndex(3);
        FindCtrlAs<QAbstractButton>(m, FD::kMode + 2)->click();   // "&Vektorfeld"
        vectors = Tabs(m);
        tab = FindCtrlAs<QTabBar>(m, FD::kTabs)->currentIndex();
        vectorKind = Kind(m);
        partnerForVectors = Enabled(m, FD::kKinds + 5);
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    PlotWindowCommands(page.view).CmCurveDialog(6744, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    // rfind limited to position 0 is a prefix test; the rest of the caption is left open.
    EXPECT_EQ(caption.rfind("Fehlerbalken - ", 0), 0u) << caption;
    EXPECT_EQ(bars, (std::vector<std::string>{"- X", "+ X", "- Y", "+ Y"}));
    EXPECT_EQ(vectors, (std::vector<std::string>{"X-Komponente", "Y-Komponente"}));
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(vectorKind, EK_None);   // the plus slot's kind 4 has no meaning for vectors
    EXPECT_TRUE(partnerForBars);
    EXPECT_FALSE(arrayKind);          // no array in the slot
    EXPECT_FALSE(partnerForVectors);
}

// Tab index and slot number agree for error bars: what is entered on tab 3 is read back from slot
// 3, and tab 1 from slot 1.
TEST(FehlerbDialog, StoresModeKindValueAndCapSizeAsOneUndoStep)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Diagram& d = page.Current();
    Curve& c = *d.GetCurve(0);
    // Starts from a mode other than the expected 0, so the check below proves that the dialog
    // stored it.
    c.extraData.mode = -1;
    std::string valueLabel, scaleLabel;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        FindCtrlAs<QAbstractButton>(m, FD::kMode + 1)->click();   // "&Fehlerbalken"
        FindCtrlAs<QTabBar>(m, FD::kTabs)->setCurrentIndex(3);     // "+ Y"
        FindCtrlAs<QAbstractButton>(m, FD::kKinds + 2)->click();   // absolute
        TypeInto(m, FD::kValue, "0.5");
        // The tabs share one value field, so leaving "+ Y" has to keep the 0.5 before the field is
        // used for "+ X".
        FindCtrlAs<QTabBar>(m, FD::kTabs)->setCurrentIndex(1);     // "+ X"
        FindCtrlAs<QAbstractButton>(m, FD::kKinds + 3)->click();   // relative
        TypeInto(m, FD::kValue, "0.1");
        TypeInto(m, FD::kCapSize, "50");
        ModalDriver::ClickCtrl(m, IDOK);
    });
    OpenErrorBarDialog(page.view);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(c.extraData.mode, 0);
    EXPECT_EQ(c.GetSlotKind(3), EK_Absolute);
    // Exact comparison is sound here: the typed text and the literal denote the same decimal
    // number and should give the same double.
    EXPECT_EQ(*c.ExtraValueRef(3), 0.5);
    EXPECT_EQ(c.GetSlotKind(1), EK_Relative);
    EXPECT_EQ(*c.ExtraValueRef(1), 0.1);
    // The cap size belongs to the diagram, unlike mode, kind and value, which are stored in the
    // curve.
    EXPECT_EQ(d.s.capSize, 50);
    EXPECT_EQ(page.view.History().Count(), 1);
}

// Slot 1 gets an absolute kind so that its value matters. With "abc" in the field, the change to
// tab 2 is refused with a message and the index stays at 1.
TEST(FehlerbDialog, InvalidValueKeepsTheTab)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    c.SetExtraKind(1, EK_Absolute);
    int tab = -1;
    ModalDriver driver;
    driver.Then([&](QWidget* m) {
        FindCtrlAs<QTabBar>(m, FD::kTabs)->setCurrentIndex(1);
        TypeInto(m, FD::kValue, "abc");
        FindCtrlAs<QTabBar>(m, FD::kTabs)->setCurrentIndex(2);
        tab = FindCtrlAs<QTabBar>(m, FD::kTabs)->currentIndex();
        ModalDriver::ClickCtrl(m, IDCANCEL);
    });
    OpenErrorBarDialog(page.view);
    EXPECT_EQ(tab, 1);
    EXPECT_FALSE(prompts.Boxes().empty());
}

// The error-bar dialog opens the extra-data dialog for the slot of its current tab and resumes
// when that closes. The three actions follow this path.
TEST(FehlerbDialog, DataFieldFetchedForTheSlotMakesItsKindADataField)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    Page page(1);
    Curve& c = *page.Current().GetCurve(0);
    QtClipboardPort port;
    // Three values match the curve's three points; they must be on the clipboard before the nested
    // dialog is asked to paste.
    ASSERT_TRUE(CopyExtraArray(nullptr, port, *ValuesArry({0.5, 0.25, 0.125})));
    int kindAfter = -1;
    bool menuAfter = false;
    std::vector<bool> offered;
    ModalDriver driver;
    // The nested dialog opens once the driver's action has returned.
    driver.Then([&](QWidget* m) {
        FindCtrlAs<QTabBar>(m, FD::kTabs)->setCurrentIndex(3);   // "+ Y"
        QTimer::singleShot(0, m, [m] { ModalDriver::ClickCtrl(m, FD::kGetData); });
    });
    driver.Then([&](QWidget* m) {
        // Only the slot of the calling tab may be chosen, so index 3 alone is enabled.
        for (int i = 0; i < 6; ++i)
            offered.push_back(Enabled(m, ExtraDataDialog::kSlots + 1 + i));
        ModalDriver::ClickCtrl(m, ExtraDataDialog::kPaste);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    driver.Then([&](QWidget* m) {
        // Back in the first dialog, the fetched array has already switched the kind to EK_Array,
        // with no click on a kind button.
        kindAfter = Kind(m);
        menuAfter = Enabled(m, FD::kMenu);
        ModalDriver::ClickCtrl(m, IDOK);
    });
    OpenErrorBarDialog(page.view);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(offered, (std::vector<bool>{false, false, false, true, false, false}));
    EXPECT_EQ(kindAfter, EK_Array);
    EXPECT_TRUE(menuAfter);
    ASSERT_NE(c.GetExtraData(3), nullptr);
    EXPECT_EQ(c.GetSlotKind(3), EK_Array);
    EXPECT_EQ(c.extraData.mode, 0);
    // The paste in the nested dialog and the OK of the outer one are undone together.
    EXPECT_EQ(page.view.History().Count(), 1);
}

}  // namespace ORV_UNITY_ID
