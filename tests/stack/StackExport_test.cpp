#include "stack/StackExport.h"

#include "StackImages.h"
#include "base/Arry.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "image/ImageFileTestUtil.h"
#include "image/ImageFileType.h"
#include "stack/ImageListEntry.h"
#include "stack/StackAccumulator.h"
#include "support/TestEnv.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <fitsio.h>
#include <tiffio.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <utility>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

constexpr int kW = 11, kH = 7;

// How the synthetic stack is built: whole-pixel shifts into 32-bit cells,
// a fractional shift through the resampler, or weighted frames, which sum
// into 64-bit cells.
enum class StackKind { Whole, Fractional, Weighted };

ImageListEntry Shift(double dx, double dy)
{
    ImageListEntry e;
    e.X = float(dx * 256);
    e.Y = float(dy * 256);
    return e;
}

Arry RandomFrame(unsigned seed, bool weighted)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 65535), w(1, 300);
    return MakeFrame(kW, kH, [&](int, int) {
        const uint16_t r = uint16_t(d(rng)), g = uint16_t(d(rng)), b = uint16_t(d(rng));
        return weighted ? dRGB16Pixel(r, g, b, uint16_t(w(rng))) : dRGB16Pixel(r, g, b);
    });
}

void Stack(StackAccumulator& acc, StackKind kind)
{
    acc.SetSizeUnit(kW, kH);
    const double shifts[3][2] = {{0, 0}, {1, -1}, {-2, 1}};
    for (int i = 0; i < 3; ++i) {
        const Arry frame = RandomFrame(40 + i, kind == StackKind::Weighted);
        ImageFileIter it;
        ASSERT_TRUE(it.SetArray(&frame));
        const double fx = kind == StackKind::Fractional ? 0.375 : 0.0;
        const ImageListEntry e = Shift(shifts[i][0] + fx, shifts[i][1] - fx);
        if (kind == StackKind::Weighted)
            ASSERT_TRUE(acc.AddWeightedFrame(it, e));
        else
            ASSERT_TRUE(acc.AddFrame(it, e, nullptr, 0, nullptr));
    }
}

// Everything an export could disturb: the 32-bit cells, the 64-bit cells,
// the frame count and whether the sums were already turned into means.
std::vector<int64_t> Snapshot(const StackAccumulator& acc)
{
    std::vector<int64_t> s = {acc.frameCount, acc.averaged, acc.IsWide(), acc.isSigned};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            for (int i = 0; i < 4; ++i) {
                s.push_back(acc.Cell(x, y)[i]);
                if (acc.IsWide())
                    s.push_back(acc.WideCell(x, y)[i]);
            }
    return s;
}

std::string Bytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

Arry ResultOf(const StackAccumulator& acc, int32_t offset, double level)
{
    StackAccumulator copy;
    copy.CopyFrom(acc);
    Arry out;
    copy.GetResult(offset, level, out);
    return out;
}

struct ExportCase {
    const char* name;
    StackKind kind;
    int type;
    const char* ext;
    bool weights;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class StackExportTypes : public ::testing::TestWithParam<ExportCase> {};

// An export normalises a copy: the sums are the same afterwards, a second
// export writes the same bytes, and the accumulator's own result is still
// the one a copy gave before.
TEST_P(StackExportTypes, LeavesTheSumsIntactAndRepeatsExactly)
{
    const ExportCase& c = GetParam();
    StackAccumulator acc;
    Stack(acc, c.kind);
    const std::vector<int64_t> before = Snapshot(acc);
    const Arry resultBefore = ResultOf(acc, 0, 1.0);
    const std::string first = TestTempPath(std::string("stack-a-") + c.name + "." + c.ext);
    const std::string second = TestTempPath(std::string("stack-b-") + c.name + "." + c.ext);

    const StackExportResult r = ExportStack(c.type, first.c_str(), acc, 0, 1.0, c.weights, "Summe");
    ASSERT_EQ(r.message, nullptr) << r.message;
    EXPECT_EQ(r.result, c.type <= kStackExportFits ? 4 : 2);
    EXPECT_EQ(Snapshot(acc), before);
    ASSERT_EQ(ExportStack(c.type, second.c_str(), acc, 0, 1.0, c.weights, "Summe").message, nullptr);
    EXPECT_EQ(Snapshot(acc), before);
    const std::string bytes = Bytes(first);
    EXPECT_GT(bytes.size(), size_t(kW * kH));
    EXPECT_EQ(bytes, Bytes(second));

    // The copies' result is the one the accumulator itself gives at last.
    Arry own;
    acc.GetResult(0, 1.0, own);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(FramePixel(own, x, y).Bits(), FramePixel(resultBefore, x, y).Bits()) << x << "," << y;
}

// The written files pass the format checkers (XDF has none).
TEST_P(StackExportTypes, PassesTheFormatChecker)
{
    const ExportCase& c = GetParam();
    const std::string ext = c.ext;
    const char* tool = ext == "fits" ? "fitsverify" : ext == "png" ? "pngcheck" : ext == "tif" ? "tiffinfo" : nullptr;
    if (!tool)
        return;
    StackAccumulator acc;
    Stack(acc, c.kind);
    const std::string path = TestTempPath(std::string("stack-check-") + c.name + "." + c.ext);
    ASSERT_EQ(ExportStack(c.type, path.c_str(), acc, 0, 1.0, c.weights, "Pr\xc3\xbc" "fung").message, nullptr);
    const imagetest::ToolRun run = imagetest::RunTool(tool, (ext == "fits" ? "-e " : "") + imagetest::Quoted(path));
    if (!run.present)
        return;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    if (ext == "fits") {
        EXPECT_NE(run.output.find(" and 0 error(s)"), std::string::npos) << run.output;
    }
}

// PNG and XDF hold the 16-bit result: read back through the iterator they
// give the accumulator's result bit for bit, the weight with it.
class StackExportSixteen : public StackExportTypes {};

// Reads the file through the iterator and compares it with the image: the
// colour words, and the fourth word when it carries the weights.
void ExpectReadsBackAs(const std::string& path, const Arry& expected, bool weights)
{
    ImageFileIter it;
    ASSERT_TRUE(it.Open(path.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    const Arry* back = it.GetArray();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetDimSize(0), uint32_t(kW));
    ASSERT_EQ(back->GetDimSize(1), uint32_t(kH));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const dRGB16Pixel a = FramePixel(expected, x, y), b = FramePixel(*back, x, y);
            ASSERT_EQ(b.Red(), a.Red()) << x << "," << y;
            ASSERT_EQ(b.Green(), a.Green()) << x << "," << y;
            ASSERT_EQ(b.Blue(), a.Blue()) << x << "," << y;
            if (weights) {
                ASSERT_EQ(b.Fourth(), a.Fourth()) << x << "," << y;
            }
        }
}

TEST_P(StackExportSixteen, ReadsBackAsTheResult)
{
    const ExportCase& c = GetParam();
    StackAccumulator acc;
    Stack(acc, c.kind);
    const std::string path = TestTempPath(std::string("stack-r-") + c.name + "." + c.ext);
    ASSERT_EQ(ExportStack(c.type, path.c_str(), acc, 0, 1.0, c.weights, "Summe").message, nullptr);
    ExpectReadsBackAs(path, ResultOf(acc, 0, 1.0), c.weights);
}

class StackWritersSixteen : public StackExportTypes {};

// The stack writers with 16-bit samples, given the means of a result:
// read back through the iterator they give that result bit for bit.
TEST_P(StackWritersSixteen, ReadBackAsTheResult)
{
    const ExportCase& c = GetParam();
    StackAccumulator acc;
    Stack(acc, c.kind);
    StackAccumulator means;
    means.CopyFrom(acc);
    Arry expected;
    means.GetResult(0, 1.0, expected);
    const std::string path = TestTempPath(std::string("stack-16-") + c.name + "." + c.ext);
    const char* message = c.type == kStackExportTiff ? WriteTiffStack(path.c_str(), means, false, c.weights, "Summe")
                                                     : WriteFitsStack(path.c_str(), means, false, c.weights, "Summe");
    ASSERT_EQ(message, nullptr) << message;
    // The TIFF reader gives integer colour samples the colour tag as fourth
    // word; the weight sample of TIFF is checked in the 32-bit files.
    ExpectReadsBackAs(path, expected, c.weights && c.type == kStackExportFits);
}

// The samples of a 32-bit TIFF, R G B (weight), top row first.
std::vector<uint32_t> TiffSamples(const std::string& path, int samplesPerPixel)
{
    std::vector<uint32_t> out;
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
    if (!tif)
        return out;
    uint16_t bits = 0, spp = 0;
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    EXPECT_EQ(bits, 32);
    EXPECT_EQ(spp, samplesPerPixel);
    std::vector<uint32_t> row(size_t(kW) * samplesPerPixel);
    for (int y = 0; y < kH; ++y) {
        EXPECT_EQ(TIFFReadScanline(tif, row.data(), uint32_t(y), 0), 1);
        out.insert(out.end(), row.begin(), row.end());
    }
    TIFFClose(tif);
    return out;
}

// The planes of a 32-bit FITS file, plane after plane, row 0 first.
std::vector<int32_t> FitsSamples(const std::string& path, int planes)
{
    fitsfile* f = nullptr;
    int status = 0, bitpix = 0, naxis = 0;
    long axes[3] = {0, 0, 0};
    std::vector<int32_t> out(size_t(kW) * kH * planes);
    fits_open_image(&f, path.c_str(), READONLY, &status);
    fits_get_img_param(f, 3, &bitpix, &naxis, axes, &status);
    EXPECT_EQ(bitpix, LONG_IMG);
    EXPECT_EQ(axes[0], kW);
    EXPECT_EQ(axes[1], kH);
    EXPECT_EQ(naxis > 2 ? axes[2] : 1, planes);
    int anyNull = 0;
    fits_read_img(f, TINT, 1, LONGLONG(out.size()), nullptr, out.data(), &anyNull, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return out;
}

// TIFF and FITS hold the means times 32768 with the normalisation offset:
// the very cells a normalised copy holds.
class StackExportThirtyTwo : public StackExportTypes {};

TEST_P(StackExportThirtyTwo, HoldsTheNormalisedCells)
{
    const ExportCase& c = GetParam();
    StackAccumulator acc;
    Stack(acc, c.kind);
    const std::string path = TestTempPath(std::string("stack-32-") + c.name + "." + c.ext);
    ASSERT_EQ(ExportStack(c.type, path.c_str(), acc, 0, 1.0, c.weights, "Summe").message, nullptr);
    StackAccumulator means;
    means.CopyFrom(acc);
    means.Normalize(0, 32768.0);
    const int planes = 3 + (c.weights ? 1 : 0);
    std::vector<uint32_t> expected;
    if (c.type == kStackExportTiff) {
        // Rows top first: the accumulator's last row comes first.
        for (int y = kH - 1; y >= 0; --y)
            for (int x = 0; x < kW; ++x)
                for (int i = 0; i < planes; ++i)
                    expected.push_back(means.Cell(x, y)[i < 3 ? i : 3]);
        EXPECT_EQ(TiffSamples(path, planes), expected);
    } else {
        for (int i = 0; i < planes; ++i)
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    expected.push_back(means.Cell(x, y)[i < 3 ? i : 3]);
        const std::vector<int32_t> got = FitsSamples(path, planes);
        EXPECT_EQ(std::vector<uint32_t>(got.begin(), got.end()), expected);
    }
    // The means are not a plain copy of the sums: normalising really ran.
    EXPECT_NE(means.Cell(kW / 2, kH / 2)[0], acc.Cell(kW / 2, kH / 2)[0]);
}

// A grey accumulator gives one FITS plane, read back as grey pixels.
TEST(StackExport, GreyStackWritesOneFitsPlane)
{
    StackAccumulator acc;
    Stack(acc, StackKind::Whole);
    acc.topChannel = 0;
    StackAccumulator means;
    means.CopyFrom(acc);
    Arry expected;
    means.GetResult(0, 1.0, expected);
    const std::string path = TestTempPath("stack-grey.fits");
    ASSERT_EQ(WriteFitsStack(path.c_str(), means, false, false, nullptr), nullptr);
    fitsfile* f = nullptr;
    int status = 0, naxis = 0;
    fits_open_image(&f, path.c_str(), READONLY, &status);
    fits_get_img_dim(f, &naxis, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(naxis, 2);
    ExpectReadsBackAs(path, expected, false);
}

// Nothing stacked: each type reports its message and the file that was
// there stays byte for byte.
TEST(StackExport, NothingToWriteKeepsTheOldFile)
{
    const StackAccumulator empty;
    for (const auto& [type, ext] : {std::pair{kStackExportTiff, "tif"}, std::pair{kStackExportFits, "fits"},
                                    std::pair{kStackExportPng, "png"}, std::pair{kStackExportXdf, "xdf"}}) {
        SCOPED_TRACE(ext);
        const std::string path = TestTempPath(std::string("stack-old.") + ext);
        std::ofstream(path, std::ios::binary) << "old contents";
        const StackExportResult r = ExportStack(type, path.c_str(), empty, 0, 1.0, true, nullptr);
        EXPECT_EQ(r.result, 0);
        EXPECT_NE(r.message, nullptr);
        EXPECT_EQ(Bytes(path), "old contents");
    }
}

std::vector<ExportCase> Cases(int firstType, int lastType)
{
    std::vector<ExportCase> cases;
    const struct {
        const char* name;
        StackKind kind;
    } kinds[] = {{"whole", StackKind::Whole}, {"fractional", StackKind::Fractional}, {"weighted", StackKind::Weighted}};
    const struct {
        const char* name;
        int type;
        const char* ext;
    } types[] = {{"tif", kStackExportTiff, "tif"},
                 {"fits", kStackExportFits, "fits"},
                 {"png", kStackExportPng, "png"},
                 {"xdf", kStackExportXdf, "xdf"}};
    // Names outlive the cases: a list that never moves its strings.
    static std::deque<std::string> names;
    for (const auto& k : kinds)
        for (const auto& t : types)
            for (bool w : {false, true}) {
                if (t.type < firstType || t.type > lastType)
                    continue;
                names.push_back(std::string(k.name) + "_" + t.name + (w ? "_weights" : ""));
                cases.push_back({names.back().c_str(), k.kind, t.type, t.ext, w});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(All, StackExportTypes, ::testing::ValuesIn(Cases(kStackExportTiff, kStackExportXdf)),
                         NamedCaseName());
INSTANTIATE_TEST_SUITE_P(PngXdf, StackExportSixteen, ::testing::ValuesIn(Cases(kStackExportPng, kStackExportXdf)),
                         NamedCaseName());
INSTANTIATE_TEST_SUITE_P(TiffFits, StackExportThirtyTwo,
                         ::testing::ValuesIn(Cases(kStackExportTiff, kStackExportFits)), NamedCaseName());
INSTANTIATE_TEST_SUITE_P(TiffFits, StackWritersSixteen, ::testing::ValuesIn(Cases(kStackExportTiff, kStackExportFits)),
                         NamedCaseName());

}  // namespace

}  // namespace ORV_UNITY_ID
