// The client's request service as its windows reach it by message: a new
// plot window answers its id, which the window lookup finds again; window
// lists count their rows; the section dialog requests are answered; and a
// set matches a criterion only by a flag it has.
#include "app/ClientRequestService.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "data/QuelmoData.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"
#include "support/ScriptedPrompts.h"
#include "ui/IdxListBox.h"

namespace ORV_UNITY_ID {

namespace {

class ClientService : public testing::Test {
protected:
    ClientService()
    {
        app.InitMainWindow();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(Client().Sets().EnsureSet(i));
    }
    Quelmo& Client() { return *app.Client(); }
    intptr_t Send(ClientServiceType type, ClientServiceRequest& r)
    {
        return Client().HandleMessage(UM_CLIENTREQUEST, static_cast<uintptr_t>(type), reinterpret_cast<intptr_t>(&r));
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
    // Without a list nothing is listed, and without a record nothing runs.
    EXPECT_EQ(Send(ClientServiceType::ListDiagrams, r), kMessageHandled);
    EXPECT_EQ(r.a4, 0);
    EXPECT_EQ(Client().HandleMessage(UM_CLIENTREQUEST, static_cast<uintptr_t>(ClientServiceType::NewPlotWindow), 0), 0);
    EXPECT_EQ(Windows(WK_PLOT), 0);
    EXPECT_EQ(Client().HandleMessage(UM_CLIENTREQUEST, 14, 0), 0);
}

}  // namespace ORV_UNITY_ID
