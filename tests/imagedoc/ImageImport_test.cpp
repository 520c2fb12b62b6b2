// Imported image frames: the values of each target format and which formats
// a grey or a colour frame offers.
#include "imagedoc/ImageImport.h"

#include "DocTestSupport.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

// Valid only for results whose elements are doubles. The 48-bit result holds pixels and is
// compared through DocPixel instead.
double ValueAt(const Arry& a, int x, int y)
{
    Arr2DIter it;
    it.Init(&a);
    double v;
    __builtin_memcpy(&v, it.SetPos(x, y), sizeof v);
    return v;
}

} // namespace

// The second pixel is white to check the upper end: the high bytes give 0xFFFFFF, and the mean
// grey is 3 * 65535 * 0.001302083333, just under 256. The comparison is exact, so the factors and
// the order of the sums must match the conversion.
TEST(ImageImport, EachFormatGivesItsValues)
{
    const Arry frame = DocImage(2, 1, [](int x, int) {
        return x == 0 ? dRGB16Pixel(0x1234, 0x5678, 0x9ABC) : dRGB16Pixel(65535, 65535, 65535);
    });
    const struct {
        int format;
        double first, second;
    } cases[] = {
        {kImport24Bit, double(0x9A5612), double(0xFFFFFF)},
        {kImportWeightedGrey, 0x1234 * 0.00116796875 + 0x5678 * 0.002292879184406859 + 0x9ABC * 0.0004453125,
         65535 * 0.00116796875 + 65535 * 0.002292879184406859 + 65535 * 0.0004453125},
        {kImportMeanGrey, (0x1234 + 0x5678 + 0x9ABC) * 0.001302083333, 3 * 65535 * 0.001302083333},
    };
    for (const auto& c : cases) {
        Arry out;
        ConvertImportedImage(frame, c.format, out);
        EXPECT_EQ(ValueAt(out, 0, 0), c.first) << c.format;
        EXPECT_EQ(ValueAt(out, 1, 0), c.second) << c.format;
    }
    Arry same;
    ConvertImportedImage(frame, kImport48Bit, same);
    EXPECT_EQ(DocPixel(same, 0, 0).Bits(), DocPixel(frame, 0, 0).Bits());
}

// The second argument is the number of planes, 1 for grey and 3 for colour. Formats run from 0 to
// 4, and 5 is refused even for colour. A start format that is not offered falls back to
// kImport48Bit; the others stay as they are.
TEST(ImageImport, GreyFramesOfferNoWeightedGrey)
{
    for (int f = 0; f <= 4; ++f) {
        EXPECT_EQ(ImportFormatOffered(f, 1), f != kImportWeightedGrey) << f;
        EXPECT_TRUE(ImportFormatOffered(f, 3)) << f;
    }
    EXPECT_FALSE(ImportFormatOffered(5, 3));
    EXPECT_EQ(ImportFormatStart(kImportWeightedGrey, 1), kImport48Bit);
    EXPECT_EQ(ImportFormatStart(kImportWeightedGrey, 3), kImportWeightedGrey);
    EXPECT_EQ(ImportFormatStart(kImportMeanGrey, 1), kImportMeanGrey);
}

}  // namespace ORV_UNITY_ID
