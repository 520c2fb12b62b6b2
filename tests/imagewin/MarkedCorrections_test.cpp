// The corrections of marked stars and blooming sources: the settings of the
// marked-star variant before tools 17 and 27, a marked saturated star whose
// report answered Yes fills the dark and names tool 18, a further star asks
// the settings again, and a blooming source asks its settings once (the
// flat box disabled) while further sources with tool 101 go on without them.
#include "imagewin/MarkedCorrections.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMdiArea>

#include <cmath>
#include <string>

#include "ImageWindowOpen.h"
#include "calib/MasterFrame.h"
#include "calib/MasterImages.h"
#include "calib/MasterSet.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"
#include "imagedoc/PeakReflex.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "imagewin/ImageWindowCommands.h"
#include "imagewin/PostCorrectionController.h"
#include "platform/Controls.h"
#include "platform/WinDefs.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

// Checks the correction functions for marked stars and blooming sources by calling them directly
// with a section, no mouse involved. Each test opens a window on the star and streak image and
// first queues its answers: a handler on the driver for a settings dialog, a button code on the
// prompts for a message box. The calls return only after both have been dealt with, so queuing
// later would be too late. The tool number a run returns is the input of the next run. The kept
// settings are reached by reference and belong to no window, so tests that change them put the old
// values back.
void Shot(QWidget* w, const char* name)
{
    const QString dir = QCoreApplication::applicationDirPath() + "/artefacts";
    QDir().mkpath(dir);
    QApplication::processEvents();
    EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png"));
}

// The second value of a range is a size, not an end: Band(34, 54, 13, 13) covers columns 34 to 46
// and rows 54 to 66, with the star's pixel (40, 60) in the middle.
ImageSection Band(uint32_t x, uint32_t y, uint32_t w, uint32_t h)
{
    ImageSection s;
    s.range[0] = SubFieldRange{x, w, 1};
    s.range[1] = SubFieldRange{y, h, 1};
    return s;
}

class MarkedCorrections : public ImageWindowTest {
protected:
    MarkedCorrections() : ImageWindowTest(20502) {}
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    BitmapView* Open()
    {
        BitmapView* view = OpenImageWindow(client, counter, "", 400, 300)->ImageView();
        ShowColourImage(view, StarAndStreakImage());
        return view;
    }
};

}  // namespace

TEST_F(MarkedCorrections, TheStarCommandsAskTheMarkedStarSettings)
{
    BitmapView* view = Open();
    for (const bool scatter : {false, true}) {
        driver.Then([scatter](QWidget* d) {
            EXPECT_EQ(d->windowTitle().toStdString(), scatter ? "Streukegel-Korrektur:" : "Reflex-Korrektur:");
            EXPECT_NE(CtrlText(FindCtrl(d, 1216)).find("Peak-Breite"), std::string::npos) << "FWHM field";
            EXPECT_TRUE(FindCtrl(d, 1237)->isEnabled()) << "extrapolated part";
            Shot(d, scatter ? "scatter_peak_dialog" : "reflex_peak_dialog");
            ModalDriver::ClickCtrl(d, IDOK);
        });
        EXPECT_EQ(PrepareMarkedCorrection(*view, scatter ? CM_HALOS : CM_PEAKREFLEX),
                  scatter ? kPeakScatterTool : kPeakReflexTool);
    }
    driver.Then([](QWidget* d) { ModalDriver::ClickCtrl(d, IDCANCEL); });
    EXPECT_EQ(PrepareMarkedCorrection(*view, CM_PEAKREFLEX), -1);
    // No handler is queued here: the blooming command names its tool at once, and its settings
    // come up later, inside the first run.
    EXPECT_EQ(PrepareMarkedCorrection(*view, CM_ANTIBLOOMINGONE), 100);
    EXPECT_EQ(driver.Acted(), 3);
}

TEST_F(MarkedCorrections, AMarkedStarAnsweredYesFillsTheDark)
{
    BitmapView* view = Open();
    // A reference to the kept settings, so the two assignments below reach the run itself; the
    // copy is what gets written back at the end.
    ReflexParams& p = KeptReflexParams(false);
    const ReflexParams saved = p;
    p.radius = 8;
    p.angle = 0.0;
    prompts.QueueAnswer(IDYES);
    // The first run opens no settings dialog, only the report box, whose Yes adds the correction
    // to the dark.
    EXPECT_EQ(RunPeakReflexTool(*view, Band(34, 54, 13, 13), kPeakReflexTool), 18);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(prompts.Boxes()[0].caption, kPeakReflexReportCaption);
    const MasterFrame& dark = view->Document().Masters().dark;
    ASSERT_FALSE(dark.image.IsEmpty());
    const uint16_t added = PixelAt(dark.image, 40, 60).Red();
    EXPECT_GT(added, 0);
    EXPECT_EQ(PixelAt(dark.image, 100, 50).Red(), 0);

    // A further star: the settings first, then No keeps the dark.
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Reflex-Korrektur:");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    prompts.QueueAnswer(IDNO);
    EXPECT_EQ(RunPeakReflexTool(*view, Band(40, 60, 1, 1), kPeakReflexTool + 1), 18);
    EXPECT_EQ(driver.Acted(), 1);
    // An unchanged value proves that No added nothing, although the run still names tool 18 for a
    // further star.
    EXPECT_EQ(PixelAt(view->Document().Masters().dark.image, 40, 60).Red(), added);
    p = saved;
}

TEST_F(MarkedCorrections, ThreeBloomingSourcesAskTheSettingsOnce)
{
    BitmapView* view = Open();
    AntiBloomingParams& p = KeptAntiBloomingParams();
    const AntiBloomingParams saved = p;
    driver.Then([](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "AntiBlooming-Korrektur:");
        EXPECT_FALSE(FindCtrl(d, 1234)->isEnabled()) << "no flat for a marked source";
        SetCtrlText(FindCtrl(d, 1221), "25");
        SetCtrlText(FindCtrl(d, 1222), "0");
        Shot(d, "antiblooming_source_dialog");
        ModalDriver::ClickCtrl(d, IDOK);
    });
    prompts.QueueAnswer(IDYES);  // further sources
    EXPECT_EQ(RunBloomingSourceTool(*view, Band(99, 48, 3, 4), 100), 101);
    // Row 10 lies outside the marked rows 48 to 51, so this pixel shows that the correction
    // reaches along the column beyond the rectangle.
    EXPECT_EQ(PixelAt(view->Document().LocalImage(), 100, 10).Red(), 1025);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(RunBloomingSourceTool(*view, Band(99, 48, 3, 4), 101), 101);
    EXPECT_EQ(driver.Acted(), 1);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    // Three more runs at 25 each: 1025 + 3 * 25 = 1100, so the entered settings stayed in force
    // without a dialog.
    EXPECT_EQ(PixelAt(view->Document().LocalImage(), 100, 10).Red(), 1100);
    p = saved;
}

}  // namespace ORV_UNITY_ID
