// Decoding and making Bayer mosaics as document use cases: unsuitable images
// refused with their texts, the superpixel result in place and in a new
// window with its description, the limits, and a flat colour image encoded
// and decoded back to its colour.
#include "imagedoc/BayerCommands.h"

#include <gtest/gtest.h>

#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"

#include "DocTestSupport.h"

#include <memory>
#include <string>

namespace ORV_UNITY_ID {

namespace {

// Decodes and encodes small mosaics of constant colour, so that the expected result is exact:
// whichever samples of one colour are averaged, their value stays the same. The fixture's
// SetMosaic or a plain colour image supplies the input, and the command returns the document
// showing the result, which is either the source itself or the one held in windows.made. The
// pattern code sits in the format from bit 5 up, so code 2 adds 64.
constexpr uint16_t kMosaicFormat = int(kKindRGB16) | int(kFormatBayer) | (2 << 5);

// The questions and windows members come before doc, which is constructed with references to both
// and so must be destroyed before them.
class BayerCommands : public ::testing::Test {
protected:
    BayerCommands() : doc(questions, &windows)
    {
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
    }

    // A mosaic of pattern code 2 whose samples are red, green or blue by the
    // pixel's colour.
    void SetMosaic(int w, int h, uint16_t red, uint16_t green, uint16_t blue)
    {
        // The code must agree with the one in kMosaicFormat, or decoding would assign the samples
        // to the wrong colours.
        const BayerPhase phase = BayerPhase::FromPattern(2);
        const uint16_t v[3] = {red, green, blue};
        doc.SetLocalImage(DocImage(w, h, [&](int x, int y) {
                              // ColourAt gives the index into v, 0 for red, 1 for green and 2 for
                              // blue. The sample goes into all three channels, as in an encoded
                              // mosaic.
                              const uint16_t s = v[phase.ColourAt(x, y)];
                              return dRGB16Pixel(s, s, s);
                          }),
                          false);
        doc.View().ownParams.format = kMosaicFormat;
    }

    bool Contains(const ImageDocument& d, const std::string& part) const
    {
        // Searches for a part only, since the description may hold other text around it.
        return d.CurrentDescription().find(part) != std::string::npos;
    }

    ScriptedImageQuestions questions;
    NewWindows windows;
    ImageDocument doc;
};

} // namespace

TEST_F(BayerCommands, ImagesWithoutATwoByTwoCellAreRefused)
{
    // No image has been set yet, so this first call covers the empty document.
    const char* error = nullptr;
    EXPECT_EQ(DecodeBayerImage(doc, DebayerParams{}, &error), nullptr);
    EXPECT_STREQ(error, kDebayerUnsuitable);
    // One column wide: nine rows do not help when a cell needs two columns.
    doc.SetLocalImage(GreyDocImage(1, 9, 100), false);
    doc.View().ownParams.format = kMosaicFormat;
    EXPECT_EQ(MaxDebayerFactor(doc), 0);
    for (int method : {-1, 2, 5}) {
        // Cleared in each pass so that the text of the previous refusal cannot satisfy the check.
        error = nullptr;
        EXPECT_EQ(DecodeBayerImage(doc, DebayerParams{method, 2, 0, false}, &error), nullptr);
        EXPECT_STREQ(error, kDebayerUnsuitable) << method;
    }
    EXPECT_EQ(doc.LocalImage().GetDimSize(1), 9u);
}

TEST_F(BayerCommands, SuperpixelsInPlaceLoseTheBayerBit)
{
    SetMosaic(4, 6, 1000, 2000, 3000);
    // The smaller side of 4 x 6 sets the limit. Factor 2 below then gives 4 / 2 = 2 columns and 6
    // / 2 = 3 rows.
    EXPECT_EQ(MaxDebayerFactor(doc), 4);
    const char* error = nullptr;
    ImageDocument* shown = DecodeBayerImage(doc, DebayerParams{-1, 2, 1, false}, &error);
    ASSERT_EQ(shown, &doc);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 2u);
    EXPECT_EQ(doc.LocalImage().GetDimSize(1), 3u);
    EXPECT_EQ(DocPixel(doc.LocalImage(), 1, 2).Bits(), dRGB16Pixel(1000, 2000, 3000).Bits());
    EXPECT_EQ(doc.View().ownParams.format & kFormatBayer, 0);
    // An even height names the stored code 2 from the top as GB/RG.
    EXPECT_TRUE(Contains(doc, "\r\n[2x2]-Debayer, Matrix GB/RG")) << doc.CurrentDescription();
    // The result replaced the source image, so no window may have been requested.
    EXPECT_EQ(windows.made, nullptr);
}

TEST_F(BayerCommands, FactorAndCountAreHeldToTheirLimits)
{
    SetMosaic(5, 4, 1000, 2000, 3000);
    const char* error = nullptr;
    // Both 50 and 99 lie beyond the limits and are reduced rather than refused. With factor 4 the
    // 5 x 4 mosaic holds one whole cell, and the fifth column is left over.
    ImageDocument* shown = DecodeBayerImage(doc, DebayerParams{-1, 50, 99, true}, &error);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown, windows.made.get());
    // Factor 4, the smaller side.
    EXPECT_EQ(shown->LocalImage().GetDimSize(0), 1u);
    EXPECT_EQ(shown->LocalImage().GetDimSize(1), 1u);
    EXPECT_TRUE(Contains(*shown, "[4x4]-Debayer, Matrix ")) << shown->CurrentDescription();
    EXPECT_EQ(DocPixel(shown->LocalImage(), 0, 0).Bits(), dRGB16Pixel(1000, 2000, 3000).Bits());
    // The source window keeps its mosaic.
    EXPECT_EQ(doc.LocalImage().GetDimSize(0), 5u);
    EXPECT_NE(doc.View().ownParams.format & kFormatBayer, 0);
}

TEST_F(BayerCommands, InterpolatedFlatFieldKeepsItsSizeAndColour)
{
    SetMosaic(8, 6, 1200, 2400, 3600);
    const char* error = nullptr;
    for (int method : {2, 3, 4, 5}) {
        SCOPED_TRACE(method);
        // The result goes to a new window, so doc still holds the mosaic for the next method.
        ImageDocument* shown = DecodeBayerImage(doc, DebayerParams{method, 2, 3, true}, &error);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->LocalImage().GetDimSize(0), 8u);
        // The border is included: pixels with fewer neighbours must come out with the same colour
        // too.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(DocPixel(shown->LocalImage(), x, y).Bits(), dRGB16Pixel(1200, 2400, 3600).Bits())
                    << x << "," << y;
    }
}

TEST_F(BayerCommands, EncodedFlatColourDecodesBackToItsColour)
{
    for (int pattern = 0; pattern < 4; ++pattern)
        for (int height : {4, 5}) {
            SCOPED_TRACE(testing::Message() << "pattern " << pattern << " height " << height);
            doc.SetLocalImage(DocImage(6, height, [](int, int) { return dRGB16Pixel(500, 1500, 2500); }), false);
            doc.View().ownParams.format = kKindRGB16;
            const char* error = nullptr;
            ImageDocument* mosaic = EncodeBayerImage(doc, BayerEncodeParams{pattern, false, true}, &error);
            ASSERT_NE(mosaic, nullptr);
            ASSERT_EQ(mosaic, windows.made.get());
            // Takes ownership out of windows.made, so the mosaic stays alive while it is encoded
            // again and decoded.
            const std::unique_ptr<ImageDocument> encoded = std::move(windows.made);
            // Patterns are named from the top row, but array rows run bottom-up. With an even
            // height the top row has an odd index, so the two rows of the cell swap, which flips
            // bit 1: pattern 1 is stored as 3 at height 4 and as 1 at height 5.
            const int stored = (height & 1) ? pattern : pattern ^ 2;
            EXPECT_EQ(encoded->View().ownParams.format & (kFormatBayer | kFormatPatternMask), kFormatBayer | (stored << 5));
            EXPECT_TRUE(Contains(*encoded, std::string("\r\nBayer-kodiert (") + BayerPatternName(pattern) + ").\r\n"))
                << encoded->CurrentDescription();
            // Encoding a mosaic again is refused.
            EXPECT_EQ(EncodeBayerImage(*encoded, BayerEncodeParams{}, &error), nullptr);
            EXPECT_STREQ(error, kAlreadyBayerEncoded);

            // Decoded in place, so the result must be the same document. Height 5 yields two rows
            // of superpixels, which makes row 1 valid at both heights.
            ImageDocument* decoded = DecodeBayerImage(*encoded, DebayerParams{-1, 2, 0, false}, &error);
            ASSERT_EQ(decoded, encoded.get());
            EXPECT_EQ(DocPixel(decoded->LocalImage(), 1, 1).Bits(), dRGB16Pixel(500, 1500, 2500).Bits());
            // The description must give the pattern chosen for encoding, not the stored code, so
            // the decoder has to undo the swap for even heights.
            EXPECT_TRUE(Contains(*decoded, std::string("Matrix ") + BayerPatternName(pattern)))
                << decoded->CurrentDescription();
        }
}

}  // namespace ORV_UNITY_ID
