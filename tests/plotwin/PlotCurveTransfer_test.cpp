// A plot window's curve transfer reaches the client's data sets by typed
// calls on its set port, never by a message to the client: the menu's
// "Auslagern in Datensatz" stores the curve and refers to the set, a drop of
// a set reads it with its curve layout, and editing a curve that shares a
// set's arrays opens the set's own input window once the command is done.
#include "plotwin/PlotWidget.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "diagram/Diagram.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "plotwin/PlotWindowCommands.h"
#include "shell/PrivateMessages.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "support/RecordingWindowSets.h"
#include "support/ScriptedPrompts.h"
#include "ui/DListBox.h"
#include "ui/IdxListBox.h"
#include "ui/ListSelDialog.h"

namespace ORV_UNITY_ID {

namespace {

class PlotCurveTransfer : public testing::Test {
protected:
    void SetUp() override
    {
        auto* d = new Diagram(DT_2D);
        AddPlainAxes(*d, 2);
        d->AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1, 0.5}).release(), nullptr, 1, true, false);
        d->GetCurve(0)->legend.text = "Eins";
        view.AddDiagram(d, true, "A", -1);
        view.SelectDiagram(0, true);
        view.resize(600, 420);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 30000));
    }
    void TearDown() override
    {
        EXPECT_FALSE(driver.TimedOut());
        EXPECT_TRUE(frame.client->messages.empty()) << frame.client->messages.front();
    }
    Diagram& Page() { return *view.GetCurrentDiagram(); }
    RecordingWindowSets& Sets() { return frame.client->sets; }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    WindowSetsFrame frame;
    PlotWidget view{nullptr, "Plot 2"};
};

}  // namespace

TEST_F(PlotCurveTransfer, MovingACurveOutStoresItAndRefersToTheSet)
{
    driver.Then([](QWidget* d) {
        static_cast<ListSelDialog*>(d)->List()->item(0)->setSelected(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    PlotWindowCommands commands(view);
    ASSERT_TRUE(commands.Handle(6718, 0, nullptr));
    EXPECT_EQ(Sets().calls, (std::vector<std::string>{"StoreArrays -2 Eins"}));
    const Curve& c = *Page().GetCurve(0);
    EXPECT_EQ(c.Data()->dataSetNumber, 7);
    EXPECT_EQ(c.RawArray(1), Sets().stored.get());
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(PlotCurveTransfer, ADroppedSetIsReadWithItsLayout)
{
    SetDragRecord record;
    record.point = view.mapToGlobal(QPoint(300, 210));
    record.keys.Add(3);
    EXPECT_EQ(SendPayloadTo(&view, UM_DROPSETS, 1, record), 1);
    EXPECT_EQ(Sets().calls, (std::vector<std::string>{"ReadSet 3 layout"}));
    ASSERT_EQ(Page().CurveCount(), 2);
    const Curve& added = *Page().GetCurve(1);
    EXPECT_EQ(added.RawArray(1)->GetDouble1D(1), 6);
    EXPECT_EQ(added.style.symbol, 5);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(PlotCurveTransfer, ASharedCurveIsEditedInItsSetsInputWindowAfterTheCommand)
{
    Curve& c = *Page().GetCurve(0);
    c.ReplaceData(Sets().x.get(), Sets().y.get(), nullptr, true, false);
    c.Data()->dataSetNumber = 3;
    PlotWindowCommands commands(view);
    ASSERT_TRUE(commands.Handle(6713, 0, nullptr));
    // Asked at once, opened once the command is done.
    EXPECT_EQ(Sets().calls, (std::vector<std::string>{"HasInputWindows"}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Sets().calls, (std::vector<std::string>{"HasInputWindows", "OpenInputWindow 3"}));
}

}  // namespace ORV_UNITY_ID
