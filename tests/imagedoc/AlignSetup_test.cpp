// The master's star detection on a document without a window: forced or
// not, with settings or the ones in force, on a given image or none, it
// finds what a star list finds in the same image.
#include "imagedoc/AlignSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSide = 256;

// A seeded star field of about 60 stars, read back as the reader gives it.
Arry StarImage()
{
    StarField field(kSide, kSide, 1000.0, 5.0, 77u);
    for (const FieldStar& s : StarCatalogue(4711, 60, kSide / 2 - 12, 1000.0, 5.0)) {
        FieldStar t = s;
        t.x += kSide / 2, t.y += kSide / 2;
        field.AddStar(t);
    }
    const StarPlane plane = field.Render();
    const std::string path = TestTempPath("align_setup_master.fits");
    EXPECT_EQ(WriteFitsPlanes(path.c_str(), kSide, kSide, 1, false, false, [&](int, void* samples) {
        std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kSide * kSide);
    }, nullptr), nullptr);
    ImageFileIter iter;
    Arry image;
    if (!iter.Open(path.c_str(), 0, true, FileKindUnknown) || !iter.ReadInto(image))
        ADD_FAILURE() << iter.ErrorText();
    return image;
}

struct DetectCase {
    const char* name;
    bool force;
    bool starsBefore;   // a detection ran before
    bool withSettings;  // the call brings its own settings (a higher threshold)
    bool withImage;
};

class AlignSetupDetect : public testing::TestWithParam<DetectCase> {};

} // namespace

TEST_P(AlignSetupDetect, FindsWhatTheStarListFinds)
{
    const DetectCase& c = GetParam();
    static const Arry image = StarImage();
    ASSERT_FALSE(image.IsEmpty());
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.Alignment().matchSettings.detection.threshold = 3.0;
    StarDetectSettings strict = doc.Alignment().matchSettings.detection;
    strict.threshold = 30.0;

    // What the star list finds directly, with the settings that apply.
    StarList expected;
    expected.settings = c.withSettings ? strict : doc.Alignment().matchSettings.detection;
    const int32_t direct = expected.DetectInImage(image, 0, nullptr, false);
    StarList first;
    first.settings = doc.Alignment().matchSettings.detection;
    const int32_t before = first.DetectInImage(image, 0, nullptr, false);
    ASSERT_GT(before, 20);

    doc.Alignment().masterStars.settings = doc.Alignment().matchSettings.detection;
    if (c.starsBefore) {
        ASSERT_EQ(DetectMasterStars(doc, nullptr, &image, true, 1), before);
    }
    const int32_t n = DetectMasterStars(doc, c.withSettings ? &strict : nullptr, c.withImage ? &image : nullptr,
                                        c.force, 1);
    if (c.starsBefore && !c.force) {
        // Known stars stay as they are.
        EXPECT_EQ(n, before);
    } else if (!c.withImage) {
        // Neither an image given nor one in the document: no stars.
        EXPECT_EQ(n, 0);
        EXPECT_FALSE(doc.Alignment().masterStars.HasStars());
    } else {
        EXPECT_EQ(n, direct);
    }
    EXPECT_EQ(doc.Alignment().masterStars.Count(), n);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignSetupDetect,
                         testing::Values(DetectCase{"Fresh", false, false, false, true},
                                         DetectCase{"ForcedAgain", true, true, false, true},
                                         DetectCase{"KnownStarsStay", false, true, true, true},
                                         DetectCase{"OwnSettings", true, true, true, true},
                                         DetectCase{"NoImage", true, false, false, false}),
                         [](const testing::TestParamInfo<DetectCase>& info) { return info.param.name; });

}  // namespace ORV_UNITY_ID
