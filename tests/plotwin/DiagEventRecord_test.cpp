// The mouse event record of a plot window reaches the client's services as a
// window event, once for each change: the window id its parent answers, the source code
// of document windows and the mouse position relative to the box.
#include "plotwin/PlotWidget.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QTest>

#include <vector>

#include "diagram/Diagram.h"
#include "platform/PWindow.h"
#include "shell/PrivateMessages.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"
#include "ui/ClientServices.h"

namespace ORV_UNITY_ID {

namespace {

// The client's services, recording the window events they hear of.
class RecordingServices : public QObject, public ClientServices {
public:
    explicit RecordingServices(QObject* client) : QObject(client) {}
    void WindowEvent(const std::vector<double>& values) override { blocks.push_back(values); }
    bool Serve(ClientServiceType, ClientServiceRequest&) override { return false; }
    std::vector<std::vector<double>> blocks;
};

class RecordingClient : public QMdiArea, public PWindow {
public:
    RecordingClient() : PWindow(this) {}
    intptr_t HandleMessage(unsigned, uintptr_t, intptr_t) override { return 1000; }
    RecordingServices* services = new RecordingServices(this);
    std::vector<std::vector<double>>& blocks = services->blocks;
};

class RecordingFrame : public QMainWindow, public PWindow {
public:
    RecordingFrame() : PWindow(this)
    {
        client = new RecordingClient;
        setCentralWidget(client);
        SetAppMainWindow(this);
    }
    ~RecordingFrame() override { SetAppMainWindow(nullptr); }
    intptr_t HandleMessage(unsigned, uintptr_t, intptr_t) override { return 0; }
    RecordingClient* client;
};

// The document frame: it answers the window id.
class IdParent : public QWidget, public PWindow {
public:
    IdParent() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        return msg == UM_GETWINDOWID ? 15305 : PWindow::HandleMessage(msg, wParam, lParam);
    }
};

}  // namespace

TEST(DiagEventRecord, ChangedRecordsReachTheClientOnce)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    RecordingFrame main;
    IdParent parent;
    auto* w = new PlotWidget(&parent, "Plot 4");
    auto* d = new Diagram(DT_2D);
    AddPlainAxes(*d, 2);
    w->AddDiagram(d, true, "A", -1);
    parent.resize(600, 420);
    w->resize(600, 420);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent, 30000));
    w->repaint();

    const QPoint inside(w->Page().Mapping().DevX(0.5), w->Page().Mapping().DevY(0.5));
    QTest::mouseMove(w, inside);
    QTest::mouseMove(w, inside);
    QTest::mouseMove(w, inside + QPoint(40, 0));
    const std::vector<std::vector<double>>& blocks = main.client->blocks;
    ASSERT_EQ(blocks.size(), 2u);
    for (const std::vector<double>& b : blocks) {
        ASSERT_EQ(b.size(), 17u);
        EXPECT_EQ(b[0], 5);
        EXPECT_EQ(b[1], 15305);
        EXPECT_EQ(b[2], 17);
        EXPECT_EQ(b[4], 12);
        EXPECT_EQ(static_cast<int>(b[5]) & 0x42, 0x02) << "inside the box";
    }
    // The box starts at 0.15 and is 0.75 wide: 0.5 lies at u = 0.35 / 0.75.
    EXPECT_NEAR(blocks[0][6], 0.35 / 0.75, 0.01);
    EXPECT_GT(blocks[1][6], blocks[0][6]);
}

}  // namespace ORV_UNITY_ID
