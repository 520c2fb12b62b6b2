// The fuzz target of the project reader run as a test: the checked-in
// project, cut at every 64th byte and with seeded bit flips, loads or ends
// with an error, never a crash or a hang (the sanitizer build turns any
// memory fault into a failure).
#include "fuzz/ProjectReadAll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::vector<uint8_t>> Corpus()
{
    std::vector<std::vector<uint8_t>> corpus;
    const std::string dir = TestSourcePath(__FILE__, "corpus/project");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

}  // namespace

TEST(ProjectFuzz, TheSampleLoadsWhole)
{
    const auto corpus = Corpus();
    ASSERT_FALSE(corpus.empty());
    for (const auto& bytes : corpus) {
        EXPECT_EQ(ProjectReadAll(bytes.data(), bytes.size()), "");
        XtdMemFile f;
        ASSERT_EQ(f.AttachForeign(bytes.data(), bytes.size()), nullptr);
        DetachedWorkspace ws;
        ASSERT_EQ(ReadProject(f, ws).error, nullptr);
        EXPECT_EQ(ws.windows.size(), 3u);
        EXPECT_EQ(ws.store.SetCount(), 5u);
    }
}

TEST(ProjectFuzz, CutsEndWithAnError)
{
    for (const auto& bytes : Corpus())
        for (size_t cut = 0; cut < bytes.size(); cut += 64)
            EXPECT_NE(ProjectReadAll(bytes.data(), cut), "") << "cut at " << cut;
}

TEST(ProjectFuzz, SeededBitFlipsNeverCrash)
{
    std::mt19937 rng(95);
    int loaded = 0;
    for (const auto& sample : Corpus()) {
        for (int round = 0; round < 2000; ++round) {
            std::vector<uint8_t> bytes = sample;
            const int flips = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < flips; ++i) {
                const size_t at = rng() % bytes.size();
                bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
            }
            loaded += ProjectReadAll(bytes.data(), bytes.size()).empty() ? 1 : 0;
        }
    }
    // Most flips hit the data and the rest loads: the reader went through.
    EXPECT_GT(loaded, 500);
}

}  // namespace ORV_UNITY_ID
