#include "image/FitsWriter.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "base/Arry.h"
#include "image/ImageFileTestUtil.h"
#include "image/dRGB16Pixel.h"
#include "support/FileSizeLimit.h"

// CFITSIO's Rice coder of 16-bit samples (exported by the library, declared
// without C linkage in its internal header).
extern "C" int fits_rcomp_short(short a[], int nx, unsigned char* c, int clen, int nblock);

namespace ORV_UNITY_ID {

namespace {

using namespace imagetest;

// Samples of a 16-bit plane.
enum class Samples { Constant, Noise, Smooth, Extremes, Ramp };

struct RiceCase {
    const char* name;
    int32_t width, height;
    int planes;
    bool alpha;
    Samples samples;
};

void PrintTo(const RiceCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<uint16_t> MakeSamples(const RiceCase& c)
{
    const size_t n = static_cast<size_t>(c.width) * static_cast<size_t>(c.height) * static_cast<size_t>(c.planes);
    std::vector<uint16_t> out(n);
    std::mt19937 random(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const size_t x = i % static_cast<size_t>(c.width);
        switch (c.samples) {
        case Samples::Constant: out[i] = 4321; break;
        case Samples::Noise: out[i] = static_cast<uint16_t>(random()); break;
        case Samples::Smooth: out[i] = static_cast<uint16_t>(30000 + x / 3 + random() % 9); break;
        case Samples::Extremes: out[i] = (i * 7 + i / 5) % 3 == 0 ? 0 : 65535; break;
        case Samples::Ramp: out[i] = static_cast<uint16_t>(i * 65535 / (n > 1 ? n - 1 : 1)); break;
        }
    }
    return out;
}

// The same planes written with CFITSIO's own calls on one core: the
// compressed image, then the colour keywords the writer adds.
void WriteWithCfitsio(const std::string& path, const RiceCase& c, std::vector<uint16_t> samples)
{
    ::unlink(path.c_str());
    fitsfile* f = nullptr;
    int status = 0;
    ASSERT_EQ(fits_create_diskfile(&f, path.c_str(), &status), 0);
    fits_set_compression_type(f, RICE_1, &status);
    long axes[3] = {c.width, c.height, c.planes};
    fits_create_img(f, USHORT_IMG, c.planes > 1 ? 3 : 2, axes, &status);
    fits_write_img(f, TUSHORT, 1, static_cast<LONGLONG>(samples.size()), samples.data(), &status);
    if (c.alpha)
        fits_update_key_str(f, "CTYPE4", "RGBA", "Color modell", &status);
    fits_update_key_str(f, "CTYPE3", "RGB", "Color modell", &status);
    fits_close_file(f, &status);
    ASSERT_EQ(status, 0);
}

std::vector<uint16_t> ReadWithCfitsio(const std::string& path, size_t count)
{
    std::vector<uint16_t> out(count);
    fitsfile* f = nullptr;
    int status = 0;
    int any = 0;
    fits_open_image(&f, path.c_str(), READONLY, &status);
    fits_read_img(f, TUSHORT, 1, static_cast<LONGLONG>(count), nullptr, out.data(), &any, &status);
    fits_close_file(f, &status);
    EXPECT_EQ(status, 0);
    return out;
}

class FitsWriterRice : public testing::TestWithParam<RiceCase> {};

// The rows are coded on several cores and the bytes placed in the table by
// the writer itself: the file must be the one CFITSIO writes alone, on any
// number of threads, and read back sample for sample.
TEST_P(FitsWriterRice, FileIsCfitsiosOwnOnEveryThreadCount)
{
    const RiceCase& c = GetParam();
    const std::vector<uint16_t> samples = MakeSamples(c);
    const size_t plane = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
    const std::string reference = TestTempPath(std::string("rice-cfitsio-") + c.name + ".fits");
    WriteWithCfitsio(reference, c, samples);
    const std::vector<uint8_t> expected = ReadBytes(reference);
    ASSERT_FALSE(expected.empty());
    const int threadsBefore = omp_get_max_threads();
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        const std::string path = TestTempPath(std::string("rice-writer-") + c.name + ".fits");
        const char* error = WriteFitsPlanes(path.c_str(), c.width, c.height, c.planes, false, c.alpha,
                                            [&](int i, void* out) {
                                                std::copy_n(samples.begin() + static_cast<ptrdiff_t>(i * plane), plane,
                                                            static_cast<uint16_t*>(out));
                                            },
                                            nullptr);
        omp_set_num_threads(threadsBefore);
        ASSERT_EQ(error, nullptr);
        EXPECT_TRUE(ReadBytes(path) == expected);
        EXPECT_TRUE(ReadWithCfitsio(path, samples.size()) == samples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitsWriterRice,
    testing::Values(RiceCase{"OnePixel", 1, 1, 1, false, Samples::Noise},
                    RiceCase{"OnePixelZero", 1, 1, 1, false, Samples::Extremes},
                    RiceCase{"OddWidth", 7, 3, 1, false, Samples::Noise},
                    RiceCase{"RowOfOneBlockAndOne", 33, 5, 1, false, Samples::Smooth},
                    RiceCase{"RowOfWholeBlocks", 64, 2, 1, false, Samples::Noise},
                    RiceCase{"OneRow", 1001, 1, 1, false, Samples::Ramp},
                    RiceCase{"OneColumn", 1, 301, 1, false, Samples::Noise},
                    RiceCase{"ConstantLarge", 257, 300, 1, false, Samples::Constant},
                    RiceCase{"NoiseLarge", 257, 300, 1, false, Samples::Noise},
                    RiceCase{"NoiseTall", 97, 1500, 1, false, Samples::Noise},
                    RiceCase{"SmoothLarge", 1000, 77, 1, false, Samples::Smooth},
                    RiceCase{"ExtremesLarge", 301, 257, 1, false, Samples::Extremes},
                    RiceCase{"FullRangeRamp", 509, 131, 1, false, Samples::Ramp},
                    RiceCase{"ColourPlanes", 129, 200, 3, false, Samples::Smooth},
                    RiceCase{"ColourAndAlpha", 131, 170, 4, true, Samples::Noise}),
    [](const testing::TestParamInfo<RiceCase>& info) { return std::string(info.param.name); });

// An image as a stack leaves it: a sky rising across the frame, a few
// stars (one saturated), hot pixels at 65535, noise, the colours apart and
// a count in the fourth word.
struct ImageCase {
    const char* name;
    int32_t width, height;
    bool grey, alpha;
};

void PrintTo(const ImageCase& c, std::ostream* os)
{
    *os << c.name;
}

void MakeSkyImage(Arry& image, const ImageCase& c)
{
    std::mt19937 random(static_cast<uint32_t>(c.width * 7919 + c.height));
    struct Star {
        double x, y, peak;
    };
    const Star stars[] = {{c.width * 0.3, c.height * 0.6, 9000.0},
                          {c.width * 0.7, c.height * 0.2, 70000.0},
                          {c.width * 0.72, c.height * 0.23, 3000.0}};
    MakeImage(image, c.width, c.height, [&](int32_t x, int32_t y) {
        double v = 1200.0 + 400.0 * x / std::max(1, c.width) + 150.0 * y / std::max(1, c.height);
        for (const Star& s : stars)
            v += s.peak * std::exp(-((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y)) / 4.5);
        v += double(random() % 61) - 30.0;
        const bool hot = random() % 997 == 0;
        const auto word = [&](double f) {
            return hot ? uint16_t(65535) : static_cast<uint16_t>(std::clamp(v * f, 0.0, 65535.0));
        };
        const uint16_t r = word(1.0);
        return c.grey ? dRGB16Pixel(r, r, r, uint16_t(20 - random() % 3))
                      : dRGB16Pixel(r, word(0.8), word(1.1), uint16_t(20 - random() % 3));
    });
}

class FitsWriterImage : public testing::TestWithParam<ImageCase> {};

// An image held by columns is written by bands of rows read straight from
// it: the file must be the one CFITSIO writes alone from the planes taken
// pixel by pixel, on one thread (CFITSIO's writer) and on several (the
// rows coded by the team), bands cut anywhere by the height.
TEST_P(FitsWriterImage, FileIsCfitsiosOwnFromThePixels)
{
    const ImageCase& c = GetParam();
    Arry image;
    MakeSkyImage(image, c);
    const int planes = (c.grey ? 1 : 3) + (c.alpha ? 1 : 0);
    const RiceCase layout{c.name, c.width, c.height, planes, c.alpha, Samples::Noise};
    std::vector<uint16_t> samples;
    for (int i = 0; i < planes; ++i) {
        const int word = c.alpha && i == planes - 1 ? 3 : i;
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                samples.push_back(PixelAt(image, x, y).word[word]);
    }
    const std::string reference = TestTempPath(std::string("image-cfitsio-") + c.name + ".fits");
    WriteWithCfitsio(reference, layout, samples);
    const std::vector<uint8_t> expected = ReadBytes(reference);
    ASSERT_FALSE(expected.empty());
    const int threadsBefore = omp_get_max_threads();
    for (const int threads : {1, 3, 4}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        const std::string path = TestTempPath(std::string("image-writer-") + c.name + ".fits");
        WriteBytes(path, {'o', 'l', 'd'});
        const char* error = WriteFitsImage(path.c_str(), image, c.alpha, c.grey, nullptr);
        omp_set_num_threads(threadsBefore);
        ASSERT_EQ(error, nullptr);
        EXPECT_TRUE(ReadBytes(path) == expected);
        EXPECT_TRUE(ReadWithCfitsio(path, samples.size()) == samples);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stacks, FitsWriterImage,
    testing::Values(ImageCase{"OnePixel", 1, 1, true, false}, ImageCase{"OneColumn", 1, 300, true, false},
                    ImageCase{"OneRow", 1001, 1, false, false}, ImageCase{"GreyOddSize", 401, 307, true, false},
                    ImageCase{"GreyWholeBands", 256, 320, true, false},
                    ImageCase{"GreyBandAndOneRow", 333, 17, true, false},
                    ImageCase{"ColourOddSize", 257, 203, false, false},
                    ImageCase{"ColourAndCounts", 131, 170, false, true},
                    ImageCase{"GreyAndCounts", 299, 241, true, true},
                    // Files of megabytes, whose pages go to the disk while
                    // later rows are still coded.
                    ImageCase{"GreyLarge", 2003, 1601, true, false},
                    ImageCase{"ColourAndCountsLarge", 1001, 803, false, true}),
    [](const testing::TestParamInfo<ImageCase>& info) { return std::string(info.param.name); });

// A stack of megabytes over an older file on a disk that fills at a part of
// the way (after pages already went to the disk, or at the close's last
// write): the old file stays as it was, the text says the write failed, and
// no temporary file is left.
struct FullDiskCase {
    const char* name;
    bool grey;
    double part;  // of the whole file's size that fits
};

void PrintTo(const FullDiskCase& c, std::ostream* os)
{
    *os << c.name;
}

class FitsWriterFullDisk : public testing::TestWithParam<FullDiskCase> {};

TEST_P(FitsWriterFullDisk, OldFileStaysWhole)
{
    const FullDiskCase& c = GetParam();
    Arry image;
    MakeSkyImage(image, ImageCase{c.name, 2000, 1500, c.grey, false});
    const std::string folder = TestTempPath(std::string("full-fits-") + c.name);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/stack.fits";
    ASSERT_EQ(WriteFitsImage(path.c_str(), image, false, c.grey, "Summe"), nullptr);
    const size_t whole = ReadBytes(path).size();
    ASSERT_GT(whole, size_t(2) << 20);
    const std::vector<uint8_t> old(40000, 'o');
    WriteBytes(path, old);
    const char* message = nullptr;
    {
        file_size_fixture::FileSizeLimit limit(static_cast<rlim_t>(static_cast<double>(whole) * c.part));
        message = WriteFitsImage(path.c_str(), image, false, c.grey, "Summe");
    }
    EXPECT_TRUE(ReadBytes(path) == old) << ReadBytes(path).size() << " of " << whole;
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, kFitsWriteErrorText);
    EXPECT_TRUE(FolderEntries(folder, ".").empty());
}

INSTANTIATE_TEST_SUITE_P(Parts, FitsWriterFullDisk,
                         testing::Values(FullDiskCase{"GreyEarly", true, 0.3}, FullDiskCase{"GreyLate", true, 0.9},
                                         FullDiskCase{"GreyLastBlock", true, 0.9999},
                                         FullDiskCase{"ColourEarly", false, 0.2},
                                         FullDiskCase{"ColourLate", false, 0.95}),
                         [](const testing::TestParamInfo<FullDiskCase>& info) { return std::string(info.param.name); });

// Two instances of the program save their stacks over the same file at the
// same moment: the file is afterwards one of the two, whole, and neither
// leaves a temporary file behind.
TEST(FitsWriterTwoInstances, SavesOverOneFileLeaveOneWholeFile)
{
    const std::string folder = TestTempPath("fits-two-instances");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string path = folder + "/stack.fits";
    Arry images[2];
    MakeSkyImage(images[0], ImageCase{"first", 1400, 1100, true, false});
    MakeSkyImage(images[1], ImageCase{"second", 1100, 900, false, true});
    const bool grey[2] = {true, false}, alpha[2] = {false, true};
    std::vector<uint8_t> expected[2];
    for (int k = 0; k < 2; ++k) {
        const std::string alone = folder + "/alone" + std::to_string(k) + ".fits";
        ASSERT_EQ(WriteFitsImage(alone.c_str(), images[k], alpha[k], grey[k], nullptr), nullptr);
        expected[k] = ReadBytes(alone);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        WriteBytes(path, std::vector<uint8_t>(5000, 'o'));
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2] = {-1, -1};
        for (int k = 0; k < 2; ++k) {
            std::fflush(nullptr);
            children[k] = ::fork();
            if (children[k] == 0) {
                // The child: one thread (its parent's team is not there),
                // a watchdog, then the save once both are ready.
                ::close(go[1]);
                ::alarm(60);
                omp_set_num_threads(1);
                char byte = 0;
                if (::read(go[0], &byte, 1) != 1)
                    ::_exit(3);
                ::_exit(WriteFitsImage(path.c_str(), images[k], alpha[k], grey[k], nullptr) ? 1 : 0);
            }
            ASSERT_GT(children[k], 0);
        }
        ::close(go[0]);
        const char start[2] = {'g', 'g'};
        EXPECT_EQ(::write(go[1], start, 2), 2);
        ::close(go[1]);
        for (const pid_t child : children) {
            int status = -1;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::vector<uint8_t> now = ReadBytes(path);
        EXPECT_TRUE(now == expected[0] || now == expected[1]) << now.size() << " bytes";
        EXPECT_TRUE(FolderEntries(folder, ".").empty());
    }
}

// Rows as they come: flat sky with noise of every size, a gradient with
// stars and hot pixels, steps between the ends of the range, wrapping
// ramps, and a lone spike in a flat row (a top longer than the coder's
// word).
std::vector<std::vector<uint16_t>> RiceRows()
{
    std::vector<std::vector<uint16_t>> rows;
    std::mt19937 random(17);
    const int lengths[] = {1, 2, 7, 31, 32, 33, 63, 64, 65, 100, 257, 1000, 4001};
    for (const int n : lengths) {
        std::vector<uint16_t> row(static_cast<size_t>(n));
        const auto add = [&](auto value) {
            for (int x = 0; x < n; ++x)
                row[static_cast<size_t>(x)] = static_cast<uint16_t>(value(x));
            rows.push_back(row);
        };
        add([](int) { return 1234; });
        for (int k = 0; k <= 16; ++k)
            add([&](int) { return 20000 + (random() & ((1u << k) - 1)); });
        add([&](int x) {
            double v = 1500.0 + 3.0 * x + double(random() % 41);
            v += 40000.0 * std::exp(-double((x - n / 3) * (x - n / 3)) / 3.0);
            return random() % 500 == 0 ? 65535.0 : std::min(v, 65535.0);
        });
        add([](int x) { return (x / 5) % 2 ? 65535 : 0; });
        add([](int x) { return x % 2 ? 65535 : 0; });
        add([](int x) { return x * 977; });
        add([&](int x) { return x == n / 2 ? 65535 : 7; });
        add([&](int x) { return x == n / 2 ? 0 : 65535; });
    }
    return rows;
}

// The writer's own coder gives CFITSIO's bytes for every row and block size
// the files use.
TEST(FitsWriterRiceCoder, RowBytesAreCfitsiosOwn)
{
    for (const std::vector<uint16_t>& row : RiceRows()) {
        const int n = static_cast<int>(row.size());
        std::vector<short> shorts(row.size());
        for (size_t x = 0; x < row.size(); ++x)
            shorts[x] = static_cast<short>(row[x] ^ 0x8000u);
        for (const int block : {32, 16, 1, 7, 64}) {
            SCOPED_TRACE(testing::Message() << "length " << n << ", block " << block << ", first " << row[0]);
            const int room = 8 * n + 64;
            std::vector<uint8_t> expected(static_cast<size_t>(room)), own(static_cast<size_t>(room), 0xAA);
            const int length = fits_rcomp_short(shorts.data(), n, expected.data(), room, block);
            ASSERT_GT(length, 0);
            expected.resize(static_cast<size_t>(length));
            const int ownLength = RiceCodeRow(row.data(), n, own.data(), room, block);
            ASSERT_EQ(ownLength, length);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), own.begin()));
            // Exactly the bytes it needs are enough; one fewer is not.
            std::vector<uint8_t> tight(static_cast<size_t>(length));
            EXPECT_EQ(RiceCodeRow(row.data(), n, tight.data(), length, block), length);
            EXPECT_EQ(RiceCodeRow(row.data(), n, tight.data(), length - 1, block), -1);
        }
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
