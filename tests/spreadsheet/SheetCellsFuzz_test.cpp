// The spreadsheet value-layer fuzz target run as a test: its corpus and a
// fixed number of seeded mutations of it (layouts, lower bounds, lying
// counts, ragged rows, every cell kind). Nothing may crash, hang or break an
// invariant.
#include "fuzz/SheetCellsFuzz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> LoadCorpus()
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "fuzz/corpus"));
}

}  // namespace

TEST(SheetCellsFuzz, ReadsEveryCorpusSample)
{
    const auto corpus = LoadCorpus();
    ASSERT_GE(corpus.size(), 4u);
    for (const auto& sample : corpus)
        SheetFuzzCells(sample.data(), sample.size());
}

TEST(SheetCellsFuzz, SurvivesSeededMutations)
{
    const auto corpus = LoadCorpus();
    ASSERT_FALSE(corpus.empty());
    std::mt19937 rng(104);
    for (int round = 0; round < 3000; ++round) {
        Input s = corpus[rng() % corpus.size()];
        const int edits = 1 + static_cast<int>(rng() % 6);
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const size_t at = rng() % s.size();
            switch (rng() % 4) {
            case 0:
                s[at] = static_cast<uint8_t>(rng());
                break;
            case 1:
                s.insert(s.begin() + static_cast<long>(at), static_cast<uint8_t>(rng()));
                break;
            case 2:
                s.erase(s.begin() + static_cast<long>(at));
                break;
            default:
                s.resize(at);
                break;
            }
        }
        SheetFuzzCells(s.data(), s.size());
    }
}

}  // namespace ORV_UNITY_ID
