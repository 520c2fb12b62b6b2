// The fuzz target of the ASYST and binary readers run as a test: every
// checked-in sample and a fixed number of seeded mutations of them must be
// read without a crash (the sanitizer build turns any memory fault into a
// failure).
#include "fuzz/AsystReadAll.h"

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
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "corpus/asyst"));
}

// One to six changes: random bytes, values that matter to the reader at the
// header and descriptor fields, or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint16_t kValues[] = {0, 1, 2, 3, 4, 10, 11, 12, 14, 518, 1030, 1290, 1546, 1810,
                                       1023, 1024, 0x7FFF, 0xA6A6, 0xFFFF};
    int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1:
            // The header and descriptor fields are 16-bit words below 1024.
            at = 2 * (rng() % 64);
            if (at + 2 <= bytes.size())
                PutU16LE(&bytes[at], kValues[rng() % std::size(kValues)]);
            break;
        case 2:
            at &= ~size_t(1);
            if (at + 2 <= bytes.size())
                PutU16LE(&bytes[at], kValues[rng() % std::size(kValues)]);
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}

}  // namespace

TEST(AsystFuzz, ReadsEveryCorpusSample)
{
    auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 3u);
    for (const auto& sample : corpus)
        AsystReadAll(sample.data(), sample.size());
}

TEST(AsystFuzz, SurvivesSeededMutations)
{
    fuzz_corpus::ReadSeededMutations(Corpus(), 20261107, 3000, Mutate, AsystReadAll);
}

}  // namespace ORV_UNITY_ID
