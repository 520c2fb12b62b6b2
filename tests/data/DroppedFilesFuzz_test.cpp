// The fuzz target of the file-list record reader run as a test: every
// checked-in sample and a fixed number of seeded mutations of them must be
// read without a crash (the sanitizer build turns any memory fault into a
// failure).
#include "fuzz/FileListReadAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/LeBytes.h"
#include "XdfTestUtil.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::vector<uint8_t>> Corpus()
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "corpus/filelist"));
}

// One to six changes: random bytes, values that matter at the head's width,
// prefix and count and at length fields, or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint32_t kValues[] = {0, 1, 2, 3, 4, 7, 8, 12, 172, 255, 264, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF};
    int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        uint32_t value = kValues[rng() % std::size(kValues)];
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1: {
            static const size_t kFields[] = {0, 2, 4, 8, 172};
            at = kFields[rng() % std::size(kFields)];
            if (at == 2)
                bytes[at] = static_cast<uint8_t>(value);
            else if (at + 4 <= bytes.size())
                PutU32LE(&bytes[at], value);
            break;
        }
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

}  // namespace

TEST(FileListFuzz, ReadsEveryCorpusSample)
{
    auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 3u);
    for (const auto& sample : corpus)
        FileListReadAll(sample.data(), sample.size());
}

TEST(FileListFuzz, SurvivesSeededMutations)
{
    fuzz_corpus::ReadSeededMutations(Corpus(), 20261213, 3000, Mutate, FileListReadAll);
}

}  // namespace ORV_UNITY_ID
