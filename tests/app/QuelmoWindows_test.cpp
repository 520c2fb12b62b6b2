// Window management and layers of the MDI client on document windows of
// every kind whose frames and views record the messages they get.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/Quelmo.h"
#include "platform/Controls.h"
#include "platform/MessagePayload.h"
#include "shell/ClientVisit.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "ui/InputDescr.h"
#include "platform/WinDefs.h"

namespace ORV_UNITY_ID {

namespace {

// One global log for frames and views alike, so a test can check the order of messages across
// windows. It outlives each fixture, which is why the ClientTest constructor clears it.
std::vector<std::string> g_log;

// Builds one log line, such as "f5103:<msg>/4": a letter for the receiver, the window id, the
// message number and wParam.
std::string Entry(const char* who, int id, unsigned msg, uintptr_t w)
{
    return std::string(who) + std::to_string(id) + ":" + std::to_string(msg) + "/" + std::to_string(w);
}

// Stands in for a document's view. It logs the two messages under the letter v and answers 0 to
// everything.
class RecView : public QLabel, public PWindow {
public:
    explicit RecView(int id) : QLabel("Ansicht"), PWindow(this), id_(id) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == UM_DATANOTIFY || msg == UM_PRINTERCHANGED) {
            g_log.push_back(Entry("v", id_, msg, wParam));
            // Only code 17 is kept as a renumbering record. It is copied by value because the test
            // reads it after the sending call has returned.
            if (const MoveRecord* moved = MessagePayload<const MoveRecord>(lParam); wParam == 17 && moved)
                record = *moved;
        }
        return 0;
    }
    MoveRecord record{};

private:
    int id_;
};

// Frame that logs under the letter f, while its view, built with the same id, logs under v. The
// letter therefore tells whether the client addressed the frame or the view.
class RecChild : public DMDIChild {
public:
    RecChild(QWidget* client, const std::string& title, int32_t id)
        : DMDIChild(client, title, id, new RecView(id)) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == UM_DATANOTIFY || msg == UM_GRIDNOTIFY)
            g_log.push_back(Entry("f", WindowId(), msg, wParam));
        // Logging does not consume the message: the base class still handles it, so the frame
        // behaves as it would without the log.
        return DMDIChild::HandleMessage(msg, wParam, lParam);
    }
    // Logs "d<id>:<code>" without a message number and leaves the request as it came, since the
    // base class is not called.
    void DataRequest(VisitRequest& r) override { g_log.push_back("d" + std::to_string(WindowId()) + ":" + std::to_string(r.code)); }
    bool CanClose() override { return allowClose; }
    // Set to false, the window vetoes closing through CanClose.
    bool allowClose = true;
};

// Puts a client into a shown main window. The main window has to be visible because isVisible() of
// a child, which the layer tests rely on, is false while a parent is hidden.
class ClientTest : public testing::Test {
protected:
    ClientTest()
    {
        g_log.clear();
        // The main window takes ownership of the client here, so the fixture needs no delete.
        main.setCentralWidget(client);
        main.resize(800, 600);
        main.show();
    }
    // Opens a window and makes it active, so the last one opened is the active one. The id decides
    // the kind: 15303 is a plot, 20303 an image, 101 a data view. In the layer mask, bit n-1
    // stands for layer n, so 0x4 is layer 3 and 0 is no layer.
    RecChild* Open(int32_t id, const std::string& title = "Fenster", uint16_t layers = 0)
    {
        auto* c = new RecChild(client, title, id);
        c->SetLayerMask(layers);
        c->resize(200, 150);
        c->show();
        client->setActiveSubWindow(c);
        return c;
    }
    std::vector<int32_t> Ids()
    {
        std::vector<int32_t> ids;
        for (DMDIChild* c : client->Children())
            ids.push_back(c->WindowId());
        return ids;
    }

    QMainWindow main;
    Quelmo* client = new Quelmo;
};

// The first argument is a mask of kinds, the second a zero-based count among the windows of those
// kinds. With both kinds the order is 15303, 20303, 15304, 20304, 15305, so index 3 is img2; past
// the last one the result is null. Two negative values are special: -1000 asks for the window with
// the focus, -999 for the topmost.
TEST_F(ClientTest, FindChildCountsKindsInCreationOrderAndFindsFocusAndTop)
{
    Open(15303);
    RecChild* img1 = Open(20303);
    Open(15304);
    RecChild* img2 = Open(20304);
    RecChild* plot3 = Open(15305);
    const int32_t plots = 1 << WK_PLOT;
    const int32_t both = plots | (1 << WK_IMAGE);
    EXPECT_EQ(client->FindChild(plots, 2), plot3);
    EXPECT_EQ(client->FindChild(both, 3), img2);
    EXPECT_EQ(client->FindChild(plots, 3), nullptr);
    // Another negative index, here -5, counts as 0.
    EXPECT_EQ(client->FindChild(plots, -5), client->FindChild(plots, 0));

    img1->View()->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() == img1->View()) { // focus is not always granted offscreen
        EXPECT_EQ(client->FindChild(both, -1000), img1);
    }

    // With img1 on top, the search over both kinds finds it, while the search for plots alone
    // passes over it to plot3, the topmost plot.
    client->setActiveSubWindow(img1);
    img1->raise();
    EXPECT_EQ(client->FindChild(both, -999), img1);
    EXPECT_EQ(client->FindChild(plots, -999), plot3);
}

// A target id whose window does not exist falls back to a plot only while there is exactly one.
// With two plots the choice would be ambiguous and the result is null.
TEST_F(ClientTest, TargetWindowFallsBackToTheOnlyPlot)
{
    RecChild* p1 = Open(15303);
    EXPECT_EQ(client->FindTargetWindow(15303), p1);
    client->HandleCommand(CM_TARGETPLOT, 15399, nullptr); // a plot window that has gone
    EXPECT_EQ(client->FindTargetWindow(0), p1);
    // The fallback does not become the current plot: after the lookup the stale id 15399 reads as
    // 0, not as 15303.
    EXPECT_EQ(client->CurrentPlotId(), 0);

    RecChild* p2 = Open(15304);
    client->HandleCommand(CM_TARGETPLOT, 15399, nullptr);
    EXPECT_EQ(client->FindTargetWindow(0), nullptr);
    EXPECT_EQ(client->CurrentPlotId(), 0);
    client->HandleCommand(CM_TARGETPLOT, -15304, nullptr); // the magnitude counts
    EXPECT_EQ(client->FindTargetWindow(0), p2);
}

// One comparison of a window title with a searched name. In mode, bit 0 asks for matching case,
// and bits 1-2 choose the place: 0 the whole title, 2 its start, 4 its end, 6 anywhere.
struct TitleCase {
    const char* title;
    const char* name;
    int mode;
    bool match;
};

// Case is folded beyond ASCII, so "größe" matches "Größe", but ß is not expanded: "GRÖSSE" does
// not match. A name longer than the title, as "Daten.DAT" against "DAT", is no match at its end.
// Mode 12 is 8 + 4, and since bit 3 is ignored it acts as 4.
TEST(TitleMatch, ModesCompareByCaseAndPosition)
{
    const TitleCase cases[] = {
        {"Daten.DAT", "daten.dat", 0, true},  {"Daten.DAT", "daten.dat", 1, false},
        {"Daten.DAT", "Daten.DAT", 1, true},  {"Daten.DAT", "DATEN", 2, true},
        {"Daten.DAT", "DATEN", 3, false},     {"Daten.DAT", "Daten", 3, true},
        {"Daten.DAT", "dat", 4, true},        {"Daten.DAT", "dat", 5, false},
        {"Daten.DAT", "DAT", 5, true},        {"DAT", "Daten.DAT", 4, false},
        {"Daten.DAT", "EN.d", 6, true},       {"Daten.DAT", "EN.d", 7, false},
        {"Bild Größe", "GRÖSSE", 6, false},   {"Bild Größe", "GRÖßE", 6, true},
        {"Bild Größe", "größe", 4, true},     {"Daten.DAT", "dat", 12, true}, // bits 0-2 count
    };
    for (const TitleCase& c : cases)
        EXPECT_EQ(TitleMatches(c.title, c.name, c.mode), c.match) << c.title << " / " << c.name << " / " << c.mode;
}

TEST_F(ClientTest, FindChildByTitleAndCommandWindow)
{
    RecChild* data = Open(101, "Daten.DAT");
    RecChild* cmd = Open(kCmdWindowId, "Befehlszeile");
    // The mask is all 24 low bits, so every kind they cover is searched. Mode 4 ignores case and
    // finds "Daten.DAT"; mode 5 on the next line wants "dat" exactly and finds nothing.
    EXPECT_EQ(client->FindChildByTitle(-1 & 0xFFFFFF, "dat", 4), data);
    EXPECT_EQ(client->FindChildByTitle(0xFFFFFF, "dat", 5), nullptr);
    // The title would match, but the window is not a plot, so the kind mask rules it out.
    EXPECT_EQ(client->FindChildByTitle(1 << WK_PLOT, "dat", 4), nullptr);
    EXPECT_EQ(client->FindCmdWindow(), cmd);
}

// Closing is all or nothing: while b refuses, a stays open too, although it would agree. Windows
// outside the current layer are left alone.
TEST_F(ClientTest, CloseChildrenClosesOnlyTheCurrentLayerAndOnlyWhenAllAgree)
{
    Open(101, "a", 0x4);           // layer 3
    RecChild* b = Open(102, "b", 0x4 | 0x1);
    Open(103, "c", 0x1);           // only layer 1
    Open(104, "d", 0);             // no layer
    client->SetCurrentLayer(3);
    b->allowClose = false;
    EXPECT_FALSE(client->CloseChildren());
    EXPECT_EQ(Ids().size(), 4u);
    b->allowClose = true;
    EXPECT_TRUE(client->CloseChildren());
    EXPECT_EQ(Ids(), (std::vector<int32_t>{103, 104}));

    // Layer 0 stands for all windows, so the one in layer 1 and the one in no layer both close.
    client->SetCurrentLayer(0);
    EXPECT_TRUE(client->CloseChildren());
    EXPECT_TRUE(Ids().empty());
}

// The first argument is the type of request, the second a mask of kinds, -1 for all. Type 0 asks
// whether the windows may close, 1 whether a placement has changed, 2 marks the windows for a
// forced query, 4 clears the changed marks and 5 closes.
TEST_F(ClientTest, WindowsRequestsAskMarkAndCloseByKind)
{
    RecChild* plot = Open(15303, "p", 0x2);
    RecChild* data = Open(101, "d", 0x1);
    const int64_t plots = 1 << WK_PLOT;
    data->allowClose = false;
    // The plot agrees to close, but the data window refuses, so the same question over all kinds
    // gives false.
    EXPECT_TRUE(client->WindowsRequest(0, plots));
    EXPECT_FALSE(client->WindowsRequest(0, -1));
    EXPECT_TRUE(client->WindowsRequest(1, -1)); // new windows have a changed placement
    // The result is false, but the call has an effect: the same type 1 request that was true
    // before is false afterwards.
    EXPECT_FALSE(client->WindowsRequest(4, -1));
    EXPECT_FALSE(client->WindowsRequest(1, -1));
    client->WindowsRequest(2, plots);
    EXPECT_TRUE(plot->StateRequest(STATE_FORCED_QUERY));
    EXPECT_FALSE(data->StateRequest(STATE_FORCED_QUERY));
    // An unknown type is answered with false.
    EXPECT_FALSE(client->WindowsRequest(9, -1));

    // Type 5 also closes what another layer keeps hidden.
    client->SelectLayer(1);
    EXPECT_FALSE(plot->isVisible());
    // The data window still has allowClose false and is closed all the same, so this type does not
    // heed the veto.
    client->WindowsRequest(5, -1);
    EXPECT_TRUE(Ids().empty());
}

// The order of sending is fixed and does not follow the bit values: 0x100 and 0x200 go out before
// 0x4 and 0x8. A change of that order shows up here as a failure.
TEST_F(ClientTest, NotifyWindowsSendsItsBitsInOrder)
{
    client->Sets().EnsureSet(2);
    Open(101);
    Open(5103);  // data input
    Open(15303); // plot
    Open(10303); // curve fit
    Open(20303); // image
    // Only set 1 is marked as changed, though two sets exist, so the plot gets a single notice.
    client->Sets().GetSet(1)->flags |= CSF_Changed;
    g_log.clear();
    client->NotifyWindows(0xFFFFFFFF);
    const std::string dn = std::to_string(UM_DATANOTIFY) + "/";
    const std::vector<std::string> expected = {
        "d101:2",                                   // 0x1: code 2, data views answer it
        "d101:3", "f5103:" + std::to_string(UM_GRIDNOTIFY) + "/4", // 0x100: selection
        "f10303:" + dn + "6",                       // then the fits: names changed
        "v20303:" + dn + "22",                      // 0x200: images
        "f10303:" + dn + "3",                       // 0x4: fits
        "v15303:" + dn + "8",                       // 0x8: plots, for the changed set 1
    };
    // Comparing the whole log also catches extra and repeated messages, not only missing ones.
    EXPECT_EQ(g_log, expected);
}

// Each kind learns of the renumbering by its own code: 17 at the plot's view, 5 at the fit's
// frame, 3 as a grid message and 9 as a data request.
TEST_F(ClientTest, RenumberingReachesEveryKindWithItsRecord)
{
    client->Sets().EnsureSet(5);
    RecChild* plot = Open(15303);
    Open(10303);
    Open(5103);
    Open(101);
    g_log.clear();
    client->Sets().SendRenumbering(2, -1, 3); // three sets inserted at 2
    const std::string dn = std::to_string(UM_DATANOTIFY) + "/";
    EXPECT_EQ(g_log, (std::vector<std::string>{"v15303:" + dn + "17", "f10303:" + dn + "5",
                                               "f5103:" + std::to_string(UM_GRIDNOTIFY) + "/3", "d101:9"}));
    // The cast holds because RecChild builds its view as a RecView in every case.
    const MoveRecord r = static_cast<RecView*>(plot->View())->record;
    EXPECT_EQ(r.from, 2);
    EXPECT_EQ(r.to, -1);
    EXPECT_EQ(r.count, 3);
}

// No window is open here, and the diagram keys select sets: the offset from CM_DIAGRAMKEY_FIRST is
// the set number, so + 3 makes set 3 active. With four sets, + 8 and the zero key leave the active
// set as it is.
TEST_F(ClientTest, ShortcutsSelectSetsOrDiagrams)
{
    client->Sets().EnsureSet(4);
    client->HandleCommand(CM_DIAGRAMKEY_FIRST + 3, 0, nullptr);
    EXPECT_EQ(client->Sets().ActiveSet(), 3);
    client->HandleCommand(CM_SETKEY_NEXT, 0, nullptr);
    EXPECT_EQ(client->Sets().ActiveSet(), 4);
    client->HandleCommand(CM_SETKEY_NEXT, 0, nullptr); // past the last: nothing
    EXPECT_EQ(client->Sets().ActiveSet(), 4);
    client->HandleCommand(CM_DIAGRAMKEY_FIRST + 8, 0, nullptr);
    EXPECT_EQ(client->Sets().ActiveSet(), 4);
    client->HandleCommand(CM_DIAGRAMKEY_ZERO, 0, nullptr);
    EXPECT_EQ(client->Sets().ActiveSet(), 4);
    client->HandleCommand(CM_SETKEY_PREVIOUS, 0, nullptr);
    EXPECT_EQ(client->Sets().ActiveSet(), 3);
}

// Layers.

TEST_F(ClientTest, MenuBarShowsTheLayersInUse)
{
    Open(101, "a", 0x1);
    Open(102, "b", 0x8);
    client->SelectLayer(4);
    std::vector<std::string> texts;
    // The object name separates the layer items from the other menus in the same bar.
    for (QAction* a : main.menuBar()->actions())
        if (a->objectName() == "layerItem")
            texts.push_back(FromQ(a->text()));
    // Layers 2 and 3 hold no window and get no item, while layer 0 is listed last. The marks ">-"
    // and "-<" enclose the current layer, 4.
    EXPECT_EQ(texts, (std::vector<std::string>{"l   &1", "l>-   &4", "-<l   &0: Alle   l"}));
    EXPECT_EQ(FromQ(main.windowTitle()).find(" /4/") != std::string::npos, true);
}

// Leaving a layer must remember its stacking order and its top window, since another layer's
// windows become active in between. Returning to layer 2 has to give c, a, b again with c active.
TEST_F(ClientTest, SwitchingLayersRestoresOrderAndTopWindow)
{
    RecChild* a = Open(101, "a", 0x2);
    RecChild* b = Open(102, "b", 0x2);
    RecChild* c = Open(103, "c", 0x2);
    RecChild* x = Open(104, "x", 0x4);
    client->SelectLayer(2);
    // The user brings a to the top, then c above it: Z order c, a, b.
    client->setActiveSubWindow(a);
    a->raise();
    client->setActiveSubWindow(c);
    c->raise();
    client->SelectLayer(3);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(x->isVisible());
    EXPECT_EQ(client->ActiveChild(), x);
    client->SelectLayer(2);
    EXPECT_EQ(client->ActiveChild(), c);
    // ZOrder lists the topmost window first and also holds hidden ones such as x, hence the filter
    // on visibility.
    std::vector<QWidget*> z = client->ZOrder();
    std::vector<QWidget*> shown;
    for (QWidget* w : z)
        if (w->isVisible())
            shown.push_back(w);
    EXPECT_EQ(shown, (std::vector<QWidget*>{c, a, b}));
}

// The same move command acts differently by current layer. At layer 0 it only adds: 0x1 with layer
// 5 (0x10) gives 0x11. At layer 1 it also takes the window out of that layer: 0x11 plus 0x2 minus
// 0x1 gives 0x12.
TEST_F(ClientTest, MoveClearAndDuplicate)
{
    RecChild* a = Open(101, "a", 0x1);
    // Removing from layer 0 changes nothing.
    client->HandleCommand(CM_LAYERMOVE_FIRST, 0, nullptr);
    EXPECT_EQ(a->LayerMask(), 0x1);
    client->HandleCommand(CM_LAYERMOVE_FIRST + 5, 0, nullptr); // also into layer 5
    EXPECT_EQ(a->LayerMask(), 0x11);

    client->SelectLayer(1);
    client->setActiveSubWindow(a);
    client->HandleCommand(CM_LAYERMOVE_FIRST + 2, 0, nullptr); // to layer 2, out of 1
    EXPECT_EQ(a->LayerMask(), 0x12);
    // No longer in layer 1, the window disappears at once.
    EXPECT_FALSE(a->isVisible());

    // Clearing all at layer 0 empties every mask.
    client->SelectLayer(0);
    RecChild* b = Open(102, "b", 0x1 | 0x10);
    RecChild* c = Open(103, "c", 0x1);
    RecChild* d = Open(104, "d", 0x0);
    // Layer 1 duplicated into layer 2, only windows in no other layer.
    client->SelectLayer(1);
    // c is only in layer 1 and goes from 0x1 to 0x3. b is also in layer 5, so it stays at 0x11.
    EXPECT_TRUE(client->DuplicateOrReduce(2, true));
    EXPECT_EQ(b->LayerMask(), 0x11);
    EXPECT_EQ(c->LayerMask(), 0x3);
    // Without the check box every window of the layer.
    EXPECT_TRUE(client->DuplicateOrReduce(4, false));
    // Layer 4 is bit 0x8: 0x11 becomes 0x19 and 0x3 becomes 0xB. d is not in layer 1 and keeps its
    // empty mask.
    EXPECT_EQ(b->LayerMask(), 0x19);
    EXPECT_EQ(c->LayerMask(), 0xB);
    EXPECT_EQ(d->LayerMask(), 0x0);
    // Reducing layer 1: windows also elsewhere leave it.
    EXPECT_FALSE(client->DuplicateOrReduce(1, false));
    // Naming the current layer as the target means reducing, which works only with the option set.
    // Both windows are in other layers too and lose bit 0x1: 0x19 becomes 0x18, 0xB becomes 0xA.
    EXPECT_TRUE(client->DuplicateOrReduce(1, true));
    EXPECT_EQ(b->LayerMask(), 0x18);
    EXPECT_EQ(c->LayerMask(), 0xA);

    client->SelectLayer(0);
    client->HandleCommand(CM_LAYERCLEARALL, 0, nullptr);
    for (DMDIChild* w : client->Children())
        EXPECT_EQ(w->LayerMask(), 0) << w->WindowId();
}

TEST_F(ClientTest, RefusalsRenameAndNamesInTheMenu)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    client->HandleCommand(CM_LAYERCLEARCURRENT, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text,
              "Aus Ebene 0 können Fenster nicht entfernt werden, Ebene 0 zeigt immer alle Fenster!");

    // Layer 0 cannot be renamed, so the command is greyed there and becomes available once layer 3
    // is selected.
    CommandEnabler rename(CM_LAYERRENAME);
    client->EnableCommand(rename);
    EXPECT_FALSE(rename.enabled);
    client->SelectLayer(3);
    CommandEnabler renameNow(CM_LAYERRENAME);
    client->EnableCommand(renameNow);
    EXPECT_TRUE(renameNow.enabled);
    prompts.QueueValue("&Spektren und noch viel mehr als einunddreißig Zeichen");
    client->HandleCommand(CM_LAYERRENAME, 0, nullptr);
    ASSERT_EQ(prompts.Questions().size(), 1u);
    EXPECT_EQ(prompts.Questions()[0].caption, "Aktive Ebene umbennen:");
    // The entered name is cut to 31 characters, counting the "&".
    EXPECT_EQ(client->LayerName(3), "&Spektren und noch viel mehr al");
    client->SetLayerName(3, "&Spektren");

    CommandEnabler item(CM_LAYERSELECT_FIRST + 3);
    item.text = "&3\tStrg+3";
    client->EnableCommand(item);
    EXPECT_EQ(item.checked, 1);
    // The name goes between the digit and the tab. Its own "&" is dropped, so the digit remains
    // the only access key.
    EXPECT_EQ(item.text, "&3 Spektren\tStrg+3");
    EXPECT_EQ(client->LayerNamesSize(), 2336);

    // Duplicating the active window: the current layer is refused, then 5.
    RecChild* a = Open(101, "a", 0x4);
    client->setActiveSubWindow(a);
    ModalDriver driver;
    // Queues one answer to the layer dialog. Answers must be queued before the command is sent,
    // because the command does not return until its dialogs are closed.
    const auto answer = [&](const char* layer) {
        driver.Then([layer](QWidget* w) {
            EXPECT_EQ(CtrlText(w), "Aktives Fenster in eine andere Ebene duplizieren");
            qobject_cast<QLineEdit*>(FindCtrl(w, IDC_INPUT_EDIT))->setText(layer);
            ModalDriver::ClickCtrl(w, IDOK);
        });
    };
    // Layer 3 is the current one, so the first answer brings the refusal and the dialog asks
    // again. The second adds layer 5: 0x4 | 0x10 is 0x14.
    answer("3");
    answer("5");
    client->HandleCommand(CM_LAYERCOPYWINDOW, 0, nullptr);
    EXPECT_EQ(prompts.Boxes().back().text, "Bitte eine andere als die aktive Ebene auswählen!");
    EXPECT_EQ(a->LayerMask(), 0x14);

    // Duplicate or reduce: the option starts checked; layer 3 into 6 with it
    // takes only windows in no other layer.
    RecChild* b = Open(102, "b", 0x4 | 0x1);
    driver.Then([](QWidget* w) {
        EXPECT_EQ(CtrlText(w), "Aktuelle Ebene duplizieren oder reduzieren");
        auto* option = qobject_cast<QCheckBox*>(FindCtrl(w, IDC_INPUT_OPTION));
        EXPECT_TRUE(option->isChecked());
        EXPECT_EQ(CtrlText(option), "Nur Fenster duplizieren, die in keiner weiteren Ebenen erscheinen");
        qobject_cast<QLineEdit*>(FindCtrl(w, IDC_INPUT_EDIT))->setText("6");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    RecChild* c = Open(103, "c", 0x4);
    client->HandleCommand(CM_LAYERDUPLICATE, 0, nullptr);
    // Only c is in layer 3 alone, and layer 6 adds 0x20: 0x4 becomes 0x24. b is also in layer 1
    // and stays at 0x5.
    EXPECT_EQ(c->LayerMask(), 0x24);
    EXPECT_EQ(b->LayerMask(), 0x5);
    EXPECT_FALSE(driver.TimedOut());

    // Starts at a value that is not the answer, so the check proves that the client wrote it. The
    // layer is reported zero-based: layer 3 gives 2.
    int32_t layer = 7;
    EXPECT_EQ(SendPayloadTo(client, UM_LAYERREQUEST, 0, layer), 1);
    EXPECT_EQ(layer, 2);
}

// Both calls return whether they changed anything: adding at layer 0 or twice gives false, as does
// removing a window that is not in the layer. The window's visibility follows its mask at once.
TEST_F(ClientTest, AddAndRemoveFromCurrentLayer)
{
    RecChild* a = Open(101, "a", 0);
    EXPECT_FALSE(client->AddToCurrentLayer(*a)); // layer 0
    client->SelectLayer(2);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(client->AddToCurrentLayer(*a));
    EXPECT_TRUE(a->isVisible());
    EXPECT_FALSE(client->AddToCurrentLayer(*a));
    EXPECT_TRUE(client->RemoveFromCurrentLayer(*a));
    EXPECT_FALSE(a->isVisible());
    // The removed window was the only one in layer 2, so no hidden window may remain active.
    EXPECT_EQ(client->ActiveChild(), nullptr);
    EXPECT_FALSE(client->RemoveFromCurrentLayer(*a));
}

} // namespace

}  // namespace ORV_UNITY_ID
