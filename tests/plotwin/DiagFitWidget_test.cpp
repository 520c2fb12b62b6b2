// The fit diagram on the screen: the grey window while drawing is stopped,
// the picture of the client size and its renewal on a resize, the mouse
// ignored while stopped, and the commands of the marked object.
#include "plotwin/DiagFitWidget.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>
#include <vector>

#include "base/Arry.h"
#include "data/ClipFormat.h"
#include "data/FakeClipboard.h"
#include "diagram/DiagObjRef.h"
#include "platform/PWindow.h"
#include "support/DiagramFixtures.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Holds a fit window of 400 x 300 with data in slot 0 and a model curve in slot 1, and drives it
// by grabs, mouse, keys and a fake clipboard. The window starts with drawing stopped; StartDrawing
// shows the model, fits the axes and then lifts the stop, so the first picture already has its
// limits. Marked and State reach the command logic directly, without a menu. Members are destroyed
// in reverse order: the window goes first, while the prompts and the curve arrays still exist.
struct Fixture {
    Fixture()
    {
        w.SetupFitDiagram();
        w.resize(400, 300);
        w.SetModelCurve(0, x.get(), y.get(), 1);
        w.ShowModelCurve(0, true);
        w.SetModelCurve(1, x.get(), model.get(), 2);
    }
    void StartDrawing()
    {
        w.ShowModelCurve(1, true);
        w.FitDiagram().FitAllAxes(true);
        w.drawingStopped = false;
    }
    // Returns what MarkObject answers, so a test can stop at once when the object could not be
    // marked.
    bool Marked(int32_t kind, int index)
    {
        DiagObjRef ref;
        ref.Set(kind, index, 0);
        return w.MarkObject(ref, false);
    }
    // Asks for the state of a command without carrying it out; the enabler is returned by value
    // for the caller to read.
    CommandEnabler State(int id)
    {
        CommandEnabler ce(id);
        w.EnableCommand(ce);
        return ce;
    }

    ScriptedPrompts prompts;
    PromptsScope promptsScope{prompts};
    std::unique_ptr<Arry> x = ValuesArry({1, 2, 3, 4}), y = ValuesArry({2, 5, 3, 4}), model = ValuesArry({2, 4, 3, 4});
    DiagFitWidget w{nullptr, "Fit"};
};

}  // namespace

TEST(DiagFitWidget, AStoppedWindowIsGreyAndKeepsNoPicture)
{
    Fixture f;
    // StartDrawing has not been called, so the grab meets the stopped state. The middle and a
    // corner are both sampled to show that the grey covers more than a frame.
    const QImage shot = f.w.grab().toImage();
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(192, 192, 192));
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(192, 192, 192));
    EXPECT_TRUE(f.w.CachedImage().isNull());
}

TEST(DiagFitWidget, ThePictureHasTheClientSizeAndIsRenewedOnAResize)
{
    Fixture f;
    f.StartDrawing();
    // Grabbing makes the widget paint, and that paint creates the cached picture checked next.
    const QImage first = f.w.grab().toImage();
    ASSERT_FALSE(f.w.CachedImage().isNull());
    EXPECT_EQ(f.w.CachedImage().size(), QSize(400, 300));
    // The picture and the window agree outside the dynamic curve.
    EXPECT_EQ(first.pixelColor(2, 2), f.w.CachedImage().pixelColor(2, 2));

    f.w.resize(500, 350);
    // The second grab forces a paint at the new size; its own result is not needed.
    f.w.grab();
    EXPECT_EQ(f.w.CachedImage().size(), QSize(500, 350));
    EXPECT_TRUE(f.prompts.Boxes().empty());
}

TEST(DiagFitWidget, DoubleClicksCountOnlyWhileDrawing)
{
    for (bool stopped : {true, false}) {
        Fixture f;
        f.StartDrawing();
        // Both cases start from the same drawn state and differ in this flag alone.
        f.w.drawingStopped = stopped;
        // Set beforehand so that the double click has something to clear: the bit survives when
        // stopped and is gone when drawing.
        f.w.options |= DPO_FixedLimits;
        f.w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.w, 30000));
        f.w.repaint();
        // Inside the data area, off the curves: the axes are fitted again
        // and the limits freed.
        const DiagSettings& s = f.w.diagram.s;
        // Nine tenths along the width and height of the box. A box from 0.2 with width 0.5 would
        // give 0.2 + 0.45 = 0.65. The mapping turns page fractions into the pixels the mouse
        // needs.
        const QPoint at(f.w.Page().Mapping().DevX(s.boxX + 0.9 * s.boxWidth),
                        f.w.Page().Mapping().DevY(s.boxY + 0.9 * f.w.diagram.Projection().height));
        QTest::mouseMove(&f.w, at);
        QTest::mouseDClick(&f.w, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ((f.w.options & DPO_FixedLimits) != 0, stopped) << stopped;
    }
}

TEST(DiagFitWidget, CutAndDeleteFollowTheMarkedObjectAndOnlyHideSlots)
{
    Fixture f;
    f.StartDrawing();
    f.w.grab();
    // Nothing is marked yet, so both commands must be off; the same two checks after marking show
    // that the mark turns them on.
    EXPECT_FALSE(f.State(DiagFitWidget::kDeleteCommand).enabled);
    EXPECT_FALSE(f.State(DiagFitWidget::kCutCommand).enabled);
    ASSERT_TRUE(f.Marked(DOK_Curve, 1));
    EXPECT_TRUE(f.State(DiagFitWidget::kDeleteCommand).enabled);
    EXPECT_TRUE(f.State(DiagFitWidget::kCutCommand).enabled);

    QTest::keyClick(&f.w, Qt::Key_Delete);
    EXPECT_EQ(f.w.State(1), DiagFitWin::Hidden);
    EXPECT_EQ(f.w.State(0), DiagFitWin::Shown);
    // The model leaves the fit diagram, which drops to one curve, but its slot remains and reports
    // Hidden.
    EXPECT_EQ(f.w.FitDiagram().CurveCount(), 1);
    // Hiding a slot does not count as a change to the document.
    EXPECT_FALSE(f.w.Modified());
    EXPECT_TRUE(f.prompts.Boxes().empty());
}

TEST(DiagFitWidget, PastingDiagramsAndCurvesShowsTheRefusal)
{
    Fixture f;
    for (int32_t format : {ClipCurve, ClipDiagram, ClipPlot, ClipPolynomial}) {
        FakeClipboard clip;
        clip.formats[ClipFormatRegName(format)] = {1, 2, 3};
        f.prompts.Clear();
        // The second argument decides whether the refusal is shown: true brings one box, false
        // refuses silently. The prompts are cleared before each call so the boxes belong to it.
        EXPECT_FALSE(f.w.Paste(clip, true)) << format;
        ASSERT_EQ(f.prompts.Boxes().size(), 1u) << format;
        EXPECT_NE(f.prompts.Boxes()[0].text.find(
                      "Diagramme und Kurven können nicht in Modellansichten eingefügt werden!"),
                  std::string::npos);
        f.prompts.Clear();
        EXPECT_FALSE(f.w.Paste(clip, false));
        EXPECT_TRUE(f.prompts.Boxes().empty());
        // The qualified calls skip virtual dispatch and compare the two classes directly: a
        // polynomial is turned down, and the other formats get the answer of DiagWindow.
        EXPECT_EQ(f.w.DiagFitWin::EnablePaste(clip), format != ClipPolynomial && f.w.DiagWindow::EnablePaste(clip))
            << format;
    }
}

}  // namespace ORV_UNITY_ID
