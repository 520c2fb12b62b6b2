// The name proposed for saving a computed master: the current file stem
// without its count suffix, then "_S" and the master's weight.
#include "calib/MasterText.h"

#include <gtest/gtest.h>

#include "support/CaseNames.h"

namespace {

struct SaveNameCase {
    const char* name;
    const char* current;
    int32_t weight;
    const char* expected;
};

const SaveNameCase kCases[] = {
    {"WeightSuffixReplaced", "dark_S5.fits", 12, "dark_S12"},
    {"DashedNumberDropped", "dark-007.tif", 12, "dark_S12"},
    {"PlainStemExtended", "dark", 12, "dark_S12"},
    {"UnderscoreNumberDropped", "/masters/flat_3.png", 40, "/masters/flat_S40"},
    {"DigitsOnlyKeepTheFirst", "2024.fits", 7, "2_S7"},
    {"BareDigitsDropped", "bias16", 3, "bias_S3"},
    {"FolderKept", "C:\\Kalib\\dark_S9.fits", 0, "C:\\Kalib\\dark_S0"},
};

void PrintTo(const SaveNameCase& c, std::ostream* os) { *os << c.name; }

class MasterSaveName : public ::testing::TestWithParam<SaveNameCase> {};

TEST_P(MasterSaveName, ProposesTheStemWithTheWeight)
{
    const SaveNameCase& c = GetParam();
    EXPECT_EQ(ProposeMasterSaveName(c.current, c.weight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, MasterSaveName, ::testing::ValuesIn(kCases), PrintedCaseName());

} // namespace
