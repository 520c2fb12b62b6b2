#include <gtest/gtest.h>

#include <ostream>

#include <QMdiArea>
#include <cstring>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "image/dRGB16Pixel.h"
#include "imagewin/BitmapView.h"

namespace ORV_UNITY_ID {

namespace {

// One element of a one-pixel image of a data kind and the 16-bit colour
// pixel the window's copy makes of it.
struct ConversionCase {
    const char* name;
    uint16_t kind;      // data kind of the view parameters: 0 RGB 8, 1 RGB 16, 2 grey 8.8
    double value;       // the element as stored (RGB 16: built from rgb below)
    uint16_t rgb[3];
    uint16_t fourth;
};

// Cases print by name (their padding bytes are no part of them).
void PrintTo(const ConversionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageConversionTest : public testing::TestWithParam<ConversionCase> {};

double PackedElement(uint16_t r, uint16_t g, uint16_t b)
{
    double e = 0;
    dRGB16Pixel(r, g, b).StoreTo(&e);
    return e;
}

TEST_P(ImageConversionTest, CopiesAs16BitColour)
{
    const ConversionCase& c = GetParam();
    BitmapView view(nullptr, -1, std::string());
    Arry image;
    const int32_t ext[2] = {1, 1};
    image.InitN(ArryElemType::Double, 2, ext);
    Arr2DIter it;
    it.Init(&image);
    const double element = c.kind == 1 ? PackedElement(c.rgb[0], c.rgb[1], c.rgb[2]) : c.value;
    std::memcpy(it.SetPos(0, 0), &element, sizeof element);
    ImageDocument& doc = view.Document();
    doc.SetLocalImage(std::move(image), true);
    doc.View().ownParams.format = static_cast<uint16_t>((doc.View().ownParams.format & ~7u) | c.kind);

    Arry out;
    ASSERT_TRUE(doc.CopyCurrentImage(out, true, false));
    Arr2DIter ot;
    ot.Init(&out);
    const dRGB16Pixel p = dRGB16Pixel::FromElement(reinterpret_cast<const double*>(ot.SetPos(0, 0)));
    EXPECT_EQ(p.Red(), c.rgb[0]);
    EXPECT_EQ(p.Green(), c.rgb[1]);
    EXPECT_EQ(p.Blue(), c.rgb[2]);
    EXPECT_EQ(p.Fourth(), c.fourth);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ImageConversionTest,
    testing::Values(ConversionCase{"Grey88Saturates", 2, 300.5, {65535, 65535, 65535}, 0xBF8D},
                    ConversionCase{"Grey88Scales", 2, 12.5, {3200, 3200, 3200}, 0xBF8D},
                    ConversionCase{"Rgb8BytesWiden", 0, double(0x123456), {0x5600, 0x3400, 0x1200}, 0xBF8D},
                    ConversionCase{"Rgb8White", 0, double(0xFFFFFF), {0xFF00, 0xFF00, 0xFF00}, 0xBF8D},
                    ConversionCase{"Rgb16Unchanged", 1, 0, {1, 40000, 65535}, 0xBF8D}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

} // namespace

}  // namespace ORV_UNITY_ID
