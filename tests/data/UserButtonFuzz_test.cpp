// The fuzz target of the user-button record reader run as a test: every
// checked-in sample and a fixed number of seeded mutations of them must be
// read without a crash (the sanitizer build turns any memory fault into a
// failure).
#include "fuzz/UserButtonReadAll.h"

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
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "corpus/userbutton"));
}

// One to six changes: random bytes, the head's bytes and length word set to
// values that matter, removed zeros, or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint16_t kLengths[] = {0, 1, 3, 4, 8, 9, 0x1C, 0x7FFF, 0xFFFF};
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        const size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1:
            if (bytes.size() >= 10)
                PutU16LE(&bytes[8], kLengths[rng() % std::size(kLengths)]);
            break;
        case 2:
            if (bytes[at] == 0)
                bytes[at] = 'x';
            else if (bytes.size() > 4)
                bytes[1 + rng() % 3] = static_cast<uint8_t>(rng() % 2 ? 0x7F : 1);
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}

}  // namespace

TEST(UserButtonFuzz, ReadsEveryCorpusSample)
{
    auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 3u);
    for (const auto& sample : corpus) {
        UserButtonSet set;
        EXPECT_TRUE(set.LoadRecord(sample.data(), sample.size()));
        UserButtonReadAll(sample.data(), sample.size());
    }
}

TEST(UserButtonFuzz, SurvivesSeededMutations)
{
    fuzz_corpus::ReadSeededMutations(Corpus(), 20261215, 3000, Mutate, UserButtonReadAll);
}

}  // namespace ORV_UNITY_ID
