// The transformation and the interpolating Bayer decoding run in a progress
// dialog: paused and cancelled in the middle they leave the window's image,
// format and text as they were, and the window goes on to run the next
// command; left alone the dialog runs to the end and shows the result.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "ImageWindowOpen.h"
#include "base/Arry.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "image/dRGB16Pixel.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/ImageWindowCommands.h"
#include "platform/Commands.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "calib/MasterImages.h"
#include "ui/SimpleProgressDialog.h"

namespace ORV_UNITY_ID {

namespace {

// The format word holds the pixel kind, the Bayer flag and the pattern number from bit 5 up. The 2
// must match the pattern that Noisy lays its colours out with.
constexpr uint16_t kMosaicFormat = int(kKindRGB16) | int(kFormatBayer) | (2 << 5);

Arry Noisy(int w, int h, bool mosaic)
{
    // The fixed seed gives the same noise in every run.
    std::mt19937 rng(54);
    const BayerPhase phase = BayerPhase::FromPattern(2);
    return MasterImage(w, h, [&](int x, int y) {
        // Each colour index gets a band of its own: index 0 lies in 3000 to 5999, index 1 in 7000
        // to 9999. The noise never closes the gap, so the mosaic stays visible in the data.
        const uint16_t v = uint16_t(3000 + 4000 * (mosaic ? phase.ColourAt(x, y) : 0) + rng() % 3000);
        return mosaic ? dRGB16Pixel(v, v, v) : dRGB16Pixel(v, uint16_t(v / 2), uint16_t(v / 3));
    });
}

std::vector<uint8_t> Bytes(const Arry& a)
{
    const auto* p = reinterpret_cast<const uint8_t*>(a.Data());
    // Copies the raw memory at sizeof(double), 8 bytes, per pixel: 480000 bytes for 300 x 200. The
    // first factor is widened to size_t so that the product is computed in that type.
    return std::vector<uint8_t>(p, p + size_t(a.GetDimSize(0)) * a.GetDimSize(1) * sizeof(double));
}

// Pauses the running job, waits until the pause holds (cancel enabled) and
// cancels; the screenshot shows the dialog while the job runs.
void PauseAndCancel(QWidget* d, const char* shot)
{
    // This folder is relative to the working directory, not to the program's own.
    QDir().mkpath("artefacts");
    EXPECT_TRUE(d->grab().save(QString("artefacts/") + shot));
    EXPECT_FALSE(FindCtrl(d, IDC_PROGRESS_END)->isVisible()) << "no early end";
    ModalDriver::ClickCtrl(d, IDOK);
    QElapsedTimer t;
    t.start();
    // A pause holds only some time after the click, and cancel is enabled from then on. The loop
    // keeps events running so that the dialog can get there, and the 8 seconds keep a stuck job
    // from hanging the test.
    while (!FindCtrl(d, IDCANCEL)->isEnabled() && t.elapsed() < 8000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(CtrlText(FindCtrl(d, IDOK)), "&Fortsetzen");
    ModalDriver::ClickCtrl(d, IDCANCEL);
}

// Holds its own prompts and driver, and each test checks TimedOut itself. prompts is declared
// before scope, which refers to it, and is therefore destroyed after it.
class PostProcessingJobs : public testing::Test {
protected:
    PostProcessingJobs() { client.resize(800, 600), client.show(); }

    // The format has to describe the pixels just installed, since the commands go by it. The text
    // \"Vorher\" marks the untouched state that a cancelled job must leave behind.
    BitmapView* Open(Arry&& image, uint16_t format)
    {
        BitmapView* view = MakeImageWindow(client, counter, "", 640, 480)->ImageView();
        view->Document().SetLocalImage(std::move(image), false);
        view->Document().View().ownParams.format = format;
        ImageViewParams& p = view->Document().View().ownParams;
        p.correctionFlags = 0x001C;
        p.displayFlags = 0x001C;
        p.rawFlags = 0;
        view->Document().SetDescription("Vorher");
        view->Redraw(true);
        QApplication::processEvents();
        return view;
    }

    // The transform dialog answered: 90°, median radius 6, in this window.
    void AnswerTransform()
    {
        driver.Then([](QWidget* d) {
            SetCtrlText(FindCtrl(d, 19002), "90");
            SetCtrlText(FindCtrl(d, 19003), "6");
            // Unticked so that the result replaces the image in this window, where the tests look
            // for it.
            FindCtrlAs<QAbstractButton>(d, 19010)->setChecked(false);
            ModalDriver::ClickCtrl(d, IDOK);
        });
    }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    QMdiArea client;
    int32_t counter = 20402;
    ModalDriver driver;
};

}  // namespace

TEST_F(PostProcessingJobs, ACancelledTransformationLeavesTheWindowAndTheNextOneRuns)
{
    BitmapView* view = Open(Noisy(300, 200, false), kKindRGB16);
    const std::vector<uint8_t> before = Bytes(view->Document().LocalImage());
    // Steps are used in the order they are queued: this one answers the settings, the next one
    // meets the progress dialog.
    AnswerTransform();
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Bildtransformation");
        PauseAndCancel(d, "transform_progress_dialog.png");
    });
    view->HandleCommand(CM_TRANSFORM, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 2);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(view->Document().LocalImage().GetDimSize(0), 300u);
    EXPECT_TRUE(Bytes(view->Document().LocalImage()) == before);
    EXPECT_EQ(view->Document().CurrentDescription(), "Vorher");
    EXPECT_EQ(view->Document().View().ownParams.format, uint16_t(kKindRGB16));

    // The window goes on: the same command, left to run, turns the image.
    AnswerTransform();
    view->HandleCommand(CM_TRANSFORM, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    EXPECT_EQ(driver.Acted(), 3);
    // The turn by 90 degrees swaps the sides: 300 x 200 becomes 200 wide.
    EXPECT_EQ(view->Document().LocalImage().GetDimSize(0), 200u);
    EXPECT_NE(view->Document().CurrentDescription().find("Median(R=6)"), std::string::npos);
}

TEST_F(PostProcessingJobs, ACancelledAhdDecodingLeavesTheMosaic)
{
    BitmapView* view = Open(Noisy(600, 400, true), kMosaicFormat);
    const std::vector<uint8_t> before = Bytes(view->Document().LocalImage());
    prompts.QueueAnswer(IDNO);  // in this window
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Bayer-Bild dekodieren");
        PauseAndCancel(d, "debayer_progress_dialog.png");
    });
    view->HandleCommand(CM_DEBAYER_FIRST + 4, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    // The decoding has no settings dialog; the single step is the one in the progress dialog.
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_TRUE(Bytes(view->Document().LocalImage()) == before);
    EXPECT_EQ(view->Document().View().ownParams.format, kMosaicFormat);
    EXPECT_EQ(view->Document().CurrentDescription(), "Vorher");

    // The cancelled run used up the first answer, so the question needs a new one.
    prompts.QueueAnswer(IDNO);
    view->HandleCommand(CM_DEBAYER_FIRST + 4, 0, nullptr);
    EXPECT_FALSE(driver.TimedOut());
    // A finished decoding clears the Bayer flag, which the cancelled run above had to leave set.
    EXPECT_FALSE(view->Document().View().ownParams.format & kFormatBayer);
    EXPECT_NE(view->Document().CurrentDescription().find("AHD-Debayer"), std::string::npos);
}

}  // namespace ORV_UNITY_ID
