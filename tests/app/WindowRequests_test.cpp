// The client's window requests as the command language sends them (records
// of the window service): testing, closing, captions, show states, moving,
// sizing and background colours of windows by id, the data-view codes on a
// stand-in data view, showing sets in a data view, and finding windows of a
// kind by position, focus, Z order, caption or choice.
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <set>
#include <string>
#include <vector>

#include "data/QuelmoData.h"
#include "diagram/Axis.h"
#include "plot/DataWindow.h"
#include "plot/DiagPrnWin.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagPrnWidget.h"
#include "plotwin/PlotWidget.h"
#include "script/CmdWindowRequests.h"
#include "script/win/CmdEdit.h"
#include "script/win/CmdFrame.h"
#include "shell/DataViewPort.h"
#include "shell/PrivateMessages.h"
#include "shell/WindowFactory.h"
#include "ClientFixture.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/NullWindowPorts.h"
#include "support/ScriptedPrompts.h"
#include "ui/IdxListBox.h"
#include "ui/SelectionDialogs.h"

namespace ORV_UNITY_ID {

namespace {

// A data view as far as the window requests reach it: a printable diagram
// window with one 2D diagram that shows the sets flagged when it was made.
class StandInView : public DiagPrnWidget, public null_port::NullDataViewPort {
public:
    StandInView(Quelmo& client, uint32_t mask) : DiagPrnWidget(nullptr, "Datenansicht ")
    {
        AddPlainAxes(diagram, 2);
        for (uint32_t i = 0; i < client.Sets().SetCount(); ++i)
            if (client.Sets().GetSet(i)->flags & mask)
                shown.insert(int32_t(i));
        sets = &client.Sets();
    }
    void SetShownSets(const int32_t* list, int32_t count, int32_t code) override
    {
        calls.push_back(code);
        for (int32_t i = 0; i < count; ++i)
            listed.push_back(list[i]);
    }
    std::string Title() const override { return title.empty() ? "Datenansicht 1" : title; }
    void SetTitle(const std::string& text) override { title = text; }
    bool ShowsFlaggedSets(uint32_t bits) const override
    {
        std::set<int32_t> flagged;
        for (uint32_t i = 0; i < sets->SetCount(); ++i)
            if (sets->GetSet(i)->flags & bits)
                flagged.insert(int32_t(i));
        return flagged == shown;
    }

    std::set<int32_t> shown;
    std::vector<int32_t> calls, listed;
    std::string title;
    DataSetStore* sets;
};

class ViewChild : public DMDIChild {
public:
    ViewChild(QWidget* client, int32_t id, QWidget* view) : DMDIChild(client, "Datenansicht ", id, view) {}
};

struct WindowRequests : testing::Test {
    WindowRequests()
    {
        SetAppMainWindow(&w.main);
        client->Sets().InsertSets(0, 10);
        TheWindowFactory().Register(WK_DATAVIEW, [this](QWidget* c, const WindowOpenRequest& request) {
            auto* view = new StandInView(*w.client, request.setMask);
            auto* child = new ViewChild(c, nextView++, view);
            child->resize(300, 200);
            if (!request.hidden)
                child->show();
            made.push_back(view);
            return child;
        });
    }
    ~WindowRequests() override
    {
        TheWindowFactory().Register(WK_DATAVIEW, {});
        SetAppMainWindow(nullptr);
    }

    WindowRequest Send(int32_t code, int64_t arg, int64_t v1 = 0, int64_t v2 = 0, CmdRef p1 = {},
                       CmdRef p2 = {})
    {
        WindowRequest r;
        r.code = CMD_CLIENT_DATAVIEW;
        r.status = code;
        r.argA.value = arg;
        r.argB.value = v1;
        r.argB.ref = p1;
        r.argC.value = v2;
        r.argC.ref = p2;
        EXPECT_EQ(SendPayloadTo(client, UM_CLIENTREQUEST, kCmdPanelRequest, r),
                  kMessageHandled);
        return r;
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ClientWindow w;
    Quelmo* client = w.client;
    int32_t nextView = 100;
    std::vector<StandInView*> made;
};

}  // namespace

TEST_F(WindowRequests, WindowsByIdAnswerTheirOperations)
{
    FixtureChild* plot = w.Open(15302, "Plot 1");
    EXPECT_EQ(Send(1000, 15302).status, 15302);
    EXPECT_EQ(Send(1000, 15399).status, 0);
    WindowRequest caption = Send(1002, 15302);
    EXPECT_EQ(caption.status, 15302);
    EXPECT_EQ(caption.text, "Plot 1");
    EXPECT_FALSE(caption.argA.HasRef());
    EXPECT_EQ(Send(1003, 15302, 0, 0, "Neuer Titel").status, 15302);
    EXPECT_EQ(plot->windowTitle(), "Neuer Titel");
    EXPECT_EQ(Send(1006, 15302, 30, 40).status, 15302);
    EXPECT_EQ(plot->pos(), QPoint(30, 40));
    EXPECT_EQ(Send(1007, 15302, 250, 180).status, 15302);
    EXPECT_EQ(plot->size(), QSize(250, 180));
    // A background colour of a window without diagram goes to its frame.
    EXPECT_EQ(Send(1008, 15302, 0x0000FF).status, 15302);
    EXPECT_EQ(plot->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Unknown codes, and data-view codes on a plot, do nothing.
    EXPECT_EQ(Send(1009, 15302).status, 0);
    EXPECT_EQ(Send(1015, 15302, 0, 0, "").status, 0);
    EXPECT_EQ(Send(1001, 15302).status, 1);
    QApplication::processEvents();
    EXPECT_EQ(client->FindChildById(15302), nullptr);
}

TEST_F(WindowRequests, TooltipAndPasteIntoTheCommandWindow)
{
    FixtureChild* plot = w.Open(15302, "Plot 1");
    EXPECT_EQ(Send(1004, 15302, 0, 200, "Hinweis").status, 15302);
    EXPECT_TRUE(plot->State() & CHILD_TOOLTIP);
    // 1029 pastes the clipboard's text into the command line; other windows
    // do nothing.
    CmdFrame* cmd = CmdFrame::Create(client, CmdFrame::kTitle);
    ASSERT_NE(cmd, nullptr);
    ASSERT_EQ(cmd->WindowId(), 5099);
    QGuiApplication::clipboard()->setText("eingefügt");
    Send(1029, 5099);
    EXPECT_NE(cmd->Edit()->toPlainText().indexOf("eingefügt"), -1);
    EXPECT_EQ(Send(1029, 15302).status, 0);
}

TEST_F(WindowRequests, ShowStatesAndTheLayer)
{
    client->SetCurrentLayer(1);
    FixtureChild* member = w.Open(15302, "Plot 1", 1);
    FixtureChild* other = w.Open(15303, "Plot 2", 2);
    // 13 maximises only a window visible in the current layer.
    EXPECT_EQ(Send(1005, 15303, 13).status, 0);
    EXPECT_FALSE(other->isMaximized());
    EXPECT_EQ(Send(1005, 15302, 13).status, 15302);
    EXPECT_TRUE(member->isMaximized());
    EXPECT_EQ(Send(1005, 15302, 1).status, 15302);
    EXPECT_FALSE(member->isMaximized());
    // 10 hides a window that is not visible in the layer.
    EXPECT_EQ(Send(1005, 15302, 10).status, 0);
    EXPECT_TRUE(member->isVisible());
    EXPECT_EQ(Send(1005, 15303, 10).status, 15303);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(Send(1005, 15302, 0).status, 15302);
    EXPECT_FALSE(member->isVisible());
    for (int32_t s : {4, 7, 21})
        EXPECT_EQ(Send(1005, 15302, s).status, 0) << s;
}

TEST_F(WindowRequests, ShowSetsInAHiddenDataViewAndReuseIt)
{
    // {-1, 2, 99, 3}: in the background, sets 2 and 3 (99 is skipped).
    int32_t list[] = {-1, 2, 99, 3};
    const WindowRequest first = Send(17, 0, 4, 0, CmdRef{}, list);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(first.status, 100);
    EXPECT_EQ(made[0]->shown, (std::set<int32_t>{2, 3}));
    EXPECT_FALSE(client->FindChildById(100)->isVisible());
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ((client->Sets().GetSet(i)->flags & kDataViewMarkFlag) != 0, i == 2 || i == 3) << i;
    // The same sets again: the view is reused.
    EXPECT_EQ(Send(17, 0, 4, 0, CmdRef{}, list).status, 100);
    EXPECT_EQ(made.size(), 1u);
    // Other sets in the foreground: a new, shown view.
    int32_t others[] = {5};
    EXPECT_EQ(Send(17, 0, 1, 0, CmdRef{}, others).status, 101);
    EXPECT_TRUE(client->FindChildById(101)->isVisible());
    // Count 0 opens an empty view.
    EXPECT_EQ(Send(17, 0, 0).status, 102);
    EXPECT_TRUE(made[2]->shown.empty());
}

TEST_F(WindowRequests, DataViewCodesReachTheView)
{
    int32_t list[] = {1};
    Send(17, 0, 1, 0, CmdRef{}, list);
    StandInView* view = made.at(0);
    int32_t shown[] = {4, 6};
    for (int32_t code : {1010, 1011, 1012})
        EXPECT_EQ(Send(code, 100, 2, 0, CmdRef{}, shown).status, 100);
    EXPECT_EQ(view->calls, (std::vector<int32_t>{1010, 1011, 1012}));
    EXPECT_EQ(view->listed, (std::vector<int32_t>{4, 6, 4, 6, 4, 6}));
    EXPECT_EQ(Send(1015, 100, 0, 0, "Eigener Titel").status, 100);
    std::string title;
    const WindowRequest got = Send(1014, 100, 0, 0, &title);
    EXPECT_EQ(got.text, "Eigener Titel");
    EXPECT_EQ(title, "Eigener Titel");
    // The axis service: a new text and new limits of axis 0.
    AxisRequest axis;
    axis.axis = 0;
    EXPECT_EQ(Send(1045, 100, 0, 0, &axis, "Zeit").status, 1);
    EXPECT_EQ(view->diagram.GetAxis(0)->text, "Zeit");
    axis.flags = ARF_Lower | ARF_Upper;
    AxisValues values;
    values.lower = 2;
    values.upper = 8;
    EXPECT_EQ(Send(1044, 100, 0, 0, &axis, &values).status, 1);
    axis.axis = 7;
    EXPECT_EQ(Send(1045, 100, 0, 0, &axis, "x").status, 0);
    // A data view's background is its paper colour.
    EXPECT_EQ(Send(1008, 100, 0x00FF00).status, 100);
    EXPECT_EQ(view->Page().Settings().paperColor, 0x00FF00u);
}

TEST_F(WindowRequests, FindWindowsOfAKind)
{
    w.Open(5202, "Editor 0");
    FixtureChild* first = w.Open(15302, "Plot 1");
    FixtureChild* second = w.Open(15303, "Plot 2");
    // Flags 1 (plots), value 0: the first plot with its kind code 2 on top.
    EXPECT_EQ(Send(18, 1, 0).status, 15302 | 2 << 24);
    EXPECT_EQ(Send(18, 1, 1).status, 15303 | 2 << 24);
    EXPECT_EQ(Send(18, 1, 1).status, 0x02003BC7);
    // -999: the top-most plot.
    second->raise();
    client->setActiveSubWindow(second);
    EXPECT_EQ(Send(18, 1, -999).status, 15303 | 2 << 24);
    first->raise();
    client->setActiveSubWindow(first);
    EXPECT_EQ(Send(18, 1, -999).status, 15302 | 2 << 24);
    // None found: id 0 with the code after the known kinds.
    EXPECT_EQ(Send(18, 1, 5).status, 10 << 24);
    // By caption (bit 0x100), mode 0: equal ignoring case.
    EXPECT_EQ(Send(18, 0x101, 0, 0, "plot 2").status, 15303 | 2 << 24);
    // Any of the diagram kinds (0x200) leaves the editor out.
    EXPECT_EQ(Send(18, 0x206, 0).status, 15302 | 2 << 24);
    // Flags -1: the request index of a window id's kind.
    EXPECT_EQ(Send(18, -1, 5202).status, 6);
    EXPECT_EQ(Send(18, 0x0A, 0).status, 0);
    // Another negative number: the choice dialog 17009 with the caption.
    ModalDriver driver;
    std::string caption;
    driver.Then([&](QWidget* modal) {
        caption = modal->windowTitle().toStdString();
        auto* dialog = dynamic_cast<ChildSelDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->List()->SelectKey(15303);
        ModalDriver::ClickCtrl(modal, IDOK);
    });
    EXPECT_EQ(Send(18, 1, -5, 0, CmdRef{}, "Welcher Plot?").status, 15303 | 2 << 24);
    EXPECT_EQ(caption, "Welcher Plot?");
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
