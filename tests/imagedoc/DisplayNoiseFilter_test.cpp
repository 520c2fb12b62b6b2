// The noise filter of every image window: installed with the document,
// called only when the low byte of the view's noise-filter word is not 0,
// with that byte x 256, on the computed pixels.
#include "imagedoc/ImageDocument.h"

#include "base/Arr2DIter.h"
#include "calib/WaveletNoiseFilter.h"
#include "image/dRGB16Pixel.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace ORV_UNITY_ID {

namespace {

// Computes a 40 x 30 picture with noise in red and blue and a constant green under different
// noiseThreshold words. One test compares the result of the document's own filter with an
// unfiltered one; the other swaps in Recording, which notes each threshold it is handed and leaves
// the pixels alone. The word is set before each ComputeImage call, which acts on its current
// value.
class FilteredDocument : public ::testing::Test {
protected:
    FilteredDocument() : doc(questions)
    {
        std::mt19937 rng(5);
        doc.SetLocalImage(DocImage(40, 30,
                                   [&](int, int) {
                                       return dRGB16Pixel(uint16_t(20000 + rng() % 4000), 30000,
                                                          uint16_t(10000 + rng() % 500));
                                   }),
                          false);
        ImageViewParams& p = doc.ownParams;
        p.format = 0x0001;
        p.correctionFlags = 0x001C;
        p.displayFlags = 0x001C;
        p.gradationType = kGradationGamma;
        p.gamma = 1.0;
        p.rawFlags = 0;
    }

    ScriptedImageQuestions questions;
    ImageDocument doc;
};

struct Recording : ComputeNoiseFilter {
    std::vector<uint32_t> thresholds;
    void Filter(Arr2DIter&, uint32_t t) override { thresholds.push_back(t); }
};

} // namespace

TEST_F(FilteredDocument, EveryDocumentHasTheWaveletFilter)
{
    EXPECT_EQ(doc.display.noiseFilter, &DisplayNoiseFilter());
    Arry plain, filtered;
    // A low byte of 0 skips the filter, which gives the baseline for the comparison.
    doc.ownParams.noiseThreshold = 0;
    ASSERT_TRUE(doc.ComputeImage(&plain, 0));
    doc.ownParams.noiseThreshold = 40;
    ASSERT_TRUE(doc.ComputeImage(&filtered, 0));
    int changedRed = 0;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y) {
            changedRed += DocPixel(filtered, x, y).Red() != DocPixel(plain, x, y).Red();
            ASSERT_EQ(DocPixel(filtered, x, y).Green(), 30000) << "a flat channel stays";
        }
    // More than half of the 1200 pixels must differ in red.
    EXPECT_GT(changedRed, 600);
}

TEST_F(FilteredDocument, OnlyTheLowByteOfTheWordCounts)
{
    Recording r;
    doc.display.noiseFilter = &r;
    Arry out;
    // 0x0000 and 0x0200 both have a low byte of 0 and cause no call. 0x0228 passes 0x28 * 256 =
    // 10240, its high byte ignored, and 0x00FF passes 65280, so four computations leave two
    // entries.
    for (uint16_t word : {0x0000, 0x0200, 0x0228, 0x00FF}) {
        doc.ownParams.noiseThreshold = word;
        ASSERT_TRUE(doc.ComputeImage(&out, 0));
    }
    EXPECT_EQ(r.thresholds, (std::vector<uint32_t>{0x28 * 256, 0xFF * 256}));
}

}  // namespace ORV_UNITY_ID
