// The peak analysis and the Bayer-artefact correction of the image window:
// their commands' enabling, dialog 18800 with its live preview (texts,
// slider scale, one preview per burst, Neutral, Cancel and Esc leaving the
// display byte for byte, OK evening a planted pattern) and the peak tool's
// report. Screenshots of the dialog, the window before and after and the
// report box go to the artefacts folder.
#include "imagewin/PeakArtefactController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMessageBox>
#include <QSlider>
#include <cmath>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/ArryDim.h"
#include "calib/MasterImages.h"
#include "image/Dib.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/PeakAndArtefacts.h"
#include "imagewin/ArtefaktDialog.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Renders the widget into a PNG in the artefacts folder next to the test program. mkpath also
// succeeds when the folder is already there, and a failed save is a non-fatal failure, so the test
// goes on to its real checks.
void Shot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    // Queued layout and paint events run first, or the picture could show the widget as it was
    // before the last change.
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

// Gains of the four cell positions (x & 1) + 2 (y & 1).
const double kGain[4] = {1.00, 1.04, 0.97, 1.02};

// The base level depends on x / 2 only, so both columns of a 2x2 cell share it and the gain alone
// makes them differ. At (20, 10) the base is 20000 and the cell holds 20000, 20800, 19400 and
// 20400. The highest value, 21600 * 1.04 = 22464, stays far below the 16-bit limit.
Arry PatternImage()
{
    return MasterImage(60, 40, [](int x, int y) {
        const uint16_t v = uint16_t(std::lround((20000 + 400 * ((x / 2) % 5)) * kGain[(x & 1) + 2 * (y & 1)]));
        return dRGB16Pixel(v, v, v);
    });
}

// A star of height 30000 and b = 2 px at (30.3, 20.6) over a sky of 1000.
Arry StarImage()
{
    return MasterImage(60, 40, [](int x, int y) {
        const double r2 = (x - 30.3) * (x - 30.3) + (y - 20.6) * (y - 20.6);
        // The divisor 4.0 is b squared. Pixel (30, 21) has r2 = 0.09 + 0.16 = 0.25 and gets about
        // 29182; the peak of 31000 cannot overflow 16 bits.
        const uint16_t v = uint16_t(std::lround(1000 + 30000 * std::exp(-r2 / 4.0)));
        return dRGB16Pixel(v, v, v);
    });
}

// Returns a copy of the bytes, so a snapshot taken before a command can be compared after it.
// viewDib is dereferenced unchecked: the view must have drawn an image, which Open sees to.
std::vector<uint8_t> DisplayBytes(const ImageDocument& doc)
{
    const Dib& d = *doc.Display().viewDib;
    return std::vector<uint8_t>(d.Bits(), d.Bits() + d.BitsSize());
}

// Spread of the four cell positions of a row pair around their mean.
double CellSpread(const Arry& img, int x, int y)
{
    double v[4], mean = 0;
    // p & 1 is the column and p / 2 the row inside the cell, the same order as kGain when x and y
    // are even. Green is enough because the pattern is grey.
    for (int p = 0; p < 4; ++p)
        mean += v[p] = PixelAt(img, x + (p & 1), y + p / 2).Green();
    mean /= 4;
    // The result is the largest deviation relative to the mean. For 20000, 20800, 19400 and 20400
    // the mean is 20150 and the worst cell is 750 off, which gives 0.037.
    double spread = 0;
    for (double e : v)
        spread = std::max(spread, std::fabs(e - mean) / mean);
    return spread;
}

// Takes the client area, window counter, scripted prompts and dialog driver from ImageWindowTest.
// Dialog steps and box answers are queued before the command that needs them, since the command
// returns only after its dialog or box is closed.
class PeakArtefactWindow : public ImageWindowTest {
protected:
    PeakArtefactWindow() : ImageWindowTest(20402) {}
    // Runs after a test that an ASSERT ended early too, so a dialog step that timed out is
    // reported in that case as well.
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // An empty image gives a window without a display, for the tests of disabled commands.
    // Otherwise the grab makes the view paint at once, so that callers can read the display bytes
    // straight after Open.
    BitmapView* Open(Arry&& image)
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        if (!image.IsEmpty()) {
            ShowColourImage(view, std::move(image));
            QApplication::processEvents();
            view->grab();
        }
        return view;
    }
};

QSlider* Slider(QWidget* d, int id)
{
    return FindCtrlAs<QSlider>(d, id);
}

std::string Text(QWidget* d, int id)
{
    return CtrlText(FindCtrl(d, id));
}

}  // namespace

TEST_F(PeakArtefactWindow, BothCommandsBelongToTheWindowAndNeedAnImage)
{
    BitmapView* empty = Open(Arry());
    BitmapView* shown = Open(PatternImage());
    const struct {
        int id;
        bool enabledEmpty, enabledShown;
    } rows[] = {{CM_PEAKANALYSIS, false, true}, {CM_BAYERARTEFACTS, false, true}};
    for (const auto& r : rows) {
        EXPECT_TRUE(BitmapView::HandlesOwnCommand(r.id)) << r.id;
        // Each view gets an enabler of its own, because EnableCommand writes its answer into the
        // object and one view's answer must not reach the other's check.
        CommandEnabler a(r.id), b(r.id);
        empty->EnableCommand(a);
        shown->EnableCommand(b);
        EXPECT_EQ(a.enabled, r.enabledEmpty) << r.id;
        EXPECT_EQ(b.enabled, r.enabledShown) << r.id;
    }
    // 18434 arms the peak tool and touches nothing else.
    EXPECT_FALSE(shown->Peaks().PeakToolArmed());
    shown->HandleCommand(CM_PEAKANALYSIS, 0, nullptr);
    EXPECT_TRUE(shown->Peaks().PeakToolArmed());
    EXPECT_EQ(driver.Acted(), 0);
    EXPECT_TRUE(prompts.Boxes().empty());
    // Without a display 17857 does nothing.
    empty->HandleCommand(CM_BAYERARTEFACTS, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 0);
}

TEST_F(PeakArtefactWindow, DialogShowsItsTextsAndScaleAndCancelLeavesTheDisplay)
{
    BitmapView* view = Open(PatternImage());
    ImageDocument& doc = view->Document();
    const std::vector<uint8_t> before = DisplayBytes(doc);
    // A copy of its own, as the document's image is what the command might change.
    Arry image;
    image.AssignCopy(doc.LocalImage(), 0);
    Shot(view, "bayer_artefacts_before");
    // The step is only queued here; it runs while HandleCommand below is inside the modal dialog.
    // The locals it captures by reference are still alive then.
    driver.Then([&](QWidget* d) {
        EXPECT_EQ(d->windowTitle(), view->Frame()->windowTitle());
        // The heading is searched by its text among all labels of the dialog, so the comparison is
        // exact, down to the last letter.
        bool heading = false;
        for (QLabel* l : d->findChildren<QLabel*>())
            heading |= FromQ(l->text()) == "Feinabgleich der Korrektur von Bayer-Artefakten";
        EXPECT_TRUE(heading);
        // 18869 comes ticked, so a test that wants the result in the same window has to untick it.
        // 18870 is neither ticked nor enabled here.
        const struct {
            int id;
            const char* text;
            bool checked, enabled;
        } boxes[] = {{18866, "&Rot", true, true},
                     {18867, "&Grün", true, true},
                     {18868, "&Blau", true, true},
                     {18869, "&Ergebnis in einem neuen Fenster anzeigen", true, true},
                     {18870, "Nur den aktuellen &Ausschnitt weiterverwenden", false, false}};
        for (const auto& b : boxes) {
            auto* box = FindCtrlAs<QCheckBox>(d, b.id);
            // A fatal failure leaves this lambda only, not the test, and skips the Cancel click at
            // its end.
            ASSERT_NE(box, nullptr) << b.id;
            EXPECT_EQ(FromQ(box->text()), b.text);
            EXPECT_EQ(box->isChecked(), b.checked) << b.id;
            EXPECT_EQ(box->isEnabled(), b.enabled) << b.id;
        }
        const struct {
            int id;
            const char* text;
        } buttons[] = {{IDOK, "&Ok"}, {IDCANCEL, "Abbrechen"}, {18858, "&Neutral"}, {1113, "Hilfe"}};
        for (const auto& b : buttons)
            EXPECT_EQ(FromQ(FindCtrlAs<QAbstractButton>(d, b.id)->text()), b.text);
        // The slider ids are two apart and each value text has the id after its slider. The
        // checked pairs fit a square law, (position / 400) squared: 400 gives 1, 200 gives 0.25
        // and 566 gives 2.002.
        for (int id : {18815, 18817, 18819}) {
            EXPECT_EQ(Slider(d, id)->minimum(), 0);
            EXPECT_EQ(Slider(d, id)->maximum(), 566);
            EXPECT_EQ(Slider(d, id)->tickInterval(), 30);
            EXPECT_EQ(Slider(d, id)->value(), 400);
            EXPECT_EQ(Text(d, id + 1), "1");
        }
        // The set-up previews once.
        EXPECT_TRUE(doc.Display().previewShown);
        // Position 566 gives 2.002, shown "2"; 200 gives 0.25.
        Slider(d, 18817)->setValue(566);
        EXPECT_EQ(Text(d, 18818), "2");
        Slider(d, 18819)->setValue(200);
        EXPECT_EQ(Text(d, 18820), "0.25");
        // Red switched off blacks red out in the preview only.
        FindCtrlAs<QAbstractButton>(d, 18866)->click();
        // The preview is not drawn inside the click but when events are processed, so this must
        // come before the pixels are read.
        QApplication::processEvents();
        // Index 2 is the red byte of the row's first pixel, as a DIB stores blue, green, red. The
        // preview has a bitmap of its own, and viewDib keeps its red throughout.
        EXPECT_EQ(doc.Display().previewDib->Row(5)[2], 0);
        EXPECT_GT(doc.Display().viewDib->Row(5)[2], 0);
        Shot(d, "bayer_artefacts_dialog");
        Shot(view, "bayer_artefacts_preview");
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    view->HandleCommand(CM_BAYERARTEFACTS, 0, nullptr);
    // Without this stop the checks below would also pass if the dialog had never opened, since
    // nothing would have changed.
    ASSERT_EQ(driver.Acted(), 1);
    QApplication::processEvents();
    // repaint draws at once instead of queueing, so the comparison sees the display as it is after
    // the dialog has gone.
    view->viewport()->repaint();
    EXPECT_FALSE(doc.Display().previewShown);
    EXPECT_EQ(DisplayBytes(doc), before);
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), image.GetDimSize(0));
    // Steps of 7 and 5 are both odd, so the 72 samples fall on all four cell positions.
    for (int y = 0; y < 40; y += 7)
        for (int x = 0; x < 60; x += 5)
            EXPECT_EQ(PixelAt(doc.LocalImage(), x, y).Green(), PixelAt(image, x, y).Green());
}

TEST_F(PeakArtefactWindow, ABurstOfSliderMovesPreviewsOnceAndEscCancels)
{
    BitmapView* view = Open(PatternImage());
    ImageDocument& doc = view->Document();
    const std::vector<uint8_t> before = DisplayBytes(doc);
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<ArtefaktDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        // Lets the set-up's own preview run before the count is taken; otherwise it would be mixed
        // up with the burst.
        QApplication::processEvents();
        const int start = dialog->PreviewCount();
        EXPECT_EQ(start, 1);
        // Seven moves here and one of another slider make eight changes with no event processing
        // between them, and all of them together may cost one preview. The last position, 360,
        // reads (360 / 400) squared = 0.81.
        for (int p = 300; p <= 360; p += 10)
            Slider(d, 18815)->setValue(p);
        Slider(d, 18817)->setValue(100);
        QApplication::processEvents();
        EXPECT_EQ(dialog->PreviewCount(), start + 1);
        EXPECT_EQ(Text(d, 18816), "0.81");
        // Neutral brings every slider back to 1 and previews again.
        ModalDriver::ClickCtrl(d, 18858);
        QApplication::processEvents();
        // Neutral moves two sliders back, the third being at 400 already, and still counts as one
        // preview.
        EXPECT_EQ(dialog->PreviewCount(), start + 2);
        for (int id : {18815, 18817, 18819}) {
            EXPECT_EQ(Slider(d, id)->value(), 400);
            EXPECT_EQ(Text(d, id + 1), "1");
        }
        // sendEvent delivers the key directly and returns when it is handled, so keyboard focus is
        // not needed and the event may live on the stack.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(d, &esc);
    });
    view->HandleCommand(CM_BAYERARTEFACTS, 0, nullptr);
    ASSERT_EQ(driver.Acted(), 1);
    EXPECT_FALSE(doc.Display().previewShown);
    EXPECT_EQ(DisplayBytes(doc), before);
    EXPECT_EQ(doc.CurrentDescription().find(kBayerArtefactText), std::string::npos);
}

TEST_F(PeakArtefactWindow, OkEvensThePlantedPatternInTheWindow)
{
    BitmapView* view = Open(PatternImage());
    ImageDocument& doc = view->Document();
    const double before = CellSpread(doc.LocalImage(), 20, 10);
    // Guards the test itself: the planted spread is about 0.037, and without it the comparison
    // with before / 3 would mean nothing.
    EXPECT_GT(before, 0.03);
    driver.Then([](QWidget* d) {
        // Keeps the result in this window, whose document is examined below.
        FindCtrlAs<QAbstractButton>(d, 18869)->setChecked(false);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_BAYERARTEFACTS, 0, nullptr);
    ASSERT_EQ(driver.Acted(), 1);
    view->viewport()->repaint();
    Shot(view, "bayer_artefacts_after");
    Arry result;
    ASSERT_TRUE(doc.CopyCurrentImage(result, true, false));
    // Measured on display bytes of about 80, so to about one byte's step.
    for (int x : {10, 20, 40})
        EXPECT_LT(CellSpread(result, x, 10), before / 3) << x;
    EXPECT_NE(doc.CurrentDescription().find(kBayerArtefactText), std::string::npos) << doc.CurrentDescription();
}

TEST_F(PeakArtefactWindow, ThePeakToolReportsEachPlaneAndYesArmsItAgain)
{
    BitmapView* view = Open(StarImage());
    PeakArtefactController& peaks = view->Peaks();
    // x first, then y: the click at (30, 20) is about 0.7 px from the star's centre, so the tool
    // has to find the peak from a point beside it.
    const SubFieldRange click[2] = {{30, 1, 1}, {20, 1, 1}};
    prompts.QueueAnswer(IDYES);
    peaks.PeakAnalysis(click);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    const auto& box = prompts.Boxes()[0];
    EXPECT_EQ(box.caption, kPeakReportCaption);
    EXPECT_EQ(box.style, unsigned(MB_YESNOCANCEL | MB_ICONQUESTION));
    // rfind with position 0 can match at the very start only, which makes this a test for the
    // prefix.
    EXPECT_EQ(box.text.rfind("       x0     y0       Intensität", 0), 0u) << box.text;
    for (const char* label : {"\nR: ", "\nG: ", "\nB: "})
        EXPECT_NE(box.text.find(label), std::string::npos) << label;
    // 28 is the length of the expected ending, the two line breaks included; both have to change
    // together.
    EXPECT_EQ(box.text.substr(box.text.size() - 28), "\n\nWeitere Peaks untersuchen?");
    EXPECT_EQ(box.text.find("nan"), std::string::npos);
    EXPECT_TRUE(peaks.PeakToolArmed());
    {
        // How the box shows the report.
        QMessageBox shown(QMessageBox::Question, ToQ(box.caption), ToQ(box.text),
                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        shown.show();
        Shot(&shown, "peak_report_box");
    }

    prompts.QueueAnswer(IDNO);
    peaks.PeakAnalysis(click);
    EXPECT_FALSE(peaks.PeakToolArmed());

    // No colour channel switched on: no peak to see.
    view->Document().View().currentParams->correctionFlags &= uint16_t(~0x1C);
    peaks.PeakAnalysis(click);
    ASSERT_EQ(prompts.Boxes().size(), 3u);
    EXPECT_NE(prompts.Boxes()[2].text.find("Kein Peak sichtbar!"), std::string::npos);
}

}  // namespace ORV_UNITY_ID
