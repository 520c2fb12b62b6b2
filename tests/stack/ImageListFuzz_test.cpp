// The fuzz targets of the image-list record reader and text reader run as
// tests: every checked-in sample and a fixed number of seeded mutations of
// them must be read and worked on without a crash (the sanitizer build turns
// any memory fault or undefined conversion into a failure).
#include "fuzz/ImageListReadAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "base/LeBytes.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::vector<uint8_t>> Corpus(const char* folder)
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, std::string("corpus/") + folder));
}

// Record mutations: random bytes, values that matter at the head's fields
// (prefix, count, group flags, options, scale) and at entry fields, or a cut.
void MutateRecord(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint32_t kValues[] = {0, 1, 4, 8, 14, 18, 28, 32, 36, 44, 172, 260, 263, 264, 265, 0x3FC, 0xFFFF,
                                       0x7FFFFFFF, 0xFFFFFFFF, 0x80000000};
    static const size_t kFields[] = {2, 4, 8, 36, 40, 72, 74, 104, 108, 172, 176 + 200, 176 + 204, 176 + 12};
    int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        uint32_t value = kValues[rng() % std::size(kValues)];
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1:
            at = kFields[rng() % std::size(kFields)];
            if (at + 4 <= bytes.size())
                PutU32LE(&bytes[at], value);
            break;
        case 2:
            if (at + 4 <= bytes.size())
                PutU32LE(&bytes[at], value);
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}

// Text mutations: a character replaced, a piece of text that matters to the
// reader inserted, a line doubled, or a cut.
void MutateText(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const char* const kPieces[] = {"\"", ",", "\r", "\n", "#", "-", "1e999", "nan", "-1", "99999999999",
                                          "#Master_Index=", "#StackScaling=", "#Sub_Field_2_X=", "\xff", "\xc3"};
    int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1: {
            const std::string piece = kPieces[rng() % std::size(kPieces)];
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
            break;
        }
        case 2: {
            size_t end = std::min(bytes.size(), at + 1 + rng() % 80);
            std::vector<uint8_t> copy(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(end));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), copy.begin(), copy.end());
            break;
        }
        default:
            bytes.resize(at);
            break;
        }
    }
}

}  // namespace

TEST(ImageListRecordFuzz, ReadsEveryCorpusSample)
{
    auto corpus = Corpus("record");
    ASSERT_GE(corpus.size(), 3u);
    for (const auto& sample : corpus)
        ImageListRecordReadAll(sample.data(), sample.size());
}

TEST(ImageListRecordFuzz, SurvivesSeededMutations)
{
    fuzz_corpus::ReadSeededMutations(Corpus("record"), 20261214, 2000, MutateRecord, ImageListRecordReadAll);
}

TEST(ImageListTextFuzz, ReadsEveryCorpusSample)
{
    auto corpus = Corpus("text");
    ASSERT_GE(corpus.size(), 3u);
    for (const auto& sample : corpus)
        ImageListTextReadAll(sample.data(), sample.size());
}

TEST(ImageListTextFuzz, SurvivesSeededMutations)
{
    fuzz_corpus::ReadSeededMutations(Corpus("text"), 20261215, 2000, MutateText, ImageListTextReadAll);
}

}  // namespace ORV_UNITY_ID
