// The window and plot choosers and the data-set count, answered by the MDI
// client of a main window: rows of the client's windows, the preselection by
// key, a stale plot key, and the count without a client.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <string>
#include <vector>

#include "app/Quelmo.h"
#include "data/QuelmoData.h"
#include "data/d3DPtrSet.h"
#include "data/FakeClipboard.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/DMDIChild.h"
#include "ClientFixture.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/IdxListBox.h"
#include "ui/InputDescr.h"
#include "ui/SelectionDialogs.h"

namespace ORV_UNITY_ID {

namespace {

// The dialogs under test run modally, so each test that opens one first queues a handler on the
// driver, then calls the dialog and compares what the handler recorded once the call has returned.
// The fixture makes its own window the application's main window, through which the choosers and
// the count reach the client. The destructor body runs before members and bases are destroyed, so
// that registration is withdrawn while the window still exists.
struct ChooserTest : testing::Test, ClientWindow {
    ChooserTest() { SetAppMainWindow(&main); }
    ~ChooserTest() override { SetAppMainWindow(nullptr); }
    std::vector<std::string> Rows(QWidget* d, int id)
    {
        std::vector<std::string> out;
        auto* list = FindCtrlAs<IdxListBox>(d, id);
        for (int r = 0; r < list->count(); ++r)
            out.push_back(FromQ(list->item(r)->text()));
        return out;
    }

    ScriptedPrompts prompts;
    // Built from prompts and so declared after it; members are destroyed in reverse order, which
    // ends the scope before the object it uses.
    PromptsScope scope{prompts};
    ModalDriver driver;
};

}  // namespace

TEST_F(ChooserTest, ChildChooserListsTheClientsWindowsAndReturnsTheKey)
{
    Open(101, "Bild a");
    Open(102, "Bild b");
    Open(103, "Bild c");
    std::vector<std::string> rows;
    std::string selected;
    // The handler only records and clicks; the expectations follow after Execute, when the dialog
    // is gone.
    driver.Then([&](QWidget* d) {
        rows = Rows(d, IDC_SELECT_LIST);
        auto* list = FindCtrlAs<IdxListBox>(d, IDC_SELECT_LIST);
        selected = FromQ(list->currentItem()->text());
        // Rows count from 0, so row 2 is the third window, key 103.
        list->setCurrentRow(2);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // Goes in as the key to preselect and comes back as the chosen key: 102 selects the second
    // row, and the handler's choice turns it into 103.
    int32_t chosen = 102;
    DialogDescr descr;
    descr.resourceId = 17009;
    ChildSelDialog(nullptr, descr, &chosen, -1, 0, nullptr).Execute();
    EXPECT_EQ(rows, (std::vector<std::string>{"1: Bild a", "2: Bild b", "3: Bild c"}));
    EXPECT_EQ(selected, "2: Bild b");
    EXPECT_EQ(chosen, 103);
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(ChooserTest, StalePlotKeyGivesANewPlot)
{
    std::vector<std::string> plots, diagrams;
    std::string selected;
    driver.Then([&](QWidget* d) {
        plots = Rows(d, IDC_SELECT_LIST);
        diagrams = Rows(d, IDC_SELECT_DIAGRAMS);
        selected = FromQ(FindCtrlAs<IdxListBox>(d, IDC_SELECT_LIST)->currentItem()->text());
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // No window is open, so 4711 matches nothing; the dialog falls back to its rows for a new plot
    // and diagram, and OK resets both numbers to 0.
    int32_t pair[2] = {4711, 3};
    PlotSelDialog(nullptr, DialogDescr{}, pair).Execute();
    EXPECT_EQ(plots, (std::vector<std::string>{"<Neuen Plot erzeugen>"}));
    EXPECT_EQ(diagrams, (std::vector<std::string>{"<Neues Diagramm>"}));
    EXPECT_EQ(selected, "<Neuen Plot erzeugen>");
    EXPECT_EQ(pair[0], 0);
    EXPECT_EQ(pair[1], 0);
    EXPECT_FALSE(driver.TimedOut());
}

TEST_F(ChooserTest, DataSetCountFromTheClient)
{
    // Sets are numbered from 0, so ensuring set 4 gives a count of 5.
    client->Sets().EnsureSet(4);
    EXPECT_EQ(QueryDataSetCount(0), 5);
    EXPECT_EQ(QueryDataSetCount(1), -1);
    SetAppMainWindow(nullptr);
    EXPECT_EQ(QueryDataSetCount(0), -1);
}

TEST_F(ChooserTest, DataSourceBySetNumberOrAsked)
{
    client->Sets().EnsureSet(2);
    client->Sets().GetSet(2)->SetTitle("Spektrum");
    client->Sets().GetSet(2)->SetSize(4, 0);
    FakeClipboard clip;
    d3DPtrSet target;
    std::string name = "alt";
    // A negative mode names a set directly: -2 takes set 2, while -7 finds none and clears the
    // name. Success is nullptr, a failure is a message.
    EXPECT_EQ(SelectDataSource(nullptr, clip, target, name, -2, nullptr), nullptr);
    EXPECT_EQ(name, "Spektrum");
    // The target points at the set's own X, not at a copy.
    EXPECT_EQ(target.Get(0), &client->Sets().GetSet(2)->X);
    EXPECT_STREQ(SelectDataSource(nullptr, clip, target, name, -7, nullptr), "Datentransfer nicht möglich!");
    EXPECT_EQ(name, "");
    // The user's choice of a set is not yet offered by the client.
    EXPECT_STREQ(SelectDataSource(nullptr, clip, target, name, 2, nullptr), "Datentransfer nicht möglich!");

    // Mode 3 asks first; without program data on the clipboard its first
    // button is closed.
    bool clipOpen = true;
    std::string caption;
    driver.Then([&](QWidget* d) {
        caption = FromQ(d->windowTitle());
        clipOpen = FindCtrl(d, IDC_BUTTON_FIRST)->isEnabled();
        ModalDriver::ClickCtrl(d, IDC_BUTTON_FIRST + 2);
    });
    // Leaving by this button returns an empty text, distinct from both nullptr and an error
    // message.
    EXPECT_STREQ(SelectDataSource(nullptr, clip, target, name, 3, nullptr), "");
    // The flag starts as true, so false also proves that the handler ran.
    EXPECT_FALSE(clipOpen);
    EXPECT_EQ(caption, "Quelle für ein Datenfeld oder einen Datensatz auswählen:");
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
