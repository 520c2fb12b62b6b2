// The stack's readers may keep plain unsigned 16-bit grey frames in the
// file's row order, in columns or as packed pixels: on frames as cameras
// give them (a sky gradient, stars, hot pixels at the top of the range, odd
// sizes, files written by other programs with their own scaling) the stack
// is word for word the same in each form, on one thread and on several.
#include "imagedoc/StackJob.h"

#include <gtest/gtest.h>

#include <fitsio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "base/SteppedJob.h"
#include "data/UnknownFile.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "stack/StackOptions.h"
#include "support/ListEntries.h"
#include "support/OmpThreads.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

constexpr int kFrames = 6;

// Frame f's sky in ADU: a background rising 15 % across the frame, noise,
// stars (some saturated) moved by (dx, dy), and hot pixels at 65535.
std::vector<double> Sky(long w, long h, int f, double dx, double dy)
{
    std::mt19937 rng(uint32_t(31 + f));
    std::normal_distribution<double> noise(0.0, 25.0);
    std::vector<double> v(size_t(w * h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            v[size_t(y * w + x)] = 1500.0 * (1.0 + 0.15 * double(x + y) / double(w + h)) + noise(rng);
    std::mt19937 place(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int s = 0; s < 14; ++s) {
        const double cx = u(place) * double(w) + dx, cy = u(place) * double(h) + dy;
        const double peak = s % 5 == 0 ? 90000.0 : 500.0 + 30000.0 * u(place);
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                const double r2 = (double(x) - cx) * (double(x) - cx) + (double(y) - cy) * (double(y) - cy);
                v[size_t(y * w + x)] += peak * std::exp(-r2 / (2.0 * 1.5 * 1.5));
            }
    }
    // Hot pixels stay where the sensor has them, whatever the shift.
    for (const long k : {3L * w + 7, (h / 2) * w + w / 3, (h - 2) * w + w - 3})
        v[size_t(k)] = 65535.0;
    for (double& s : v)
        s = std::clamp(std::round(s), 0.0, 65535.0);
    return v;
}

struct FileKind {
    const char* name;
    int bitpix;   // USHORT_IMG: unsigned samples as a camera driver writes them
    double bzero; // else written as a key with stored = physical - bzero
    bool rice = false;
    double offset = 0.0; // taken off the sky's ADU before writing
};

// The sky written through CFITSIO, as other programs write their files.
void WriteFrame(const std::string& path, const FileKind& k, long w, long h, std::vector<double> v)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    long axes[2] = {w, h};
    fits_create_diskfile(&f, path.c_str(), &status);
    if (k.rice)
        fits_set_compression_type(f, RICE_1, &status);
    fits_create_img(f, k.bitpix, 2, axes, &status);
    for (double& s : v)
        s -= k.offset;
    if (k.bitpix == USHORT_IMG) {
        const std::vector<uint16_t> samples(v.begin(), v.end());
        fits_write_img(f, TUSHORT, 1, LONGLONG(v.size()), const_cast<uint16_t*>(samples.data()), &status);
    } else {
        // Signed samples saturate at the top of their range.
        for (double& s : v)
            s = std::min(s, k.bzero + 32767.0);
        double scale = 1.0, zero = k.bzero;
        fits_update_key(f, TDOUBLE, "BSCALE", &scale, nullptr, &status);
        fits_update_key(f, TDOUBLE, "BZERO", &zero, nullptr, &status);
        fits_set_bscale(f, scale, zero, &status);
        fits_write_img(f, TDOUBLE, 1, LONGLONG(v.size()), v.data(), &status);
    }
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

uint64_t Hash(const Arry& a, int w, int h)
{
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const dRGB16Pixel p = DocPixel(a, x, y);
            for (int c = 0; c < 4; ++c)
                hash = (hash ^ p.word[c]) * 1099511628211ull;
        }
    return hash;
}

struct RowsCase {
    const char* name;
    FileKind kind;
    int w, h;
    bool sigma; // sigma clipping with its second pass, else the mean
};

class StackGreyRows : public ::testing::TestWithParam<RowsCase> {
protected:
    void SetUp() override
    {
        const RowsCase& c = GetParam();
        // Fractional shifts, a whole-pixel one and a turned frame.
        const double shifts[kFrames][3] = {{0, 0, 0},      {0.37, -1.62, 0},   {-2.0, 1.0, 0},
                                           {1.81, 0.55, 0.4}, {-0.93, -0.28, 0}, {2.5, 1.25, -0.3}};
        for (int f = 0; f < kFrames; ++f) {
            const std::string path =
                TestTempPath(std::string("grey_rows_") + c.name + "_" + std::to_string(f) + ".fits");
            WriteFrame(path, c.kind, c.w, c.h, Sky(c.w, c.h, f, shifts[f][0], shifts[f][1]));
            ListShiftedFrame(list, f, path, shifts[f][0], shifts[f][1], shifts[f][2]);
        }
        list.Master_Index = 0;
        list.StackOptions = c.sigma ? uint32_t(StackOptSigmaClip) : uint32_t(kStackOptionsDefault);
        list.SigmaKappa = 200;
        ImageFileIter it;
        ASSERT_TRUE(it.Open(list.Name(0).c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        ASSERT_TRUE(it.ReadInto(master));
    }

    // The stack with the readers holding grey frames in form, on threads;
    // rowSteps counts the steps whose frame the reader held as grey rows.
    uint64_t Stack(uint8_t form, int threads, int* rowSteps = nullptr)
    {
        const RowsCase& c = GetParam();
        OmpThreads t(threads);
        ImageList own = list;
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        StackJob job(own, doc.View().ownParams);
        job.greyForm = form;
        PlainPassEnds ends;
        job.passEnds = &ends;
        job.SetReference(own.GetEntry(own.Master_Index), false);
        job.BuildFrameList();
        job.accumulator.SetSize(uint32_t(c.w), uint32_t(c.h), 1.0);
        if (c.sigma) {
            job.combine.Begin(2, job.accumulator);
            job.combine.SetKappa(own.SigmaKappa / 100.0f);
        }
        job.PrepareMaster(master);
        job.Prepare();
        StepResult r = StepContinue;
        for (int steps = 0; r != StepFinished && r != StepFailed && r != StepPaused && steps < 100; ++steps) {
            r = job.Step();
            if (rowSteps && job.Frame().SourceKind() == kSourceGreyRows)
                ++*rowSteps;
        }
        job.Finish(r);
        EXPECT_EQ(r, StepFinished) << ends.lastFileError;
        EXPECT_EQ(job.accumulator.frameCount, uint32_t(kFrames));
        Arry result;
        job.accumulator.GetResult(own.ZeroOffset, own.NormalGain, result);
        return Hash(result, c.w, c.h);
    }

    ImageList list;
    Arry master;
};

} // namespace

TEST_P(StackGreyRows, StackIsWordForWordTheOneOfColumnsAndOfPackedPixels)
{
    int rowSteps = 0;
    const uint64_t rows = Stack(kGreyRows, 1, &rowSteps);
    EXPECT_GT(rowSteps, 0);
    EXPECT_EQ(Stack(kGreyColumns, 1), rows);
    EXPECT_EQ(Stack(kGreyNone, 1), rows);
    EXPECT_EQ(Stack(kGreyRows, 3), rows);
    EXPECT_EQ(Stack(kGreyColumns, 4), rows);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StackGreyRows,
    ::testing::Values(RowsCase{"unsigned_odd_sigma", {"u", USHORT_IMG, 0.0}, 61, 47, true},
                      RowsCase{"unsigned_odd_mean", {"u", USHORT_IMG, 0.0}, 61, 47, false},
                      RowsCase{"unsigned_wide_sigma", {"u", USHORT_IMG, 0.0}, 130, 33, true},
                      // Large enough for the scans to share the rows out.
                      RowsCase{"unsigned_large_sigma", {"u", USHORT_IMG, 0.0}, 401, 263, true},
                      // Signed samples (BZERO 0) saturating at 32767.
                      RowsCase{"signed_bzero_sigma", {"s", SHORT_IMG, 0.0}, 61, 47, true},
                      // Tile-compressed.
                      RowsCase{"rice_sigma", {"r", USHORT_IMG, 0.0, true}, 61, 47, true},
                      // A signed file whose sky lies partly below zero.
                      RowsCase{"signed_below_zero_sigma", {"n", SHORT_IMG, 0.0, false, 2500.0}, 61, 47, true}),
    [](const ::testing::TestParamInfo<RowsCase>& i) { return std::string(i.param.name); });

}  // namespace ORV_UNITY_ID
