// Damaged array records: every field that sizes an allocation or addresses
// memory is checked, and each damage gives the data-file layer's code (or
// the array error's text) with no array, never a crash or a huge allocation.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "base/Arry.h"
#include "base/ArryShape.h"
#include "base/Errors.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// Fields of the first record (at 1024) of a one-dimensional array.
constexpr size_t kTag = 1024, kDims = 1026, kType = 1028, kFlags = 1030, kBlock = 1032, kData = 1034;
// The 14-byte head ends at 1038. The dimension block after it holds all extents, then a start,
// count and step for each dimension, then all fixed marks. With one dimension that is 20 bytes, so
// the values begin at 1058; the 2-D sample has its two marks at 1038 + 32 and 1038 + 36 instead.
constexpr size_t kExtent = 1038, kStart = 1042, kCount = 1046, kStep = 1050, kFixed = 1054, kValues = 1058;

using Patch = std::function<void(std::vector<uint8_t>&)>;

// The patch changes the bytes of a finished file, and ordinal picks the array record to read
// afterwards. The two can concern different records: some cases damage the first record of the
// shared pair and read the second.
struct DamageCase {
    const char* name;
    int32_t records;   // 1: a 1-D Double array of 16; 2: a 2-D Double 4 x 4 matrix;
                       // 3: a shared pair (second refers to the first); 4: a deflated array of 4096
    Patch patch;
    int32_t ordinal;
    int32_t code;      // data-file code, or -4 for the array error 4
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }


// Overwrites in place without a bounds check, so both bytes at the offset must exist in the file.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    PutU16LE(&b[at], v);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    PutU32LE(&b[at], v);
}

// Bytes of the second record of a shared pair of 16 doubles.
constexpr size_t kSecond = 1024 + 14 + 20 + 128;

// Each patch aims at one check and keeps related fields consistent where an earlier check would
// hide it. In the 4 x 4 Double matrix a row takes 32 bytes, so a row mark is 1 + 32 * row: 1 + 20
// falls between rows and 1 + 4 * 32 names a fifth row. The data word of a referring record, at
// kSecond + 10, holds the ordinal of the record it refers to.
const DamageCase kCases[] = {
    {"WrongTag", 1, [](auto& b) { Put16(b, kTag, 0x726D); }, 0, DFE_UnknownDataType},
    {"ElevenDimensions", 1, [](auto& b) { Put16(b, kDims, 11); }, 0, DFE_TooManyDimensions},
    {"UnknownElementType", 1, [](auto& b) { Put16(b, kType, 7); }, 0, DFE_UnknownDataType},
    {"BlockSizeNotTwentyPerDimension", 1, [](auto& b) { Put16(b, kBlock, 16); }, 0, DFE_BadObjectSize},
    {"CompactBlockSize", 1, [](auto& b) { Put16(b, kFlags, 0); }, 0, DFE_BadObjectSize},
    {"ZeroExtent", 1, [](auto& b) { Put32(b, kExtent, 0); }, 0, DFE_BadObjectSize},
    {"NegativeExtent", 1, [](auto& b) { Put32(b, kExtent, 0x80000000u); }, 0, DFE_BadObjectSize},
    {"ExtentBeyondFourGiB", 1, [](auto& b) { Put32(b, kExtent, 0x7FFFFFFF); }, 0, DFE_ArrayTooLarge},
    {"DataWordDisagreesWithExtents", 1, [](auto& b) { Put32(b, kData, 8 * 15); }, 0, DFE_BadObjectSize},
    {"ExtentsLargerThanTheFile",
     1,
     [](auto& b) {
         // Extent and data word agree (100000000 * 8 = 800000000) and stay below 4 GiB, so the
         // head is consistent in itself and the lie shows against the real file length.
         Put32(b, kExtent, 100000000);
         Put32(b, kData, 800000000);
     },
     0, DFE_UnexpectedEof},
    {"TruncatedData", 1, [](auto& b) { b.resize(kValues + 64); }, 0, DFE_UnexpectedEof},
    {"TruncatedBlock", 1, [](auto& b) { b.resize(kExtent + 6); }, 0, DFE_UnexpectedEof},
    {"FixedMarkBetweenElements", 2, [](auto& b) { Put32(b, 1038 + 32, 1 + 20); }, 0, DFE_BadObjectSize},
    {"FixedMarkBeyondExtent", 2, [](auto& b) { Put32(b, 1038 + 32, 1 + 4 * 32); }, 0, DFE_BadObjectSize},
    {"EveryDimensionFixed",
     2,
     [](auto& b) {
         // Row 1 and column 1 are both valid positions; what is refused is that no active
         // dimension remains.
         Put32(b, 1038 + 32, 1 + 32);
         Put32(b, 1038 + 36, 1 + 8);
     },
     0, DFE_BadObjectSize},
    {"ZeroCountWithStep", 1, [](auto& b) { Put32(b, kCount, 0); }, 0, -4},
    {"ReferenceToItself", 3, [](auto& b) { Put32(b, kSecond + 10, 1); }, 1, DFE_UnknownReference},
    {"ReferenceForward", 3, [](auto& b) { Put32(b, kSecond + 10, 0xFFFFFFFF); }, 1, DFE_UnknownReference},
    {"ReferenceToShapeOnly", 3, [](auto& b) { Put16(b, kFlags, 1 + 2 + 8); }, 1, DFE_ArrayHasNoData},
    {"ReferenceWithoutData", 3, [](auto& b) { b.resize(kValues + 8); }, 1, DFE_UnexpectedEof},
    {"ReferenceViewLargerThanStorage", 3, [](auto& b) { Put32(b, kSecond + 14, 17); }, 1, DFE_BadObjectSize},
    {"ReferenceOfAnotherTag", 3, [](auto& b) { Put16(b, kTag, 1); }, 1, DFE_UnknownDataType},
    {"TruncatedDeflateStream", 4, [](auto& b) { b.resize(b.size() - 40); }, 0, DFE_InflateFailed},
    {"DeflatedDataClaimsTooMuch", 4, [](auto& b) { Put32(b, kExtent, 0x0FFFFFFF); Put32(b, kData, 0x7FFFFFF8); },
     0, DFE_InflateFailed},
    {"DeflateStreamOverwritten",
     4,
     [](auto& b) {
         // XOR with a nonzero constant changes every byte it touches, so the stream is certain to
         // differ from the one written.
         for (size_t i = kValues + 4; i < b.size(); i += 5)
             b[i] ^= 0xA5;
     },
     0, DFE_InflateFailed},
};

class XdfArrayDamage : public testing::TestWithParam<DamageCase> {};

// Returns the path of a finished container with the sample of that kind. EXPECT is used because
// the ASSERT macros need a function returning void.
std::string WriteSample(int32_t kind)
{
    std::string path = TestTempPath("damaged.xdf");
    XtdDataFile f;
    EXPECT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
    Arry a;
    if (kind == 2) {
        const int32_t e[2] = {4, 4};
        a.InitN(ArryElemType::Double, 2, e);
    } else {
        // 4096 doubles are 32768 bytes and get deflated; 16 doubles are 128 bytes and stay raw,
        // which keeps the fixed offsets above valid.
        a.Init1D(ArryElemType::Double, kind == 4 ? 4096 : 16);
    }
    a.FillLinear(0.5, 1.0);
    // The view must share the storage before the first write: the writer marks the first record as
    // shared storage at that moment, and the second then becomes a reference.
    Arry view;
    if (kind == 3)
        view.Assign(a, ArryCopyMode::Share);
    EXPECT_EQ(f.WriteArray(a, 0, 0), nullptr);
    if (kind == 3) {
        EXPECT_EQ(f.WriteArray(view, 0, 0), nullptr);
    }
    // Finishing writes the header; without it the file could not be opened again.
    EXPECT_EQ(f.Close(true), nullptr);
    return path;
}

}  // namespace

TEST_P(XdfArrayDamage, GivesTheCodeAndNoArray)
{
    const DamageCase& c = GetParam();
    std::string path = WriteSample(c.records);
    std::vector<uint8_t> bytes = FileBytes(path);
    c.patch(bytes);
    WriteFileBytes(path, bytes);

    // Both modes are tried because they resolve references differently: read-only shares storage
    // between arrays, append mode does not.
    for (uint8_t readWrite : {0, 1}) {
        XtdDataFile f;
        // A container cut short is refused for appending before any record
        // is read.
        const char* opened = f.Open(path.c_str(), readWrite);
        if (readWrite && opened)
            continue;
        // The patches leave the first 1024 bytes alone, so header and directory are intact and a
        // read-only open has to succeed.
        ASSERT_EQ(opened, nullptr);
        // A non-null start value that is never dereferenced; it proves that a failed read sets the
        // pointer to null itself.
        Arry* out = reinterpret_cast<Arry*>(&f);
        const char* error = f.ReadArray(c.ordinal, out, 0, -1);
        EXPECT_EQ(out, nullptr);
        // The code -4 is no data-file code but selects the text of the array layer.
        const char* expected = c.code == -4 ? ArryErrorText(ArryErrorCode::BadSize) : DataFileErrorText(c.code);
        EXPECT_STREQ(error, expected);
        Arry target;
        // Three elements match no sample, so an unchanged count shows that the failed read left
        // the target alone.
        target.Init1D(ArryElemType::Double, 3);
        EXPECT_NE(f.ReadArrayInto(c.ordinal, target, 1), nullptr);
        EXPECT_EQ(target.GetElemCount(), 3u);
    }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Records, XdfArrayDamage, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The shape query reads only the head and the extents, but hands on no
// extent that reading the array itself would refuse.
TEST(XdfArrayShapeDamage, BadExtentsGiveTheCodeAndNoShape)
{
    const struct {
        const char* name;
        uint32_t extent;
        int32_t code;
    } cases[] = {
        {"zero", 0, DFE_BadObjectSize},
        {"negative", 0x80000000u, DFE_BadObjectSize},
        {"beyond 4 GiB", 0x7FFFFFFF, DFE_ArrayTooLarge},
    };
    // Each pass writes a new sample, so damage does not add up. The last extent means 0x7FFFFFFF *
    // 8 bytes, about 16 GiB, and is reported as too large rather than as a bad size.
    for (const auto& c : cases) {
        std::string path = WriteSample(1);
        std::vector<uint8_t> bytes = FileBytes(path);
        Put32(bytes, kExtent, c.extent);
        WriteFileBytes(path, bytes);
        XtdDataFile f;
        ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
        ArryShape shape;
        int32_t type = -1;
        EXPECT_STREQ(f.ReadArrayShape(0, shape, &type), DataFileErrorText(c.code)) << c.name;
        EXPECT_EQ(shape.Count(), 0) << c.name;
    }
}

}  // namespace ORV_UNITY_ID
