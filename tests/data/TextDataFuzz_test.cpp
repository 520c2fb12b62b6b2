// The fuzz target of the text data files run as a test: every checked-in
// sample and a fixed number of seeded mutations of them are read from memory
// and from a file, which must agree, without a crash or a reader that stands
// still (the sanitizer build turns any memory fault into a failure).
#include "fuzz/TextDataReadAll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "XdfTestUtil.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::string g_input;

void Fail(const char* what)
{
    ADD_FAILURE() << what << " for input of " << g_input.size() << " bytes: " << testing::PrintToString(g_input);
}

void ReadAll(const std::string& bytes)
{
    g_input = bytes;
    TextDataReadAll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &Fail);
}

std::vector<std::string> Corpus()
{
    return fuzz_corpus::Load<std::string>(TestSourcePath(__FILE__, "corpus/text"));
}

// Bytes the reader gives a meaning: digits, signs, exponents, decimal points,
// date and time separators, field breaks, every line end, the end character,
// the invalid texts' letters, Windows-1252 and UTF-8 letters, NUL.
const char kAlphabet[] = "0123456789+-eE.,;: \t\r\n\x1A" "nvNAIFx*#S\xE4\xC3\xA4\xE2\x82\xAC\xFF";

// One to six edits: a meaningful byte inserted, any byte replaced, a range
// dropped or repeated, a line end changed, or a long run that crosses the
// token and read-buffer sizes.
void Mutate(std::string& s, std::mt19937& rng)
{
    auto pick = [&rng](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    const int edits = 1 + static_cast<int>(pick(6));
    for (int e = 0; e < edits; ++e) {
        switch (pick(6)) {
        case 0:
            s.insert(s.begin() + static_cast<long>(pick(s.size() + 1)), kAlphabet[pick(sizeof kAlphabet)]);
            break;
        case 1:
            if (!s.empty())
                s[pick(s.size())] = static_cast<char>(rng() & 0xFF);
            break;
        case 2:
            if (!s.empty()) {
                const size_t at = pick(s.size());
                s.erase(at, 1 + pick(std::min<size_t>(16, s.size() - at)));
            }
            break;
        case 3:
            if (!s.empty()) {
                const size_t at = pick(s.size());
                s.insert(at, s.substr(at, 1 + pick(64)));
            }
            break;
        case 4: {
            const size_t at = s.find_first_of("\r\n", pick(s.size() + 1));
            if (at != std::string::npos)
                s.replace(at, 1, pick(2) ? "\r" : "\n\r\r");
            break;
        }
        default:
            s.insert(pick(s.size() + 1), std::string(100 + pick(1100), kAlphabet[pick(sizeof kAlphabet)]));
            break;
        }
    }
}

}  // namespace

TEST(TextDataFuzz, ReadsEveryCorpusSample)
{
    const auto corpus = Corpus();
    ASSERT_GE(corpus.size(), 5u);
    for (const auto& sample : corpus)
        ReadAll(sample);
}

TEST(TextDataFuzz, SurvivesSeededMutations)
{
    const auto corpus = Corpus();
    ASSERT_FALSE(corpus.empty());
    std::mt19937 rng(20261213);
    for (int i = 0; i < 1500 && !HasFailure(); ++i) {
        std::string bytes = corpus[rng() % corpus.size()];
        Mutate(bytes, rng);
        ReadAll(bytes);
    }
}

}  // namespace ORV_UNITY_ID
