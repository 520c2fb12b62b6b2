// The fit-model fuzz target run as a test: its corpus and a fixed number of
// seeded mutations of stored heads (ids, counts, values, flags, texts) and of
// user function texts. Nothing may crash, hang or break an invariant.
#include "fuzz/FitModelFuzz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

using Input = std::vector<uint8_t>;

std::vector<Input> LoadCorpus()
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "fuzz/corpus"));
}

const char kTextAlphabet[] = "0123456789.eE+-*/()=,; \r\n_xyabVARvar/\"";
const int16_t kIds[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, 8, 13, -1, 0};
const double kValues[] = {0.0, -0.0, 1.0, -1.0, 1e308, -1e308, 5e-324, 1e-300, 2147483648.0, 1e9,
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};

Input Mutate(const std::vector<Input>& corpus, std::mt19937& rng)
{
    auto pick = [&rng](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    Input s = corpus[pick(corpus.size())];
    s.resize(std::max(s.size(), FitModelHead::kSize), 0);
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
        switch (pick(8)) {
        case 0:
            PutU16LE(s.data(), static_cast<uint16_t>(kIds[pick(std::size(kIds))]));
            break;
        case 1:
            PutU16LE(s.data() + 302, static_cast<uint16_t>(static_cast<int>(pick(40)) - 3));
            break;
        case 2:
            PutF64LE(s.data() + 62 + 8 * pick(30), kValues[pick(std::size(kValues))]);
            break;
        case 3:
            PutU16LE(s.data() + 2 + 2 * pick(30), static_cast<uint16_t>(rng()));
            break;
        case 4:  // any byte of the head
            s[pick(FitModelHead::kSize)] = static_cast<uint8_t>(rng());
            break;
        case 5: {  // the name or format text without a terminator
            const bool name = pick(2) != 0;
            std::fill(s.begin() + (name ? 304 : 386), s.begin() + (name ? 384 : 898),
                      static_cast<uint8_t>('A' + pick(26)));
            break;
        }
        case 6: {  // the function text: insert a meaningful byte
            const size_t at = FitModelHead::kSize + pick(s.size() - FitModelHead::kSize + 1);
            const uint8_t c = static_cast<uint8_t>(kTextAlphabet[pick(sizeof kTextAlphabet - 1)]);
            s.insert(s.begin() + static_cast<long>(at), c);
            break;
        }
        default:  // the function text: drop a range
            if (s.size() > FitModelHead::kSize) {
                const size_t at = FitModelHead::kSize + pick(s.size() - FitModelHead::kSize);
                s.erase(s.begin() + static_cast<long>(at),
                        s.begin() + static_cast<long>(std::min(s.size(), at + 1 + pick(6))));
            }
            break;
        }
    }
    return s;
}

}  // namespace

TEST(FitModelFuzz, CorpusAndSeededMutationsKeepInvariants)
{
    const std::vector<Input> corpus = LoadCorpus();
    ASSERT_GE(corpus.size(), 10u);
    for (const Input& entry : corpus)
        FitFuzzModel(entry.data(), entry.size());
    std::mt19937 rng(99);
    for (int i = 0; i < 10000; ++i) {
        const Input input = Mutate(corpus, rng);
        FitFuzzModel(input.data(), input.size());
    }
}

}  // namespace ORV_UNITY_ID
