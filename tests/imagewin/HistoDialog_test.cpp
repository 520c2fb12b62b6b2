// The format and preview settings dialog on an image window, offscreen with
// the modal driver: slider mappings, one recompute per burst of moves, the
// preview switched off and on, Enter in the edits, OK and Cancel with the
// re-read of a superpixel preview, the adaptation of a list to the new
// width, and screenshots (build/tests/artefacts/).
#include "imagewin/HistoDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "HistoDialogFixture.h"
#include "base/Arry.h"
#include "image/DngFixture.h"
#include "imagedoc/HistoPopup.h"
#include "imagewin/HistoPane.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "stack/ImageList.h"
#include "StarFieldFits.h"
#include "support/ArtefactShot.h"
#include "support/ModalDriver.h"
#include "support/RecordingHelpPort.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "ui/DialogForm.h"

namespace ORV_UNITY_ID {

namespace {

using histo_fixture::MeanGrey;
using histo_fixture::Record;

// Runs the settings dialog inside its real modal loop and checks three things against each other:
// the controls, the dialog's working copy of the view parameters, and the document's own
// parameters. A test opens a window, queues steps on the driver and then sends CM_SETTINGSDIALOG,
// so the step bodies execute while HandleCommand is still running. Steps are used up in the order
// in which dialogs appear, a nested question taking the next one. Effects inside the dialog are
// read through Model().Params(); what OK, Apply or Cancel left behind is read from the document
// afterwards.
QSlider* Slider(QWidget* d, int id)
{
    return qobject_cast<QSlider*>(FindCtrl(d, id));
}

// A missing control, or one that is not a button, counts as unchecked, so a true result also
// proves that the control exists.
bool Checked(QWidget* d, int id)
{
    auto* b = qobject_cast<QAbstractButton*>(FindCtrl(d, id));
    return b && b->isChecked();
}

class HistoDialogTest : public histo_fixture::HistoWindowTest {
protected:
    HistoDialogTest() : HistoWindowTest(20402) {}

    BitmapView* OpenStarField()
    {
        const std::string path = TestTempPath("settings_sterne.fits");
        EXPECT_EQ(WriteStarField(path, 320, 220, 60), nullptr);
        return Open(path);
    }
    // Returns the path without opening the file, since the list-window test hands it to a fixture
    // helper that opens the window itself. The frame is 48 pixels wide, which is where the 24 and
    // 48 in the superpixel test come from.
    static std::string WriteCameraFrame()
    {
        const std::string path = TestTempPath("settings_kamera.dng");
        EXPECT_TRUE(dngtest::WriteDng(path, dngtest::MakeDng(48, 44, dngtest::kRggb, 5)));
        return path;
    }
    BitmapView* OpenCameraFrame() { return Open(WriteCameraFrame()); }
    // The queued moves of this turn are previewed, and the window paints.
    static void Settle(BitmapView* view)
    {
        // Events come first, because slider moves just queue their preview; the grab then forces a
        // paint offscreen. Computation counters are meaningful after both have happened.
        QApplication::processEvents();
        view->viewport()->grab();
    }
};

}  // namespace

TEST_F(HistoDialogTest, LevelsRaisedOnAStarFieldPreviewOncePerBurstAndOkKeepsThem)
{
    BitmapView* view = OpenStarField();
    ImageDocument& doc = view->Document();
    const double before = MeanGrey(view);
    SaveArtefactImage(frame->grab().toImage(), "settings_star_field_before.png");
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<HistoDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        // A reference to the dialog's working copy, not to the document's own parameters, so
        // slider effects can be read at once, without waiting for a preview.
        ImageViewParams& p = dialog->Model().Params();
        EXPECT_EQ(d->windowTitle(), frame->windowTitle()) << "captioned with the window's title";
        EXPECT_TRUE(Checked(d, HistoDialog::kContinuous));
        EXPECT_FALSE(FindCtrl(d, HistoDialog::kCameraWhite)->isEnabled()) << "a FITS image";
        EXPECT_FALSE(FindCtrl(d, HistoDialog::kDecode)->isEnabled());

        // Slider mappings.
        const struct {
            // The bound pointer aims into the working copy and is read after the slider has moved.
            // For the level the gain is the square of position / 200: 200 gives 1.0 and 400 gives
            // 4.0.
            int id, position;
            double value;
            const double* bound;
        } maps[] = {
            {HistoDialog::kLevel, 200, 1.0, &p.gain},
            {HistoDialog::kLevel, 400, 4.0, &p.gain},
            {HistoDialog::kWeight, 100, 1.0, &p.darkWeight},
            {HistoDialog::kGamma, 300, 2.25, &p.gamma},
        };
        for (const auto& m : maps) {
            Slider(d, m.id)->setValue(m.position);
            EXPECT_DOUBLE_EQ(*m.bound, m.value) << m.id << " at " << m.position;
        }
        // Position 16 gives an offset of 256, which the control with the next id shows as 1.
        Slider(d, HistoDialog::kOffsetAll)->setValue(16);
        EXPECT_EQ(p.offset, 256);
        EXPECT_EQ(CtrlText(FindCtrl(d, HistoDialog::kOffsetAll + 1)), "1");
        // Offset and gamma go back to neutral, because the star-fringe check below expects a
        // linear display at first. The Settle that follows flushes the moves made so far, so they
        // don't count against the baseline taken next.
        Slider(d, HistoDialog::kOffsetAll)->setValue(0);
        Slider(d, HistoDialog::kGamma)->setValue(200);
        Settle(view);

        // Continuous preview: a burst of moves recomputes the window once,
        // with the last value.
        const int computed = doc.Display().computations;
        Slider(d, HistoDialog::kLevel)->setValue(300);
        Settle(view);
        EXPECT_EQ(doc.Display().computations, computed + 1);
        // The three moves happen without a return to the event loop, so they share one queued
        // preview: the count goes from computed + 1 to computed + 2, not to + 4. The last position
        // wins, with a gain of 1.65 squared, or 2.7225.
        for (int pos : {310, 320, 330})
            Slider(d, HistoDialog::kLevel)->setValue(pos);
        Settle(view);
        EXPECT_EQ(doc.Display().computations, computed + 2);
        // While previewing, the document points at the dialog's copy; after closing it must point
        // at its own parameters again, as checked at the end of the test.
        EXPECT_EQ(doc.View().currentParams, &p);
        EXPECT_DOUBLE_EQ(doc.View().currentParams->gain, (330 / 200.0) * (330 / 200.0));
        const int counted = dialog->Pane()->Diagram().Countings();

        // Off: nothing is recomputed; on again: once, with the pending level.
        ModalDriver::ClickCtrl(d, HistoDialog::kContinuous);
        // Two moves with the preview off leave pending at 1 and the count unchanged. Switching the
        // preview on again spends them in a single computation, and pending returns to 0.
        Slider(d, HistoDialog::kLevel)->setValue(600);
        Slider(d, HistoDialog::kLevel)->setValue(632);
        Settle(view);
        EXPECT_EQ(doc.Display().computations, computed + 2);
        EXPECT_EQ(dialog->Model().pending, 1);
        ModalDriver::ClickCtrl(d, HistoDialog::kContinuous);
        Settle(view);
        EXPECT_EQ(doc.Display().computations, computed + 3);
        EXPECT_EQ(dialog->Model().pending, 0);
        EXPECT_GT(dialog->Pane()->Diagram().Countings(), counted) << "the histogram of the new picture";
        QApplication::processEvents();
        SaveArtefactImage(SideBySideShot(frame, d), "settings_star_field_after.png");

        // A gamma makes the display non-linear: the star-fringe edits open.
        EXPECT_FALSE(FindCtrl(d, HistoDialog::kFringeWidth)->isEnabled());
        Slider(d, HistoDialog::kGamma)->setValue(300);
        Settle(view);
        EXPECT_TRUE(FindCtrl(d, HistoDialog::kFringeWidth)->isEnabled());
        // Enter in "Sternsaumbreite" takes the value and stays.
        auto* fringe = qobject_cast<QLineEdit*>(FindCtrl(d, HistoDialog::kFringeWidth));
        ASSERT_NE(fringe, nullptr);
        fringe->setFocus();
        // Selecting the old text makes the typed 3 replace it instead of being added to it.
        fringe->selectAll();
        QTest::keyClicks(fringe, "3");
        QTest::keyClick(fringe, Qt::Key_Return);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(p.starFringeWidth, 3);
        // Enter elsewhere closes with OK.
        FindCtrl(d, 18505)->setFocus();
        // This closes the dialog, so it has to be the last action of the step; checks on d or p
        // belong above it.
        QTest::keyClick(FindCtrl(d, 18505), Qt::Key_Return);
    });
    view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_DOUBLE_EQ(doc.View().ownParams.gain, (632 / 200.0) * (632 / 200.0)) << "OK keeps the copy";
    EXPECT_EQ(doc.View().ownParams.starFringeWidth, 3);
    EXPECT_EQ(doc.View().currentParams, &doc.View().ownParams);
    EXPECT_EQ(doc.View().previewState, 0);
    // StateRequest with -1 reads the modified mark here: true after OK, and expected false after a
    // Cancel in the superpixel test.
    EXPECT_TRUE(frame->StateRequest(-1)) << "marked modified";
    // Painted before measuring, because MeanGrey reads the picture that the view already holds.
    view->viewport()->grab();
    // The near-black sky is lifted about tenfold.
    EXPECT_LT(before, 8.0);
    // Five times is a loose floor under the gain of 9.9856 from position 632: pixels that reach
    // white can't rise further, and the gamma set last shapes the result too.
    EXPECT_GT(MeanGrey(view), 5 * before);
}

TEST_F(HistoDialogTest, SuperpixelPreviewOnACameraFrameIsReadAgainOnCancel)
{
    BitmapView* view = OpenCameraFrame();
    ImageDocument& doc = view->Document();
    ASSERT_TRUE(doc.IsCameraRawFile());
    // The encoded record allows a comparison of the parameters as bytes, so an unwanted change in
    // an encoded field that has no check of its own still shows up.
    const std::vector<uint8_t> own = Record(doc.View().ownParams);
    // Opening the window has already read the file, so later reads are counted from here.
    const int reads = doc.Source().fileReads;
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<HistoDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(FindCtrl(d, HistoDialog::kCameraWhite)->isEnabled()) << "a camera RAW file";
        EXPECT_TRUE(FindCtrl(d, HistoDialog::kDecode)->isEnabled());
        // "2x2 Superpixel": only the divisor is asked, and cancelled. The
        // choice is made from the dialog's own loop, where the question shows.
        auto* decode = qobject_cast<QComboBox*>(FindCtrl(d, HistoDialog::kDecode));
        ASSERT_EQ(decode->count(), 7);
        // The step returns before the timer fires, so its local pointers are captured by value.
        // The references to doc, view and reads stay valid because the test body is still waiting
        // inside HandleCommand. Passing d as context drops the timer if the dialog goes away
        // first.
        QTimer::singleShot(0, d, [&, d, dialog, decode] {
            decode->setCurrentIndex(6);
            // The combo notification is delivered by hand after the index is set. The call comes
            // back once the next queued step has cancelled the divisor question, so the lines
            // below see the finished preview.
            dialog->HandleCommand(HistoDialog::kDecode, CBN_SELENDOK, nullptr);
            EXPECT_EQ(dialog->Model().Params().decodeChoice, 1);
            EXPECT_EQ(doc.Source().fileReads, reads + 1) << "the preview reads the frame again";
            EXPECT_EQ(doc.View().previewState, 2);
            // Each 2 x 2 cell becomes one pixel, so 48 columns turn into 24. Without an image the
            // expression yields 0 and the check fails instead of dereferencing null.
            EXPECT_EQ(doc.GetImageArray() ? doc.GetImageArray()->GetDimSize(0) : 0u, 24u);
            EXPECT_EQ(decode->currentText().toStdString(), "2x2 Superpixel");
            Settle(view);
            QApplication::processEvents();
            SaveArtefactImage(d->grab().toImage(), "settings_dialog_camera_frame.png");
            ModalDriver::ClickCtrl(d, IDCANCEL);
        });
    });
    // Answers the question opened from within the first dialog. It has to be queued second, since
    // the dialogs appear in that order.
    driver.Then([](QWidget* ask) {
        EXPECT_EQ(ask->windowTitle().toStdString(), "Superpixel Bayerdekodierung");
        ModalDriver::ClickCtrl(ask, IDCANCEL);
    });
    view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    // One read was for the preview and one for going back; the width of 48 below confirms that the
    // full mosaic was loaded again.
    EXPECT_EQ(doc.Source().fileReads, reads + 2) << "Cancel reads with the window's own parameters";
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 48u);
    EXPECT_EQ(Record(doc.View().ownParams), own);
    EXPECT_FALSE(frame->StateRequest(-1));
}

TEST_F(HistoDialogTest, SuperpixelKeptOnAListWindowAdaptsTheShifts)
{
    // The helper makes the checks: it shifts the list's frame by 10 px, keeps the superpixel
    // choice with OK, confirms the question about the alignments and expects a shift of 5 px.
    ExpectSuperpixelHalvesTheShift(WriteCameraFrame());
}

TEST_F(HistoDialogTest, ApplyStaysOpenNeutralResetsAndRestoreTakesTheOwnParameters)
{
    BitmapView* view = OpenStarField();
    ImageDocument& doc = view->Document();
    // Set before the dialog takes its copy, so that the two resets can be told apart: "Neutral"
    // must give a gain of 1.0, while restoring must bring back 2.0.
    doc.View().ownParams.gain = 2.0;
    const std::vector<uint8_t> own = Record(doc.View().ownParams);
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<HistoDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        ImageViewParams& p = dialog->Model().Params();
        EXPECT_DOUBLE_EQ(p.gain, 2.0);
        // "Neutral": the display settings back to their defaults.
        Slider(d, HistoDialog::kSaturation)->setValue(40);
        Settle(view);
        EXPECT_EQ(p.saturation, 40);
        ModalDriver::ClickCtrl(d, HistoDialog::kNeutral);
        EXPECT_DOUBLE_EQ(p.gain, 1.0);
        EXPECT_EQ(p.saturation, 0);
        // Position 200 stands for a gain of 1.0, so the slider has followed the reset of the
        // parameters.
        EXPECT_EQ(Slider(d, HistoDialog::kLevel)->value(), 200) << "the controls show it";
        // "&Wiederherst.": the window's own parameters again.
        ModalDriver::ClickCtrl(d, CM_RESTORE);
        EXPECT_EQ(Record(p), own);
        // Restoring also ends the preview: the document points at its own parameters again until
        // the next slider move.
        EXPECT_EQ(doc.View().currentParams, &doc.View().ownParams);
        // "&Übernehmen" stores the copy, marks the window and stays open.
        Slider(d, HistoDialog::kLevel)->setValue(500);
        Settle(view);
        EXPECT_FALSE(frame->StateRequest(-1));
        ModalDriver::ClickCtrl(d, CM_APPLY);
        EXPECT_TRUE(d->isVisible());
        EXPECT_DOUBLE_EQ(doc.View().ownParams.gain, 6.25);
        EXPECT_TRUE(frame->StateRequest(-1));

        // Ctrl+F1 on a control asks for its topic.
        const int topics[][2] = {{HistoDialog::kLevel, 6513}, {18503, 6510}, {18567, 6506},
                                 {HistoDialog::kSaturation, 6509}, {HistoDialog::kContinuous, 6519},
                                 {HistoDialog::kGradation, 6518}, {HistoDialog::kNoise, 6516}};
        for (const auto& t : topics) {
            QWidget* ctrl = FindCtrl(d, t[0]);
            ctrl->setFocus();
            // Taken anew in every pass, so each key press has to produce exactly one request, and
            // the last one recorded belongs to this control.
            const size_t asked = help.requests.size();
            QTest::keyClick(ctrl, Qt::Key_F1, Qt::ControlModifier);
            ASSERT_EQ(help.requests.size(), asked + 1) << t[0];
            EXPECT_EQ(help.requests.back().topic, t[1]) << t[0];
        }

        // "frei definiert" without a curve asks for one; cancelled, the
        // combo returns to the type before. Then Esc without a drag
        // cancels the dialog.
        QTimer::singleShot(0, d, [d, dialog, &p] {
            auto* gradation = qobject_cast<QComboBox*>(FindCtrl(d, HistoDialog::kGradation));
            gradation->setCurrentIndex(3);
            dialog->HandleCommand(HistoDialog::kGradation, CBN_SELENDOK, nullptr);
            EXPECT_EQ(gradation->currentText().toStdString(), "asinh()");
            EXPECT_EQ(p.gradationType, kGradationAsinh);
            // Sent after HandleCommand has returned, when the curve question is already closed, so
            // that Escape reaches the settings dialog itself.
            QTest::keyClick(d, Qt::Key_Escape);
        });
    });
    driver.Then([](QWidget* ask) {
        EXPECT_EQ(ask->windowTitle().toStdString(), "Freie Gradationskurve neu anlegen");
        ModalDriver::ClickCtrl(ask, IDCANCEL);
    });
    view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    // The dialog ended with Cancel, yet 6.25 remains and not the 2.0 from before: cancelling
    // doesn't undo what was applied.
    EXPECT_DOUBLE_EQ(doc.View().ownParams.gain, 6.25) << "what was applied stays";
    EXPECT_EQ(doc.View().currentParams, &doc.View().ownParams);
}

TEST_F(HistoDialogTest, YesToTheUnsetFormatOpensTheSettingsOverTheFirstChosenFile)
{
    BitmapView* view = Open(std::string());
    ImageDocument& doc = view->Document();
    std::vector<std::string> files;
    for (int f = 0; f < 2; ++f) {
        files.push_back(TestTempPath("settings_dark_" + std::to_string(f) + ".fits"));
        EXPECT_EQ(WriteStarField(files.back(), 64, 48, 0), nullptr);
    }
    // The files and the answer must be waiting before the command is sent, because it asks for
    // them while it runs.
    prompts.QueueFiles(files);
    prompts.QueueAnswer(IDYES);
    driver.Then([&](QWidget* d) {
        ASSERT_NE(dynamic_cast<HistoDialog*>(d), nullptr) << "the settings come first";
        // Two files were chosen, but while the settings are open the list holds a single entry, so
        // the format is set on that one first.
        EXPECT_EQ(doc.List().Count(), 1);
        EXPECT_TRUE(doc.IsImageListActive());
        ASSERT_NE(doc.GetImageArray(), nullptr) << "the list's master is shown";
        EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 64u);
        ModalDriver::ClickCtrl(d, IDOK);
    });
    // Confirms the dialog that follows the settings; without this step nothing would close it.
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDOK); });
    view->HandleCommand(CM_DARKCREATE, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(prompts.Boxes()[0].caption, "Master-Dark erzeugen:");
    EXPECT_TRUE(doc.Masters().dark.HasImage()) << "the master is built after the settings";
}

TEST_F(HistoDialogTest, LabelsShowTheirAccessKeysAndTakeTheFocusToTheirControls)
{
    BitmapView* view = OpenStarField();
    driver.Then([&](QWidget* d) {
        for (const char* text : {"&Zero (16 Bit):", "&Gain:", "&Rot:", "Gr&n:", "Gr&adierung:", "Randverdi&chtung"}) {
            SCOPED_TRACE(text);
            QLabel* label = nullptr;
            // Labels hidden within the dialog are passed over, so a hidden one with the same text
            // can't be picked.
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->text() == QString::fromUtf8(text) && l->isVisibleTo(d))
                    label = l;
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(ShowsLiteralAmpersand(label));
            // In Qt a label needs a buddy for its access key to work and for the ampersand to be
            // hidden. The buddy must be something other than another label, or the key would not
            // lead to an input control.
            ASSERT_NE(label->buddy(), nullptr);
            EXPECT_FALSE(qobject_cast<QLabel*>(label->buddy()));
        }
        for (QLabel* l : d->findChildren<QLabel*>()) {
            if (l->isVisibleTo(d)) {
                EXPECT_FALSE(ShowsLiteralAmpersand(l)) << l->text().toStdString();
            }
        }
        // Alt with the key of "&Gain:" moves the keyboard to its field.
        QLabel* gain = nullptr;
        for (QLabel* l : d->findChildren<QLabel*>())
            if (l->text() == QStringLiteral("&Gain:"))
                gain = l;
        ASSERT_NE(gain, nullptr);
        // Shortcuts work in the active window, and offscreen the test has to activate the dialog
        // itself before it sends Alt+G.
        d->activateWindow();
        QApplication::setActiveWindow(d);
        QTest::keyClick(d, Qt::Key_G, Qt::AltModifier);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), gain->buddy());
        ModalDriver::ClickCtrl(d, IDCANCEL);
    });
    view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
}

TEST_F(HistoDialogTest, PopupCopiesTheEditedCurveAndPastesItBack)
{
    BitmapView* view = OpenStarField();
    // Emptied first, so a curve left by another test can't pass for the one copied here.
    QGuiApplication::clipboard()->clear();
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<HistoDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        ImageViewParams& p = dialog->Model().Params();
        Arry x, y;
        x.Init1D(ArryElemType::Double, 3);
        y.Init1D(ArryElemType::Double, 3);
        const double xs[] = {0, 0.25, 1}, ys[] = {0, 0.7, 1};
        for (uint32_t i = 0; i < 3; ++i) {
            // An element is a double of 8 bytes, copied straight into the array's storage.
            __builtin_memcpy(x.Elem1D(i), &xs[i], 8);
            __builtin_memcpy(y.Elem1D(i), &ys[i], 8);
        }
        p.SetCurve(&x, &y);
        dialog->Pane()->HistoCommand(kHistoCmdCopyCurve);
        // Another curve in its place; pasting brings the copied one back.
        const double other[] = {0, 0.1, 1};
        // Just the Y values change, so the middle X of 0.25 would match even without a paste; the
        // middle Y going from 0.1 back to 0.7 is the real proof.
        for (uint32_t i = 0; i < 3; ++i)
            __builtin_memcpy(y.Elem1D(i), &other[i], 8);
        p.SetCurve(&x, &y);
        // Confirms that the replacement took effect; otherwise the 0.7 expected below could simply
        // be the first curve still in place.
        ASSERT_EQ(p.curve.Y.GetDouble1D(1), 0.1);
        dialog->Pane()->HistoCommand(kHistoCmdPasteCurve);
        ASSERT_TRUE(p.HasCurve());
        EXPECT_EQ(p.curve.X.GetDouble1D(1), 0.25);
        EXPECT_EQ(p.curve.Y.GetDouble1D(1), 0.7);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_TRUE(prompts.Boxes().empty());
}

}  // namespace ORV_UNITY_ID
