// The format and preview settings dialog on a Bayer mosaic FITS opened as
// the window's own image: the decoding combo is offered (camera white
// balance is not), a 2 x 2 superpixel preview reads the file again into
// half-size colour pixels of the mosaic's red, green and blue, and Cancel
// reads it once more as a mosaic with the window's parameters unchanged; on
// a list window the superpixel kept adapts the shifts by 0.5. And raised
// levels on a star field show the mean grey its transfer tables give.
#include "imagewin/HistoDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QSlider>
#include <QMdiArea>
#include <QTimer>
#include <string>
#include <vector>

#include "HistoDialogFixture.h"
#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "calib/GradationTable.h"
#include "calib/TransferTables.h"
#include "image/ImageViewParams.h"
#include "image/MosaicFits.h"
#include "image/dRGB16Pixel.h"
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

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 48, kH = 44;
constexpr uint16_t kRed = 9000, kGreen = 20000, kBlue = 40000;

// A mosaic whose bottom row is red, green, ... and the next green, blue, ...
std::string WriteBayerFits(const char* name)
{
    const std::string path = TestTempPath(name);
    EXPECT_TRUE(mosaictest::WriteMosaicFits(path, kW, kH, "RGGB", [](int x, int r) {
        return (r & 1) ? ((x & 1) ? kBlue : kGreen) : ((x & 1) ? kGreen : kRed);
    }));
    return path;
}

using histo_fixture::MeanGrey;
using histo_fixture::Record;

dRGB16Pixel PixelAt(const Arry& a, uint32_t x, uint32_t y)
{
    Arr2DIter it;
    it.Init(&a);
    return dRGB16Pixel::FromElement(reinterpret_cast<const double*>(it.SetPos(x, y)));
}

class BayerFitsDialogTest : public histo_fixture::HistoWindowTest {
protected:
    BayerFitsDialogTest() : HistoWindowTest(20502) {}

};

}  // namespace

TEST_F(BayerFitsDialogTest, SuperpixelPreviewDecodesTheMosaicAndCancelReadsItAgain)
{
    BitmapView* view = Open(WriteBayerFits("bayer_fenster.fits"));
    ImageDocument& doc = view->Document();
    ASSERT_EQ(doc.FileImage().pattern, 2) << "the pattern is known without the information text";
    const std::vector<uint8_t> own = Record(doc.View().ownParams);
    const int reads = doc.Source().fileReads;
    driver.Then([&](QWidget* d) {
        auto* dialog = dynamic_cast<HistoDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(FindCtrl(d, HistoDialog::kCameraWhite)->isEnabled()) << "no camera RAW file";
        EXPECT_TRUE(FindCtrl(d, HistoDialog::kDecode)->isEnabled());
        QTimer::singleShot(0, d, [&, d, dialog] {
            ChooseSuperpixel(d, dialog);
            EXPECT_EQ(dialog->Model().Params().decodeChoice, 1);
            EXPECT_EQ(doc.Source().fileReads, reads + 1) << "the preview reads the frame again";
            EXPECT_EQ(doc.View().previewState, 2);
            const Arry* image = doc.GetImageArray();
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetDimSize(0), uint32_t(kW / 2));
            EXPECT_EQ(image->GetDimSize(1), uint32_t(kH / 2));
            const dRGB16Pixel p = PixelAt(*image, 5, 7);
            EXPECT_EQ(p.Red(), kRed);
            EXPECT_EQ(p.Green(), kGreen);
            EXPECT_EQ(p.Blue(), kBlue);
            EXPECT_TRUE(FindCtrl(d, HistoDialog::kDecode)->isEnabled()) << "the decoding can be changed back";
            view->viewport()->grab();
            QApplication::processEvents();
            SaveArtefactImage(SideBySideShot(frame, d), "settings_dialog_bayer_fits.png");
            ModalDriver::ClickCtrl(d, IDCANCEL);
        });
    });
    driver.Then([](QWidget* ask) {
        EXPECT_EQ(ask->windowTitle().toStdString(), "Superpixel Bayerdekodierung");
        ModalDriver::ClickCtrl(ask, IDCANCEL);
    });
    view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    EXPECT_EQ(driver.Acted(), 2);
    EXPECT_EQ(doc.Source().fileReads, reads + 2) << "Cancel reads with the window's own parameters";
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), uint32_t(kW));
    EXPECT_EQ(doc.FileImage().channels, 1) << "a mosaic again";
    EXPECT_EQ(Record(doc.View().ownParams), own);
    EXPECT_FALSE(frame->StateRequest(-1));
}

TEST_F(BayerFitsDialogTest, SuperpixelKeptOnAListWindowAdaptsTheShifts)
{
    ImageDocument& doc = ExpectSuperpixelHalvesTheShift(WriteBayerFits("bayer_liste.fits"));
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), uint32_t(kW / 2));
}


// The newcomer's case: the near-black linear star field, levels raised in
// the dialog. The picture shown is the fixture through the window's transfer
// tables: each level (offset and gain) then the gradation, high byte shown.
TEST_F(BayerFitsDialogTest, RaisedLevelsShowTheMeanGreyTheTransferTablesGive)
{
    const std::string path = TestTempPath("mittel_sterne.fits");
    ASSERT_EQ(WriteStarField(path, 320, 220, 60), nullptr);
    BitmapView* view = Open(path);
    ImageDocument& doc = view->Document();
    const double before = MeanGrey(view);
    SaveArtefactImage(frame->grab().toImage(), "settings_mean_grey_before.png");
    driver.Then([&](QWidget* d) {
        qobject_cast<QSlider*>(FindCtrl(d, HistoDialog::kLevel))->setValue(632);
        QApplication::processEvents();
        ModalDriver::ClickCtrl(d, IDOK);
    });
    view->HandleCommand(CM_SETTINGSDIALOG, 0, nullptr);
    ASSERT_EQ(driver.Acted(), 1);
    view->viewport()->grab();
    QApplication::processEvents();
    SaveArtefactImage(frame->grab().toImage(), "settings_mean_grey_after.png");
    const ImageViewParams& p = doc.View().ownParams;
    ASSERT_DOUBLE_EQ(p.gain, (632 / 200.0) * (632 / 200.0));

    std::vector<uint16_t> levels(65536);
    BuildLevelTable(levels.data(), 16, p.ChannelOffsetScaled(0, 1.0), p.ChannelGainScaled(0, 1.0));
    GradationTable gradation;
    const bool graded = gradation.Update(&p);
    const Arry* image = doc.GetImageArray();
    ASSERT_NE(image, nullptr);
    Arr2DIter it;
    it.Init(image);
    double sum = 0;
    for (uint32_t y = 0; y < it.Lane(1).count; ++y)
        for (uint32_t x = 0; x < it.Lane(0).count; ++x) {
            const uint16_t level = levels[PixelAt(*image, x, y).Red()];
            sum += (graded ? gradation.Data()[level] : level) >> 8;
        }
    const double expected = sum / (double(it.Lane(0).count) * it.Lane(1).count);
    EXPECT_LT(before, 8.0);
    EXPECT_GT(expected, 5 * before);
    EXPECT_NEAR(MeanGrey(view), expected, 0.01);
}

}  // namespace ORV_UNITY_ID
