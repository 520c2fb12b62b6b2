/*
 * Checks that arrays and comment lines written as an ASYST data file come back intact and lie at
 * the expected bytes on disk. The usual path builds arrays with Ramp, writes them through
 * WriteAsyst and looks at the result as raw bytes and through a reopened AsystDataFile. Two
 * parameter tables drive the tests of element types and of damaged files; the latter patch one
 * 16-bit word of a good file. Writing goes in a fixed order: Create, InitHeader with the number of
 * comments, WriteComment, WriteDataSets, Close. Calls that can fail return a message, or null on
 * success.
 */
#include "data/AsystDataFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "XdfTestUtil.h"
#include "support/CaseNames.h"

namespace ORV_UNITY_ID {

namespace {

// The values as doubles (a complex element as its two parts).
std::vector<double> Values(const Arry& a)
{
    // Converting into a copy lets arrays of different element types be compared as plain doubles;
    // a complex array stays complex so that both parts end up in the result.
    const bool complex = a.ElemType() == ArryElemType::Complex;
    Arry copy;
    copy.InitCopy(a, complex ? ArryElemType::Complex : ArryElemType::Double, 0);
    auto* p = reinterpret_cast<const double*>(copy.FirstElemAddress());
    // A complex element is two adjacent doubles, so 15 complex elements give 30 values.
    return std::vector<double>(p, p + copy.GetElemCount() * (complex ? 2 : 1));
}

// The number of extents sets the number of dimensions, and the values run evenly from first to
// last: {3, 5} with -7 and 7 gives 15 elements in steps of 1, which integer types hold exactly
// too.
Arry Ramp(ArryElemType type, std::vector<int32_t> extents, double first, double last)
{
    Arry a;
    a.InitN(type, static_cast<int>(extents.size()), extents.data());
    a.FillLinear(first, last);
    return a;
}

// Writes the arrays with the comments into a new file; returns its path.
std::string WriteAsyst(const std::string& name, const std::vector<const Arry*>& arrays,
                       const std::vector<std::string>& comments)
{
    std::string path = TestTempPath(name);
    AsystDataFile f;
    // EXPECT and not ASSERT, because a fatal check needs a function that returns void; a failure
    // is recorded and the path is still returned.
    EXPECT_EQ(f.Create(path.c_str()), nullptr);
    // The number of comments has to be set before the first one is written: it bounds their index,
    // and the data blocks start behind the comment lines.
    f.InitHeader(static_cast<uint16_t>(comments.size()));
    for (size_t i = 0; i < comments.size(); ++i)
        EXPECT_EQ(f.WriteComment(static_cast<uint32_t>(i), comments[i].c_str()), nullptr);
    EXPECT_EQ(f.WriteDataSets(static_cast<int32_t>(arrays.size()), arrays.data()), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    return path;
}

// An element type with the code expected in its descriptor and the type it comes back as. The
// types differ where several share one stored form: Char, Int and Long all get 518 and come back
// as Int, LDouble comes back as Double.
struct TypeCase {
    const char* name;
    ArryElemType written;
    uint16_t code;
    ArryElemType read;
};

// GoogleTest finds this through the type of its argument and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }

const TypeCase kTypeCases[] = {
    {"Char", ArryElemType::Char, 518, ArryElemType::Int},
    {"Int", ArryElemType::Int, 518, ArryElemType::Int},
    {"Long", ArryElemType::Long, 518, ArryElemType::Int},
    {"Double", ArryElemType::Double, 1546, ArryElemType::Double},
    {"LDouble", ArryElemType::LDouble, 1546, ArryElemType::Double},
    {"Complex", ArryElemType::Complex, 1810, ArryElemType::Complex},
};

class AsystTypes : public testing::TestWithParam<TypeCase> {};

}  // namespace

TEST_P(AsystTypes, WrittenArrayReadsBackWithItsStoredCode)
{
    const TypeCase& c = GetParam();
    Arry a = Ramp(c.written, {3, 5}, -7, 7);
    std::string path = WriteAsyst(std::string(c.name) + ".asy", {&a}, {});
    auto bytes = FileBytes(path);
    // Guards the indexing below, which would run past the end of a file without a whole header.
    ASSERT_GE(bytes.size(), 1024u);
    // The first descriptor starts at byte 24, behind the fixed header fields, and has its type
    // code at offset 6.
    EXPECT_EQ(GetU16LE(&bytes[24 + 6]), c.code);
    // Dimension counts last first.
    EXPECT_EQ(GetU16LE(&bytes[24 + 10]), 5);
    EXPECT_EQ(GetU16LE(&bytes[24 + 12]), 3);

    AsystDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    Arry* read = nullptr;
    ASSERT_EQ(f.ReadDataSet(0, read), nullptr);
    // ReadDataSet hands over an array that the caller must delete.
    std::unique_ptr<Arry> owned(read);
    EXPECT_EQ(read->ElemType(), c.read);
    EXPECT_TRUE(read->SameShape(a));
    EXPECT_EQ(Values(*read), Values(a));
}

INSTANTIATE_TEST_SUITE_P(Types, AsystTypes, testing::ValuesIn(kTypeCases),
                         NamedCaseName());

TEST(AsystDataFile, CommentsAreStoredTextsOfTheirLine)
{
    // "Größe" in Windows-1252; 64 "Ä" fill the line in Windows-1252 and come
    // back whole; with "≈" the line is UTF-8 and keeps 30 "Ä" and "≈" (63 bytes).
    std::string ae;
    // 70 characters take 140 bytes in UTF-8 and 70 in Windows-1252, so the text is too long for a
    // line of 64 bytes in either encoding.
    for (int i = 0; i < 70; ++i)
        ae += "\xC3\x84";
    const std::string almostEqual = "\xE2\x89\x88";
    Arry one = Ramp(ArryElemType::Double, {2}, 1, 2);
    // The first literal is split before the "e" because a hex escape takes in every hex digit that
    // follows it. In the third text 30 "Ä" take 60 bytes and the sign 3 more; another "Ä" would
    // end at byte 65, so the cut falls before it and not inside it.
    std::string path = WriteAsyst("texts.asy", {&one},
                                  {"Gr\xC3\xB6\xC3\x9F" "e", ae, ae.substr(0, 60) + almostEqual + ae});
    auto bytes = FileBytes(path);
    // A short text is filled up with spaces to 64 bytes, here 5 + 59; reading takes them off
    // again.
    EXPECT_EQ(std::string(bytes.begin() + 1024, bytes.begin() + 1088), "Gr\xF6\xDF" "e" + std::string(59, ' '));
    EXPECT_EQ(std::string(bytes.begin() + 1088, bytes.begin() + 1152), std::string(64, '\xC4'));

    AsystDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    std::string comment;
    ASSERT_EQ(f.ReadComment(0, comment), nullptr);
    EXPECT_EQ(comment, "Gr\xC3\xB6\xC3\x9F" "e");
    ASSERT_EQ(f.ReadComment(1, comment), nullptr);
    // 64 characters of two bytes each: the limit counts bytes as stored, not those of the UTF-8
    // text that is returned.
    EXPECT_EQ(comment, ae.substr(0, 128));
    ASSERT_EQ(f.ReadComment(2, comment), nullptr);
    EXPECT_EQ(comment, ae.substr(0, 60) + almostEqual);
}

TEST(AsystDataFile, LayoutOfCommentsBlocksAndTheFileEnd)
{
    Arry doubles = Ramp(ArryElemType::Double, {100}, 1, 100);
    Arry ints = Ramp(ArryElemType::Int, {10}, 1, 10);
    std::string path = WriteAsyst("layout.asy", {&doubles, &ints}, {"Größe " + std::string(70, 'x'), "zwei", "drei"});
    auto bytes = FileBytes(path);
    // Data from block 10 (three comments take blocks 8 and 9); 800 bytes of
    // doubles take 7 blocks, the 40 bytes of integers one more.
    EXPECT_EQ(bytes.size(), 18u * 128);
    // The words checked here are the number of sets, the header size, the number of data blocks (7
    // + 1) and the number of comments.
    EXPECT_EQ(GetU16LE(&bytes[0]), 2);
    EXPECT_EQ(GetU16LE(&bytes[2]), 1024);
    EXPECT_EQ(GetU16LE(&bytes[4]), 8);
    EXPECT_EQ(GetU16LE(&bytes[6]), 3);
    EXPECT_EQ(Slice(bytes, 8, 4), Hex("a6 a6 a6 a6"));
    // Header bytes in use: 24 fixed ones and two descriptors of 14.
    EXPECT_EQ(GetU16LE(&bytes[12]), 24 + 14 + 14);
    // The words of a descriptor are the sets it describes, its length, the blocks per set, the
    // type code, the number of dimensions, the extents and the first block. That block counts from
    // the end of the header: 2 is byte 1024 + 2 * 128 = 1280, and the 9 in the next descriptor is
    // block 17 of the file.
    EXPECT_EQ(Slice(bytes, 24, 14), Hex("01 00 0e 00 07 00 0a 06 01 00 64 00 02 00"));
    EXPECT_EQ(Slice(bytes, 38, 14), Hex("01 00 0e 00 01 00 06 02 01 00 0a 00 09 00"));
    EXPECT_EQ(GetF64LE(&bytes[1280]), 1.0);
    EXPECT_EQ(GetI32LE(&bytes[17 * 128]), 1);
    EXPECT_EQ(std::string(bytes.begin() + 1024 + 64, bytes.begin() + 1024 + 128), "zwei" + std::string(60, ' '));
    // Stored in Windows-1252 and cut to the 64 bytes of a line.
    EXPECT_EQ(std::string(bytes.begin() + 1024, bytes.begin() + 1030), "Gr\xF6\xDF" "e ");

    AsystDataFile f;
    // Opened with 1 because the test goes on to append; where a file is just read, 0 is passed.
    ASSERT_EQ(f.Open(path.c_str(), 1), nullptr);
    // Blocks 0 to 17 are taken, so appended data starts at 18.
    EXPECT_EQ(f.NextFreeBlock(), 18u);
    std::string comment;
    EXPECT_EQ(f.ReadComment(2, comment), nullptr);
    EXPECT_EQ(comment, "drei");
    EXPECT_EQ(f.ReadComment(0, comment), nullptr);
    EXPECT_EQ(comment, "Größe " + std::string(58, 'x'));
    // Three comments have the indexes 0 to 2, so 3 is the first one refused, in writing as in
    // reading.
    EXPECT_STREQ(f.ReadComment(3, comment), "Ungültiger Kommentar-Index");
    EXPECT_STREQ(f.WriteComment(3, "x"), "Ungültiger Kommentar-Index");
    Arry* read = nullptr;
    ASSERT_EQ(f.ReadDataSet(1, read), nullptr);
    std::unique_ptr<Arry> owned(read);
    EXPECT_EQ(Values(*read), Values(ints));
    // One past the last set. The refusal must leave the file open, since the append below uses it.
    EXPECT_STREQ(f.ReadDataSet(2, read), "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)");

    // Appending to the open file keeps what was there.
    Arry more = Ramp(ArryElemType::Double, {3}, 5, 7);
    const Arry* list[] = {&more};
    EXPECT_EQ(f.WriteDataSets(1, list), nullptr);
    EXPECT_EQ(f.Close(true), nullptr);
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    EXPECT_EQ(f.DataSetCount(), 3);
    ASSERT_EQ(f.ReadDataSet(2, read), nullptr);
    // Deletes the array of the previous read and takes over the new one.
    owned.reset(read);
    EXPECT_EQ(Values(*read), (std::vector<double>{5, 6, 7}));
    ASSERT_EQ(f.ReadDataSet(0, read), nullptr);
    owned.reset(read);
    EXPECT_EQ(Values(*read), Values(doubles));
}

TEST(AsystDataFile, RefusesFloatsAndTooManyDescriptors)
{
    std::string path = TestTempPath("float.asy");
    AsystDataFile f;
    ASSERT_EQ(f.Create(path.c_str()), nullptr);
    f.InitHeader(0);
    Arry floats = Ramp(ArryElemType::Float, {4}, 0, 3);
    const Arry* list[] = {&floats};
    // A refused write also closes the file, so the object needs a new Create before it can write
    // again.
    EXPECT_STREQ(f.WriteDataSets(1, list), "Datentyp nicht kompatibel");
    EXPECT_FALSE(f.IsOpen());

    std::string empty = TestTempPath("empty.asy");
    ASSERT_EQ(f.Create(empty.c_str()), nullptr);
    f.InitHeader(0);
    const Arry nothing;
    const Arry* none[] = {&nothing};
    EXPECT_NE(f.WriteDataSets(1, none), nullptr);
    EXPECT_FALSE(f.IsOpen());

    std::string full = TestTempPath("full.asy");
    ASSERT_EQ(f.Create(full.c_str()), nullptr);
    f.InitHeader(0);
    Arry one = Ramp(ArryElemType::Int, {1}, 1, 1);
    // Sets of equal shape still get a descriptor each: 100 * 14 = 1400 bytes, while the header has
    // 1024 - 24 = 1000 left, room for 71.
    std::vector<const Arry*> many(100, &one);
    EXPECT_STREQ(f.WriteDataSets(100, many.data()), "Überlauf des Dateikopfes");
}

TEST(AsystDataFile, ReadsFloatsAndShortsOfOtherWriters)
{
    // Built by hand because WriteDataSets refuses floats. There are no comments, so the three data
    // blocks start right at 1024.
    std::vector<uint8_t> bytes(1024 + 3 * 128, 0);
    PutU16LE(&bytes[0], 3);
    PutU16LE(&bytes[2], 1024);
    PutU16LE(&bytes[4], 3);
    bytes[8] = bytes[9] = bytes[10] = bytes[11] = 0xA6;
    // One descriptor for two float sets of 3, then one for 16-bit integers.
    std::vector<uint8_t> desc =
        Hex("02 00 0e 00 01 00 06 04 01 00 03 00 00 00 01 00 0e 00 01 00 04 00 01 00 02 00 02 00");
    // The first descriptor gives its two sets one block each from block 0, so set 1 is found in
    // block 1; the second puts set 2 into block 2, at 1024 + 256.
    std::copy(desc.begin(), desc.end(), bytes.begin() + 24);
    PutU16LE(&bytes[12], 24 + 28);
    float f3[6] = {1.5f, -2.25f, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &f3[i], 4);
        // i / 3 picks the set and i % 3 the place in it: i = 4 goes to 1024 + 128 + 4.
        PutU32LE(&bytes[1024 + (i / 3) * 128 + 4 * (i % 3)], bits);
    }
    PutI16LE(&bytes[1024 + 256], -300);
    PutI16LE(&bytes[1024 + 258], 7);
    std::string path = TestTempPath("other.asy");
    WriteFileBytes(path, bytes);

    AsystDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    Arry* read = nullptr;
    ASSERT_EQ(f.ReadDataSet(1, read), nullptr);
    std::unique_ptr<Arry> owned(read);
    EXPECT_EQ(read->ElemType(), ArryElemType::Double);
    EXPECT_EQ(Values(*read), (std::vector<double>{4, 5, 6}));
    ASSERT_EQ(f.ReadDataSet(0, read), nullptr);
    owned.reset(read);
    EXPECT_EQ(Values(*read), (std::vector<double>{1.5, -2.25, 3}));
    ASSERT_EQ(f.ReadDataSet(2, read), nullptr);
    owned.reset(read);
    EXPECT_EQ(read->ElemType(), ArryElemType::Int);
    EXPECT_EQ(Values(*read), (std::vector<double>{-300, 7}));

    Arry target;
    // The target starts with the wrong size. ReadDataSetInto fits the size to the set but keeps
    // the element type, so the integers arrive as doubles, where ReadDataSet gave an Int array.
    target.Init1D(ArryElemType::Double, 1);
    EXPECT_EQ(f.ReadDataSetInto(2, target), nullptr);
    EXPECT_EQ(target.ElemType(), ArryElemType::Double);
    EXPECT_EQ(Values(target), (std::vector<double>{-300, 7}));
}

// A 16-bit value to put at a byte offset of a good file, with the message expected from Open or,
// if that is null, from reading set 0. If both are null, set 0 must still read.
struct DamageCase {
    const char* name;
    uint32_t offset;
    uint16_t value;
    const char* open;
    const char* read;
};

static void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const char* const kUnknown = "Format nicht bekannt (Objekt-Index aus neuerer Programm-Version oder beschädigter Datei)";

// Fields of the file written by the fixture below (one descriptor of 100
// doubles at 24).
const DamageCase kDamageCases[] = {
    {"HeaderSize", 2, 512, "Datei ist kein ASYST Data File", nullptr},
    {"Magic", 10, 0xA6A7, "Datei ist kein ASYST Data File", nullptr},
    {"UsedPastHeader", 12, 2000, "Datei ist kein ASYST Data File", nullptr},
    {"DescriptorLengthZero", 26, 0, nullptr, kUnknown},
    {"DescriptorDescribesNoSet", 24, 0, nullptr, kUnknown},
    {"DescriptorPastHeader", 26, 1010, nullptr, kUnknown},
    {"NoDimensions", 32, 0, nullptr, kUnknown},
    {"TooManyDimensions", 32, 11, nullptr, kUnknown},
    {"CountZero", 34, 0, nullptr, kUnknown},
    {"CountPastFile", 34, 60000, nullptr, "Unerwartet Dateiende erreicht"},
    {"FirstBlockPastFile", 36, 9000, nullptr, "Unerwartet Dateiende erreicht"},
    {"UnknownType", 30, 999, nullptr, "Datentyp nicht bekannt"},
    {"MoreSetsThanDescribed", 0, 5, nullptr, nullptr},
};

// The cases follow from a header of 1024 bytes and a file of 1920: a descriptor at 24 with length
// 1010 would end at 1034, and 60000 doubles would need 480000 bytes.
class AsystDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(AsystDamage, GivesAnErrorNeverACrash)
{
    const DamageCase& c = GetParam();
    Arry doubles = Ramp(ArryElemType::Double, {100}, 1, 100);
    auto bytes = FileBytes(WriteAsyst("damage.asy", {&doubles}, {}));
    PutU16LE(&bytes[c.offset], c.value);
    std::string path = TestTempPath(std::string(c.name) + ".asy");
    WriteFileBytes(path, bytes);
    AsystDataFile f;
    const char* open = f.Open(path.c_str(), 0);
    if (c.open) {
        EXPECT_STREQ(open, c.open);
        EXPECT_FALSE(f.IsOpen());
        return;
    }
    ASSERT_EQ(open, nullptr);
    Arry* read = nullptr;
    if (c.read) {
        EXPECT_STREQ(f.ReadDataSet(0, read), c.read);
        // A failed read leaves the pointer null, so there is nothing to delete.
        EXPECT_EQ(read, nullptr);
    } else {
        // Set 0 is whole; the sets no descriptor holds are refused.
        ASSERT_EQ(f.ReadDataSet(0, read), nullptr);
        delete read;
        // Index 4 is below the patched count of 5 but past the one set described, so checking it
        // against the count alone would not be enough.
        EXPECT_STREQ(f.ReadDataSet(4, read), kUnknown);
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, AsystDamage, testing::ValuesIn(kDamageCases),
                         NamedCaseName());

}  // namespace ORV_UNITY_ID
