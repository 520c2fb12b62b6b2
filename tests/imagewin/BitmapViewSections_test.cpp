// The image window's sections on screen: marks painted over the image and
// switched off, the title with the active section, the crop command, the
// result image in a new window and the image information box.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMdiArea>

#include "ImageWindowOpen.h"
#include "base/Arr2DIter.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagewin/BitmapFrame.h"
#include "shell/WindowFactory.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// A mid-grey 16-bit RGB image with a brighter left half.
Arry GreyField(int w, int h)
{
    Arry a;
    const int32_t ext[2] = {w, h};
    // The Double element is a container for a packed colour pixel, not a number: StoreTo writes
    // the three 16-bit channels into it, and the tests take them out again with
    // dRGB16Pixel::FromElement.
    a.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&a);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const uint16_t v = x < w / 2 ? 40000 : 20000;
            dRGB16Pixel(v, v, v).StoreTo(reinterpret_cast<double*>(it.SetPos(x, y)));
        }
    return a;
}

// Gives each test an MDI area, scripted answers for message boxes, and a window factory that opens
// image windows in that same area. A window opened through the factory is recorded in made, so
// that a test can reach it.
class SectionWindowTest : public testing::Test {
protected:
    SectionWindowTest()
    {
        client.resize(800, 600);
        client.show();
        TheWindowFactory().Register(WK_IMAGE, [this](QWidget*, const WindowOpenRequest&) -> DMDIChild* {
            BitmapFrame* frame = MakeImageWindow(client, counter, "", 400, 300);
            made = frame;
            return frame;
        });
    }
    // The registered lambda holds this fixture's address, so it is taken out before the members it
    // uses are destroyed.
    ~SectionWindowTest() override { TheWindowFactory().Register(WK_IMAGE, nullptr); }

    BitmapFrame* OpenField()
    {
        BitmapFrame* frame = MakeImageWindow(client, counter, "", 640, 480);
        BitmapView* view = frame->ImageView();
        view->Document().SetLocalImage(GreyField(300, 200), false);
        view->Document().View().ownParams.format = 0x61;
        // The format word is set first, so that the redraw already reads the pixels by it.
        view->Redraw(true);
        QApplication::processEvents();
        return frame;
    }

    // n counts from 0, while the commands and the title count from 1: n = 2 is what
    // CM_SHOWSECTION3 shows as "3:". The y range is measured from the bottom of the image.
    static void SetSection(BitmapView* view, int n, SubFieldRange x, SubFieldRange y)
    {
        const SubFieldRange s[2] = {x, y};
        view->Document().Sections().Set(n, s);
    }

    // scope refers to prompts and must follow it. client comes after both, so its windows are
    // destroyed while the scripted prompts are still in place.
    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    int32_t counter = 20302;
    BitmapFrame* made = nullptr;
};

TEST_F(SectionWindowTest, SectionMarksArePaintedAndSwitchedOff)
{
    BitmapFrame* frame = OpenField();
    BitmapView* view = frame->ImageView();
    ASSERT_FALSE(view->Shown().isNull());
    // Section 2 (number 1) from x 200, 40 wide; y 50 from the bottom, 60 high.
    SetSection(view, 1, {200, 40, 1}, {50, 60, 1});
    // The section went into the document and not through a view command, so the test asks for the
    // repaint itself.
    view->viewport()->repaint();
    const QImage marked = view->viewport()->grab().toImage();
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    marked.save(dir + "/image_window_section.png");

    view->HandleCommand(CM_SECTIONSMARK, 0, nullptr);
    view->viewport()->repaint();
    const QImage plain = view->viewport()->grab().toImage();
    // The mark's left edge runs down column 200 from row 200 - 50 - 60 = 90
    // to 149; the corner square sits in the top-right.
    int changed = 0;
    for (int y = 90; y < 150; ++y)
        changed += marked.pixel(200, y) != plain.pixel(200, y);
    // One pixel in three over 60 rows would be 20 changes; the bound of 15 leaves room for where
    // the dots begin and end.
    EXPECT_GE(changed, 15) << "a dotted line changes a pixel in three at least";
    // Row 120 lies within the mark's rows 90 to 149; column 150 is left of the mark and column 220
    // lies between its edges at 200 and 239.
    EXPECT_EQ(marked.pixel(150, 120), plain.pixel(150, 120)) << "outside the mark nothing changes";
    EXPECT_EQ(marked.pixel(220, 120), plain.pixel(220, 120)) << "inside the mark nothing changes";
}

TEST_F(SectionWindowTest, ShowingASectionPutsItIntoTheTitleAndCropKeepsIt)
{
    BitmapFrame* frame = OpenField();
    BitmapView* view = frame->ImageView();
    SetSection(view, 2, {100, 80, 1}, {20, 50, 1});
    view->HandleCommand(CM_SHOWSECTION3, 0, nullptr);
    QApplication::processEvents();
    // The title gives the top row, not the stored distance from the bottom: 200 - 20 - 50 = 130.
    EXPECT_EQ(frame->windowTitle().toStdString(), "Bild 1 [3: 100, 130 - 80 x 50]");

    view->HandleCommand(CM_CROPTOSECTION, 0, nullptr);
    QApplication::processEvents();
    const Arry* image = view->Document().GetImageArray();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDimSize(0), 80u);
    EXPECT_EQ(image->GetDimSize(1), 50u);
    // The field's step at x 150 is now at column 50 of the cut image.
    for (int x : {0, 49, 50, 79}) {
        Arr2DIter it;
        it.Init(image);
        // GreyField does not vary with y, so one row in the middle is enough. Columns 49 and 50
        // pin the step exactly.
        const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, 25)));
        EXPECT_EQ(p.Green(), x < 50 ? 40000 : 20000) << x;
    }
    EXPECT_EQ(frame->windowTitle().toStdString(), "Bild 1:  Ausschnitt: (100, 130), 80 x 50 Pixel");
    EXPECT_TRUE(frame->StateRequest(-1)) << "the frame is marked modified";
}

TEST_F(SectionWindowTest, ResultImageOpensANewWindowWithTheSection)
{
    BitmapFrame* frame = OpenField();
    BitmapView* view = frame->ImageView();
    SetSection(view, 2, {100, 80, 1}, {20, 50, 1});
    view->HandleCommand(CM_SHOWSECTION3, 0, nullptr);
    QApplication::processEvents();
    // The answer has to be queued first, since the command asks while it runs.
    prompts.QueueAnswer(IDYES);
    view->HandleCommand(CM_RESULTIMAGE, 0, nullptr);
    QApplication::processEvents();
    // Only the factory's lambda sets made, so a non-null value proves that the command opened its
    // window through the factory.
    ASSERT_NE(made, nullptr);
    const Arry* result = made->ImageView()->Document().GetImageArray();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetDimSize(0), 80u);
    ASSERT_EQ(result->GetDimSize(1), 50u);
    // The section x 100..179 straddles the field's step at x 150: the new
    // window's picture, read by its own data kind, is bright left of column
    // 50 and dark from there on.
    ImageDocument& madeDoc = made->ImageView()->Document();
    // Checked before the pixels are read, because FromElement suits only this kind of data.
    ASSERT_EQ(madeDoc.EffectiveFormat() & kFormatKindMask, kKindRGB16);
    int wrong = 0;
    // Rows 0, 7 and so on up to 49 make 8 rows of 80 columns. Mismatches are summed, so a failure
    // reports one count instead of hundreds of lines.
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 80; ++x) {
            const uint16_t want = x < 50 ? 40000 : 20000;
            Arr2DIter it;
            it.Init(result);
            const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
            wrong += p.Red() != want || p.Green() != want || p.Blue() != want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(view->Document().GetImageArray()->GetDimSize(0), 300u) << "the source keeps its image";
}

TEST_F(SectionWindowTest, ImageInfoIsShownInABox)
{
    BitmapFrame* frame = OpenField();
    BitmapView* view = frame->ImageView();
    view->HandleCommand(CM_IMAGEINFO, 0, nullptr);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Info: Bild 1");
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with these words.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind("Master-Frame:\tLokales Bild", 0), 0u);
    EXPECT_NE(prompts.Boxes()[0].text.find("\r\nGröße:\t\t300 x 200 Pixel"), std::string::npos);
}

TEST_F(SectionWindowTest, DescriptionEditorLeftUnchangedKeepsItEmpty)
{
    BitmapFrame* frame = OpenField();
    BitmapView* view = frame->ImageView();
    ModalDriver driver;
    // Queued before the command, because the dialog is modal and HandleCommand does not return
    // until it is closed.
    driver.Then([](QWidget* w) { ModalDriver::ClickCtrl(w, IDOK); });
    view->HandleCommand(CM_DESCRIPTION, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(view->Document().CurrentDescription(), "");
    EXPECT_FALSE(frame->StateRequest(-1)) << "nothing changed, nothing to save";
}

} // namespace

}  // namespace ORV_UNITY_ID
