// The plot window's Enter key and object commands offscreen: Enter asks for
// the marked object's dialog, 6671 too, and 6674 deletes a marked diagram
// without a question.
#include "plotwin/PlotWidget.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <vector>

#include "diagram/Diagram.h"
#include "plot/PlotMouse.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Stands in for the real dialogs: it records each request and reports success, so no dialog opens
// and the test can compare what was asked for.
class Launcher : public PlotDialogLauncher {
public:
    bool Open(PlotWindow&, const PlotDialogRequest& r) override
    {
        requests.push_back(r);
        return true;
    }
    std::vector<PlotDialogRequest> requests;
};

Diagram* Sample()
{
    auto d = std::make_unique<Diagram>(DT_2D);
    AddPlainAxes(*d, 2);
    d->AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1, 0.5}).release(), nullptr, 1, true, false);
    return d.release();
}

// Fills the page, makes the first diagram current and shows the widget. It waits up to 30 seconds
// for the window to be exposed and returns false if that fails. repaint() then paints at once
// instead of leaving it to the event loop.
bool Show(PlotWidget& w, int diagrams)
{
    for (int i = 0; i < diagrams; ++i)
        w.AddDiagram(Sample(), true, "A", -1);
    w.SelectDiagram(0, true);
    w.resize(600, 420);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, 30000))
        return false;
    w.repaint();
    return true;
}

}  // namespace

// Enter is pressed once with nothing marked and once with an axis marked, then 6671 is sent. The
// two equal requests expected at the end are one from the key and one from the command.
TEST(PlotObjectKeys, EnterAndEditOpenTheMarkedObjectsDialog)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 1));
    Launcher launcher;
    PlotDialogLauncher* previous = SetPlotDialogLauncher(&launcher);
    // Nothing marked: Enter opens nothing.
    QTest::keyClick(&w, Qt::Key_Return);
    EXPECT_TRUE(launcher.requests.empty());
    DiagObjRef r;
    r.Set(DOK_Axis, 1, 0);
    ASSERT_TRUE(w.MarkObject(r, true));
    QTest::keyClick(&w, Qt::Key_Return);
    PlotWindowCommands commands(w);
    EXPECT_TRUE(commands.Handle(6671, 0, nullptr));
    SetPlotDialogLauncher(previous);
    EXPECT_EQ(launcher.requests,
              (std::vector<PlotDialogRequest>{{POD_Axis, 1, 0}, {POD_Axis, 1, 0}}));
}

// The frame of diagram 0 is marked, so one of two diagrams must remain.
TEST(PlotObjectKeys, DeleteCommandRemovesAMarkedDiagramWithoutAsking)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(Show(w, 2));
    DiagObjRef r;
    r.Set(DOK_Frame, 0, 0);
    ASSERT_TRUE(w.MarkObject(r, true));
    PlotWindowCommands commands(w);
    EXPECT_TRUE(commands.Handle(6674, 0, nullptr));
    EXPECT_EQ(w.diagrams.Count(), 1);
    EXPECT_TRUE(prompts.Questions().empty());
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
