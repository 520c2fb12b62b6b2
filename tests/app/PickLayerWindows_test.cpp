// Picking windows for the current layer: the refusal at layer 0, the list of
// hidden windows to add or shown windows to remove, and the chosen ones
// joining or leaving the layer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/Quelmo.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/DMDIChild.h"
#include "ClientFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/IdxListBox.h"
#include "ui/ListSelDialog.h"

namespace ORV_UNITY_ID {

namespace {

// The window masks carry one bit per layer, layer n at 1 << (n - 1): layer 1 is 0x1, layer 3 is
// 0x4, and 0 belongs to no layer.
struct PickTest : testing::Test, ClientWindow {
    // Chooses the rows with those texts and confirms; records what was offered.
    void Choose(std::vector<std::string> rows)
    {
        // Only queues the step, so a test calls Choose before the command that opens the modal
        // dialog. The rows are captured by value because the step runs after Choose has returned.
        driver.Then([this, rows](QWidget* d) {
            caption = CtrlText(d);
            prompt = CtrlText(FindCtrl(d, IDC_LISTSEL_PROMPT));
            auto* list = FindCtrlAs<IdxListBox>(d, IDC_LISTSEL_LIST);
            offered.clear();
            // Drops whatever the dialog preselected, so that just the wanted rows are confirmed.
            list->clearSelection();
            for (int r = 0; r < list->count(); ++r) {
                offered.push_back(FromQ(list->item(r)->text()));
                // A wanted text that is not in the list selects nothing and raises no failure
                // here; the tests notice it through the offered rows and the masks.
                for (const std::string& want : rows)
                    if (offered.back() == want)
                        list->item(r)->setSelected(true);
            }
            ModalDriver::ClickCtrl(d, IDOK);
        });
    }

    // Declared before the scope, which is built from it and has to be destroyed first.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    std::string caption, prompt;
    std::vector<std::string> offered;
};

}  // namespace

TEST_F(PickTest, LayerZeroIsRefused)
{
    Open(1, "a", 0);
    EXPECT_FALSE(client->PickLayerWindows(true));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // The error box widens its short text with blanks.
    EXPECT_NE(prompts.Boxes()[0].text.find("Bitte zuerst eine Ebene auswählen!"), std::string::npos);
    // The menu entry is disabled under the same condition, with layer 0 still current.
    CommandEnabler ce(CM_LAYERPICKWINDOWS);
    client->EnableCommand(ce);
    EXPECT_FALSE(ce.enabled);
}

TEST_F(PickTest, AddingOffersTheHiddenWindowsAndShowsTheChosen)
{
    FixtureChild* a = Open(1, "Bild a", 0x4);
    FixtureChild* b = Open(2, "Bild b", 0x1);
    FixtureChild* c = Open(3, "Plot c", 0x0);
    client->SelectLayer(3);
    EXPECT_TRUE(b->isHidden());
    CommandEnabler ce(CM_LAYERDROPWINDOWS);
    client->EnableCommand(ce);
    EXPECT_TRUE(ce.enabled);
    Choose({"Plot c"});
    client->HandleCommand(CM_LAYERPICKWINDOWS, 0, nullptr);
    EXPECT_EQ(caption, "Ein oder mehrere Fenster für Ebene 3 auswählen");
    EXPECT_EQ(prompt, caption);
    // "Bild a" is missing because its mask 0x4 already shows it in layer 3.
    EXPECT_EQ(offered, (std::vector<std::string>{"Bild b", "Plot c"}));
    EXPECT_EQ(c->LayerMask(), 0x4);
    EXPECT_FALSE(c->isHidden());
    // Offered but not chosen, so it keeps its mask and stays hidden.
    EXPECT_EQ(b->LayerMask(), 0x1);
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(a->LayerMask(), 0x4);
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(PickTest, RemovingOffersTheShownWindowsAndHidesTheChosen)
{
    FixtureChild* a = Open(1, "Bild a", 0x4);
    // In layers 3 and 1, mask 0x5: removal from layer 3 clears just 0x4 and leaves 0x1.
    FixtureChild* b = Open(2, "Bild b", 0x4 | 0x1);
    Open(3, "Plot c", 0x1);
    client->SelectLayer(3);
    Choose({"Bild a", "Bild b"});
    EXPECT_TRUE(client->PickLayerWindows(false));
    EXPECT_EQ(caption, "Ein oder mehrere Fenster aus Ebene 3 entfernen");
    EXPECT_EQ(offered, (std::vector<std::string>{"Bild a", "Bild b"}));
    EXPECT_EQ(a->LayerMask(), 0x0);
    EXPECT_EQ(b->LayerMask(), 0x1);
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(b->isHidden());
    // With both shown windows hidden, no child is left to be active.
    EXPECT_EQ(client->ActiveChild(), nullptr);
    // Nothing left to remove.
    EXPECT_FALSE(client->PickLayerWindows(false));
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
