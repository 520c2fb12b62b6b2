// Plot files in the program: a page of three diagrams named on the command
// line opens in a new plot window of the paper's proportions, whose menu the
// main window shows while it is active (a screenshot of the program goes to
// build/tests/artefacts/), and the window factory makes plot windows.
#include "app/QuelmoApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QMenuBar>

#include <filesystem>
#include <string>
#include <vector>

#include "app/DecMDIFrame.h"
#include "app/Quelmo.h"
#include "data/PlotSelection.h"
#include "data/QuelmoData.h"
#include "diagram/Diagram.h"
#include "plot/PlotMaker.h"
#include "platform/WinDefs.h"
#include "plotwin/DiagStyleDialog.h"
#include "support/DiagramFixtures.h"
#include "support/ModalDriver.h"
#include "plotwin/PlotFrame.h"
#include "plotwin/PlotWidget.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "shell/WindowFactory.h"
#include "support/PlotPageFixtures.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "support/UndoDepthScope.h"

namespace ORV_UNITY_ID {

namespace {

// A landscape page of a 2D, a 3D grid and a contour diagram side by side.
std::string WriteThreeDiagramPage(const std::string& name)
{
    // Two objects make up the saved page: this one carries the name and paper size, the list
    // carries the diagrams. SavePlotFile writes them together.
    DiagWindow page;
    DiagList list;
    page.Page().Settings().SetName("Drei Diagramme");
    page.Page().Settings().paperWidth = 297;
    page.Page().Settings().paperHeight = 210;
    std::unique_ptr<Diagram> diagrams[] = {plot_fixture::TwoD(), plot_fixture::Grid3D(), plot_fixture::Contour()};
    const char* names[] = {"links", "mitte", "rechts"};
    for (int i = 0; i < 3; ++i) {
        // Positions and sizes are fractions of the page. The left edges fall at 0.06, 0.39 and
        // 0.72, and with a width of 0.22 the last diagram ends at 0.94, so the three never
        // overlap. Only the 3D grid in the middle gets a third extent.
        diagrams[i]->SetPosition(0.06 + i * 0.33, 0.25);
        diagrams[i]->SetSize(0.22, 0.5, i == 1 ? 0.12 : 0);
        diagrams[i]->FitAllAxes(true);
        // The list takes the raw pointer, and the array entry is null afterwards, so the diagram
        // must not be reached through the array again.
        list.Insert(diagrams[i].release(), true, names[i], -1);
    }
    const std::string path = TestTempPath(name);
    // A null result means success. EXPECT is used because the fatal ASSERT forms need a function
    // that returns void.
    EXPECT_EQ(SavePlotFile(path.c_str(), page, list), nullptr);
    return path;
}

// Collects the plot windows in the order of the client's children; the cast drops windows of other
// kinds. The pointers stay valid only as long as those windows are open.
std::vector<PlotFrame*> PlotWindows(Quelmo& client)
{
    std::vector<PlotFrame*> out;
    for (DMDIChild* child : client.Children())
        if (auto* frame = dynamic_cast<PlotFrame*>(child))
            out.push_back(frame);
    return out;
}

// The share of pixels that are not white in a rectangle of the image.
double Ink(const QImage& image, const QRect& r)
{
    // The rectangle is clipped to the image first, so parts outside count neither as ink nor as
    // area, and a rectangle wholly outside gives 0 instead of a division by zero. QRect's right()
    // and bottom() are the last pixels inside, hence the inclusive bounds. The mask drops alpha;
    // any colour but pure white counts, however light.
    int dark = 0, all = 0;
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y) {
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x) {
            ++all;
            dark += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        }
    }
    return all ? double(dark) / all : 0;
}

// The app is left to each test, because the command line differs and the profile must be cleared
// before a program starts. Being a local of the test, the app is gone before the prompts and the
// undo depth are taken back.
class PlotFilesTest : public testing::Test {
protected:
    PlotFilesTest()
    {
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
        // Removes the stored "dgm" entry, so that nothing an earlier run left there reaches the
        // program under test.
        ProfileSection links(GetProductKey(), "Links");
        links.Store().Delete(links.KeyPath(), "dgm");
    }
    undo_fixture::DepthScope unsetDepth{-1};
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
};

}  // namespace

// The page is written first, because its path is part of the command line. The start files are
// processed after the main window is set up and shown, and the pending events are handled before
// anything is measured.
TEST_F(PlotFilesTest, CommandLinePlotFileOpensInAPlotWindowShowingItsPage)
{
    const std::string path = WriteThreeDiagramPage("drei.dgm");
    QuelmoApp app{{"orvanex", path}};
    app.InitMainWindow();
    app.Frame()->resize(1100, 800);
    app.Frame()->show();
    app.ProcessStartFiles();
    QApplication::processEvents();

    const std::vector<PlotFrame*> windows = PlotWindows(*app.Client());
    ASSERT_EQ(windows.size(), 1u);
    PlotFrame* frame = windows[0];
    PlotWidget* view = frame->PlotView();
    // The streamed text is evaluated only when the check fails, so Boxes()[0] is not touched while
    // the list is empty.
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes()[0].text;
    // The plot counter starts at 15302; the title counts from 15301.
    EXPECT_EQ(frame->WindowId(), 15303);
    ASSERT_EQ(view->diagrams.Count(), 3);
    EXPECT_EQ(view->diagrams.Node(2)->name, "rechts");
    EXPECT_FALSE(view->Modified());
    // TestTempPath decides the real file name, so the expected title takes it from the path and
    // not from "drei.dgm".
    EXPECT_EQ(frame->windowTitle().toStdString(),
              std::filesystem::path(path).filename().string() + ": Drei Diagramme, Diagramm 1");
    // A4 landscape frames 609 x 452.
    EXPECT_EQ(frame->size(), QSize(609, 452));

    // While the window is active the main window shows its popups.
    app.Client()->ActivateChild(frame);
    QApplication::processEvents();
    std::vector<std::string> tops;
    for (QAction* a : app.Frame()->menuBar()->actions())
        tops.push_back(a->text().toStdString());
    // The action texts keep the & that marks the shortcut letter, so it belongs to the compared
    // string.
    EXPECT_NE(std::find(tops.begin(), tops.end(), "&Ploteinstellungen"), tops.end());
    EXPECT_NE(std::find(tops.begin(), tops.end(), "A&nsicht"), tops.end());

    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    EXPECT_TRUE(app.Frame()->grab().toImage().save(dir + "/plot_window_three_diagrams.png"));
    // Each diagram leaves ink in its third of the page.
    const QImage shot = view->grab().toImage();
    for (int i = 0; i < 3; ++i) {
        // Page y grows upward and device y downward, so the top edge is at 0.75 and the height is
        // DevY(0.25) - DevY(0.75). The width is a difference too, which cancels any offset of the
        // mapping. For i = 1 the rectangle covers x from 0.39 to 0.61.
        const QRect third(view->Page().Mapping().DevX(0.06 + i * 0.33), view->Page().Mapping().DevY(0.75), view->Page().Mapping().DevX(0.22) - view->Page().Mapping().DevX(0),
                          view->Page().Mapping().DevY(0.25) - view->Page().Mapping().DevY(0.75));
        // Three pixels in a thousand are enough, since a diagram consists mostly of thin lines on
        // white.
        EXPECT_GT(Ink(shot, third), 0.003) << i;
    }
}

// One request serves twice: with a file it loads the page, and with the name cleared it makes an
// empty window. A request that carries an id takes that id instead of the next one from the
// counter.
TEST_F(PlotFilesTest, TheFactoryMakesEmptyAndFilePlotWindows)
{
    const std::string path = WriteThreeDiagramPage("fabrik.dgm");
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->show();
    WindowOpenRequest request;
    request.newWindow = true;
    request.file = path;
    auto* loaded = dynamic_cast<PlotFrame*>(TheWindowFactory().Create(WK_PLOT, app.Client(), request));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->PlotView()->diagrams.Count(), 3);
    request.file.clear();
    auto* empty = dynamic_cast<PlotFrame*>(TheWindowFactory().Create(WK_PLOT, app.Client(), request));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->PlotView()->diagrams.Count(), 0);
    // The empty window is the second one, with id 15304, and 15304 - 15301 gives the 3 in its
    // name.
    EXPECT_EQ(empty->PlotView()->Page().Settings().Name(), "Plot 3");
    EXPECT_EQ(empty->WindowId(), loaded->WindowId() + 1);
    // Restored from a project: the stored id.
    WindowOpenRequest restored;
    restored.id = 15400;
    auto* kept = dynamic_cast<PlotFrame*>(TheWindowFactory().Create(WK_PLOT, app.Client(), restored));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->WindowId(), 15400);
}

// MakePlot is called twice with the same selection object: first without a target, which makes a
// window, then with that window and its diagram 1 as the target, which adds to it.
TEST_F(PlotFilesTest, SelectedSetsBecomeANewPlotWindowAndJoinItAsTarget)
{
    QuelmoApp app{{"orvanex"}};
    app.InitMainWindow();
    app.Frame()->show();
    DataSetStore& store = app.Client()->Sets();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(store.EnsureSet(i));
        QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
        set->X.InitCopy(*ValuesArry({0, 1, 2}), ArryElemType::Double, 0);
        set->Y.InitCopy(*ValuesArry({2, 1, 3}), ArryElemType::Double, 0);
    }
    PlotSelection sel(&store);
    sel.ResetWords();
    sel.SetAllFlagWords(0);
    for (int n : {1, 2}) {
        // MoveTo chooses the set whose word CurrentWord then refers to, so it has to come before
        // each assignment.
        sel.MoveTo(n);
        sel.CurrentWord() = PSW_Selected | (4u << 16);
    }
    ModalDriver driver;
    // The answer must be queued before MakePlot, which does not return until its modal dialog is
    // closed.
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    int32_t target[2] = {0, 0};
    PlotFrame* frame = app.Client()->MakePlot(sel, target, false);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    // Set names count from 1: sets 1 and 2 appear as D2 and D3. The 2 after "Plot" is 15303 -
    // 15301.
    EXPECT_EQ(frame->PlotView()->Page().Settings().Name(), "Plot 2: D2, D3");
    EXPECT_EQ(frame->windowTitle().toStdString(), "Plot 2: D2, D3");
    ASSERT_EQ(frame->PlotView()->diagrams.Count(), 1);
    EXPECT_EQ(frame->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 2);

    // The same window as target: its diagram takes the next set.
    sel.SetAllFlagWords(0);
    sel.MoveTo(0);
    sel.CurrentWord() = PSW_Selected | kPlotSharedAxes;
    int32_t again[2] = {frame->WindowId(), 1};
    EXPECT_EQ(app.Client()->MakePlot(sel, again, false), frame);
    EXPECT_EQ(frame->PlotView()->diagrams.GetDiagram(0)->CurveCount(), 3);
    // Still 1: no second dialog was answered while the set was added to the existing diagram.
    EXPECT_EQ(driver.Acted(), 1);
}

}  // namespace ORV_UNITY_ID
