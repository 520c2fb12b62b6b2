/*
 * Checks a child window inside a real client: how it gets and gives back its id, keeps its state
 * bits, follows the client's layers and passes messages to its view. The fixture shows a client
 * and opens children around a small recording view, whose preset answer and list of received shows
 * reveal what the window handed on. Most checks send private messages and compare the answer with
 * the window's state. The steps within a test build on each other, since counters, masks and bits
 * carry over from one step to the next.
 */
#include "shell/DMDIChild.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include "shell/PrivateMessages.h"
#include "platform/MessagePayload.h"
#include "app/Quelmo.h"

namespace ORV_UNITY_ID {

namespace {

// A view that answers the messages its window hands on.
class View : public QLabel, public PWindow {
public:
    View() : QLabel("Ansicht"), PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == UM_DROPSETS)
            return dropAnswer;
        if (msg == UM_SHOWOWNEDDIALOGS)
            shows.push_back(static_cast<int>(wParam));
        return 0;
    }
    intptr_t dropAnswer = 0;
    std::vector<int> shows;
};

class ChildTest : public testing::Test {
protected:
    // The client must be shown, because Qt reports a child widget as visible only while its
    // parents are visible too.
    ChildTest() { client.resize(600, 400); client.show(); }
    DMDIChild* NewView()
    {
        auto* child = new DMDIChild(&client, "Daten", client.IdCounter(WK_DATAVIEW), new View);
        child->show();
        return child;
    }
    // The cast holds only for children whose view was made as a View, as NewView does.
    View* ViewOf(DMDIChild* c) { return static_cast<View*>(c->View()); }

    Quelmo client;
};

} // namespace

TEST_F(ChildTest, IdsComeFromTheKindCounterAndAreReusedAfterClose)
{
    DMDIChild* first = NewView();
    EXPECT_EQ(first->WindowId(), 101);
    EXPECT_EQ(client.FindChildById(101), first);
    QPointer<DMDIChild> second = NewView();
    EXPECT_EQ(second->WindowId(), 102);
    EXPECT_TRUE(second->close());
    // The closed window is deleted through a posted event, and no event loop runs here, so the
    // deletion is carried out by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    // Closing the newest window, 102, takes the counter back to 101, so the next one is 102 again.
    // Closing 101 while the counter stands at 102 changes nothing, and the next is 103.
    EXPECT_EQ(client.Counter(WK_DATAVIEW), 101);
    EXPECT_EQ(NewView()->WindowId(), 102);
    // Closing an older window leaves the counter alone.
    EXPECT_TRUE(first->close());
    EXPECT_EQ(client.Counter(WK_DATAVIEW), 102);
    EXPECT_EQ(NewView()->WindowId(), 103);

    DMDIChild fixed(&client, "Befehle", kCmdWindowId, nullptr);
    EXPECT_EQ(fixed.Kind(), WK_CMDLINE);
    EXPECT_EQ(SendMessageTo(&fixed, UM_GETWINDOWID, 0, 0), kCmdWindowId);
}

TEST_F(ChildTest, StateRequestsFollowTheirTable)
{
    DMDIChild* c = NewView();
    EXPECT_TRUE(c->StateRequest(STATE_MARK_FORCED));
    EXPECT_EQ(c->State() & 0x0F, CHILD_FORCED_CLOSE | CHILD_REPORT_LAYOUT);
    EXPECT_TRUE(c->StateRequest(STATE_FORCED_QUERY));
    EXPECT_FALSE(c->StateRequest(1));  // old modified bit
    // After the request with 1 the modified and placement bits are set and the forced mark is
    // gone.
    EXPECT_EQ(c->State() & 0x0F, CHILD_PLACEMENT_CHANGED | CHILD_MODIFIED | CHILD_REPORT_LAYOUT);
    EXPECT_TRUE(c->StateRequest(STATE_PLACEMENT_QUERY));
    EXPECT_TRUE(c->StateRequest(-1));
    EXPECT_TRUE(c->StateRequest(0));
    EXPECT_FALSE(c->StateRequest(-7));

    // With lParam 1 the state in wParam is set, with -1 it is only asked for. Setting state 0 ends
    // state 2, so the last question answers 0.
    EXPECT_EQ(SendMessageTo(c, UM_FRAMESTATE, 2, 1), 0);
    EXPECT_EQ(SendMessageTo(c, UM_FRAMESTATE, 2, -1), 1);
    EXPECT_EQ(SendMessageTo(c, UM_FRAMESTATE, 1, -1), 0);
    EXPECT_EQ(SendMessageTo(c, UM_FRAMESTATE, 0, 1), 0);
    EXPECT_EQ(SendMessageTo(c, UM_FRAMESTATE, 0, -1), 1);
    EXPECT_EQ(SendMessageTo(c, UM_FRAMESTATE, 2, -1), 0);
}

TEST_F(ChildTest, BackgroundWindowIgnoresShowsUntilReleased)
{
    DMDIChild* c = NewView();
    c->SetLayerMask(0x4);  // layer 3
    EXPECT_EQ(SendMessageTo(c, UM_BACKGROUND, 1, 0), 0);
    EXPECT_FALSE(c->isVisible());
    c->show();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(SendMessageTo(c, UM_LAYERREQUEST, 7, -1), 1);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(SendMessageTo(c, UM_LAYERREQUEST, 6, 2), 1);
    EXPECT_FALSE(c->IsVisibleInLayer());

    // Released while the client shows all layers: the mask stays, it shows.
    EXPECT_EQ(SendMessageTo(c, UM_BACKGROUND, 0, -2), 1);
    // Layer n is bit n-1 of the mask, so layer 3 is 0x4.
    EXPECT_EQ(c->LayerMask(), 0x4);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(SendMessageTo(c, UM_LAYERREQUEST, 6, 2), 2);
    EXPECT_EQ(SendMessageTo(c, UM_LAYERREQUEST, 9, 0), 1);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(ViewOf(c)->shows.back(), 0);
    EXPECT_EQ(SendMessageTo(c, UM_LAYERREQUEST, 9, 2), 2);
    EXPECT_TRUE(c->isVisible());

    // Joining the client's current layer on release.
    client.SetCurrentLayer(5);
    EXPECT_EQ(SendMessageTo(c, UM_BACKGROUND, 0, -2), 1);
    // The current layer 5 is bit 0x10, which joins the mask instead of replacing it: 0x4 | 0x10 =
    // 0x14.
    EXPECT_EQ(c->LayerMask(), 0x14);
    EXPECT_TRUE(c->IsVisibleInLayer());
}

TEST_F(ChildTest, TagsDropsAndTooltips)
{
    DMDIChild* c = NewView();
    SendMessageTo(c, UM_WINDOWTAG, 7, 0);
    int32_t tag = 0;
    SendPayloadTo(c, UM_WINDOWTAG, 0, tag);
    EXPECT_EQ(tag, 7);
    // A view that answers 0 leaves the answer to the window, which gives 8; the 1000 below comes
    // through unchanged.
    EXPECT_EQ(SendMessageTo(c, UM_DROPSETS, 0, 0), 8);
    ViewOf(c)->dropAnswer = 1000;
    EXPECT_EQ(SendMessageTo(c, UM_DROPSETS, 0, 0), 1000);

    EXPECT_TRUE(c->ShowToolTip("Datensatz 1", 0));
    EXPECT_TRUE(c->State() & CHILD_TOOLTIP);
    EXPECT_FALSE(c->ShowToolTip("", 0));
    EXPECT_FALSE(c->State() & CHILD_TOOLTIP);
    EXPECT_TRUE(c->View()->toolTip().isEmpty());
}

TEST_F(ChildTest, LayerCreationKeepsOnlyTheMaskBits)
{
    auto* c = new DMDIChild(&client, "Bild", client.IdCounter(WK_IMAGE), new View);
    EXPECT_EQ(c->WindowId(), 20303);
    c->CreateInLayer(300, 200, 2, nullptr);
    // CreateInLayer counts layers from 0, so 2 gives 1 << 2 = 0x4. The call with 20 leaves no
    // higher bit in the layer word.
    EXPECT_EQ(c->LayerMask(), 0x4);
    c->CreateInLayer(300, 200, 20, nullptr);
    EXPECT_EQ(c->LayerWord(), 0x4u);
    EXPECT_EQ(c->GetRecentList(), 6);
}

}  // namespace ORV_UNITY_ID
