// The client's fit windows: 7495 opens one on the active set, and a change
// of that set reaches its document.
#include <gtest/gtest.h>

#include <vector>

#include "app/ClientCommands.h"
#include "app/ClientFixture.h"
#include "app/Quelmo.h"
#include "data/QuelmoData.h"
#include "fit/FitArrays.h"
#include "fit/win/FitFrame.h"
#include "fit/win/FitWindow.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<FitFrame*> FitWindows(Quelmo& client)
{
    std::vector<FitFrame*> out;
    for (DMDIChild* child : client.Children())
        if (auto* frame = dynamic_cast<FitFrame*>(child))
            out.push_back(frame);
    return out;
}

void Pair(Quelmo& client, int n, const std::vector<double>& x, const std::vector<double>& y)
{
    ASSERT_TRUE(client.Sets().EnsureSet(n));
    QuelmoData* set = client.Sets().GetSet(static_cast<uint32_t>(n));
    Arry ax = FitArrayOf(x);
    Arry ay = FitArrayOf(y);
    set->X.Swap(ax);
    set->Y.Swap(ay);
    set->Set2D(true);
}

class ClientFitsTest : public testing::Test {
protected:
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    ClientWindow window;
};

}  // namespace

TEST_F(ClientFitsTest, CurveFitCommandOpensAWindowOnTheActiveSet)
{
    Pair(*window.client, 0, {1, 2, 3, 4}, {3, 5, 7, 9});
    window.client->HandleCommand(CM_CURVEFIT, 0, nullptr);
    window.client->HandleCommand(CM_CURVEFIT, 0, nullptr);
    const std::vector<FitFrame*> fits = FitWindows(*window.client);
    ASSERT_EQ(fits.size(), 2u);
    EXPECT_EQ(fits[0]->WindowId(), 10303);
    EXPECT_EQ(fits[1]->WindowId(), 10304);
    EXPECT_EQ(fits[0]->size(), QSize(600, 450));
    EXPECT_EQ(fits[0]->Window()->ViewTitle(), "Kurvenfit 1");
    FitDocument& doc = fits[0]->Document();
    EXPECT_EQ(doc.setNumber, 0);
    EXPECT_EQ(doc.dataSource, 1);
    EXPECT_EQ(FitValues(doc.dataY), (std::vector<double>{3, 5, 7, 9}));
    EXPECT_EQ(fits[0]->Window()->State(FitView::kDataCurve), DiagFitWin::Shown);
    EXPECT_TRUE(prompts.Boxes().empty());

    // The referenced set changes: the window reads it again.
    Pair(*window.client, 0, {1, 2, 3}, {0, 1, 0});
    window.client->Sets().GetSet(0)->flags |= CSF_Changed;
    window.client->NotifyWindows(0x4);
    EXPECT_EQ(FitValues(doc.dataY), (std::vector<double>{0, 1, 0}));
}

}  // namespace ORV_UNITY_ID
