// The fuzz target of received clipboard blocks run as a test: the container
// samples wrapped in block heads under each format, and a fixed number of
// seeded mutations of them, must be read without a crash (the sanitizer build
// turns any memory fault into a failure).
#include "fuzz/ClipBlockReadAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/LeBytes.h"
#include "XdfTestUtil.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Each container sample as the data of a block of the format, with a text.
std::vector<std::vector<uint8_t>> Corpus()
{
    std::vector<std::vector<uint8_t>> corpus;
    const std::string dir = TestSourcePath(__FILE__, "corpus/xdf");
    int32_t formats[] = {ClipCurve, ClipDataSet, ClipStoreSet, ClipArray};
    size_t k = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::vector<uint8_t> data = FileBytes(entry.path().string());
        std::vector<uint8_t> block(24 + data.size() + 4);
        PutU32LE(&block[0], static_cast<uint32_t>(formats[k++ % 4]));
        PutU32LE(&block[4], static_cast<uint32_t>(data.size()));
        PutU32LE(&block[8], 4);
        std::copy(data.begin(), data.end(), block.begin() + 24);
        std::copy_n("abc", 4, block.begin() + 24 + data.size());
        corpus.push_back(block);
    }
    return corpus;
}

// One to six changes: random bytes, lengths and format indices in the head,
// or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint32_t kValues[] = {0, 1, 4, 11, 12, 13, 20, 21, 1024, 0x7FFFFFFF, 0xFFFFFFFF, 0xFFFFFFF0};
    int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1:
            at = 4 * (rng() % 3);
            if (at + 4 <= bytes.size())
                PutU32LE(&bytes[at], kValues[rng() % std::size(kValues)]);
            break;
        case 2:
            bytes[bytes.size() - 1 - at % std::min<size_t>(bytes.size(), 8)] = static_cast<uint8_t>(rng());
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}

}  // namespace

TEST(ClipBlockFuzz, ReadsEveryCorpusSample)
{
    auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 4u);
    for (const auto& sample : corpus)
        ClipBlockReadAll(sample.data(), sample.size());
}

TEST(ClipBlockFuzz, SurvivesSeededMutations)
{
    fuzz_corpus::ReadSeededMutations(Corpus(), 20261108, 1500, Mutate, ClipBlockReadAll);
}

}  // namespace ORV_UNITY_ID
