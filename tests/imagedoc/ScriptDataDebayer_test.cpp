// Data a script asks for debayered are the linear interpolation of the
// window's debayer command, with the masters applied once and the Bayer
// phase of an active section.
#include "imagedoc/ImageScriptRequests.h"

#include <gtest/gtest.h>

#include "base/Arry.h"
#include "calib/MasterSet.h"
#include "image/BayerPhase.h"
#include "image/ImageDataFormat.h"
#include "image/dRGB16Pixel.h"
#include "imagedoc/BayerCommands.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSection.h"

#include "DocTestSupport.h"

namespace ORV_UNITY_ID {

TEST(ScriptGetData, DebayeredDataEqualTheLinearDebayerCommand)
{
    struct Case {
        const char* name;
        bool section; // an active section with odd origins
        bool dark;    // a master dark switched on
        bool whole;   // the whole image asked for
    };
    const Case cases[] = {
        {"plain", false, false, false},
        {"odd section", true, false, false},
        {"dark", false, true, false},
        {"dark and section", true, true, false},
        {"whole despite a section", true, true, true},
    };
    const SubFieldRange odd[2] = {{3, 9, 1}, {1, 7, 1}};
    for (const Case& c : cases) {
        // A mosaic of pattern 1 with a slope in every colour, so a shifted
        // phase or a second dark subtraction shows in the values.
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        const BayerPhase phase = BayerPhase::FromPattern(1);
        doc.SetLocalImage(DocImage(16, 12, [&](int x, int y) {
                              const uint16_t v = uint16_t(2000 + 3000 * phase.ColourAt(x, y) + 40 * x + 25 * y);
                              return dRGB16Pixel(v, v, v);
                          }),
                          false);
        doc.View().ownParams.format = uint16_t(int(kKindRGB16) | int(kFormatBayer) | (1 << 5));
        doc.View().ownParams.correctionFlags &= uint16_t(~MasterSet::kDarkOn);
        doc.View().ownParams.rawFlags = 0;
        if (c.dark) {
            doc.Masters().dark.image = GreyDocImage(16, 12, 300);
            doc.View().ownParams.correctionFlags |= MasterSet::kDarkOn;
        }
        if (c.section) {
            doc.Sections().Set(0, odd);
            doc.Sections().SetActive(0);
        }
        Arry got;
        ASSERT_TRUE(ScriptGetData(doc, got, kDataDebayer | (c.whole ? uint32_t(kDataWhole) : 0u), 0)) << c.name;
        if (c.whole)
            doc.Sections().ClearActive();
        const char* error = nullptr;
        ASSERT_EQ(DecodeBayerImage(doc, DebayerParams{2, 1, 0, false}, &error), &doc) << c.name;
        const Arry& expected = doc.LocalImage();
        ASSERT_EQ(got.GetDimSize(0), expected.GetDimSize(0)) << c.name;
        ASSERT_EQ(got.GetDimSize(1), expected.GetDimSize(1)) << c.name;
        int differing = 0;
        for (int x = 0; x < int(got.GetDimSize(0)); ++x)
            for (int y = 0; y < int(got.GetDimSize(1)); ++y)
                if (DocPixel(got, x, y).Bits() != DocPixel(expected, x, y).Bits() && differing++ == 0)
                    ADD_FAILURE() << c.name << ": first difference at " << x << "," << y << ": " << std::hex
                                  << DocPixel(got, x, y).Bits() << " against " << DocPixel(expected, x, y).Bits();
        EXPECT_EQ(differing, 0) << c.name;
    }
}

}  // namespace ORV_UNITY_ID
