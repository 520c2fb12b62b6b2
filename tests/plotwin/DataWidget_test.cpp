// The data view on the screen: a 2D and a 3D view in their frame, the
// context menu with the marked curve's popup, the conversion into a plot
// window, the zoom by rectangle (exact with Shift, rounded without), the
// frame's menu and keys and its answers to the client's notices.
#include "plotwin/DataWidget.h"
#include "diagram/DiagramPainter.h"
#include "diagram/DiagramLegend.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "data/ColorPalette.h"
#include "data/ClipFormat.h"
#include "data/DataSetStore.h"
#include "data/FakeClipboard.h"
#include "data/SetClipboard.h"
#include "data/QuelmoData.h"
#include "diagram/ArryValues.h"
#include "diagram/Axis.h"
#include "diagram/Curve.h"
#include "diagram/DiagObjRef.h"
#include "plot/PlotWindow.h"
#include "platform/Commands.h"
#include "plotwin/DataFrame.h"
#include "plotwin/PlotWidget.h"
#include "shell/ClientVisit.h"
#include "support/ArtefactShot.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Owns the plot windows it hands out. They live on the heap, so a pointer from an earlier
// conversion stays valid when a later one makes the vector grow.
class Client : public DataViewClient {
public:
    const ColorPalette& ViewPalette() const override { return palette; }
    void SetViewPalette(const ColorPalette& p) override { palette = p; }
    void NotifyDisplayChanged(int32_t) override {}
    PlotWindow* NewPlotWindow(const std::string& title) override
    {
        // The widget gets no Qt parent, so the unique_ptr is its only owner and the caller merely
        // borrows the pointer.
        plots.push_back(std::make_unique<PlotWidget>(nullptr, title.c_str()));
        return plots.back().get();
    }
    ColorPalette palette;
    std::vector<std::unique_ptr<PlotWidget>> plots;
};

// Fills set i with 40 points, x running from 0 to 9.75 in steps of 0.25. Phase and height depend
// on i: set 0 swings within 1 and set 1 within 2, so the two curves can be told apart in the
// pictures.
void AddPair(DataSetStore& store, int i, const char* title)
{
    // A failed ASSERT leaves only this helper; the test that called it runs on.
    ASSERT_TRUE(store.EnsureSet(i));
    QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
    std::vector<double> x, y;
    for (int k = 0; k < 40; ++k) {
        x.push_back(k * 0.25);
        y.push_back(std::sin(k * 0.25 + i) * (i + 1));
    }
    set->X.InitCopy(*ValuesArry(x), ArryElemType::Double, 0);
    set->Y.InitCopy(*ValuesArry(y), ArryElemType::Double, 0);
    set->Set2D(true);
    set->SetTitle(title);
}

// Fills set i with a 12 by 12 surface over x and y from 0 to 11. Set2D(false) at the end is what
// makes a view of this set three-dimensional.
void AddGrid(DataSetStore& store, int i)
{
    ASSERT_TRUE(store.EnsureSet(i));
    QuelmoData* set = store.GetSet(static_cast<uint32_t>(i));
    std::vector<double> x, y, z;
    for (int k = 0; k < 12; ++k) {
        x.push_back(k);
        y.push_back(k);
    }
    // b runs fastest, so the value for a and b lies at a * 12 + b: a = 1, b = 2 gives index 14 of
    // 144.
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 12; ++b)
            z.push_back(std::cos(a * 0.4) * std::sin(b * 0.3));
    set->X.InitCopy(*ValuesArry(x), ArryElemType::Double, 0);
    set->Y.InitCopy(*ValuesArry(y), ArryElemType::Double, 0);
    auto zm = std::make_unique<Arry>();
    VectorToMatrix(*zm, z, 12, 12);
    set->Z.InitCopy(*zm, ArryElemType::Double, 0);
    set->Set2D(false);
}

// Prepares two curves and one surface but no view, because each test chooses its own sets. view
// and frame stay null until Open() has run, and State() needs the frame.
class DataViewHost : public testing::Test {
protected:
    DataViewHost()
    {
        AddPair(store, 0, "Messung");
        AddPair(store, 1, "");
        AddGrid(store, 2);
        client.resize(700, 560);
    }
    // Builds the view inside its frame, then sets it up, then names the shown sets as pointer and
    // count. The indices count from zero, the names in the window title from one.
    void Open(std::vector<int32_t> shown)
    {
        view = new DataWidget(nullptr, &store, dataClient, -1);
        frame = new DataFrame(&client, 101, view);
        view->Core().Setup();
        view->Core().SetShownSets(shown.data(), static_cast<int>(shown.size()), 1012);
        frame->resize(500, 400);
        client.show();
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&client, 30000));
        // Paints at once, so a test can read the diagram, its axes and the page mapping right
        // after Open().
        view->repaint();
    }
    // Asks the frame for a command's state without running the command. Each call uses a new
    // enabler, so nothing carries over from an earlier question.
    CommandEnabler State(int id)
    {
        CommandEnabler ce(id);
        frame->EnableCommand(ce);
        return ce;
    }

    // The order matters on the way down: the MDI area is destroyed first, while the store and the
    // data client handed to the view still exist.
    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    DataSetStore store;
    Client dataClient;
    QMdiArea client;
    DataWidget* view = nullptr;
    DataFrame* frame = nullptr;
};

}  // namespace

TEST_F(DataViewHost, TwoAndThreeDimensionalViews)
{
    Open({0, 1});
    EXPECT_EQ(frame->windowTitle().toStdString(), "Datenansicht D1, D2");
    EXPECT_EQ(view->diagram.Type(), DT_2D);
    EXPECT_TRUE(view->diagram.ShowLegend(-1));
    SaveArtefactShot(frame, "dataview_2d");

    // The temporary vector lives until the end of the full expression, long enough for the call.
    // The new list replaces the old one, so the title names D3 alone and the type follows the
    // surface set.
    view->Core().SetShownSets(std::vector<int32_t>{2}.data(), 1, 1012);
    view->repaint();
    EXPECT_EQ(view->diagram.Type(), DT_3D);
    EXPECT_EQ(frame->windowTitle().toStdString(), "Datenansicht D3");
    SaveArtefactShot(frame, "dataview_3d");
}

TEST_F(DataViewHost, ContextMenuPutsTheMarkedCurvesPopupFirst)
{
    Open({0, 1});
    DiagObjRef curve;
    curve.Set(DOK_Curve, 0, 0);
    // Marking has to come before the menu is built, since the first entry depends on the marked
    // object.
    ASSERT_TRUE(view->MarkObject(curve, false));
    std::unique_ptr<QMenu> menu(view->BuildContextMenu(QPoint(200, 200)));
    ASSERT_FALSE(menu->actions().isEmpty());
    QMenu* object = menu->actions().first()->menu();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->title().startsWith("Kurve"));
    std::vector<int> ids;
    // One entry per action, separators included, so a position in ids is also a position in the
    // popup.
    for (QAction* a : object->actions())
        ids.push_back(ActionCommandId(a));
    // The slice below reads ids[6] to ids[9], which takes ten entries.
    ASSERT_GE(ids.size(), 10u);
    // Edit first, then the copy as a curve before the copy of the set.
    EXPECT_EQ(ids[0], 6671);
    EXPECT_EQ(ids[1], 7234);
    EXPECT_EQ(ids[2], 6672);
    const std::vector<int> styles(ids.begin() + 6, ids.begin() + 10);
    EXPECT_EQ(styles, (std::vector<int>{7238, 7239, 7240, 7241}));
    // The set's title, as items of the set manager.
    EXPECT_EQ(object->actions()[10]->text().toStdString(), "Messung");
    // The type popup checks the current type command.
    CommandEnabler automatic = State(7209);
    EXPECT_EQ(automatic.checked, 1);
    // popup() returns at once, unlike exec(), so both menus can stand open while their pictures
    // are taken.
    menu->popup(QPoint(10, 10));
    object->popup(QPoint(200, 10));
    SaveArtefactShot(menu.get(), "dataview_context_menu");
    SaveArtefactShot(object, "dataview_object_popup");
    object->hide();
    menu->hide();
}

TEST_F(DataViewHost, ConvertToPlotWindowCopiesTheDiagramAndKeepsTheView)
{
    Open({0, 1});
    PlotWindow* plot = view->ConvertToPlotWindow();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Page().Settings().Name(), "Plot von Datenansicht D1, D2");
    Diagram* copy = plot->GetCurrentDiagram();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->CurveCount(), 2);
    EXPECT_EQ(copy->s.textColor, PageMapping::kNone);
    EXPECT_EQ(copy->GetCurve(0)->legend.text, "Messung");
    // The automatic legend sits at the top right with anchor 0x50: the copy
    // takes its rectangle's top left corner, kept on the page, with anchor 0.
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(view->diagram, r));
    // Both lines push the rectangle back onto a page that runs from 0 to 1, y upwards, without
    // changing its size. With x from 0.9 to 1.1 the width is 0.2, so left becomes 0.8; with y from
    // -0.1 to 0.2 the height is 0.3, so top becomes 0.3.
    const double left = std::max(std::min(r.x0, 1 - (r.x1 - r.x0)), 0.0);
    const double top = std::min(std::max(r.y1, r.y1 - r.y0), 1.0);
    // The copy stores the legend position as a fraction of its diagram box, not of the page: with
    // a box starting at 0.1 and 0.8 wide, a left edge of 0.8 becomes 0.875.
    EXPECT_NEAR(copy->s.legendX, (left - copy->s.boxX) / copy->s.boxWidth, 1e-12);
    EXPECT_NEAR(copy->s.legendY, (top - copy->s.boxY) / copy->s.boxHeight, 1e-12);
    EXPECT_EQ(copy->s.legendFlags & 0xF0, 0);
    EXPECT_TRUE(frame->isVisible());

    // A hidden legend is switched on at (0.1, 0.9).
    view->Core().ToggleLegend();
    ASSERT_FALSE(view->diagram.ShowLegend(-1));
    PlotWindow* second = view->ConvertToPlotWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->GetCurrentDiagram()->ShowLegend(-1));
    EXPECT_DOUBLE_EQ(second->GetCurrentDiagram()->s.legendX, 0.1);
    EXPECT_DOUBLE_EQ(second->GetCurrentDiagram()->s.legendY, 0.9);
}

TEST_F(DataViewHost, ZoomSetsTheDraggedRangeExactlyWithShiftAndRoundedWithout)
{
    Open({0});
    Axis* x = view->diagram.GetAxisAt(0, 0);
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(view->Page().Mapping().MappingValid());
    const int x1 = view->Page().Mapping().OriginX() + view->Page().Mapping().PageWidthPx() / 3, x2 = view->Page().Mapping().OriginX() + view->Page().Mapping().PageWidthPx() / 2;
    // Pixel to page position to axis value: with origin 20 and scale 600, pixel 220 lies at 200 /
    // 600 = 0.333. The values are taken before the zoom, because the zoom changes the scale they
    // are read from.
    const double lo = x->ValueAtPage((x1 - view->Page().Mapping().OriginX()) / view->Page().Mapping().ScaleX());
    const double hi = x->ValueAtPage((x2 - view->Page().Mapping().OriginX()) / view->Page().Mapping().ScaleX());
    // Writes the tracker's corners directly in place of mouse events. It is called anew before
    // each zoom, so the second does not depend on what the first left in the tracker.
    auto drag = [&] {
        view->Tracker().start = DevPoint{x1, 100};
        view->Tracker().current = DevPoint{x2, 200};
        view->Tracker().depthStart = view->Tracker().depthCurrent = 0;
    };
    // Cleared first, so that finding the flag set afterwards shows the zoom itself fixed the
    // limits.
    view->options &= ~DPO_FixedLimits;
    drag();
    view->Core().ZoomToSelection(true);
    EXPECT_DOUBLE_EQ(x->scale.lower, lo);
    EXPECT_DOUBLE_EQ(x->scale.upper, hi);
    EXPECT_TRUE(view->options & DPO_FixedLimits);

    view->options &= ~DPO_FixedLimits;
    // The first zoom left its own limits on the axis. After this call the same two pixels may
    // stand for other values, so lo2 and hi2 are read afresh.
    view->FitAxes(false);
    const double lo2 = x->ValueAtPage((x1 - view->Page().Mapping().OriginX()) / view->Page().Mapping().ScaleX());
    const double hi2 = x->ValueAtPage((x2 - view->Page().Mapping().OriginX()) / view->Page().Mapping().ScaleX());
    drag();
    view->Core().ZoomToSelection(false);
    // Rounding may only widen the range. For a drag from 3.27 to 4.81, limits of 3 and 5 pass,
    // while 3.5 and 5 would cut off part of it. At least one limit must move, or the result would
    // be the same as with Shift.
    EXPECT_LE(x->scale.lower, lo2);
    EXPECT_GE(x->scale.upper, hi2);
    EXPECT_TRUE(x->scale.lower != lo2 || x->scale.upper != hi2);
    EXPECT_TRUE(view->options & DPO_FixedLimits);
}

TEST_F(DataViewHost, FrameMenuKeysAndNotices)
{
    Open({0});
    QMenu* popup = frame->Menu()->actions().first()->menu();
    ASSERT_NE(popup, nullptr);
    // The title is compared whole, with the ampersand for the access key and the two trailing
    // spaces.
    EXPECT_EQ(popup->title().toStdString(), "&Anzeige  ");
    EXPECT_EQ(ActionCommandId(popup->actions().first()), 7203);
    EXPECT_TRUE(State(7203).enabled);
    EXPECT_TRUE(State(7206).enabled);
    // KeyCommand() needs no view: it only turns a key into a command number. Running the command
    // is a separate step, done below through the frame.
    EXPECT_EQ(DataWidget::KeyCommand(Qt::Key_3), 7207);
    EXPECT_EQ(DataWidget::KeyCommand(Qt::Key_Delete), 6674);
    // Set 0 holds plain x and y data, so the 3D type can only come from the command.
    frame->HandleCommand(7207, 0, nullptr);
    EXPECT_EQ(view->diagram.Type(), DT_3D);
    EXPECT_EQ(State(7207).checked, 1);

    // Notice 5 through the client's visit: the first matching view.
    store.GetSet(0)->flags |= kDataViewMarkFlag;
    VisitRequest r;
    r.code = VISIT_FIND_VIEW;
    r.a4 = kDataViewMarkFlag;
    r.a8 = 2;
    frame->DataRequest(r);
    EXPECT_EQ(r.window, frame);
}

TEST_F(DataViewHost, PasteRefusesCurvesAndDataSetsAndShowsSetObjects)
{
    Open({0});
    const struct {
        int32_t format;
        const char* text;
    } refused[] = {
        {ClipCurve, "Diagramme und Kurven können nicht in Datenansichten eingefügt werden!"},
        {ClipDiagram, "Diagramme und Kurven können nicht in Datenansichten eingefügt werden!"},
        {ClipPlot, "Diagramme und Kurven können nicht in Datenansichten eingefügt werden!"},
        {ClipPolynomial, "Diagramme und Kurven können nicht in Datenansichten eingefügt werden!"},
        {ClipArray, "Diagramme und Kurven können nicht in Datenansichten eingefügt werden!"},
        {ClipDataSet, "Datenansichten können nur Datensatz-Objekte darstellen!"},
    };
    // Every format gets the same three bytes, so the choice of message depends on the format
    // alone. A new clipboard and cleared prompts in each round make the count of one box belong to
    // that round.
    for (const auto& c : refused) {
        FakeClipboard clip;
        clip.formats[ClipFormatRegName(c.format)] = {1, 2, 3};
        prompts.Clear();
        view->Paste(clip);
        ASSERT_EQ(prompts.Boxes().size(), 1u) << c.format;
        // Only part of the box text has to match, so the message may stand within a longer text.
        EXPECT_EQ(prompts.Boxes()[0].text.find(c.text) != std::string::npos, true) << prompts.Boxes()[0].text;
    }
    // A set object of set 2 shows that set.
    FakeClipboard clip;
    // Index 1 is the set named D2. It joins set 0 instead of replacing it, so the title ends as
    // D1, D2. The prompts are cleared again because the last refusal left its box there.
    ASSERT_TRUE(CopySetToClipboard(clip, store, 1));
    prompts.Clear();
    view->Paste(clip);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_TRUE(view->Core().IsShown(1));
    EXPECT_EQ(frame->windowTitle().toStdString(), "Datenansicht D1, D2");
}

}  // namespace ORV_UNITY_ID
