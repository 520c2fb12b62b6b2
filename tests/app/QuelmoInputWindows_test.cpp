// The client's data input windows: a second open brings the first window up,
// a set that a grid cannot show is refused with the client's message, the
// command 7187 asks for the set, and a project's stored index must exist.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <string>
#include <vector>

#include "app/ClientCommands.h"
#include "app/ClientFixture.h"
#include "app/Quelmo.h"
#include "data/QuelmoData.h"
#include "data/XtdMemFile.h"
#include "platform/WinDefs.h"
#include "plotwin/GridFrame.h"
#include "ui/grid/DSetGrid.h"
#include "ui/grid/GridViewState.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Picks the grid frames out of the client's children by their dynamic type, in the order of
// Children(). The pointers are borrowed: one that is kept after its window closes may dangle.
std::vector<GridFrame*> InputWindows(Quelmo& client)
{
    std::vector<GridFrame*> out;
    for (DMDIChild* child : client.Children())
        if (auto* frame = dynamic_cast<GridFrame*>(child))
            out.push_back(frame);
    return out;
}

// Gives the set at zero-based index n two one-dimensional double columns of equal length, a shape
// the input window accepts. A failed ASSERT_TRUE in here only leaves this helper; the calling test
// records the failure but runs on.
void Pair(Quelmo& client, int n, uint32_t count)
{
    ASSERT_TRUE(client.Sets().EnsureSet(n));
    QuelmoData* set = client.Sets().GetSet(static_cast<uint32_t>(n));
    set->X.Init1D(ArryElemType::Double, count);
    set->Y.Init1D(ArryElemType::Double, count);
    set->Set2D(true);
}

class ClientInputsTest : public testing::Test {
protected:
    // The order of the members matters: the scope needs the prompts built first, and the window,
    // declared last, is destroyed first, while the scripted prompts still exist.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ClientWindow window;
};

}  // namespace

TEST_F(ClientInputsTest, SecondOpenBringsTheFirstWindowUp)
{
    Pair(*window.client, 0, 5);
    Pair(*window.client, 1, 5);
    DMDIChild* first = window.client->OpenInputWindow(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Kind(), WK_DATAINPUT);
    EXPECT_EQ(first->size(), QSize(320, 480));
    // The title counts from 1, the index from 0: index 1 is shown as "Datensatz 2".
    EXPECT_EQ(first->windowTitle().toStdString(), "Datensatz 2");
    EXPECT_EQ(window.client->OpenInputWindow(1), first);
    EXPECT_EQ(InputWindows(*window.client).size(), 1u);
}

TEST_F(ClientInputsTest, DeletingTheSetClosesItsWindowWithoutAQuestion)
{
    for (int i = 0; i < 3; ++i)
        Pair(*window.client, i, 5);
    // A QPointer turns null when its object is destroyed, so the frame can still be tested after
    // its set is deleted.
    QPointer<GridFrame> frame = dynamic_cast<GridFrame*>(window.client->OpenInputWindow(1));
    ASSERT_FALSE(frame.isNull());
    // An edit made before the deletion, so that the empty box list below also covers a window
    // whose cells were changed.
    frame->Grid()->Grid()->SetCell(0, 2, 5.0);
    ASSERT_TRUE(window.client->Sets().DeleteSets(1, 1));
    // No event loop runs here, so deletions posted with deleteLater would stay pending unless they
    // are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull() || frame->Closing());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(ClientInputsTest, UneditableSetIsRefusedAndTheSetAskedFor)
{
    Pair(*window.client, 0, 5);
    ASSERT_TRUE(window.client->Sets().EnsureSet(1));
    QuelmoData* broken = window.client->Sets().GetSet(1);
    // Matrices only: nothing a grid shows.
    const int32_t extents[2] = {2, 2};
    // Two-dimensional 2 x 2 arrays in place of the columns Pair makes.
    broken->X.InitN(ArryElemType::Double, 2, extents);
    broken->Y.InitN(ArryElemType::Double, 2, extents);
    broken->Set2D(true);
    EXPECT_EQ(window.client->OpenInputWindow(1), nullptr);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes()[0].text.find(GridFrame::kShapeText) != std::string::npos, true)
        << prompts.Boxes()[0].text;
    ASSERT_EQ(prompts.Questions().size(), 1u);
    EXPECT_EQ(prompts.Questions()[0].prompt, "Welcher Datensatz soll bearbeitet werden?");
}

TEST_F(ClientInputsTest, ProjectIndexMustNameASet)
{
    Pair(*window.client, 0, 5);
    XtdMemFile f;
    f.InitForWriting(0, "");
    // Each call starts from a fresh state in which only the owner, the zero-based set index, is
    // chosen. The result is an error text, or null on success.
    const auto load = [&](int32_t n) {
        GridViewState state;
        state.owner = n;
        return window.client->LoadInputWindow(state, f, 5105, nullptr, 0);
    };
    EXPECT_STREQ(load(7), "Formatfehler: Ungültiger Datensatzindex!");
    EXPECT_STREQ(load(-1), "Formatfehler: Ungültiger Datensatzindex!");
    EXPECT_EQ(load(0), nullptr);
    // Three loads leave one window: the refused indices 7 and -1 must not leave a frame behind.
    const std::vector<GridFrame*> made = InputWindows(*window.client);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->WindowId(), 5105);
}

}  // namespace ORV_UNITY_ID
