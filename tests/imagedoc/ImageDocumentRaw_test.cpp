#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "calib/CorrIterCopy.h"
#include "image/ImageFileInfo.h"
#include "image/ImageFileIter.h"
#include "imagedoc/MasterCreation.h"
#include "imagedoc/StackJob.h"
#include "stack/StackOptions.h"
#include "support/CaseNames.h"
#include "support/ListEntries.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

#include <tiffio.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 24;
constexpr int kH = 22;

// A DNG mosaic (RGGB) of one sample value with the given black and white.
std::string WriteFlatDng(const char* name, uint16_t value, float black, uint32_t white)
{
    const std::string path = TestTempPath(std::string(name) + ".dng");
    ::unlink(path.c_str());
    TIFF* t = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(t, nullptr);
    if (!t)
        return path;
    const uint8_t version[4] = {1, 4, 0, 0};
    const uint16_t dims[2] = {2, 2};
    const uint8_t cfa[4] = {0, 1, 1, 2};
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, 32803);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kH);
    TIFFSetField(t, TIFFTAG_MAKE, "Orvanex");
    TIFFSetField(t, TIFFTAG_MODEL, "Testcam");
    TIFFSetField(t, TIFFTAG_DNGVERSION, version);
    TIFFSetField(t, TIFFTAG_UNIQUECAMERAMODEL, "Orvanex Testcam");
    TIFFSetField(t, TIFFTAG_CFAREPEATPATTERNDIM, dims);
    TIFFSetField(t, TIFFTAG_CFAPATTERN, 4, cfa);
    TIFFSetField(t, TIFFTAG_BLACKLEVEL, 1, &black);
    TIFFSetField(t, TIFFTAG_WHITELEVEL, 1, &white);
    std::vector<uint16_t> row(kW, value);
    for (int y = 0; y < kH; ++y)
        TIFFWriteScanline(t, row.data(), y, 0);
    TIFFClose(t);
    return path;
}

// Pixel (12, 11) of the list's two frames stacked with the document's
// calibration; the master is the window's image, the other frame is read
// from its file. 0 when the stack fails.
uint16_t StackedPixel(ImageDocument& doc, ImageList& list)
{
    StackJob job(list, doc.View().ownParams);
    PlainPassEnds ends;
    job.passEnds = &ends;
    job.BuildFrameList();
    job.SetReference(job.list->GetEntry(0), false);
    doc.SetupCorrIter(job.calibration, -1);
    job.accumulator.SetSizeUnit(kW, kH);
    job.PrepareMaster(*doc.GetImageArray());
    job.Prepare();
    if (RunJobLoop(job) != StepFinished || job.accumulator.frameCount != 2u)
        return 0;
    Arry result;
    job.accumulator.GetResult(0, 1.0, result);
    return DocPixel(result, 12, 11).Red();
}

struct RawCase {
    const char* name;
    uint16_t decodeChoice;
    bool rawData; // undecoded mosaic values are shown
};

void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }

const RawCase kRawCases[] = {
    {"MosaicKept", 0, true},
    {"Interpolated", 2, false},
};

class DocumentCameraRaw : public ::testing::TestWithParam<RawCase> {};

TEST_P(DocumentCameraRaw, StateQueries)
{
    const RawCase& c = GetParam();
    const std::string path = WriteFlatDng(c.name, 8000, 512, 16383);
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.View().ownParams.rawFlags = 0;
    doc.View().ownParams.decodeChoice = c.decodeChoice;
    ASSERT_TRUE(doc.LoadImageFile(path.c_str(), 0)) << (questions.errors.empty() ? "" : questions.errors[0]);
    EXPECT_TRUE(doc.HasFileImage());
    EXPECT_TRUE(doc.IsCameraRawImage());
    EXPECT_TRUE(doc.IsRawSourceImage());
    EXPECT_TRUE(doc.IsDeepFileImage());
    EXPECT_EQ(doc.IsRawDataImage(), c.rawData);
    EXPECT_EQ(doc.FileImage().rawWidth, static_cast<uint32_t>(kW));
}

INSTANTIATE_TEST_SUITE_P(Decoding, DocumentCameraRaw, ::testing::ValuesIn(kRawCases), PrintedCaseName());

class DocumentRawDark : public ::testing::Test {
protected:
    DocumentRawDark() : doc(questions)
    {
        doc.View().ownParams.decodeChoice = 2;
        doc.View().ownParams.darkWeight = 1.0;
        doc.Masters().dark.image = GreyDocImage(kW, kH, 1000);
        doc.Masters().dark.flags = MasterFrame::kRawMark | MasterFrame::kConfirmed;
    }

    ScriptedImageQuestions questions;
    ImageDocument doc;
};

// A flat field of 8000 less the document's dark of 1000 reads as a flat
// field of 7000 without black and with the same range.
TEST_F(DocumentRawDark, DarkMasterIsSubtractedFromTheRawSamples)
{
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    ASSERT_TRUE(doc.LoadImageFile(WriteFlatDng("doc-dark", 8000, 512, 16383).c_str(), 0));
    EXPECT_EQ(doc.FileImage().formatCode, static_cast<uint32_t>(kFormatCameraRawDark));
    EXPECT_TRUE(doc.IsCameraRawImage());
    const uint16_t withDark = DocPixel(*doc.GetImageArray(), 12, 11).Red();

    ScriptedImageQuestions plainQuestions;
    ImageDocument plain(plainQuestions);
    plain.View().ownParams.decodeChoice = 2;
    plain.View().ownParams.rawFlags = 0;
    ASSERT_TRUE(plain.LoadImageFile(WriteFlatDng("doc-nodark", 7000, 0, 16383 - 512).c_str(), 0));
    EXPECT_EQ(withDark, DocPixel(*plain.GetImageArray(), 12, 11).Red());
    EXPECT_GT(withDark, 0);
}

TEST_F(DocumentRawDark, SwitchedOffDarkIsNotHandedOver)
{
    doc.View().ownParams.correctionFlags = 0;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    ASSERT_TRUE(doc.LoadImageFile(WriteFlatDng("doc-dark-off", 8000, 512, 16383).c_str(), 0));
    EXPECT_EQ(doc.FileImage().formatCode, static_cast<uint32_t>(kFormatCameraRaw));
}

TEST_F(DocumentRawDark, JobCopyCarriesTheRawDarkForItsFiles)
{
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    ASSERT_TRUE(doc.LoadImageFile(WriteFlatDng("doc-job", 8000, 512, 16383).c_str(), 0));
    CorrIterCopy copy;
    doc.SetupCorrIter(copy, 0);
    // Subtracted from the raw data, not by the dark cursor.
    EXPECT_FALSE(copy.hasDark);
    EXPECT_EQ(copy.mode, 0);
    ASSERT_FALSE(copy.darkCopy.image.IsEmpty());
    EXPECT_EQ(DocPixel(copy.darkCopy.image, 5, 5).Red(), 1000);
    doc.Masters().RemoveMaster(MasterKind::Dark);
    ImageFileIter file;
    copy.SetRawCorrection(file);
    EXPECT_EQ(file.rawDark, &copy.darkCopy);
}

// A stack of raw frames with the document's raw dark: each frame has the
// dark subtracted while it is read, as the document's own image has.
TEST_F(DocumentRawDark, StackedRawFramesHaveTheRawDarkSubtracted)
{
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    ImageList list;
    for (int f = 0; f < 2; ++f) {
        list.SetEntry(f, WriteFlatDng(("doc-stack-" + std::to_string(f)).c_str(), 8000, 512, 16383));
        list.PutEntry(f, MarkedEntry(f));
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    ASSERT_TRUE(doc.LoadImageFile(list.Name(0).c_str(), 0));
    const uint16_t shown = DocPixel(*doc.GetImageArray(), 12, 11).Red();

    EXPECT_EQ(StackedPixel(doc, list), shown);
}

// A camera RAW list's master is shown with the raw dark, as its frames are
// stacked with it: the mosaic kept, the master and the stack equal frames
// calibrated by hand (the dark taken off the samples before decoding).
TEST_F(DocumentRawDark, CameraRawListMasterKeepsTheRawDark)
{
    doc.View().ownParams.decodeChoice = 0;
    doc.View().ownParams.correctionFlags = MasterSet::kDarkOn;
    doc.View().ownParams.rawFlags = MasterSet::kRawDark;
    doc.LendList(nullptr);
    ImageList& list = doc.List();
    const uint16_t values[2] = {8000, 9000};
    for (int f = 0; f < 2; ++f) {
        list.SetEntry(f, WriteFlatDng(("doc-list-" + std::to_string(f)).c_str(), values[f], 512, 16383));
        list.PutEntry(f, MarkedEntry(f));
    }
    list.Master_Index = 0;
    list.StackOptions = kStackOptionsDefault;
    ASSERT_TRUE(doc.ShowMasterImage(true)) << (questions.errors.empty() ? "" : questions.errors[0]);
    EXPECT_TRUE(doc.IsCameraRawFile());
    EXPECT_EQ(doc.FileImage().formatCode, static_cast<uint32_t>(kFormatCameraRawDark));

    // By hand: the samples less the dark (1000), no black left.
    uint16_t byHand[2];
    for (int f = 0; f < 2; ++f) {
        ScriptedImageQuestions q;
        ImageDocument plain(q);
        plain.View().ownParams.decodeChoice = 0;
        plain.View().ownParams.rawFlags = 0;
        const std::string name = "doc-list-hand-" + std::to_string(f);
        ASSERT_TRUE(plain.LoadImageFile(WriteFlatDng(name.c_str(), uint16_t(values[f] - 1000), 0, 16383 - 512).c_str(), 0));
        byHand[f] = DocPixel(*plain.GetImageArray(), 12, 11).Red();
    }
    ASSERT_GT(byHand[0], 0);
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 12, 11).Red(), byHand[0]);

    EXPECT_EQ(StackedPixel(doc, list), (byHand[0] + byHand[1]) / 2);
}

// Master creation from a window showing a camera RAW file decoded as
// monochrome marks its source with 0x10, besides the camera RAW marks.
TEST(DocumentCameraRawMaster, MonochromeCameraRawSetsSourceFlag0x10)
{
    for (const uint16_t flags : {uint16_t(0), uint16_t(0x80)}) {
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        doc.View().ownParams.rawFlags = flags;
        doc.View().ownParams.decodeChoice = 0;
        ASSERT_TRUE(doc.LoadImageFile(WriteFlatDng("master-source", 8000, 512, 16383).c_str(), 0));
        ASSERT_TRUE(doc.IsCameraRawFile());
        MasterCreation creation(doc, MasterKind::Dark, false, nullptr);
        EXPECT_EQ(creation.SourceFlags() & 0x1E, flags ? 0x1Eu : 0x0Eu) << flags;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
