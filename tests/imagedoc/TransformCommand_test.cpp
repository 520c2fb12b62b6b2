// The transformation on a document: a quarter turn against an index
// mapping, block sums saturating, a mosaic kept undecoded with its phase
// turned or decoded on the way, the dark applied while reducing, the
// filters' text, and the resampling path after calibration or decoding.
#include "imagedoc/TransformCommand.h"

#include <gtest/gtest.h>

#include "calib/MasterSet.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

#include <string>

namespace ORV_UNITY_ID {

namespace {

// Pattern code 2 sits from bit 5 upwards, which is why the tests read it back with a mask and a
// shift by 5. It must stay the code FlatMosaic builds with, or decoding would assign the samples
// to the wrong colours.
constexpr uint16_t kMosaicFormat = int(kKindRGB16) | int(kFormatBayer) | (2 << 5);

// Holds one document that each test fills through SetImage, transforms in place and then reads
// back from LocalImage(), the format and the description.
class QuarterTurns : public ::testing::Test {
protected:
    QuarterTurns() : doc(questions)
    {
        // Both flag sets start at zero so that a test gets calibration only where it sets kDarkOn
        // itself.
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
    }

    // Takes the image over by move. Mosaic and RGB images share the same pixel type here, so the
    // format set afterwards is what tells them apart.
    void SetImage(Arry&& image, uint16_t format)
    {
        doc.SetLocalImage(std::move(image), false);
        doc.View().ownParams.format = format;
    }

    // Plain substring search; callers include the surrounding \r\n in the expected text so that a
    // whole line has to match.
    bool Contains(const std::string& part) const
    {
        return doc.CurrentDescription().find(part) != std::string::npos;
    }

    // With kNewWindow cleared the result replaces the document's own image, so the tests expect
    // TransformImage to return &doc.
    static TransformSettings InPlace()
    {
        TransformSettings s;
        s.flags &= ~TransformSettings::kNewWindow;
        return s;
    }

    // Declared before doc because doc's constructor receives it: members are built in this order
    // and destroyed in reverse.
    ScriptedImageQuestions questions;
    ImageDocument doc;
};

// A mosaic of pattern code 2 with red 1000, green 2000 and blue 3000.
Arry FlatMosaic(int w, int h)
{
    // ColourAt gives 0, 1 or 2, hence the values 1000, 2000 and 3000. The value goes into all
    // three channels, so Red() alone reads a sample back.
    const BayerPhase phase = BayerPhase::FromPattern(2);
    return DocImage(w, h, [&](int x, int y) {
        const uint16_t v = uint16_t(1000 * (phase.ColourAt(x, y) + 1));
        return dRGB16Pixel(v, v, v);
    });
}

// Each pixel carries its own source position, x in red and y in green, so a moved pixel shows
// where it came from.
Arry Numbered(int w, int h)
{
    return DocImage(w, h, [](int x, int y) { return dRGB16Pixel(uint16_t(x), uint16_t(y), 9); });
}

} // namespace

TEST_F(QuarterTurns, NinetyDegreesFollowsTheIndexMapping)
{
    SetImage(Numbered(5, 3), kKindRGB16);
    TransformSettings s = InPlace();
    s.angle = 90;
    const char* error = nullptr;
    ASSERT_EQ(TransformImage(doc, s, &error), &doc);
    const Arry& out = doc.LocalImage();
    ASSERT_EQ(out.GetDimSize(0), 3u);
    ASSERT_EQ(out.GetDimSize(1), 5u);
    // Output (x, y) comes from source (y, 2 - x): output (0, 0) holds source (0, 2), and source
    // (0, 0) lands at output (2, 0).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(DocPixel(out, x, y).Bits(), dRGB16Pixel(uint16_t(y), uint16_t(2 - x), 9).Bits());
    EXPECT_TRUE(Contains("\r\nRot. 90°\r\n")) << doc.CurrentDescription();
}

TEST_F(QuarterTurns, BlockSumsSaturateAndMirrorsApply)
{
    SetImage(DocImage(4, 2, [](int x, int) { return dRGB16Pixel(x < 2 ? 40000 : 100, 1000, 7); }), kKindRGB16);
    TransformSettings s = InPlace();
    s.scale = 0.5;
    s.flags |= TransformSettings::kSumOnReduce | TransformSettings::kMirrorH;
    const char* error = nullptr;
    ASSERT_EQ(TransformImage(doc, s, &error), &doc);
    const Arry& out = doc.LocalImage();
    ASSERT_EQ(out.GetDimSize(0), 2u);
    ASSERT_EQ(out.GetDimSize(1), 1u);
    // Mirrored: the block of 100s comes first.
    EXPECT_EQ(DocPixel(out, 0, 0).Bits(), dRGB16Pixel(400, 4000, 28).Bits());
    // Four pixels of 40000 add up to 160000, which is held at 65535 instead of wrapping; green and
    // blue give 4 x 1000 and 4 x 7.
    EXPECT_EQ(DocPixel(out, 1, 0).Bits(), dRGB16Pixel(65535, 4000, 28).Bits());
    EXPECT_TRUE(Contains("\r\nSum(2x2), Flip(H)\r\n")) << doc.CurrentDescription();
}

TEST_F(QuarterTurns, DarkIsSubtractedWhileReducing)
{
    SetImage(DocImage(4, 4, [](int, int) { return dRGB16Pixel(1000, 2000, 3000); }), kKindRGB16);
    doc.Masters().dark.image = GreyDocImage(4, 4, 400);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    TransformSettings s = InPlace();
    s.scale = 0.5;
    const char* error = nullptr;
    ASSERT_EQ(TransformImage(doc, s, &error), &doc);
    // Without kSumOnReduce a block gives its mean, so the flat field keeps its level and each
    // channel just loses the dark's 400.
    EXPECT_EQ(DocPixel(doc.LocalImage(), 1, 1).Bits(), dRGB16Pixel(600, 1600, 2600).Bits());
}

TEST_F(QuarterTurns, ComputedBeforeTakesTheDarkOnce)
{
    SetImage(DocImage(4, 4, [](int, int) { return dRGB16Pixel(1000, 2000, 3000); }), kKindRGB16);
    doc.Masters().dark.image = GreyDocImage(4, 4, 400);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    Arry computed;
    // Computed before the transformation, which replaces the document's image; the result serves
    // as the reference.
    ASSERT_TRUE(doc.ComputeImage(&computed, 0));
    TransformSettings s = InPlace();
    s.scale = 0.5;
    s.flags |= TransformSettings::kApplySettings | TransformSettings::kApplyBefore;
    const char* error = nullptr;
    ASSERT_EQ(TransformImage(doc, s, &error), &doc);
    // The computed image's block mean, not calibrated a second time.
    const dRGB16Pixel c = DocPixel(computed, 2, 2);
    EXPECT_EQ(DocPixel(doc.LocalImage(), 1, 1).Bits(), dRGB16Pixel(c.Red(), c.Green(), c.Blue()).Bits());
    // The computed image has to be flat for a single pixel to stand for a block's mean.
    EXPECT_EQ(DocPixel(computed, 0, 0).Bits(), c.Bits());
}

TEST_F(QuarterTurns, UndecodedMosaicKeepsItsTurnedPhase)
{
    SetImage(FlatMosaic(6, 5), kMosaicFormat);
    TransformSettings s = InPlace();
    // Decoding 0 leaves the samples as a mosaic, so the turn and the mirror also change which
    // colour lies at each position.
    s.decoding = 0;
    s.angle = 90;
    s.flags |= TransformSettings::kMirrorV;
    const char* error = nullptr;
    ASSERT_EQ(TransformImage(doc, s, &error), &doc);
    const uint16_t f = doc.View().ownParams.format;
    ASSERT_NE(f & kFormatBayer, 0);
    // The phase is taken from the result's format rather than worked out here: whatever pattern
    // the format names, each sample must have that colour's value.
    const BayerPhase turned = BayerPhase::FromPattern((f & kFormatPatternMask) >> 5);
    const Arry& out = doc.LocalImage();
    ASSERT_EQ(out.GetDimSize(0), 5u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(DocPixel(out, x, y).Red(), 1000 * (turned.ColourAt(x, y) + 1)) << x << "," << y;
}

TEST_F(QuarterTurns, MosaicDecodedOnTheWayLosesTheBayerBit)
{
    SetImage(FlatMosaic(8, 6), kMosaicFormat);
    TransformSettings s = InPlace();
    s.decoding = 1;
    s.scale = 0.5;
    s.angle = 180;
    s.medianRadius = 1;
    const char* error = nullptr;
    ASSERT_EQ(TransformImage(doc, s, &error), &doc);
    EXPECT_EQ(doc.View().ownParams.format & kFormatBayer, 0);
    ASSERT_EQ(doc.LocalImage().GetDimSize(0), 4u);
    ASSERT_EQ(doc.LocalImage().GetDimSize(1), 3u);
    // The last pixel of the 4 x 3 result, so decoding, reducing and the median must also hold the
    // flat colours at the border.
    EXPECT_EQ(DocPixel(doc.LocalImage(), 3, 2).Bits(), dRGB16Pixel(1000, 2000, 3000).Bits());
    EXPECT_TRUE(Contains("\r\nDebayer, Matrix GB/RG\r\n x 1/2, Rot. 180°\r\n\r\nMedian(R=1)"))
        << doc.CurrentDescription();
}

TEST_F(QuarterTurns, ResamplingCalibratesOrDecodesFirst)
{
    SetImage(DocImage(10, 10, [](int, int) { return dRGB16Pixel(1000, 2000, 3000); }), kKindRGB16);
    doc.Masters().dark.image = GreyDocImage(10, 10, 400);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    TransformSettings s = InPlace();
    // 10 x 0.4 gives 4 pixels, and 1 / 0.4 is the 2.5 in the text. The factor is no whole number,
    // so block reduction can't serve.
    s.scale = 0.4;
    s.redShift = 1;
    const char* error = nullptr;
    ASSERT_EQ(TransformImage(doc, s, &error), &doc);
    ASSERT_EQ(doc.LocalImage().GetDimSize(0), 4u);
    // An inner pixel, away from the edges that the red shift disturbs; the tolerance of 1 allows
    // for rounding in the interpolation.
    const dRGB16Pixel p = DocPixel(doc.LocalImage(), 2, 2);
    EXPECT_NEAR(p.Red(), 600, 1);
    EXPECT_NEAR(p.Green(), 1600, 1);
    EXPECT_NEAR(p.Blue(), 2600, 1);
    EXPECT_TRUE(Contains("\r\n / 2.5, Farbshift: 90° R=1 B=0\r\n")) << doc.CurrentDescription();

    SetImage(FlatMosaic(12, 12), kMosaicFormat);
    // The dark above is 10 x 10 and this mosaic 12 x 12, so this part runs without calibration.
    doc.View().ownParams.correctionFlags = 0;
    // Fresh settings, so the scale and red shift from the first half don't carry over.
    TransformSettings turn = InPlace();
    turn.decoding = 2;
    turn.angle = 30;
    ASSERT_EQ(TransformImage(doc, turn, &error), &doc);
    EXPECT_EQ(doc.View().ownParams.format & kFormatBayer, 0);
    int32_t w = 0, h = 0;
    TurnedSize(12, 12, 30, w, h);
    ASSERT_EQ(doc.LocalImage().GetDimSize(0), uint32_t(w));
    // The centre is checked because the corners of the enlarged frame lie outside the turned
    // image.
    EXPECT_EQ(DocPixel(doc.LocalImage(), w / 2, h / 2).Bits(), dRGB16Pixel(1000, 2000, 3000).Bits());
    EXPECT_TRUE(Contains("\r\nAHD-Debayer, Matrix GB/RG\r\nRot. 30°\r\n")) << doc.CurrentDescription();
}

}  // namespace ORV_UNITY_ID
