// The image window's mouse driven by synthetic mouse events: status texts,
// rectangles that define sections, an edge of a section dragged, the event
// records to the client, the pixel tooltip with calibration values, the
// tools of commands 18248, 17890 and 18260, and Esc. Screenshots of the band
// and the dragged section go to the artefacts folder.
#include "imagewin/MouseController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMdiArea>
#include <QMouseEvent>
#include <QToolTip>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "calib/MasterImages.h"
#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// A grey image, 40000 in the left half and 20000 in the right.
Arry Field(int w, int h)
{
    // Integer division puts the border at x = w / 2, so a 300 wide field turns from 40000 (0x9c40)
    // to 20000 (0x4e20) at column 150. The tests pick their x by that border.
    return MasterImage(w, h, [w](int x, int) {
        const uint16_t v = x < w / 2 ? 40000 : 20000;
        return dRGB16Pixel(v, v, v);
    });
}

// Fixture that turns coordinates of the viewport into Qt mouse events and gathers what the
// controller reports. Events are delivered synchronously, so a test can check status text, cursor,
// sections and records right after each call.
class MouseWindow : public ImageWindowTest {
protected:
    // A scripted dialog that was never dealt with fails the test here, even if its other checks
    // passed.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    void SetUp() override
    {
        client.resize(800, 600);
        client.show();
    }

    // Opens a window, shows the image and paints it once, so that mouse positions meet a finished
    // picture. A test may call it twice; both windows then append to the same records.
    BitmapView* Open(Arry&& image)
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 500, 400)->ImageView();
        ShowColourImage(view, std::move(image));
        QApplication::processEvents();
        view->viewport()->repaint();
        // Installed only after the first paint, because painting can report a record too and the
        // tests count from an empty list.
        view->Mouse().SetRecordSink([this](const MouseEventRecord& r) { records.push_back(r); });
        return view;
    }

    static void Send(BitmapView* view, QEvent::Type type, int x, int y, Qt::MouseButtons buttons,
                     Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QWidget* port = view->viewport();
        const QPointF at(x, y);
        // Qt separates the button that caused an event from the buttons held after it. A move has
        // no causing button, and a release names the left button here while its caller passes an
        // empty held state.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, port->mapToGlobal(at), button, buttons, keys);
        QApplication::sendEvent(port, &event);
    }
    static void Move(BitmapView* v, int x, int y, Qt::KeyboardModifiers k = Qt::NoModifier)
    {
        // No button is held, so this is hovering and cannot start or continue a drag.
        Send(v, QEvent::MouseMove, x, y, Qt::NoButton, k);
    }
    // Press at a, move to b with the button held, release there.
    static void Drag(BitmapView* v, QPoint a, QPoint b, Qt::KeyboardModifiers k = Qt::NoModifier)
    {
        // With a equal to b this is the click of the tests: the move in between goes to the same
        // point and the rectangle stays empty.
        Send(v, QEvent::MouseButtonPress, a.x(), a.y(), Qt::LeftButton, k);
        Send(v, QEvent::MouseMove, b.x(), b.y(), Qt::LeftButton, k);
        Send(v, QEvent::MouseButtonRelease, b.x(), b.y(), Qt::NoButton, k);
    }

    // In order of arrival, so back() is the answer to the latest event or paint.
    std::vector<MouseEventRecord> records;
};

} // namespace

TEST_F(MouseWindow, MovesShowPositionAndValues)
{
    BitmapView* view = Open(Field(300, 200));
    MouseController& mouse = view->Mouse();
    Move(view, 12, 34);
    const std::string plain = mouse.StatusText(4);
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // values after the bracket are left open here, while the Ctrl form below is compared in full.
    EXPECT_EQ(plain.rfind("12 : 34 (", 0), 0u) << plain;
    Move(view, 12, 34, Qt::ControlModifier);
    EXPECT_EQ(mouse.StatusText(4), "12 : 34 (0x9c40)");
    // Column 200 lies right of the border at 150, so the value changes to 20000, which is 0x4e20.
    Move(view, 200, 34, Qt::ControlModifier);
    EXPECT_EQ(mouse.StatusText(4), "200 : 34 (0x4e20)");
    EXPECT_EQ(view->RecomputeLevel(), 0) << "a move recomputes nothing";

    // The record: x, y from the bottom (199 - 34), y from the top.
    ASSERT_FALSE(records.empty());
    const MouseEventRecord& r = records.back();
    // Slot 2 tells the kind of event: 65 for a move here, 66 for a press and 67 for a release in
    // the next test.
    EXPECT_EQ(r.v[2], 65.0);
    EXPECT_EQ(r.Flags(), kMouseAlways | kMouseCtrl);
    EXPECT_EQ(r.v[6], 200.0);
    EXPECT_EQ(r.v[7], 165.0);
    EXPECT_EQ(r.v[8], 34.0);
    EXPECT_EQ(r.v[1], static_cast<double>(view->Frame()->WindowId()));
    const size_t count = records.size();
    Move(view, 200, 34, Qt::ControlModifier);
    EXPECT_EQ(records.size(), count) << "an unchanged record is not sent again";
    // A paint reports even though the mouse has not moved, so exactly one record is added; the
    // flags of the last move stay set and the repaint bit joins them.
    view->viewport()->repaint();
    ASSERT_EQ(records.size(), count + 1);
    EXPECT_EQ(records.back().Flags(), kMouseAlways | kMouseCtrl | kMouseRepainted);
    // Redraw marks the picture for recomputing and the following paint reports it, which is why
    // the recomputed bit arrives together with the repaint bit.
    view->Redraw(false);
    view->viewport()->repaint();
    EXPECT_EQ(records.back().Flags(), kMouseAlways | kMouseCtrl | kMouseRepainted | kMouseRecomputed);
}

TEST_F(MouseWindow, DragDefinesTheViewSectionAndAClickDoesNot)
{
    BitmapView* view = Open(Field(300, 200));
    MouseController& mouse = view->Mouse();
    Send(view, QEvent::MouseButtonPress, 12, 34, Qt::LeftButton);
    EXPECT_EQ(records.back().v[2], 66.0);
    Send(view, QEvent::MouseMove, 42, 74, Qt::LeftButton);
    // The size is 42 - 12 = 30 by 74 - 34 = 40, and the last number is the diagonal, sqrt(900 +
    // 1600) = 50.
    EXPECT_EQ(mouse.StatusText(4), "12 : 34 [30 x 40, / 50]");
    EXPECT_EQ(mouse.StatusText(1), kDragPrompt);
    EXPECT_EQ(records.back().Flags(), kMouseAlways | kMouseButton | kMouseTracking);
    SaveArtefactShot(view->viewport(), "mouse_band");
    Send(view, QEvent::MouseButtonRelease, 42, 74, Qt::NoButton);
    EXPECT_EQ(records.back().v[2], 67.0);
    // The tracking bit is gone once the button is up, while the button bit stays because this drag
    // defined a rectangle.
    EXPECT_EQ(records.back().Flags(), kMouseAlways | kMouseButton);
    EXPECT_EQ(mouse.StatusText(1), kMouseHint);
    // Without a list the rectangle becomes section 3, the active one; y
    // from the bottom: 200 - 74 - 1 = 125.
    ImageDocument& doc = view->Document();
    // Sections are indexed from 0, so index 2 is section 3. The first range holds columns, the
    // second rows counted from the bottom.
    const SubFieldRange* s = doc.Sections().Get(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0].start, 12u);
    EXPECT_EQ(s[0].count, 30u);
    EXPECT_EQ(s[1].start, 125u);
    EXPECT_EQ(s[1].count, 40u);
    EXPECT_EQ(doc.Sections().ActiveNumber(), 2);

    // A drag that keeps x is a click: event 67 without bit 2, nothing defined.
    view->HandleCommand(CM_SECTION3DELETE, 0, nullptr);
    Drag(view, QPoint(50, 50), QPoint(50, 90));
    EXPECT_EQ(records.back().v[2], 67.0);
    EXPECT_EQ(records.back().Flags() & kMouseButton, 0u);
    EXPECT_EQ(doc.Sections().Get(2), nullptr);
}

TEST_F(MouseWindow, DraggingTheRightEdgeKeepsTheLeftEdgeAndTheActiveState)
{
    BitmapView* view = Open(Field(300, 200));
    ImageDocument& doc = view->Document();
    // Columns 50 to 149 and rows 50 to 129 from the bottom, given as start and count.
    const SubFieldRange s[2] = {{50, 100, 1}, {50, 80, 1}};
    doc.Sections().Set(0, s);
    doc.Sections().SetActive(0);
    // The section becomes the shown picture only through this redraw and paint. From then on
    // client column 0 is image column 50, and the mouse positions below depend on that.
    view->Redraw(true);
    view->viewport()->repaint();
    ASSERT_EQ(view->Shown().width(), 100);
    // The section is shown alone: its right edge is client column 100.
    Move(view, 101, 40);
    EXPECT_EQ(view->Mouse().CursorId(), kCursorSizeWE);
    Send(view, QEvent::MouseButtonPress, 100, 40, Qt::LeftButton);
    // 20 columns to the right make the width 100 + 20 = 120. The 5 rows of vertical drift must
    // have no effect, since a side edge changes columns only.
    Send(view, QEvent::MouseMove, 120, 45, Qt::LeftButton);
    // Section index 0 answers 1 as drag target; the region list test below gets 101 for region 0.
    EXPECT_EQ(view->Mouse().DragTarget(), 1);
    Send(view, QEvent::MouseButtonRelease, 120, 45, Qt::NoButton);
    const SubFieldRange* after = doc.Sections().Get(0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after[0].start, 50u);
    EXPECT_EQ(after[0].count, 120u);
    EXPECT_EQ(after[1].start, 50u) << "the height is not touched";
    EXPECT_EQ(after[1].count, 80u);
    EXPECT_EQ(doc.Sections().ActiveNumber(), 0);
    view->viewport()->repaint();
    // The active section is shown alone, so the new width also appears in the picture after the
    // next paint.
    EXPECT_EQ(view->Shown().width(), 120);
}

TEST_F(MouseWindow, TooltipShowsCalibrationAndToolTwentyCopiesIt)
{
    BitmapView* view = Open(Field(300, 200));
    ImageDocument& doc = view->Document();
    // Flat: 10000 everywhere and 8000 at (0, 0), which sets the scale: the
    // factor of 10000 is 8000 / 10000.
    doc.Masters().flat.image = MasterImage(300, 200, [](int x, int y) {
        const uint16_t v = x == 0 && y == 0 ? 8000 : 10000;
        return dRGB16Pixel(v, v, v);
    });
    // 0x64 everywhere, so the tooltip's dark line can be checked for an exact value at whatever
    // pixel the mouse is on.
    doc.Masters().dark.image = MasterImage(300, 200, [](int, int) { return dRGB16Pixel(0x64, 0x64, 0x64); });
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn | MasterSet::kFlatOn;
    doc.View().ownParams.darkWeight = 1.0;
    // The correction settings were written straight into the view's parameters, so the picture
    // must be recomputed and painted before its display bytes can be compared.
    view->Redraw(true);
    view->viewport()->repaint();
    // With 0 the tooltip shows on a plain move and Shift hides it; with 1, set further down, it is
    // the other way round.
    view->Settings().pixelInfo = 0;
    Move(view, 12, 34);
    const std::string tip = view->Mouse().TooltipText();
    // The display bytes are those painted under the mouse.
    const QRgb painted = view->viewport()->grab().toImage().pixel(12, 34);
    const std::string bytes = std::to_string(qRed(painted)) + ", " + std::to_string(qGreen(painted)) + ", " +
                              std::to_string(qBlue(painted));
    EXPECT_EQ(tip.rfind("Pixel 12, 34:\n R, G, B = " + bytes + "\n", 0), 0u) << tip;
    // Raw is the stored 40000 before correction, and the flat factor is 8000 / 10000 = 0.800.
    EXPECT_NE(tip.find("\n Raw: 0x9c40\n Flat: 0.800\n Dark: 0x64"), std::string::npos) << tip;
    // The window's tooltip carries it; shown here to take its picture.
    ASSERT_FALSE(view->toolTip().isEmpty());
    QToolTip::showText(view->mapToGlobal(QPoint(12, 34)), view->toolTip(), view);
    QApplication::processEvents();
    // Qt's tooltip label is a private class, so it is looked up by class name among the top-level
    // widgets. If none is visible, no picture is saved and the test goes on.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            SaveArtefactShot(w, "mouse_pixel_tooltip");
    QToolTip::hideText();
    Move(view, 12, 34, Qt::ShiftModifier);
    EXPECT_EQ(view->Mouse().TooltipText(), "") << "Shift hides it while the setting is off";
    view->Settings().pixelInfo = 1;
    Move(view, 13, 34, Qt::ShiftModifier);
    EXPECT_EQ(view->Mouse().TooltipText().rfind("Pixel 13, 34:", 0), 0u);
    Move(view, 13, 34);
    EXPECT_EQ(view->Mouse().TooltipText(), "");

    view->HandleCommand(CM_PIXELINFOCOPY, 0, nullptr);
    EXPECT_EQ(view->Mouse().Tool(), kToolCopyPixelInfo);
    EXPECT_EQ(view->Mouse().StatusText(1), "Klicken, um Pixel-Info zu kopieren");
    EXPECT_EQ(view->Mouse().CursorId(), kCursorCross);
    Move(view, 14, 34);
    // The setting is 1 and Shift is not held, which gave an empty text one move earlier. The copy
    // tool shows the tooltip regardless.
    const std::string shown = view->Mouse().TooltipText();
    ASSERT_EQ(shown.rfind("Pixel 14, 34:", 0), 0u);
    // Press and release at one point are the click that copies the text. It also ends the tool, so
    // the cursor goes back to the arrow.
    Drag(view, QPoint(14, 34), QPoint(14, 34));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), shown);
    EXPECT_EQ(view->Mouse().Tool(), kNoMouseTool);
    EXPECT_EQ(view->Mouse().CursorId(), kCursorArrow);
}

TEST_F(MouseWindow, ExtendingTheRegionListAddsEveryRectangleUntilAPlainClick)
{
    BitmapView* empty = Open(Arry());
    // Without an image the command answers with one error box and must leave no tool active.
    empty->HandleCommand(CM_REGIONSEXTEND, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_NE(prompts.Boxes()[0].text.find("Kein Bild vorhanden"), std::string::npos) << "the error box pads short texts";
    EXPECT_EQ(empty->Mouse().Tool(), kNoMouseTool);

    BitmapView* view = Open(Field(300, 200));
    ImageDocument& doc = view->Document();
    view->HandleCommand(CM_REGIONSEXTEND, 0, nullptr);
    EXPECT_EQ(view->Mouse().StatusText(1), "Bereiche markieren (löschen mit Strg-Klick)");
    // Each finished rectangle becomes a new row of the list and the tool stays on, so the second
    // drag needs no new command.
    Drag(view, QPoint(10, 10), QPoint(40, 30));
    Drag(view, QPoint(100, 100), QPoint(150, 140));
    EXPECT_EQ(view->Mouse().Tool(), kToolExtendRegions);
    ASSERT_EQ(doc.Sections().Regions().Count(), 2);
    // A Ctrl-click on the first one's right edge deletes it; the tool stays.
    Drag(view, QPoint(41, 20), QPoint(41, 20), Qt::ControlModifier);
    ASSERT_EQ(doc.Sections().Regions().Count(), 1);
    // Deleting row 0 moves the second rectangle up, so its left column 100 is now found in row 0.
    EXPECT_EQ(doc.Sections().Regions().Value(0, 0), 100.0);
    EXPECT_EQ(view->Mouse().Tool(), kToolExtendRegions);
    // An empty click without Ctrl ends the tool and adds no row. Section 3 stays undefined,
    // because with the tool on the rectangles went to the list.
    Drag(view, QPoint(200, 20), QPoint(200, 20));
    EXPECT_EQ(view->Mouse().Tool(), kNoMouseTool);
    EXPECT_EQ(doc.Sections().Regions().Count(), 1);
    EXPECT_EQ(doc.Sections().Get(2), nullptr);

    // Without a tool the region's right edge (client x 150) is dragged.
    Move(view, 150, 120);
    EXPECT_EQ(view->Mouse().CursorId(), kCursorSizeWE);
    Send(view, QEvent::MouseButtonPress, 150, 120, Qt::LeftButton);
    Send(view, QEvent::MouseMove, 180, 125, Qt::LeftButton);
    EXPECT_EQ(view->Mouse().DragTarget(), 101);
    SaveArtefactShot(view->viewport(), "mouse_edge_drag");
    Send(view, QEvent::MouseButtonRelease, 180, 125, Qt::NoButton);
    ASSERT_EQ(doc.Sections().Regions().Count(), 1);
    EXPECT_EQ(doc.Sections().Regions().Value(0, 0), 100.0);
    // A row holds left column, width, bottom row and height. The width is now 180 - 100 = 80, and
    // the bottom row is still 200 - 140 - 1 = 59.
    EXPECT_EQ(doc.Sections().Regions().Value(0, 1), 80.0);
    EXPECT_EQ(doc.Sections().Regions().Value(0, 2), 59.0) << "the rows stay";
    EXPECT_EQ(doc.Sections().Regions().Value(0, 3), 40.0);
    EXPECT_EQ(doc.Sections().Get(2), nullptr) << "an edge drag defines no section";
}

TEST_F(MouseWindow, EscapeCancelsAToolBeforeItResetsTheZoom)
{
    BitmapView* view = Open(Field(300, 200));
    // Zoom counts in steps of 1/256, so 512 is double size and 256 is zoom 1.
    view->ApplyZoom(512);
    view->HandleCommand(CM_SECTION2, 0, nullptr);
    EXPECT_EQ(view->Mouse().Tool(), 1);
    EXPECT_EQ(view->Mouse().StatusText(1), "Ausschnitt 2 definieren");
    // The same command does two jobs: with a tool active it only drops the tool, and the zoom
    // falls back to 256 only at the second call.
    view->HandleCommand(CM_ZOOMESCAPE, 0, nullptr);
    EXPECT_EQ(view->Mouse().Tool(), kNoMouseTool);
    EXPECT_EQ(view->Zoom(), 512);
    view->HandleCommand(CM_ZOOMESCAPE, 0, nullptr);
    EXPECT_EQ(view->Zoom(), 256);

    // Tool 1 (section 2) at zoom 1: the rectangle goes to section 2 even with Shift.
    view->HandleCommand(CM_SECTION2, 0, nullptr);
    // At zoom 1 client pixels equal image columns, so the width is 60 - 10 = 50. Section 3 must
    // stay empty.
    Drag(view, QPoint(10, 10), QPoint(60, 40), Qt::ShiftModifier);
    const SubFieldRange* s = view->Document().Sections().Get(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0].count, 50u);
    EXPECT_EQ(view->Document().Sections().Get(2), nullptr);
}

TEST_F(MouseWindow, ManualSectionRefusesTooWideAndCountsRowsFromTheBottom)
{
    BitmapView* view = Open(Field(300, 200));
    // Without a list the dialog defines section 3. First too wide with the
    // limit off, then 10, 50, top 20, height 30.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Bildausschnitt definieren");
        SetCtrlText(FindCtrl(d, 1221), "10");
        // 10 + 295 = 305 exceeds the 300 columns of the image, which brings up the error box
        // instead of a section.
        SetCtrlText(FindCtrl(d, 1222), "295");
        SetCtrlText(FindCtrl(d, 1223), "20");
        SetCtrlText(FindCtrl(d, 1224), "30");
        FindCtrlAs<QAbstractButton>(d, 1235)->setChecked(false);
        SaveArtefactShot(d, "section_manual_dialog");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    driver.Then([](QWidget* d) {
        // Only the width is entered again; left, top and height keep the values of the first
        // attempt, as the section checked below shows.
        SetCtrlText(FindCtrl(d, 1222), "50");
        FindCtrlAs<QAbstractButton>(d, 1235)->setChecked(true);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_SECTIONMANUAL, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Die Breite ist zu groß gewählt!");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Bildausschnitt definieren:");
    const SubFieldRange* s = view->Document().Sections().Get(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[0].start, 10u);
    EXPECT_EQ(s[0].count, 50u);
    // The dialog takes the top row, the section stores the bottom one: 200 - 20 - 30 = 150.
    EXPECT_EQ(s[1].start, 150u);
    EXPECT_EQ(s[1].count, 30u);
    EXPECT_EQ(view->Document().Sections().ActiveNumber(), 2);
}

}  // namespace ORV_UNITY_ID
