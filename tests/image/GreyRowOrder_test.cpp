// A reader asked for grey rows keeps a plain unsigned 16-bit FITS plane in
// the file's row order; every other file is read as before. Whatever order
// the samples came in, the cursor, the array and every colour plane copied
// from the frame (with its statistics) are word for word those of the frame
// read packed or read into columns, on frames as cameras give them.
#include "image/ImageFileIter.h"

#include <gtest/gtest.h>

#include <fitsio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Arr2DIter.h"
#include "base/Arry.h"
#include "base/ArryDim.h"
#include "data/UnknownFile.h"
#include "image/ColourPlaneIter.h"
#include "image/ImageDataFormat.h"
#include "image/CursorPixels.h"
#include "image/ImageFileTestUtil.h"
#include "image/dRGB16Pixel.h"
#include "support/OmpThreads.h"

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// A night sky in ADU: a background rising 15 % across the frame, noise,
// stars (a few saturated), and hot pixels at the top of the range.
std::vector<double> SkyValues(long w, long h, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0.0, 14.0);
    std::vector<double> v(size_t(w * h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            v[size_t(y * w + x)] = 1200.0 * (1.0 + 0.15 * double(x + y) / double(w + h)) + noise(rng);
    std::uniform_real_distribution<double> place(0.0, 1.0);
    const int stars = int(std::max<long>(3, w * h / 900));
    for (int s = 0; s < stars; ++s) {
        const double cx = place(rng) * double(w), cy = place(rng) * double(h);
        const double peak = s % 7 == 0 ? 90000.0 : 300.0 + 40000.0 * place(rng) * place(rng);
        for (long y = std::max<long>(0, long(cy) - 6); y < std::min<long>(h, long(cy) + 7); ++y)
            for (long x = std::max<long>(0, long(cx) - 6); x < std::min<long>(w, long(cx) + 7); ++x) {
                const double r2 = (double(x) - cx) * (double(x) - cx) + (double(y) - cy) * (double(y) - cy);
                v[size_t(y * w + x)] += peak * std::exp(-r2 / (2.0 * 1.6 * 1.6));
            }
    }
    for (int k = 0; k < int(std::max<long>(2, w * h / 5000)); ++k)
        v[size_t(rng() % uint32_t(w * h))] = 65535.0;
    for (double& s : v)
        s = std::min(s, 65535.0);
    return v;
}

struct FitsKind {
    const char* name;
    int bitpix;
    double bscale, bzero; // written as keys (physical = stored * bscale + bzero)
    double offset;        // subtracted from the sky's ADU before writing
    bool rowOrder;        // the reader keeps the file's rows
    int planes = 1;       // more: the same sky in each
    bool rice = false;    // tile-compressed
};

// The sky written as a FITS file of the kind: physical values through
// CFITSIO's own scaling, as other programs write them.
void WriteSky(const std::string& path, const FitsKind& k, long w, long h, uint32_t seed)
{
    ::unlink(path.c_str());
    std::vector<double> v = SkyValues(w, h, seed);
    for (double& s : v) {
        s -= k.offset;
        if (k.bitpix == BYTE_IMG)
            s = std::floor(s / 257.0);
        else if (k.bitpix > 0)
            s = std::round(s);
    }
    fitsfile* f = nullptr;
    int status = 0;
    long axes[3] = {w, h, k.planes};
    fits_create_diskfile(&f, path.c_str(), &status);
    if (k.rice)
        fits_set_compression_type(f, RICE_1, &status);
    fits_create_img(f, k.bitpix, k.planes > 1 ? 3 : 2, axes, &status);
    // USHORT_IMG sets the unsigned convention itself (a compressed HDU
    // takes no keys written over it).
    if (k.bitpix != USHORT_IMG && (k.bscale != 1.0 || k.bzero != 0.0)) {
        double scale = k.bscale, zero = k.bzero;
        fits_update_key(f, TDOUBLE, "BSCALE", &scale, nullptr, &status);
        fits_update_key(f, TDOUBLE, "BZERO", &zero, nullptr, &status);
        fits_set_bscale(f, scale, zero, &status);
    }
    // Unsigned samples as a camera's driver hands them over (only these
    // files: the others' values may lie below zero).
    std::vector<uint16_t> samples;
    if (k.bitpix == USHORT_IMG)
        samples.assign(v.begin(), v.end());
    for (int p = 0; p < k.planes; ++p) {
        const LONGLONG first = 1 + LONGLONG(p) * LONGLONG(v.size());
        if (k.bitpix == USHORT_IMG)
            fits_write_img(f, TUSHORT, first, LONGLONG(v.size()), samples.data(), &status);
        else
            fits_write_img(f, TDOUBLE, first, LONGLONG(v.size()), v.data(), &status);
    }
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

using imagetest::CursorPixels;

std::vector<uint64_t> ArrayPixels(const Arry& a)
{
    Arr2DIter it;
    it.Init(&a);
    std::vector<uint64_t> out;
    for (uint32_t y = 0; y < it.Lane(1).count; ++y)
        for (uint32_t x = 0; x < it.Lane(0).count; ++x)
            out.push_back(PixelBits(a, int32_t(x), int32_t(y)));
    return out;
}

// A plane copied from a frame's samples: its values, size, axes and
// statistics, compared whole.
struct PlaneCopy {
    std::vector<uint16_t> values;
    int32_t width = 0, height = 0, originX = 0, originY = 0;
    double mean = 0.0, sigma = 0.0, skyLevel = 0.0, skyNoise = 0.0;
    uint16_t maxValue = 0;
    int32_t maxCount = 0;

    bool operator==(const PlaneCopy&) const = default;
};

struct PlaneKind {
    const char* name;
    int plane;
    int flags;
    bool section;
};

const PlaneKind kPlanes[] = {
    {"every pixel", 1, kPlaneNotMosaic | kPlaneStatistics, false},
    {"every pixel of a section", 1, kPlaneNotMosaic | kPlaneStatistics, true},
    {"red of a mosaic", 0, 2 | kPlaneStatistics, false},
    {"mean of the greens", kPlaneGreenMean, 1 | kPlaneStatistics, false},
    {"green rows of a section", kPlaneGreenRows, 3 | kPlaneStatistics, true},
};

PlaneCopy CopyPlane(ImageFileIter& frame, const PlaneKind& k)
{
    PlaneCopy out;
    const std::optional<PlaneSource> source = PlaneSource::OfFrame(frame);
    if (!source)
        return out;
    SubFieldRange section[2];
    section[0].start = 3;
    section[0].count = std::max<uint32_t>(1, frame.Columns() - 5);
    section[1].start = 1;
    section[1].count = std::max<uint32_t>(1, frame.Rows() - 2);
    ColourPlaneIter it;
    const uint16_t* p = it.Extract(*source, k.plane, k.flags, k.section ? section : nullptr);
    if (!p)
        return out;
    out.values.assign(p, p + it.pixelCount);
    out.width = it.Width();
    out.height = it.Height();
    out.originX = it.axisX.origin;
    out.originY = it.axisY.origin;
    out.mean = it.mean;
    out.sigma = it.sigma;
    out.skyLevel = it.skyLevel;
    out.skyNoise = it.skyNoise;
    out.maxValue = it.maxValue;
    out.maxCount = it.maxCount;
    return out;
}

// The frame at path read three ways: packed pixels, grey columns and grey
// rows. A frame of one plane is taken in rows; the three agree on every
// pixel, every plane and every text.
void ExpectRowsReadAsColumns(const std::string& path, bool rowOrder)
{
    ImageFileIter packed, columns, rows;
    columns.greyFrames = true;
    rows.greyFrames = kGreyRows;
    const bool opened = packed.Open(path.c_str(), 0, true, FileKindUnknown);
    ASSERT_EQ(columns.Open(path.c_str(), 0, true, FileKindUnknown), opened) << columns.ErrorText();
    ASSERT_EQ(rows.Open(path.c_str(), 0, true, FileKindUnknown), opened) << rows.ErrorText();
    EXPECT_STREQ(rows.ErrorText(), packed.ErrorText());
    EXPECT_STREQ(columns.ErrorText(), packed.ErrorText());
    if (!opened)
        return;
    EXPECT_EQ((rows.SourceKind() == kSourceGreyRows), rowOrder);
    EXPECT_EQ(rows.GreySamples() != nullptr, rowOrder);
    EXPECT_FALSE((columns.SourceKind() == kSourceGreyRows));
    EXPECT_EQ(rows.Columns(), packed.Columns());
    EXPECT_EQ(rows.Rows(), packed.Rows());
    EXPECT_EQ(CursorPixels(rows), CursorPixels(packed));
    for (const PlaneKind& k : kPlanes) {
        SCOPED_TRACE(k.name);
        const PlaneCopy fromRows = CopyPlane(rows, k);
        EXPECT_FALSE(fromRows.values.empty());
        EXPECT_TRUE(fromRows == CopyPlane(columns, k));
        EXPECT_TRUE(fromRows == CopyPlane(packed, k));
    }
    const Arry* a = rows.GetArray();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(ArrayPixels(*a), ArrayPixels(*packed.GetArray()));
}

class GreyRowOrderKinds : public ::testing::TestWithParam<FitsKind> {};

TEST_P(GreyRowOrderKinds, FrameReadInRowsIsTheFrameReadInColumns)
{
    const FitsKind& k = GetParam();
    const std::string path = TestTempPath(std::string("grey_rows_") + k.name + ".fits");
    // An odd width, so no row starts on the boundary of a vector.
    WriteSky(path, k, 333, 211, 7);
    ExpectRowsReadAsColumns(path, k.rowOrder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, GreyRowOrderKinds,
    ::testing::Values(FitsKind{"unsigned16", USHORT_IMG, 1.0, 32768.0, 0.0, true},
                      FitsKind{"unsigned16_rice", USHORT_IMG, 1.0, 32768.0, 0.0, true, 1, true},
                      // Signed samples: the sky lies below zero.
                      FitsKind{"signed16", SHORT_IMG, 1.0, 0.0, 33000.0, true},
                      FitsKind{"scaled16", SHORT_IMG, 2.0, 100.0, 0.0, true},
                      FitsKind{"scaled16_negative", SHORT_IMG, 2.0, -4990.0, 5000.0, true},
                      FitsKind{"byte", BYTE_IMG, 1.0, 0.0, 0.0, true},
                      FitsKind{"long32", LONG_IMG, 1.0, 0.0, 0.0, true},
                      FitsKind{"float32", FLOAT_IMG, 1.0, 0.0, 0.0, true},
                      // Colour frames stay packed pixels.
                      FitsKind{"rgb16", USHORT_IMG, 1.0, 32768.0, 0.0, false, 3}),
    [](const ::testing::TestParamInfo<FitsKind>& i) { return std::string(i.param.name); });

// Frames read in many bands of rows, narrow and wide, a single row and a
// single column: every sample lands in its place.
TEST(GreyRowOrder, FramesOfEveryShapeKeepTheirSamples)
{
    const FitsKind k{"unsigned16", USHORT_IMG, 1.0, 32768.0, 0.0, true};
    const FitsKind rice{"unsigned16_rice", USHORT_IMG, 1.0, 32768.0, 0.0, true, 1, true};
    const struct {
        long w, h;
        const FitsKind* kind;
    } sizes[] = {{37, 9001, &k}, {4099, 70, &k}, {1, 50, &k}, {50, 1, &k}, {8, 8, &k}, {65, 129, &k},
                 {37, 9001, &rice}, {4099, 70, &rice}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h) + " " + s.kind->name);
        const std::string path = TestTempPath("grey_rows_shape.fits");
        WriteSky(path, *s.kind, s.w, s.h, uint32_t(s.w * 31 + s.h));
        ImageFileIter packed, rows;
        rows.greyFrames = kGreyRows;
        ASSERT_TRUE(packed.Open(path.c_str(), 0, true, FileKindUnknown)) << packed.ErrorText();
        ASSERT_TRUE(rows.Open(path.c_str(), 0, true, FileKindUnknown)) << rows.ErrorText();
        EXPECT_TRUE((rows.SourceKind() == kSourceGreyRows));
        EXPECT_EQ(CursorPixels(rows), CursorPixels(packed));
        Arry seen;
        ASSERT_TRUE(rows.ReadInto(seen));
        EXPECT_EQ(ArrayPixels(seen), ArrayPixels(*packed.GetArray()));
    }
}

// A file cut short in its data gives the reader's error in rows as in
// columns; the next whole frame is read into the same reader correctly.
TEST(GreyRowOrder, TruncatedFileFailsAsInColumns)
{
    const FitsKind k{"unsigned16", USHORT_IMG, 1.0, 32768.0, 0.0, true};
    const std::string whole = TestTempPath("grey_rows_whole.fits"), cut = TestTempPath("grey_rows_cut.fits");
    WriteSky(whole, k, 301, 203, 5);
    std::vector<uint8_t> bytes = ReadBytes(whole);
    bytes.resize(bytes.size() - 2880 - 1000);
    WriteBytes(cut, bytes);
    ImageFileIter packed, rows;
    rows.greyFrames = kGreyRows;
    EXPECT_FALSE(packed.Open(cut.c_str(), 0, true, FileKindUnknown));
    EXPECT_FALSE(rows.Open(cut.c_str(), 0, true, FileKindUnknown));
    EXPECT_STRNE(rows.ErrorText(), "");
    EXPECT_STREQ(rows.ErrorText(), packed.ErrorText());
    ASSERT_TRUE(rows.Open(whole.c_str(), 0, true, FileKindUnknown)) << rows.ErrorText();
    EXPECT_TRUE((rows.SourceKind() == kSourceGreyRows));
    ExpectRowsReadAsColumns(whole, true);
}

// A copy of a grey source keeps its order; a reader that reads a frame in
// rows after one in columns (and back) refills its block correctly.
TEST(GreyRowOrder, CopiesAndRefilledBlocksKeepTheOrder)
{
    const FitsKind k{"unsigned16", USHORT_IMG, 1.0, 32768.0, 0.0, true};
    const std::string a = TestTempPath("grey_rows_a.fits"), b = TestTempPath("grey_rows_b.fits");
    WriteSky(a, k, 131, 77, 11);
    WriteSky(b, k, 131, 77, 12);
    ImageFileIter it, copy, packedB;
    it.greyFrames = true;
    copy.greyFrames = true;
    ASSERT_TRUE(packedB.Open(b.c_str(), 0, true, FileKindUnknown));
    ASSERT_TRUE(it.Open(a.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_FALSE((it.SourceKind() == kSourceGreyRows));
    it.greyFrames = kGreyRows;
    ASSERT_TRUE(it.Open(b.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_TRUE((it.SourceKind() == kSourceGreyRows));
    ASSERT_TRUE(copy.AdoptGreyCopy(it));
    EXPECT_TRUE((copy.SourceKind() == kSourceGreyRows));
    EXPECT_EQ(CursorPixels(copy), CursorPixels(packedB));
    EXPECT_EQ(ArrayPixels(*copy.GetArray()), ArrayPixels(*packedB.GetArray()));
    it.greyFrames = kGreyColumns;
    ASSERT_TRUE(it.Open(b.c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
    EXPECT_FALSE((it.SourceKind() == kSourceGreyRows));
    EXPECT_EQ(CursorPixels(it), CursorPixels(packedB));
}

// Frames read into columns in whole bands of 64 rows, whose columns start
// on 16-byte boundaries (heights of multiples of 8), beside bands and
// blocks cut short by the frame's edges: every sample in its place, on one
// thread and on four, and the columns agree with a reader of the same file
// after a frame of another size filled its block.
TEST(GreyRowOrder, ColumnsOfWholeBandsKeepTheirSamples)
{
    const FitsKind k{"unsigned16", USHORT_IMG, 1.0, 32768.0, 0.0, true};
    const struct {
        long w, h;
    } sizes[] = {{1000, 640}, {333, 136}, {4099, 72}, {48, 2000}, {16, 64}, {1001, 645}};
    const std::string other = TestTempPath("grey_columns_other.fits");
    WriteSky(other, k, 517, 203, 3);
    for (const auto& s : sizes)
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h) + ", threads " + std::to_string(threads));
            OmpThreads t(threads);
            const std::string path = TestTempPath("grey_columns_bands.fits");
            WriteSky(path, k, s.w, s.h, uint32_t(s.w * 17 + s.h));
            ImageFileIter packed, columns;
            columns.greyFrames = kGreyColumns;
            ASSERT_TRUE(packed.Open(path.c_str(), 0, true, FileKindUnknown)) << packed.ErrorText();
            ASSERT_TRUE(columns.Open(other.c_str(), 0, true, FileKindUnknown)) << columns.ErrorText();
            ASSERT_TRUE(columns.Open(path.c_str(), 0, true, FileKindUnknown)) << columns.ErrorText();
            EXPECT_FALSE((columns.SourceKind() == kSourceGreyRows));
            EXPECT_NE(columns.GreySamples(), nullptr);
            EXPECT_EQ(CursorPixels(columns), CursorPixels(packed));
            EXPECT_EQ(ArrayPixels(*columns.GetArray()), ArrayPixels(*packed.GetArray()));
        }
}

// A reader holding a grey frame of the same size takes a copy of another's
// samples into its own block (no second block is made while both readers
// of a stack hold theirs); of another size, into a new one. The samples are
// the other's either way.
TEST(GreyRowOrder, CopyIntoAReaderOfTheSameSizeKeepsItsBlock)
{
    const FitsKind k{"unsigned16", USHORT_IMG, 1.0, 32768.0, 0.0, true};
    const std::string a = TestTempPath("grey_copy_a.fits"), b = TestTempPath("grey_copy_b.fits"),
                      small = TestTempPath("grey_copy_small.fits");
    WriteSky(a, k, 400, 256, 21);
    WriteSky(b, k, 400, 256, 22);
    WriteSky(small, k, 120, 64, 23);
    ImageFileIter reader, master, packedB;
    reader.greyFrames = kGreyColumns;
    master.greyFrames = kGreyColumns;
    ASSERT_TRUE(packedB.Open(b.c_str(), 0, true, FileKindUnknown));
    ASSERT_TRUE(master.Open(b.c_str(), 0, true, FileKindUnknown)) << master.ErrorText();
    ASSERT_TRUE(reader.Open(a.c_str(), 0, true, FileKindUnknown)) << reader.ErrorText();
    const uint16_t* const own = reader.GreySamples();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(reader.AdoptGreyCopy(master));
    EXPECT_EQ(reader.GreySamples(), own);
    EXPECT_NE(reader.GreySamples(), master.GreySamples());
    EXPECT_EQ(CursorPixels(reader), CursorPixels(packedB));
    EXPECT_EQ(ArrayPixels(*reader.GetArray()), ArrayPixels(*packedB.GetArray()));
    // The master's samples are its own still.
    EXPECT_EQ(CursorPixels(master), CursorPixels(packedB));
    ImageFileIter other;
    other.greyFrames = kGreyColumns;
    ASSERT_TRUE(other.Open(small.c_str(), 0, true, FileKindUnknown)) << other.ErrorText();
    ASSERT_TRUE(other.AdoptGreyCopy(master));
    EXPECT_EQ(CursorPixels(other), CursorPixels(packedB));
    EXPECT_EQ(other.Columns(), packedB.Columns());
    EXPECT_EQ(other.Rows(), packedB.Rows());
}

}  // namespace

}  // namespace ORV_UNITY_ID
