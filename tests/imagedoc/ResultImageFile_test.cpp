// The end of a stack as the stack command has it: the result image taken
// from the accumulator and written as a FITS file. On frames as cameras give
// them (a sky gradient, stars, some saturated, hot pixels at the top of the
// range, odd sizes, grey and colour), sigma clipping and the mean, the image
// and the file are word for word the ones this program has always made, on
// one thread and on several; a save cut off while writing keeps the old file.
#include "imagedoc/StackJob.h"

#include <gtest/gtest.h>

#include <fitsio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "DocTestSupport.h"
#include "base/SteppedJob.h"
#include "data/UnknownFile.h"
#include "image/FitsWriter.h"
#include "image/ImageFileIter.h"
#include "imagedoc/ImageDocument.h"
#include "stack/StackOptions.h"
#include "support/FileSizeLimit.h"
#include "support/ListEntries.h"
#include "support/OmpThreads.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

using file_size_fixture::FileSizeLimit;

namespace {

constexpr int kFrames = 5;

// Frame f's sky in ADU for colour c: a background rising across the frame,
// noise, stars moved by (dx, dy), one of them saturated, and hot pixels at
// 65535 where the sensor has them.
std::vector<uint16_t> Sky(long w, long h, int f, int c, double dx, double dy)
{
    std::mt19937 rng(uint32_t(71 + 3 * f + c));
    std::normal_distribution<double> noise(0.0, 20.0);
    const double tint[3] = {1.0, 0.85, 1.2};
    std::vector<double> v(size_t(w * h));
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            v[size_t(y * w + x)] = 1300.0 * tint[c] * (1.0 + 0.2 * double(x) / double(w)) + noise(rng);
    std::mt19937 place(9);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int s = 0; s < 12; ++s) {
        const double cx = u(place) * double(w) + dx, cy = u(place) * double(h) + dy;
        const double peak = s == 0 ? 90000.0 : 400.0 + 25000.0 * u(place);
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                const double r2 = (double(x) - cx) * (double(x) - cx) + (double(y) - cy) * (double(y) - cy);
                v[size_t(y * w + x)] += tint[c] * peak * std::exp(-r2 / (2.0 * 1.4 * 1.4));
            }
    }
    for (const long k : {2L * w + 5, (h / 2) * w + w / 4, (h - 1) * w + w - 2})
        v[size_t(k)] = 65535.0;
    std::vector<uint16_t> out(v.size());
    for (size_t k = 0; k < v.size(); ++k)
        out[k] = uint16_t(std::clamp(std::round(v[k]), 0.0, 65535.0));
    return out;
}

// The frame through CFITSIO as a camera program writes it: one plane, or
// three for colour.
void WriteFrame(const std::string& path, long w, long h, int planes, int f, double dx, double dy)
{
    ::unlink(path.c_str());
    fitsfile* file = nullptr;
    int status = 0;
    long axes[3] = {w, h, planes};
    fits_create_diskfile(&file, path.c_str(), &status);
    fits_create_img(file, USHORT_IMG, planes > 1 ? 3 : 2, axes, &status);
    for (int c = 0; c < planes; ++c) {
        std::vector<uint16_t> samples = Sky(w, h, f, c, dx, dy);
        fits_write_img(file, TUSHORT, 1 + LONGLONG(c) * w * h, LONGLONG(samples.size()), samples.data(), &status);
    }
    fits_close_file(file, &status);
    ASSERT_EQ(status, 0);
}

uint64_t Fnv(uint64_t hash, uint8_t byte)
{
    return (hash ^ byte) * 1099511628211ull;
}

uint64_t ImageHash(const Arry& a, int w, int h)
{
    uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const dRGB16Pixel p = DocPixel(a, x, y);
            for (int c = 0; c < 4; ++c) {
                hash = Fnv(hash, uint8_t(p.word[c]));
                hash = Fnv(hash, uint8_t(p.word[c] >> 8));
            }
        }
    return hash;
}

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint64_t FileHash(const std::string& path)
{
    uint64_t hash = 14695981039346656037ull;
    for (const uint8_t b : FileBytes(path))
        hash = Fnv(hash, b);
    return hash;
}

struct ResultCase {
    const char* name;
    int w, h;
    int planes; // 1 grey, 3 colour
    bool sigma; // sigma clipping with its second pass, else the mean
    // The image and the file this program makes of the stack.
    uint64_t image, file;
};

void PrintTo(const ResultCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResultImageFile : public ::testing::TestWithParam<ResultCase> {
protected:
    void SetUp() override
    {
        const ResultCase& c = GetParam();
        // Fractional shifts, a whole-pixel one and a turned frame.
        const double shifts[kFrames][3] = {
            {0, 0, 0}, {0.41, -1.37, 0}, {-2.0, 1.0, 0}, {1.73, 0.62, 0.35}, {-0.88, -0.31, 0}};
        for (int f = 0; f < kFrames; ++f) {
            const std::string path = TestTempPath(std::string("result_") + c.name + "_" + std::to_string(f) + ".fits");
            WriteFrame(path, c.w, c.h, c.planes, f, shifts[f][0], shifts[f][1]);
            ListShiftedFrame(list, f, path, shifts[f][0], shifts[f][1], shifts[f][2]);
        }
        list.Master_Index = 0;
        list.StackOptions = c.sigma ? uint32_t(StackOptSigmaClip) : uint32_t(kStackOptionsDefault);
        list.SigmaKappa = 200;
        ImageFileIter it;
        ASSERT_TRUE(it.Open(list.Name(0).c_str(), 0, true, FileKindUnknown)) << it.ErrorText();
        ASSERT_TRUE(it.ReadInto(master));
    }

    // The stack's result on threads.
    Arry Stack(int threads)
    {
        const ResultCase& c = GetParam();
        OmpThreads t(threads);
        ImageList own = list;
        ScriptedImageQuestions questions;
        ImageDocument doc(questions);
        StackJob job(own, doc.View().ownParams);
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
        for (int steps = 0; r != StepFinished && r != StepFailed && r != StepPaused && steps < 100; ++steps)
            r = job.Step();
        job.Finish(r);
        EXPECT_EQ(r, StepFinished) << ends.lastFileError;
        EXPECT_EQ(job.accumulator.frameCount, uint32_t(kFrames));
        Arry result;
        job.accumulator.GetResult(own.ZeroOffset, own.NormalGain, result);
        return result;
    }

    ImageList list;
    Arry master;
};

constexpr const char* kComment = "result_0.fits : Stack(5)\r\nSigma-Clipping < 2 Sigma\r\n";

} // namespace

TEST_P(ResultImageFile, ImageAndFileAreWordForWordTheProgramsOwn)
{
    const ResultCase& c = GetParam();
    const std::string path = TestTempPath(std::string("result_") + c.name + "_stack.fits");
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        const Arry result = Stack(threads);
        EXPECT_EQ(ImageHash(result, c.w, c.h), c.image);
        // Written over the file of the last round, as a user saves again.
        {
            OmpThreads t(threads);
            ASSERT_EQ(WriteFitsImage(path.c_str(), result, false, c.planes == 1, kComment), nullptr);
        }
        EXPECT_EQ(FileHash(path), c.file);
    }
}

// Large enough for the rows to be coded by the team: the file stops growing
// in the middle, the save fails with the writer's text, and the old file
// stays as it was, with no temporary file left beside it.
TEST_P(ResultImageFile, SaveCutOffWhileWritingKeepsTheOldFile)
{
    const ResultCase& c = GetParam();
    if (int64_t(c.w) * c.h < 65536)
        GTEST_SKIP() << "a file this small is written on one thread, and whole within the limit";
    const Arry result = Stack(4);
    const std::string folder = TestTempPath(std::string("result_cut_") + c.name);
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/stack.fits";
    {
        std::ofstream(path, std::ios::binary) << "old";
    }
    const char* error = nullptr;
    {
        OmpThreads t(4);
        FileSizeLimit limit(16 * 1024);
        error = WriteFitsImage(path.c_str(), result, false, c.planes == 1, kComment);
    }
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error, kFitsWriteErrorText);
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(::rmdir(folder.c_str()), -1); // the old file is still in it
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_EQ(::rmdir(folder.c_str()), 0); // and nothing else
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, ResultImageFile,
    ::testing::Values(ResultCase{"grey_odd_sigma", 61, 47, 1, true,
                                 15214470286298384852ull, 15411623118809035928ull},
                      ResultCase{"grey_odd_mean", 61, 47, 1, false,
                                 16813345556475346631ull, 12187695835670463558ull},
                      // Large enough for the result and the file to be shared out.
                      ResultCase{"grey_large_sigma", 401, 263, 1, true,
                                 3834411877674627880ull, 3664527661672924800ull},
                      ResultCase{"grey_wide_mean", 1001, 67, 1, false,
                                 14564467364170044752ull, 3585668662958002848ull},
                      ResultCase{"colour_odd_sigma", 301, 229, 3, true,
                                 12299486146923348739ull, 9584537447647140086ull},
                      ResultCase{"colour_odd_mean", 301, 229, 3, false,
                                 5380098995108997590ull, 7179687096930392787ull}),
    [](const ::testing::TestParamInfo<ResultCase>& i) { return std::string(i.param.name); });

}  // namespace ORV_UNITY_ID
