// UM_CLIENTFOCUS on the client: the focus to a window, the client's own menu
// while a modeless dialog is in use (not over a maximised window), and the
// document window of before once the data-set manager has closed.
#include "app/ClientFocus.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <string>

#include "app/ClientSetDialogs.h"
#include "app/Quelmo.h"
#include "app/QuelmoApp.h"
#include "app/ZuwsDialog.h"
#include "platform/MessagePayload.h"
#include "platform/PWindow.h"
#include "platform/WinDefs.h"
#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

class FocusDocument : public DMDIChild {
public:
    FocusDocument(QWidget* client, const std::string& title, int32_t id)
        : DMDIChild(client, title, id, new QLabel("Kurven"))
    {
        resize(220, 160);
        show();
    }
};

void SettleFocus()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

enum class FocusStart { Normal, Maximised };

struct FocusCase {
    const char* name;
    FocusStart start;
    int wParam;
    // Which window is active afterwards: 0 none (the client's menu), 1 the
    // first window, 2 the second.
    int activeAfter;
};

void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.name;
}

// A main window whose client holds two document windows, the second active.
class TwoDocuments : public testing::Test {
protected:
    TwoDocuments()
    {
        main.setCentralWidget(client);
        main.resize(800, 600);
        main.show();
        first = new FocusDocument(client, "Messung 1", 15301);
        second = new FocusDocument(client, "Messung 2", 15302);
        client->setActiveSubWindow(second);
        SettleFocus();
    }

    QMainWindow main;
    Quelmo* client = new Quelmo;
    FocusDocument* first = nullptr;
    FocusDocument* second = nullptr;
};

class ClientFocusCases : public TwoDocuments, public testing::WithParamInterface<FocusCase> {};

class ClientFocusPosted : public TwoDocuments {};

}  // namespace

TEST_P(ClientFocusCases, MessageMovesTheActiveWindow)
{
    const FocusCase& c = GetParam();
    if (c.start == FocusStart::Maximised)
        second->showMaximized();
    SettleFocus();
    ASSERT_EQ(client->ActiveChild(), second);
    intptr_t answer = 0;
    if (c.wParam == 0) {
        QWidget* target = first;
        answer = SendPayloadTo(client, UM_CLIENTFOCUS, 0, *target);
    } else {
        answer = SendMessageTo(client, UM_CLIENTFOCUS, uintptr_t(c.wParam), 0);
    }
    EXPECT_EQ(answer, 1);
    SettleFocus();
    DMDIChild* want = c.activeAfter == 1 ? first : c.activeAfter == 2 ? second : nullptr;
    EXPECT_EQ(client->ActiveChild(), want);
}

// A request waits for the activations in progress before it is served; one
// that comes meanwhile (here the closing manager's "window of before", posted
// while its "menu to the client" waits) is served after it, not inside its
// wait, so the later word stands.
TEST_F(ClientFocusPosted, ARequestThatComesWhileAnotherWaitsIsServedAfterIt)
{
    PostMessageTo(client, UM_CLIENTFOCUS, 2, 0);
    EXPECT_EQ(SendMessageTo(client, UM_CLIENTFOCUS, 1, 0), 1);
    SettleFocus();
    EXPECT_EQ(client->ActiveChild(), second);

    // And the other way round: the menu asked for last stays.
    PostMessageTo(client, UM_CLIENTFOCUS, 1, 0);
    EXPECT_EQ(SendMessageTo(client, UM_CLIENTFOCUS, 2, 0), 1);
    SettleFocus();
    EXPECT_EQ(client->ActiveChild(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClientFocusCases,
    testing::Values(FocusCase{"FocusToTheNamedWindow", FocusStart::Normal, 0, 1},
                    FocusCase{"ClientMenuOverANormalWindow", FocusStart::Normal, 1, 0},
                    FocusCase{"NotOverAMaximisedWindow", FocusStart::Maximised, 1, 2},
                    FocusCase{"NothingToRestoreWhileAWindowIsActive", FocusStart::Normal, 2, 2}),
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

// The manager in use shows the client's menu; once it closes, the window the
// user worked in before is active again.
TEST(ClientFocus, ClosingTheSetManagerActivatesTheWindowOfBefore)
{
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    Quelmo& client = *app.Client();
    QWidget* main = client.window();
    main->show();
    main->activateWindow();
    auto* first = new FocusDocument(&client, "Messung 1", 15301);
    auto* second = new FocusDocument(&client, "Messung 2", 15302);
    SettleFocus();
    client.setActiveSubWindow(second);
    // The user has typed into a field of the main window (a set number),
    // so its activation gives the focus to no document window.
    auto* field = new QLineEdit(main);
    field->show();
    field->setFocus();
    SettleFocus();
    ASSERT_EQ(client.ActiveChild(), second);

    client.HandleCommand(7192, 0, nullptr);
    auto* manager = static_cast<ZuwsDialog*>(ClientSetDialogs(client).ModelessDialogRequest(0, 1, 0));
    ASSERT_NE(manager, nullptr);
    // The manager, once active, asks for the client's menu.
    PostMessageTo(&client, UM_CLIENTFOCUS, 1, 0);
    SettleFocus();
    EXPECT_EQ(client.ActiveChild(), nullptr);

    manager->Destroy(IDCANCEL);
    main->activateWindow(); // the window manager's part once the dialog has gone
    SettleFocus();
    EXPECT_EQ(client.ActiveChild(), second);
    EXPECT_NE(client.ActiveChild(), first);
}

}  // namespace ORV_UNITY_ID
