// The readers of the data import on damaged input: every fixture (text
// tables as users have them, I-V module and DATA files) cut at every 64th
// byte and mutated with seeded random bytes must read without a crash or a
// hang, and a failed read must leave the store and the set as they were.
#include "fuzz/TextImportReadAll.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

namespace ORV_UNITY_ID {

namespace {

size_t g_size = 0;

void Fail(const char* what)
{
    ADD_FAILURE() << what << " for input of " << g_size << " bytes";
}

void ReadAll(const std::string& bytes)
{
    g_size = bytes.size();
    TextImportReadAll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &Fail);
}

void PutFloat(std::string& b, size_t at, float v)
{
    const uint32_t u = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(uint8_t(u >> (8 * i)));
}

std::vector<std::string> Fixtures()
{
    std::vector<std::string> f = {
        "t;U1;U2\n0,5;1,25;3\n1,0;2,5;4\n",
        "Zeit\tStrom\r\n1.5\t2.5\r\n2.5\t#NV\r\n",
        "\"t\",\"U\"\n\"1.5\",\"2\"\n\"2.5\",\"3\"\n",
        "t u\r1 2\n3 4\r\n5 6\r\n",
        "\xEF\xBB\xBF" "T \xC2\xB0" "C;I \xC2\xB5" "A\n1;2\n",
        "T \xB0" "C;I \xB5" "A\n7;8\n",
        "10 20 30\n1 11 12 13\n2 21 22 23\n",
        "0 1 2\n0 3 4\n0 5 6\n0\n0 7 8\n",
        "1 1 5\n1 2 6\n2 1 7\n2 2 8\n",
        "14.12.2026 12:30:00 1\n15.12.2026 13:00 2\n",
    };
    std::string module(2200, '\0');
    module.replace(12, 7, "TEST   ");
    module[19] = 7;
    module[61] = 4;
    module[63] = 9;
    PutFloat(module, 65, 100.0f);
    PutFloat(module, 69, 100.0f);
    PutFloat(module, 99, 21.6f);
    PutFloat(module, 103, 3.2f);
    PutFloat(module, 119, 50.0f);
    f.push_back(module);
    std::string data(4010 + 4 * 257, '\0');
    data.replace(0, 18, std::string("DATA          \xFF\xFF\xFF\xFF", 18));
    data.replace(82, 8, "12:30:05");
    data[182] = 101;
    f.push_back(data);
    return f;
}

}  // namespace

TEST(TextImportFuzz, FixturesCutAtEvery64thByte)
{
    for (const std::string& fixture : Fixtures()) {
        ReadAll(fixture);
        for (size_t n = 0; n < fixture.size() && !HasFailure(); n += 64)
            ReadAll(fixture.substr(0, n));
    }
}

TEST(TextImportFuzz, SurvivesSeededMutations)
{
    const std::vector<std::string> fixtures = Fixtures();
    std::mt19937 rng(20261214);
    for (int i = 0; i < 500 && !HasFailure(); ++i) {
        std::string bytes = fixtures[rng() % fixtures.size()];
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits; ++e)
            bytes[rng() % bytes.size()] = static_cast<char>(rng() & 0xFF);
        ReadAll(bytes);
    }
}

}  // namespace ORV_UNITY_ID
