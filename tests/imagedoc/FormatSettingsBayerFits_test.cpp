// The settings model on a Bayer mosaic FITS shown as the window's image: an
// interpolation turns "Bayer-Pattern, 16 Bit" into "RGB, 16 Bit" and its
// preview reads the file again as colour pixels; "Keine Dekodierung" brings
// back a Bayer format with the file's own pattern, and its preview the mosaic.
#include "imagedoc/FormatSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "DocTestSupport.h"
#include "image/ImageDataFormat.h"
#include "image/ImageViewParams.h"
#include "image/MosaicFits.h"
#include "imagedoc/ImageDocument.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// A 20 x 16 mosaic named "GBRG" from the bottom row.
std::string WriteMosaicFits(const char* name)
{
    const std::string path = TestTempPath(name);
    EXPECT_TRUE(mosaictest::WriteMosaicFits(path, 20, 16, "GBRG",
                                            [](int x, int r) { return uint16_t(3000 + 41 * ((r * 20 + x) % 89)); }));
    return path;
}

}  // namespace

TEST(FormatSettingsBayerFits, InterpolationDecodesTheFileAndNoDecodingRestoresItsPattern)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.View().ownParams.format = static_cast<uint16_t>(kFormatBayer | 0x60 | kKindRGB16);
    ASSERT_TRUE(doc.LoadImageFile(WriteMosaicFits("fs-bayer-vng.fits").c_str(), 0));
    ImageViewParams work;
    work.Assign(doc.View().ownParams);
    FormatSettingsModel model(doc, work, q);
    const uint32_t shown = model.Facts().shownFormat;
    ASSERT_TRUE(shown & kFormatBayer) << "a mosaic with a pattern of its own";
    ASSERT_TRUE(model.Enables().decodeCombo);
    EXPECT_FALSE(model.Enables().cameraWhiteBalance);
    work.format = static_cast<uint16_t>(WithDataFormatIndex(work.format, 4) & ~kFormatPatternMask);

    ASSERT_TRUE(model.DecodeChoiceChanged(3));  // "VNG-Interpolation"
    EXPECT_EQ(DataFormatIndex(work.format), 1) << "\"Bayer-Pattern, 16 Bit\" becomes \"RGB, 16 Bit\"";
    EXPECT_EQ(model.PreviewChanged(2, true), FormatSettingsModel::PreviewReread);
    EXPECT_EQ(doc.FileImage().channels, 3) << "the file read again as colour pixels";
    EXPECT_EQ(doc.GetImageArray()->GetDimSize(0), 20u);
    EXPECT_TRUE(model.Enables().decodeCombo) << "and it can go back";

    ASSERT_TRUE(model.DecodeChoiceChanged(0));  // "Keine Dekodierung"
    EXPECT_EQ(DataFormatIndex(work.format), 4);
    EXPECT_EQ(work.format & kFormatPatternMask, shown & kFormatPatternMask) << "the file's own pattern";
    EXPECT_EQ(model.PreviewChanged(2, true), FormatSettingsModel::PreviewReread);
    EXPECT_EQ(doc.FileImage().channels, 1) << "the mosaic as it is in the file";
    EXPECT_EQ(model.Facts().shownFormat, shown);
}

}  // namespace ORV_UNITY_ID
