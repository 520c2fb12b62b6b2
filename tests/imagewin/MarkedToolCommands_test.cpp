// The commands whose mouse tool acts on the rectangle drawn, driven by
// synthetic mouse events: 18434 fits the marked peak and Yes starts the tool
// again, 17854 asks the settings and corrects the marked star until a run
// names no further tool, and 17856 corrects marked blooming sources with
// tool 100, then 101.
#include "imagewin/MouseController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>

#include <cmath>
#include <string>

#include "ImageWindowOpen.h"
#include "calib/MasterFrame.h"
#include "calib/MasterImages.h"
#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/PeakAndArtefacts.h"
#include "imagedoc/PeakReflex.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/MarkedCorrections.h"
#include "imagewin/PeakArtefactController.h"
#include "imagewin/PostCorrectionController.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Drives the marking tools the way a user does: a command arms a tool in the mouse controller,
// Drag marks a rectangle in the viewport, and the release runs the tool on it. After the run the
// controller's tool number tells whether the tool goes on, moves to its follow-up number or has
// ended. Dialog handlers and box answers are queued before the command or drag that needs them,
// since the run finishes before Drag returns. The reflex and blooming settings are shared beyond
// one window, so those tests save them first and restore them at the end.
class MarkedToolCommands : public ImageWindowTest {
protected:
    MarkedToolCommands() : ImageWindowTest(20702) {}
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    void SetUp() override
    {
        client.resize(800, 600);
        client.show();
    }

    BitmapView* Open()
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        ShowColourImage(view, StarAndStreakImage());
        // Layout and first paint are finished here, so the viewport has its final geometry before
        // a test sends mouse positions to it.
        QApplication::processEvents();
        view->viewport()->repaint();
        return view;
    }

    // Press at a, move to b with the button held, release there (client
    // pixels are image pixels, y from the top).
    static void Drag(BitmapView* view, QPoint a, QPoint b)
    {
        QWidget* port = view->viewport();
        const auto send = [port](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            // Qt's convention: a move is caused by no button and reports the held one only in the
            // button state, while a release names its button but no longer lists it as held.
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, QPointF(at), port->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
            // sendEvent delivers at once and leaves ownership with the caller, so the event may
            // live on the stack and the tool's boxes are answered inside this call.
            QApplication::sendEvent(port, &event);
        };
        send(QEvent::MouseButtonPress, a, Qt::LeftButton);
        send(QEvent::MouseMove, b, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, b, Qt::NoButton);
    }
};

}  // namespace

TEST_F(MarkedToolCommands, ThePeakToolFitsTheMarkedPeakAndYesStartsItAgain)
{
    BitmapView* view = Open();
    MouseController& mouse = view->Mouse();
    view->HandleCommand(CM_PEAKANALYSIS, 0, nullptr);
    EXPECT_EQ(mouse.Tool(), PeakArtefactController::kPeakTool);
    EXPECT_EQ(mouse.CursorId(), kCursorCross);
    EXPECT_TRUE(view->Peaks().PeakToolArmed());

    // Image x 34 .. 46, rows 54 .. 66 from the bottom.
    prompts.QueueAnswer(IDYES);
    // The end point is not part of the rectangle: 47 - 34 = 13 columns and 45 - 32 = 13 rows.
    Drag(view, QPoint(34, 32), QPoint(47, 45));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, kPeakReportCaption);
    // rfind with position 0 can match only at the start, so this tests that the report begins with
    // the column heading.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind("       x0     y0       Intensität", 0), 0u) << prompts.Boxes()[0].text;
    EXPECT_EQ(mouse.Tool(), PeakArtefactController::kPeakTool) << "Yes: the next peak";
    EXPECT_TRUE(view->Peaks().PeakToolArmed());

    prompts.QueueAnswer(IDNO);
    Drag(view, QPoint(34, 32), QPoint(47, 45));
    EXPECT_EQ(prompts.Boxes().size(), 2u);
    // No ends the tool completely: number, armed state and cursor all have to go back, or the next
    // drag would fit again.
    EXPECT_EQ(mouse.Tool(), kNoMouseTool);
    EXPECT_FALSE(view->Peaks().PeakToolArmed());
    EXPECT_EQ(mouse.CursorId(), kCursorArrow);

    // Without the tool a rectangle defines a section and fits nothing.
    Drag(view, QPoint(34, 32), QPoint(47, 45));
    EXPECT_EQ(prompts.Boxes().size(), 2u);
}

TEST_F(MarkedToolCommands, TheReflexCommandCorrectsMarkedStarsUntilARunEndsTheTool)
{
    BitmapView* view = Open();
    MouseController& mouse = view->Mouse();
    ReflexParams& p = KeptReflexParams(false);
    const ReflexParams saved = p;
    p.radius = 8;
    p.angle = 0.0;

    // Cancel in the settings starts no tool.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    view->HandleCommand(CM_PEAKREFLEX, 0, nullptr);
    EXPECT_EQ(mouse.Tool(), kNoMouseTool);

    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Reflex-Korrektur:");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_PEAKREFLEX, 0, nullptr);
    EXPECT_EQ(mouse.Tool(), kPeakReflexTool);
    EXPECT_EQ(mouse.StatusText(1), kPeakToolPrompt);

    prompts.QueueAnswer(IDYES);
    Drag(view, QPoint(34, 32), QPoint(47, 45));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, kPeakReflexReportCaption);
    // The follow-up number makes the next drag ask the settings before it corrects, unlike the
    // first drag, whose settings came with the command.
    EXPECT_EQ(mouse.Tool(), kPeakReflexTool + 1) << "the next star";
    const MasterFrame& dark = view->Document().Masters().dark;
    ASSERT_FALSE(dark.image.IsEmpty());
    EXPECT_GT(PixelAt(dark.image, 40, 60).Red(), 0);

    // The further star's settings cancelled: the run ends the tool.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    Drag(view, QPoint(34, 32), QPoint(47, 45));
    EXPECT_EQ(mouse.Tool(), kNoMouseTool);
    // Three dialogs in total: the cancelled command, the accepted command and the cancelled
    // settings of the further star. The first drag showed none.
    EXPECT_EQ(driver.Acted(), 3);
    p = saved;
}

TEST_F(MarkedToolCommands, TheBloomingSourceCommandCorrectsEachMarkedSource)
{
    BitmapView* view = Open();
    MouseController& mouse = view->Mouse();
    AntiBloomingParams& p = KeptAntiBloomingParams();
    const AntiBloomingParams saved = p;
    // Unlike the reflex command, this one arms its tool without a dialog; the settings appear
    // during the first drag.
    view->HandleCommand(CM_ANTIBLOOMINGONE, 0, nullptr);
    EXPECT_EQ(mouse.Tool(), kToolAntiBlooming);
    EXPECT_EQ(mouse.StatusText(1), kBloomingToolPrompt);

    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "AntiBlooming-Korrektur:");
        SetCtrlText(FindCtrl(d, 1221), "25");
        SetCtrlText(FindCtrl(d, 1222), "0");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    prompts.QueueAnswer(IDYES);  // further sources
    // Image x 99 .. 101, rows 48 .. 51 from the bottom.
    Drag(view, QPoint(99, 47), QPoint(102, 51));
    EXPECT_EQ(PixelAt(view->Document().LocalImage(), 100, 10).Red(), 1025);
    EXPECT_EQ(mouse.Tool(), kToolAntiBlooming + 1);
    Drag(view, QPoint(99, 47), QPoint(102, 51));
    // 1025 + 25 = 1050: the second drag works on the already corrected image with the settings
    // entered before.
    EXPECT_EQ(PixelAt(view->Document().LocalImage(), 100, 10).Red(), 1050) << "no settings for a further source";
    EXPECT_EQ(mouse.Tool(), kToolAntiBlooming + 1);
    EXPECT_EQ(driver.Acted(), 1);
    // Tool 101 stays armed after each run without asking, so Escape is what ends it here; it
    // returns true because a tool was active.
    EXPECT_TRUE(mouse.Escape());
    EXPECT_EQ(mouse.Tool(), kNoMouseTool);
    p = saved;
}

}  // namespace ORV_UNITY_ID
