// The correction commands of the image window driven through their dialogs:
// anti-blooming with its continuation question, the reflex and scatter
// settings filling the dark, and dialog 19060 with a refused entry and a
// dark installed from the surface. Screenshots of the dialogs go to the
// artefacts folder.
#include "imagewin/PostCorrectionController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QTest>
#include <string>

#include "ImageWindowOpen.h"
#include "calib/MasterFrame.h"
#include "calib/MasterImages.h"
#include "calib/MasterSet.h"
#include "image/FitsWriter.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// The grab renders the widget itself, whatever else covers it on the screen. Pending events are
// run first so that the picture shows the current state, and a failed save does not end the test.
void Shot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

// Every test here works on a window that shows an image; the dialog steps and answers are queued
// ahead of the command, which returns only when its dialogs are done.
class PostCorrectionWindow : public ImageWindowTest {
protected:
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // The image is moved into the window, so a test that needs the original values has to compute
    // them again from the formula that made them.
    BitmapView* Open(Arry&& image)
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        ShowColourImage(view, std::move(image));
        return view;
    }
};

// A streaked star: a saturated pixel over a sky column.
Arry StreakedStar()
{
    // The sky is 1000 + x, the same all the way down a column and one more in the next, so a
    // result tells which column it came from. The star at (20, 50) has the largest 16-bit value in
    // place of its sky of 1020.
    return MasterImage(40, 60, [](int x, int y) {
        const uint16_t v = (x == 20 && y == 50) ? 65535 : uint16_t(1000 + x);
        return dRGB16Pixel(v, v, v);
    });
}

}  // namespace

TEST_F(PostCorrectionWindow, AntiBloomingCorrectsFromItsDialog)
{
    BitmapView* view = Open(StreakedStar());
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "AntiBlooming-Korrektur:");
        SetCtrlText(FindCtrl(d, 1222), "0");
        // With this box ticked the command asks for a master flat, which the next test covers;
        // unticked, the correction runs without one.
        FindCtrlAs<QAbstractButton>(d, 1234)->setChecked(false);
        Shot(d, "antiblooming_dialog");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // Answers the question whether to go on with local corrections. It must be queued before the
    // command, which asks it after the dialog has closed.
    prompts.QueueAnswer(IDNO);
    Shot(view, "antiblooming_before");
    view->HandleCommand(CM_ANTIBLOOMING, 0, nullptr);
    Shot(view, "antiblooming_after");
    ASSERT_EQ(driver.Acted(), 1);
    const Arry& img = view->Document().LocalImage();
    // The pixel lies in the star's column, 40 rows above it, and goes from its sky of 1020 to
    // 1025. Its neighbour in column 21 keeps 1000 + 21, so the correction stays within the
    // streak's column.
    EXPECT_EQ(PixelAt(img, 20, 10).Red(), 1025);
    EXPECT_EQ(PixelAt(img, 21, 10).Red(), 1021);
    ASSERT_EQ(prompts.Boxes().size(), 1u) << prompts.Boxes().back().text;
    EXPECT_EQ(prompts.Boxes()[0].caption, "AntiBlooming-Korrektur:");
}

TEST_F(PostCorrectionWindow, AntiBloomingWithItsDefaultsAsksForTheFlatFirst)
{
    // "Master-Flat invertiert anwenden" ticked as it comes, no flat loaded:
    // the user picks a vignetted flat file, the correction runs with it and
    // the continuation question follows.
    const std::string flatFile = TestTempPath("vignette_flat.fits");
    // The flat has the size of the star image, 40 x 60, and falls off from its centre at (20, 30).
    // The farthest corner, (0, 0), has r2 = 1300 and gets 30000 - 5200 = 24800, so the cast to 16
    // bits never sees a negative value.
    Arry flat = MasterImage(40, 60, [](int x, int y) {
        const double r2 = (x - 20.0) * (x - 20.0) + (y - 30.0) * (y - 30.0);
        const auto v = static_cast<uint16_t>(30000 - 4 * r2);
        return dRGB16Pixel(v, v, v);
    });
    // A null result means success. The file has to be on disk before the command runs, because the
    // scripted file question hands out its path.
    ASSERT_EQ(WriteFitsImage(flatFile.c_str(), flat, false, false, nullptr), nullptr);
    // The settings outlast a dialog, and the test above unticks the flat box; without the reset
    // this test would depend on the order in which the tests run.
    KeptAntiBloomingParams() = AntiBloomingParams{};  // the settings of a fresh start
    BitmapView* view = Open(StreakedStar());
    // Noted inside the dialog and checked after the command, when the dialog's controls are no
    // longer there to ask.
    bool flatBoxTicked = false;
    driver.Then([&](QWidget* d) {
        SetCtrlText(FindCtrl(d, 1222), "0");
        flatBoxTicked = FindCtrlAs<QAbstractButton>(d, 1234)->isChecked();
        ModalDriver::ClickCtrl(d, IDOK);
    });
    prompts.QueueFiles({flatFile});
    // Answers are used up in the order of the questions, so these two lines must not change
    // places.
    prompts.QueueAnswer(IDNO);  // no local corrections
    prompts.QueueAnswer(IDNO);  // the flat stays loaded
    view->HandleCommand(CM_ANTIBLOOMING, 0, nullptr);
    ASSERT_EQ(driver.Acted(), 1);
    EXPECT_TRUE(flatBoxTicked);
    ASSERT_EQ(prompts.FileQuestions().size(), 1u);
    EXPECT_EQ(prompts.FileQuestions()[0].question.caption, "Master-Flat auswählen (*.bmp, *.png, ...)");
    EXPECT_TRUE(view->Document().Masters().flat.HasImage());
    ASSERT_FALSE(prompts.Boxes().empty());
    // The first box is already the continuation question: the flat was picked through a file
    // question, which is recorded apart from the boxes.
    EXPECT_EQ(prompts.Boxes()[0].text.rfind("Noch lokale AntiBlooming-Korrekturen", 0), 0u) << prompts.Boxes()[0].text;
}

TEST_F(PostCorrectionWindow, ReflexAndScatterFillTheDark)
{
    BitmapView* view = Open(StreakedStar());
    Shot(view, "reflex_before");
    // Both passes work on the same window, so the second one adds its share to the dark the first
    // one left. That is why the description must begin with the reflex and name the scatter after
    // a plus sign.
    for (const bool scatter : {false, true}) {
        // scatter is captured by value, which gives each queued step its own copy of the loop's
        // choice.
        driver.Then([scatter](QWidget* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), scatter ? "Streukegel-Korrektur:" : "Reflex-Korrektur:");
            SetCtrlText(FindCtrl(d, 1221), "5");
            SetCtrlText(FindCtrl(d, 1222), "1");
            SetCtrlText(FindCtrl(d, 1226), "256"); // only the saturated pixel spreads
            Shot(d, scatter ? "scatter_dialog" : "reflex_dialog");
            ModalDriver::ClickCtrl(d, IDOK);
        });
        view->HandleCommand(scatter ? CM_SCATTER : CM_REFLEXCOMPUTE, 0, nullptr);
    }
    Shot(view, "reflex_after");
    EXPECT_EQ(driver.Acted(), 2);
    const MasterFrame& dark = view->Document().Masters().dark;
    EXPECT_EQ(dark.description.rfind("Reflex(r=5,w=0.005,s=1,", 0), 0u) << dark.description;
    EXPECT_NE(dark.description.find(" + Streukegel(r=5,Expon=4,s=1,"), std::string::npos);
    // (20, 52) is two rows from the saturated pixel and within the radius of 5, so it receives
    // light; (0, 0) is more than 50 px away and must stay black.
    EXPECT_GT(PixelAt(dark.image, 20, 52).Red(), 0);
    EXPECT_EQ(PixelAt(dark.image, 0, 0).Red(), 0);
}

TEST_F(PostCorrectionWindow, ARawDarkIsRemovedOnlyWhenTheUserAgrees)
{
    BitmapView* view = Open(StreakedStar());
    ImageDocument& doc = view->Document();
    // A raw dark is made of several parts that must agree: the image, the raw mark on the frame,
    // and the two flags in the view's parameters. The flags are added with |= so that the other
    // bits stay as they are.
    auto rawDark = [&] {
        doc.Masters().dark.image = GreyImage(40, 60, 300);
        doc.Masters().dark.flags |= MasterFrame::kRawMark;
        doc.View().ownParams.correctionFlags |= kCorrDark;
        doc.View().ownParams.rawFlags |= MasterSet::kRawDark;
    };
    const char* question =
        "Die Korrektur kann nicht in RAW-Darks eingearbeitet werden!\n\nSoll das vorhandene RAW-Dark gelöscht werden?";
    rawDark();
    // Cancelling ends the command before any settings open: no dialog step is used and the dark
    // keeps its 300. The second half of the test relies on that, as it goes on with the same raw
    // dark.
    prompts.QueueAnswer(IDCANCEL);
    view->HandleCommand(CM_REFLEXCOMPUTE, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 0);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].text, question);
    EXPECT_EQ(prompts.Boxes()[0].caption, "Reflex-Korrektur");
    EXPECT_EQ(PixelAt(doc.Masters().dark.image, 0, 0).Red(), 300);

    // OK removes it; the settings then open (and are cancelled here).
    prompts.QueueAnswer(IDOK);
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    view->HandleCommand(CM_SCATTER, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    ASSERT_EQ(prompts.Boxes().size(), 2u);
    EXPECT_EQ(prompts.Boxes()[1].caption, "Streukegel-Korrektur");
    // The dark is gone although the settings were cancelled, so it is removed on the user's OK and
    // not when the settings are accepted.
    EXPECT_TRUE(doc.Masters().dark.image.IsEmpty());
}

TEST_F(PostCorrectionWindow, SurfaceDialogChecksItsEntriesAndInstallsTheDark)
{
    BitmapView* view = Open(StreakedStar());
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Ausleuchtungs/Untergrundkorrektur durch Polynom-Anpassung");
        Shot(d, "surface_dialog");
        // The dialog opens with the options used last in this session: one
        // fit of the planes' white share in this window, no stripe
        // correction either.
        FindCtrlAs<QAbstractButton>(d, 19068)->setChecked(true);
        FindCtrlAs<QAbstractButton>(d, 19069)->setChecked(false);
        FindCtrlAs<QAbstractButton>(d, 19077)->setChecked(true);
        FindCtrlAs<QAbstractButton>(d, 19072)->setChecked(false);
        // Order -1 asks for no polynomial fit. With the stripe correction off as well nothing is
        // left to do, which is what the message checked below says.
        SetCtrlText(FindCtrl(d, 19061), "-1");
        ModalDriver::ClickCtrl(d, 19078);
    });
    // The check sends the dialog back: order 1 and Ok.
    prompts.QueueAnswer(IDOK);
    // The second step meets the dialog after the message. Order 1 is a plane, and the 100 entered
    // in 19062 comes back in the description as the limit \"<=100\".
    driver.Then([](QWidget* d) {
        SetCtrlText(FindCtrl(d, 19061), "1");
        SetCtrlText(FindCtrl(d, 19062), "100");
        ModalDriver::ClickCtrl(d, 19078);
    });
    Shot(view, "surface_before");
    view->HandleCommand(CM_SUBTRACTBACKGROUND, 0, nullptr);
    Shot(view, "surface_after");
    // Two steps were carried out, so the refused entry did not end the command.
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes()[0].text, "Es wurde keine der Korrekturfunktionen ausgewählt!");
    EXPECT_EQ(prompts.Boxes()[0].caption, "Polynom- und Streifenkorrektur");
    const MasterFrame& dark = view->Document().Masters().dark;
    EXPECT_EQ(dark.description.rfind("Dark aus Polynom-Fit: Poly(1), Intensitätslimit: <=100", 0), 0u)
        << dark.description;
    // A plane describes the sky 1000 + x exactly, which makes 1030 at x = 30. No pedestal is added
    // here, unlike in the stripe test; the tolerance of 1 leaves room for rounding.
    EXPECT_NEAR(PixelAt(dark.image, 30, 5).Green(), 1030, 1);
}

TEST_F(PostCorrectionWindow, RowStripesLeaveTheDarkWithTheirExcess)
{
    // Every fourth row is 3400 and the others 3000. The 40 rows hold whole groups of four, so the
    // mean is exactly (3400 + 3 * 3000) / 4 = 3100.
    BitmapView* view = Open(MasterImage(60, 40, [](int, int y) {
        const uint16_t v = uint16_t(3000 + (y % 4 == 0 ? 400 : 0));
        return dRGB16Pixel(v, v, v);
    }));
    driver.Then([](QWidget* d) {
        // One fit of the planes' white share in this window.
        FindCtrlAs<QAbstractButton>(d, 19068)->setChecked(true);
        FindCtrlAs<QAbstractButton>(d, 19069)->setChecked(false);
        FindCtrlAs<QAbstractButton>(d, 19077)->setChecked(true);
        // The dialog keeps the options used last, and the test above switches the stripes off, so
        // each option this test depends on is set here.
        FindCtrlAs<QAbstractButton>(d, 19072)->setChecked(true);
        // Order 0 fits a constant only, which leaves the whole stripe to the row correction.
        SetCtrlText(FindCtrl(d, 19061), "0");
        ModalDriver::ClickCtrl(d, 19078);
    });
    Shot(view, "stripes_before");
    view->HandleCommand(CM_SUBTRACTBACKGROUND, 0, nullptr);
    Shot(view, "stripes_after");
    EXPECT_EQ(driver.Acted(), 1);
    const MasterFrame& dark = view->Document().Masters().dark;
    // Order 0 meets the mean 3100: rows 300 above it, the others 100 below
    // (the pedestal of 100 keeps them at 0).
    EXPECT_EQ(PixelAt(dark.image, 5, 0).Red(), 3100 + 100 + 300);
    // The two kinds of row come to 3500 and 3100 and keep the 400 of the image between them. The
    // offset in the description fits the pedestal divided by 256: 100 / 256 = 0.391.
    EXPECT_EQ(PixelAt(dark.image, 5, 1).Red(), 3100 + 100 - 100);
    EXPECT_NE(dark.description.find("Hor. Streifenkorrektur (Offset -0.391)"), std::string::npos) << dark.description;
}

}  // namespace ORV_UNITY_ID
