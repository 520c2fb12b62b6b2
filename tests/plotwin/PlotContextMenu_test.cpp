// The plot window's context menu opened by the right button and the menu
// key, offscreen: the popup of the object under the point comes first,
// titled with its name, then the page's fixed items; and the file
// information (6845) asks for diagram files under "PlotWin".
#include "plotwin/PlotWidget.h"
#include "diagram/DiagramLegend.h"

#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QTest>

#include <string>
#include <vector>

#include "diagram/Axis.h"
#include "diagram/DiagObjRef.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "plot/PlotMouse.h"
#include "platform/Commands.h"
#include "platform/QtClipboardPort.h"
#include "plotwin/PlotWindowCommands.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"
#include "ui/FileInfoOpener.h"

namespace ORV_UNITY_ID {

namespace {

// A 2D diagram with axes 0..1 and a curve with a legend entry.
Diagram* LegendDiagram()
{
    auto* d = new Diagram(DT_2D);
    for (int dir = 0; dir < 2; ++dir) {
        AxisSpec s;
        s.Init(dir, 0);
        if (Axis* a = d->AddAxis(s))
            a->SetLimits(0, 1, 5);
    }
    std::vector<double> x, y;
    for (int i = 0; i <= 20; ++i) {
        x.push_back(i / 20.0);
        y.push_back(0.5);
    }
    Curve* c = d->AddCurve(ValuesArry(x).release(), ValuesArry(y).release(), nullptr, 1, true, false);
    c->legend.text = "Messung";
    d->s.legendShown = 1;
    d->s.legendX = 0.6;
    d->s.legendY = 0.95;
    d->SetPosition(0.15, 0.15);
    d->SetSize(0.75, 0.7, 0);
    return d;
}

// One shown item: a command id, 0 for a separator, -1 for a popup.
struct Shown {
    int id;
    std::string text;
    std::vector<Shown> popup;
};

std::vector<Shown> Items(const QMenu& menu)
{
    std::vector<Shown> out;
    for (const QAction* a : menu.actions()) {
        if (a->isSeparator())
            out.push_back({0, {}, {}});
        else if (a->menu())
            out.push_back({-1, a->text().toStdString(), Items(*a->menu())});
        else
            out.push_back({ActionCommandId(a), a->text().toStdString(), {}});
    }
    return out;
}

std::vector<int> Ids(const std::vector<Shown>& items)
{
    std::vector<int> ids;
    for (const Shown& s : items)
        ids.push_back(s.id);
    return ids;
}

// Records each menu instead of running it.
class MenuPlot : public PlotWidget {
public:
    using PlotWidget::PlotWidget;
    void ExecContextMenu(QMenu& menu, QPoint global) override
    {
        menus.push_back(Items(menu));
        at.push_back(mapFromGlobal(global));
    }
    std::vector<std::vector<Shown>> menus;
    std::vector<QPoint> at;
};

bool Show(PlotWidget& w, int diagrams)
{
    for (int k = 0; k < diagrams; ++k)
        w.AddDiagram(LegendDiagram(), true, "A", -1);
    w.SelectDiagram(0, true);
    w.resize(600, 420);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, 30000))
        return false;
    w.repaint();
    return true;
}

const std::vector<int> kPageItems = {6675, 6711, 6941, 0, 6846, 6900, 6902, 0, 6888};

// Records the dialogs the description lines ask for.
class DescriptionLauncher : public PlotDialogLauncher {
public:
    bool Open(PlotWindow&, const PlotDialogRequest& r) override
    {
        requests.push_back(r);
        return true;
    }
    std::vector<PlotDialogRequest> requests;
};

}  // namespace

TEST(PlotContextMenu, TheRightButtonShowsTheObjectPopupBeforeThePageItems)
{
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    MenuPlot w(nullptr, "Plot 1");
    ASSERT_TRUE(Show(w, 1));

    // Beside the diagram: the page items alone, nothing marked.
    QTest::mouseClick(&w, Qt::RightButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_EQ(w.menus.size(), 1u);
    EXPECT_EQ(Ids(w.menus[0]), kPageItems);
    EXPECT_EQ(w.menus[0][0].text, "&Einfügen\tStrg+V");
    EXPECT_EQ(w.at[0], QPoint(4, 4));
    EXPECT_EQ(w.GetMarkedObject(), nullptr);

    // On the legend: its popup first, titled with its name, and it is marked.
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(*w.CurrentDiagram(), r));
    const QPoint legend(w.Page().Mapping().DevX((r.x0 + r.x1) / 2), w.Page().Mapping().DevY((r.y0 + r.y1) / 2));
    QTest::mouseClick(&w, Qt::RightButton, Qt::NoModifier, legend);
    ASSERT_EQ(w.menus.size(), 2u);
    const std::vector<Shown>& menu = w.menus[1];
    ASSERT_EQ(menu.size(), kPageItems.size() + 1);
    EXPECT_EQ(menu[0].id, -1);
    EXPECT_EQ(menu[0].text, "Legende");
    const std::vector<int> ids = Ids(menu);
    EXPECT_EQ(std::vector<int>(ids.begin() + 1, ids.end()), kPageItems);
    ASSERT_NE(w.GetMarkedObject(), nullptr);
    EXPECT_EQ(w.GetMarkedObject()->kind, DOK_Legend);

    // The menu key opens it at the top left corner; the left button none.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(300, 200), w.mapToGlobal(QPoint(300, 200)));
    QCoreApplication::sendEvent(&w, &key);
    ASSERT_EQ(w.menus.size(), 3u);
    EXPECT_EQ(w.at[2], QPoint(0, 0));
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(w.menus.size(), 3u);
}

TEST(PlotContextMenu, TwoDiagramsAddChoosingAndOutlining)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    MenuPlot w(nullptr, "Plot 2");
    ASSERT_TRUE(Show(w, 2));
    w.ShowContextMenu(QPoint(4, 4));
    ASSERT_EQ(w.menus.size(), 1u);
    EXPECT_EQ(Ids(w.menus[0]), (std::vector<int>{6675, 6711, 6941, 0, 6846, 6891, 6900, 6902, 0, 6881, 6888}));
}

TEST(PlotContextMenu, CurvePopupShowsItsDescriptionAndDataPoint)
{
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    MenuPlot w(nullptr, "Plot 1");
    ASSERT_TRUE(Show(w, 1));
    // Point 10 of the curve (x 0.5, y 0.5) in the box at 0.15 (0.75 wide,
    // 0.7 high in effect).
    const QPoint point(w.Page().Mapping().DevX(0.525), w.Page().Mapping().DevY(0.5));
    QTest::mouseClick(&w, Qt::RightButton, Qt::NoModifier, point);
    ASSERT_EQ(w.menus.size(), 1u);
    ASSERT_EQ(w.menus[0][0].id, -1);
    EXPECT_EQ(w.menus[0][0].text, "Kurve 1");
    const std::vector<Shown>& popup = w.menus[0][0].popup;
    EXPECT_EQ(Ids(popup), (std::vector<int>{6671, 6672, 6673, 6674, 0, 6676, 6676, 0, 6680, 6680, 6681}));
    std::vector<std::string> texts;
    for (const Shown& item : popup)
        texts.push_back(item.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"&Bearbeiten\tEingabe", "&Kopieren\tStrg+C", "&Ausschneiden\tStrg+X",
                                               "&Löschen\tEntf", "", "Messung", "... bearbeiten", "",
                                               "[10]: x=0.5, y=0.5", "... bearbeiten", "... Koordinaten kopieren"}));

    // The description line opens the legend entry of the curve; the last
    // item copies the point's values.
    DescriptionLauncher launcher;
    PlotDialogLauncher* previous = SetPlotDialogLauncher(&launcher);
    PlotWindowCommands commands(w);
    EXPECT_TRUE(commands.Handle(6676, 0, nullptr));
    SetPlotDialogLauncher(previous);
    EXPECT_EQ(launcher.requests, (std::vector<PlotDialogRequest>{{POD_Legend, -10, 0}}));
    EXPECT_TRUE(commands.Handle(6681, 0, nullptr));
    QtClipboardPort port(&w);
    std::string text;
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.GetText(text));
    port.Close();
    EXPECT_EQ(text, "0.5\t0.5");
}

TEST(PlotContextMenu, FileInformationAsksForDiagramFilesUnderPlotWin)
{
    std::vector<FileInfoRequest> requests;
    SetFileInfoOpener([&requests](const FileInfoRequest& r) { requests.push_back(r); });
    PlotWidget w(nullptr, "Plot 3");
    PlotWindowCommands commands(w);
    EXPECT_TRUE(commands.Handle(6845, 0, nullptr));
    SetFileInfoOpener(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, &w);
    EXPECT_EQ(requests[0].section, "PlotWin");
    EXPECT_EQ(requests[0].mode, 3);
    EXPECT_EQ(requests[0].loadableTypes, (std::vector<int32_t>{21, 15, 16, 20, 27, 29, 14, 13}));
    EXPECT_TRUE(requests[0].fileName.empty());
}

}  // namespace ORV_UNITY_ID
