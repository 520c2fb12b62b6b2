/*
 * Checks the conversion of Bayer mosaics into colour images and the text that describes it. Mosaic
 * builds a source whose samples depend on the colour the pattern gives a position, so the expected
 * output follows from the pattern and simple arithmetic. The mosaic and its format word go
 * straight to DecodeBayer as arguments, while the document contributes the flags, masters and
 * active section, which therefore have to be set before the call. Methods are chosen by number,
 * with -1 or codes such as 1003 merging blocks into one pixel.
 */
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "calib/MasterSet.h"
#include "imagedoc/BayerPatterns.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "support/CaseNames.h"

#include "DocTestSupport.h"

#include <string>

namespace ORV_UNITY_ID {

namespace {

constexpr uint16_t kMosaicFormat = int(kKindRGB16) | int(kFormatBayer) | (2 << 5); // pattern RG/GB code 2

// A mosaic whose samples are red(x, y), green(x, y) or blue(x, y) by the
// colour of each pixel under the pattern.
template <class F>
Arry Mosaic(int w, int h, int pattern, F value)
{
    const BayerPhase phase = BayerPhase::FromPattern(pattern);
    return DocImage(w, h, [&](int x, int y) {
        // ColourAt gives 0 for red, 1 for green and 2 for blue. The sample goes into all three
        // channels, so the mosaic is grey as far as its pixels tell.
        const uint16_t v = value(phase.ColourAt(x, y), x, y);
        return dRGB16Pixel(v, v, v);
    });
}

class DocumentDebayer : public ::testing::Test {
protected:
    DocumentDebayer() : doc(questions)
    {
        doc.View().ownParams.correctionFlags = 0;
        doc.View().ownParams.rawFlags = 0;
    }

    ScriptedImageQuestions questions;
    ImageDocument doc;
};

TEST_F(DocumentDebayer, ReducedByTwoTakesTheMeanOfEachColour)
{
    // Greens differ inside a block, so their mean shows.
    const Arry mosaic = Mosaic(4, 4, 2, [](int c, int x, int y) {
        // The two greens of a block lie at one even and one odd x, so they are 2000 and 2100 with
        // mean 2050; red and blue occur once per block and pass unchanged.
        return static_cast<uint16_t>(c == 1 ? 2000 + 100 * (x % 2) : 1000 * (c + 1) + 10 * x + y);
    });
    doc.SetLocalImage(Arry(), false);
    Arry out;
    ASSERT_TRUE(doc.DecodeBayer(mosaic, out, -1, 2, 0, kMosaicFormat, false));
    ASSERT_EQ(out.GetDimSize(0), 2u);
    ASSERT_EQ(out.GetDimSize(1), 2u);
    const BayerPhase phase = BayerPhase::FromPattern(2);
    for (int ox = 0; ox < 2; ++ox)
        for (int oy = 0; oy < 2; ++oy) {
            int red = 0, blue = 0;
            for (int x = 2 * ox; x < 2 * ox + 2; ++x)
                for (int y = 2 * oy; y < 2 * oy + 2; ++y) {
                    if (phase.ColourAt(x, y) == 0)
                        red = DocPixel(mosaic, x, y).Red();
                    if (phase.ColourAt(x, y) == 2)
                        blue = DocPixel(mosaic, x, y).Red();
                }
            const dRGB16Pixel p = DocPixel(out, ox, oy);
            EXPECT_EQ(p.Red(), red);
            EXPECT_EQ(p.Green(), 2050);
            EXPECT_EQ(p.Blue(), blue);
            EXPECT_TRUE(p.IsColour());
        }
}

TEST_F(DocumentDebayer, HotPixelCountDropsTheBrightestSamples)
{
    // One bright green sample in a 4 x 4 block.
    Arry mosaic = Mosaic(4, 4, 2, [](int c, int, int) { return static_cast<uint16_t>(1000 * (c + 1)); });
    ASSERT_EQ(BayerPhase::FromPattern(2).ColourAt(1, 0), 1);
    PutDocPixel(mosaic, 1, 0, dRGB16Pixel(60000, 60000, 60000));
    Arry keep, dropped;
    // Code 1004 merges 4 x 4 blocks like -1 with factor 4. Eight greens share the block, so the
    // bright one lifts the mean to (7 x 2000 + 60000) / 8 = 9250; dropping the brightest sample
    // per colour brings back 2000.
    ASSERT_TRUE(doc.DecodeBayer(mosaic, keep, 1000 + 4, 1, 0, kMosaicFormat, false));
    ASSERT_TRUE(doc.DecodeBayer(mosaic, dropped, -1, 4, 1, kMosaicFormat, false));
    EXPECT_GT(DocPixel(keep, 0, 0).Green(), 2000);
    EXPECT_EQ(DocPixel(dropped, 0, 0).Green(), 2000);
    EXPECT_EQ(DocPixel(dropped, 0, 0).Blue(), 3000);
}

TEST_F(DocumentDebayer, MasterDarkIsSubtractedFromTheSamples)
{
    const Arry mosaic = Mosaic(4, 4, 2, [](int c, int, int) { return static_cast<uint16_t>(1000 * (c + 1)); });
    doc.SetLocalImage(Mosaic(4, 4, 2, [](int c, int, int) { return static_cast<uint16_t>(1000 * (c + 1)); }), false);
    // The dark matches the size of both the shown image and the mosaic argument, and comes off the
    // samples: red 1000 - 400, green 2000 - 400.
    doc.Masters().dark.image = GreyDocImage(4, 4, 400);
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    Arry out;
    ASSERT_TRUE(doc.DecodeBayer(mosaic, out, -1, 2, 0, kMosaicFormat, false));
    EXPECT_EQ(DocPixel(out, 1, 1).Red(), 600);
    EXPECT_EQ(DocPixel(out, 1, 1).Green(), 1600);
    ASSERT_TRUE(doc.DecodeBayer(mosaic, out, -1, 2, 0, kMosaicFormat | kFormatNoCalibration, false));
    EXPECT_EQ(DocPixel(out, 1, 1).Red(), 1000) << "no calibration for such a format";
}

TEST_F(DocumentDebayer, TooSmallOrMissingSourceIsRefused)
{
    const Arry line = GreyDocImage(5, 1, 100);
    // A single row holds no complete pattern and a 3 x 3 image no 4 x 4 block. The target filled
    // with 7 reveals a write made before the refusal.
    Arry out = GreyDocImage(1, 1, 7);
    for (int method : {-1, 2, 3, 5})
        EXPECT_FALSE(doc.DecodeBayer(line, out, method, 1, 0, kMosaicFormat, false)) << method;
    const Arry small = GreyDocImage(3, 3, 100);
    EXPECT_FALSE(doc.DecodeBayer(small, out, -1, 4, 0, kMosaicFormat, false));
    EXPECT_EQ(DocPixel(out, 0, 0).Red(), 7) << "the target is left alone";
}

TEST_F(DocumentDebayer, SectionAtOddOriginShiftsThePattern)
{
    const Arry mosaic = Mosaic(9, 7, 2, [](int c, int x, int y) { return static_cast<uint16_t>(1000 * (c + 1) + x + 10 * y); });
    doc.SetLocalImage(Mosaic(9, 7, 2, [](int c, int x, int y) { return static_cast<uint16_t>(1000 * (c + 1) + x + 10 * y); }),
                      false);
    const SubFieldRange section[2] = {{1, 6, 1}, {3, 4, 1}};
    doc.Sections().Set(2, section);
    doc.Sections().SetActive(2);
    Arry cut;
    ASSERT_TRUE(doc.Sections().CutToSection(cut, mosaic));
    // The section's own pattern: an odd x and an odd y origin toggle both phases.
    const uint16_t shifted = static_cast<uint16_t>((kMosaicFormat & ~0x60) | ((2 ^ 3) << 5));
    for (int method : {-1, 2, 3}) {
        const int factor = method == -1 ? 2 : 1;
        Arry viaSection, viaCopy;
        ASSERT_TRUE(doc.DecodeBayer(mosaic, viaSection, method, factor, 0, kMosaicFormat, true));
        ASSERT_TRUE(doc.DecodeBayer(cut, viaCopy, method, factor, 0, shifted, false));
        ASSERT_EQ(viaSection.GetDimSize(0), viaCopy.GetDimSize(0));
        ASSERT_EQ(viaSection.GetDimSize(1), viaCopy.GetDimSize(1));
        // The results are compared by their bits: pixel words read as a double may form a NaN,
        // which is unequal even to itself. The index is x times the height plus y.
        for (uint32_t x = 0; x < viaCopy.GetDimSize(0); ++x)
            for (uint32_t y = 0; y < viaCopy.GetDimSize(1); ++y)
                ASSERT_EQ(ElementBits(reinterpret_cast<const double*>(viaSection.Data()) + x * viaCopy.GetDimSize(1) + y),
                          ElementBits(reinterpret_cast<const double*>(viaCopy.Data()) + x * viaCopy.GetDimSize(1) + y))
                    << "method " << method << " at " << x << "," << y;
    }
}

struct MethodCase {
    const char* name;
    int method;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

const MethodCase kMethods[] = {{"Bilinear", 2}, {"VNG", 3}, {"PPG", 4}, {"AHD", 5}};

class DebayerMethods : public DocumentDebayer, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(DebayerMethods, FlatColourPlanesGiveThatColourInside)
{
    const int w = 12, h = 10;
    const Arry mosaic = Mosaic(w, h, 2, [](int c, int, int) { return static_cast<uint16_t>(1000 * (c + 1)); });
    Arry out;
    ASSERT_TRUE(doc.DecodeBayer(mosaic, out, GetParam().method, 1, 0, kMosaicFormat, false));
    ASSERT_EQ(out.GetDimSize(0), static_cast<uint32_t>(w));
    ASSERT_EQ(out.GetDimSize(1), static_cast<uint32_t>(h));
    // A rim of three pixels is left out, since interpolation near the edge lacks neighbours and
    // need not give the pure colours.
    for (int x = 3; x < w - 3; ++x)
        for (int y = 3; y < h - 3; ++y) {
            const dRGB16Pixel p = DocPixel(out, x, y);
            ASSERT_EQ(p.Red(), 1000) << x << "," << y;
            ASSERT_EQ(p.Green(), 2000) << x << "," << y;
            ASSERT_EQ(p.Blue(), 3000) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Methods, DebayerMethods, ::testing::ValuesIn(kMethods), PrintedCaseName());

struct TextCase {
    const char* name;
    // With -1 the factor is the block size, so 2 reads [2x2], and 1003 carries its 3 in the code;
    // for the interpolating methods a factor of 2 is appended as /2.
    int method, factor, hotPixels;
    uint16_t format;
    // The named matrix depends on the parity of the height: 0x40 reads RG/GB at height 5 but GB/RG
    // at 6, the same as 0x00 at height 5.
    int32_t height;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTexts[] = {
    {"None", 0, 2, 0, 0x40, 5, ""},
    {"VngOddHeight", 3, 1, 0, 0x40, 5, "VNG-Debayer, Matrix RG/GB"},
    {"AhdEvenHeight", 5, 1, 0, 0x40, 6, "AHD-Debayer, Matrix GB/RG"},
    {"ReducedBlock", -1, 2, 0, 0x20, 5, "[2x2]-Debayer, Matrix BG/GR"},
    {"ReducedByCode", 1003, 1, 0, 0x60, 5, "[3x3]-Debayer, Matrix GR/BG"},
    {"PpgReducedWithMaxFilter", 4, 2, 3, 0x00, 5, "PPG-Debayer /2, Max-Filter 1 aus 3, Matrix GB/RG"},
    {"VngMaxFilterOne", 3, 2, 1, 0x00, 5, "VNG-Debayer /2, Max-Filter 1, Matrix GB/RG"},
    {"Balance", 2, 1, 0, 0x40 | kFormatBayerBalance, 5, "Debayer, Matrix RG/GB\r\n Bayerbalance: Rot 0.8, Grün 0.7vs"},
};

class DebayerText : public DocumentDebayer, public ::testing::WithParamInterface<TextCase> {};

TEST_P(DebayerText, Describes)
{
    const TextCase& c = GetParam();
    // The leading x shows that the text is appended and does not replace what was there, also when
    // method 0 adds nothing.
    std::string text = "x";
    AppendDebayerText(doc, text, c.method, c.factor, c.hotPixels, c.format, c.height);
    EXPECT_EQ(text, std::string("x") + c.text);
}

INSTANTIATE_TEST_SUITE_P(Texts, DebayerText, ::testing::ValuesIn(kTexts), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
