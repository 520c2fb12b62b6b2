// Superpixel decoding of a document's mosaic drops one in n of each
// colour's brightest samples only as far as the colour's capacity reaches.
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/MaxFilterSum.h"

#include "DocTestSupport.h"

namespace ORV_UNITY_ID {

TEST(DocumentSuperpixelCap, OneInNIsCappedByTheColoursCapacity)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.View().ownParams.correctionFlags = 0;
    doc.View().ownParams.rawFlags = 0;
    // A 12 x 12 block: 36 red samples 100, 200, ... 3600, greens 2000, blues 3000.
    const BayerPhase phase = BayerPhase::FromPattern(2);
    int red = 0;
    const Arry mosaic = DocImage(12, 12, [&](int x, int y) {
        const int c = phase.ColourAt(x, y);
        const uint16_t v = static_cast<uint16_t>(c == 0 ? 100 * ++red : 1000 * (c + 1));
        return dRGB16Pixel(v, v, v);
    });
    ASSERT_EQ(red, 36);
    ASSERT_EQ(MaxKeepRedBlue(12, 2), 16);
    Arry out;
    const uint16_t format = int(kKindRGB16) | int(kFormatBayer) | (2 << 5);
    ASSERT_TRUE(doc.DecodeBayer(mosaic, out, -1, 12, 2, format, false));
    // 18 of 36 would go without the cap; 16 go: the mean of 100 .. 2000.
    EXPECT_EQ(DocPixel(out, 0, 0).Red(), 1050);
    EXPECT_EQ(DocPixel(out, 0, 0).Green(), 2000);
    EXPECT_EQ(DocPixel(out, 0, 0).Blue(), 3000);
}

}  // namespace ORV_UNITY_ID
