// A section that scaling leaves without a column or row is dropped, so the
// image is no longer cut to it and cutting never throws past the command;
// a section that keeps its size stays.
#include "DocTestSupport.h"
#include "base/Arry.h"
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

namespace ORV_UNITY_ID {

namespace {

struct ScaleCase {
    uint32_t x0, w, y0, h;
    double factor;
    bool kept;
    uint32_t wantW, wantH;
};

TEST(SectionScaledToNothing, IsDroppedAndNothingIsCut)
{
    const ScaleCase cases[] = {
        {2, 1, 3, 1, 0.4, false, 0, 0},
        {2, 6, 3, 1, 0.4, false, 0, 0},
        {2, 5, 3, 5, 0.4, true, 2, 2},
        {2, 1, 3, 1, 2.0, true, 2, 2},
    };
    for (const ScaleCase& c : cases) {
        ScriptedImageQuestions q;
        ImageDocument doc(q);
        doc.SetLocalImage(GreyDocImage(20, 16, 700), false);
        SubFieldRange s[2];
        s[0].start = c.x0;
        s[0].count = c.w;
        s[1].start = c.y0;
        s[1].count = c.h;
        doc.Sections().Set(0, s);
        doc.Sections().SetActive(0);
        ASSERT_NE(doc.Sections().GetActiveSubField(), nullptr);
        doc.Sections().ScaleSections(c.factor);
        EXPECT_EQ(doc.Sections().GetActiveSubField() != nullptr, c.kept) << c.w << "x" << c.h << " * " << c.factor;
        Arry image = GreyDocImage(20, 16, 300);
        bool cut = false;
        EXPECT_NO_THROW(cut = doc.Sections().CutToActiveSection(image));
        EXPECT_EQ(cut, c.kept);
        if (c.kept) {
            EXPECT_EQ(image.GetDimSize(0), c.wantW);
            EXPECT_EQ(image.GetDimSize(1), c.wantH);
        }
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
