// The client's window operations as the programs reach them through the
// client's ports: testing, closing, captions, show states, moving, sizing and
// background colours of windows by id, the data-view operations on a
// stand-in data view, showing sets in a data view, and finding windows of a
// kind by position, focus, Z order, caption or choice.
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include <QApplication>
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
#include "script/ClientWindowRequests.h"
#include "script/CmdPorts.h"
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

    // The client's window operations as a program's run reaches them.
    ClientWindowOps Ops()
    {
        auto* ports = dynamic_cast<CmdClient*>(client->findChild<QObject*>(kCmdClientObjectName));
        EXPECT_NE(ports, nullptr);
        ClientWindowPort* windows = ports ? ports->ScriptPorts().clientWindows : nullptr;
        EXPECT_NE(windows, nullptr);
        return ClientWindowOps(*windows);
    }
    // FIND's search of the n-th window of the kind (flags as FIND writes
    // them: the kind index, 0x200 any diagram kind).
    int32_t Find(int32_t flags, int32_t n, const char* prompt = nullptr)
    {
        ClientWindowSearch search;
        search.kind = flags & 0xFF;
        search.anyKind = (flags & 0x200) != 0;
        search.n = n;
        search.prompt = prompt;
        return Ops().Find(search);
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
    EXPECT_EQ(Ops().Test(15302), 15302);
    EXPECT_EQ(Ops().Test(15399), 0);
    std::string caption;
    EXPECT_TRUE(Ops().Caption(15302, caption));
    EXPECT_EQ(caption, "Plot 1");
    EXPECT_FALSE(Ops().Caption(15399, caption));
    EXPECT_EQ(Ops().SetCaption(15302, "Neuer Titel"), 15302);
    EXPECT_EQ(plot->windowTitle(), "Neuer Titel");
    EXPECT_EQ(Ops().Move(15302, 30, 40), 15302);
    EXPECT_EQ(plot->pos(), QPoint(30, 40));
    EXPECT_EQ(Ops().Resize(15302, 250, 180), 15302);
    EXPECT_EQ(plot->size(), QSize(250, 180));
    // A background colour of a window without diagram goes to its frame.
    EXPECT_EQ(Ops().SetBackground(15302, 0x0000FF), 15302);
    EXPECT_EQ(plot->palette().color(QPalette::Window), QColor(255, 0, 0));
    // Data-view operations on a plot do nothing.
    EXPECT_EQ(Ops().SetDataViewTitle(15302, ""), 0);
    EXPECT_EQ(Ops().Close(15302), 1);
    QApplication::processEvents();
    EXPECT_EQ(client->FindChildById(15302), nullptr);
}

TEST_F(WindowRequests, AToolTipMarksTheWindow)
{
    FixtureChild* plot = w.Open(15302, "Plot 1");
    EXPECT_EQ(Ops().ShowToolTip(15302, "Hinweis", 200), 15302);
    EXPECT_TRUE(plot->State() & CHILD_TOOLTIP);
}

TEST_F(WindowRequests, ShowStatesAndTheLayer)
{
    client->SetCurrentLayer(1);
    FixtureChild* member = w.Open(15302, "Plot 1", 1);
    FixtureChild* other = w.Open(15303, "Plot 2", 2);
    // 13 maximises only a window visible in the current layer.
    EXPECT_EQ(Ops().Show(15303, 13), 0);
    EXPECT_FALSE(other->isMaximized());
    EXPECT_EQ(Ops().Show(15302, 13), 15302);
    EXPECT_TRUE(member->isMaximized());
    EXPECT_EQ(Ops().Show(15302, 1), 15302);
    EXPECT_FALSE(member->isMaximized());
    // 10 hides a window that is not visible in the layer.
    EXPECT_EQ(Ops().Show(15302, 10), 0);
    EXPECT_TRUE(member->isVisible());
    EXPECT_EQ(Ops().Show(15303, 10), 15303);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(Ops().Show(15302, 0), 15302);
    EXPECT_FALSE(member->isVisible());
    for (int32_t s : {4, 7, 21})
        EXPECT_EQ(Ops().Show(15302, s), 0) << s;
}

TEST_F(WindowRequests, ShowSetsInAHiddenDataViewAndReuseIt)
{
    // {-1, 2, 99, 3}: in the background, sets 2 and 3 (99 is skipped).
    const std::vector<int32_t> list = {-1, 2, 99, 3};
    EXPECT_EQ(Ops().ShowSetsInDataView(list), 100);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->shown, (std::set<int32_t>{2, 3}));
    EXPECT_FALSE(client->FindChildById(100)->isVisible());
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ((client->Sets().GetSet(i)->flags & kDataViewMarkFlag) != 0, i == 2 || i == 3) << i;
    // The same sets again: the view is reused.
    EXPECT_EQ(Ops().ShowSetsInDataView(list), 100);
    EXPECT_EQ(made.size(), 1u);
    // Other sets in the foreground: a new, shown view.
    EXPECT_EQ(Ops().ShowSetsInDataView({5}), 101);
    EXPECT_TRUE(client->FindChildById(101)->isVisible());
    // No sets open an empty view.
    EXPECT_EQ(Ops().ShowSetsInDataView({}), 102);
    EXPECT_TRUE(made[2]->shown.empty());
}

TEST_F(WindowRequests, DataViewOperationsReachTheView)
{
    Ops().ShowSetsInDataView({1});
    StandInView* view = made.at(0);
    const std::vector<int32_t> shown = {4, 6};
    for (DataViewSetChange change : {DataViewSetChange::Add, DataViewSetChange::Remove, DataViewSetChange::Show})
        EXPECT_EQ(Ops().ChangeShownSets(100, shown, change), 100);
    EXPECT_EQ(view->calls, (std::vector<int32_t>{1010, 1011, 1012}));
    EXPECT_EQ(view->listed, (std::vector<int32_t>{4, 6, 4, 6, 4, 6}));
    EXPECT_EQ(Ops().SetDataViewTitle(100, "Eigener Titel"), 100);
    std::string title;
    EXPECT_TRUE(Ops().DataViewTitle(100, title));
    EXPECT_EQ(title, "Eigener Titel");
    // The axes: a new text and new limits of axis 0.
    AxisRequest axis;
    axis.axis = 0;
    EXPECT_EQ(Ops().SetAxisText(100, axis, "Zeit"), 1);
    EXPECT_EQ(view->diagram.GetAxis(0)->text, "Zeit");
    axis.flags = ARF_Lower | ARF_Upper;
    AxisValues values;
    values.lower = 2;
    values.upper = 8;
    EXPECT_EQ(Ops().SetAxisRange(100, axis, values), 1);
    axis.axis = 7;
    EXPECT_EQ(Ops().SetAxisText(100, axis, "x"), 0);
    // A data view's background is its paper colour.
    EXPECT_EQ(Ops().SetBackground(100, 0x00FF00), 100);
    EXPECT_EQ(view->Page().Settings().paperColor, 0x00FF00u);
}

TEST_F(WindowRequests, FindWindowsOfAKind)
{
    w.Open(5202, "Editor 0");
    FixtureChild* first = w.Open(15302, "Plot 1");
    FixtureChild* second = w.Open(15303, "Plot 2");
    // Kind 1 (plots), n 0: the first plot with its kind code 2 on top.
    EXPECT_EQ(Find(1, 0), 15302 | 2 << 24);
    EXPECT_EQ(Find(1, 1), 15303 | 2 << 24);
    EXPECT_EQ(Find(1, 1), 0x02003BC7);
    // -999: the top-most plot.
    second->raise();
    client->setActiveSubWindow(second);
    EXPECT_EQ(Find(1, -999), 15303 | 2 << 24);
    first->raise();
    client->setActiveSubWindow(first);
    EXPECT_EQ(Find(1, -999), 15302 | 2 << 24);
    // None found: id 0 with the code after the known kinds.
    EXPECT_EQ(Find(1, 5), 10 << 24);
    // By caption, mode 0: equal ignoring case.
    ClientWindowSearch byTitle;
    byTitle.kind = 1;
    byTitle.byTitle = true;
    byTitle.title = "plot 2";
    EXPECT_EQ(Ops().Find(byTitle), 15303 | 2 << 24);
    // Any of the diagram kinds (0x200) leaves the editor out.
    EXPECT_EQ(Find(0x206, 0), 15302 | 2 << 24);
    // The kind index of a window id.
    EXPECT_EQ(Ops().KindIndexOf(5202), 6);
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
    EXPECT_EQ(Find(1, -5, "Welcher Plot?"), 15303 | 2 << 24);
    EXPECT_EQ(caption, "Welcher Plot?");
    EXPECT_FALSE(driver.TimedOut());
}

}  // namespace ORV_UNITY_ID
