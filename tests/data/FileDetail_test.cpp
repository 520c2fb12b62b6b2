// The detail view's rows and values to the byte, the x87 values it decodes
// by hand, its step buttons, and the binary format's tables and range check.
#include "data/FileDetail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "data/RandomFile.h"

namespace ORV_UNITY_ID {

// A row covers 8 bytes, and values are read as little-endian, so 01 02 shows as 0201. Bytes that
// do not fill a value follow in two-digit form. In byte rows the wider gap falls before the last
// four bytes: after the first of 5, after the fourth of 8.
TEST(FileDetail, WordRowsWithTheByteLeftOver)
{
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x41};
    EXPECT_EQ(DetailRows(bytes, 5, 0, DetailWord), " 0000:\t0201\t0403\t41\t....A");
    EXPECT_EQ(DetailRows(bytes, 5, 0, DetailByte), " 0000:\t01  02 03 04 41\t....A");
    // The start offset only changes the label: 16 gives 0010.
    EXPECT_EQ(DetailRows(bytes, 5, 16, DetailLong), " 0010:\t04030201\t41\t....A");
    std::vector<uint8_t> nine(9, 0x42);
    EXPECT_EQ(DetailRows(nine.data(), 9, 0, DetailByte),
              " 0000:\t42 42 42 42  42 42 42 42\tBBBBBBBB\r\n 0008:\t42\tB");
    const uint8_t zero[8] = {};
    // With no bytes left over, their column stays but is empty, hence the two tabs.
    EXPECT_EQ(DetailRows(zero, 8, 0, DetailDouble), " 0000:\t0\t\t........");
}

// 1.0 as an x87 value, a row of 10 bytes in the long-double format shows
// one value and no bytes left over.
TEST(FileDetail, LongDoubleRowsDecodeTenBytes)
{
    // Little-endian x87: eight mantissa bytes whose top bit is the integer bit, then sign and
    // exponent. 0x3FFF is the exponent bias, so this is 1 times 2 to the power 0.
    const uint8_t one[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(DecodeExtended(one), 1.0L);
    EXPECT_EQ(DetailRows(one, 10, 0, DetailLongDouble), std::string(" 0000:\t1\t") + "......." + "\xe2\x82\xac" + "\xc3\xbf" + "?");
    EXPECT_EQ(DetailValuesAt(one, 10).longDoubleValue, "1");
    EXPECT_EQ(DetailValuesAt(one, 9).longDoubleValue, "");
    // In the first case the exponent 0x4000 gives a factor of 2 and the mantissa 0xC0... is 1.5,
    // together 3. The highest exponent with only the integer bit set is infinity; a further
    // mantissa bit makes it the NaN below.
    const struct {
        uint8_t bytes[10];
        long double value;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}, 3.0L},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF}, -1.0L},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0.0L},
        {{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}, std::numeric_limits<long double>::infinity()},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<long double>::denorm_min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeExtended(c.bytes), c.value);
    const uint8_t nan[10] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(DecodeExtended(nan)));
}

TEST(FileDetail, ValueFieldsOfTheBytesAtThePosition)
{
    // The word is 0xFF41, which is 65345 unsigned and 65345 - 65536 = -191 signed. All eight bytes
    // together form a double just above 1.
    const uint8_t bytes[] = {0x41, 0xFF, 0xFF, 0xFF, 0, 0, 0xF0, 0x3F};
    const DetailValues v = DetailValuesAt(bytes, 8);
    EXPECT_EQ(v.byteSigned, "65");
    EXPECT_EQ(v.byteHex, "'A'  |  0x41");
    EXPECT_EQ(v.wordSigned, "-191");
    EXPECT_EQ(v.wordUnsigned, "65345");
    EXPECT_EQ(v.wordHex, "0xff41");
    EXPECT_EQ(v.longSigned, "-191");
    EXPECT_EQ(v.longHex, "0xffffff41");
    EXPECT_EQ(v.doubleValue, "1.000000953674");
    // A control character gets no quoted form, and fields that need more bytes than remain are
    // empty.
    const uint8_t low[] = {0x05};
    const DetailValues w = DetailValuesAt(low, 1);
    EXPECT_EQ(w.byteHex, "0x05");
    EXPECT_EQ(w.wordSigned, "");
    EXPECT_EQ(w.floatValue, "");
}

TEST(FileDetail, StepButtons)
{
    // Button 6 depends on the format: 80 bytes are eight long doubles of 10 bytes, 64 bytes are
    // eight doubles of 8, so the position stays on a value boundary.
    const struct {
        int button, format;
        uint32_t step;
    } cases[] = {{0, DetailWord, 1}, {1, DetailByte, 2}, {5, DetailByte, 10}, {6, DetailLongDouble, 80},
                 {6, DetailByte, 64}, {6, DetailDouble, 64}, {7, DetailByte, 256}, {9, DetailByte, 65536}};
    for (const auto& c : cases)
        EXPECT_EQ(DetailStep(c.button, c.format), c.step) << c.button << "/" << c.format;
}

TEST(FileDetail, BinaryFormatTablesAndRange)
{
    EXPECT_EQ(BinaryFormatIndex(4, BinaryElemTypeIsSigned(4)), 1);
    EXPECT_FALSE(BinaryElemTypeIsSigned(4));
    EXPECT_EQ(BinaryFormatIndex(7, BinaryElemTypeIsSigned(7)), 4);
    EXPECT_TRUE(BinaryElemTypeIsSigned(7));
    // The two functions must be inverse to each other for every index and either sign.
    for (int i = 0; i < 6; ++i)
        for (bool s : {false, true})
            EXPECT_EQ(BinaryFormatIndex(BinaryElementType(i, s), s), i);
    // Type 7 takes 8 bytes a value. A start equal to the file size is already behind the end. From
    // 90, 3 values would reach 114, while from 76 they end exactly at 100. A count of -1 sets no
    // end to check.
    EXPECT_STREQ(CheckBinaryRange(100, -1, 7, 100), "Die angegebene Startposition liegt hinter dem Dateiende!");
    EXPECT_STREQ(CheckBinaryRange(90, 3, 7, 100), "Der angegebene Datenbereich reicht über das Dateiende hinaus!");
    EXPECT_EQ(CheckBinaryRange(90, -1, 7, 100), nullptr);
    EXPECT_EQ(CheckBinaryRange(76, 3, 7, 100), nullptr);
    // 2147483647 values of 8 bytes overflow 32 bits, so a product that wrapped around could pass
    // as in range.
    EXPECT_STREQ(CheckBinaryRange(0, 2147483647, 7, 1000),
                 "Der angegebene Datenbereich reicht über das Dateiende hinaus!");
}

// Rows of any bytes in any format: every row ends, none breaks.
TEST(FileDetail, RandomBytesInEveryFormat)
{
    std::mt19937 rng(140);
    std::vector<uint8_t> bytes(400);
    for (uint8_t& b : bytes)
        b = uint8_t(rng());
    // Steps of 7 bytes share no factor with rows of 8 or 10, so rows get cut at varying places.
    for (int format = 0; format < 6; ++format)
        for (size_t n = 0; n <= bytes.size(); n += 7) {
            const std::string rows = DetailRows(bytes.data(), n, 0, format);
            EXPECT_EQ(rows.empty(), n == 0);
            (void)DetailValuesAt(bytes.data(), n);
        }
}

}  // namespace ORV_UNITY_ID
