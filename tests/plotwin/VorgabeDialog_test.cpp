// The page layout dialog: the size button it chooses for a page, the size a
// button shows, and what OK stores into the window.
#include "plotwin/VorgabeDialog.h"

#include <gtest/gtest.h>

#include <QRadioButton>

#include "platform/WinDefs.h"
#include "plot/DiagWindow.h"
#include "support/ModalDriver.h"
#include "support/PlotDialogFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

using namespace plot_dialogs;

// Records the code of each change reported to the window and does nothing else with it, as the
// base class is not called. An empty list after Cancel shows that the dialog reported nothing,
// which unchanged settings alone would not.
class CountingWindow : public DiagWindow {
public:
    void DiagramChanged(DiagChange* change) override
    {
        if (change)
            codes.push_back(change->word);
    }
    std::vector<uint32_t> codes;
};

// Returns 0 to 2 for the checked one of the buttons 1430 to 1432, or -1 if none is checked. In the
// cases below 0 is 210 x 297, 1 is 297 x 210 and 2 is the free size.
int CheckedSize(QWidget* dialog)
{
    for (int i = 0; i < 3; ++i)
        if (auto* b = FindCtrlAs<QRadioButton>(dialog, 1430 + i); b && b->isChecked())
            return i;
    return -1;
}

}  // namespace

TEST(VorgabeDialog, ChoosesTheSizeButtonOfThePage)
{
    // The pairs close in on the tolerance: 210.01 still counts as 210, while 210.03 is a free
    // size. Only a free size leaves the edit fields enabled.
    const struct {
        double w, h;
        int button;
        bool editsEnabled;
    } cases[] = {
        {210.01, 297, 0, false}, {210.03, 297, 2, true}, {297.001, 210, 1, false}, {297.1, 210, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        CountingWindow window;
        window.Page().Settings().paperWidth = c.w, window.Page().Settings().paperHeight = c.h;
        ModalDriver driver;
        int button = -1;
        // Starts with the wrong answer, so a step that never runs fails the test instead of
        // passing by chance.
        bool enabled = !c.editsEnabled;
        driver.Then([&](QWidget* modal) {
            button = CheckedSize(modal);
            enabled = FindCtrl(modal, VorgabeDialog::kWidth)->isEnabled();
            ModalDriver::ClickCtrl(modal, IDCANCEL);
        });
        VorgabeDialog dialog(nullptr, window);
        dialog.Execute();
        EXPECT_EQ(button, c.button);
        EXPECT_EQ(enabled, c.editsEnabled);
        EXPECT_TRUE(window.codes.empty());
    }
}

TEST(VorgabeDialog, TheBackgroundColourButtonKeepsItsAccessKey)
{
    CountingWindow window;
    ModalDriver driver;
    std::string text;
    driver.Then([&](QWidget* modal) {
        // Read as a Qt property, so the test need not know the button's class. If the control is
        // missing the text stays empty and the comparison fails. In Qt the & makes the next
        // letter, here f, the access key.
        if (QWidget* pick = FindCtrl(modal, VorgabeDialog::kColor))
            text = FromQ(pick->property("text").toString());
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    VorgabeDialog dialog(nullptr, window);
    dialog.Execute();
    EXPECT_EQ(text, "Hintergrund&farbe");
    EXPECT_FALSE(driver.TimedOut());
}

TEST(VorgabeDialog, OkStoresSizeAndSymbols)
{
    CountingWindow window;
    // A free size that no button stands for, so the 210 x 297 found later can only come from the
    // click.
    window.Page().Settings().paperWidth = 100, window.Page().Settings().paperHeight = 50;
    ModalDriver driver;
    std::string shownWidth;
    driver.Then([&](QWidget* modal) {
        FindCtrlAs<QRadioButton>(modal, 1430)->click();
        // Read before OK, to show that the button already fills the field and not only the stored
        // size.
        shownWidth = TextOf(modal, VorgabeDialog::kWidth);
        FindCtrlAs<QRadioButton>(modal, 1436)->click();
        FindCtrlAs<QRadioButton>(modal, 1439)->click();
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    VorgabeDialog dialog(nullptr, window);
    dialog.Execute();
    EXPECT_EQ(shownWidth, "210");
    EXPECT_EQ(window.Page().Settings().paperWidth, 210);
    EXPECT_EQ(window.Page().Settings().paperHeight, 297);
    EXPECT_EQ(window.Page().Settings().decimalChar, 1);
    EXPECT_EQ(window.Page().Settings().multiplChar, 1);
    // Size and both symbols reach the window as one reported change, not as one per setting.
    EXPECT_EQ(window.codes, (std::vector<uint32_t>{DC_PageLayout}));
}

TEST(VorgabeDialog, RefusesAFreeSizeOutOfRange)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    CountingWindow window;
    window.Page().Settings().paperWidth = 100, window.Page().Settings().paperHeight = 50;
    ModalDriver driver;
    driver.Then([&](QWidget* modal) {
        // Too small, not a number and too large. The next round types into the same dialog, so
        // every refused OK has to leave it open.
        for (const char* bad : {"0.5", "nan", "1e9"}) {
            TypeInto(modal, VorgabeDialog::kWidth, bad);
            ModalDriver::ClickCtrl(modal, IDOK);
        }
        // Ends the modal loop, as none of the refused sizes may close the dialog.
        ModalDriver::ClickCtrl(modal, IDCANCEL);
    });
    VorgabeDialog dialog(nullptr, window);
    dialog.Execute();
    // One message for each refused value. A missing one would mean that a bad width had been
    // accepted or dropped silently.
    EXPECT_EQ(prompts.Boxes().size(), 3u);
    EXPECT_EQ(window.Page().Settings().paperWidth, 100);
    EXPECT_TRUE(window.codes.empty());
}

}  // namespace ORV_UNITY_ID
