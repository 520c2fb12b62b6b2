// Mouse events on a plot widget and on a diagram control in a dialog,
// offscreen: a click marks the legend (screenshot in build/tests/artefacts/),
// a rubber band zooms the axis group the keys name to limits computed by
// hand, and mouse moves repaint only the tracker's frames over the cached
// page, never the diagram.
#include "plotwin/PlotWidget.h"
#include "diagram/DiagramLegend.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QTest>

#include <memory>

#include "data/ClipFormat.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Axis.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramPainter.h"
#include "plot/PlotMouse.h"
#include "platform/QtClipboardPort.h"
#include "plotwin/DiagControl.h"
#include "plotwin/DiagPrnWidget.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// mkpath also succeeds when the directory is already there, so every test may call this without
// checking.
QString ArtefactPath(const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    return dir + "/" + name;
}

// Axes 0..1 in the given groups, a sine-like curve with a legend entry.
Diagram* SampleDiagram(int groups)
{
    // The caller gets a bare pointer and has to pass it on to a window's AddDiagram.
    auto* d = new Diagram(DT_2D);
    // Each group gets an x and a y axis. GetAxis counts three places per group, so the x axis of
    // the second group is found at index 3, not 2.
    for (int g = 0; g < groups; ++g)
        for (int dir = 0; dir < 2; ++dir) {
            AxisSpec s;
            s.Init(dir, g);
            if (Axis* a = d->AddAxis(s))
                a->SetLimits(0, 1, 5);
        }
    // 41 points over x = 0 to 1 and about one full period: y rises to 0.8 at x = 0.25 and falls to
    // 0.2 at x = 0.75. Bands and clicks in the tests are placed with this course in mind.
    std::vector<double> x, y;
    for (int i = 0; i <= 40; ++i) {
        x.push_back(i / 40.0);
        y.push_back(0.5 + 0.3 * std::sin(i / 40.0 * 6.283));
    }
    Curve* c = d->AddCurve(ValuesArry(x).release(), ValuesArry(y).release(), nullptr, 1, true, false);
    c->legend.text = "Messung";
    c->line.pattern = 0;
    d->s.legendShown = 1;
    d->s.legendX = 0.6;
    d->s.legendY = 0.95;
    // The tests calculate with this box: a relative position u lies at 0.15 + 0.75 * u across the
    // page, and v at 0.15 + 0.7 * v up the page.
    d->SetPosition(0.15, 0.15);
    d->SetSize(0.75, 0.7, 0);
    return d;
}

// The sample diagram on the plot, shown 600 x 420 and painted.
bool ShowSample(PlotWidget& w)
{
    // The size is set before the window is shown and painted, because the tests turn page
    // positions into pixels straight afterwards. Returns false if the window is not exposed within
    // 30 seconds.
    w.AddDiagram(SampleDiagram(1), true, "A", -1);
    w.SelectDiagram(0, true);
    w.resize(600, 420);
    w.show();
    if (!QTest::qWaitForWindowExposed(&w, 30000))
        return false;
    w.repaint();
    return true;
}

// Records the dialogs asked for.
class RecordingLauncher : public PlotDialogLauncher {
public:
    // Keeps a copy of the request and reports it as handled, so no dialog opens and the test does
    // not block.
    bool Open(PlotWindow&, const PlotDialogRequest& r) override
    {
        requests.push_back(r);
        return true;
    }
    std::vector<PlotDialogRequest> requests;
};

// Converts a page position into a pixel of the widget. The result holds only for the window's
// present size, so call it after the window has been laid out.
QPoint Dev(DiagWindow& w, double x, double y)
{
    return {w.Page().Mapping().DevX(x), w.Page().Mapping().DevY(y)};
}

}  // namespace

TEST(TrackerMouse, ClickMarksTheLegendOfAPlot)
{
    // The result is not checked: without this file the test runs on with whatever font Qt finds.
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 1");
    ASSERT_TRUE(ShowSample(w));
    Diagram& d = *w.CurrentDiagram();
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(d, r));
    // The centre of the legend, well away from its edges.
    const QPoint legend = Dev(w, (r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, legend);
    ASSERT_NE(w.GetMarkedObject(), nullptr);
    EXPECT_EQ(w.GetMarkedObject()->kind, DOK_Legend);
    std::string name;
    EXPECT_TRUE(w.GetMarkedName(name, -1, -1));
    EXPECT_EQ(name, "Legende");
    QCoreApplication::processEvents();
    w.repaint();
    const QImage shot = w.grab().toImage();
    shot.save(ArtefactPath("PlotMarkedLegend.png"));
    // The marking's frames lie on the legend's outline.
    EXPECT_EQ(w.Overlay().Count(), 3u);

    // Dragging the legend repaints the frames over the cached page; the
    // page is rendered again only after the release has moved the legend.
    QCoreApplication::processEvents();
    // Read after the pending events, so that a repaint still due from the marking does not count
    // as one caused by the drag.
    const int renders = w.View().Renders();
    const double x0 = d.s.legendX;
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, legend);
    // Five steps of 6 pixels, up to 30. The events are processed after each step, so a page
    // rendered during the drag would show up in the count.
    for (int k = 1; k <= 5; ++k) {
        QTest::mouseMove(&w, legend + QPoint(6 * k, 0));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w.View().Renders(), renders);
    EXPECT_EQ(w.Overlay().Count(), 1u) << "the outline being dragged";
    // Released where the last move ended, so the whole shift is 30 pixels.
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, legend + QPoint(30, 0));
    // The state is 3 after moving an object; the zoom by rubber band in the next test ends with 2.
    EXPECT_EQ(w.Tracker().GetState(2, 2), 3) << "moved and marked again";
    // 30 pixels of the 600-pixel page on a box 0.75 wide.
    EXPECT_NEAR(d.s.legendX - x0, 30.0 / w.Page().Mapping().ScaleX() / 0.75, 1e-9);
    // The new position is already stored at the release, but the page is rendered only when the
    // paint event is delivered.
    QCoreApplication::processEvents();
    EXPECT_GT(w.View().Renders(), renders);

    // Up moves the marked legend 0.025 of the page (in box units).
    const double y0 = d.s.legendY;
    // The page step is divided by the box height 0.7, since the legend's position counts in units
    // of the box: 0.025 / 0.7 is about 0.036.
    QTest::keyClick(&w, Qt::Key_Up);
    EXPECT_NEAR(d.s.legendY - y0, 0.025 / 0.7, 1e-9);
}

TEST(TrackerMouse, RubberBandOnAPlotZoomsToTheBand)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 2");
    ASSERT_TRUE(ShowSample(w));
    Diagram& d = *w.CurrentDiagram();
    // Relative (0.2, 0.1) to (0.6, 0.3): below the curve, away from the legend.
    const auto rel = [&](double u, double v) { return Dev(w, 0.15 + 0.75 * u, 0.15 + 0.7 * v); };
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, rel(0.2, 0.1));
    // Read after the press, so only what the moves cause is counted.
    const int renders = w.View().Renders();
    QTest::mouseMove(&w, rel(0.4, 0.2));
    w.repaint();
    EXPECT_EQ(w.Overlay().Count(), 1u) << "the rubber band";
    QTest::mouseMove(&w, rel(0.6, 0.3));
    // Painted at once, so a rendering caused by the band would already be in the count that
    // follows.
    w.repaint();
    EXPECT_EQ(w.View().Renders(), renders) << "a band repaints over the cached page";
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, rel(0.6, 0.3));
    EXPECT_EQ(w.Tracker().GetState(2, 2), 2);
    // Without keys the band acts on the first group, whose x and y axes are 0 and 1.
    const Axis* x = d.GetAxis(0);
    const Axis* y = d.GetAxis(1);

    // Fitted with rounding around the band (a pixel is 1 / 450 of the box).
    EXPECT_LE(x->scale.lower, 0.2 + 0.003);
    EXPECT_GE(x->scale.upper, 0.6 - 0.003);
    EXPECT_LE(y->scale.lower, 0.1 + 0.003);
    EXPECT_GE(y->scale.upper, 0.3 - 0.003);
    // The band is 0.4 wide and 0.2 high. The limits 0.6 and 0.5 leave room for rounding to even
    // scale values, but an axis still running from 0 to 1 fails.
    EXPECT_LT(x->scale.upper - x->scale.lower, 0.6) << "zoomed in";
    EXPECT_LT(y->scale.upper - y->scale.lower, 0.5);
    EXPECT_TRUE(w.Overlay().Empty());
}

TEST(TrackerMouse, ControlZoomsGroupTwoWithCtrlAndShift)
{
    QDialog dialog;
    dialog.resize(420, 320);
    // The dialog is the control's parent and deletes it, so the bare pointer is enough.
    auto* control = new DiagControl(&dialog, 501);
    control->setGeometry(10, 10, 400, 300);
    control->AddDiagram(SampleDiagram(2), true, "Vorschau", -1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    control->repaint();
    Diagram& d = *control->GetCurrentDiagram();
    // Takes the box from the diagram instead of fixed numbers, and its height from the projection.
    const auto rel = [&](double u, double v) {
        return QPoint(control->Page().Mapping().DevX(d.s.boxX + d.s.boxWidth * u), control->Page().Mapping().DevY(d.s.boxY + d.Projection().height * v));
    };
    const Qt::KeyboardModifiers keys = Qt::ControlModifier | Qt::ShiftModifier;
    // The mouse comes in before it clicks: the press that focused the
    // control is not the one ignored.
    QTest::mouseMove(control, rel(0.1, 0.1));
    // The keys go with the press and the release; the moves in between are sent without them.
    QTest::mousePress(control, Qt::LeftButton, keys, rel(0.25, 0.1));
    QTest::mouseMove(control, rel(0.5, 0.2));
    QTest::mouseMove(control, rel(0.75, 0.3));
    QTest::mouseRelease(control, Qt::LeftButton, keys, rel(0.75, 0.3));
    const Axis* x1 = d.GetAxis(0);
    const Axis* x2 = d.GetAxis(3);
    // Compared exactly, since the first group must not be touched at all and still runs from 0 to
    // 1.
    EXPECT_EQ(x1->scale.upper - x1->scale.lower, 1) << "group 1 untouched";
    EXPECT_LT(x2->scale.upper - x2->scale.lower, 0.7) << "1 + 1 + 2 limited to the 2 groups";
    // The band runs from 0.25 to 0.75. The 0.01 on either side allows for positions rounded to
    // whole pixels, and limits fitted wider than the band pass too.
    EXPECT_LE(x2->scale.lower, 0.26);
    EXPECT_GE(x2->scale.upper, 0.74);
}

TEST(TrackerMouse, DoubleClickOnTheLegendAsksForItsDialog)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3");
    ASSERT_TRUE(ShowSample(w));
    RecordingLauncher launcher;
    PlotDialogLauncher* previous = SetPlotDialogLauncher(&launcher);
    DiagRect r;
    ASSERT_TRUE(DiagramLegend::GetLegendRect(*w.CurrentDiagram(), r));
    // Just below the upper edge, where the title line is. The centre of the legend, used for the
    // plain click above, need not lie on that line.
    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, Dev(w, (r.x0 + r.x1) / 2, r.y1 - 0.002));
    // Put back before the first ASSERT that follows. A failure there leaves the test at once, and
    // the global launcher would go on pointing to a local object that is gone.
    SetPlotDialogLauncher(previous);
    ASSERT_EQ(launcher.requests.size(), 1u);
    EXPECT_EQ(launcher.requests[0], (PlotDialogRequest{POD_Legend, 0, 0})) << "the title line of the legend";
}

TEST(TrackerMouse, DoubleClickInTheDataAreaRefitsAPrintableWindow)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    DiagPrnWidget w(nullptr, "Daten 1");
    // This window has its diagram as a member, so none is added or selected here.
    AddPlainAxes(w.diagram, 2);
    w.diagram.AddCurve(ValuesArry({0, 0.5, 1}).release(), ValuesArry({0, 1, 0.5}).release(), nullptr, 1, true, false);
    // The data reach only up to 1, so an upper limit of 5 makes a new fit visible. The option
    // below holds this limit until the double-click drops it.
    w.diagram.GetAxis(1)->SetLimits(0, 5, 5);
    w.options |= DPO_FixedLimits;
    w.resize(500, 360);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    w.repaint();
    const Diagram& d = w.diagram;
    // With limits of 0 to 5 the curve stays in the lowest fifth of the box, so 0.9 of the height
    // is far from it and the double-click meets the empty data area.
    QTest::mouseMove(&w, Dev(w, d.s.boxX + 0.9 * d.s.boxWidth, d.s.boxY + 0.9 * d.Projection().height));
    QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier,
                       Dev(w, d.s.boxX + 0.9 * d.s.boxWidth, d.s.boxY + 0.9 * d.Projection().height));
    EXPECT_FALSE(w.options & DPO_FixedLimits);
    EXPECT_LT(d.GetAxis(1)->scale.upper, 5) << "fitted to the data again";
    // The double-click is taken as a command of the data area and leaves nothing marked.
    EXPECT_FALSE(w.Tracker().IsMarked());
}

TEST(TrackerMouse, RubberBandReachesAlongTheRecedingAxisWithCtrl)
{
    ScriptedPrompts prompts;
    PromptsScope scope(prompts);
    PlotWidget w(nullptr, "Plot 3D");
    auto* d = new Diagram(DT_3D);
    // Three axes and a depth of 0.3 in SetSize give the box the receding axis that the band needs.
    AddPlainAxes(*d, 3);
    d->SetPosition(0.2, 0.2);
    d->SetSize(0.5, 0.5, 0.3);
    w.AddDiagram(d, true, "A", -1);
    w.SelectDiagram(0, true);
    w.resize(600, 420);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    w.repaint();
    const QPoint start = Dev(w, d->s.boxX + 0.1 * d->s.boxWidth, d->s.boxY + 0.1 * d->Projection().height);
    QTest::mouseMove(&w, start);
    QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, start);
    // Opens the front of the band, 120 pixels wide and 80 high; y counts downwards on the screen,
    // hence the minus.
    QTest::mouseMove(&w, start + QPoint(120, -80));
    // With Ctrl the far corner moves along the receding axis: two frames.
    QMouseEvent depth(QEvent::MouseMove, QPointF(start + QPoint(160, -80)), QPointF(w.mapToGlobal(start + QPoint(160, -80))),
                      Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    // The event is built by hand because QTest::mouseMove takes no modifier keys. It has to carry
    // the pressed left button too, or it would not count as part of the drag.
    QCoreApplication::sendEvent(&w, &depth);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Tracker().HasRecedingAxis());
    // The pointer went from 120 to 160 pixels while Ctrl was held, so these 40 pixels became depth
    // and did not widen the front.
    EXPECT_EQ(w.Tracker().depthCurrent, 40);
    EXPECT_EQ(w.Overlay().Count(), 2u);
    w.repaint();
    w.grab().toImage().save(ArtefactPath("PlotRubberBand3D.png"));
    // Ends at the last position and with Ctrl still held, so the release matches the band as it
    // was drawn.
    QTest::mouseRelease(&w, Qt::LeftButton, Qt::ControlModifier, start + QPoint(160, -80));
    EXPECT_TRUE(w.Overlay().Empty());
}

TEST(TrackerMouse, CtrlCOnAControlCopiesTheMarkedLegend)
{
    QDialog dialog;
    dialog.resize(420, 320);
    auto* control = new DiagControl(&dialog, 502);
    control->setGeometry(10, 10, 400, 300);
    control->AddDiagram(SampleDiagram(1), true, "Vorschau", -1);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    control->repaint();
    DiagObjRef legend;
    legend.Set(DOK_Legend, 0, 0);
    // Marked by a call and not by a click, so the test does not depend on where the legend lies.
    ASSERT_TRUE(control->MarkObject(legend, true));
    QtClipboardPort port(control);
    ASSERT_TRUE(port.Open());
    // Emptied first, so a legend left on the clipboard by something else cannot pass for the copy.
    // The port is closed again before the key, since the control has to open the clipboard itself.
    port.Empty();
    port.Close();
    QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(GetPastableClipFormat(port), ClipLegend);
}

}  // namespace ORV_UNITY_ID
