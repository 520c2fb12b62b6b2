/*
 * Opens image windows on generated star field files, or on no file at all, and drives them by
 * commands, keys, messages and menu items. Results are read back from the view's state, from
 * grabbed screen pixels, from the scripted message boxes and from the stored profile settings.
 * Many tests grab the viewport right after opening, because the first paint is what fits the zoom
 * and brings the shown picture up to date. The profile section is shared by all windows, so tests
 * that look at it compare with a value they planted or read beforehand.
 */
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <cstdio>

#include "ImageWindowOpen.h"
#include "image/Dib.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/StarFieldFits.h"
#include "platform/MessagePayload.h"
#include "platform/WinDefs.h"
#include "settings/Edition.h"
#include "settings/ProfileSection.h"
#include "imagewin/HistoMessages.h"
#include "shell/PrivateMessages.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Holds the MDI area that the windows live in and the scripted prompts that stand in for message
// boxes and input questions. A test queues its answers before the action that asks, and then
// inspects what was asked.
class ImageWindowTest : public testing::Test {
protected:
    // The 800 x 600 area is the limit that large images are fitted to. It is shown so that its
    // windows are laid out and can be painted.
    ImageWindowTest() { client.resize(800, 600); client.show(); }

    // An empty file name opens a window with an empty document, which serves tests that need only
    // the window and its settings.
    BitmapFrame* Open(const std::string& file)
    {
        BitmapFrame* frame = OpenImageWindow(client, counter, file, 640, 480);
        return frame;
    }
    static std::string StarFile(int w, int h)
    {
        const std::string path = TestTempPath("sterne.fits");
        // A null result means that the file was written. EXPECT is used because the ASSERT macros
        // need a function that returns void.
        EXPECT_EQ(WriteStarField(path, w, h, 40), nullptr);
        return path;
    }

    // The declaration order matters: scope refers to prompts, and client, declared last of the
    // three, destroys its windows while the prompts are still in force.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    // The last window number given out; opening raises it first, so the first window gets 20303.
    int32_t counter = 20302;
};

TEST_F(ImageWindowTest, AnOpenedStarFieldIsPaintedWithItsStarsBright)
{
    const std::string file = StarFile(300, 200);
    BitmapFrame* frame = Open(file);
    BitmapView* view = frame->ImageView();
    EXPECT_EQ(frame->WindowId(), 20303);
    // A picture opened by its name is named by its file.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Bild 1: " + file.substr(file.find_last_of('/') + 1));
    // Grabbing renders the viewport and so runs the paint that Shown is checked after.
    const QImage shot = view->viewport()->grab().toImage();
    ASSERT_FALSE(view->Shown().isNull());
    EXPECT_EQ(view->Shown().size(), QSize(300, 200));
    EXPECT_TRUE(prompts.Boxes().empty());
    // Every star centre is brighter on screen than the sky around it.
    const QPoint origin = view->ScrollOrigin();
    int bright = 0;
    // The size and star count must match those given to WriteStarField, or the positions would not
    // be those in the file. At zoom 256 one image pixel is one screen pixel, so taking off the
    // scroll origin is enough to find a star on screen.
    for (const StarPoint& s : StarFieldStars(300, 200, 40)) {
        const QPoint p(s.x - origin.x(), s.y - origin.y());
        if (!shot.rect().contains(p) || !shot.rect().contains(p + QPoint(8, 0)))
            continue;
        if (qGray(shot.pixel(p)) > qGray(shot.pixel(p + QPoint(0, 8))) + 40)
            ++bright;
        else
            ADD_FAILURE() << "star at " << s.x << "," << s.y << ": " << qGray(shot.pixel(p)) << " sky "
                          << qGray(shot.pixel(p + QPoint(0, 8)));
    }
    // Stars outside the grabbed area are skipped, so this makes sure that enough of them were
    // really compared.
    EXPECT_GT(bright, 5);
    // The window follows the image: its client area is the image.
    EXPECT_EQ(view->viewport()->size(), QSize(300, 200));
    EXPECT_EQ(view->ScrollOrigin(), QPoint(0, 0));
    // A size the user gives ends that; the image stays where it is.
    frame->resize(500, 400);
    EXPECT_FALSE(view->ViewFlags() & VIEW_FOLLOW_IMAGE);
}

TEST_F(ImageWindowTest, ALargeImageIsFittedToTheClientAtItsFirstPaint)
{
    BitmapFrame* frame = Open(StarFile(1600, 1200));
    BitmapView* view = frame->ImageView();
    // The fitting happens in the first paint, so the zoom is read only after this grab.
    view->viewport()->grab();
    // A zoom of 256 is normal size, so half size is 256 * 800 / 1600 = 128.
    EXPECT_EQ(view->Zoom(), 128);  // 1600 x 1200 in 800 x 600
    EXPECT_LE(frame->width(), 800);
    EXPECT_LE(frame->height(), 600);
}

TEST_F(ImageWindowTest, AFileThatCannotBeReadLeavesAnEmptyWindowAfterTheErrorBox)
{
    const std::string path = TestTempPath("kaputt.fits");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("SIMPLE  = T kein FITS", f);
        // Closing flushes the text to disk before the window tries to read it.
        std::fclose(f);
    }
    BitmapFrame* frame = Open(path);
    BitmapView* view = frame->ImageView();
    view->viewport()->grab();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Die FITS-Datei konnte nicht geöffnet werden!");
    EXPECT_TRUE(view->Shown().isNull());
    EXPECT_TRUE(view->Document().IsEmpty());
    // Without a loaded picture the title is the number alone, with no colon and no file name.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Bild 1");
}

TEST_F(ImageWindowTest, ZoomCommandsClimbTheLadderAndScrollKeysReachTheEnds)
{
    BitmapFrame* frame = Open(StarFile(600, 400));
    BitmapView* view = frame->ImageView();
    view->viewport()->grab();
    ASSERT_EQ(view->Zoom(), 256);
    // The steps up from 256 are 125, 150 and 200 percent of normal size: 256 * 1.25 = 320, 256 *
    // 1.5 = 384 and 256 * 2 = 512.
    for (int expected : {320, 384, 512}) {
        view->HandleCommand(CM_ZOOMIN, 0, nullptr);
        EXPECT_EQ(view->Zoom(), expected);
    }
    // 600 x 400 at 512 is 1200 x 800: larger than the window either way.
    view->HandleCommand(17873, 0, nullptr);
    view->HandleCommand(17875, 0, nullptr);
    const QSize port = view->viewport()->size();
    // The far end is the scaled image less the visible part. The port size is read from the
    // viewport, since it depends on the window's borders and scroll bars.
    EXPECT_EQ(view->ScrollOrigin(), QPoint(1200 - port.width(), 800 - port.height()));
    view->HandleCommand(17872, 0, nullptr);
    view->HandleCommand(17874, 0, nullptr);
    EXPECT_EQ(view->ScrollOrigin(), QPoint(0, 0));
    view->HandleCommand(17863, 0, nullptr);
    EXPECT_EQ(view->ScrollOrigin(), QPoint(2, 0));  // one line is zoom / 256 pixels
    // The way down uses the same steps as the way up and goes on below normal size: 192 is 75
    // percent.
    for (int expected : {384, 320, 256, 192}) {
        view->HandleCommand(CM_ZOOMOUT, 0, nullptr);
        EXPECT_EQ(view->Zoom(), expected);
    }
    // Esc shows the image at its normal size again.
    view->HandleCommand(CM_ZOOMESCAPE, 0, nullptr);
    EXPECT_EQ(view->Zoom(), 256);
}

TEST_F(ImageWindowTest, ChannelKeysShowOneColourAndTheSameKeyAgainShowsAll)
{
    BitmapFrame* frame = Open(StarFile(64, 48));
    BitmapView* view = frame->ImageView();
    // A reference into the document, so each check below sees what the last command left there.
    uint16_t& flags = view->Document().View().ownParams.correctionFlags;
    view->HandleCommand(CM_CHANNEL_BLUE, 0, nullptr);
    // 0x1C masks the channel bits: 0x10 alone is blue, 0x04 alone is red, and all of them together
    // show the full picture.
    EXPECT_EQ(flags & 0x1C, 0x10);
    // An enabler is made for one command id; EnableCommand fills in the state that the menu item
    // would show.
    CommandEnabler blue(CM_CHANNEL_BLUE), all(CM_CHANNEL_ALL);
    view->EnableCommand(blue);
    view->EnableCommand(all);
    EXPECT_EQ(blue.checked, 1);
    EXPECT_EQ(all.checked, 0);
    view->HandleCommand(CM_CHANNEL_RED, 0, nullptr);
    EXPECT_EQ(flags & 0x1C, 0x04);
    // Red is already the only channel shown, so the same command goes back from 0x04 to 0x1C.
    view->HandleCommand(CM_CHANNEL_RED, 0, nullptr);
    EXPECT_EQ(flags & 0x1C, 0x1C);
    EXPECT_TRUE(frame->StateRequest(-1));  // marked modified
}

TEST_F(ImageWindowTest, KeysOfTheWindowReachTheirCommands)
{
    BitmapFrame* frame = Open(StarFile(600, 400));
    BitmapView* view = frame->ImageView();
    // Key presses are translated for the active window with the focus, so both are set and the
    // pending events are handled before the first key.
    client.setActiveSubWindow(frame);
    view->setFocus();
    QApplication::processEvents();
    QTest::keyClick(view, Qt::Key_B);
    EXPECT_EQ(view->Document().View().ownParams.correctionFlags & 0x1C, 0x10);
    QTest::keyClick(view, Qt::Key_B);
    EXPECT_EQ(view->Document().View().ownParams.correctionFlags & 0x1C, 0x1C);
    // Two steps up the ladder, 256 to 320 to 384, make the 600 x 400 image 900 x 600 on screen,
    // which gives the end positions below.
    QTest::keyClick(view, Qt::Key_Plus);
    QTest::keyClick(view, Qt::Key_Plus);
    EXPECT_EQ(view->Zoom(), 384);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_PageDown, Qt::ControlModifier);
    const QSize port = view->viewport()->size();
    EXPECT_EQ(view->ScrollOrigin(), QPoint(900 - port.width(), 600 - port.height()));
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_EQ(view->Zoom(), 256);
}

TEST_F(ImageWindowTest, AModifiedWindowAsksOnCloseAndCancelKeepsItWithoutWriting)
{
    // A QPointer turns null when the window is deleted, so the test can tell a kept window from a
    // closed one without touching freed memory.
    QPointer<BitmapFrame> frame = Open(StarFile(64, 48));
    // 42 is a marker: as long as the profile does not hold it, this window's settings have not
    // been written.
    frame->ImageView()->Settings().jpegQuality = 42;
    // Not modified: closes without a question.
    QPointer<BitmapFrame> quiet = Open(std::string());
    EXPECT_TRUE(quiet->close());
    EXPECT_TRUE(prompts.Boxes().empty());

    // An argument of 1 sets the modified mark, while -1 elsewhere only reads it.
    frame->StateRequest(1);
    prompts.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, "Bildbearbeitung speichern?");
    // The window's title: the picture's number and its file.
    EXPECT_EQ(prompts.Boxes()[0].caption, frame->windowTitle().toStdString());
    EXPECT_EQ(prompts.Boxes()[0].caption.rfind("Bild 1: ", 0), 0u);
    EXPECT_EQ(prompts.Boxes()[0].style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    EXPECT_FALSE(frame.isNull());
    // Cancel has to end the close before the settings are written, not merely keep the window
    // open.
    EXPECT_NE(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("JPGQuality", 0), 42);

    // Yes cannot save yet: the window stays.
    prompts.QueueAnswer(IDYES);
    EXPECT_FALSE(frame->close());
    // No closes and writes the settings.
    prompts.QueueAnswer(IDNO);
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("JPGQuality", 0), 42);
}

TEST_F(ImageWindowTest, TheFrameWritesTheSettingsAndTakesTheModifiedMarkByMessage)
{
    BitmapFrame* frame = Open(std::string());
    frame->ImageView()->Settings().jpegQuality = 17;
    EXPECT_FALSE(frame->StateRequest(-1));
    // The message does the same as StateRequest(1), so a sender needs only the window and not its
    // class.
    SendMessageTo(frame, UM_SETMODIFIED, 0, 0);
    EXPECT_TRUE(frame->StateRequest(-1));
    // This writes the settings while the window stays open; no close is involved.
    SendMessageTo(frame, UM_SAVESETTINGS, 0, 0);
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("JPGQuality", 0), 17);
}

TEST_F(ImageWindowTest, JpegQualityIsAskedWithinItsBoundsAndWrittenOnlyWhenChanged)
{
    BitmapView* view = Open(std::string())->ImageView();
    view->Settings().jpegQuality = 85;
    // The profile gets 11 while the window holds 85. If an unchanged answer were written after
    // all, 85 would replace the 11 and the check below would fail.
    ProfileSection(GetProductKey(), kBmpViewSection).WriteInt("JPGQuality", 11);
    // The same value: nothing is written.
    prompts.QueueValue("85");
    view->HandleCommand(CM_JPEGQUALITY, 0, nullptr);
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("JPGQuality", 0), 11);
    // Out of bounds asks again; a new value is stored and written.
    prompts.QueueValue("101");
    prompts.QueueValue("abc");
    prompts.QueueValue("70");
    view->HandleCommand(CM_JPEGQUALITY, 0, nullptr);
    EXPECT_EQ(view->Settings().jpegQuality, 70);
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("JPGQuality", 0), 70);
    ASSERT_FALSE(prompts.Questions().empty());
    EXPECT_EQ(prompts.Questions().back().caption, "JPEG-Qualität");
    EXPECT_EQ(prompts.Questions().back().prompt, "Qualitätsstufe für den Export von Bildern im JPEG-Format in Prozent:");
    // Cancel keeps the value.
    view->HandleCommand(CM_JPEGQUALITY, 0, nullptr);
    EXPECT_EQ(view->Settings().jpegQuality, 70);
}

TEST_F(ImageWindowTest, TheFrameHandsTheViewsCommandsAndEnablersToTheView)
{
    BitmapFrame* frame = Open(StarFile(64, 48));
    BitmapView* view = frame->ImageView();
    // The command goes to the frame but the zoom is read from the view, so the step from 256 to
    // 320 shows that it was handed on.
    frame->HandleCommand(CM_ZOOMIN, 0, nullptr);
    EXPECT_EQ(view->Zoom(), 320);
    frame->HandleCommand(CM_CHANNEL_GREEN, 0, nullptr);
    CommandEnabler green(CM_CHANNEL_GREEN);
    frame->EnableCommand(green);
    EXPECT_EQ(green.checked, 1);
    CommandEnabler follow(CM_FOLLOWIMAGE);
    frame->EnableCommand(follow);
    // Compared with the flag itself instead of a fixed value, because only the agreement of item
    // and flag matters here.
    EXPECT_EQ(follow.checked, (view->ViewFlags() & VIEW_FOLLOW_IMAGE) ? 1 : 0);
    frame->HandleCommand(CM_ZOOMTOWINDOW, 0, nullptr);
    // The two modes exclude each other: turning on the zoom to the window must also clear the
    // follow flag, so both bits are masked and only one may remain.
    EXPECT_EQ(view->ViewFlags() & (VIEW_ZOOM_TO_WINDOW | VIEW_FOLLOW_IMAGE), VIEW_ZOOM_TO_WINDOW);
    // Zoomed to the window, the whole image fills the client area: no grey.
    view->viewport()->resize(600, 400);
    const QImage shot = view->viewport()->grab().toImage();
    // The bottom right corner is the pixel that would show the dark grey background first if the
    // picture ended short in either direction.
    EXPECT_NE(shot.pixel(599, 399), QColor(Qt::darkGray).rgb());
    EXPECT_EQ(view->ScrollOrigin(), QPoint(0, 0));
}

namespace {

// A stand-in for the settings dialog that counts the refresh notices.
class HistoSpy : public QWidget, public PWindow {
public:
    HistoSpy() : PWindow(this) {}
    intptr_t HandleMessage(unsigned msg, uintptr_t, intptr_t) override
    {
        // The comparison adds 1 for a refresh notice and 0 for every other message.
        refreshes += msg == UM_HISTOREFRESH;
        return 0;
    }
    int refreshes = 0;
};

} // namespace

TEST_F(ImageWindowTest, AnOpenSettingsDialogHearsOfEachRecomputation)
{
    BitmapView* view = Open(StarFile(64, 48))->ImageView();
    HistoSpy spy;
    // The payload carries the receiver as a QWidget, hence the cast to the base class.
    SendPayloadTo(view, UM_HISTOREGISTER, 0, static_cast<QWidget&>(spy));
    view->Redraw(true);
    // Redraw leaves the recomputation pending until a paint carries it out, so the notice is
    // counted only after the grab and the event loop.
    view->viewport()->grab();
    QApplication::processEvents();
    EXPECT_EQ(spy.refreshes, 1);
    // The lighter redraw counts as well: the dialog is told whichever argument was given.
    view->Redraw(false);
    view->viewport()->grab();
    QApplication::processEvents();
    EXPECT_EQ(spy.refreshes, 2);
    // A paint without a pending recomputation tells nothing; after the
    // dialog closed nothing is sent.
    view->viewport()->grab();
    // A payload of 0 removes the receiver. This is also needed for the test's own sake: spy is a
    // local object and is destroyed before the fixture's windows.
    SendMessageTo(view, UM_HISTOREGISTER, 0, 0);
    view->Redraw(true);
    view->viewport()->grab();
    QApplication::processEvents();
    EXPECT_EQ(spy.refreshes, 2);
}

TEST_F(ImageWindowTest, TheRulesReadTheWindowsState)
{
    BitmapView* empty = Open(std::string())->ImageView();
    empty->viewport()->grab();
    EXPECT_FALSE(ApplyRule(ItemRule::Image, empty->RuleState()).enabled);
    BitmapView* shown = Open(StarFile(64, 48))->ImageView();
    shown->viewport()->grab();
    // The state is taken after the paint, and the rules work on it without asking the window
    // again.
    const ItemState s = shown->RuleState();
    EXPECT_TRUE(ApplyRule(ItemRule::Image, s).enabled);
    EXPECT_FALSE(ApplyRule(ItemRule::Bayer, s).enabled);
    EXPECT_EQ(s.imageHeight, 48);
    EXPECT_EQ(ApplyRule(ItemRule::DebayerPopup, s).text, "(&De)bayer []");
}

TEST_F(ImageWindowTest, TheMenuSwitchIsWrittenAtOnce)
{
    BitmapFrame* frame = Open(std::string());
    // The starting value comes from the stored profile and may be 0 or 1, so the test expects the
    // opposite, 1 - before, instead of a fixed number.
    const int before = frame->MenuType();
    frame->HandleCommand(CM_REDUCEMENUS, 0, nullptr);
    EXPECT_EQ(frame->MenuType(), 1 - before);
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("MenuType", -1), 1 - before);
    // A second window takes its menu from the profile, which shows that the switch was stored and
    // not just kept in the first window.
    BitmapFrame* next = Open(std::string());
    EXPECT_EQ(next->MenuType(), 1 - before);
    CommandEnabler ce(CM_REDUCEMENUS);
    next->EnableCommand(ce);
    EXPECT_EQ(ce.checked, next->MenuType() == 1 ? 1 : 0);
}

TEST_F(ImageWindowTest, PaintingFromTheDibsRowsMatchesTheUprightPictureAtAnyZoomAndScroll)
{
    BitmapFrame* frame = Open(StarFile(300, 200));
    BitmapView* view = frame->ImageView();
    view->viewport()->grab();
    ASSERT_NE(view->Document().Display().viewDib, nullptr);
    // DibToImage turns the rows top-down into a picture of its own, which serves as an independent
    // reference for the direct painting.
    const QImage upright = DibToImage(*view->Document().Display().viewDib);
    // The view paints the DIB's own rows: no copy of the picture is kept.
    EXPECT_EQ(view->Shown().constBits(), view->Document().Display().viewDib->Bits());
    for (int zoom : {256, 512}) {
        view->ApplyZoom(zoom);
        // Half way across and all the way down gives different offsets in x and y, so swapped axes
        // or a wrong row order would show up once the image is larger than the port.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 2);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        const QImage shot = view->viewport()->grab().toImage();
        const QPoint origin = view->ScrollOrigin();
        int compared = 0;
        for (int y = 0; y < shot.height(); y += 7)
            for (int x = 0; x < shot.width(); x += 5) {
                // Maps a screen pixel back to its image pixel: at zoom 512 with origin 100, x = 5
                // gives 105 * 256 / 512 = 52, rounded down.
                const QPoint src((x + origin.x()) * 256 / zoom, (y + origin.y()) * 256 / zoom);
                if (!upright.rect().contains(src))
                    continue;
                // ASSERT stops at the first wrong pixel, since one shift would otherwise report
                // nearly every sample.
                ASSERT_EQ(shot.pixel(x, y), upright.pixel(src)) << zoom << " at " << x << "," << y;
                ++compared;
            }
        // Points outside the picture were skipped, so this guards against a pass with almost
        // nothing compared.
        EXPECT_GT(compared, 100) << zoom;
    }
}

TEST_F(ImageWindowTest, TheDataKindAndBayerPatternChoicesSetTheFormatWordAndCheckTheirItems)
{
    BitmapFrame* frame = Open(StarFile(300, 200));
    BitmapView* view = frame->ImageView();
    uint16_t& format = view->Document().View().ownParams.format;
    // Returns the check mark of a menu item and also expects the item to be enabled, so it is not
    // used for the greyed pattern item below.
    auto checked = [&](int id) {
        CommandEnabler ce(id);
        frame->EnableCommand(ce);
        EXPECT_TRUE(ce.enabled) << id;
        return ce.checked;
    };
    // RGB 8 (18422), then grey 8.8 (18421) drops the Bayer flag.
    frame->HandleCommand(18422, 0, nullptr);
    EXPECT_EQ(format & kFormatKindMask, kKindRGB8);
    EXPECT_EQ(checked(18422), 1);
    EXPECT_EQ(checked(18423), 0);
    // The flag is set by hand so that its removal by the next command can be seen.
    format |= kFormatBayer;
    frame->HandleCommand(18421, 0, nullptr);
    EXPECT_EQ(format & kFormatKindMask, kKindGrey88);
    EXPECT_FALSE(format & kFormatBayer);
    // Grey 8.8 greys the patterns.
    CommandEnabler pattern(18426);
    frame->EnableCommand(pattern);
    EXPECT_FALSE(pattern.enabled);
    // Pattern code 2 on 200 rows is stored with the row phase flipped and
    // turns the interpolation on; choosing it again drops the Bayer flag.
    frame->HandleCommand(18423, 0, nullptr);
    // Cleared first, so that finding the flag set below proves that the pattern command turned it
    // on.
    view->Document().View().ownParams.correctionFlags &= static_cast<uint16_t>(~kCorrDebayer);
    frame->HandleCommand(18426, 0, nullptr);
    EXPECT_TRUE(format & kFormatBayer);
    // The pattern code sits in bits 5 and 6. Flipping the row phase changes the upper of the two,
    // so the chosen code 2 is stored as 0.
    EXPECT_EQ((format >> 5) & 3, 0);
    EXPECT_TRUE(view->Document().View().ownParams.correctionFlags & kCorrDebayer);
    // The menu has to undo the flip: the check belongs to the pattern that was chosen, 18426,
    // although the stored code is 0.
    EXPECT_EQ(checked(18426), 1);
    EXPECT_EQ(checked(18424), 0);
    EXPECT_TRUE(frame->StateRequest(-1));  // modified
    frame->HandleCommand(18426, 0, nullptr);
    EXPECT_FALSE(format & kFormatBayer);
    EXPECT_EQ(checked(18426), 0);
}

TEST_F(ImageWindowTest, TheOddRawSizeOptionTogglesAndIsStoredAtOnce)
{
    BitmapFrame* frame = Open(std::string());
    CommandEnabler before(CM_LIBRAWODD);
    frame->EnableCommand(before);
    // Makes sure that the enabler was really filled in, since 1 - before.checked below makes sense
    // only for 0 and 1.
    ASSERT_GE(before.checked, 0);
    frame->HandleCommand(CM_LIBRAWODD, 0, nullptr);
    CommandEnabler after(CM_LIBRAWODD);
    frame->EnableCommand(after);
    EXPECT_EQ(after.checked, 1 - before.checked);
    // The default of -1 matches neither state, so a missing entry fails the check.
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("LibRawOddCompatibility", -1), after.checked);
    // The second toggle also puts the stored option back as the test found it.
    frame->HandleCommand(CM_LIBRAWODD, 0, nullptr);
    EXPECT_EQ(ProfileSection(GetProductKey(), kBmpViewSection).ReadInt("LibRawOddCompatibility", -1), before.checked);
}

TEST_F(ImageWindowTest, AnOpenedImageHeadsTheRecentFilesAndOpensAgainFromTheFileMenu)
{
    const std::string path = StarFile(120, 90);
    Open(path);
    BitmapFrame* other = Open(std::string());
    ASSERT_TRUE(other->ImageView()->Document().IsEmpty());
    // Sets the menu kind explicitly, so that the test does not depend on what the profile holds.
    // The file menu is the first entry of the bar.
    other->SetMenuType(1);
    QMenu* file = other->Menu()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    // The menu is not popped up here, so the signal that opening it would send is raised by hand.
    QMetaObject::invokeMethod(file, "aboutToShow");
    QAction* recent = nullptr;
    for (QAction* a : file->actions())
        if (a->text().toStdString() == "&1 " + path)
            recent = a;
    ASSERT_NE(recent, nullptr);
    // The item sits above "Beenden" and opens the file in this window.
    EXPECT_EQ(file->actions().back()->text().toStdString(), "Beenden\tAlt+F4");
    // The window was empty before, so a filled document shows that the file was opened here and
    // not in a new window.
    recent->trigger();
    EXPECT_FALSE(other->ImageView()->Document().IsEmpty());
    other->ImageView()->viewport()->grab();
    EXPECT_EQ(other->ImageView()->Shown().size(), QSize(120, 90));
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST(DibToImage, RowsComeTopDownWithRedGreenBlueInPlace)
{
    auto dib = Dib::Create(3, 2, 24);
    ASSERT_TRUE(dib);
    // Bottom row (stored first) blue-green-red bytes of pure red at x = 0.
    dib->Row(0)[2] = 255;
    dib->Row(1)[3 * 2 + 0] = 255;  // top row, x = 2: pure blue
    const QImage img = DibToImage(*dib);
    ASSERT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(2, 0), qRgb(0, 0, 255));
    // Nothing was written to this pixel, so the check also relies on Dib::Create handing out
    // cleared rows.
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 0, 0));
}

} // namespace

}  // namespace ORV_UNITY_ID
