// The weights scan as the window runs it after each recomputation and as
// the use case runs it on a document that read the same file: colour images
// without a weight and with one in the first, a middle or the last pixel.
#include "imagedoc/ImageWeights.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <string>

#include "ImageWindowOpen.h"
#include "calib/MasterImages.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageDocument.h"
#include "imagewin/BitmapFrame.h"
#include "imagewin/BitmapView.h"
#include "support/ModalDriver.h"
#include "support/ScriptedPrompts.h"
#include "support/TestEnv.h"
#include "imagedoc/DocTestSupport.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 12, kH = 9;


struct WeightsCase {
    const char* name;
    int markedX;    // the pixel (markedX, markedY) carries a weight; -1 none
    int markedY;
    bool weights;   // what the scan finds
};

void PrintTo(const WeightsCase& c, std::ostream* os) { *os << c.name; }

const WeightsCase kCases[] = {
    {"NoWeight", -1, -1, false},
    {"WeightInTheFirstPixel", 0, 0, true},
    {"WeightInTheLastPixelOnly", kW - 1, kH - 1, true},
    {"WeightInAMiddlePixel", 3, 4, true},
};

class WeightsScan : public testing::TestWithParam<WeightsCase> {
protected:
    WeightsScan()
    {
        client.resize(800, 600);
        client.show();
    }
    void TearDown() override { EXPECT_FALSE(driver.TimedOut()); }

    ScriptedPrompts prompts;
    PromptsScope scope{prompts};
    ModalDriver driver;
    QMdiArea client;
    int32_t counter = 20302;
};

} // namespace

TEST_P(WeightsScan, TheUseCaseFindsWhatTheWindowFinds)
{
    const WeightsCase& c = GetParam();
    const Arry image = MasterImage(kW, kH, [&](int x, int y) {
        uint16_t fourth = dRGB16Pixel::kTag;
        if (x == c.markedX && y == c.markedY)
            fourth = static_cast<uint16_t>(1 + x + y);
        return dRGB16Pixel(static_cast<uint16_t>(500 * x), static_cast<uint16_t>(700 * y), 20000, fourth);
    });
    const std::string path = TestTempPath(std::string("weights_") + c.name + ".xdf");
    ASSERT_EQ(WriteXdfImage(path.c_str(), image, true, "Gewichte"), nullptr);

    BitmapView* view = OpenImageWindow(client, counter, path, 640, 480)->ImageView();
    view->viewport()->repaint();

    ScriptedImageQuestions none;
    ImageDocument doc(none);
    ASSERT_TRUE(doc.CopyStateFrom(view->Document()));
    EXPECT_EQ(view->Saver().HasWeights(), c.weights);
    EXPECT_EQ(ImageCarriesWeights(doc), c.weights);
}

INSTANTIATE_TEST_SUITE_P(Images, WeightsScan, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WeightsCase>& info) { return std::string(info.param.name); });

}  // namespace ORV_UNITY_ID
