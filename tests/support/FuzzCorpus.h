// The fuzz targets run as tests: the samples checked in beside a test, and
// seeded mutations of them, each handed to the reader under test (the
// sanitizer build turns any memory fault into a failure).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace fuzz_corpus {

// The files of the folder in the order of their names, each as its bytes
// (a std::vector<uint8_t> or a std::string).
template <class Sample = std::vector<uint8_t>>
std::vector<Sample> Load(const std::string& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Sample> corpus;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return corpus;
}

// Reads `rounds` mutations: each a sample the generator (seeded) picks,
// changed by mutate(sample, generator) and handed to read(data, size).
template <class Sample, class Mutate, class Read>
void ReadSeededMutations(const std::vector<Sample>& corpus, uint32_t seed, int rounds, Mutate mutate, Read read)
{
    ASSERT_FALSE(corpus.empty());
    std::mt19937 rng(seed);
    for (int i = 0; i < rounds; ++i) {
        Sample bytes = corpus[rng() % corpus.size()];
        mutate(bytes, rng);
        read(bytes.data(), bytes.size());
    }
}

}  // namespace fuzz_corpus
