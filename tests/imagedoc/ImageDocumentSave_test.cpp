// Saving the document's images: the computed image written in every 16-bit
// format reads back as computed, raw data cut to the active section writes
// only the section, and the image request for a master writes nothing
// without one, keeps the recorded name when the write fails and records the
// written file otherwise.
#include "DocTestSupport.h"
#include "image/ImageFileType.h"
#include "imagedoc/ImageDocument.h"
#include "imagedoc/ImageSave.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace ORV_UNITY_ID {

namespace {

// Each channel follows its own formula, so swapped channels, swapped axes or flipped rows would
// show up in a comparison. Blue starts at 60000, which also exposes a reader or writer that treats
// samples as signed. At the sizes used no value leaves the 16-bit range.
Arry Gradient(int w, int h)
{
    return DocImage(w, h, [](int x, int y) {
        return dRGB16Pixel(static_cast<uint16_t>(1000 * x + 7 * y), static_cast<uint16_t>(30000 + 11 * x * y),
                           static_cast<uint16_t>(60000 - 900 * y));
    });
}

// Sizes are compared first so that the loop cannot read outside b. A failed ASSERT ends only this
// helper; the calling test carries on.
void ExpectSameRgb(const Arry& a, const Arry& b)
{
    ASSERT_EQ(a.GetDimSize(0), b.GetDimSize(0));
    ASSERT_EQ(a.GetDimSize(1), b.GetDimSize(1));
    for (int y = 0; y < static_cast<int>(a.GetDimSize(1)); ++y)
        for (int x = 0; x < static_cast<int>(a.GetDimSize(0)); ++x) {
            const dRGB16Pixel p = DocPixel(a, x, y), q = DocPixel(b, x, y);
            ASSERT_EQ(p.Red(), q.Red()) << x << "," << y;
            ASSERT_EQ(p.Green(), q.Green()) << x << "," << y;
            ASSERT_EQ(p.Blue(), q.Blue()) << x << "," << y;
        }
}

// Loads through a fresh document, so nothing remembered by the one that wrote the file can hide an
// error. The function returns a value, which rules out ASSERT; after a failed load the checks go
// on and the comparison has to catch the result.
Arry ReadBack(const std::string& path)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    EXPECT_TRUE(doc.LoadImageFile(path.c_str(), 0)) << path;
    Arry copy;
    EXPECT_TRUE(doc.CopyCurrentImage(copy, true, false));
    return copy;
}

struct FormatCase {
    const char* label;
    int code;
    const char* ext;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

class ComputedSave : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ComputedSave, ReadsBackAsComputed)
{
    const FormatCase& c = GetParam();
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.SetLocalImage(Gradient(12, 7), false);
    Arry computed;
    ASSERT_TRUE(doc.ComputeImage(&computed, 0));
    const std::string path = TestTempPath(std::string("computed.") + c.ext);
    // With a null image the document's computed image is written. The return value tells what was
    // stored: 2 for a file with the full 16 bits, 1 for an 8-bit file, 0 when nothing was written.
    EXPECT_EQ(SaveImageAs(doc, c.code, path, nullptr, nullptr, "Summe"), 2);
    EXPECT_TRUE(q.errors.empty());
    ExpectSameRgb(ReadBack(path), computed);
}

INSTANTIATE_TEST_SUITE_P(SixteenBit, ComputedSave,
                         ::testing::Values(FormatCase{"Fits", ImageFileType::Fits, "fits"},
                                           FormatCase{"Tiff16", ImageFileType::Tiff16, "tif"},
                                           FormatCase{"Png16", ImageFileType::Png16, "png"},
                                           FormatCase{"Xdf", ImageFileType::Xdf, "xdf"}),
                         NamedCaseName());

TEST(ImageSave, NothingToSaveIsReported)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    const std::string path = TestTempPath("nichts.fits");
    EXPECT_EQ(SaveImageAs(doc, ImageFileType::Fits, path, nullptr, nullptr, ""), 0);
    ASSERT_EQ(q.errors.size(), 1u);
    EXPECT_EQ(q.errors[0], "Keine geeigneten Bilddaten vorhanden!");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ImageSave, DepthHintGivesTheEightBitTwin)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    const Arry image = Gradient(5, 4);
    ImageSaveOptions o;
    // A depth of 1 turns the requested 16-bit type into its 8-bit counterpart, seen in the return
    // value 1. The document is empty here, so the image comes from the argument alone.
    o.depth = 1;
    EXPECT_EQ(SaveImageAs(doc, ImageFileType::Png16, TestTempPath("twin.png"), &image, &o, ""), 1);
    EXPECT_EQ(SaveImageAs(doc, ImageFileType::Tiff16, TestTempPath("twin.tif"), &image, &o, ""), 1);
}

TEST(ImageRequest, RawSectionWritesOnlyTheSection)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.SetLocalImage(Gradient(10, 8), false);
    // Columns 2 to 5 and rows 1 to 3, so the cut file must hold 4 x 3 pixels.
    SubFieldRange s[2] = {{2, 4, 1}, {1, 3, 1}};
    doc.Sections().Set(2, s);
    doc.Sections().SetActive(2);
    Arry expected;
    ASSERT_TRUE(doc.Sections().CutToSection(expected, doc.LocalImage()));
    const std::string cut = TestTempPath("raw-cut.fits");
    // In the second option, 0x40 asks for the raw data and 0x80 limits it to the active section.
    // The request further down leaves out 0x80 and must write the whole image although the section
    // is still active.
    const int cutOptions[3] = {0, 0x40 | 0x80, 0};
    EXPECT_EQ(doc.SaveImageRequest(cut, cutOptions), 2);
    ExpectSameRgb(ReadBack(cut), expected);

    const std::string whole = TestTempPath("raw-whole.fits");
    const int wholeOptions[3] = {0, 0x40, 0};
    EXPECT_EQ(doc.SaveImageRequest(whole, wholeOptions), 2);
    ExpectSameRgb(ReadBack(whole), doc.LocalImage());
}

TEST(ImageRequest, TypeFromTheOptionsOverridesTheExtension)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.SetLocalImage(Gradient(6, 6), false);
    const std::string path = TestTempPath("typed.bild");
    // The file type is carried from bit 8 up in the second option. The extension of this name says
    // nothing usable, so the same request without a type must fail with the unknown type message.
    const int options[3] = {0, 0x40 | (ImageFileType::Fits << 8), 0};
    EXPECT_EQ(doc.SaveImageRequest(path, options), 2);
    ExpectSameRgb(ReadBack(path), doc.LocalImage());
    const int noType[3] = {0, 0x40, 0};
    EXPECT_EQ(doc.SaveImageRequest(TestTempPath("untyped.bild"), noType), 0);
    ASSERT_FALSE(q.errors.empty());
    EXPECT_EQ(q.errors.back().find(kUnknownFileTypeText) == std::string::npos, false);
}

TEST(ImageRequest, MasterWithoutImageWritesNothing)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    const std::string path = TestTempPath("noflat.fits");
    // The third option picks a master instead of the image: 1 is the dark, and 2 and 3 are others
    // that hold no image here. Both requests must return 0, and the first is checked to leave no
    // file behind.
    const int options[3] = {0, 0, 2};
    EXPECT_EQ(doc.SaveImageRequest(path, options), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    const int none[3] = {0, 0, 3};
    EXPECT_EQ(doc.SaveImageRequest(path, none), 0);
}

TEST(ImageRequest, MasterRecordsTheWrittenFileOnlyWhenWritten)
{
    ScriptedImageQuestions q;
    ImageDocument doc(q);
    doc.Masters().dark.image = GreyDocImage(6, 4, 500);
    doc.Masters().dark.path = "/vorher/dunkel.fit";
    const int dark[3] = {0, 0, 1};
    const std::string xdf = TestTempPath("dunkel.xdf");
    // The injected write fault makes the save fail. The recorded path must then still name the
    // earlier file, since the new one does not hold the master.
    EXPECT_EQ(WithWriteFault(1, [&] { return doc.SaveImageRequest(xdf, dark); }), 0);
    EXPECT_EQ(doc.Masters().dark.path, "/vorher/dunkel.fit");
    EXPECT_EQ(doc.SaveImageRequest(xdf, dark), 2);
    EXPECT_EQ(doc.Masters().dark.path, xdf);
    const std::string jpeg = TestTempPath("dunkel.jpg");
    // The mark is set by hand so that its removal can be seen after the 8-bit save.
    doc.Masters().dark.flags |= MasterFrame::kFileBacked;
    doc.Masters().dark.path = jpeg;
    // Without a name the recorded file is written again; the 8-bit file no
    // longer equals the master.
    EXPECT_EQ(doc.SaveImageRequest("", dark), 1);
    EXPECT_EQ(doc.Masters().dark.flags & MasterFrame::kFileBacked, 0u);
    EXPECT_EQ(doc.Masters().dark.path, jpeg);
}

} // namespace

}  // namespace ORV_UNITY_ID
