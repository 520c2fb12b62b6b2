// The fuzz target of the container reader run as a test: every checked-in
// sample and a fixed number of seeded mutations of them must be read without
// a crash (the sanitizer build turns any memory fault into a failure).
#include "fuzz/XdfReadAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "base/LeBytes.h"
#include "XdfTestUtil.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::vector<uint8_t>> Corpus()
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "corpus/xdf"));
}

// One to eight changes: random bytes, values that matter to the reader
// (zero, all ones, the continuation type, sizes) at aligned places or in the
// head and dimension block of a record, or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint32_t kValues[] = {0,   1,   26,         0xFFFF, 0xFFFFFFFF, 0x7FFFFFFF, 1024, 1016,
                                       226, 256, 0x17A6BB13, 0x726C, 11,         20,         0x80000000};
    int changes = 1 + static_cast<int>(rng() % 8);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        switch (rng() % 5) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1:
            // Directory entries and header words lie on 2- and 4-byte steps.
            at &= ~size_t(1);
            if (at + 4 <= bytes.size())
                PutU32LE(&bytes[at], kValues[rng() % std::size(kValues)]);
            break;
        case 2:
            at = 120 + 8 * (rng() % 113);
            if (at + 8 <= bytes.size()) {
                PutU16LE(&bytes[at], static_cast<uint16_t>(rng() % 44));
                PutU32LE(&bytes[at + 4], static_cast<uint32_t>(rng() % (bytes.size() + 64)));
            }
            break;
        case 3: {
            // A field of the record a directory entry points to.
            size_t entry = 120 + 8 * (rng() % 113);
            if (entry + 8 > bytes.size())
                break;
            at = GetU32LE(&bytes[entry + 4]) + 2 * (rng() % 24);
            if (at + 4 <= bytes.size())
                PutU32LE(&bytes[at], kValues[rng() % std::size(kValues)]);
            else if (at + 2 <= bytes.size())
                PutU16LE(&bytes[at], static_cast<uint16_t>(rng() % 24));
            break;
        }
        default:
            bytes.resize(at);
            break;
        }
    }
}

}  // namespace

TEST(XdfFuzz, ReadsEveryCorpusSample)
{
    auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 5u);
    for (const auto& sample : corpus)
        XdfReadAll(sample.data(), sample.size());
}

TEST(XdfFuzz, SurvivesSeededMutations)
{
    fuzz_corpus::ReadSeededMutations(Corpus(), 20261213, 2500, Mutate, XdfReadAll);
}

}  // namespace ORV_UNITY_ID
