// The fuzz targets of the settings readers run as tests: every checked-in
// sample and a fixed number of seeded mutations of them are read without a
// crash (the sanitizer build turns a memory fault into a failure), and a
// store read from any of them comes back unchanged from its own file text.
#include "fuzz/SettingsReadAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::string> Corpus(const char* kind)
{
    return fuzz_corpus::Load<std::string>(TestSourcePath(__FILE__, std::string("corpus/") + kind));
}

// One to six changes: a random byte, a byte that matters to the readers, a
// piece of another line copied in, or a cut.
void Mutate(std::string& text, std::mt19937& rng)
{
    static const char kBytes[] = {'"', '\\', '=', '[', ']', '\n', '\r', '@', ',', ':', ';', '\0',
                                  '\xE4', '\xC3', '\x80', '\x81', '-', ' ', '\t', 'h'};
    static const char* const kPieces[] = {"hex(1):", "dword:", "hex:", "=-", "\\\n", "\"\"", "[HKEY_CURRENT_USER\\",
                                          "=hex", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F", "[-"};
    const int changes = 1 + static_cast<int>(rng() % 6);
    for (int c = 0; c < changes; ++c) {
        const size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 4) {
        case 0:
            if (at < text.size())
                text[at] = static_cast<char>(rng());
            break;
        case 1:
            text.insert(at, 1, kBytes[rng() % std::size(kBytes)]);
            break;
        case 2:
            text.insert(at, kPieces[rng() % std::size(kPieces)]);
            break;
        default:
            text.resize(at);
            break;
        }
    }
}

const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace

TEST(SettingsFuzz, RegistryStoreSamplesComeBackUnchanged)
{
    const auto corpus = Corpus("reg");
    ASSERT_GE(corpus.size(), 4u);
    for (const std::string& sample : corpus)
        EXPECT_TRUE(RegStoreReadAll(Bytes(sample), sample.size())) << sample;
}

TEST(SettingsFuzz, RegistryStoreMutationsComeBackUnchanged)
{
    const auto corpus = Corpus("reg");
    std::mt19937 rng(20261213);
    for (int round = 0; round < 20000; ++round) {
        std::string text = corpus[round % corpus.size()];
        Mutate(text, rng);
        ASSERT_TRUE(RegStoreReadAll(Bytes(text), text.size())) << "round " << round << ":\n" << text;
    }
}

TEST(SettingsFuzz, IniSamplesAndMutationsKeepTheReadersLimits)
{
    const auto corpus = Corpus("ini");
    ASSERT_GE(corpus.size(), 2u);
    for (const std::string& sample : corpus)
        EXPECT_TRUE(IniReadAll(Bytes(sample), sample.size()));
    std::mt19937 rng(1252);
    for (int round = 0; round < 5000; ++round) {
        std::string text = corpus[round % corpus.size()];
        Mutate(text, rng);
        ASSERT_TRUE(IniReadAll(Bytes(text), text.size())) << "round " << round;
    }
}

}  // namespace ORV_UNITY_ID
