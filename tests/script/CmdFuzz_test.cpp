#include "fuzz/CmdTokenizerFuzz.h"
#include "fuzz/CmdParserFuzz.h"
#include "fuzz/CmdEvaluatorFuzz.h"
#include "fuzz/CmdDocumentFuzz.h"

#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<std::string> LoadCorpus()
{
    return fuzz_corpus::Load<std::string>(TestSourcePath(__FILE__, "fuzz/corpus"));
}

// Bytes the language gives a meaning, so mutations reach the interesting paths.
const char kAlphabet[] = "0123456789.xXbBeE'+-*/=!<>&|^%~?()[],;\" \t\n\r/_aAzZiInNfF\xc3\xa4\xe2\x82\xac\xff";

std::string Mutate(const std::vector<std::string>& corpus, std::mt19937& rng, int maxEdits)
{
    auto pick = [&rng](size_t n) { return n == 0 ? size_t(0) : size_t(rng() % n); };
    std::string s = corpus[pick(corpus.size())];
    const int edits = 1 + int(pick(size_t(maxEdits)));
    for (int e = 0; e < edits; ++e) {
        switch (pick(6)) {
        case 0:  // insert a meaningful byte
            s.insert(s.begin() + long(pick(s.size() + 1)), kAlphabet[pick(sizeof kAlphabet - 1)]);
            break;
        case 1:  // replace a byte by any byte (NUL included)
            if (!s.empty())
                s[pick(s.size())] = char(rng() & 0xFF);
            break;
        case 2:  // drop a range
            if (!s.empty()) {
                const size_t at = pick(s.size());
                s.erase(at, 1 + pick(std::min<size_t>(8, s.size() - at)));
            }
            break;
        case 3:  // repeat a range
            if (!s.empty()) {
                const size_t at = pick(s.size());
                s.insert(at, s.substr(at, 1 + pick(16)));
            }
            break;
        case 4:  // splice in the tail of another entry
            s = s.substr(0, pick(s.size() + 1)) + corpus[pick(corpus.size())].substr(0, pick(40));
            break;
        default:  // a long run that crosses the excerpt and name limits
            s.insert(pick(s.size() + 1), std::string(1 + pick(120), kAlphabet[pick(sizeof kAlphabet - 1)]));
            break;
        }
    }
    return s;
}

// Feeds the corpus and a fixed number of seeded mutations of it, each of at
// most maxEdits edits.
void RunFuzz(void (*one)(const uint8_t*, size_t), uint32_t seed, int mutations, int maxEdits = 6)
{
    const std::vector<std::string> corpus = LoadCorpus();
    ASSERT_GE(corpus.size(), 5u);
    for (const std::string& entry : corpus)
        one(reinterpret_cast<const uint8_t*>(entry.data()), entry.size());
    std::mt19937 rng(seed);
    for (int i = 0; i < mutations; ++i) {
        const std::string input = Mutate(corpus, rng, maxEdits);
        one(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
}

TEST(CmdTokenizerFuzz, CorpusAndSeededMutationsKeepInvariants)
{
    RunFuzz(CmdFuzzTokenizer, 20261213, 100000);
}

TEST(CmdParserFuzz, CorpusAndSeededMutationsKeepInvariants)
{
    RunFuzz(CmdFuzzParser, 4711, 100000);
}

TEST(CmdEvaluatorFuzz, CorpusAndSeededMutationsRunToAResult)
{
    // Single edits keep many inputs runnable, so the evaluator sees them.
    RunFuzz(CmdFuzzEvaluator, 1312, 100000, 1);
    // Most mutations are syntax errors; enough must still be evaluated.
    EXPECT_GT(g_cmdFuzzEvaluated, 10000);
}

TEST(CmdDocumentFuzz, CorpusAndSeededMutationsEndWithAKnownCode)
{
    RunFuzz(CmdFuzzDocument, 2026, 20000, 2);
}

}  // namespace

}  // namespace ORV_UNITY_ID
