/*
 * Fills one ImageDocument with an image, masters, a file list and sections, copies its state into
 * a second document and checks the result piece by piece. The test runs once with the flat's file
 * on disk and once without it, since that decides where the copied flat comes from. The target
 * starts with some state of its own, so the checks also cover what a copy must clear.
 */
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "image/PngWriter.h"
#include "stack/ImageList.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

#include <unistd.h>

#include <string>

namespace ORV_UNITY_ID {

namespace {

// One run of the copy test; the two expected values depend on whether the flat's file exists.
struct CopyCase {
    const char* name;
    bool flatFileExists;
    uint16_t copiedFlat;      // a pixel of the copy's flat
    uint32_t copiedFlatFlags; // storage bits of the copy's flat
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CopyCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// A flat kept in an existing file of its own is read from that file (800,
// not the 700 of the source's array); when the file is gone the array is
// copied and counts as held by the copy.
const CopyCase kCopies[] = {
    {"FlatFromItsFile", true, 800, MasterFrame::kFileBacked},
    {"FlatFileGone", false, 700, 0},
};

class CopyState : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyState, CopiesEmbeddedMastersAndTheWholeState)
{
    const CopyCase& c = GetParam();
    const std::string flatFile = TestTempPath("copy-flat.png");
    ::unlink(flatFile.c_str());
    // The unlink above matters for the other case: a file left by an earlier run would be read and
    // give 800 where 700 is expected.
    if (c.flatFileExists) {
        ASSERT_EQ(WritePngImage(flatFile.c_str(), GreyDocImage(4, 3, 800), true, false, false), nullptr);
    }
    ScriptedImageQuestions q;
    ImageDocument source(q);
    source.SetLocalImage(GreyDocImage(4, 3, 500), false);
    source.SetDescription("M42, 20 x 30 s");
    source.View().zoom = 512;
    source.Masters().dark.image = GreyDocImage(4, 3, 60);
    source.Masters().dark.weight = 7;
    source.Masters().dark.description = "Dark 30 s";
    source.Masters().flat.image = GreyDocImage(4, 3, 700);
    source.Masters().flat.flags = MasterFrame::kFileBacked;
    source.Masters().flat.path = flatFile;
    // The names are separated by a NUL and the literal's own terminator ends the second, hence the
    // count of 2.
    source.List().AddStrings("f1.fits\0f2.fits", 2);
    source.List().Master_Index = ~0;
    const SubFieldRange section[2] = {{1, 2, 1}, {0, 2, 1}};
    source.Sections().Set(1, section);
    source.Sections().SetActive(1);
    source.Sections().Regions() = GreyDocImage(4, 1, 3);

    ScriptedImageQuestions tq;
    RecordingObserver observer;
    ImageDocument target(tq, &observer);
    // This flag and the bias below are absent from the source; both must be gone after the copy,
    // which shows that the state is replaced and not merged.
    target.Source().processingFileNamed = true;
    target.Masters().bias.image = GreyDocImage(4, 3, 9);
    ASSERT_TRUE(target.CopyStateFrom(source));

    EXPECT_EQ(DocPixel(target.LocalImage(), 1, 1).Red(), 500);
    EXPECT_NE(target.LocalImage().Data(), source.LocalImage().Data()) << "a copy, not a shared buffer";
    EXPECT_EQ(target.GetImageArray(), &target.LocalImage());
    EXPECT_EQ(target.CurrentDescription(), "M42, 20 x 30 s");
    EXPECT_EQ(target.View().zoom, 512);
    ASSERT_TRUE(target.Masters().dark.HasImage());
    EXPECT_EQ(DocPixel(target.Masters().dark.image, 0, 0).Red(), 60);
    EXPECT_EQ(target.Masters().dark.weight, 7);
    EXPECT_EQ(target.Masters().dark.description, "Dark 30 s");
    ASSERT_TRUE(target.Masters().flat.HasImage());
    EXPECT_EQ(DocPixel(target.Masters().flat.image, 0, 0).Red(), c.copiedFlat);
    // The mask limits the check to the storage bit, so other flags may differ.
    EXPECT_EQ(target.Masters().flat.flags & MasterFrame::kFileBacked, c.copiedFlatFlags);
    EXPECT_FALSE(target.Masters().bias.HasImage()) << "the source has no bias";
    EXPECT_EQ(target.List().Count(), 2);
    ASSERT_NE(target.Sections().Get(1), nullptr);
    EXPECT_EQ(target.Sections().Get(1)[0].start, 1u);
    EXPECT_EQ(target.Sections().ActiveNumber(), 1);
    EXPECT_EQ(target.Sections().Regions().GetDimSize(0), 4u);
    EXPECT_FALSE(target.Source().processingFileNamed);
    // The whole copy counts as one modification, however many parts it sets.
    EXPECT_EQ(observer.modified, 1);
    EXPECT_TRUE(tq.errors.empty());
    EXPECT_EQ(DocPixel(source.Masters().flat.image, 0, 0).Red(), 700) << "the source is unchanged";
}

INSTANTIATE_TEST_SUITE_P(Masters, CopyState, ::testing::ValuesIn(kCopies), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
