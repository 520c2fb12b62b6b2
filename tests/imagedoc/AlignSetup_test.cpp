// The master's star detection on a document without a window: forced or
// not, with settings or the ones in force, on a given image or none, it
// finds what a star list finds in the same image.
#include "imagedoc/AlignSetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "DocTestSupport.h"
#include "align/StarField.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageDocumentObserver.h"
#include "stack/ImageList.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kSide = 256;

// A seeded star field of about 60 stars written as a FITS file of planes
// (each plane the same field, a colour file taking the grey one's values);
// its path.
std::string StarFile(const char* name, int planes)
{
    StarField field(kSide, kSide, 1000.0, 5.0, 77u);
    for (const FieldStar& s : StarCatalogue(4711, 60, kSide / 2 - 12, 1000.0, 5.0)) {
        FieldStar t = s;
        t.x += kSide / 2, t.y += kSide / 2;
        field.AddStar(t);
    }
    const StarPlane plane = field.Render();
    const std::string path = TestTempPath(name);
    EXPECT_EQ(WriteFitsPlanes(path.c_str(), kSide, kSide, planes, false, false, [&](int, void* samples) {
        std::memcpy(samples, plane.pixels, sizeof(uint16_t) * kSide * kSide);
    }, nullptr), nullptr);
    return path;
}

// The grey star field, read back as the reader gives it.
Arry StarImage()
{
    const std::string path = StarFile("align_setup_master.fits", 1);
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

namespace {

// Counts what the document asks of whoever shows it.
class ShownCounter : public ImageDocumentObserver {
public:
    void RedrawRequested(int) override { ++calls; }
    void TitleChanged() override { ++calls; }
    void FrameModified() override { ++calls; }
    int calls = 0;
};

struct MasterReadCase {
    const char* name;
    int planes;   // of the master's file
    bool samples; // the reader keeps a grey frame's samples
};

class AlignSetupMasterRead : public testing::TestWithParam<MasterReadCase> {};

std::vector<std::pair<double, double>> Positions(const StarList& stars)
{
    std::vector<std::pair<double, double>> out;
    for (int32_t k = 0; k < stars.Count(); ++k)
        out.push_back({stars.Star(k).x, stars.Star(k).y});
    return out;
}

} // namespace

// The list's master read as the alignment reads its frames: the document's
// image and display stay untouched, a grey master stays samples, and its
// stars are the ones the document's own load of the file gives.
TEST_P(AlignSetupMasterRead, FindsTheDocumentsStarsWithoutShowingTheMaster)
{
    const MasterReadCase& c = GetParam();
    const std::string path = StarFile((std::string("align_setup_read_") + c.name + ".fits").c_str(), c.planes);
    ImageList list;
    list.SetEntry(0, path);
    list.PutEntry(0, GetDefaultEntry());
    list.Master_Index = 0;

    ScriptedImageQuestions questions;
    ShownCounter shown;
    ImageDocument doc(questions, &shown);
    doc.LendList(&list);
    doc.Alignment().matchSettings.detection.threshold = 3.0;
    ImageFileIter frame;
    ASSERT_TRUE(OpenListMaster(doc, frame)) << frame.ErrorText();
    EXPECT_EQ(frame.GreySamples() != nullptr, c.samples);
    const int32_t n = DetectMasterStarsInFrame(doc, &doc.Alignment().matchSettings.detection, frame, 2);
    EXPECT_EQ(frame.GreySamples() != nullptr, c.samples);
    EXPECT_EQ(shown.calls, 0);
    EXPECT_TRUE(doc.LocalImage().IsEmpty());
    EXPECT_EQ(doc.Source().fileReads, 0);

    ScriptedImageQuestions shownQuestions;
    ImageDocument shownDoc(shownQuestions);
    shownDoc.Alignment().matchSettings.detection.threshold = 3.0;
    ASSERT_TRUE(shownDoc.LoadImageFile(path.c_str(), 0));
    const int32_t expected = DetectMasterStars(shownDoc, &shownDoc.Alignment().matchSettings.detection, nullptr,
                                               true, 2);
    ASSERT_GT(expected, 20);
    EXPECT_EQ(n, expected);
    EXPECT_EQ(Positions(doc.Alignment().masterStars), Positions(shownDoc.Alignment().masterStars));
}

INSTANTIATE_TEST_SUITE_P(Masters, AlignSetupMasterRead,
                         testing::Values(MasterReadCase{"Grey", 1, true}, MasterReadCase{"Colour", 3, false}),
                         [](const testing::TestParamInfo<MasterReadCase>& info) { return info.param.name; });

// Without a master, or with a master file that cannot be read, there is
// nothing to detect in, and no stars.
TEST(AlignSetupMasterReadFailure, NoMasterOrUnreadableFileGivesNoStars)
{
    for (const bool withMaster : {false, true}) {
        SCOPED_TRACE(withMaster);
        ImageList list;
        list.SetEntry(0, TestTempPath("align_setup_missing_master.fits"));
        list.PutEntry(0, GetDefaultEntry());
        list.Master_Index = withMaster ? 0 : -1;
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        doc.LendList(&list);
        ImageFileIter frame;
        EXPECT_FALSE(OpenListMaster(doc, frame));
        EXPECT_EQ(questions.errors.size(), withMaster ? 1u : 0u);
        EXPECT_EQ(DetectMasterStarsInFrame(doc, nullptr, frame, 2), 0);
        EXPECT_FALSE(doc.Alignment().masterStars.HasStars());
    }
}

}  // namespace ORV_UNITY_ID
