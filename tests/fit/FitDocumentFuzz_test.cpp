// Damaged stored fits: the corpus loads whole; a real fit-model file cut at
// every 64th byte and seeded bit flips of it load or fail with a text,
// never crash (the sanitizer build turns a memory fault into a failure),
// and a failed load leaves the window's data.
#include "fuzz/FitDocumentFuzz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FitDocumentSupport.h"
#include "FitTestSupport.h"
#include "data/DataSetStore.h"
#include "data/QuelmoData.h"
#include "data/SetRecord.h"
#include "support/FuzzCorpus.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Two fits as the program writes them: a Gauss fit with its data, weights,
// styles and diagram, and a user-defined model with its text.
std::vector<uint8_t> RealFitFile(uint32_t kind)
{
    XtdMemFile mem;
    mem.InitForWriting(kind, "");
    {
        FitDocumentRig a;
        a.SetData({0, 1, 2, 3, 4, 5}, {1, 3, 6, 3, 1, 0.5});
        a.doc.SetModel(FitTestModel(FitModelGauss));
        a.doc.SetWeights(FitTestVector({1, 2, 3, 2, 1, 1}));
        a.doc.SetDescription("Peak");
        SetFitSimRange(a.doc, 0.0, 5.0);
        a.doc.BuildSimulationGrid(40);
        if (kind) {
            a.doc.Data().dataSource = 1;
            a.doc.Data().setNumber = 0;
            a.doc.Data().dataY.SetDimRangeArgs(1, 2, 1, 0);
        }
        EXPECT_EQ(kind ? a.doc.WriteToProject(mem) : a.doc.WriteFit(mem, 1), nullptr);
    }
    {
        FitDocumentRig u;
        u.SetData({0, 1, 2}, {1, 2, 5});
        u.doc.SetModel(std::make_unique<FitModel>("Var a=1, b=1; y = a*x*x + b"));
        u.doc.Data().dataSource = 0;
        EXPECT_EQ(kind ? u.doc.WriteToProject(mem) : u.doc.WriteFit(mem, 1), nullptr);
    }
    if (kind) {
        DataSetStore store;
        EXPECT_TRUE(store.EnsureSet(0));
        store.GetSet(0)->X = FitArrayOf({0, 1, 2, 3, 4, 5});
        store.GetSet(0)->Y = FitArrayOf({1, 3, 6, 3, 1, 0.5});
        EXPECT_EQ(WriteSetRecord(mem, store, 0), nullptr);
    }
    EXPECT_EQ(mem.Close(true), nullptr);
    return std::vector<uint8_t>(mem.Bytes(), mem.Bytes() + mem.DataLength());
}

std::vector<std::vector<uint8_t>> Corpus()
{
    return fuzz_corpus::Load(TestSourcePath(__FILE__, "fuzz/document_corpus"));
}

std::string Joined(const std::vector<std::string>& errors)
{
    std::string all;
    for (const std::string& e : errors)
        all += e + "\n";
    return all;
}

}  // namespace

TEST(FitDocumentFuzz, TheRealFileAndTheCorpusLoadWhole)
{
    for (uint32_t kind : {0u, 0x50726A01u}) {
        const std::vector<uint8_t> bytes = RealFitFile(kind);
        EXPECT_EQ(Joined(fitdoc_fuzz::ReadAllFits(bytes.data(), bytes.size())), "") << kind;
    }
    const auto corpus = Corpus();
    EXPECT_GE(corpus.size(), 2u);
    for (const auto& bytes : corpus)
        EXPECT_EQ(Joined(fitdoc_fuzz::ReadAllFits(bytes.data(), bytes.size())), "");
}

TEST(FitDocumentFuzz, ACutFileLoadsOrFailsWithAText)
{
    const std::vector<uint8_t> bytes = RealFitFile(0);
    ASSERT_GT(bytes.size(), 5000u);
    size_t failed = 0;
    for (size_t cut = 0; cut < bytes.size(); cut += 64) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        if (!fitdoc_fuzz::ReadAllFits(part.data(), part.size()).empty())
            ++failed;
    }
    EXPECT_GT(failed, 0u);
}

TEST(FitDocumentFuzz, SeededMutationsLoadOrFail)
{
    std::vector<std::vector<uint8_t>> seeds = Corpus();
    seeds.push_back(RealFitFile(0));
    seeds.push_back(RealFitFile(0x50726A01u));
    std::mt19937 rng(20261215);
    for (int round = 0; round < 10000; ++round) {
        std::vector<uint8_t> bytes = seeds[static_cast<size_t>(round) % seeds.size()];
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < flips; ++i) {
            // Mostly inside the records, now and then in the directory.
            const size_t at = rng() % 8 && bytes.size() > 1024 ? 1024 + rng() % (bytes.size() - 1024)
                                                               : rng() % bytes.size();
            bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
        }
        fitdoc_fuzz::ReadAllFits(bytes.data(), bytes.size());
    }
}

}  // namespace ORV_UNITY_ID
