// The main window's move reaches every document window: the client hands
// UM_FRAMEMOVED on to its children with the packed change of the origin.
#include "app/Quelmo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <string>
#include <utility>
#include <vector>

#include "shell/DMDIChild.h"
#include "shell/PrivateMessages.h"

namespace ORV_UNITY_ID {

namespace {

class MoveSpy : public DMDIChild {
public:
    MoveSpy(QWidget* client, int32_t id) : DMDIChild(client, "Fenster", id, new QLabel("Ansicht")) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == UM_FRAMEMOVED)
            moves.emplace_back(wParam, lParam);
        return DMDIChild::HandleMessage(msg, wParam, lParam);
    }
    std::vector<std::pair<uintptr_t, intptr_t>> moves;
};

TEST(QuelmoFrameMoved, EveryChildGetsTheMove)
{
    QMainWindow main;
    auto* client = new Quelmo;
    main.setCentralWidget(client);
    main.resize(600, 400);
    main.show();
    std::vector<MoveSpy*> children;
    for (int32_t id : {15303, 20303, 10303}) {
        auto* c = new MoveSpy(client, id);
        c->resize(200, 150);
        c->show();
        children.push_back(c);
    }
    // dx = -3, dy = 5, packed as the frame packs it.
    const intptr_t packed = static_cast<int32_t>((5u << 16) | (static_cast<uint32_t>(-3) & 0xFFFF));
    EXPECT_EQ(SendMessageTo(client, UM_FRAMEMOVED, 0, packed), 0);
    // Posted, as the frame does it.
    ASSERT_TRUE(PostMessageTo(client, UM_FRAMEMOVED, 0, 7));
    QApplication::processEvents();
    for (MoveSpy* c : children) {
        ASSERT_EQ(c->moves.size(), 2u) << c->WindowId();
        EXPECT_EQ(c->moves[0], (std::pair<uintptr_t, intptr_t>{0, packed}));
        EXPECT_EQ(c->moves[1], (std::pair<uintptr_t, intptr_t>{0, 7}));
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
