// The fuzz targets of the image readers and of the stored format record run
// as tests: every checked-in sample (and for AVI every small video FFmpeg's
// encoders make here) and a fixed number of seeded mutations of them must be
// read without a crash (the sanitizer build turns any memory fault, leak or
// undefined behaviour into a failure).
#include "fuzz/ExifReadAll.h"
#include "fuzz/FitsCardMutate.h"
#include "fuzz/FitsHduWalk.h"
#include "fuzz/ImageFileReadAll.h"
#include "fuzz/SifReadAll.h"
#include "fuzz/ViewParamsReadAll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "image/HandAvi.h"
#include "image/ImageFileTestUtil.h"
#include "image/VideoFixtures.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

// CFITSIO keeps the buffer of a compressed tile that fails to decode (its
// error path returns without freeing it); the leak is the library's, a few
// hundred bytes per damaged file, and not one of the program's.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:imcomp_decompress_tile\n";
}

namespace {

struct Sample {
    std::string name;
    std::string extension;
    std::vector<uint8_t> bytes;
};

std::vector<Sample> Corpus(const char* folder)
{
    const auto dir = std::filesystem::path(TestSourcePath(__FILE__, std::string("fuzz/corpus/") + folder));
    std::vector<Sample> corpus;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        corpus.push_back({entry.path().filename().string(), entry.path().extension().string(),
                          imagetest::ReadBytes(entry.path().string())});
    std::sort(corpus.begin(), corpus.end(), [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return corpus;
}

// One to six changes: random bytes, values that matter to image headers
// (zero, all ones, large sizes, markers) at random places, mostly near the
// start, a block copied from elsewhere, or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint32_t kValues[] = {0, 1, 2, 3, 8, 16, 0xFF, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 2880,
                                       0xFFD9, 0xFFDA, 0xFFC0, 40, 124};
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        const size_t at = rng() % 2 ? rng() % std::min<size_t>(bytes.size(), 512) : rng() % bytes.size();
        switch (rng() % 5) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1: {
            const uint32_t v = kValues[rng() % std::size(kValues)];
            for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k)
                bytes[at + k] = static_cast<uint8_t>(rng() % 2 ? v >> (8 * k) : v >> (24 - 8 * k));
            break;
        }
        case 2: {
            const size_t from = rng() % bytes.size();
            const size_t n = std::min<size_t>({rng() % 64, bytes.size() - from, bytes.size() - at});
            std::copy_n(bytes.begin() + static_cast<long>(from), n, bytes.begin() + static_cast<long>(at));
            break;
        }
        case 3:
            bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}

// A FITS card's value (80-byte cards with "= " in columns 9 and 10) set to
// one of the values CFITSIO divides by or copies: zero, negative, huge,
// fractional sizes, text without its closing quote, a 71-byte word.
void MutateFitsCard(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    std::vector<size_t> cards;
    for (size_t p = 0; p + 80 <= std::min<size_t>(bytes.size(), 6 * 2880); p += 80)
        if (bytes[p + 8] == '=' && bytes[p + 9] == ' ')
            cards.push_back(p);
    if (cards.empty())
        return;
    static const char* const kValues[] = {"0", "-1", "-32", "1", "2", "16", "0.5", "1E30", "2147483648", "T", "F",
                                          "'RICE_1'", "'HCOMPRESS_1'", "'PLIO_1'", "'GZIP_2'", "'BYTEPIX'", "'unclosed"};
    const size_t at = cards[rng() % cards.size()];
    std::string value = rng() % 8 == 0 ? std::string(71, 'A') : std::string(20, ' ') + kValues[rng() % std::size(kValues)];
    if (value.size() > 20 && value.size() <= 40)
        value = value.substr(value.size() - 20);
    for (size_t k = 0; k < 70 && at + 10 + k < bytes.size(); ++k)
        bytes[at + 10 + k] = k < value.size() ? static_cast<uint8_t>(value[k]) : ' ';
}

TEST(ImageFileFuzz, ReadsEveryCorpusSample)
{
    const auto corpus = Corpus("imagefile");
    ASSERT_GE(corpus.size(), 8u);
    int opened = 0;
    for (const Sample& s : corpus) {
        SCOPED_TRACE(s.name);
        opened += ImageFileReadAll(s.bytes.data(), s.bytes.size(), TestTempPath("fuzz-sample" + s.extension));
    }
    // The valid samples among them open.
    EXPECT_GT(opened, 0);
}

TEST(ImageFileFuzz, SurvivesSeededMutations)
{
    const auto corpus = Corpus("imagefile");
    ASSERT_FALSE(corpus.empty());
    std::mt19937 rng(20261215);
    for (int i = 0; i < 300; ++i) {
        const Sample& s = corpus[rng() % corpus.size()];
        std::vector<uint8_t> bytes = s.bytes;
        Mutate(bytes, rng);
        ImageFileReadAll(bytes.data(), bytes.size(), TestTempPath("fuzz-mutant" + s.extension));
    }
}

// FITS files: the checked-in seeds (plain and tile-compressed with every
// compression CFITSIO reads, and the damaged files found: an HCOMPRESS tile
// naming more pixels than it has, a PLIO list longer than its words,
// ZTILE2 = 0, a card of 0xFF bytes, a 71-byte unquoted column name, Rice
// without BYTEPIX, 104 and 110 axes, float data cut in their last block,
// gzip streams longer than their headers or claiming 3.5 GB, and the files
// fuzzing found: "found-*") and seeded mutations of them, a third of them
// changing a card's value; every file the header scan passes is walked
// through CFITSIO HDU by HDU as well, and each file is read wrapped in gzip
// too. The seeds include HIERARCH spellings of the structure and tile keys
// and float tiles dithered from several seeds. A third of the mutations
// change the cards as CFITSIO reads them (value forms, HIERARCH, lower case,
// keys removed). ORV_FITS_FUZZ_RUNS and ORV_FITS_FUZZ_SEED make a long run
// of other mutations; the file of the mutant being read stays in the
// temporary folder when the run ends in a fault.
TEST(FitsFuzz, ReadsEverySeedAndSeededMutations)
{
    const auto corpus = Corpus("fits");
    ASSERT_GE(corpus.size(), 12u);
    int opened = 0;
    int walked = 0;
    for (const Sample& s : corpus) {
        SCOPED_TRACE(s.name);
        const std::string path = TestTempPath("fits-seed.fits");
        opened += ImageFileReadAll(s.bytes.data(), s.bytes.size(), path) > 0;
        walked += FitsScanAndWalk(path) > 0;
        const std::vector<uint8_t> wrapped = FitsGzipWrapped(s.bytes.data(), s.bytes.size());
        const std::string gzipPath = TestTempPath("fits-seed-gz.fits");
        ImageFileReadAll(wrapped.data(), wrapped.size(), gzipPath);
        FitsScanAndWalk(gzipPath);
    }
    EXPECT_GE(opened, 8);
    EXPECT_GE(walked, opened);
    const char* runs = std::getenv("ORV_FITS_FUZZ_RUNS");
    const char* seed = std::getenv("ORV_FITS_FUZZ_SEED");
    std::mt19937 rng(seed ? static_cast<uint32_t>(std::strtoul(seed, nullptr, 10)) : 20261220u);
    const long count = runs ? std::strtol(runs, nullptr, 10) : 600;
    const std::string path = TestTempPath("fits-mutant.fits");
    const std::string gzipPath = TestTempPath("fits-mutant-gz.fits");
    for (long i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes = corpus[rng() % corpus.size()].bytes;
        switch (rng() % 3) {
        case 0:
            MutateFitsCard(bytes, rng);
            break;
        case 1:
            for (uint32_t n = 1 + rng() % 3; n > 0; --n)
                MutateFitsCardStructure(bytes, rng);
            break;
        default:
            Mutate(bytes, rng);
            break;
        }
        ImageFileReadAll(bytes.data(), bytes.size(), path);
        FitsScanAndWalk(path);
        const std::vector<uint8_t> wrapped = FitsGzipWrapped(bytes.data(), bytes.size());
        ImageFileReadAll(wrapped.data(), wrapped.size(), gzipPath);
        FitsScanAndWalk(gzipPath);
    }
}

// Small videos as seeds: raw, motion-JPEG and MPEG-4 frames (key frames
// every second frame) encoded by FFmpeg, and one written byte by byte.
std::vector<Sample> AviSeeds()
{
    struct Encoded {
        const char* name;
        AVCodecID id;
        AVPixelFormat format;
        int w, h, frames, gop;
    };
    const Encoded encoded[] = {
        {"raw.avi", AV_CODEC_ID_RAWVIDEO, AV_PIX_FMT_BGR24, 8, 6, 3, 1},
        {"mjpeg.avi", AV_CODEC_ID_MJPEG, AV_PIX_FMT_YUVJ420P, 16, 16, 2, 1},
        {"mpeg4.avi", AV_CODEC_ID_MPEG4, AV_PIX_FMT_YUV420P, 16, 16, 4, 2},
    };
    std::vector<Sample> seeds;
    for (const Encoded& e : encoded) {
        const std::string path = TestTempPath(std::string("seed-") + e.name);
        if (videotest::EncodeAvi(path, e.id, e.format, e.w, e.h, e.frames, e.gop))
            seeds.push_back({e.name, ".avi", imagetest::ReadBytes(path)});
    }
    videotest::HandAvi hand;
    hand.frames = 3;
    hand.keys = {0, 2};
    seeds.push_back({"hand.avi", ".avi", videotest::WriteHandAvi(hand)});
    return seeds;
}

TEST(AviFuzz, ReadsEverySeedAndSeededMutations)
{
    const std::vector<Sample> seeds = AviSeeds();
    ASSERT_GE(seeds.size(), 2u);
    for (const Sample& s : seeds) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(ImageFileReadAll(s.bytes.data(), s.bytes.size(), TestTempPath("avi-seed.avi")), 0);
    }
    std::mt19937 rng(20261218);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> bytes = seeds[rng() % seeds.size()].bytes;
        Mutate(bytes, rng);
        ImageFileReadAll(bytes.data(), bytes.size(), TestTempPath("avi-mutant.avi"));
    }
}

TEST(SifFuzz, ReadsEveryCorpusSampleAndSeededMutations)
{
    const auto corpus = Corpus("sif");
    ASSERT_GE(corpus.size(), 1u);
    for (const Sample& s : corpus) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(SifReadAll(s.bytes.data(), s.bytes.size(), TestTempPath("sif-sample.sif")), 0);
    }
    std::mt19937 rng(20261219);
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> bytes = corpus[rng() % corpus.size()].bytes;
        Mutate(bytes, rng);
        SifReadAll(bytes.data(), bytes.size(), TestTempPath("sif-mutant.sif"));
    }
}

TEST(ViewParamsFuzz, ReadsEveryCorpusSampleAndSeededMutations)
{
    const auto corpus = Corpus("viewparams");
    ASSERT_GE(corpus.size(), 2u);
    for (const Sample& s : corpus)
        ViewParamsReadAll(s.bytes.data(), s.bytes.size());
    std::mt19937 rng(20261216);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> bytes = corpus[rng() % corpus.size()].bytes;
        Mutate(bytes, rng);
        ViewParamsReadAll(bytes.data(), bytes.size());
    }
}

TEST(ExifFuzz, ReadsEveryCorpusSampleAndSeededMutations)
{
    const auto corpus = Corpus("exif");
    ASSERT_GE(corpus.size(), 3u);
    for (const Sample& s : corpus) {
        SCOPED_TRACE(s.name);
        EXPECT_GT(ExifReadAll(s.bytes.data(), s.bytes.size()), 0u);
    }
    std::mt19937 rng(20261217);
    for (int i = 0; i < 20000; ++i) {
        std::vector<uint8_t> bytes = corpus[rng() % corpus.size()].bytes;
        Mutate(bytes, rng);
        ExifReadAll(bytes.data(), bytes.size());
    }
}

}  // namespace

}  // namespace ORV_UNITY_ID
