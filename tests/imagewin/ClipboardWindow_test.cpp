// The image window's clipboard commands on the offscreen system clipboard:
// the 16-bit copy pastes back bit for bit, a bitmap copy is offered to other
// programs as an image, the combine dialogs (19030 and the channel mix) are
// shown and driven, and an add and a hue combination change the picture.
#include "imagewin/ClipboardController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMimeData>

#include <algorithm>

#include "ImageWindowOpen.h"
#include "calib/MasterImages.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/CombineDialogs.h"
#include "imagewin/DialogMemory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "shell/WindowFactory.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Red rises with x and green with y, while blue stays at 20000, so a pixel's values tell its
// position. The division truncates: in a picture 64 wide, column 32 has red 32767 and the last
// column 64511, so 65535 is not reached.
Arry Gradient(int w, int h)
{
    return MasterImage(w, h, [&](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(x * 65535 / w), static_cast<uint16_t>(y * 65535 / h),
                           static_cast<uint16_t>(20000));
    });
}

// Fixture with a shown client area, a clean clipboard and a factory for image windows. Tests open
// their source and target windows through Open(); a window that a command opens by itself comes
// through the registered factory and is found in made.
class ClipboardWindow : public ImageWindowTest {
protected:
    ClipboardWindow()
    {
        client.resize(800, 600);
        client.show();
        // The factory function captures this, so the registration must not outlive the fixture;
        // the destructor replaces it with nullptr.
        TheWindowFactory().Register(WK_IMAGE, [this](QWidget*, const WindowOpenRequest&) -> DMDIChild* {
            BitmapFrame* frame = MakeImageWindow(client, counter, "", 400, 300);
            made = frame;
            return frame;
        });
        // The clipboard belongs to the application, not to the fixture, so content copied by an
        // earlier test would still be there.
        QGuiApplication::clipboard()->clear();
    }
    ~ClipboardWindow() override { TheWindowFactory().Register(WK_IMAGE, nullptr); }

    // Opens a window and, unless the image is empty, gives it the picture as its local image.
    // Open(Arry()) thus makes a window without a picture, which the tests use as a paste target.
    // These windows do not pass through the factory, so made stays untouched.
    BitmapView* Open(Arry image, const char* description = "")
    {
        BitmapView* view = MakeImageWindow(client, counter, "", 320, 240)->ImageView();
        if (!image.IsEmpty()) {
            // The array is moved into the document; image must not be read after this.
            view->Document().SetLocalImage(std::move(image), false);
            view->Document().SetDescription(description);
            view->Document().View().ownParams.format = 0x61;
            view->Redraw(true);
        }
        QApplication::processEvents();
        return view;
    }

    // Takes the viewport as it is drawn now. Calls before and after a command give two independent
    // images to compare, so the first must be taken before the command runs.
    static QImage Picture(BitmapView* view)
    {
        view->viewport()->repaint();
        return view->viewport()->grab().toImage();
    }

    // The last window made by the factory, or null. The test does not own it through this pointer.
    BitmapFrame* made = nullptr;
};

} // namespace

TEST_F(ClipboardWindow, ArrayCopyPastesBackBitForBit)
{
    BitmapView* source = Open(Gradient(64, 48), "Mond");
    source->HandleCommand(CM_COPYARRAY16, 0, nullptr);
    Arry computed;
    // The reference is the computed image of the source, not the gradient passed to Open(), so the
    // comparison holds for what the 16-bit copy puts on the clipboard.
    ASSERT_TRUE(source->Document().ComputeImage(&computed, 0));
    BitmapView* target = Open(Arry());
    target->HandleCommand(CM_PASTEIMAGEONLY, 0, nullptr);
    const Arry& pasted = target->Document().LocalImage();
    ASSERT_EQ(pasted.GetDimSize(0), 64u);
    ASSERT_EQ(pasted.GetDimSize(1), 48u);
    // Steps of 7 and 5 sample ten columns and ten rows, among them column 63 and row 45, instead
    // of comparing all 3072 pixels.
    for (int x = 0; x < 64; x += 7)
        for (int y = 0; y < 48; y += 5)
            EXPECT_EQ(PixelAt(pasted, x, y).Bits(), PixelAt(computed, x, y).Bits());
    // rfind with position 0 can match only at the start, so this asks whether the description
    // begins with "Mond"; text after it is allowed.
    EXPECT_EQ(target->Document().CurrentDescription().rfind("Mond", 0), 0u);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(ClipboardWindow, BitmapCopyIsAnImageForOtherProgramsAndPastesBack)
{
    BitmapView* source = Open(Gradient(40, 30));
    source->HandleCommand(CM_COPYBITMAP, 0, nullptr);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasImage());
    EXPECT_TRUE(data->hasFormat("image/bmp"));
    const QImage offered = qvariant_cast<QImage>(data->imageData());
    EXPECT_EQ(offered.size(), QSize(40, 30));

    // Another program's image (no DIB bytes): taken as a 24-bit bitmap.
    QImage other(3, 2, QImage::Format_RGB32);
    // Three different bytes make swapped channels visible. Each 8-bit value lands in the high byte
    // of the 16-bit channel with a zero low byte: 0x56 becomes 0x5600, not 0x5656.
    other.fill(qRgb(0x56, 0x34, 0x12));
    QGuiApplication::clipboard()->setImage(other);
    BitmapView* target = Open(Arry());
    target->HandleCommand(CM_PASTEALL, 0, nullptr);
    const Arry& pasted = target->Document().LocalImage();
    ASSERT_EQ(pasted.GetDimSize(0), 3u);
    const dRGB16Pixel p = PixelAt(pasted, 1, 1);
    EXPECT_EQ(p.Red(), 0x5600);
    EXPECT_EQ(p.Green(), 0x3400);
    EXPECT_EQ(p.Blue(), 0x1200);
}

TEST_F(ClipboardWindow, AddChangesThePicture)
{
    BitmapView* source = Open(MasterImage(64, 48, [](int x, int) {
        // Only columns 0 to 31 carry a value, so the zero right half serves as the control: the
        // target must stay unchanged there.
        const uint16_t v = x < 32 ? 30000 : 0;
        return dRGB16Pixel(v, v, v);
    }));
    source->HandleCommand(CM_COPYRAWARRAY, 0, nullptr);
    BitmapView* target = Open(Gradient(64, 48));
    SaveArtefactShot(target->viewport(), "paste_add_before");
    const QImage before = Picture(target);
    target->HandleCommand(CM_PASTEADD, 0, nullptr);
    const QImage after = Picture(target);
    SaveArtefactShot(target->viewport(), "paste_add_after");
    EXPECT_NE(before.pixel(10, 10), after.pixel(10, 10)) << "the left half got brighter";
    EXPECT_EQ(before.pixel(50, 10), after.pixel(50, 10)) << "nothing added on the right";
    EXPECT_NE(target->Document().CurrentDescription().find("Zwischenablage addiert"), std::string::npos);
    // The values: 30000 added to each channel of the left half, capped.
    const Arry& sum = target->Document().LocalImage();
    // Columns 31 and 32 lie on either side of the edge in the added picture, so a shift by a
    // single column would be noticed.
    for (int x : {0, 10, 31, 32, 50})
        for (int y : {0, 20, 47}) {
            // At x 31 red is 31743 + 30000 = 61743. At y 47 green would be 64169 + 30000 = 94169
            // and is capped at 65535, while y 20 gives 57306 without a cap. Blue ends at 50000 on
            // the left.
            const int add = x < 32 ? 30000 : 0;
            const dRGB16Pixel p = PixelAt(sum, x, y);
            EXPECT_EQ(p.Red(), std::min(65535, x * 65535 / 64 + add)) << x << "," << y;
            EXPECT_EQ(p.Green(), std::min(65535, y * 65535 / 48 + add)) << x << "," << y;
            EXPECT_EQ(p.Blue(), 20000 + add) << x << "," << y;
        }
}

TEST_F(ClipboardWindow, HueDialogIsDrivenAndTheResultOpensInANewWindow)
{
    // The clipboard picture supplies the hue, reddish for x below 24 and bluish from there on. The
    // window pasted into has a gradient with other colours, so the two sources can be told apart
    // in the result.
    BitmapView* colour = Open(MasterImage(48, 32, [](int x, int) {
        return x < 24 ? dRGB16Pixel(40000, 10000, 10000) : dRGB16Pixel(10000, 10000, 40000);
    }));
    colour->HandleCommand(CM_COPYRAWARRAY, 0, nullptr);
    BitmapView* luminance = Open(Gradient(48, 32), "Luminanz");
    SaveArtefactShot(luminance->viewport(), "paste_hue_before");
    // The handler is queued before the command because HandleCommand does not return until the
    // dialog has been closed.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Farbton und Intensität kombinieren");
        for (int id = ColourCombineDialog::kFirstBox; id < ColourCombineDialog::kFirstBox + 8; ++id)
            EXPECT_TRUE(FindCtrl(d, id)) << id;
        EXPECT_TRUE(FindCtrlAs<QAbstractButton>(d, 19035)->isChecked());
        EXPECT_FALSE(FindCtrlAs<QAbstractButton>(d, 19034)->isChecked());
        // 19035 is on from the start; switching on 19034 and 19036 as well leaves all three set,
        // which the check of the remembered flags at the end relies on.
        FindCtrlAs<QAbstractButton>(d, 19034)->setChecked(true);
        FindCtrlAs<QAbstractButton>(d, 19036)->setChecked(true);
        SaveArtefactShot(d, "colour_combine_dialog");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // Cleared right before the command, so a non-null value afterwards can only come from a window
    // opened by this paste.
    made = nullptr;
    luminance->HandleCommand(CM_PASTEHUE, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    ASSERT_TRUE(made) << "the result goes to a new window";
    BitmapView* result = made->ImageView();
    QApplication::processEvents();
    SaveArtefactShot(result->viewport(), "paste_hue_after");
    const Arry& image = result->Document().LocalImage();
    ASSERT_EQ(image.GetDimSize(0), 48u);
    // The luminance gradient alone would fail both comparisons: at x 5 its red is 6826 against
    // blue 20000, and at x 40 its red is 54612 against the same blue. The order of red and blue
    // must therefore come from the clipboard picture.
    const dRGB16Pixel left = PixelAt(image, 5, 20), right = PixelAt(image, 40, 20);
    EXPECT_GT(left.Red(), left.Blue()) << "the hue of the clipboard's left half";
    EXPECT_GT(right.Blue(), right.Red());
    EXPECT_EQ(RememberedDialogs().paste.colourCombine.flags & 7u, 7u) << "the choice is kept";
}

TEST_F(ClipboardWindow, ChannelMixDialogIsShownAndCancelKeepsThePixels)
{
    BitmapView* source = Open(Gradient(16, 8));
    source->HandleCommand(CM_COPYRAWARRAY, 0, nullptr);
    // A constant picture with tiny values: the gradient on the clipboard has green 24575 in row 3,
    // so any mixing would show up against the 2 expected after Cancel.
    BitmapView* target = Open(MasterImage(16, 8, [](int, int) { return dRGB16Pixel(1, 2, 3); }));
    driver.Then([](QWidget* d) {
        EXPECT_TRUE(FindCtrl(d, 1221));
        SaveArtefactShot(d, "channel_mix_dialog");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    target->HandleCommand(CM_PASTECOLOUR, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(PixelAt(target->Document().LocalImage(), 3, 3).Green(), 2);
}

TEST_F(ClipboardWindow, CommandsHaveTheirHandlersAndEnablers)
{
    // HandlesOwnCommand is asked without a window: it tells whether the view class takes the
    // command at all, independent of whether it is enabled at the moment.
    for (int id : {CM_COPYALL, CM_COPYBITMAP, CM_COPYARRAY16, CM_COPYLIST, CM_LISTCOPY, CM_LISTPASTE, CM_COPYCURVE,
                   CM_COPYALIGN_FIRST, CM_COPYSTARS_LAST, CM_PASTEALL, CM_PASTECOLOUR, CM_PASTEHUE, CM_PASTEINTENSITY,
                   CM_PASTEADD, CM_PASTEPRODUCT, CM_PASTESECTION, CM_PASTEIMAGEONLY, CM_PASTESETTINGS, CM_PASTECURVE,
                   CM_DARKCOPY, CM_DARKCOPYWHOLE, CM_DARKCOPYBITMAP, CM_DARKCOPYSCALED, CM_FLATCOPY,
                   CM_FLATCOPYWHOLE, CM_FLATCOPYBITMAP, CM_DARKPASTE, CM_DARKPASTESECTION, CM_FLATPASTE,
                   CM_FLATPASTESECTION})
        EXPECT_TRUE(BitmapView::HandlesOwnCommand(id)) << id;
    BitmapView* view = Open(Gradient(8, 8));
    // Expected states for a window that has a picture but no dark image, no curve set up by the
    // test and no section chosen.
    const struct {
        int id;
        bool enabled;
    } states[] = {{CM_COPYCURVE, false}, {CM_DARKCOPY, false}, {CM_DARKPASTE, true},
                  {CM_DARKPASTESECTION, false}, {CM_PASTEHUE, true}};
    for (const auto& s : states) {
        CommandEnabler ce(s.id);
        view->EnableCommand(ce);
        EXPECT_EQ(ce.enabled, s.enabled) << s.id;
    }
    // Giving the document a dark image is the one change between the two queries of CM_DARKCOPY,
    // so it alone turns the command from disabled to enabled.
    view->Document().Masters().dark.image = GreyImage(8, 8, 100);
    CommandEnabler ce(CM_DARKCOPY);
    view->EnableCommand(ce);
    EXPECT_TRUE(ce.enabled);
}

}  // namespace ORV_UNITY_ID
