// The client's data views: the question before a large load is shown, the
// command 7492 and its empty view, the shared palette stored in "Client" and
// reaching every view, sets dropped on the client area, and the factory.
#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <vector>

#include "app/Quelmo.h"
#include "app/ClientCommands.h"
#include "data/ColorPalette.h"
#include "data/QuelmoData.h"
#include "platform/WinDefs.h"
#include "plotwin/DataFrame.h"
#include "plotwin/DataWidget.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/WindowFactory.h"
#include "app/ClientFixture.h"
#include "support/ScriptedPrompts.h"
#include "ui/HColorDialog.h"

namespace ORV_UNITY_ID {

namespace {

// Drives a client window through commands and direct calls and judges the outcome by the child
// windows it ends up with. LoadedPair first puts a set marked as loaded into the client's store,
// the test then has the client open views, and DataViews picks the data views out of the client's
// children, in the children's order, so that their number, titles and pointers can be compared.
// Set indices count from 0 while the titles count from 1, so index 1 appears as D2.
std::vector<DataFrame*> DataViews(Quelmo& client)
{
    std::vector<DataFrame*> out;
    for (DMDIChild* child : client.Children())
        if (auto* frame = dynamic_cast<DataFrame*>(child))
            out.push_back(frame);
    return out;
}

// Set n as a pair of count values, loaded by the running import.
void LoadedPair(Quelmo& client, int n, uint32_t count)
{
    // GetSet's result is used unchecked below, so the set has to exist first. A failing ASSERT
    // leaves only this helper; the calling test runs on.
    ASSERT_TRUE(client.Sets().EnsureSet(n));
    QuelmoData* set = client.Sets().GetSet(static_cast<uint32_t>(n));
    set->X.Init1D(ArryElemType::Double, count);
    set->Y.Init1D(ArryElemType::Double, count);
    set->Set2D(true);
    // Added with |= so that the set's other flags stay. Tests hand the same value, 0x4, to
    // NewDataView.
    set->flags |= 0x4;
}

// The order of the members matters: they are destroyed in reverse, so the window goes first, while
// the prompts are still in place.
class ClientViewsTest : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ClientWindow window;
};

}  // namespace

TEST_F(ClientViewsTest, LargeLoadsAskBeforeTheViewOpens)
{
    const struct {
        uint32_t values;
        int answer;
        bool asks;
        size_t views;
    } cases[] = {
        {49999, IDYES, false, 1},
        {60000, IDYES, true, 1},
        {60000, IDNO, true, 0},
    };
    // A fresh client and fresh prompts for every case, so neither views nor boxes of one case
    // count in the next.
    for (const auto& c : cases) {
        ClientWindow w;
        ScriptedPrompts local;
        PromptsScope scope{local};
        // The total is split over two sets: 49999 gives 24999 and 25000, 60000 gives 30000 twice.
        // The cases leave open where between the two totals the question begins.
        LoadedPair(*w.client, 0, c.values / 2);
        LoadedPair(*w.client, 1, c.values - c.values / 2);
        local.QueueAnswer(c.answer);
        w.client->ShowInDataView(2);
        EXPECT_EQ(local.Boxes().size(), c.asks ? 1u : 0u) << c.values;
        // EXPECT does not stop the test, so the box is looked at only if there is one.
        if (c.asks && !local.Boxes().empty()) {
            EXPECT_EQ(local.Boxes()[0].caption, "Datensätze laden:");
            EXPECT_EQ(local.Boxes()[0].text, "Sollen die geladenen Daten in einer neuen Datenansicht dargestellt werden?");
        }
        const std::vector<DataFrame*> views = DataViews(*w.client);
        ASSERT_EQ(views.size(), c.views) << c.values;
        if (!views.empty()) {
            EXPECT_EQ(views[0]->windowTitle().toStdString(), "Datenansicht D1, D2");
        }
    }
}

// Comparing the pointer, not just the number of views, also catches a client that replaces the
// first view with a new one.
TEST_F(ClientViewsTest, AViewShowingTheLoadedSetsComesUpInsteadOfANewOne)
{
    LoadedPair(*window.client, 0, 10);
    DataFrame* first = window.client->NewDataView(0x4);
    window.client->ShowInDataView(3);
    EXPECT_EQ(DataViews(*window.client), std::vector<DataFrame*>{first});
}

TEST_F(ClientViewsTest, NewDataViewCommandOpensAnEmptyView)
{
    // A loaded set is there on purpose: the view has to stay without curves all the same, and its
    // title ends after the blank because no set follows.
    LoadedPair(*window.client, 0, 10);
    window.client->HandleCommand(CM_NEWDATAVIEW, 0, nullptr);
    const std::vector<DataFrame*> views = DataViews(*window.client);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->windowTitle().toStdString(), "Datenansicht ");
    EXPECT_EQ(views[0]->WindowId(), 101);
    EXPECT_EQ(views[0]->size(), QSize(500, 400));
    EXPECT_EQ(views[0]->DataView()->diagram.CurveCount(), 0);
}

TEST_F(ClientViewsTest, SharedPaletteIsStoredAndReachesEveryView)
{
    LoadedPair(*window.client, 0, 10);
    DataFrame* a = window.client->NewDataView(0x4);
    DataFrame* b = window.client->NewDataView(0x4);
    ColorPalette palette;
    // Gives neighbouring entries different greys, 0x030303 for entry 0 and 0x040404 for entry 1,
    // so an entry stored or handed on at the wrong place shows up.
    for (int i = 0; i < ColorPalette::kSize; ++i)
        palette.SetColor(i, 0x010101u * static_cast<uint32_t>(i + 3));
    window.client->SetViewPalette(palette);
    for (DataFrame* f : {a, b})
        for (int i = 0; i < ColorPalette::kSize; ++i)
            EXPECT_EQ(f->DataView()->Page().Settings().Palette().GetColor(i), palette.GetColor(i)) << i;
    ProfileSection s(GetProductKey(), "Client");
    ColorPalette stored;
    HColorDialog::LoadCustomColors(stored, &s, "RGB%d");
    EXPECT_FALSE(stored.Differs(palette));

    // "P&alette rücksetzen" sent to the client (the frame's menu with no
    // view to answer it) brings the default back to every view and the store.
    CommandEnabler reset(7235);
    window.client->EnableCommand(reset);
    EXPECT_TRUE(reset.enabled);
    window.client->HandleCommand(7235, 0, nullptr);
    const ColorPalette standard;
    for (DataFrame* f : {a, b})
        EXPECT_FALSE(f->DataView()->Page().Settings().Palette().Differs(standard));
    // The palette read before still holds the greys, so this passes only if the command also wrote
    // the default colours to the profile.
    HColorDialog::LoadCustomColors(stored, &s, "RGB%d");
    EXPECT_FALSE(stored.Differs(standard));
}

TEST_F(ClientViewsTest, DroppedSetsOpenAViewCentredOnTheDropPoint)
{
    LoadedPair(*window.client, 0, 10);
    LoadedPair(*window.client, 1, 10);
    // The first three calls pass a null point and are checked by their answer alone; the one view
    // counted below belongs to the last call, which names a real point.
    EXPECT_EQ(window.client->DropSets(0, {1}, false, QPoint()), 1);
    EXPECT_EQ(window.client->DropSets(0, {1}, true, QPoint()), 4);
    EXPECT_EQ(window.client->DropSets(3, {1}, false, QPoint()), 8);
    EXPECT_EQ(window.client->DropSets(1, {1}, false, QPoint(400, 300)), 1);
    const std::vector<DataFrame*> views = DataViews(*window.client);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->windowTitle().toStdString(), "Datenansicht D2");
    // QRect::center() halves left plus right, and right is left + width - 1. With a width of 500
    // and left at 150, right is 649 and the centre 399; with a width of 501 it is exactly 400.
    EXPECT_EQ(views[0]->geometry().center().x(), 400 - (views[0]->width() % 2 == 0 ? 1 : 0));
}

TEST_F(ClientViewsTest, FactoryMakesDataViews)
{
    WindowOpenRequest request;
    request.newWindow = true;
    DMDIChild* made = TheWindowFactory().Create(WK_DATAVIEW, window.client, request);
    // The cast gives null both for no window and for one of another type, so the ASSERT also
    // guards the call below.
    ASSERT_NE(dynamic_cast<DataFrame*>(made), nullptr);
    EXPECT_EQ(made->Kind(), WK_DATAVIEW);
}

}  // namespace ORV_UNITY_ID
