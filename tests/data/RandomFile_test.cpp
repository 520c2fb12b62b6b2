/*
 * Small binary files are written to a temporary path, opened with OpenRead and imported into
 * arrays, whose values are compared with numbers worked out from the bytes. OpenRead has to
 * succeed before ImportSpec or MatchBytes is called on the same object. ImportSpec returns null on
 * success and an error text otherwise, while MatchBytes returns a bool and leaves the reason for a
 * failed read in LastError.
 */
#include "data/RandomFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/Errors.h"
#include "base/LeBytes.h"
#include "XdfTestUtil.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

std::vector<double> Values(const Arry& a)
{
    std::vector<double> v;
    // IsEmpty is tested before the size is asked for, so an import that delivered nothing gives an
    // empty list.
    for (uint32_t i = 0; !a.IsEmpty() && i < a.GetSize1D(); ++i)
        v.push_back(a.GetDouble1D(i));
    return v;
}

std::string WriteSample(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string path = TestTempPath(name);
    WriteFileBytes(path, bytes);
    return path;
}

struct ImportCase {
    const char* name;
    // Offset and gap are in bytes, count is in elements, and a count of -1 reads to the end of the
    // file. With {2, 2, -1, BinShort} the ten bytes give FF 7F = 32767, skip 00 01, give FE FF =
    // -2 and skip 10 20.
    BinaryImportSpec request;
    std::vector<double> values;
};

// GoogleTest picks this up to print a parameter by its name instead of dumping the bytes of the
// struct.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.name; }

// Ten bytes 0x01, 0x80, 0xFF, 0x7F, 0x00, 0x01, 0xFE, 0xFF, 0x10, 0x20.
const ImportCase kImportCases[] = {
    {"ShortFromOffsetTwo", {2, 0, -1, BinShort}, {32767, 256, -2, 8208}},
    {"ShortWithGap", {2, 2, -1, BinShort}, {32767, -2}},
    {"ShortCounted", {2, 0, 2, BinShort}, {32767, 256}},
    {"UShort", {0, 0, 2, BinUShort}, {32769, 32767}},
    {"Byte", {0, 0, 3, BinByte}, {1, -128, -1}},
    {"UByte", {0, 0, 3, BinUByte}, {1, 128, 255}},
    {"Int", {4, 0, -1, BinInt}, {-130816}},
    {"UInt", {4, 0, -1, BinUInt}, {4294836480.0}},
    {"NothingPastTheEnd", {9, 0, -1, BinShort}, {}},
};

class RandomImportCases : public testing::TestWithParam<ImportCase> {};

}  // namespace

TEST_P(RandomImportCases, ReadsTheValues)
{
    const ImportCase& c = GetParam();
    std::string path = WriteSample("ten.bin", {0x01, 0x80, 0xFF, 0x7F, 0x00, 0x01, 0xFE, 0xFF, 0x10, 0x20});
    RandomImport f;
    ASSERT_EQ(f.OpenRead(path.c_str(), 0), nullptr);
    Arry a;
    // Finding no whole element is not an error: offset 9 leaves one byte, too few for a short, and
    // the import still returns null.
    EXPECT_EQ(f.ImportSpec(a, c.request), nullptr);
    EXPECT_EQ(Values(a), c.values);
}

INSTANTIATE_TEST_SUITE_P(Types, RandomImportCases, testing::ValuesIn(kImportCases),
                         NamedCaseName());

TEST(RandomImport, BlockwiseReadingEqualsOneByOne)
{
    std::mt19937 rng(2107);
    // Four bytes lie before the floats and four behind them, so a wrong start or a read too far
    // would bring in zeros that are not in the list.
    std::vector<uint8_t> bytes(2500 * 4 + 8);
    std::vector<float> floats(2500);
    for (size_t i = 0; i < floats.size(); ++i) {
        floats[i] = std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
        uint32_t bits;
        std::memcpy(&bits, &floats[i], 4);
        PutU32LE(&bytes[4 + 4 * i], bits);
    }
    std::string path = WriteSample("floats.bin", bytes);
    RandomImport f;
    ASSERT_EQ(f.OpenRead(path.c_str(), 0), nullptr);
    Arry blockwise;
    ASSERT_EQ(f.ImportSpec(blockwise, {4, 0, 2500, BinFloat}), nullptr);
    ASSERT_EQ(blockwise.GetSize1D(), 2500u);
    for (uint32_t i = 0; i < 2500; ++i) {
        Arry one;
        // Element i starts at byte 4 + 4 * i. Going back to the file for each one must give what
        // the single large request gave, and the exact comparison holds because a float converts
        // to double without loss.
        ASSERT_EQ(f.ImportSpec(one, {static_cast<int32_t>(4 + 4 * i), 0, 1, BinFloat}), nullptr);
        ASSERT_EQ(one.GetDouble1D(0), blockwise.GetDouble1D(i)) << i;
        ASSERT_EQ(blockwise.GetDouble1D(i), static_cast<double>(floats[i])) << i;
    }
}

TEST(RandomImport, ShortFilesAndTargetsGiveErrors)
{
    std::string path = WriteSample("short.bin", {1, 0, 2, 0, 3});
    RandomImport f;
    ASSERT_EQ(f.OpenRead(path.c_str(), 0), nullptr);
    Arry a;
    // Four ints would need 16 bytes but the file has five. The one whole int, 01 00 02 00 =
    // 131073, is delivered and the shortfall is not reported.
    EXPECT_STREQ(f.ImportSpec(a, {0, 0, 4, BinInt}), nullptr);
    EXPECT_EQ(Values(a), (std::vector<double>{131073}));
    EXPECT_STREQ(f.ImportSpec(a, {-1, 0, -1, BinShort}), "Unerwartet Dateiende erreicht");

    // A target of another rank is refused; a larger one keeps its type.
    Arry matrix;
    int32_t extents[2] = {2, 2};
    matrix.InitN(ArryElemType::Double, 2, extents);
    EXPECT_THROW(f.ImportSpec(matrix, {0, 0, -1, BinShort}), ArryError);
    Arry ints;
    ints.Init1D(ArryElemType::Int, 5);
    // The file fills only the first two of the five elements, so the zeros have to be in place
    // beforehand for the last three to be comparable.
    ints.FillZero();
    EXPECT_EQ(f.ImportSpec(ints, {0, 0, -1, BinShort}), nullptr);
    EXPECT_EQ(ints.ElemType(), ArryElemType::Int);
    EXPECT_EQ(Values(ints), (std::vector<double>{1, 2, 0, 0, 0}));

    uint8_t expected[2] = {2, 0};
    // The last argument is the offset. A plain mismatch and a read past the end both return false,
    // and only LastError tells them apart: it stays null for the mismatch at offset 0 and is set
    // at offset 4, where one byte is left.
    EXPECT_TRUE(f.MatchBytes(expected, 2, 2));
    EXPECT_FALSE(f.MatchBytes(expected, 2, 0));
    EXPECT_EQ(f.LastError(), nullptr);
    EXPECT_FALSE(f.MatchBytes(expected, 2, 4));
    EXPECT_STREQ(f.LastError(), "Unerwartet Dateiende erreicht");
}

TEST(BinaryElemType, NamesSizesAndSigns)
{
    EXPECT_STREQ(BinaryElemTypeName(0), "Byte");
    EXPECT_STREQ(BinaryElemTypeName(8), "LDouble");
    EXPECT_EQ(BinaryElemTypeName(9), nullptr);
    EXPECT_EQ(BinaryElemTypeSize(BinUShort), 2u);
    // LDouble counts as 8 bytes here, although long double is wider on some platforms.
    EXPECT_EQ(BinaryElemTypeSize(BinLDouble), 8u);
    EXPECT_FALSE(BinaryElemTypeIsSigned(BinUInt));
    EXPECT_TRUE(BinaryElemTypeIsSigned(BinFloat));
    BinaryImportSpec d = GetDefaultBinaryImportSpec();
    EXPECT_EQ(d.offset, 0);
    EXPECT_EQ(d.gap, 0);
    EXPECT_EQ(d.count, -1);
    EXPECT_EQ(d.type, BinDouble);
}

}  // namespace ORV_UNITY_ID
