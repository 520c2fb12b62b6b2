/*
 * Checks that a document opens image files, reloads them and deals with negative pixel values in
 * signed data. Files are written to a temporary path first and then loaded, so the document's
 * pixels can be compared with a known image. For signed data the loading itself asks the user: the
 * scripted answers must be queued before the load, and they decide whether values are clipped, an
 * offset is added on a further read or nothing is loaded. Afterwards the tests look at the pixels,
 * the view's own parameters and the recorded questions and errors.
 */
#include "imagedoc/ImageDocument.h"

#include <gtest/gtest.h>

#include "base/Arr2DIter.h"
#include "image/BmpFile.h"
#include "image/Dib.h"
#include "image/FitsWriter.h"
#include "image/PngWriter.h"
#include "image/TiffWriter.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"

#include "DocTestSupport.h"

#include <fitsio.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 7;
constexpr int kH = 5;

// Pixels of the fixture: random 16-bit words, or whole bytes for 8-bit files.
Arry FixtureImage(bool eightBit)
{
    // The fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(22);
    return DocImage(kW, kH, [&](int, int) {
        const uint32_t a = random(), b = random();
        uint16_t r = static_cast<uint16_t>(a), g = static_cast<uint16_t>(a >> 16), bl = static_cast<uint16_t>(b);
        if (eightBit) {
            // An 8-bit file keeps just the high byte, so the low one is cleared in advance: 0xAB00
            // is stored as 0xAB and has to come back as 0xAB00, while 0xABCD could not.
            r &= 0xFF00;
            g &= 0xFF00;
            bl &= 0xFF00;
        }
        return dRGB16Pixel(r, g, bl);
    });
}

const char* WriteBmp(const char* path, const Arry& image)
{
    std::unique_ptr<Dib> dib = Dib::Create(kW, kH, 24);
    for (int y = 0; y < kH; ++y) {
        // Seven pixels take 21 bytes, but bitmap rows are padded to a multiple of four. Asking for
        // each row anew steps over that padding; within a row the order is blue, green, red.
        uint8_t* row = dib->Row(y);
        for (int x = 0; x < kW; ++x) {
            const dRGB16Pixel p = DocPixel(image, x, y);
            row[3 * x] = static_cast<uint8_t>(p.Blue() >> 8);
            row[3 * x + 1] = static_cast<uint8_t>(p.Green() >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p.Red() >> 8);
        }
    }
    return WriteBmpFile(*dib, path);
}

struct FormatCase {
    const char* name;
    const char* ext;
    bool eightBit;
    // True for FITS alone: the TIFF and PNG cases also store 16-bit words, yet their kind does not
    // count as deep.
    bool deep; // more than 8 bits per channel by the file's kind
    std::function<const char*(const char*, const Arry&)> write;
    SubFieldRange section[2]; // count 0: no section
};

// The suffix keeps the two rows of a format apart, since both carry the same name.
void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.name << (c.section[0].count ? "_section" : "_whole");
}

const FormatCase kFormats[] = {
    {"FITS", "fits", false, true, [](const char* p, const Arry& a) { return WriteFitsImage(p, a, false, false, nullptr); }, {{0, 0, 1}, {0, 0, 1}}},
    {"FITS", "fits", false, true, [](const char* p, const Arry& a) { return WriteFitsImage(p, a, false, false, nullptr); }, {{2, 3, 1}, {1, 3, 1}}},
    {"TIFF", "tif", false, false, [](const char* p, const Arry& a) { return WriteTiffImage(p, a, true, false, false, nullptr); }, {{0, 0, 1}, {0, 0, 1}}},
    {"TIFF", "tif", false, false, [](const char* p, const Arry& a) { return WriteTiffImage(p, a, true, false, false, nullptr); }, {{1, 5, 1}, {0, 2, 1}}},
    {"PNG", "png", false, false, [](const char* p, const Arry& a) { return WritePngImage(p, a, true, false, false); }, {{0, 0, 1}, {0, 0, 1}}},
    {"PNG", "png", false, false, [](const char* p, const Arry& a) { return WritePngImage(p, a, true, false, false); }, {{0, 1, 1}, {4, 1, 1}}},
    {"BMP", "bmp", true, false, WriteBmp, {{0, 0, 1}, {0, 0, 1}}},
    {"BMP", "bmp", true, false, WriteBmp, {{3, 4, 1}, {2, 3, 1}}},
};

class DocumentFormats : public ::testing::TestWithParam<FormatCase> {};

// The pixel at (x, y) of the first image is compared with (x + x0, y + y0) of the second, so a cut
// section can be held against the whole fixture. The fourth word is not compared. A failed
// assertion leaves only this helper and the calling test goes on.
void ExpectSameColours(const Arry& got, const Arry& want, uint32_t x0, uint32_t y0)
{
    ASSERT_EQ(got.Rank(), 2);
    for (uint32_t x = 0; x < got.GetDimSize(0); ++x)
        for (uint32_t y = 0; y < got.GetDimSize(1); ++y) {
            const dRGB16Pixel g = DocPixel(got, static_cast<int>(x), static_cast<int>(y));
            const dRGB16Pixel w = DocPixel(want, static_cast<int>(x + x0), static_cast<int>(y + y0));
            ASSERT_EQ(g.Red(), w.Red()) << x << "," << y;
            ASSERT_EQ(g.Green(), w.Green()) << x << "," << y;
            ASSERT_EQ(g.Blue(), w.Blue()) << x << "," << y;
        }
}

TEST_P(DocumentFormats, OpensFrameAndGivesItsPixels)
{
    const FormatCase& c = GetParam();
    const Arry written = FixtureImage(c.eightBit);
    const std::string path = TestTempPath(std::string("doc.") + c.ext);
    ::unlink(path.c_str());
    ASSERT_EQ(c.write(path.c_str(), written), nullptr);

    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc(questions, &observer);
    EXPECT_TRUE(doc.IsEmpty());
    ASSERT_TRUE(doc.LoadImageFile(path.c_str(), 0)) << (questions.errors.empty() ? "" : questions.errors[0]);
    EXPECT_TRUE(questions.errors.empty());
    ASSERT_FALSE(observer.redraws.empty());
    EXPECT_EQ(observer.redraws.back(), 2);

    EXPECT_TRUE(doc.HasFileImage());
    EXPECT_FALSE(doc.IsEmpty());
    EXPECT_FALSE(doc.IsCameraRawImage());
    EXPECT_FALSE(doc.IsCameraRawFile());
    EXPECT_FALSE(doc.IsRawSourceImage());
    EXPECT_FALSE(doc.IsRawDataImage());
    EXPECT_EQ(doc.IsDeepFileImage(), c.deep);
    EXPECT_TRUE(doc.IsFormatFree());
    EXPECT_EQ(doc.GetShownFormatCode(), 0);
    EXPECT_EQ(doc.GetPreamp(), 1.0);
    EXPECT_EQ(doc.FileImage().rawWidth, static_cast<uint32_t>(kW));
    EXPECT_EQ(doc.FileImage().rawHeight, static_cast<uint32_t>(kH));

    const Arry* image = doc.GetImageArray();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetDimSize(0), static_cast<uint32_t>(kW));
    ASSERT_EQ(image->GetDimSize(1), static_cast<uint32_t>(kH));
    ExpectSameColours(*image, written, 0, 0);

    const bool sectioned = c.section[0].count != 0;
    // The section is set after the whole image has been checked. From here on the expected size
    // and origin are the section's, or the full frame with origin (0, 0).
    if (sectioned) {
        doc.Sections().Set(2, c.section);
        doc.Sections().SetActive(2);
    }
    ASSERT_EQ(doc.Sections().HasActiveSubField(), sectioned);
    const uint32_t x0 = sectioned ? c.section[0].start : 0, y0 = sectioned ? c.section[1].start : 0;
    const uint32_t w = sectioned ? c.section[0].count : kW, h = sectioned ? c.section[1].count : kH;

    Arry copy;
    ASSERT_TRUE(doc.CopyCurrentImage(copy, true, true));
    ASSERT_EQ(copy.GetDimSize(0), w);
    ASSERT_EQ(copy.GetDimSize(1), h);
    ExpectSameColours(copy, written, x0, y0);

    Arry cut;
    // Without an active section nothing is cut and the call returns false, so the target may be
    // compared only in the other case.
    EXPECT_EQ(doc.Sections().CutToSection(cut, *image), sectioned);
    if (sectioned)
        ExpectSameColours(cut, written, x0, y0);

    Arr2DIter cursor;
    ASSERT_TRUE(doc.InitImageIter(cursor, true));
    EXPECT_EQ(cursor.Lane(0).count, w);
    EXPECT_EQ(cursor.Lane(1).count, h);
    // Before any step the cursor has to stand on the section's first pixel, not on the first of
    // the image.
    EXPECT_EQ(DocPixel(*image, static_cast<int>(x0), static_cast<int>(y0)).Red(),
              dRGB16Pixel::FromElement(reinterpret_cast<const double*>(cursor.Ptr())).Red());

    // The whole image stays available beside its section.
    Arry whole;
    ASSERT_TRUE(doc.CopyCurrentImage(whole, true, false));
    EXPECT_EQ(whole.GetDimSize(0), static_cast<uint32_t>(kW));
}

INSTANTIATE_TEST_SUITE_P(Files, DocumentFormats, ::testing::ValuesIn(kFormats), PrintedCaseName());

// The old image must survive because a load that fails at opening has to leave the document as it
// was, still without a file image.
TEST(DocumentOpen, FailureIsReportedAndKeepsTheImage)
{
    ScriptedImageQuestions questions;
    ImageDocument doc(questions);
    doc.SetLocalImage(GreyDocImage(3, 3, 500), false);
    EXPECT_FALSE(doc.LoadImageFile(TestTempPath("missing.fits").c_str(), 0));
    ASSERT_EQ(questions.errors.size(), 1u);
    EXPECT_EQ(questions.errors[0], "Die Bild-Datei konnte nicht geöffnet werden!");
    ASSERT_NE(doc.GetImageArray(), nullptr);
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 1, 1).Red(), 500);
    EXPECT_FALSE(doc.HasFileImage());
}

TEST(DocumentOpen, ReloadReadsTheFileAgainAndKeepsTheImageOnFailure)
{
    const std::string path = TestTempPath("reload.png");
    ::unlink(path.c_str());
    ASSERT_EQ(WritePngImage(path.c_str(), GreyDocImage(4, 3, 1000), true, false, false), nullptr);
    ScriptedImageQuestions questions;
    RecordingObserver observer;
    ImageDocument doc(questions, &observer);
    // This failure is silent: the single error counted at the end comes from the deleted file.
    EXPECT_FALSE(doc.ReloadImage()) << "nothing to read again";
    ASSERT_TRUE(doc.LoadImageFile(path.c_str(), 0));
    ASSERT_EQ(WritePngImage(path.c_str(), GreyDocImage(4, 3, 2000), true, false, false), nullptr);
    ASSERT_TRUE(doc.ReloadImage());
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 3, 2).Red(), 2000);
    // One redraw for the load and one for the reload; the refused reload before them caused none.
    EXPECT_EQ(observer.redraws.size(), 2u);
    ::unlink(path.c_str());
    EXPECT_FALSE(doc.ReloadImage());
    EXPECT_EQ(questions.errors.size(), 1u);
    EXPECT_TRUE(doc.HasFileImage());
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 3, 2).Red(), 2000);
}

// A 2 x 2 signed 16-bit FITS frame: first, 7 in the bottom row, -1200, 300 above.
std::string WriteSignedFits(int32_t first = -5)
{
    const std::string path = TestTempPath("doc-signed.fits");
    ::unlink(path.c_str());
    int32_t data[4] = {first, 7, -1200, 300};
    long axes[2] = {2, 2};
    fitsfile* f = nullptr;
    // CFITSIO returns at once from a call when the status is already an error, so one check after
    // closing covers the sequence. An existing file would make the creation fail, hence the unlink
    // before it.
    int status = 0;
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, SHORT_IMG, 2, axes, &status);
    // The 32-bit values are converted to the signed 16-bit pixels on writing, so first has to lie
    // between -32768 and 32767. FITS stores the bottom row first, which puts first at pixel (0,
    // 0).
    fits_write_img(f, TINT, 1, 4, data, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return path;
}

const char kNegativeQuestion[] =
    "Das Bild enthält negative Helligkeitswerte, die abgeschnitten wurden!\nWie soll verfahren werden?  (Das "
    "gewählte Verhalten kann durch Angabe eines neuen Raw-Offsets zurückgesetzt werden.)";

struct WarningCase {
    const char* name;
    ImageQuestions::WarningChoice choice;
    std::vector<int32_t> offsets; // scripted answers of the offset prompt; none: cancel
    bool loaded;
    uint16_t overflowBits;        // rawFlags 0x01 and 0x02 afterwards
    int offsetPrompts;
    // The lowest value is -1200, so 1200 is the offset that just lifts it to 0.
    int32_t preset;
    double blackOffset;
    // The file has -5 there: clipping makes it 0, an offset of 1200 gives 1195 and 1300 gives
    // 1295.
    int bottomLeft;               // red of pixel (0, 0), -1 when not checked
};

void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

// Ignoring keeps the clipped image; always ignoring also sets bit 0 and
// clears bit 1; the offset is asked (found: 1200) and added on the next
// read, or cancelled (nothing loaded, settings unchanged); closing the
// question loads nothing.
const WarningCase kWarnings[] = {
    {"Ignore", ImageQuestions::KeepImage, {}, true, 0, 0, 0, 0.0, 0},
    {"AlwaysIgnore", ImageQuestions::AcceptOverflow, {}, true, 0x01, 0, 0, 0.0, 0},
    {"DetermineOffset", ImageQuestions::ReadSigned, {1200}, true, 0, 1, 1200, 1200.0, 1195},
    {"OffsetCancelled", ImageQuestions::ReadSigned, {}, false, 0, 1, 1200, 0.0, -1},
    {"OffsetOutOfRangeRefused", ImageQuestions::ReadSigned, {65535, 1300}, true, 0, 1, 1200, 1300.0, 1295},
    {"QuestionClosed", ImageQuestions::WarningClosed, {}, false, 0, 0, 0, 0.0, -1},
};

class ReaderWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(ReaderWarning, AnswerSetsRawFlags)
{
    const WarningCase& c = GetParam();
    const std::string path = WriteSignedFits();
    ScriptedImageQuestions questions;
    questions.warningChoices.push_back(c.choice);
    for (int32_t v : c.offsets)
        questions.integers.push_back(v);
    ImageDocument doc(questions);
    doc.View().ownParams.blackOffset = 0.0;
    EXPECT_EQ(doc.LoadImageFile(path.c_str(), 0), c.loaded);
    // The one scripted choice is used up and no second is needed, so the further read with an
    // offset must not raise the question again.
    EXPECT_TRUE(questions.warningChoices.empty());
    EXPECT_EQ(questions.texts.at(0), kNegativeQuestion);
    // A long path is named by its file-name part.
    ASSERT_EQ(questions.warningTitles.size(), 1u);
    EXPECT_EQ(questions.warningTitles[0], path.size() > 40 ? path.substr(path.rfind('/') + 1) : path);
    EXPECT_EQ(doc.View().ownParams.rawFlags & 0x03, c.overflowBits);
    // The document starts with bit 0x08 set, and storing an answer may change only the two low
    // bits.
    EXPECT_EQ(doc.View().ownParams.rawFlags & 0x08, 0x08) << "other raw flags stay";
    EXPECT_EQ(static_cast<int>(questions.integerPresets.size()), c.offsetPrompts);
    if (c.offsetPrompts) {
        EXPECT_EQ(questions.captions.back(), "Offset für Raw-Bilder");
        EXPECT_EQ(questions.integerPresets[0], c.preset);
        // A bit the reader kept says the offset is known: no remark.
        EXPECT_EQ(questions.texts.back(), "Offset, der zu allen Pixelwerten addiert wird:");
    }
    // The first value is refused and the prompt takes the next, so the preset is recorded once
    // although two values were tried.
    if (c.offsets.size() > 1) {
        EXPECT_EQ(questions.refusedIntegers, std::vector<int32_t>{65535}) << "the dialog stops at 0xFFFE";
    }
    // A cancelled prompt or closed question leaves the offset at its starting 0.0; it is stored
    // only with an accepted value.
    EXPECT_EQ(doc.View().ownParams.blackOffset, c.blackOffset);
    EXPECT_TRUE(questions.errors.empty()) << "a cancelled or closed question shows nothing more";
    if (!c.loaded) {
        // The document was empty before, so a load given up halfway must leave it without an
        // image.
        EXPECT_EQ(doc.GetImageArray(), nullptr);
    } else if (c.bottomLeft >= 0) {
        EXPECT_EQ(DocPixel(*doc.GetImageArray(), 0, 0).Red(), c.bottomLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, ReaderWarning, ::testing::ValuesIn(kWarnings), PrintedCaseName());

TEST(ReaderWarningOffset, ChosenOffsetIsAddedOnTheThirdRead)
{
    const std::string path = WriteSignedFits();
    ScriptedImageQuestions questions;
    questions.warningChoices.push_back(ImageQuestions::ReadSigned);
    questions.integers.push_back(1300);
    ImageDocument doc(questions);
    ASSERT_TRUE(doc.LoadImageFile(path.c_str(), 0));
    // The third read adds the chosen offset: -1200 + 1300 and 300 + 1300.
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 0, 1).Red(), 100);
    EXPECT_EQ(DocPixel(*doc.GetImageArray(), 1, 1).Red(), 1600);
    EXPECT_EQ(doc.View().ownParams.blackOffset, 1300.0);
}

struct OffsetPresetCase {
    const char* name;
    // Goes into the view's whiteScale before loading: a found 32768 is offered as 32768 / 2 =
    // 16384, or unchanged with 1.
    double divisor;
    int32_t preset;
    const char* remark; // the prompt's second line, empty for none
};

void PrintTo(const OffsetPresetCase& c, std::ostream* os) { *os << c.name; }

// A found offset of 0x8000 is offered divided by the white-scale divisor;
// above 1 the prompt warns of the gain.
const OffsetPresetCase kOffsetPresets[] = {
    {"DivisorTwo", 2.0, 16384, "(Achtung: Begrenzung durch Gain > 1 möglich!)"},
    {"DivisorOne", 1.0, 32768, ""},
};

class OffsetPreset : public ::testing::TestWithParam<OffsetPresetCase> {};

TEST_P(OffsetPreset, FoundOffsetIsDividedByTheDivisor)
{
    const OffsetPresetCase& c = GetParam();
    // The smallest signed 16-bit value. Its offset of 32768 no longer fits that type, so it is
    // carried in 32 bits.
    const std::string path = WriteSignedFits(-32768);
    ScriptedImageQuestions questions;
    questions.warningChoices.push_back(ImageQuestions::ReadSigned);
    // No integer is scripted, which the prompt takes as a cancel; its preset and text are recorded
    // all the same.
    ImageDocument doc(questions);
    doc.View().ownParams.whiteScale = c.divisor;
    EXPECT_FALSE(doc.LoadImageFile(path.c_str(), 0)) << "the prompt is cancelled";
    ASSERT_EQ(questions.integerPresets.size(), 1u);
    EXPECT_EQ(questions.integerPresets[0], c.preset);
    std::string text = "Offset, der zu allen Pixelwerten addiert wird:";
    // An empty remark must leave no trailing line break.
    if (*c.remark)
        text += std::string("\n") + c.remark;
    EXPECT_EQ(questions.texts.back(), text);
    EXPECT_EQ(doc.View().ownParams.blackOffset, 0.0) << "unchanged until an offset is accepted";
}

INSTANTIATE_TEST_SUITE_P(Divisors, OffsetPreset, ::testing::ValuesIn(kOffsetPresets), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
