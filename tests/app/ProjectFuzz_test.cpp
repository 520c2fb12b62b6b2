// The fuzz target of the project reader run as a test: the checked-in
// project, cut at every 64th byte, with seeded bit flips and with damaged
// set counts and numbers, loads or ends with an error, never a crash, a
// hang or sets made beyond what the file holds (the sanitizer build turns
// any memory fault into a failure).
#include "fuzz/ProjectReadAll.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "base/LeBytes.h"
#include "data/XdfEntryType.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<std::vector<uint8_t>> Corpus()
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "corpus/project"));
}

// The address space of the process in bytes.
size_t VirtualBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    size_t kilobytes = 0;
    while (status >> key) {
        if (key == "VmSize:") {
            status >> kilobytes;
            break;
        }
    }
    return kilobytes * 1024;
}

// Loads every variant in a child process whose address space may grow by
// at most 4 x the file size + 64 MB: a load reaching for more has its
// allocation refused, which ends the child or shows as a memory error. The
// exit code is 0, or 1 + the index of the first variant that failed so.
int LoadWithinBound(const std::vector<std::vector<uint8_t>>& variants, size_t fileSize)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = VirtualBytes() + 4 * fileSize + (64u << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(255);
        for (size_t i = 0; i < variants.size(); ++i) {
            XtdMemFile f;
            if (f.AttachForeign(variants[i].data(), variants[i].size()) != nullptr)
                continue;
            DetachedWorkspace ws;
            const ProjectReadResult result = ReadProject(f, ws);
            bool refused = result.error && std::string(result.error).find("Speicher") != std::string::npos;
            for (const std::string& line : ws.host.log)
                refused = refused || line.find("Speicher") != std::string::npos;
            if (refused)
                _exit(static_cast<int>(std::min<size_t>(i + 1, 254)));
        }
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

// Seeded damage to the header's set count and last set and to the set
// numbers of the records (random words, words near the limits, bit flips):
// the reader makes no more sets than the file's set records plus the room
// a read may open, so a small file cannot keep it busy making sets.
TEST(ProjectFuzz, DamagedCountsAndSetNumbersMakeNoSetsBeyondTheFile)
{
    std::mt19937 rng(122);
    const int32_t words[] = {INT32_MAX, INT32_MIN, -1, 0, 2999, 3000, 3001, 6000, 65535, 1 << 20};
    for (const auto& sample : Corpus()) {
        XtdMemFile probe;
        ASSERT_EQ(probe.AttachForeign(sample.data(), sample.size()), nullptr);
        std::vector<size_t> fields;  // header count, header last set, each record's set number
        const uint32_t header = probe.GetEntry(static_cast<uint32_t>(probe.FindEntry(0, XdfProject))).offset;
        fields.push_back(header + 4);
        fields.push_back(header + 8);
        for (uint32_t i = 0; i <= probe.LastEntry(); ++i)
            if (probe.GetEntryType(i) == XdfStoreSet)
                fields.push_back(probe.GetEntry(i).offset + 4);
        const uint32_t held = probe.CountEntries(XdfStoreSet);
        ASSERT_GE(held, 2u);
        for (int round = 0; round < 600; ++round) {
            std::vector<uint8_t> bytes = sample;
            for (int i = 0, n = 1 + static_cast<int>(rng() % 4); i < n; ++i) {
                const size_t at = fields[rng() % fields.size()];
                const int32_t word = rng() % 2 ? words[rng() % std::size(words)] : static_cast<int32_t>(rng());
                PutI32LE(&bytes[at], word);
            }
            if (round % 3 == 0)
                bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            XtdMemFile f;
            if (f.AttachForeign(bytes.data(), bytes.size()) != nullptr)
                continue;
            DetachedWorkspace ws;
            (void)ReadProject(f, ws);
            ASSERT_LE(ws.store.SetCount(), held + DataImporter::kNewSetRoom + 1) << "round " << round;
        }
    }
}

// Cuts and seeded bit flips of the sample never take more memory than
// 4 x the file size + 64 MB while they load or fail.
TEST(ProjectFuzz, DamagedProjectsStayWithinTheirMemoryBound)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve their shadow memory up front";
#endif
    std::mt19937 rng(4114);
    for (const auto& sample : Corpus()) {
        std::vector<std::vector<uint8_t>> variants;
        for (size_t cut = 0; cut < sample.size(); cut += 64)
            variants.emplace_back(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(cut));
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> bytes = sample;
            for (int i = 0, flips = 1 + static_cast<int>(rng() % 8); i < flips; ++i)
                bytes[rng() % bytes.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
            variants.push_back(std::move(bytes));
        }
        variants.push_back(sample);
        EXPECT_EQ(LoadWithinBound(variants, sample.size()), 0);
    }
}

}  // namespace ORV_UNITY_ID
