// The fuzz target of the data view's project record run as a test: seed
// records made here (with and without palette, with pairs of sets that do
// not exist, version 0) and a fixed number of seeded mutations of them are
// decoded, written back and applied to a view without a crash (the
// sanitizer build turns a memory fault into a failure).
#include "fuzz/DataViewListReadAll.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

std::vector<std::vector<uint8_t>> Seeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    DataViewList plain;
    plain.pairs = {{0, (3u << 16) | 1}, {2, (5u << 16) | 3}};
    plain.typeWord = 1012 | DataViewList::kAutoLegend;
    seeds.push_back(plain.Encode());
    DataViewList own = plain;
    for (uint32_t c = 0; c < 16; ++c)
        own.palette.push_back(0x10u * (c + 1));
    own.pairs.push_back({7, 0xFFFFFFFFu});
    seeds.push_back(own.Encode());
    DataViewList old;
    old.version = 0;
    old.pairs = {{1, 4u << 16}};
    seeds.push_back(old.Encode());
    seeds.push_back(DataViewList{}.Encode());
    return seeds;
}

// One to six changes: a random byte, a word that matters to the record
// (counts, set numbers, all ones) at a word boundary, or a cut.
void Mutate(std::vector<uint8_t>& bytes, std::mt19937& rng)
{
    static const uint32_t kValues[] = {0, 1, 2, 3, 4, 5, 0xFFFFFFFF, 0x7FFFFFFF, 0x80000000, 16, 17, 1000000};
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        size_t at = rng() % bytes.size();
        switch (rng() % 4) {
        case 0:
            bytes[at] = static_cast<uint8_t>(rng());
            break;
        case 1:
        case 2:
            at &= ~size_t(3);
            if (at + 4 <= bytes.size()) {
                const uint32_t v = kValues[rng() % std::size(kValues)];
                for (int k = 0; k < 4; ++k)
                    bytes[at + size_t(k)] = static_cast<uint8_t>(v >> (8 * k));
            }
            break;
        default:
            bytes.resize(at);
            break;
        }
    }
}

}  // namespace

TEST(DataViewListFuzz, ReadsEverySeedAndSeededMutations)
{
    const auto seeds = Seeds();
    for (const auto& s : seeds)
        EXPECT_TRUE(DataViewListReadAll(s.data(), s.size()));
    std::mt19937 rng(20261220);
    int decoded = 0;
    for (int i = 0; i < 5000; ++i) {
        std::vector<uint8_t> bytes = seeds[rng() % seeds.size()];
        Mutate(bytes, rng);
        decoded += DataViewListReadAll(bytes.data(), bytes.size());
    }
    // The mutations reach the view, not only the record's checks.
    EXPECT_GT(decoded, 500);
}

}  // namespace ORV_UNITY_ID
