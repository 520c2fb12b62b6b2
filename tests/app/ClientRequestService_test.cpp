// The client's request service as its windows reach it by message: a new
// plot window answers its id, which the window lookup finds again; window
// lists count their rows; the section dialog requests are answered; and a
// set matches a criterion only by a flag it has.
#include "app/ClientRequestService.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <set>

#include "app/ClientEvents.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "data/CurveLayout.h"
#include "data/QuelmoData.h"
#include "diagram/Diagram.h"
#include "plot/PlotWindow.h"
#include "platform/PWindow.h"
#include "script/CmdPorts.h"
#include "script/FitPort.h"
#include "script/WindowRegistry.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"
#include "support/ScriptedPrompts.h"
#include "ui/IdxListBox.h"

namespace ORV_UNITY_ID {

namespace {

// A view that takes the sets offered to it by the rule it is given.
class TakerView : public QLabel, public PWindow {
public:
    explicit TakerView(std::set<intptr_t> takes, bool all) : QLabel("Ansicht"), PWindow(this), takes_(std::move(takes)), all_(all) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg != UM_DATANOTIFY || wParam != 15)
            return 0;
        offered.push_back(lParam);
        return all_ || takes_.count(lParam) ? 1 : 0;
    }
    std::vector<intptr_t> offered;

private:
    std::set<intptr_t> takes_;
    bool all_;
};

class ClientService : public testing::Test {
protected:
    ClientService()
    {
        app.InitMainWindow();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Client().Sets().EnsureSet(i));
    }
    Quelmo& Client() { return *app.Client(); }
    // The request as windows make it, through the client's services.
    intptr_t Send(ClientServiceType type, ClientServiceRequest& r)
    {
        ClientServices* services = ClientServicesOf(&Client());
        EXPECT_NE(services, nullptr);
        return services && services->Serve(type, r) ? kMessageHandled : 0;
    }
    int Windows(WindowKind kind)
    {
        int n = 0;
        for (DMDIChild* child : Client().Children())
            n += child->Kind() == kind ? 1 : 0;
        return n;
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
};

}  // namespace

TEST_F(ClientService, ANewPlotWindowAnswersItsIdAndIsFoundAndListedByIt)
{
    ClientServiceRequest made;
    made.title = "Messplot";
    ASSERT_EQ(Send(ClientServiceType::NewPlotWindow, made), kMessageHandled);
    ASSERT_NE(made.windowId, 0);
    DMDIChild* plot = Client().FindChildById(made.windowId);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Kind(), WK_PLOT);

    struct FindCase {
        int32_t id;
        int32_t found;
    };
    for (const FindCase& c : {FindCase{made.windowId, made.windowId}, FindCase{0, made.windowId}, FindCase{99999, 0}}) {
        ClientServiceRequest find;
        find.a0 = c.id;
        find.windowId = -7;
        EXPECT_EQ(Send(ClientServiceType::FindWindow, find), kMessageHandled);
        EXPECT_EQ(find.windowId, c.found) << c.id;
    }

    IdxListBox list(nullptr, 1, -1, 0);
    ClientServiceRequest listed;
    listed.list = &list;
    listed.kindMask = 1 << WK_PLOT;
    EXPECT_EQ(Send(ClientServiceType::ListWindows, listed), kMessageHandled);
    EXPECT_EQ(listed.a4, 1);
    EXPECT_EQ(list.KeyAt(0), made.windowId);
    // The window left out is not listed.
    IdxListBox without(nullptr, 2, -1, 0);
    listed.list = &without;
    listed.skipId = made.windowId;
    Send(ClientServiceType::ListWindows, listed);
    EXPECT_EQ(listed.a4, 0);
}

TEST_F(ClientService, APlotChooserListsThePlotsDiagramsWithTheCurrentOneSelected)
{
    ClientServiceRequest made;
    ASSERT_EQ(Send(ClientServiceType::NewPlotWindow, made), kMessageHandled);
    DMDIChild* plot = Client().FindChildById(made.windowId);
    ASSERT_NE(plot, nullptr);
    auto* view = dynamic_cast<PlotWindow*>(plot->View());
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->diagrams.Count(), 0);
    for (const char* title : {"Spektrum", "Rest"}) {
        auto d = std::make_unique<Diagram>(DT_2D);
        d->s.title = title;
        view->AddDiagram(d.release(), true, nullptr, -1);
    }
    ASSERT_TRUE(view->SelectDiagram(1, false));

    // The chooser's list, as the plot dialogs ask for it and as a request.
    IdxListBox chooser(nullptr, 1, -1, 0);
    SelectionClient& client = Client();
    EXPECT_EQ(client.ListDiagrams(chooser, made.windowId), 2);
    ASSERT_EQ(chooser.count(), 2);
    EXPECT_EQ(chooser.item(0)->text().toStdString(), "Diagramm 1 (Spektrum)");
    EXPECT_EQ(chooser.item(1)->text().toStdString(), "Diagramm 2 (Rest)");
    EXPECT_EQ(chooser.GetSelKey(), 2);

    IdxListBox list(nullptr, 2, -1, 0);
    ClientServiceRequest listed;
    listed.list = &list;
    listed.a0 = made.windowId;
    EXPECT_EQ(Send(ClientServiceType::ListDiagrams, listed), kMessageHandled);
    EXPECT_EQ(listed.a4, 2);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.GetSelKey(), 2);

    // No plot of that id, or none named: nothing listed.
    for (int32_t id : {0, 99999}) {
        IdxListBox none(nullptr, 3, -1, 0);
        EXPECT_EQ(client.ListDiagrams(none, id), 0) << id;
        EXPECT_EQ(none.count(), 0) << id;
    }
}

TEST_F(ClientService, ASetMatchesACriterionOnlyByAFlagItHas)
{
    Client().Sets().GetSet(1)->flags |= 0x2;
    struct MatchCase {
        int32_t set;
        int32_t criterion;
        int32_t answer;
    };
    for (const MatchCase& c : {MatchCase{1, 0x2, 1}, MatchCase{1, 0x6, 1}, MatchCase{1, 0x4, 0},
                               MatchCase{0, 0x2, 0}, MatchCase{7, 0x2, 0}, MatchCase{-1, 0x2, 0}}) {
        ClientServiceRequest r;
        r.a0 = c.set;
        r.criterion = c.criterion;
        r.a4 = -5;
        EXPECT_EQ(Send(ClientServiceType::SetMatches, r), kMessageHandled);
        EXPECT_EQ(r.a4, c.answer) << c.set << " " << c.criterion;
    }
}

TEST_F(ClientService, TheOtherTypesAreAnsweredAndAMissingRecordIsRefused)
{
    ClientServiceRequest r;
    r.a0 = 1;
    EXPECT_EQ(Send(ClientServiceType::ShowSetInDataView, r), kMessageHandled);
    EXPECT_EQ(Windows(WK_DATAVIEW), 1);
    EXPECT_EQ(Send(ClientServiceType::SectionDialog, r), kMessageHandled);
    EXPECT_EQ(Send(ClientServiceType::SectionDialogWithLimits, r), kMessageHandled);
    // Without a list nothing is listed; no record travels by message.
    EXPECT_EQ(Send(ClientServiceType::ListDiagrams, r), kMessageHandled);
    EXPECT_EQ(r.a4, 0);
    ClientServiceRequest byMessage;
    for (ClientServiceType type : {ClientServiceType::NewPlotWindow, ClientServiceType::SetMatches})
        EXPECT_EQ(Client().HandleMessage(UM_CLIENTREQUEST, static_cast<uintptr_t>(type),
                                         reinterpret_cast<intptr_t>(&byMessage)), 0);
    EXPECT_EQ(Windows(WK_PLOT), 0);
    EXPECT_EQ(Client().HandleMessage(UM_CLIENTREQUEST, 14, 0), 0);
}

TEST_F(ClientService, ProgramsFindSetsByNameAndChangeTheirCurveLayout)
{
    DataSetStore& sets = Client().Sets();
    ClientEvents* events = ClientEvents::Of(&Client());
    ASSERT_NE(events, nullptr);
    ClientPort& port = *events;
    ASSERT_TRUE(sets.SetSetName(1, "Messung 1"));
    ASSERT_TRUE(sets.SetSetName(2, "Referenz"));
    struct FindCase {
        const char* name;
        int32_t mode;
        int32_t found;
    };
    for (const FindCase& c : {FindCase{"mess", 2, 1}, FindCase{"mess", 3, -1}, FindCase{"Mess", 3, 1},
                              FindCase{"ung 1", 4, 1}, FindCase{"FERE", 6, 2}, FindCase{"FERE", 7, -1},
                              FindCase{"referenz", 0, 2}}) {
        EXPECT_EQ(port.FindSet(c.name, c.mode, false), c.found) << c.name << " " << c.mode;
    }

    std::vector<int32_t> symbol = {0, 0, 5, -1};
    EXPECT_EQ(port.ChangeSetLayout(2, SetLayoutCode::Symbol, symbol, false), 1);
    EXPECT_EQ(sets.GetSet(2)->symbol, 8);

    // The layout goes to another set; a set that is not there answers 0.
    EXPECT_EQ(port.CopySetLayout(0, 2), 1);
    EXPECT_EQ(sets.GetSet(0)->symbol, 8);
    EXPECT_EQ(port.ChangeSetLayout(9, SetLayoutCode::Symbol, symbol, false), 0);
    EXPECT_EQ(port.CopySetLayout(9, 2), 0);

    // The fourth area colour made none, then the colours read back.
    std::vector<int32_t> none = {0, 0, -1, -2, -2, -1, -2};
    port.ChangeSetLayout(2, SetLayoutCode::Colors, none, false);
    std::vector<int32_t> colors(7, 0);
    port.ChangeSetLayout(2, SetLayoutCode::Colors, colors, true);
    EXPECT_EQ(colors[5], -1);
    EXPECT_EQ(colors[2], sets.GetSet(2)->colors.colorNumber);

    Client().Loader().SetFile().SetName("/tmp/messreihe.xdf", 0);
    EXPECT_EQ(port.DataFileName(false), "/tmp/messreihe.xdf");
}

// The language's style built-ins on data sets, as a program runs them: the
// values travel as the language's own lists and reach the set's layout.
TEST_F(ClientService, ProgramsChangeTheCurveLayoutOfASet)
{
    CmdFrame* frame = CmdFrame::OpenOrCreate(&Client(), Client().ScriptSets());
    ASSERT_NE(frame, nullptr);
    const auto run = [&](const char* program) {
        frame->Edit()->clear();
        frame->Run(program, false, true);
        const std::string text = frame->Edit()->toPlainText().toStdString();
        EXPECT_EQ(text.find("fehler"), std::string::npos) << program << "\n" << text;
    };
    CurveLayout& layout = *Client().Sets().GetSet(1);
    run("HANDLE QA = DS(1)\nHANDLE QB = DS(2)\nHANDLE QC = DS(3)");
    run("QB.SETSYMBOL(5, 150)");
    EXPECT_EQ(layout.symbol, 8);
    EXPECT_EQ(layout.symbolSize, 150);
    run("QB.SETCURVESTYLE(7, -1, 250)");
    EXPECT_EQ(layout.line.pattern, 7);
    EXPECT_EQ(layout.line.density, GetDefaultLineStyle().density);
    EXPECT_EQ(layout.line.penWidth, 250);
    run("QB.SETCOLORCODING(3, 2)");
    EXPECT_EQ(layout.colors.scaleUse, 3);
    EXPECT_EQ(layout.colors.colorSource, 2);
    run("QB.SETCURVECOLOR(4, -2, -2, -2, -1)");
    EXPECT_EQ(layout.colors.colorNumber, 4);
    EXPECT_EQ(layout.colors.meshColor, kNoColor);
    // Only the values given change: flags, the three positions, width and
    // length.
    run("QB.SETCOLORREF(3, , 0.5, , 40)");
    EXPECT_EQ(layout.colorRef.flags, 3);
    EXPECT_EQ(layout.colorRef.x, GetDefaultColorRef().x);
    EXPECT_EQ(layout.colorRef.y, 0.5);
    EXPECT_EQ(layout.colorRef.z, GetDefaultColorRef().z);
    EXPECT_EQ(layout.colorRef.width, 40);
    EXPECT_EQ(layout.colorRef.length, GetDefaultColorRef().length);
    // The colours read from one set and given to another, then the whole
    // layout copied.
    run("QC.SETCURVECOLOR(QB)");
    EXPECT_EQ(Client().Sets().GetSet(2)->colors.colorNumber, 4);
    run("QA.SETSTYLES(QB)");
    EXPECT_EQ(Client().Sets().GetSet(0)->symbol, 8);
    EXPECT_EQ(Client().Sets().GetSet(0)->colorRef.width, 40);
    // A set found by its title.
    ASSERT_TRUE(Client().Sets().SetSetName(2, "Referenz"));
    run("HANDLE QF = FIND(0, \"refer\", 2)\nQF.SETSYMBOL(5, 222)");
    EXPECT_EQ(Client().Sets().GetSet(2)->symbolSize, 222);
}

TEST_F(ClientService, FitRequestsReachFitWindowsOnly)
{
    // The client's opener, as the command window finds it: FIT(3) names
    // window 3 without making one; FIT() makes one.
    auto* scriptClient = dynamic_cast<CmdClient*>(Client().findChild<QObject*>(kCmdClientObjectName));
    ASSERT_NE(scriptClient, nullptr);
    const CmdPorts ports = scriptClient->ScriptPorts();
    ASSERT_NE(ports.opener, nullptr);
    ASSERT_NE(ports.windows, nullptr);
    FitOpenForm named;
    named.source = FitOpenForm::Source::Number;
    named.number = 3;
    EXPECT_EQ(ports.opener->OpenFitWindow(named), 10305);
    EXPECT_EQ(ports.opener->OpenFitWindow(FitOpenForm{}), 10303);
    // The new window's port has no model yet; an id of no fit window has no port.
    ASSERT_NE(ports.windows->Fit(10303).port, nullptr);
    EXPECT_EQ(ports.windows->Fit(10303).port->ParamCount(), 0);
    EXPECT_EQ(ports.windows->Fit(10305).port, nullptr);
}

TEST_F(ClientService, AWindowIsOfferedEverySetAndTheSetsItTakesAloneAreMarked)
{
    struct OfferCase {
        const char* what;
        bool all;
        std::set<intptr_t> takes;
        std::vector<bool> marked;
    };
    const OfferCase cases[] = {
        {"every set taken", true, {}, {true, true, true}},
        {"the middle set taken", false, {1}, {false, true, false}},
        {"none taken", false, {}, {false, false, false}},
    };
    int32_t id = 15900;
    for (const OfferCase& c : cases) {
        for (uint32_t n = 0; n < 3; ++n)
            Client().Sets().GetSet(n)->flags |= 0x2;
        auto* view = new TakerView(c.takes, c.all);
        auto* window = new DMDIChild(&Client(), "Nehmer", ++id, view);
        window->show();
        EXPECT_EQ(Client().HandleMessage(UM_SETREQUEST, kOfferSetsRequest, id), kMessageHandled) << c.what;
        EXPECT_EQ(view->offered, (std::vector<intptr_t>{0, 1, 2})) << c.what;
        for (uint32_t n = 0; n < 3; ++n)
            EXPECT_EQ((Client().Sets().GetSet(n)->flags & 0x2) != 0, c.marked[n]) << c.what << " " << n;
        delete window;
    }
    // A window that is not there is refused.
    EXPECT_EQ(Client().HandleMessage(UM_SETREQUEST, kOfferSetsRequest, 12345), 0);
}

}  // namespace ORV_UNITY_ID
