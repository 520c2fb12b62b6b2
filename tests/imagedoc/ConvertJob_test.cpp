// The convert job driven headless: output names, the refused Bayer scale,
// frames written as files of the target type with their values, and a
// second run into the same folder that never overwrites.
#include "imagedoc/ConvertJob.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <zlib.h>

#include "DocTestSupport.h"
#include "image/ExifFixture.h"
#include "image/ImageFileTestUtil.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileType.h"
#include "image/ImageViewParams.h"
#include "image/PngWriter.h"
#include "imagedoc/JobQuestions.h"
#include "imagedoc/StackJob.h"
#include "stack/StackOptions.h"
#include "support/BoundedChild.h"
#include "support/CaseNames.h"
#include "support/TestEnv.h"
#include "support/ListEntries.h"

namespace ORV_UNITY_ID {

namespace {

// Both sides are even, so half scale divides the frame into whole 2 x 2 blocks.
constexpr int kW = 24, kH = 16;

// The file name of a path without folder and extension.
std::string FileStem(const std::string& path)
{
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole string is
    // kept. A missing dot likewise makes substr run to the end.
    std::string s = path.substr(path.find_last_of('/') + 1);
    return s.substr(0, s.rfind('.'));
}

struct NameCase {
    const char* name;
    const char* target;
    const char* frame;
    uint32_t index;
    const char* expected;
};

// Folder and extension come from the target, the stem from the frame, and the target's own stem is
// dropped. A frame index above 0 is appended with four digits, so 3 becomes _0003, while 0 adds
// nothing. Both slashes and backslashes separate folders.
const NameCase kNames[] = {
    {"FrameIndexThree", "/out/Dateiname wird ignoriert - Dateityp bestimmt Format.png", "/in/m31.fits", 3,
     "/out/m31_0003.png"},
    {"FrameIndexZeroKeepsTheName", "/out/Dateiname wird ignoriert - Dateityp bestimmt Format.tif", "/in/m31.fits",
     0, "/out/m31.tif"},
    {"BackslashPaths", "C:\\ziel\\x.fits", "D:\\roh\\bild.cr2", 12, "C:\\ziel\\bild_0012.fits"},
    {"FrameWithoutExtension", "/out/x.jpg", "/in/video", 7, "/out/video_0007.jpg"},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ConvertNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ConvertNames, TargetFolderAndTypeWithTheFramesName)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(ConvertOutputName(c.target, c.frame, c.index), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, ConvertNames, ::testing::ValuesIn(kNames), PrintedCaseName());

struct ScaleCase {
    const char* name;
    bool bayer, asBayer;
    double scale;
    bool refused;
};

// Only the combination of a mosaic, saving as Bayer and a scale other than 1 is refused. For a
// colour image the asBayer flag has no effect.
const ScaleCase kScales[] = {
    {"BayerAsBayerTwice", true, true, 2.0, true},
    {"BayerAsBayerHalf", true, true, 0.5, true},
    {"BayerAsBayerOnce", true, true, 1.0, false},
    {"BayerDecodedTwice", true, false, 2.0, false},
    {"ColourTwice", false, true, 2.0, false},
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ConvertScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ConvertScale, BayerImagesOnlyAtScaleOne)
{
    const ScaleCase& c = GetParam();
    const char* text = CheckConvertScale(c.bayer, c.asBayer, c.scale);
    EXPECT_EQ(text != nullptr, c.refused);
    // An accepted scale returns a null pointer, so the wording is compared only when there is a
    // message.
    if (text) {
        EXPECT_STREQ(text, "Bayer-Bilder können nur mit Skalierungsfaktor eins erzeugt werden!");
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ConvertScale, ::testing::ValuesIn(kScales), PrintedCaseName());

// Answers the job's error questions from a prepared queue and records each text, so a test can
// check both what was asked and how often.
class ScriptedJobQuestions : public JobQuestions {
public:
    std::deque<ReadChoice> choices;
    std::vector<std::string> texts;
    ReadChoice AskReadError(const std::string& text, const std::string& caption) override
    {
        texts.push_back(text);
        EXPECT_EQ(caption, "Fehler beim Schreiben:");
        // An unexpected question is answered with abort, so a job that fails more often than
        // planned ends instead of going on.
        if (choices.empty())
            return ReadAbort;
        const ReadChoice c = choices.front();
        choices.pop_front();
        return c;
    }
};

struct ConvertRun : ::testing::Test {
    ConvertRun()
    {
        outDir = TestTempPath("konvertiert");
        mkdir(outDir.c_str(), 0755);
        for (int f = 0; f < 3; ++f) {
            const std::string path = TestTempPath("conv_" + std::to_string(f) + ".fits");
            // Each frame gets its own range of values, 1000 * (f + 1) up to 84 more, so a mix-up
            // of frames shows in any pixel. The text given at the end is stored with the file and
            // looked for again in the converted one.
            const char* error = WriteFitsPlanes(path.c_str(), kW, kH, 1, false, false, [&](int, void* samples) {
                auto* s = static_cast<uint16_t*>(samples);
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x)
                        s[y * kW + x] = static_cast<uint16_t>(1000 * (f + 1) + 3 * x + y);
            }, ("Aufnahme " + std::to_string(f)).c_str());
            // EXPECT and not ASSERT, because GoogleTest's fatal assertions return from the
            // function and cannot be used in a constructor.
            EXPECT_EQ(error, nullptr);
            list.SetEntry(f, path);
            ImageListEntry e = MarkedEntry(f);
            // Shifted: converting ignores the alignment.
            e.X = 512.0f * f;
            list.PutEntry(f, e);
        }
        list.Master_Index = 0;
        list.StackOptions = kStackOptionsDefault;
        list.ZeroOffset = 0;
    }

    // Runs one whole conversion and returns how it ended, with the number of converted frames in
    // the reference argument. The default view is a temporary that lives until the call returns,
    // which is long enough for the local job.
    int Run(ScriptedJobQuestions& q, int32_t& converted,
            const std::function<void(ConvertJob&)>& setUp = nullptr, const ImageViewParams& view = {})
    {
        ConvertJob job(list, view);
        PlainPassEnds ends;
        job.fileErrors = &ends;
        job.questions = &q;
        job.target = outDir + "/Dateiname wird ignoriert - Dateityp bestimmt Format.fits";
        job.targetKind = ImageFileType::Fits;
        // The hook comes after the defaults, so it may replace the target, and before Prepare, so
        // that a scale or section it sets is known by then.
        if (setUp)
            setUp(job);
        job.Prepare();
        const int end = RunJobLoop(job);
        converted = job.Converted();
        return end;
    }

    ImageList list;
    std::string outDir;
};

} // namespace

TEST_F(ConvertRun, EveryFrameIsWrittenWithItsValues)
{
    ScriptedJobQuestions q;
    int32_t converted = 0;
    EXPECT_EQ(Run(q, converted), StepFinished);
    EXPECT_EQ(converted, 3);
    EXPECT_TRUE(q.texts.empty());
    for (int f = 0; f < 3; ++f) {
        ImageFileIter it;
        NewStr info;
        // Has to be set before Open, so that the text found while opening the file has somewhere
        // to go.
        it.infoText = &info;
        ASSERT_TRUE(it.Open((outDir + "/" + FileStem(list.Name(f)) + ".fits").c_str(), 0, true, FileKindUnknown))
            << it.ErrorText();
        Arry image;
        ASSERT_TRUE(it.ReadInto(image));
        // The source value at (5, 4), so 1019 for frame 0: neither the shift entered in the list
        // nor the conversion may change it.
        EXPECT_EQ(DocPixel(image, 5, 4).Red(), 1000 * (f + 1) + 15 + 4) << f;
        // What the reader reported of the source goes along.
        ASSERT_NE(info.Text(), nullptr);
        EXPECT_NE(std::string(info.Text()).find("Aufnahme " + std::to_string(f)), std::string::npos) << info.Text();
    }
}

TEST_F(ConvertRun, ExistingFilesAreNeverOverwrittenAndIgnoreSkipsThem)
{
    ScriptedJobQuestions q;
    int32_t converted = 0;
    ASSERT_EQ(Run(q, converted), StepFinished);
    const std::string first = outDir + "/" + FileStem(list.Name(0)) + ".fits";
    struct stat before {};
    ASSERT_EQ(stat(first.c_str(), &before), 0);

    // One answer for each frame, since every output name is already taken by the first run.
    // Ignoring skips the frame without counting it as converted.
    q.choices = {JobQuestions::ReadIgnore, JobQuestions::ReadIgnore, JobQuestions::ReadIgnore};
    EXPECT_EQ(Run(q, converted), StepFinished);
    EXPECT_EQ(converted, 0);
    ASSERT_EQ(q.texts.size(), 3u);
    EXPECT_EQ(q.texts[0], first + " :\n\nEine Datei dieses Namens existiert bereits - bitte zuerst löschen!");
    struct stat after {};
    ASSERT_EQ(stat(first.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The same inode shows that the file was not replaced by a new one of the same name.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(ConvertRun, AbortAfterAWriteFailureEndsTheJob)
{
    ScriptedJobQuestions q;
    int32_t converted = 0;
    ASSERT_EQ(Run(q, converted), StepFinished);
    q.choices = {JobQuestions::ReadAbort};
    EXPECT_EQ(Run(q, converted), StepFailed);
    // A single question means that the frames after the failed one were not tried.
    EXPECT_EQ(q.texts.size(), 1u);
}

namespace {

// The written frame f of the run: its pixels and how many planes it has.
Arry ReadBack(const std::string& path, int32_t& channels)
{
    ImageFileIter it;
    Arry image;
    EXPECT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_TRUE(it.ReadInto(image));
    // The plane count is taken from the reader because the pixels are accessed in the same way for
    // one plane and for three.
    channels = it.channels;
    return image;
}

} // namespace

TEST_F(ConvertRun, ASectionIsCutFromEveryFrame)
{
    ScriptedJobQuestions q;
    int32_t converted = 0;
    // x 3.., 10 wide; y 2.. from the bottom, 6 high.
    const SubFieldRange section[2] = {{3, 10, 1}, {2, 6, 1}};
    ASSERT_EQ(Run(q, converted, [&](ConvertJob& job) {
                  job.SetScale(1.0, false);
                  job.SetSection(kW, kH, section);
              }),
              StepFinished);
    ASSERT_EQ(converted, 3);
    for (int f = 0; f < 3; ++f) {
        int32_t channels = 0;
        const Arry image = ReadBack(outDir + "/" + FileStem(list.Name(f)) + ".fits", channels);
        ASSERT_EQ(image.GetDimSize(0), 10u);
        ASSERT_EQ(image.GetDimSize(1), 6u);
        // Positions in the result count from the corner of the section, so pixel (0, 0) must hold
        // the source value at (3, 2): 1000 + 9 + 2 = 1011 in frame 0.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(DocPixel(image, x, y).Red(), 1000 * (f + 1) + 3 * (x + 3) + (y + 2)) << f << ' ' << x;
    }
}

// A section reaching past the image (whole axes from a start) is clipped.
TEST_F(ConvertRun, ASectionPastTheImageIsClippedToIt)
{
    ScriptedJobQuestions q;
    int32_t converted = 0;
    // Start plus count wraps in 32 bits, 20 + 0xFFFFFFFF gives 19, so clipping cannot rest on that
    // sum. What remains is 4 columns and 6 rows.
    const SubFieldRange section[2] = {{20, 0xFFFFFFFFu, 1}, {10, 0xFFFFFFFFu, 1}};
    ASSERT_EQ(Run(q, converted, [&](ConvertJob& job) {
                  job.SetScale(1.0, false);
                  job.SetSection(kW, kH, section);
              }),
              StepFinished);
    int32_t channels = 0;
    const Arry image = ReadBack(outDir + "/" + FileStem(list.Name(0)) + ".fits", channels);
    EXPECT_EQ(image.GetDimSize(0), uint32_t(kW - 20));
    EXPECT_EQ(image.GetDimSize(1), uint32_t(kH - 10));
    EXPECT_EQ(DocPixel(image, 0, 0).Red(), 1000 + 3 * 20 + 10);
}

TEST_F(ConvertRun, HalfScaleAveragesEachTwoByTwoBlock)
{
    ScriptedJobQuestions q;
    int32_t converted = 0;
    ASSERT_EQ(Run(q, converted, [](ConvertJob& job) { job.SetScale(0.5, false); }), StepFinished);
    int32_t channels = 0;
    const Arry image = ReadBack(outDir + "/" + FileStem(list.Name(1)) + ".fits", channels);
    // Two source pixels go into one on each axis, which leaves 12 x 8. The block checked below has
    // a mean of 2000 + 25.5 + 4.5 = 2030, with a tolerance of 1 for rounding.
    ASSERT_EQ(image.GetDimSize(0), uint32_t(kW / 2));
    ASSERT_EQ(image.GetDimSize(1), uint32_t(kH / 2));
    // The mean of 3x + y over the block at (4, 2): x 8..9, y 4..5.
    EXPECT_NEAR(DocPixel(image, 4, 2).Red(), 2000 + 3 * 8.5 + 4.5, 1.0);
}

// Mosaic frames saved as Bayer images keep one sample per pixel unchanged;
// decoded they become colour images.
TEST_F(ConvertRun, MosaicFramesAreWrittenUndecodedOnlyWhenAsked)
{
    ImageViewParams mosaic;
    mosaic.format = 0x10 | 0x1;
    for (const bool asBayer : {true, false}) {
        SCOPED_TRACE(asBayer);
        // Both rounds produce the same file names, and existing files are refused, so each needs a
        // folder of its own.
        const std::string dir = outDir + (asBayer ? "/bayer" : "/farbe");
        mkdir(dir.c_str(), 0755);
        ScriptedJobQuestions q;
        int32_t converted = 0;
        ASSERT_EQ(Run(q, converted, [&](ConvertJob& job) {
                      job.target = dir + "/x.fits";
                      job.SetScale(1.0, asBayer);
                  }, mosaic),
                  StepFinished);
        ASSERT_EQ(converted, 3);
        int32_t channels = 0;
        const Arry image = ReadBack(dir + "/" + FileStem(list.Name(2)) + ".fits", channels);
        EXPECT_EQ(channels, asBayer ? 1 : 3);
        // Only the undecoded samples can be compared with the source, because interpolation mixes
        // neighbouring pixels.
        if (asBayer) {
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(DocPixel(image, x, y).Red(), 3000 + 3 * x + y) << x << ' ' << y;
        }
    }
}

// Mosaic frames in PNG files are interpolated while their rows are read from
// the file, never held whole, and come out as the same frames in FITS files
// (read whole) do.
TEST_F(ConvertRun, MosaicPngFramesAreInterpolatedAsTheirRowsAreRead)
{
    ImageViewParams mosaic;
    mosaic.format = 0x10 | 0x1;
    ImageList pngs;
    for (int f = 0; f < 3; ++f) {
        int32_t channels = 0;
        const Arry frame = ReadBack(list.Name(f), channels);
        const std::string path = TestTempPath("conv_" + std::to_string(f) + ".png");
        ASSERT_EQ(WritePngImage(path.c_str(), frame, true, false, true), nullptr);
        pngs.SetEntry(f, path);
        pngs.PutEntry(f, MarkedEntry(f));
    }
    pngs.Master_Index = 0;
    pngs.StackOptions = kStackOptionsDefault;
    pngs.ZeroOffset = 0;

    // The PNG and FITS sources share their stems, so in one folder the second conversion would
    // find its names taken.
    const std::string fromFits = outDir + "/fits", fromPng = outDir + "/png";
    mkdir(fromFits.c_str(), 0755);
    mkdir(fromPng.c_str(), 0755);
    ScriptedJobQuestions q;
    int32_t converted = 0;
    ASSERT_EQ(Run(q, converted, [&](ConvertJob& job) {
                  job.target = fromFits + "/x.fits";
                  job.SetScale(1.0, false);
              }, mosaic),
              StepFinished);

    // This job is built by hand and not through Run, because the state of its reader has to be
    // looked at between the first step and the rest.
    ConvertJob job(pngs, mosaic);
    PlainPassEnds ends;
    job.fileErrors = &ends;
    job.questions = &q;
    job.target = fromPng + "/x.fits";
    job.targetKind = ImageFileType::Fits;
    job.SetScale(1.0, false);
    job.Prepare();
    ASSERT_GE(job.Step(), 0);
    // The frame just converted came row by row from its file.
    EXPECT_TRUE(job.reader.StreamsRows());
    EXPECT_EQ(job.reader.RowsHeld(), 1u);
    // The loop carries on from the step already made, so the count of 3 below includes that first
    // frame.
    ASSERT_EQ(RunJobLoop(job), StepFinished);
    EXPECT_EQ(job.Converted(), 3);
    EXPECT_TRUE(q.texts.empty());

    for (int f = 0; f < 3; ++f) {
        int32_t channels = 0;
        const Arry a = ReadBack(fromFits + "/" + FileStem(list.Name(f)) + ".fits", channels);
        const Arry b = ReadBack(fromPng + "/" + FileStem(pngs.Name(f)) + ".fits", channels);
        EXPECT_EQ(channels, 3);
        ASSERT_EQ(b.GetDimSize(0), uint32_t(kW));
        ASSERT_EQ(b.GetDimSize(1), uint32_t(kH));
        // All pixels are compared, the borders included, where interpolation has fewer neighbours
        // and a row-by-row reader is most likely to differ.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const dRGB16Pixel p = DocPixel(a, x, y), r = DocPixel(b, x, y);
                ASSERT_EQ(r.Red(), p.Red()) << f << ": " << x << ' ' << y;
                ASSERT_EQ(r.Green(), p.Green()) << f << ": " << x << ' ' << y;
                ASSERT_EQ(r.Blue(), p.Blue()) << f << ": " << x << ' ' << y;
            }
    }
}

namespace {

// A grey PNG whose header claims 16384 x 16384 pixels and whose image data
// hold two rows.
std::vector<uint8_t> ClaimingPng()
{
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put = [&b](const std::vector<uint8_t>& chunk) { b.insert(b.end(), chunk.begin(), chunk.end()); };
    // 16384 x 16384, 8-bit grey, not interlaced.
    put(imagetest::PngChunk("IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 0, 0, 0, 0}));
    // Each PNG row starts with a filter byte, hence 16384 + 1. The zeros mean no filter and black
    // pixels, and they pack so well that the file stays tiny.
    const std::vector<uint8_t> rows(2 * (16384 + 1), 0);
    std::vector<uint8_t> packed(compressBound(uLong(rows.size())));
    // On entry n is the room in the buffer, afterwards the length really used, to which the vector
    // is then cut.
    uLongf n = uLongf(packed.size());
    EXPECT_EQ(compress2(packed.data(), &n, rows.data(), uLong(rows.size()), 9), Z_OK);
    packed.resize(n);
    put(imagetest::PngChunk("IDAT", packed));
    put(imagetest::PngChunk("IEND", {}));
    return b;
}

// A 16 x 16 grey JPEG whose frame header claims 16384 x 16384 pixels.
std::vector<uint8_t> ClaimingJpeg()
{
    std::vector<uint8_t> j = exiftest::EncodeJpeg(16, 16, 1, false);
    size_t p = 2;
    // Walks the segments after the two bytes of the start marker until it reaches the baseline
    // frame header 0xFFC0. The big-endian length of a segment counts its own two bytes but not the
    // marker, so the next one lies 2 + length further on.
    while (p + 8 < j.size() && !(j[p] == 0xFF && j[p + 1] == 0xC0))
        p += 2 + (size_t(j[p + 2]) << 8 | j[p + 3]);
    // Shows that the header was found within the data before its size fields are changed. ASSERT
    // would not compile in a function that returns a value.
    EXPECT_LT(p + 8, j.size());
    j[p + 5] = 0x40, j[p + 6] = 0x00; // height
    j[p + 7] = 0x40, j[p + 8] = 0x00; // width
    return j;
}

// Keeps only the texts of the reported errors and drops the path, so the result can be compared
// with the reader's message directly.
struct RecordedFileErrors : FrameErrorHost {
    std::vector<std::string> texts;
    void FileError(const std::string&, const std::string& text) override { texts.push_back(text); }
};

}  // namespace

// A damaged file of a few hundred bytes whose header claims 16384 x 16384
// pixels, converted as a mosaic that is interpolated while its rows are read:
// refused with the reader's text before anything of the claimed size is
// made, within 256 MB (run in a child process whose address-space limit is
// only a safety net).
TEST_F(ConvertRun, MosaicFrameClaimingAHugeSizeIsRefusedByItsReader)
{
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;
    } files[] = {
        {"anspruch.png", ClaimingPng(), "Kann PNG-Datei nicht lesen!"},
        {"anspruch.jpg", ClaimingJpeg(), "Kann JPEG-Datei nicht lesen!"},
    };
    ImageViewParams mosaic;
    mosaic.format = 0x10 | 0x1;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // The file must be small, so that memory use near the limit could only come from the
        // claimed size.
        ASSERT_LT(f.bytes.size(), 1000u);
        const std::string path = TestTempPath(f.name);
        imagetest::WriteBytes(path, f.bytes);
        ImageList one;
        one.SetEntry(0, path);
        one.PutEntry(0, MarkedEntry(0));
        one.Master_Index = 0;
        one.StackOptions = kStackOptionsDefault;
        one.ZeroOffset = 0;
        // The callback reports through the string it returns, because a failed assertion inside
        // the child process would not reach this test.
        const boundedchild::Outcome out = boundedchild::Run([&] {
            ConvertJob job(one, mosaic);
            RecordedFileErrors errors;
            job.fileErrors = &errors;
            job.target = outDir + "/x.fits";
            job.targetKind = ImageFileType::Fits;
            job.SetScale(1.0, false);
            job.Prepare();
            const StepResult step = job.Step();
            // The job is stepped by hand, so nothing else ends it; the result of the step is kept
            // beforehand for the check below.
            job.Finish(StepFailed);
            // A refused frame must pause the job after exactly one reported error. Any other
            // course returns the step's number as text, which then fails the comparison with the
            // reader's message and shows what happened.
            if (step != StepPaused || errors.texts.size() != 1)
                return std::string("Schritt ") + std::to_string(step);
            return errors.texts[0];
        });
        ASSERT_TRUE(out.finished);
        EXPECT_EQ(out.text, f.text);
        // The claimed 16384 x 16384 pixels take 256 MB at a single byte each, so any buffer for
        // the whole frame would already break this bound. The growth is counted in KB.
        EXPECT_LT(out.peakGrowthKb, 256 * 1024);
    }
}

}  // namespace ORV_UNITY_ID
