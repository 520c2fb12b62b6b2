// The pixel tooltip's calibration values read from the masters: a dark
// subtracted from the raw samples is read where the pixel came from in the
// raw frame (binning, crop margins, section), and file kinds with bit 0 set
// and bit 4 clear show no calibration values.
#include "imagedoc/PixelCalibration.h"

#include <gtest/gtest.h>

#include "calib/MasterSet.h"
#include "image/ImageFileInfo.h"

#include "DocTestSupport.h"

#include <string>

namespace ORV_UNITY_ID {

namespace {

// A dark of the raw frame's size whose value tells where it was read:
// 1 + x + 64 * (row counted from the top).
Arry PositionDark(int w, int h)
{
    return DocImage(w, h, [h](int x, int row) {
        const uint16_t v = static_cast<uint16_t>(1 + x + 64 * (h - 1 - row));
        return dRGB16Pixel(v, v, v);
    });
}

uint32_t PositionValue(int x, int yTop)
{
    return static_cast<uint32_t>(1 + x + 64 * yTop);
}

struct RawCase {
    const char* name;
    uint16_t decodeChoice;      // 0 keeps the mosaic (block 1), 1 bins 2 x 2
    int32_t crop[4];            // left, right, top, bottom
    bool rawSizeKnown;
    bool section;               // x from 2, y from 1 (from the bottom), 6 x 5
    int32_t col, row;           // the display pixel, row from the bottom
    int32_t rawX, rawYTop;      // where it lies in the raw frame, by hand
};

// The decoded frame is 10 x 8 in every case.
const RawCase kRawCases[] = {
    {"Plain", 0, {0, 0, 0, 0}, true, false, 3, 2, 3, 5},
    {"Binned", 1, {0, 0, 0, 0}, true, false, 3, 2, 6, 10},
    {"Cropped", 0, {4, 2, 3, 1}, true, false, 3, 2, 7, 8},
    {"BinnedAndCropped", 1, {4, 2, 2, 2}, true, false, 3, 2, 10, 12},
    {"CropWithoutRawSize", 0, {4, 2, 3, 1}, false, false, 3, 2, 3, 5},
    {"SectionBinnedAndCropped", 1, {4, 2, 2, 2}, true, true, 3, 2, 14, 10},
};

class RawDarkPixel : public testing::TestWithParam<RawCase> {};

} // namespace

TEST_P(RawDarkPixel, IsReadWhereThePixelLiesInTheRawFrame)
{
    const RawCase& c = GetParam();
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    const int n = c.decodeChoice == 1 ? 2 : 1;
    const int32_t rawW = c.rawSizeKnown ? 10 * n + c.crop[0] + c.crop[1] : 10 * n;
    const int32_t rawH = c.rawSizeKnown ? 8 * n + c.crop[2] + c.crop[3] : 8 * n;
    doc.SetLocalImage(GreyDocImage(4, 4, 1), false);
    doc.Source().listImage = GreyDocImage(10, 8, 5000);
    doc.Source().listFrame.fromFile = true;
    doc.Source().listFrame.formatCode = kFormatCameraRaw;
    doc.Source().listFrame.pattern = 1;
    doc.Source().listFrame.rawWidth = c.rawSizeKnown ? static_cast<uint32_t>(rawW) : 0;
    doc.Source().listFrame.rawHeight = c.rawSizeKnown ? static_cast<uint32_t>(rawH) : 0;
    for (int k = 0; k < 4; ++k)
        doc.Source().listFrame.crop[k] = c.crop[k];
    doc.Source().listImageShown = true;
    doc.View().ownParams.decodeChoice = c.decodeChoice;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.darkWeight = 1.0;
    doc.Masters().dark.image = PositionDark(rawW, rawH);
    if (c.section) {
        const SubFieldRange section[2] = {{2, 6, 1}, {1, 5, 1}};
        doc.Sections().Set(2, section);
        doc.Sections().SetActive(2);
    }
    doc.UpdateImageState();
    ASSERT_TRUE(doc.IsRawDataImage());

    PixelCalibration calib;
    ASSERT_TRUE(ReadPixelCalibration(doc, c.col, c.row, calib));
    ASSERT_TRUE(calib.dark);
    EXPECT_TRUE(calib.rawDark);
    EXPECT_EQ(calib.darkValue[0], PositionValue(c.rawX, c.rawYTop))
        << "read at x " << (calib.darkValue[0] - 1) % 64 << ", y " << (calib.darkValue[0] - 1) / 64;
    EXPECT_TRUE(questions.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Frames, RawDarkPixel, testing::ValuesIn(kRawCases),
                         [](const testing::TestParamInfo<RawCase>& info) { return std::string(info.param.name); });

TEST(RawDarkPixelPlace, OutsideTheDarkGivesNoPosition)
{
    RawDarkPlacement p;
    p.block = 2;
    p.rawSizeKnown = true;
    p.cropLeft = 4;
    p.cropTop = 2;
    int32_t col = -1, row = -1;
    EXPECT_TRUE(RawDarkPosition(p, 10, 8, 25, 19, col, row));
    EXPECT_EQ(col, 24);
    EXPECT_EQ(row, 0);
    EXPECT_FALSE(RawDarkPosition(p, 11, 8, 25, 19, col, row));
    EXPECT_FALSE(RawDarkPosition(p, 10, 9, 25, 19, col, row));
}

TEST(PixelCalibrationKinds, KindsWithBitZeroAndNotBitFourShowNothing)
{
    struct KindCase {
        uint32_t kind;
        bool hidden;
    };
    const KindCase cases[] = {
        {0, false},          {kFormatPng, true},        {kFormatFits, false},
        {kFormatJpeg, true}, {kFormatBmp, true},        {kFormatTiff, false},
        {kFormatXdfArray, true}, {kFormatCameraRaw, false}, {kFormatDecodedRaw, false},
        {kFormatAndorSif, false},
    };
    for (const KindCase& k : cases) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(PixelCalibrationHidden(k.kind), k.hidden);
        // A file frame of this kind with a dark applied to the display.
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        doc.SetLocalImage(GreyDocImage(4, 4, 1), false);
        doc.Source().listImage = GreyDocImage(10, 8, 5000);
        doc.Source().listFrame.fromFile = k.kind != 0;
        doc.Source().listFrame.formatCode = k.kind;
        doc.Source().listImageShown = true;
        doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
        doc.View().ownParams.rawFlags = 0;
        doc.View().ownParams.darkWeight = 1.0;
        doc.Masters().dark.image = GreyDocImage(10, 8, 0x64);
        doc.UpdateImageState();
        PixelCalibration calib;
        EXPECT_EQ(ReadPixelCalibration(doc, 3, 2, calib), !k.hidden);
        EXPECT_EQ(calib.dark, !k.hidden);
        if (!k.hidden) {
            EXPECT_FALSE(calib.rawDark);
            EXPECT_EQ(calib.darkValue[0], 0x64u);
        }
    }
}

}  // namespace ORV_UNITY_ID
