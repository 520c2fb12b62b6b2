// The name proposed for saving a computed master: the current file stem
// without its count suffix, then "_S" and the master's weight.
#include "calib/MasterText.h"

#include <gtest/gtest.h>

#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

struct SaveNameCase {
    const char* name;
    const char* current;
    int32_t weight;
    const char* expected;
};

// In "dark-007.tif" the extension, the digits and the dash go, which leaves "dark" and gives
// "dark_S12". A stem made only of digits keeps its first one, so "2024.fits" becomes "2_S7", and
// "/bilder/0815.png" shows that this counts from the last folder separator. Both slash and
// backslash end a folder. A weight of 0 is written like any other, and an empty name yields just
// the suffix.
const SaveNameCase kCases[] = {
    {"WeightSuffixReplaced", "dark_S5.fits", 12, "dark_S12"},
    {"DashedNumberDropped", "dark-007.tif", 12, "dark_S12"},
    {"PlainStemExtended", "dark", 12, "dark_S12"},
    {"UnderscoreNumberDropped", "/masters/flat_3.png", 40, "/masters/flat_S40"},
    {"DigitsOnlyKeepTheFirst", "2024.fits", 7, "2_S7"},
    {"BareDigitsDropped", "bias16", 3, "bias_S3"},
    {"FolderKept", "C:\\Kalib\\dark_S9.fits", 0, "C:\\Kalib\\dark_S0"},
    {"ZeroPaddedNumberDropped", "/bilder/dark_003.fits", 12, "/bilder/dark_S12"},
    {"DashedDigitDropped", "/bilder/dark-7.tif", 5, "/bilder/dark_S5"},
    {"WeightSuffixInFolder", "/bilder/flat_S20.fits", 21, "/bilder/flat_S21"},
    {"DigitsOnlyInFolder", "/bilder/0815.png", 9, "/bilder/0_S9"},
    {"NoFolder", "master.fits", 1, "master_S1"},
    {"Empty", "", 4, "_S4"},
};

// Found by the test library through the namespace of the type, so a failing case prints its name
// instead of raw bytes.
void PrintTo(const SaveNameCase& c, std::ostream* os) { *os << c.name; }

class MasterSaveName : public ::testing::TestWithParam<SaveNameCase> {};

TEST_P(MasterSaveName, ProposesTheStemWithTheWeight)
{
    const SaveNameCase& c = GetParam();
    EXPECT_EQ(ProposeMasterSaveName(c.current, c.weight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Names, MasterSaveName, ::testing::ValuesIn(kCases), PrintedCaseName());

} // namespace

}  // namespace ORV_UNITY_ID
