/*
 * Runs one star-field match from start to finish on frames held in memory. StarHost serves each
 * list position from a vector of arrays, and Field renders one star catalogue at a chosen shift,
 * so the offset to be found is known beforehand. The document needs its list, the master image on
 * display and the master's detected stars before the alignment starts. The shifted frame is
 * matched first, and taking it over leads on to the blank one.
 */
#include "imagedoc/ManualAlignment.h"

#include <gtest/gtest.h>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "calib/MasterImages.h"
#include "image/ImageDataFormat.h"
#include "imagedoc/ImageDocument.h"
#include "stack/ImageList.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kSize = 400;

class StarHost : public ManualAlignHost {
public:
    std::vector<Arry> frames;
    int setups = 0;
    bool LoadFrame(int32_t p, Arry& image, std::string&) override
    {
        // The position is used directly as an index, so frames must hold one array for each list
        // position.
        image.Assign(frames[static_cast<size_t>(p)], 0);
        return true;
    }
    bool AutoMatchSetup(bool force, int mode) override
    {
        ++setups;
        // Succeeds only for an unforced request in mode 1; setups counts the call either way.
        return !force && mode == 1;
    }
    void Beep() override {}
    void StartTimer() override {}
    void ShowListFrame(int32_t, uint32_t) override {}
    void EndListFrame() override {}
};

// The noise-free field of the catalogue shifted by (dx, dy), as colour pixels.
Arry Field(const std::vector<FieldStar>& catalogue, double dx, double dy)
{
    StarField field(kSize, kSize, 1000.0, 5.0, 3);
    // Each star is taken by value, so the catalogue stays unchanged for the next frame. Its
    // coordinates count from the image centre: a star at x = 10 with dx = 4.3 lands at 10 + 200 +
    // 4.3 = 214.3.
    for (FieldStar s : catalogue) {
        s.x += kSize / 2 + dx;
        s.y += kSize / 2 + dy;
        field.AddStar(s);
    }
    const StarPlane plane = field.RenderExact();
    return MasterImage(kSize, kSize, [&](int x, int y) {
        const uint16_t v = plane.pixels[static_cast<size_t>(y) * kSize + x];
        return dRGB16Pixel(v, v, v);
    });
}

} // namespace

// A star-field match stores the frame's shift, fills the master entry's star
// properties and becomes the current position ("&u" returns to the one
// before); a frame without stars gives the matcher's box and changes nothing.
TEST(ManualStarMatch, ShiftedFieldIsMatchedAndBlankFrameRefused)
{
    const std::vector<FieldStar> catalogue = StarCatalogue(17, 120, kSize / 2 - 20, 1000.0, 5.0);
    StarHost host;
    host.frames.push_back(Field(catalogue, 0, 0));
    host.frames.push_back(Field(catalogue, 4.3, -2.6));
    host.frames.push_back(MasterImage(kSize, kSize, [](int, int) { return dRGB16Pixel(1000, 1000, 1000); }));

    ImageList list;
    for (int32_t p = 0; p < 3; ++p) {
        list.SetEntry(p, "star" + std::to_string(p) + ".fits");
        ImageListEntry e = GetDefaultEntry();
        e.Number = p;
        list.PutEntry(p, e);
    }
    list.Master_Index = 0;
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.LendList(&list);
    doc.View().ownParams.format = kKindRGB16;
    doc.Source().listImage.Assign(host.frames[0], 0);
    doc.Source().listImageShown = true;
    doc.Source().shownListPos = 0;
    doc.Alignment().matchSettings.detection.threshold = 3.0;
    // Master and frames are searched with the same settings; the threshold must therefore be set
    // before this copy is taken.
    doc.Alignment().masterStars.settings = doc.Alignment().matchSettings.detection;
    ASSERT_GE(doc.Alignment().masterStars.DetectInImage(host.frames[0], kKindRGB16, nullptr, false), 100);

    ManualAlignment ma(doc, questions, host);
    ma.settings.levels[0] = ma.settings.levels[1] = ma.settings.levels[2] = 1;
    ma.settings.options = 0;
    const SubFieldRange s1[2] = {{100, 200, 1}, {100, 200, 1}};
    doc.Sections().Set(0, s1);
    ASSERT_TRUE(ma.Start());
    // Position 0 is the master itself, so the first frame offered is 1.
    ASSERT_EQ(ma.ShownEntry(), 1);

    ma.StarFieldMatch();
    EXPECT_TRUE(questions.errors.empty()) << (questions.errors.empty() ? "" : questions.errors[0]);
    const ImageListEntry e = list.GetEntry(1);
    // X and Y count in 1/256 pixel: a shift of 4.3 pixels is stored as about 1100.8, and the
    // tolerance of 0.01 pixel is 2.56 units.
    EXPECT_NEAR(e.X / 256.0, 4.3, 0.01);
    EXPECT_NEAR(e.Y / 256.0, -2.6, 0.01);
    EXPECT_TRUE(e.Select & ImageListEntry::kMatched);
    EXPECT_GT(list.GetEntry(0).N, 100);
    EXPECT_GT(list.GetEntry(0).FWHM, 0.0);
    EXPECT_TRUE(ma.Moved());
    ImageListEntry shown = e;
    ma.Comparison().StoreEntry(shown);
    // A step of 1/8 pixel is 32 units, so rounding to the nearest step is off by at most 16.
    EXPECT_NEAR(shown.X, e.X, 16.0); // at the resolution of 1/8 pixel
    ma.Comparison().SwapPositions(false);
    ma.Comparison().StoreEntry(shown);
    EXPECT_EQ(shown.X, 0.0f);

    ASSERT_TRUE(ma.TakeOver(false));
    ASSERT_EQ(ma.ShownEntry(), 2);
    // Taken before the refused match, so that the entry can be compared with its own earlier
    // state.
    const ImageListEntry blankBefore = list.GetEntry(2);
    ma.StarFieldMatch();
    ASSERT_EQ(questions.errors.size(), 1u);
    EXPECT_EQ(questions.captions.back(), "Achtung:");
    EXPECT_EQ(list.GetEntry(2).X, blankBefore.X);
    EXPECT_EQ(list.GetEntry(2).Select, blankBefore.Select);
}

}  // namespace ORV_UNITY_ID
