// The histogram pane of the format settings on an image window, offscreen:
// stretching from the mouse and from the popup, the reset, dragging free
// curve points with Esc, the popup's entries, the new-curve form and
// screenshots of the window with its histogram (build/tests/artefacts/).
#include "imagewin/HistoPane.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <string>
#include <vector>

#include "HistoDialogFixture.h"
#include "data/ClipFormat.h"
#include "data/XtdClipbdFile.h"
#include "diagram/Diagram.h"
#include "diagram/PlotFile.h"
#include "image/ImageViewParams.h"
#include "imagedoc/GradationCurveEdit.h"
#include "imagedoc/HistoLevels.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/HistoMessages.h"
#include "platform/Controls.h"
#include "platform/PWindow.h"
#include "platform/QtClipboardPort.h"
#include "platform/WinDefs.h"
#include "StarFieldFits.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/InputDescr.h"

namespace ORV_UNITY_ID {

namespace {

// The settings dialog as far as the pane sees it: the working copy goes to
// the image window, which computes its picture, and the histogram is drawn
// from it.
class PaneDialog : public QDialog, public HistoPaneOwner {
public:
    // With a null view the dialog runs without an image window: params keep their defaults and no
    // histogram source is ever supplied. The tests that only check numbers or forms use it that
    // way.
    explicit PaneDialog(BitmapView* view) : view_(view)
    {
        setWindowTitle("Einstellungen für Dateiformat und Vorschau");
        resize(560, 340);
        if (view_)
            params.Assign(view_->Document().View().ownParams);
        // The pane works directly on params, so a stretch or a dragged point shows up there at
        // once. params is declared before pane and is therefore destroyed after it.
        pane = std::make_unique<HistoPane>(this, params, *this);
        pane->Control()->setGeometry(10, 10, 540, 320);
    }

    // The pane calls this after it has changed params. The count goes up before the check for a
    // view, so tests without an image window can still count the previews.
    void PreviewChanged() override
    {
        ++previews;
        if (!view_)
            return;
        // The order matters. The window needs the new parameters before it is redrawn, and the
        // histogram is taken last, because it is counted from the picture the window has computed
        // by then.
        view_->Document().View().ownParams.Assign(params);
        view_->Redraw(false);
        // Grabbing paints the viewport at once instead of at the next turn of the event loop.
        // Without it the picture would still be pending when Refresh asks for the histogram's
        // source.
        view_->viewport()->grab();
        Refresh();
    }
    void GradationControlsChanged() override { ++gradationUpdates; }

    // Rebuilds the diagram from the window's current picture and paints it right away. Tests that
    // change params themselves must call it before DevicePoint, which reads positions from the
    // diagram that is there.
    void Refresh()
    {
        if (view_)
            pane->Update(HistogramSourceOf(*view_, params, false));
        pane->Control()->repaint();
    }

    ImageViewParams params;
    std::unique_ptr<HistoPane> pane;
    int previews = 0;
    int gradationUpdates = 0;

private:
    BitmapView* view_;
};

// Delivers the event synchronously, so its effects can be checked on the next line. button is the
// one that caused the event and buttons those held after it: a move has NoButton and LeftButton, a
// release of the left button the reverse. mods belongs to this one event and has to be passed
// again for each step of a drag.
void SendMouse(QWidget* w, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

class HistoPaneTest : public histo_fixture::HistoWindowTest {
protected:
    HistoPaneTest() : HistoWindowTest(20302, 900, 700) {}

    BitmapView* OpenStarField()
    {
        const std::string path = TestTempPath("histo_sterne.fits");
        // A null result means the file was written. EXPECT is used since the fatal ASSERT macros
        // need a function that returns void, and this one returns the view.
        EXPECT_EQ(WriteStarField(path, 320, 220, 60), nullptr);
        return Open(path);
    }

    // The device point of curve curve's value pair.
    static QPoint DevicePoint(HistoControl* c, int curve, double x, double y)
    {
        // Two steps: the diagram turns the value pair into a page position, then the page mapping
        // turns that into pixels. The curve decides which axes apply: index 0 reads levels and
        // counts, the free curve's index reads gradation values from 0 to 1.
        double px = 0, py = 0;
        HistogramDiagram::PagePoint(*c->diagrams.GetDiagram(0), curve, x, y, px, py);
        return {c->Page().Mapping().DevX(px), c->Page().Mapping().DevY(py)};
    }
};

}  // namespace

TEST_F(HistoPaneTest, ImageWindowWithItsHistogramBeforeAndAfterAStretch)
{
    BitmapView* view = OpenStarField();
    PaneDialog dialog(view);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    // While the window has its picture still to compute, the histogram
    // waits for it.
    view->Redraw(false);
    // True says there was a picture to wait for. Once the grab below has painted the viewport, the
    // same call returns false, and only then is the histogram refreshed.
    EXPECT_TRUE(WaitForPicture(*view, &dialog));
    view->viewport()->grab();
    EXPECT_FALSE(WaitForPicture(*view, &dialog));
    SendMessageTo(view, UM_HISTOREGISTER, 0, 0);
    dialog.Refresh();
    HistoControl* control = dialog.pane->Control();
    ASSERT_NE(control->GetCurrentDiagram(), nullptr);
    EXPECT_EQ(dialog.pane->Diagram().Countings(), 1);
    // The sky near 800 of 65535 fills the first levels of the histogram.
    const DisplayHistogram& before = dialog.pane->Diagram().Counts();
    EXPECT_EQ(before.count, 3);
    // One level covers 65535 / 255 = 257 units, so a sky near 800 falls into level 3 (800 / 257 =
    // 3.1). Levels 0 to 3 together must therefore hold over 90 % of the 70400 pixels.
    EXPECT_GT(before.total[0] + before.total[1] + before.total[2] + before.total[3], 320 * 220 * 0.9);
    // The screenshots are only written for viewing; nothing compares them with a reference.
    SaveArtefactImage(SideBySideShot(frame, &dialog), "histogram_before_stretch.png");

    // A range dragged over the first levels with Ctrl: levels 1 .. 10.
    const QPoint from = DevicePoint(control, 0, 1, 1);
    const QPoint to = DevicePoint(control, 0, 10, 1);
    const int y = control->height() / 2;
    SendMouse(control, QEvent::MouseButtonPress, {from.x(), y}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(control, QEvent::MouseMove, {to.x(), y}, Qt::NoButton, Qt::LeftButton);
    // Only the release carries Ctrl, so the modifier state at the end of the drag decides how the
    // range is read. The press and the move change no levels, which is why a single preview is
    // expected.
    SendMouse(control, QEvent::MouseButtonRelease, {to.x(), y}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_EQ(dialog.previews, 1);
    // Level 1 is 1 * 257 = 257 and level 10 is 10 * 257 = 2570. Half a level of tolerance absorbs
    // the rounding of the mouse positions to whole pixels.
    EXPECT_NEAR(dialog.params.black, 257.0, 257 * 0.5);
    EXPECT_NEAR(dialog.params.white, 2570.0, 257 * 0.5);
    EXPECT_EQ(view->Document().View().ownParams.white, dialog.params.white);
    // The stretched picture spreads the sky over many levels.
    const DisplayHistogram& after = dialog.pane->Diagram().Counts();
    int used = 0;
    for (double n : after.total)
        used += n > 0;
    EXPECT_GT(used, 50);
    // The first refresh counted once and the preview after the release once more; the mouse move
    // in between caused no further counting.
    EXPECT_EQ(dialog.pane->Diagram().Countings(), 2);
    SaveArtefactImage(SideBySideShot(frame, &dialog), "histogram_after_stretch.png");

    // The double click resets the levels.
    SendMouse(control, QEvent::MouseButtonDblClick, {to.x(), y}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(dialog.params.black, 0u);
    EXPECT_EQ(dialog.params.white, 65535u);
    EXPECT_TRUE(prompts.Boxes().empty());
}

// Calls HistoStretch directly with levels, so no pixel rounding comes in and the results can be
// compared exactly.
TEST_F(HistoPaneTest, StretchRangesInsideAndOverTheLevels)
{
    PaneDialog dialog(nullptr);
    HistoPane& pane = *dialog.pane;
    struct Step {
        bool ctrl;
        double x0, x1;
        uint32_t black, white;
    };
    // Full levels first; without Ctrl the range is taken inside the last
    // one; right to left gives the same.
    const Step steps[] = {
        {true, 64, 192, 16448, 49344}, {false, 64, 192, 24704, 41217}, {true, 64, 192, 16448, 49344},
        {true, 192, 64, 16448, 49344}, {false, 192, 64, 24704, 41217},
    };
    for (const Step& s : steps) {
        // Starts the reversed step without Ctrl from the same levels the second step began with,
        // so that both must end in the same result.
        if (!s.ctrl && s.x0 > s.x1)
            StretchLevels(dialog.params, 16448, 49344);
        pane.HistoStretch(s.ctrl, s.x0, s.x1);
        EXPECT_EQ(dialog.params.black, s.black) << s.x0 << " " << s.ctrl;
        EXPECT_EQ(dialog.params.white, s.white) << s.x0 << " " << s.ctrl;
    }
    // One preview for each of the five stretches, and no message while the edge compression has
    // its default.
    EXPECT_EQ(dialog.previews, 5);
    EXPECT_TRUE(prompts.Boxes().empty());

    // Edge compression 1: the levels are set and the warning shows.
    dialog.params.edgeCompression = 1;
    pane.HistoStretch(true, 10, 20);
    // The warning does not stop the stretch: 10 * 257 = 2570 is in place although the box was
    // shown.
    EXPECT_EQ(dialog.params.black, 2570u);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Histogramm-Bereich strecken:");
    EXPECT_EQ(prompts.Boxes()[0].text, kStretchEdgeWarning);
    EXPECT_TRUE(prompts.Boxes()[0].style & MB_ICONINFORMATION);
}

TEST_F(HistoPaneTest, PopupStretchAsksBothLimits)
{
    PaneDialog dialog(nullptr);
    // The answers are queued before the command is called, because HistoCommand opens modal forms
    // and returns only when they are closed. The handlers run in the order they were added, the
    // lower limit first.
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Histogramm-Bereich strecken");
        FindCtrlAs<QLineEdit>(w, IDC_INPUT_EDIT)->setText("32");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    driver.Then([](QWidget* w) {
        FindCtrlAs<QLineEdit>(w, IDC_INPUT_EDIT)->setText("64.5");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    dialog.pane->HistoCommand(kHistoCmdStretch);
    // A typed level counts 256 units, not the 257 of a dragged one: 32 * 256 = 8192 and 64.5 * 256
    // = 16512. Fractions of a level are kept.
    EXPECT_EQ(dialog.params.black, 32u * 256);
    EXPECT_EQ(dialog.params.white, 16512u);
    // Cancelling the second question changes nothing.
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDCANCEL); });
    dialog.pane->HistoCommand(kHistoCmdStretch);
    EXPECT_EQ(dialog.params.black, 32u * 256);
    // Still the one preview of the first call. The limits are applied together after the second
    // answer, so an accepted first answer alone leaves no trace.
    EXPECT_EQ(dialog.previews, 1);
}

TEST_F(HistoPaneTest, CurvePointsAreDraggedAndEscRestoresTheCurve)
{
    BitmapView* view = OpenStarField();
    PaneDialog dialog(view);
    // Linear y axes make the gradation axis run from 0 to 1, which the pixel positions below rely
    // on. The cast is needed because ~ works on a promoted int.
    dialog.params.displayFlags &= static_cast<uint16_t>(~kDisplayLogCount);
    // Five points spread evenly on the diagonal: 0.001, 0.25075, 0.5005, 0.75025 and 1, each with
    // y equal to x.
    PutCurvePoints(dialog.params, NewCurvePoints(5, false, dialog.params));
    dialog.params.SetCurveType(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    dialog.Refresh();
    HistoControl* control = dialog.pane->Control();
    const int curve = control->curveIndex;
    // A negative index would mean that no free curve is drawn, and the device points below would
    // have no curve to refer to.
    ASSERT_GE(curve, 0);
    const CurvePoints start = GetCurvePoints(dialog.params);

    // Point 1 (x 0.25075) dragged past point 2 (x 0.5005): they swap.
    const QPoint p1 = DevicePoint(control, curve, 0.25075, 0.25075);
    SendMouse(control, QEvent::MouseButtonPress, p1, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(control->Dragging());
    const QPoint target = DevicePoint(control, curve, 0.6, 0.3);
    SendMouse(control, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    CurvePoints moved = GetCurvePoints(dialog.params);
    // The move alone has already written the points to params, before any release. They stay
    // sorted by x, so the dragged point is now at index 2 and the one it passed, 0.5005, has moved
    // down to index 1.
    ASSERT_EQ(moved.Size(), 5);
    EXPECT_NEAR(moved.x[2], 0.6, 0.01);
    EXPECT_NEAR(moved.y[2], 0.3, 0.01);
    EXPECT_EQ(moved.x[1], 0.5005);
    SaveArtefactImage(SideBySideShot(frame, &dialog), "histogram_curve_mid_drag.png");

    // Esc mid-drag: the curve as it was before the press, and the dialog
    // stays open.
    QTest::keyClick(control, Qt::Key_Escape);
    EXPECT_FALSE(control->Dragging());
    EXPECT_TRUE(dialog.isVisible());
    const CurvePoints restored = GetCurvePoints(dialog.params);
    EXPECT_EQ(restored.x, start.x);
    EXPECT_EQ(restored.y, start.y);
    // Without a drag in progress there is nothing to take back, and Escape reports this with
    // false.
    EXPECT_FALSE(dialog.pane->Escape());

    // With Ctrl the passed neighbour goes.
    const QPoint p3 = DevicePoint(control, curve, 0.75025, 0.75025);
    // Going from x 0.75025 to 0.4 passes only the point at 0.5005. What remains is 0.001, 0.25075,
    // the dragged point near 0.4 and 1, which makes four.
    SendMouse(control, QEvent::MouseButtonPress, p3, Qt::LeftButton, Qt::LeftButton);
    SendMouse(control, QEvent::MouseMove, DevicePoint(control, curve, 0.4, 0.6), Qt::NoButton, Qt::LeftButton,
              Qt::ControlModifier);
    SendMouse(control, QEvent::MouseButtonRelease, DevicePoint(control, curve, 0.4, 0.6), Qt::LeftButton,
              Qt::NoButton, Qt::ControlModifier);
    const CurvePoints cut = GetCurvePoints(dialog.params);
    ASSERT_EQ(cut.Size(), 4);
    EXPECT_EQ(cut.x[1], 0.25075);
    EXPECT_NEAR(cut.x[2], 0.4, 0.01);
    EXPECT_FALSE(control->Dragging());

    // A press on the line between two points makes a new one; far from the
    // curve nothing happens.
    const QPoint onLine = DevicePoint(control, curve, 0.13, 0.13);
    SendMouse(control, QEvent::MouseButtonPress, onLine, Qt::LeftButton, Qt::LeftButton);
    // Device y grows downwards, so -6 drags the new point six pixels up.
    SendMouse(control, QEvent::MouseMove, onLine + QPoint(0, -6), Qt::NoButton, Qt::LeftButton);
    SendMouse(control, QEvent::MouseButtonRelease, onLine + QPoint(0, -6), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(GetCurvePoints(dialog.params).Size(), 5);
    // Kept to prove that the press, the release and the double click that follow cause no preview
    // at all.
    const int previews = dialog.previews;
    SendMouse(control, QEvent::MouseButtonPress, DevicePoint(control, curve, 0.1, 0.9), Qt::LeftButton,
              Qt::LeftButton);
    EXPECT_FALSE(control->Dragging());
    SendMouse(control, QEvent::MouseButtonRelease, DevicePoint(control, curve, 0.1, 0.9), Qt::LeftButton,
              Qt::NoButton);
    // Nor does the double click reset anything while the free curve is used.
    SendMouse(control, QEvent::MouseButtonDblClick, DevicePoint(control, curve, 0.1, 0.9), Qt::LeftButton,
              Qt::LeftButton);
    EXPECT_EQ(dialog.previews, previews);

    // With Shift the curve stays monotonic: the point right of the one
    // raised above it comes up to its height.
    const QPoint p2 = DevicePoint(control, curve, cut.x[1], cut.y[1]);
    SendMouse(control, QEvent::MouseButtonPress, p2, Qt::LeftButton, Qt::LeftButton);
    const QPoint high = DevicePoint(control, curve, cut.x[1], 0.8);
    SendMouse(control, QEvent::MouseMove, high, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    SendMouse(control, QEvent::MouseButtonRelease, high, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    const CurvePoints raised = GetCurvePoints(dialog.params);
    ASSERT_EQ(raised.Size(), 5);
    EXPECT_NEAR(raised.y[2], 0.8, 0.01);
    // The right neighbour stood at about 0.6 and is lifted to the same 0.8, while its x stays as
    // it was. The last point, at y 1, is already higher and needs no change.
    EXPECT_EQ(raised.y[3], raised.y[2]);
    EXPECT_EQ(raised.x[3], cut.x[2]);
}

TEST_F(HistoPaneTest, PopupEntriesWithAndWithoutAFreeCurve)
{
    BitmapView* view = OpenStarField();
    PaneDialog dialog(view);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog, 30000));
    dialog.Refresh();
    HistoControl* control = dialog.pane->Control();
    struct Row {
        int id;
        const char* text;
        bool enabled;
        bool checked;
    };
    // Compares the entries in their order and leaves out the separators; the command number is
    // read from the action's data. The size check returns from the lambda on failure, so the loop
    // cannot run past the end of rows.
    const auto expect = [&](QMenu* menu, const std::vector<Row>& rows) {
        std::vector<QAction*> actions;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                actions.push_back(a);
        ASSERT_EQ(actions.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(actions[i]->data().toInt(), rows[i].id);
            EXPECT_EQ(actions[i]->text().toStdString(), rows[i].text);
            EXPECT_EQ(actions[i]->isEnabled(), rows[i].enabled) << rows[i].text;
            EXPECT_EQ(actions[i]->isChecked(), rows[i].checked) << rows[i].text;
        }
    };
    dialog.params.histogramFlags = kHistoTotalOnly;
    // The caller gets the menu and has to delete it, as is done after each comparison.
    QMenu* plain = control->MakePopup();
    expect(plain, {{18693, "Histogramm &neutral", true, false},
                   {18694, "&Bereich strecken", true, false},
                   {18696, "&Gradationskurve (neu) anlegen", true, false},
                   {18700, "Gradationskurve &einfügen", true, false},
                   {18695, "Nur Gesamthistogramm &anzeigen", true, true},
                   {6682, "Direkt&hilfe", true, false}});
    delete plain;

    // The popup of a right click, as the user sees it.
    driver.Then([](QWidget* w) {
        SaveArtefactImage(w->grab().toImage(), "histogram_popup.png");
        w->close();
    });
    const QPoint at(control->width() / 2, control->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &event);
    // The click position is remembered because commands such as deleting a point need to know
    // where the popup was opened.
    EXPECT_EQ(control->lastPoint, at);

    // "Nur Gesamthistogramm" toggles the flag.
    dialog.pane->HistoCommand(kHistoCmdTotalOnly);
    EXPECT_EQ(dialog.params.histogramFlags, 0);

    PutCurvePoints(dialog.params, NewCurvePoints(3, false, dialog.params));
    dialog.params.SetCurveType(true);
    dialog.Refresh();
    // Sets by hand what a right click on the middle one of the three points would leave behind.
    // This has to follow Refresh, because the position is read from the diagram that contains the
    // curve.
    control->lastPoint = DevicePoint(control, control->curveIndex, 0.5005, 0.5005);
    QMenu* curveMenu = control->MakePopup();
    expect(curveMenu, {{18697, "Stützpunkt l&öschen", true, false},
                       {18698, "&Stützpunkt einfügen", true, false},
                       {18696, "&Gradationskurve neu anlegen", true, false},
                       {18693, "Gradation &neutral", true, false},
                       {18699, "Gradationskurve &kopieren", true, false},
                       {18700, "Gradationskurve &einfügen", true, false},
                       {18701, "Hilfe: Gradationskurve &bearbeiten", true, false},
                       {18702, "&Diagramm kopieren", true, false},
                       {18695, "Nur Gesamthistogramm &anzeigen", true, false},
                       {6682, "Direkt&hilfe", true, false}});
    delete curveMenu;
    driver.Then([](QWidget* w) {
        SaveArtefactImage(w->grab().toImage(), "histogram_curve_popup.png");
        w->close();
    });
    QContextMenuEvent onCurve(QContextMenuEvent::Mouse, control->lastPoint, control->mapToGlobal(control->lastPoint));
    QApplication::sendEvent(control, &onCurve);

    // The point under the click is deleted; away from the curve the entry
    // is greyed.
    dialog.pane->HistoCommand(kHistoCmdDeletePoint);
    EXPECT_EQ(GetCurvePoints(dialog.params).Size(), 2);
    dialog.Refresh();
    control->lastPoint = DevicePoint(control, control->curveIndex, 0.3, 0.9);
    // Entry 0 is the one that deletes a point. After the deletion only the two end points are
    // left, and (0.3, 0.9) is far from the line between them.
    EXPECT_TRUE(control->PopupItems()[0].greyed);
    // "&Diagramm kopieren" puts the histogram on the clipboard as a diagram.
    dialog.pane->HistoCommand(kHistoCmdCopyDiagram);
    QtClipboardPort port;
    XtdClipbdFile clip(port, ClipDiagram);
    ASSERT_EQ(clip.CheckOpen(), nullptr);
    Diagram copy;
    copy.InitEmpty();
    ASSERT_EQ(ReadDiagram(clip, 0, copy, PlotFile::kEverything, nullptr, false), nullptr);
    // Reading the clipboard back into an empty diagram and finding the same number of curves shows
    // that the whole histogram was copied, not just the free curve.
    EXPECT_EQ(copy.CurveCount(), control->GetCurrentDiagram()->CurveCount());
    clip.Release();
    EXPECT_TRUE(prompts.Boxes().empty());
    // The curve's help topic.
    dialog.pane->HistoCommand(kHistoCmdCurveHelp);
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].topic, 18701);
    // "Gradation neutral" spreads the points on the diagonal.
    dialog.pane->HistoCommand(kHistoCmdReset);
    // The neutral curve starts at exactly 0, unlike a newly made one, whose first point is at
    // 0.001. The number of points stays at two.
    EXPECT_EQ(GetCurvePoints(dialog.params).x, (std::vector<double>{0, 1}));
}

TEST_F(HistoPaneTest, NewCurveFormRemembersItsAnswers)
{
    PaneDialog dialog(nullptr);
    // The first form proposes 20 points. Clearing the box means that the new curve does not follow
    // the current gradation function but lies on the diagonal, so y equals x below.
    driver.Then([](QWidget* w) {
        EXPECT_EQ(w->windowTitle().toStdString(), "Freie Gradationskurve neu anlegen");
        EXPECT_EQ(FindCtrlAs<QLineEdit>(w, IDC_INPUT_EDIT)->text().toStdString(), "20");
        auto* box = FindCtrlAs<QAbstractButton>(w, IDC_INPUT_OPTION);
        EXPECT_EQ(box->text().toStdString(), "&Vorgabe nach aktueller Gradations-Funktion");
        box->setChecked(false);
        FindCtrlAs<QLineEdit>(w, IDC_INPUT_EDIT)->setText("5");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    dialog.pane->HistoCommand(kHistoCmdNewCurve);
    const CurvePoints c = GetCurvePoints(dialog.params);
    // The points run from 0.001 to 1 in equal steps of 0.999 / 4 = 0.24975.
    EXPECT_EQ(c.x, (std::vector<double>{0.001, 0.25075, 0.5005, 0.75025, 1}));
    EXPECT_EQ(c.y, c.x);
    EXPECT_TRUE(dialog.params.UsesCurve());
    // The new curve also changes which gradation is in use, so the owner is told once to update
    // its controls.
    EXPECT_EQ(dialog.gradationUpdates, 1);
    // The next call shows the last answers; cancel keeps the curve.
    driver.Then([](QWidget* w) {
        EXPECT_EQ(FindCtrlAs<QLineEdit>(w, IDC_INPUT_EDIT)->text().toStdString(), "5");
        EXPECT_FALSE(FindCtrlAs<QAbstractButton>(w, IDC_INPUT_OPTION)->isChecked());
        ModalDriver::ClickCtrl(w, IDCANCEL);
    });
    // -1 reports the cancelled form, and the five points of the first call are still there.
    EXPECT_EQ(dialog.pane->NewGradationCurve(true), -1);
    EXPECT_EQ(GetCurvePoints(dialog.params).Size(), 5);
    // 0 deletes the curve.
    driver.Then([](QWidget* w) {
        FindCtrlAs<QLineEdit>(w, IDC_INPUT_EDIT)->setText("0");
        ModalDriver::ClickCtrl(w, IDOK);
    });
    dialog.pane->HistoCommand(kHistoCmdNewCurve);
    EXPECT_EQ(GetCurvePoints(dialog.params).Size(), 0);
    // Without points the curve is also switched off, so the parameters do not go on using an empty
    // one.
    EXPECT_FALSE(dialog.params.UsesCurve());
}

}  // namespace ORV_UNITY_ID
