/*
 * Runs an ImageDocument on a small random image and checks what its computation hands back as an
 * array, as the display bitmap or as a preview. The fixture gives the document a copy of the image
 * and keeps the original, so expected pixels are worked out from known input. Tests change view
 * parameters, masters or the noise filter through the document's accessors and then compute again.
 * Errors arrive in the scripted questions object, which lets a test tell a reported failure from a
 * silent one.
 */
#include "imagedoc/ImageDocument.h"

#include "base/Errors.h"
#include "calib/CorrIter.h"
#include "calib/WaveletNoiseFilter.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/ViewImageSource.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 10;
constexpr int kH = 6;

// Starting state for the tests: gamma 1.0 and no masters loaded, so a computed array equals the
// input until a test switches something on.
class ComputeDocument : public ::testing::Test {
protected:
    ComputeDocument() : doc(questions, &observer)
    {
        // The fixed seed repeats the same number sequence in each run. C++ leaves the order of the
        // three rng() arguments below open, so channels may swap values between compilers;
        // expectations must come from `image`, not from literal numbers.
        std::mt19937 rng(21);
        image = DocImage(kW, kH, [&](int, int) {
            return dRGB16Pixel(uint16_t(rng()), uint16_t(rng()), uint16_t(rng()));
        });
        // The document takes over the array moved into it, so it gets a copy and `image` stays
        // available as the reference.
        Arry copy;
        copy.InitCopy(image, image.ElemType(), 0);
        doc.SetLocalImage(std::move(copy), false);
        ImageViewParams& p = doc.View().ownParams;
        p.format = 0x0001;
        p.correctionFlags = 0x001C;
        p.displayFlags = 0x001C;
        p.gradationType = kGradationGamma;
        p.gamma = 1.0;
        p.rawFlags = 0;
    }

    // Declared before `doc`, whose constructor is given both; members are destroyed in reverse
    // order, so they also outlive it.
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc;
    Arry image;
};

TEST_F(ComputeDocument, ArrayAndDisplayOfTheImageInForce)
{
    Arry out;
    ASSERT_TRUE(doc.ComputeImage(&out, 0));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(DocPixel(out, x, y).Bits(), DocPixel(image, x, y).Bits());
    // With no target array the result goes to the display bitmap instead.
    ASSERT_TRUE(doc.ComputeImage(nullptr, 0));
    const Dib* dib = doc.Display().viewDib.get();
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->Width(), kW);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const dRGB16Pixel p = DocPixel(image, x, y);
            // Bitmap bytes run blue, green, red, and each shows the high byte of its 16-bit
            // sample: red 0x1234 appears as 0x12 at offset 3 * x + 2.
            EXPECT_EQ(dib->Row(y)[3 * x + 2], p.Red() >> 8);
            EXPECT_EQ(dib->Row(y)[3 * x], p.Blue() >> 8);
        }
    // The same size reuses the bitmap.
    ASSERT_TRUE(doc.ComputeImage(nullptr, 0));
    EXPECT_EQ(doc.Display().viewDib.get(), dib);
    EXPECT_TRUE(questions.errors.empty());
}

TEST_F(ComputeDocument, DarkOfTheMastersIsSubtracted)
{
    doc.Masters().dark.image = GreyDocImage(kW, kH, 3000);
    doc.View().ownParams.correctionFlags |= MasterSet::kDarkOn;
    doc.View().ownParams.darkWeight = 1.0;
    Arry out;
    ASSERT_TRUE(doc.ComputeImage(&out, 0));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const dRGB16Pixel p = DocPixel(image, x, y);
            // The subtraction stops at zero instead of wrapping round: red 5000 gives 2000, red
            // 2500 gives 0.
            EXPECT_EQ(DocPixel(out, x, y).Red(), p.Red() >= 3000 ? p.Red() - 3000 : 0);
        }
    // kDarkOn is still set and the dark still loaded, so the flag alone must keep the calibration
    // out.
    ASSERT_TRUE(doc.ComputeImage(&out, kComputeNoCalibration));
    EXPECT_EQ(DocPixel(out, 4, 3).Bits(), DocPixel(image, 4, 3).Bits());
}

TEST_F(ComputeDocument, FailuresAreReportedWithTheirText)
{
    // Throws from inside the computation; UpdateImage has to turn this into a false result and one
    // reported error carrying the same text.
    struct Failing : ComputeNoiseFilter {
        void Filter(Arr2DIter&, uint32_t) override { throw AnyError("Rauschfilter fehlgeschlagen"); }
    } failing;
    doc.Display().noiseFilter = &failing;
    doc.View().ownParams.noiseThreshold = 4;
    EXPECT_FALSE(doc.UpdateImage());
    ASSERT_EQ(questions.errors.size(), 1u);
    EXPECT_EQ(questions.errors[0], "Rauschfilter fehlgeschlagen");
    EXPECT_EQ(questions.captions.back(), "Fehler bei der Bilderzeugung:");
    EXPECT_FALSE(doc.Display().viewDib);

    // Without an image: false and nothing reported.
    doc.Display().noiseFilter = nullptr;
    doc.ClearImage();
    Arry out;
    EXPECT_FALSE(doc.ComputeImage(&out, 0));
    // Still the one error from the failed filter above, so the missing image added none.
    EXPECT_EQ(questions.errors.size(), 1u);
}

TEST_F(ComputeDocument, ExportWithOtherFlagsGivesTheDisplayBack)
{
    doc.View().ownParams.format = 0x0011; // a 16-bit mosaic, interpolated
    doc.View().ownParams.correctionFlags |= kCorrDebayer;
    ASSERT_TRUE(doc.UpdateImage());
    Dib* shown = doc.Display().viewDib.get();
    ASSERT_TRUE(shown);
    // The bytes are copied because an unchanged pointer alone would not show that the pixels had
    // been overwritten.
    std::vector<uint8_t> before(shown->Bits(), shown->Bits() + shown->BitsSize());
    {
        // The inner scope matters: the checks that the display is back run after this source has
        // been destroyed.
        ViewImageSource source(doc);
        Dib* raw = source.GetDib(kComputeRawMosaic);
        ASSERT_TRUE(raw);
        EXPECT_NE(raw, shown);
        // A grey mosaic: the three bytes of a pixel are equal.
        EXPECT_EQ(raw->Row(2)[9], raw->Row(2)[10]);
        EXPECT_EQ(raw->Row(2)[9], raw->Row(2)[11]);
        // Asking again with the same flags returns the bitmap already made.
        EXPECT_EQ(source.GetDib(kComputeRawMosaic), raw);
    }
    ASSERT_EQ(doc.Display().viewDib.get(), shown);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), shown->Bits()));
    {
        ViewImageSource source(doc);
        // Flags 0 match what is on display, so the shown bitmap itself is handed out.
        EXPECT_EQ(source.GetDib(0), shown);
    }
    EXPECT_EQ(doc.Display().viewDib.get(), shown);
    // Setting a null bitmap leaves the current one in place; only FreeViewDib below removes it.
    doc.SetViewDib(nullptr);
    EXPECT_EQ(doc.Display().viewDib.get(), shown);
    doc.FreeViewDib();
    EXPECT_FALSE(doc.Display().viewDib);
}

TEST_F(ComputeDocument, ArtefactPreviewScalesEachCellAndKeepsTheDisplay)
{
    struct Factors : ArtefactFactorSource {
        void GetFactorMatrix(uint32_t m[4][3], const SubFieldRange*) override
        {
            // Rows are the cells of a 2 x 2 pattern, columns red, green and blue, and 1024 stands
            // for a factor of 1. Zero and 3000 cover a channel blacked out and one pushed past
            // 255.
            const uint32_t cells[4][3] = {{1024, 1024, 1024}, {2048, 1024, 1024}, {1024, 512, 1024}, {0, 0, 3000}};
            for (int i = 0; i < 4; ++i)
                for (int c = 0; c < 3; ++c)
                    m[i][c] = cells[i][c];
        }
    } factors;
    EXPECT_FALSE(doc.ShowArtefactPreview(&factors)); // no display image yet, nothing to redraw
    doc.View().redrawLevel = 1;
    ASSERT_TRUE(doc.ShowArtefactPreview(&factors));
    ASSERT_TRUE(doc.Display().previewShown);
    const Dib& shown = *doc.Display().viewDib;
    const Dib& preview = *doc.Display().previewDib;
    const uint32_t m[4][3] = {{1024, 1024, 1024}, {2048, 1024, 1024}, {1024, 512, 1024}, {0, 0, 3000}};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) {
                const uint32_t in = shown.Row(y)[3 * x + 2 - c];
                // The cell index is the parity of x plus twice the parity of y. In cell 1 red 200
                // becomes 200 * 2048 >> 10 = 400, cut to 255; in cell 2 green 200 becomes 100.
                const uint32_t want = std::min<uint32_t>(255, (in * m[(x & 1) + 2 * (y & 1)][c]) >> 10);
                ASSERT_EQ(preview.Row(y)[3 * x + 2 - c], want) << x << "," << y << " c" << c;
            }
    // The display bitmap itself is unchanged.
    const dRGB16Pixel p = DocPixel(image, 1, 0);
    // Pixel (1, 0) lies in cell 1, where the preview doubles red, so a preview written into the
    // display bitmap would show here unless red were 0 or already 255.
    EXPECT_EQ(shown.Row(0)[5], p.Red() >> 8);
    // A null factor source ends the preview.
    ASSERT_TRUE(doc.ShowArtefactPreview(nullptr));
    EXPECT_FALSE(doc.Display().previewShown);
}

TEST_F(ComputeDocument, FullRecomputationRebuildsTheStarFringeMap)
{
    doc.View().ownParams.gamma = 2.0;
    doc.View().ownParams.starFringeWidth = 2;
    doc.View().ownParams.intensityThreshold = 0.1;
    ASSERT_TRUE(doc.UpdateImage());
    ASSERT_TRUE(doc.Display().fringeMap.Matches(2, 0, kW, kH));
    // A recomputation with new data frees the map; the next one builds it
    // from the new pixels.
    Arry bright;
    bright.InitCopy(image, image.ElemType(), 0);
    PutDocPixel(bright, 3, 3, dRGB16Pixel(65535, 65535, 65535));
    doc.SetLocalImage(std::move(bright), false);
    doc.View().redrawLevel = 1;
    ASSERT_TRUE(doc.UpdateImage());
    // At redraw level 1 the entry for the pixel just made white is not yet 255; the recomputation
    // at level 2 below brings it there.
    EXPECT_NE(doc.Display().fringeMap.At(3, 3)[2], 255);
    doc.View().redrawLevel = 2;
    ASSERT_TRUE(doc.UpdateImage());
    EXPECT_EQ(doc.Display().fringeMap.At(3, 3)[2], 255);
}

} // namespace

TEST_F(ComputeDocument, EveryDocumentHasTheWaveletFilter)
{
    // Compares addresses: a new document must point at the shared filter object without any test
    // having set it.
    EXPECT_EQ(doc.Display().noiseFilter, &DisplayNoiseFilter());
    Arry plain, filtered;
    ASSERT_TRUE(doc.ComputeImage(&plain, 0));
    doc.View().ownParams.noiseThreshold = 40;
    ASSERT_TRUE(doc.ComputeImage(&filtered, 0));
    int changed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            changed += DocPixel(filtered, x, y).Bits() != DocPixel(plain, x, y).Bits();
    // More than 30 of the 60 pixels must differ, so a filter that touches just a few fails.
    EXPECT_GT(changed, kW * kH / 2);
}

TEST_F(ComputeDocument, OnlyTheLowByteOfTheNoiseWordCallsTheFilter)
{
    struct Recording : ComputeNoiseFilter {
        std::vector<uint32_t> thresholds;
        void Filter(Arr2DIter&, uint32_t t) override { thresholds.push_back(t); }
    } r;
    doc.Display().noiseFilter = &r;
    Arry out;
    for (uint16_t word : {0x0000, 0x0200, 0x0228, 0x00FF}) {
        doc.View().ownParams.noiseThreshold = word;
        ASSERT_TRUE(doc.ComputeImage(&out, 0));
    }
    // Four computations give two calls: 0x0000 and 0x0200 have a zero low byte and skip the
    // filter, while 0x0228 passes 0x28 * 256 = 10240, its high byte ignored, and 0x00FF passes
    // 65280.
    EXPECT_EQ(r.thresholds, (std::vector<uint32_t>{0x28 * 256, 0xFF * 256}));
}

}  // namespace ORV_UNITY_ID
