// The crop commands on a document: the margins taken into the bad-pixel map
// and a FITS frame read again at its new size, the format bits a change
// toggles, the start values from a section, and the adaptation (a flat cut
// to the old margins widened, sections shifted and cut, list sizes).
#include "imagedoc/CropEdit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DocTestSupport.h"
#include "base/ArryDim.h"
#include "calib/MasterFrame.h"
#include "image/BadPixelMap.h"
#include "image/FitsWriter.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"
#include "tests/calib/MasterImages.h"

namespace ORV_UNITY_ID {

namespace {

// A grey 100 x 80 FITS frame with a ramp.
std::string WriteFrame(const std::string& name)
{
    const std::string path = TestTempPath(name);
    const char* error = WriteFitsPlanes(path.c_str(), 100, 80, 1, false, false, [](int, void* samples) {
        auto* out = static_cast<uint16_t*>(samples);
        for (int i = 0; i < 100 * 80; ++i)
            out[i] = static_cast<uint16_t>(1000 + i % 997);
    }, nullptr);
    EXPECT_EQ(error, nullptr);
    return path;
}

struct CropDoc : testing::Test {
    ScriptedImageQuestions questions;
    ImageDocument doc{questions};
};

}  // namespace

TEST_F(CropDoc, MarginsGoIntoTheMapAndTheFrameIsReadAgainSmaller)
{
    ASSERT_TRUE(doc.LoadImageFile(WriteFrame("crop100x80.fits").c_str(), 0));
    EXPECT_TRUE(CurrentCrop(doc).IsZero());
    const CropMargins m{2, 3, 4, 5};
    ASSERT_TRUE(ApplyCropMargins(doc, m));
    const Arry* image = doc.GetImageArray();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetDimSize(0), 95u);
    EXPECT_EQ(image->GetDimSize(1), 71u);
    const CropMargins now = CurrentCrop(doc);
    EXPECT_EQ(now.left, 2);
    EXPECT_EQ(now.right, 3);
    EXPECT_EQ(now.top, 4);
    EXPECT_EQ(now.bottom, 5);
    // The map's record is a modified one now; the same margins change nothing.
    EXPECT_FALSE(doc.Masters().badPixels.flags & MasterFrame::kFileBacked);
    EXPECT_TRUE(doc.Masters().badPixels.flags & MasterFrame::kRawMark);
    EXPECT_FALSE(ApplyCropMargins(doc, m));
    // An odd top + bottom total toggles the height parity.
    EXPECT_TRUE(doc.View().ownParams.format & kFormatOddHeight);
}

TEST_F(CropDoc, StartValuesComeFromTheActiveSection)
{
    doc.SetLocalImage(GreyImage(100, 80, 500), false);
    const SubFieldRange s[2] = {{10, 50, 1}, {5, 40, 1}};
    doc.Sections().Set(0, s);
    doc.Sections().SetActive(0);
    const CropMargins m = CropDialogStart(doc, true);
    EXPECT_EQ(m.left, 10);
    EXPECT_EQ(m.right, 40);
    EXPECT_EQ(m.top, 35);
    EXPECT_EQ(m.bottom, 5);
    EXPECT_TRUE(CropDialogStart(doc, false).IsZero());
    // No list master: no limits, so every crop is refused without the minimum size.
    const CropLimits limits = CropDialogLimits(doc);
    EXPECT_EQ(limits.width, 0u);
    EXPECT_STREQ(CheckCropSize(CropMargins{}, limits, false), "Die resultierende Bildbreite ist kleiner als ein Pixel!");
}

TEST_F(CropDoc, AdaptationWidensACutFlatAndMovesAndCutsTheSections)
{
    ASSERT_TRUE(doc.LoadImageFile(WriteFrame("crop_adapt.fits").c_str(), 0));
    ASSERT_TRUE(ApplyCropMargins(doc, CropMargins{4, 0, 0, 0}));
    ASSERT_EQ(doc.GetImageArray()->GetDimSize(0), 96u);
    // A flat cut to the margins of 4 at the left, with its colour mark.
    Arry flat = GreyImage(100, 80, 3000);
    SubFieldRange cut[2] = {{4, 96, 1}, {0, 80, 1}};
    flat.SetDimRanges(cut);
    doc.Masters().flat.image = std::move(flat);
    doc.Masters().flat.flags |= MasterFrame::kRawMark;
    const SubFieldRange inside[2] = {{1, 20, 1}, {3, 10, 1}};
    const SubFieldRange edge[2] = {{94, 2, 1}, {3, 10, 1}};
    doc.Sections().Set(0, inside);
    doc.Sections().Set(1, edge);

    // Removing the crop: the picture grows by 4 at the left.
    const CropChange grow = CropChange::Between(CurrentCrop(doc), CropMargins{});
    CropAdaptOffer offer = PrepareCropAdaptation(doc, grow);
    EXPECT_EQ(doc.Masters().flat.image.GetDimSize(0), 100u);
    EXPECT_FALSE(doc.Masters().flat.flags & MasterFrame::kRawMark);
    EXPECT_TRUE(offer.shiftSections);
    EXPECT_FALSE(offer.clipSections);
    FinishCropAdaptation(doc, grow, offer, CropAdaptChoices{});
    EXPECT_EQ(doc.Sections().Get(0)[0].start, 5u);
    EXPECT_EQ(doc.Sections().Get(1)[0].start, 98u);

    // Cropping 6 at the left and the top: sections move back by 6, cut at
    // 0, and one that starts at or past the new top edge is reset.
    ASSERT_TRUE(ApplyCropMargins(doc, CropMargins{}));
    const CropChange shrink = CropChange::Between(CropMargins{}, CropMargins{6, 0, 6, 0});
    offer = PrepareCropAdaptation(doc, shrink);
    EXPECT_TRUE(offer.clipSections);
    const SubFieldRange far[2] = {{10, 4, 1}, {75, 3, 1}};
    doc.Sections().Set(1, far);
    FinishCropAdaptation(doc, shrink, offer, CropAdaptChoices{});
    EXPECT_EQ(doc.Sections().Get(0)[0].start, 0u);
    EXPECT_EQ(doc.Sections().Get(0)[0].count, 20u);
    EXPECT_EQ(doc.Sections().Get(1), nullptr);
}

TEST_F(CropDoc, ListSizesFollowTheChange)
{
    ImageList list;
    for (int p = 0; p < 2; ++p) {
        list.SetEntry(p, "frame.fits");
        ImageListEntry e = list.GetEntry(p);
        e.Width = 1000;
        e.Height = 800;
        if (p == 1) {
            e.Angle = float(3.14159265358979 / 2);
            e.Scaling = 1.0f;
        }
        list.PutEntry(p, e);
    }
    list.SetMaster(0);
    doc.LendList(&list);
    // 2 more at the right: the picture shrinks by 2 and only the alignment
    // choice applies besides clipping.
    const CropChange c = CropChange::Between(CropMargins{}, CropMargins{0, 2, 0, 0});
    const CropAdaptOffer offer = PrepareCropAdaptation(doc, c);
    EXPECT_TRUE(offer.adaptAlignments);
    FinishCropAdaptation(doc, c, offer, CropAdaptChoices{});
    EXPECT_EQ(list.GetEntry(0).Width, 998);
    EXPECT_EQ(list.GetEntry(1).Height, 800);
    EXPECT_FLOAT_EQ(list.GetEntry(1).X, -256.0f);
    EXPECT_FLOAT_EQ(list.GetEntry(1).Y, 256.0f);
    EXPECT_FLOAT_EQ(list.GetEntry(0).X, 0.0f);
}

}  // namespace ORV_UNITY_ID
