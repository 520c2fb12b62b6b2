// Plot requests through the client: PLOT names or makes plot windows, and the
// rest reach the addressed plot window's page; a closed window answers 0.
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
#include "diagram/Curve.h"
#include "diagram/Diagram.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "script/CmdWindowRequests.h"
#include "script/PlotPort.h"
#include "script/WindowRegistry.h"
#include "diagram/Axis.h"
#include "support/ArtefactShot.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

CmdPanelRequest Request(int32_t code, int64_t id)
{
    CmdPanelRequest r;
    r.code = CMD_CLIENT_PLOT;
    r.status = code;
    r.argA.value = id;
    return r;
}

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
    int32_t Serve(CmdPanelRequest& r)
    {
        EXPECT_TRUE(client->ServePanelRequest(r));
        return r.status;
    }
    PlotWidget* View(int32_t id)
    {
        auto* frame = dynamic_cast<PlotFrame*>(client->FindChildById(id));
        return frame ? frame->PlotView() : nullptr;
    }
};

TEST(QuelmoPlotRequests, PlotNamesOrMakesWindowsAndTheirPagesServeRequests)
{
    PlotClient c;
    CmdPanelRequest number = Request(17, 0);
    number.argB.value = 3;
    number.argC.value = 1;
    EXPECT_EQ(c.Serve(number), 15305);
    EXPECT_EQ(c.View(15305), nullptr) << "naming a window opens nothing";

    CmdPanelRequest open = Request(17, 0);
    open.argC.value = 2;
    const int32_t id = c.Serve(open);
    PlotWidget* view = c.View(id);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->diagrams.Count(), 0);

    CmdPanelRequest diagram = Request(1058, id);
    diagram.argB.value = 2;
    diagram.argC.value = kPlotNewDiagram;
    EXPECT_EQ(c.Serve(diagram), 1);
    ASSERT_EQ(view->diagrams.Count(), 1);

    auto x = ValuesArry({0, 1, 2});
    auto y = ValuesArry({2, 4, 8});
    PlotCurveSource source;
    source.x = x.get();
    source.y = y.get();
    std::vector<int32_t> R = {1, 0};
    for (int k = 0; k < 2; ++k) {
        CmdPanelRequest add = Request(1043, id);
        add.argB.ref = R.data();
        add.argC.ref = &source;
        EXPECT_EQ(c.Serve(add), k + 1);
    }

    R = {1, 3};
    CmdPanelRequest remove = Request(1046, id);
    remove.argB.ref = R.data();
    EXPECT_EQ(c.Serve(remove), 0) << "the diagram has two curves";
    R = {1, 2};
    remove = Request(1046, id);
    remove.argB.ref = R.data();
    EXPECT_EQ(c.Serve(remove), 1);
    EXPECT_EQ(view->diagrams.GetDiagram(0)->CurveCount(), 1);

    // COPY and PASTE reach the page through the window's document port.
    PlotPort* port = c.client->Windows()->Plot(id).port;
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->Copy());
    EXPECT_EQ(port->PasteDocument(), 1);
    EXPECT_EQ(view->diagrams.Count(), 2) << "the copied page's diagram was added";
    EXPECT_TRUE(view->Modified());

    // Closed: the id answers 0 with a null window.
    delete c.client->FindChildById(id);
    EXPECT_EQ(c.client->Windows()->Plot(id).port, nullptr);
    CmdPanelRequest gone = Request(1046, id);
    EXPECT_EQ(c.Serve(gone), 0);
    EXPECT_EQ(gone.argA.value, 0);
}

TEST(QuelmoPlotRequests, AProgramBuildsAPlotThroughTheRealWindow)
{
    PlotClient c;
    ASSERT_TRUE(EnsureInitialDataSets(*c.client));
    const std::string path = (std::filesystem::temp_directory_path() / "orv_plot_program.txt").string();
    {
        std::ofstream out(path);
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
    for (int32_t id = 15303; id < 15320 && !view; ++id)
        view = c.View(id);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->diagrams.Count(), 1);
    const Diagram& d = *view->diagrams.GetDiagram(0);
    ASSERT_EQ(d.CurveCount(), 2);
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
