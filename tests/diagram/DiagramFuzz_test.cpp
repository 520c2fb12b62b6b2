// The fuzz target of the diagram records run as a test: every checked-in
// sample and a fixed number of seeded mutations of them are read, copied,
// retyped and exchanged without a crash (the sanitizer build turns a memory
// fault into a failure).
#include "fuzz/DiagramReadAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::vector<uint8_t>> Corpus()
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "corpus"));
}

// One to eight changes: random bytes, values that matter to the model
// (type codes, links, masks, counts, all ones) at even offsets, or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint16_t kValues[] = {0, 1, 2, 3, 4, 5, 0xFFFF, 0x7FFF, 0x8000, 15, 16, 46, 1100, 0x8033, 0xFFFE};
    const int changes = 1 + static_cast<int>(rng() % 8);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1:
        case 2:
            at &= ~size_t(1);
            if (at + 2 <= bytes.size()) {
                const uint16_t v = kValues[rng() % std::size(kValues)];
                bytes[at] = static_cast<uint8_t>(v);
                bytes[at + 1] = static_cast<uint8_t>(v >> 8);
            }
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}

}  // namespace

TEST(DiagramFuzz, ReadsEveryCorpusSample)
{
    const auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 3u);
    for (const auto& sample : corpus)
        diagram_fuzz::DiagramReadAll(sample.data(), sample.size());
    diagram_fuzz::DiagramReadAll(nullptr, 0);
    const std::vector<uint8_t> ones(9468, 0xFF);
    diagram_fuzz::DiagramReadAll(ones.data(), ones.size());
}

TEST(DiagramFuzz, SurvivesSeededMutations)
{
    const auto corpus = Corpus();
    ASSERT_FALSE(corpus.empty());
    std::mt19937 rng(20261214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = corpus[static_cast<size_t>(round) % corpus.size()];
        Mutate(bytes, rng);
        diagram_fuzz::DiagramReadAll(bytes.data(), bytes.size());
    }
}

}  // namespace ORV_UNITY_ID
