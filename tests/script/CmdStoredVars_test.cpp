/*
 * Checks how variables are saved into an xdfile container and loaded back, also from damaged
 * records. A save writes one record with a 20-byte head and 26 bytes per variable, then a separate
 * array or string record for each variable that needs one, in the same order. Some tests save real
 * variables and reload them; others build the record byte by byte with Entry and Join. Damage to
 * the container comes back as the returned error text, while the message tells of variables or
 * references that were left out. The symbol table is global, so the tests clear it when they end.
 */
#include "script/CmdStoredVars.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CmdEvalProgram.h"
#include "base/LeBytes.h"
#include "base/NewStr.h"
#include "data/DataFileError.h"
#include "data/xdfile.h"
#include "fuzz/CmdStoredVarsFuzz.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// Texts for the message argument, not returned errors: the first comes from saving, the other two
// from loading, and in each test that expects one the call itself still returns null.
const char kNotStored[] = "Eine oder mehrere Variable konnten nicht gespeichert werden!";
const char kReferences[] = "Eine oder mehrere Referenzen konnten nicht wiederhergestellt werden!";
const char kIncomplete[] = "Nicht alle Daten und Referenzen konnten wiederhergestellt werden!";

// Gives an empty vector when the file cannot be opened; the golden test notices that through its
// size check.
std::vector<uint8_t> FileBytes(const std::string& path)
{
    // Binary mode matters on Windows, where text mode would turn CR LF pairs into LF and shift the
    // offsets taken from the container.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A 26-byte entry: name, kind, payload.
std::vector<uint8_t> Entry(const char* name, uint16_t kind, const std::vector<uint8_t>& payload = {})
{
    // The name takes bytes 0 to 15, the kind 16 and 17, the payload 18 to 25, and unused bytes
    // stay zero. A payload may have at most 8 bytes, or the copy runs past the end. A name of 16
    // characters leaves no terminating zero, which the NameWithoutEnd case needs.
    std::vector<uint8_t> e(26, 0);
    std::memcpy(e.data(), name, std::strlen(name));
    PutU16LE(e.data() + 16, kind);
    std::copy(payload.begin(), payload.end(), e.begin() + 18);
    return e;
}

// Writes the record as the variables' entry of a new container at path;
// the records that follow it are the caller's.
void WriteVariablesEntry(xdfile& f, const std::string& path, const std::vector<uint8_t>& record)
{
    // A failed ASSERT leaves only this function, not the test, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE. The container stays open for them to add records and close it.
    ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
    uint32_t entry = 0;
    ASSERT_EQ(f.AddEntry(&entry, 0), nullptr);
    f.RawWrite(record.data(), uint32_t(record.size()));
    f.SetEntryType(entry, XdfCmdVariable);
    // The end moves by exactly the record's length, so that whatever the caller writes next lies
    // directly behind it.
    ASSERT_EQ(f.AdvanceEnd(uint32_t(record.size())), nullptr);
}

// Fixture with one data set and a context that knows it, needed by entries that refer to a data
// set's column.
class CmdStoredVarsTest : public testing::Test {
protected:
    CmdStoredVarsTest() : sets(1)
    {
        // Column 1 of set 0 gets the six values 0 to 5, the target of the reference tests.
        FillRamp(sets.At(0, 1), {6});
        context.SetDataSets(&sets);
        CmdClearAll();
    }
    // Runs before the members are destroyed, so variables that point into sets are gone before the
    // arrays they point to.
    ~CmdStoredVarsTest() override { CmdClearAll(); }

    // V3 = 2.5, A = {1, 2}, S = "abc".
    void MakeVariables()
    {
        ASSERT_EQ(CmdEvalProgram("VAR A").error, "");
        // += gives 2.5 only if V3 starts at 0, so the table has to be cleared before this runs.
        ASSERT_EQ(CmdEvalProgram("V3 += 2.5, DIM(A, 2), A.FILL(1, 2)").error, "");
        CmdSetStringVariable("S", "abc");
    }

    // Saves the current variables under key 7 and returns the path. The message is left for the
    // caller to check, since a save that skips references still returns no error.
    std::string Save(const std::string& name, std::string* message)
    {
        const std::string path = TestTempPath(name);
        xdfile f;
        EXPECT_EQ(f.Create(path.c_str(), 0, "Variablen"), nullptr);
        EXPECT_EQ(CmdSaveVariables(f, 7, message), nullptr);
        EXPECT_EQ(f.Close(true), nullptr);
        return path;
    }

    // Returns the load's own error, null on success. The default entry 0 fits both Save and
    // WriteVariablesEntry, whose containers have the variables as their first entry.
    const char* Load(const std::string& path, std::string* message, int32_t entry = 0)
    {
        xdfile f;
        EXPECT_EQ(f.Open(path.c_str(), 0), nullptr);
        const char* error = CmdLoadVariables(entry, f, message, &context);
        (void)f.Close(false);
        return error;
    }

    double Number(const char* name) { return CmdEvalProgram(name).number; }

    // Declared before context, which holds its address, so it is also destroyed after it.
    TestDataSets sets;
    CmdContext context;
};

// Pins the stored layout byte by byte, so that a change to the writer which would make existing
// files unreadable shows up even if the reader is changed along with it.
TEST_F(CmdStoredVarsTest, RecordMatchesItsGoldenBytes)
{
    // A longer name used the row of A before: its tail must not be stored.
    ASSERT_EQ(CmdEvalProgram("VAR AFTERWARDS").error, "");
    CmdClearAll();
    MakeVariables();
    std::string message;
    const std::string path = Save("golden.xdf", &message);
    EXPECT_EQ(message, "");
    xdfile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    const int32_t index = f.FindEntry(0, XdfCmdVariable);
    ASSERT_GE(index, 0);
    EXPECT_EQ(f.GetEntry(uint32_t(index)).key, 7);
    // A and S keep their contents in records of their own, which must directly follow the
    // variables' entry in that order.
    EXPECT_EQ(f.GetEntryType(uint32_t(index) + 1), XdfArray);
    EXPECT_EQ(f.GetEntryType(uint32_t(index) + 2), XdfStrings);
    const uint32_t offset = f.GetEntry(uint32_t(index)).offset;
    (void)f.Close(false);

    // The head: its length 20 at offset 2 and the number of entries at offset 12, here 12 for V0
    // to V9, A and S.
    std::vector<uint8_t> expected = {0, 0, 20, 0, 2, 0, 0, 0, 0, 0, 0, 0, 12, 0, 0, 0, 10, 0, 0, 0};
    for (int v = 0; v <= 9; ++v) {
        const char name[3] = {'V', char('0' + v), 0};
        // 2.5 as a little-endian double is 0x4004000000000000, so only the last two bytes are not
        // zero. V0 to V9 are stored even when unused, with a payload of zeros.
        const std::vector<uint8_t> payload = v == 3 ? std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0x04, 0x40}
                                                    : std::vector<uint8_t>{};
        const std::vector<uint8_t> e = Entry(name, 0, payload);
        expected.insert(expected.end(), e.begin(), e.end());
    }
    for (const auto& e : {Entry("A", 5), Entry("S", 8)})
        expected.insert(expected.end(), e.begin(), e.end());
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), offset + expected.size());
    // Stops at the first difference and names its offset. V3 is entry 3, so its payload starts at
    // byte 20 + 3 * 26 + 18 = 116.
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(int(bytes[offset + i]), int(expected[i])) << "byte " << i;
}

TEST_F(CmdStoredVarsTest, RoundTripReplacesAllUserVariables)
{
    MakeVariables();
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    // A handle to set 5 is stored by number; the fixture has only one set, so the load must not
    // demand that the set exists.
    CmdSymbolTable::Global().Row(CmdDeclareVariable("H", CmdValueKind::UndefHandle)).value.SetDataSet(5);
    std::string message;
    const std::string path = Save("roundtrip.xdf", &message);
    CmdClearAll();
    // State that the load has to remove: GONE is not in the file, and V3 and V9 get values that
    // differ from the stored 2.5 and 0.
    ASSERT_EQ(CmdEvalProgram("VAR GONE").error, "");
    ASSERT_EQ(CmdEvalProgram("V3 += 1, V9 += 4").error, "");
    ASSERT_EQ(Load(path, &message), nullptr);
    EXPECT_EQ(message, "");
    EXPECT_EQ(Number("V3"), 2.5);
    EXPECT_EQ(Number("V9"), 0);
    EXPECT_EQ(CmdEvalProgram("A").values, (std::vector<double>{1, 2}));
    EXPECT_EQ(CmdStringVariable("S"), "abc");
    // A lookup result of 0 means that no row between the section limits has this name.
    EXPECT_EQ(CmdSymbolLookup("GONE", s.uis, s.uie), 0);
    const CmdValue& h = CmdSymbolTable::Global().Row(CmdSymbolLookup("H", s.uis, s.uie)).value;
    EXPECT_EQ(h.Kind(), CmdValueKind::DataSet);
    EXPECT_EQ(h.HandleNumber(), 5);
}

TEST_F(CmdStoredVarsTest, StringListsKeepTheirEntries)
{
    // The explicit length of 10 is needed because the zeros after each entry would otherwise end
    // the text at "eins".
    CmdSetStringVariable("L", std::string("eins\0zwei\0", 10));
    std::string message;
    const std::string path = Save("list.xdf", &message);
    CmdClearAll();
    ASSERT_EQ(Load(path, &message), nullptr);
    EXPECT_EQ(CmdStringVariable("L"), std::string("eins\0zwei\0", 10));
}

TEST_F(CmdStoredVarsTest, ReferencesAreNotStoredAndReported)
{
    MakeVariables();
    // The row is declared as a number and then pointed at the data set's column, which makes it a
    // reference to storage it does not own.
    const int32_t row = CmdDeclareVariable("REF", CmdValueKind::NumberRef);
    CmdSymbolTable::Global().Row(row).value.SetArray(CmdValueKind::ArrayRef, &sets.At(0, 1));
    std::string message;
    const std::string path = Save("refs.xdf", &message);
    EXPECT_EQ(message, kNotStored);
    // Cleared so that the next check sees what the load reports and not what the save left behind.
    message.clear();
    ASSERT_EQ(Load(path, &message), nullptr);
    EXPECT_EQ(message, kReferences);
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    EXPECT_EQ(CmdSymbolLookup("REF", s.uis, s.uie), 0);
    EXPECT_EQ(Number("V3"), 2.5);
}

// A record written the way a reader must accept it: entries that refer to a
// data set's column and to another entry's array, each followed by an array
// record holding the shape only.
TEST_F(CmdStoredVarsTest, StoredReferencesShareTheirArrays)
{
    const std::string path = TestTempPath("stored-refs.xdf");
    {
        // Four entries, each needing a follower. COL's payload is set 0 as four bytes and column 1
        // as two, TWIN's is the zero-based index of OWN, and FAR asks for set 9.
        std::vector<uint8_t> record = {0, 0, 20, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
        for (const auto& e : {Entry("COL", 4, {0, 0, 0, 0, 1, 0}), Entry("OWN", 5), Entry("TWIN", 17, {1, 0, 0, 0}),
                              Entry("FAR", 4, {9, 0, 0, 0, 0, 0})})
            record.insert(record.end(), e.begin(), e.end());
        xdfile f;
        ASSERT_NO_FATAL_FAILURE(WriteVariablesEntry(f, path, record));
        Arry shape;
        FillRamp(shape, {3});
        Arry own;
        FillRamp(own, {4});
        // The second argument 2 writes the shape alone. OWN gets 0 because its values exist
        // nowhere else and must be in the file.
        ASSERT_EQ(f.WriteArray(shape, 2, 0), nullptr);
        ASSERT_EQ(f.WriteArray(own, 0, 0), nullptr);
        ASSERT_EQ(f.WriteArray(shape, 2, 0), nullptr);
        ASSERT_EQ(f.WriteArray(shape, 2, 0), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    std::string message;
    ASSERT_EQ(Load(path, &message), nullptr);
    // FAR names a data set that does not exist.
    EXPECT_EQ(message, kReferences);
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const Arry* col = CmdSymbolTable::Global().Row(CmdSymbolLookup("COL", s.uis, s.uie)).value.ArrayPtr();
    const Arry* own = CmdSymbolTable::Global().Row(CmdSymbolLookup("OWN", s.uis, s.uie)).value.ArrayPtr();
    const Arry* twin = CmdSymbolTable::Global().Row(CmdSymbolLookup("TWIN", s.uis, s.uie)).value.ArrayPtr();
    ASSERT_TRUE(col && own && twin);
    EXPECT_TRUE(col->SharesBuffer(sets.At(0, 1)));
    // The stored shape decides the length: COL sees three of the column's six values, and they
    // come from the data set, not from the file.
    EXPECT_EQ(ValuesOf(*col), (std::vector<double>{0, 1, 2}));
    EXPECT_TRUE(twin->SharesBuffer(*own));
    // The row of an unresolved reference is kept, but as a plain number.
    EXPECT_EQ(CmdSymbolTable::Global().Row(CmdSymbolLookup("FAR", s.uis, s.uie)).value.Kind(),
              CmdValueKind::NumberRef);
}

// A record with one damage, and what loading it gives.
struct DamageCase {
    const char* name;
    std::vector<uint8_t> record;  // the type-35 record's bytes
    // The array always comes before the string, so the order of the entries decides whether the
    // followers match.
    bool followers;               // an array and a string record follow
    int32_t error;                // expected error code of the container, or 0
    const char* message;          // expected message
};

// Found by googletest through the namespace of its argument; without it a failing case would be
// shown as raw bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Head announcing two entries. It must stay above kDamages and kTwice: globals of one source file
// are initialised from top to bottom, and Join would otherwise copy an empty vector.
const std::vector<uint8_t> kHead2 = {0, 0, 20, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};

class CmdStoredVarsDamage : public testing::TestWithParam<DamageCase> {
protected:
    ~CmdStoredVarsDamage() override { CmdClearAll(); }
};

// Writes the damaged record, closes the container and loads it through a second xdfile, then
// checks both channels: the returned error and the message.
TEST_P(CmdStoredVarsDamage, GivesAnErrorOrAMessage)
{
    const DamageCase& c = GetParam();
    const std::string path = TestTempPath(std::string("damage-") + c.name + ".xdf");
    {
        xdfile f;
        ASSERT_NO_FATAL_FAILURE(WriteVariablesEntry(f, path, c.record));
        if (c.followers) {
            Arry a;
            FillRamp(a, {2});
            ASSERT_EQ(f.WriteArray(a, 0, 0), nullptr);
            NewStr text = NewStr::InitCopy("x");
            ASSERT_EQ(f.WriteStringObject(&text, 0), nullptr);
        }
        ASSERT_EQ(f.Close(true), nullptr);
    }
    xdfile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    std::string message;
    // None of these records refers to a data set's column, so the load gets no context.
    const char* error = CmdLoadVariables(0, f, &message, nullptr);
    (void)f.Close(false);
    if (c.error)
        EXPECT_STREQ(error, DataFileErrorText(c.error));
    else
        EXPECT_EQ(error, nullptr) << error;
    EXPECT_EQ(message, c.message);
}

// Whole is the undamaged control. The count is tested as 0x0FFFFFFF, far more entries than the
// file holds, and as 0xFFFFFFFF, which is -1 when signed. FollowersSwapped has S first, so the
// reader meets an array where it needs a string. A bad name or kind spoils only its own entry and
// gives a message, while an entry named like a constant is skipped without one.
const DamageCase kDamages[] = {
    {"Whole", Join({kHead2, Entry("A", 5), Entry("S", 8)}), true, 0, ""},
    {"ShortHead", {0, 0, 20, 0, 2, 0}, false, DFE_UnexpectedEof, ""},
    {"HeadLengthTooSmall", Join({{0, 0, 8, 0, 2, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0}, Entry("A", 5)}), true,
     DFE_BadObjectSize, ""},
    {"CountBeyondTheFile", Join({{0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0}}), false,
     DFE_BadObjectSize, ""},
    {"NegativeCount", Join({{0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}}), false,
     DFE_BadObjectSize, ""},
    {"MissingFollower", Join({kHead2, Entry("A", 5), Entry("S", 8)}), false, DFE_UnexpectedEof, ""},
    {"FollowersSwapped", Join({kHead2, Entry("S", 8), Entry("A", 5)}), true, DFE_UnknownObject, ""},
    {"NameWithoutEnd", Join({kHead2, Entry("ABCDEFGHIJKLMNOP", 0), Entry("B", 0)}), false, 0, kIncomplete},
    {"AddressKind", Join({kHead2, Entry("P", 1, {1, 2, 3, 4, 5, 6, 7, 8}), Entry("B", 6)}), false, 0,
     kIncomplete},
    {"ConstantName", Join({{0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, Entry("PI", 2)}), false,
     0, ""},
};
// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Records, CmdStoredVarsDamage, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// A name stored twice, first with storage of its own and then as a number or
// a handle: the later entry wins and the storage of the earlier one is
// released (retired until the running program ends, like any variable's).
struct TwiceCase {
    const char* name;
    std::vector<uint8_t> record;
    bool array;  // the follower of the first entry is an array, else a text
    CmdValueKind kind;
    // Compared only when kind is NumberRef; the handle case leaves it at 0.
    double number;
};

void PrintTo(const TwiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class CmdStoredVarsTwice : public testing::TestWithParam<TwiceCase> {
protected:
    CmdStoredVarsTwice() { CmdClearAll(); }
    ~CmdStoredVarsTwice() override { CmdClearAll(); }
};

TEST_P(CmdStoredVarsTwice, EarlierStorageIsReleased)
{
    const TwiceCase& c = GetParam();
    const std::string path = TestTempPath(std::string("twice-") + c.name + ".xdf");
    {
        xdfile f;
        ASSERT_NO_FATAL_FAILURE(WriteVariablesEntry(f, path, c.record));
        if (c.array) {
            Arry a;
            FillRamp(a, {2});
            ASSERT_EQ(f.WriteArray(a, 0, 0), nullptr);
        } else {
            NewStr text = NewStr::InitCopy("x");
            ASSERT_EQ(f.WriteStringObject(&text, 0), nullptr);
        }
        ASSERT_EQ(f.Close(true), nullptr);
    }
    // The session has to be in scope before the load, so that the storage given up by the first
    // entry is counted as retired.
    CmdSession session(nullptr, "");
    CmdSessionScope scope(&session);
    const int32_t retired = CmdSession::RetiredCount();
    xdfile f;
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    std::string message;
    EXPECT_EQ(CmdLoadVariables(0, f, &message, nullptr), nullptr);
    (void)f.Close(false);
    EXPECT_EQ(message, "");
    // Compared as a difference, since the count need not start at zero. Exactly one piece of
    // storage is given up, that of the first entry.
    EXPECT_EQ(CmdSession::RetiredCount() - retired, 1);
    const CmdSections& s = CmdSymbolTable::Global().Sections();
    const CmdValue& v = CmdSymbolTable::Global().Row(CmdSymbolLookup("A", s.uis, s.uie)).value;
    EXPECT_EQ(v.Kind(), c.kind);
    if (c.kind == CmdValueKind::NumberRef) {
        EXPECT_EQ(v.Number(), c.number);
    }
}

// Only the first entry has a follower, because numbers and handles fit into the payload. The bytes
// ending in 0x1C, 0x40 are 7.0 as a little-endian double.
const TwiceCase kTwice[] = {
    {"ArrayThenNumber", Join({kHead2, Entry("A", 5), Entry("A", 0, {0, 0, 0, 0, 0, 0, 0x1C, 0x40})}), true,
     CmdValueKind::NumberRef, 7.0},
    {"TextThenNumber", Join({kHead2, Entry("A", 8), Entry("A", 0, {0, 0, 0, 0, 0, 0, 0x1C, 0x40})}), false,
     CmdValueKind::NumberRef, 7.0},
    {"ArrayThenHandle", Join({kHead2, Entry("A", 5), Entry("A", 11, {0, 0, 2, 0, 0, 0, 0, 0})}), true,
     CmdValueKind::DataSet, 0},
};
INSTANTIATE_TEST_SUITE_P(Records, CmdStoredVarsTwice, testing::ValuesIn(kTwice),
                         [](const testing::TestParamInfo<TwiceCase>& info) { return info.param.name; });

TEST_F(CmdStoredVarsTest, ConstantsAreNeverOverwritten)
{
    const std::string path = TestTempPath("constant.xdf");
    {
        // The payload is 1.0, so a load that wrote into the constant would be visible in the value
        // of PI.
        const std::vector<uint8_t> record = Join({{0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0},
                                                  Entry("PI", 2, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F})});
        xdfile f;
        ASSERT_NO_FATAL_FAILURE(WriteVariablesEntry(f, path, record));
        ASSERT_EQ(f.Close(true), nullptr);
    }
    std::string message;
    ASSERT_EQ(Load(path, &message), nullptr);
    EXPECT_DOUBLE_EQ(Number("PI"), 3.141592653589793);
}

// The loop compares no results; each input only has to be processed to its end. Being outside the
// fixture, the test clears the global table itself.
TEST(CmdStoredVarsFuzz, SeededMutationsOfAStoredRecordEndCleanly)
{
    CmdClearAll();
    ASSERT_EQ(CmdEvalProgram("VAR A, B").error, "");
    ASSERT_EQ(CmdEvalProgram("V3 += 2.5, DIM(A, 3), DIM(B, 2, 2), B.FILL(1, 4)").error, "");
    CmdSetStringVariable("S", "Größe");
    const std::string path = TestTempPath("fuzz-seed.xdf");
    {
        xdfile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, "Saat"), nullptr);
        std::string message;
        ASSERT_EQ(CmdSaveVariables(f, 0, &message), nullptr);
        ASSERT_EQ(f.Close(true), nullptr);
    }
    const std::vector<uint8_t> seed = FileBytes(path);
    // The unchanged record goes first, so a failure here does not depend on any mutation.
    CmdFuzzStoredVars(seed.data(), seed.size());
    // A fixed seed makes each run use the same inputs. Taking remainders of the generator keeps
    // that true across standard libraries, whose distributions may differ.
    std::mt19937 rng(35);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> bytes = seed;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 3) {
            case 0:
                bytes[at] = uint8_t(rng());
                break;
            case 1:
                bytes[at] ^= uint8_t(1u << (rng() % 8));
                break;
            default:
                // Cuts the file behind the chosen byte. At least one byte remains, so the
                // remainder by the size in the next edit never divides by zero.
                bytes.resize(at + 1);
                break;
            }
        }
        CmdFuzzStoredVars(bytes.data(), bytes.size());
    }
    CmdClearAll();
}

}  // namespace

}  // namespace ORV_UNITY_ID
