// The plot service of the client: PLOT names or makes plot windows through
// the client's window opener, the window's port found in the client's
// registry serves the plot built-ins' calls, the document requests reach
// the addressed page; a closed window answers 0.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "base/Arry.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "diagram/PlotPort.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "script/CmdPorts.h"
#include "script/CmdWindowRequests.h"
#include "script/WindowRegistry.h"
#include "support/ArtefactShot.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Each test gets a whole program through this struct. The member order matters: scope refers to
// prompts, and app comes after both, so it is built under the scripted prompts and destroyed
// before they go. client is set only after InitMainWindow has run.
struct PlotClient {
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QuelmoApp app{{"orvanex"}};
    Quelmo* client = nullptr;
    PlotClient()
    {
        app.InitMainWindow();
        client = app.Client();
    }
    // A null from the lookup passes through dynamic_cast as null, so an id without a window and a
    // window of another kind both give nullptr.
    PlotWidget* View(int32_t id)
    {
        auto* frame = dynamic_cast<PlotFrame*>(client->FindChildById(id));
        return frame ? frame->PlotView() : nullptr;
    }
};

// The test takes the route a script takes: the client object is found by name, its ports give the
// opener and the registry, and the registry gives the port of one window. Results are checked on
// the widget itself, to show that the port works on the real page.
TEST(QuelmoPlotRequests, PlotNamesOrMakesWindowsAndTheirPagesServeRequests)
{
    PlotClient c;
    auto* scriptClient = dynamic_cast<CmdClient*>(c.client->findChild<QObject*>(kCmdClientObjectName));
    ASSERT_NE(scriptClient, nullptr);
    const CmdPorts ports = scriptClient->ScriptPorts();
    ASSERT_NE(ports.opener, nullptr);
    ASSERT_NE(ports.windows, nullptr);
    PlotOpenForm number;
    number.source = PlotOpenForm::Source::Number;
    number.number = 3;
    // Window numbers count from 15302, so number 3 is 15302 + 3 = 15305, whether or not such a
    // window exists.
    EXPECT_EQ(ports.opener->OpenPlotWindow(number), 15305);
    EXPECT_EQ(c.View(15305), nullptr) << "naming a window opens nothing";

    // A default form, unlike a number, makes a window, and the answer is its id.
    const int32_t id = ports.opener->OpenPlotWindow(PlotOpenForm{});
    PlotWidget* view = c.View(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->diagrams.Count(), 0);
    PlotPort* port = ports.windows->Plot(id).port;
    ASSERT_NE(port, nullptr);

    EXPECT_EQ(port->AddNewDiagram(2), 1);
    ASSERT_EQ(view->diagrams.Count(), 1);

    auto x = ValuesArry({0, 1, 2});
    auto y = ValuesArry({2, 4, 8});
    // The source holds plain pointers; x and y stay with the test and must live through both
    // AddCurve calls.
    PlotCurveSource source;
    source.x = x.get();
    source.y = y.get();
    // AddCurve answers the new curve's number counted from 1, so the two calls give 1 and 2.
    // PlotAddress counts diagrams from 1 as well, while GetDiagram counts from 0.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(port->AddCurve(PlotAddress{1, 0}, source), k + 1);

    EXPECT_EQ(port->Remove(PlotAddress{1, 3}), 0) << "the diagram has two curves";
    EXPECT_EQ(port->Remove(PlotAddress{1, 2}), 1);
    EXPECT_EQ(view->diagrams.GetDiagram(0)->CurveCount(), 1);

    // COPY and PASTE reach the page through the window's document port.
    EXPECT_TRUE(port->Copy());
    EXPECT_EQ(port->PasteDocument(), 1);
    EXPECT_EQ(view->diagrams.Count(), 1) << "the copied page took the page's place";
    EXPECT_EQ(view->diagrams.GetDiagram(0)->CurveCount(), 1);
    EXPECT_TRUE(view->Modified());

    // Closed: the id answers 0 with a null window.
    delete c.client->FindChildById(id);
    // view and port came from the window just deleted, so they must not be used any more; only the
    // registry is asked.
    EXPECT_EQ(c.client->Windows()->Plot(id).port, nullptr);
}

// The program keeps its handle to itself, so the test has to find the window by its id afterwards
// and compare the page with what the commands asked for.
TEST(QuelmoPlotRequests, AProgramBuildsAPlotThroughTheRealWindow)
{
    PlotClient c;
    ASSERT_TRUE(EnsureInitialDataSets(*c.client));
    const std::string path = TestTempPath("orv_plot_program.txt");
    {
        // The inner block closes the stream, so the whole text is on disk before the client reads
        // the file.
        std::ofstream out(path);
        // SELECT(1, 2) picks the second curve of the first diagram; symbol, colour and legend that
        // follow are therefore looked for on GetCurve(1).
        out << "@HANDLE P\n"
               "@P = PLOT()\n"
               "@P.ADDDIAG(2)\n"
               "@P.ADDCURVE(VECTOR(0, 1, 2, 3), VECTOR(1, 4, 9, 16))\n"
               "@P.ADDCURVE(VECTOR(0, 1, 2, 3), VECTOR(2, 3, 4, 5))\n"
               "@P.SELECT(1, 2)\n"
               "@P.SETSYMBOL(5)\n"
               "@P.SETCURVECOLOR(20)\n"
               "@P.SETAXIS(1, -10)\n"
               "@P.SETAXIS(-1)\n"
               "@P.SETAXISTEXT(0, \"Zeit\")\n"
               "@P.SETLEGEND(\"Quadrate\")\n"
               "@P.SETTITLE(\"Programmplot\")\n";
    }
    ASSERT_EQ(c.client->RunCmdFileMessage(path.c_str()), 1);
    QApplication::processEvents();
    PlotWidget* view = nullptr;
    // 15303 is the first id a new plot window gets. The search stops at the first view it finds.
    for (int32_t id = 15303; id < 15320 && !view; ++id)
        view = c.View(id);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->diagrams.Count(), 1);
    const Diagram& d = *view->diagrams.GetDiagram(0);
    ASSERT_EQ(d.CurveCount(), 2);
    // The numbers in the program are not the stored ones: symbol 5 is kept as 8, and colour 20 as
    // 4 below.
    EXPECT_EQ(d.GetCurve(1)->style.symbol, 8);
    EXPECT_EQ(d.GetCurve(1)->style.colorNumber, 4);
    EXPECT_EQ(d.GetCurve(1)->legend.text, "Quadrate");
    ASSERT_NE(d.GetAxis(1), nullptr);
    EXPECT_EQ(d.GetAxis(1)->link, 1);
    EXPECT_EQ(d.GetAxis(0)->text, "Zeit");
    SaveArtefactShot(view, "plot_program");
    std::filesystem::remove(path);
}

}  // namespace

}  // namespace ORV_UNITY_ID
