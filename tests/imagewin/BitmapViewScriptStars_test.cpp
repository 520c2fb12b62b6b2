// Star detection a script asks of an image window with its settings edited
// in the alignment dialog: OK stores the edited settings and fills the star
// table; a cancel answers 0 and leaves the table and the stored settings as
// they were.
#include "imagewin/BitmapView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include <cmath>
#include <cstring>
#include <random>

#include "ImageWindowOpen.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/StarFunctions.h"
#include "imagewin/BitmapFrame.h"
#include "platform/WinDefs.h"
#include "script/ImageWindowPort.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kW = 200, kH = 150;
constexpr int kStars = 40;

// Round Gaussian stars on a noisy sky, a grid of 8 x 5 with a sub-pixel
// offset.
Arry StarImage()
{
    // The fixed seed repeats the same noise on each run, so the number of stars found does not
    // vary from run to run.
    std::mt19937 rng(57);
    std::normal_distribution<double> noise(0.0, 12.0);
    Arry image;
    const int32_t extents[2] = {kW, kH};
    image.InitN(ArryElemType::Double, 2, extents);
    for (uint32_t x = 0; x < uint32_t(kW); ++x)
        for (uint32_t y = 0; y < uint32_t(kH); ++y) {
            double v = 1000.0 + noise(rng);
            for (int s = 0; s < kStars; ++s) {
                // The last star, s = 39, sits at 14.3 + 24 * 7 = 182.3 and 16.6 + 28 * 4 = 128.6,
                // so the whole grid lies inside 200 x 150.
                const double cx = 14.3 + 24.0 * (s % 8), cy = 16.6 + 28.0 * (s / 8);
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Beyond 10 pixels the Gaussian adds practically nothing, so the exponential is
                // skipped. The stars are at least 24 apart, so these discs do not overlap.
                if (d2 < 100.0)
                    v += 12000.0 * std::exp(-d2 / (1.8 * 1.8));
            }
            // Sky and peak together reach about 13000, and noise of sigma 12 cannot bring 1000
            // near zero, so the value fits 16 bits.
            const uint16_t p = uint16_t(std::lround(v));
            const uint32_t at[2] = {x, y};
            // The array's Double elements serve as storage for whole pixels: the three channels
            // are packed into one element's bytes and are not a number to calculate with.
            dRGB16Pixel(p, p, p).StoreTo(reinterpret_cast<double*>(image.ElemAddress(at, 1)));
        }
    return image;
}

// Builds a fresh window with the star image for each test, so settings stored by one test cannot
// reach the next. Searches go through the scripting port, as a script's would.
class ScriptStarsWindow : public ImageWindowTest {
protected:
    ScriptStarsWindow()
    {
        client.resize(800, 600);
        client.show();
        view = new BitmapView(&client, -1, std::string());
        auto* frame = new BitmapFrame(&client, &counter, view);
        frame->SetupWindow();
        frame->CreateInLayer(400, 300, -1);
        QApplication::processEvents();
        view->Document().SetLocalImage(StarImage(), false);
        view->Document().View().ownParams.format = 1;
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    // FINDSTARS with the dialog flag and the given threshold.
    int32_t FindWithDialog(Arry& table, double threshold)
    {
        StarSearch search;
        // This flag asks for the settings dialog, so a driver step has to be queued before the
        // call or nobody closes it.
        search.values[0] = 0x20;
        search.values[4] = threshold;
        return ImageWindowAnswer(&view->Scripting(), [&](ImageWindowPort& port) { return port.FindStars(table, search); });
    }

    BitmapView* view = nullptr;
};

}  // namespace

TEST_F(ScriptStarsWindow, TheDialogSeesTheGivenSettingsAndOkFindsTheStars)
{
    double shownThreshold = 0.0;
    driver.Then([&](QWidget* dialog) {
        // Read while the dialog is still open, since a look after the call could not tell whether
        // the threshold was stored before or after it.
        shownThreshold = view->Document().Alignment().matchSettings.detection.threshold;
        ModalDriver::ClickCtrl(dialog, 19339);
    });
    Arry table;
    EXPECT_EQ(FindWithDialog(table, 7.5), 1);
    EXPECT_EQ(driver.Acted(), 1) << "the alignment dialog was shown";
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes()[0].text;
    EXPECT_EQ(shownThreshold, 7.5) << "the given settings are stored before the dialog";
    EXPECT_EQ(view->Document().Alignment().matchSettings.detection.threshold, 7.5) << "and kept after OK";
    ASSERT_EQ(table.Rank(), 2);
    EXPECT_EQ(table.GetDimSize(0), 17u);
    // One entry per star along the second dimension, so each of the 40 generated stars must be
    // found and no noise peak taken for one.
    EXPECT_EQ(table.GetDimSize(1), uint32_t(kStars));
}

TEST_F(ScriptStarsWindow, ACancelAnswersNothingAndTouchesNeitherTableNorSettings)
{
    // Differs from the 9.0 passed below, so a threshold left behind by the cancelled call would be
    // noticed.
    view->Document().Alignment().matchSettings.detection.threshold = 4.0;
    const uint32_t flagsBefore = view->Document().Alignment().matchSettings.flags;
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDCANCEL); });
    Arry table;
    const int32_t extents[2] = {3, 2};
    table.InitN(ArryElemType::Double, 2, extents);
    table.FillZero();
    const double marker = 123.25;
    const uint32_t at[2] = {2, 1};
    // A marker in the last element, together with the odd 3 x 2 shape, reveals both a resized and
    // an overwritten table.
    std::memcpy(table.ElemAddress(at, 1), &marker, 8);

    EXPECT_EQ(FindWithDialog(table, 9.0), 0);
    EXPECT_EQ(driver.Acted(), 1);
    // The shape is asserted first because the marker's address is valid only while the table is
    // still 3 x 2.
    ASSERT_EQ(table.GetDimSize(0), 3u);
    ASSERT_EQ(table.GetDimSize(1), 2u);
    EXPECT_EQ(*reinterpret_cast<const double*>(table.ElemAddress(at, 1)), marker);
    EXPECT_EQ(view->Document().Alignment().matchSettings.detection.threshold, 4.0) << "the earlier settings are back";
    EXPECT_EQ(view->Document().Alignment().matchSettings.flags, flagsBefore);

    // The document's operation tells the cancel apart from a failure.
    driver.Then([](QWidget* dialog) { ModalDriver::ClickCtrl(dialog, IDCANCEL); });
    double params[8] = {0x20, 1000000, 1, 8, 2, 0, 2, 0};
    // The operation runs this callback to have the settings edited. A cancel inside it comes back
    // as -2, where the scripting port above answered 0.
    const auto editSettings = [this] { return view->Aligner().AutoMatchSetup(true, 2); };
    EXPECT_EQ(view->Document().Stars().FindStars(table, params, editSettings), -2);
    EXPECT_EQ(*reinterpret_cast<const double*>(table.ElemAddress(at, 1)), marker);
}

}  // namespace ORV_UNITY_ID
