// The messaging services against a stand-in frame with an MDI client: sends
// and posts to either, the busy text that outlives its sender's buffer, and
// parameter blocks reported to the client's services only when they
// changed.
#include "ui/WindowServices.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <cstring>

#include "data/ParamBlock.h"
#include "platform/Commands.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "ui/ClientServices.h"

namespace ORV_UNITY_ID {

namespace {

// The text is kept as a copy next to the raw lParam, because the pointer behind lParam need not
// stay valid once the message has been handled.
struct Received {
    unsigned msg;
    uintptr_t w;
    std::string text;
    intptr_t l;
};

// The client's services, recording the window events they hear of.
class Services : public QObject, public ClientServices {
public:
    // As a child object of the client it is deleted together with it.
    explicit Services(QObject* client) : QObject(client) {}
    void WindowEvent(const std::vector<double>& values) override { blocks.push_back(values); }
    bool Serve(ClientServiceType, ClientServiceRequest&) override { return false; }
    std::vector<std::vector<double>> blocks;
};

class Client : public QMdiArea, public PWindow {
public:
    Client() : PWindow(this) {}
    // The result differs from the frame's 7, so a test can tell from it which window answered.
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        got.push_back({msg, wParam, "", lParam});
        return 1000;
    }
    std::vector<Received> got;
    Services* services = new Services(this);
    // Refers into services and must stay declared after it, since members are initialised in the
    // order of their declaration.
    std::vector<std::vector<double>>& blocks = services->blocks;
};

// The constructor registers the frame as the application's main window and the destructor
// withdraws it; otherwise the next test would find a dangling pointer. setCentralWidget hands the
// client over to the frame, which deletes it.
class Frame : public QMainWindow, public PWindow {
public:
    Frame() : PWindow(this)
    {
        client = new Client;
        setCentralWidget(client);
        SetAppMainWindow(this);
    }
    ~Frame() override { SetAppMainWindow(nullptr); }
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        const char* text = MessageText(lParam);
        // A null text is recorded as "<null>", which keeps it apart from an empty one.
        got.push_back({msg, wParam, text ? text : "<null>", lParam});
        return 7;
    }
    Client* client;
    std::vector<Received> got;
};

}  // namespace

TEST(WindowServices, SendAndPostToTheFrameOrItsClient)
{
    Frame frame;
    EXPECT_EQ(SendToMainWindow(nullptr, 2000, 1, 0, 0), 7);
    EXPECT_EQ(frame.got.size(), 1u);
    EXPECT_EQ(SendToMainWindow(nullptr, 2001, 2, 0, STM_CLIENT), 1000);
    EXPECT_EQ(frame.client->got.size(), 1u);
    // A post returns 1 at once, not the handler's 1000, because the handler has not run yet.
    EXPECT_EQ(SendToMainWindow(nullptr, 2002, 3, 0, STM_POST | STM_CLIENT), 1);
    EXPECT_EQ(frame.client->got.size(), 1u);  // not yet: posted
    QApplication::processEvents();
    ASSERT_EQ(frame.client->got.size(), 2u);
    EXPECT_EQ(frame.client->got[1].msg, 2002u);
    EXPECT_EQ(frame.client->got[1].w, 3u);
    EXPECT_EQ(frame.got.size(), 1u);
}

TEST(WindowServices, WithoutMainWindowNothingIsSent)
{
    SetAppMainWindow(nullptr);
    EXPECT_EQ(SendToMainWindow(nullptr, 2000, 0, 0, 0), 0);
    // Without a main window a post gives 0, against the 1 of an accepted one. The busy text call
    // after it has no result to check; it just has to return.
    EXPECT_EQ(SendToMainWindow(nullptr, 2000, 0, 0, STM_POST | STM_CLIENT), 0);
    PostBusyText(nullptr, "nichts");
}

TEST(WindowServices, BusyTextOutlivesTheSendersBuffer)
{
    Frame frame;
    char* text = new char[32];
    std::strcpy(text, "Bilder werden geladen");
    PostBusyText(nullptr, text);
    // The buffer is overwritten and freed before the event loop runs, so the text can arrive
    // intact only if PostBusyText has copied it.
    std::memset(text, 'x', 31);
    delete[] text;
    // A null text is posted as well and arrives, after the first message, with lParam 0.
    PostBusyText(nullptr, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(frame.got.size(), 2u);
    EXPECT_EQ(frame.got[0].msg, 1124u);
    EXPECT_EQ(frame.got[0].w, 2u);
    EXPECT_EQ(frame.got[0].text, "Bilder werden geladen");
    EXPECT_EQ(frame.got[1].l, 0);
}

TEST(WindowServices, ASentBusyTextShowsBeforeTheEventLoopRuns)
{
    Frame frame;
    std::string text = "Projekt wird geladen";
    SendBusyText(nullptr, text.c_str());
    ASSERT_EQ(frame.got.size(), 1u);
    EXPECT_EQ(frame.got[0].msg, 1124u);
    EXPECT_EQ(frame.got[0].w, 2u);
    EXPECT_EQ(frame.got[0].text, "Projekt wird geladen");
    SendBusyText(nullptr, nullptr);
    ASSERT_EQ(frame.got.size(), 2u);
    EXPECT_EQ(frame.got[1].l, 0);
    QApplication::processEvents();
    // The messages were handled during the sends, so running the event loop must not deliver them
    // again.
    EXPECT_EQ(frame.got.size(), 2u);
}

TEST(WindowServices, MenusAreLoadedOnce)
{
    int loads = 0;
    SetMenuResourceBuilder([&loads](int id, QWidget* parent) {
        ++loads;
        auto* m = new QMenu(parent);
        m->setTitle(QString::number(id));
        return m;
    });
    QMenu* held = nullptr;
    // The loaded menu is stored in held, which has to start as null: the second call finds it set
    // and returns the same menu without running the builder.
    QMenu* first = LoadMenuOnce(held, 1116);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadMenuOnce(held, 1116), first);
    EXPECT_EQ(loads, 1);
    DestroyHeldMenu(held);
    EXPECT_EQ(held, nullptr);
    // held is already null here, so destroying twice must be harmless.
    DestroyHeldMenu(held);
    // The builder captures loads by reference and has to be removed before that local variable
    // ends.
    SetMenuResourceBuilder(nullptr);
}

TEST(WindowServices, ParamBlockChangeIsReportedOnlyWhenItChanged)
{
    Frame frame;
    ParamBlock block({3, 1.5, 1, 9});  // n 3, m 1
    ParamBlock copy;
    // copy starts out without the block's elements, so the first call sees a difference. It
    // reports the block and brings copy up to date as the reference for the next call.
    EXPECT_TRUE(SendParamBlockChange(nullptr, &block, copy, false));
    ASSERT_EQ(frame.client->blocks.size(), 1u);
    EXPECT_EQ(frame.client->blocks[0], (std::vector<double>{3, 1.5, 1, 9}));
    EXPECT_EQ(copy.Elements(), block.Elements());
    // Unchanged: nothing, unless forced.
    EXPECT_FALSE(SendParamBlockChange(nullptr, &block, copy, false));
    EXPECT_TRUE(SendParamBlockChange(nullptr, &block, copy, true));
    EXPECT_EQ(frame.client->blocks.size(), 2u);
    block.Elements()[3] = 10;
    EXPECT_TRUE(SendParamBlockChange(nullptr, &block, copy, false));
    EXPECT_EQ(copy.At(3), 10);
    // Null and empty blocks send nothing.
    ParamBlock empty({0, 1, 2});
    EXPECT_FALSE(SendParamBlockChange(nullptr, nullptr, copy, true));
    // The leading 0 makes this block count as empty although it holds three elements, and forcing
    // does not override that.
    EXPECT_FALSE(SendParamBlockChange(nullptr, &empty, copy, true));
    EXPECT_EQ(frame.client->blocks.size(), 3u);
}

}  // namespace ORV_UNITY_ID
