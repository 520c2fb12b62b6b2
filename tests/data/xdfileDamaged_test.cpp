// Damaged containers and failing writes: every case ends with an error code
// of the data-file layer, never a crash, a hang or a huge allocation, and a
// failed write never leaves a record or a header that claims success.
#include "data/xdfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Arry.h"
#include "base/LeBytes.h"
#include "data/DataFileError.h"
#include "data/FileIo.h"
#include "data/XtdDataFile.h"
#include "support/TestEnv.h"
#include "support/WriteFault.h"
#include "XdfTestUtil.h"

namespace ORV_UNITY_ID {

namespace {

// A finished version-2 header with next free = size of the file.
std::vector<uint8_t> Container(size_t size)
{
    // Only the fields the reader checks are set; the directory stays zero, so a case adds just the
    // entries it needs. The size must cover these first 20 bytes, and cases that need a shorter
    // file cut it afterwards.
    std::vector<uint8_t> b(size, 0);
    PutU32LE(&b[0], xdfile::kMagic);
    PutU32LE(&b[8], 8);
    PutU32LE(&b[12], 1024);
    PutU32LE(&b[16], static_cast<uint32_t>(size));
    return b;
}

// An entry takes 8 bytes: type, key and offset. In a continuation entry the key is the number of
// entries in the block it points to.
void PutEntry(std::vector<uint8_t>& b, size_t at, uint16_t type, uint16_t key, uint32_t offset)
{
    PutU16LE(&b[at], type);
    PutU16LE(&b[at + 2], key);
    PutU32LE(&b[at + 4], offset);
}

// Entry i of the header's directory.
size_t EntryAt(uint32_t i)
{
    // The directory fills the header from 120 to 1024, which is (1024 - 120) / 8 = 113 entries.
    // Index 112 is the last, the place for a continuation.
    return 120 + 8 * size_t(i);
}

// build is a plain function pointer, so the lambdas in the table cannot capture anything.
struct DamageCase {
    const char* name;
    std::vector<uint8_t> (*build)();
    uint8_t readWrite;
    int32_t code;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }


class DamagedHeader : public testing::TestWithParam<DamageCase> {};

const DamageCase kDamage[] = {
    {"EmptyFile", [] { return std::vector<uint8_t>(); }, 0, DFE_UnexpectedEof},
    {"TruncatedHeader", [] { auto b = Container(1024); b.resize(700); return b; }, 0, DFE_UnexpectedEof},
    {"WrongMagic", [] { auto b = Container(1024); PutU32LE(&b[0], 0x17A6BB15); return b; }, 0, DFE_UnknownFileFormat},
    {"HeaderSizeTooLarge", [] { auto b = Container(1024); PutU32LE(&b[12], 1025); return b; }, 0, DFE_UnknownFileFormat},
    {"SelfLoopingContinuation", [] {
         // Room for a block of exactly one entry, which is its own successor; following it would
         // never end.
         auto b = Container(1024 + 8);
         PutEntry(b, EntryAt(112), XdfContinuation, 1, 1024);
         PutEntry(b, 1024, XdfContinuation, 1, 1024);  // the block's last entry points at itself
         return b; }, 0, DFE_HeaderOverflow},
    {"LoopOverTwoBlocks", [] {
         // Two blocks of two entries, at 1024 and 1040. The second entry of each, at 1032 and
         // 1048, leads to the other block, so a test for self-reference alone would miss the loop.
         auto b = Container(1024 + 32);
         PutEntry(b, EntryAt(112), XdfContinuation, 2, 1024);
         PutEntry(b, 1032, XdfContinuation, 2, 1040);
         PutEntry(b, 1048, XdfContinuation, 2, 1024);
         return b; }, 0, DFE_HeaderOverflow},
    {"ContinuationBeyondFile", [] {
         // 256 entries need 2048 bytes, but 64 follow the header.
         auto b = Container(1024 + 64);
         PutEntry(b, EntryAt(112), XdfContinuation, 256, 1024);
         return b; }, 0, DFE_UnexpectedEof},
    {"ContinuationOffsetWraps", [] {
         // Added in 32 bits, 0xFFFFFFF8 + 2048 wraps to 2040, so the end of the block looks small
         // although its start is far outside the file.
         auto b = Container(1024 + 64);
         PutEntry(b, EntryAt(112), XdfContinuation, 256, 0xFFFFFFF8);
         return b; }, 0, DFE_UnexpectedEof},
    {"ContinuationWithoutEntries", [] {
         auto b = Container(1024 + 64);
         PutEntry(b, EntryAt(112), XdfContinuation, 0, 1024);
         return b; }, 0, DFE_UnknownFileFormat},
    {"ContinuationInsideHeader", [] {
         // The block would lie over the header's own directory, and its entries would be read
         // twice.
         auto b = Container(1024 + 64);
         PutEntry(b, EntryAt(112), XdfContinuation, 4, 120);
         return b; }, 0, DFE_UnknownFileFormat},
    {"NextFreeBeyondFileForWriting", [] {
         // The next free offset is where an appended record would go, so it matters when opening
         // for writing. At 5000 it would leave a gap after the 1024 bytes present.
         auto b = Container(1024);
         PutU32LE(&b[16], 5000);
         return b; }, 1, DFE_UnknownFileFormat},
    {"NextFreeInsideHeaderForWriting", [] {
         // Appending at 100 would overwrite the header itself.
         auto b = Container(1024);
         PutU32LE(&b[16], 100);
         return b; }, 1, DFE_UnknownFileFormat},
};

}  // namespace

TEST_P(DamagedHeader, OpenGivesItsCode)
{
    std::string path = TestTempPath("damaged.xdf");
    WriteFileBytes(path, GetParam().build());
    XtdDataFile f;
    // Open has to return the message and also give up the file again, so the object is not left
    // half open.
    EXPECT_STREQ(f.Open(path.c_str(), GetParam().readWrite), DataFileErrorText(GetParam().code));
    EXPECT_FALSE(f.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedHeader, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

TEST(DamagedXdf, OpenHandleForgetsHandleWithoutClosingIt)
{
    std::string path = TestTempPath("handle.xdf");
    // Ten bytes are too few for a header, so the open fails after the handle was already handed
    // in.
    WriteFileBytes(path, std::vector<uint8_t>(10, 0));
    int fd = -1;
    ASSERT_EQ(OpenFileHandle(path.c_str(), 0, &fd), nullptr);
    XtdDataFile f;
    EXPECT_STREQ(f.OpenHandle(fd, 0), "Unerwartet Dateiende erreicht");
    EXPECT_FALSE(f.IsOpen());
    // A closed descriptor would give -1 here. The caller still owns it and can go on reading from
    // the start.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);  // rewound, still open
    ::close(fd);
}

TEST(DamagedXdf, RecordsWithBadSizesOrOffsets)
{
    // The 40 bytes after the header hold several tiny records a few bytes apart, each with a false
    // size, count or offset.
    auto b = Container(1024 + 40);
    PutEntry(b, EntryAt(0), XdfRtf, 0, 1024);            // block claiming 2 GB
    PutU32LE(&b[1024], 0x7FFFFFF0);
    PutEntry(b, EntryAt(1), XdfRtf, 0, 0x7FFFFFF0);     // record beyond the file
    PutEntry(b, EntryAt(2), XdfImageSession, 0, 1028);  // sized block: size word 1
    PutU16LE(&b[1028], 1);
    PutEntry(b, EntryAt(3), XdfImageSession, 0, 1032);  // sized block beyond the file
    PutU32LE(&b[1032], 0x10000);
    PutEntry(b, EntryAt(4), XdfCmdVariable, 0, 1036);   // claims 4 billion followers
    PutU32LE(&b[1040], 0xFFFFFFFF);
    std::string path = TestTempPath("records.xdf");
    WriteFileBytes(path, b);

    XtdDataFile f;
    // Opening checks the header and the directory, which are valid here; a bad record shows when
    // it is read.
    ASSERT_EQ(f.Open(path.c_str(), 0), nullptr);
    NewMem<char> buffer;
    EXPECT_STREQ(f.ReadBlockInto(0, XdfRtf, buffer, nullptr), "Unerwartet Dateiende erreicht");
    // No capacity means the claimed size was refused before memory was reserved for it.
    EXPECT_EQ(buffer.Capacity(), 0u);
    // Ordinals count within one type: directory entry 1 is the second XdfRtf record, and entries 2
    // and 3 are numbers 0 and 1 of XdfImageSession.
    EXPECT_STREQ(f.ReadBlockInto(1, XdfRtf, buffer, nullptr), "Unerwartet Dateiende erreicht");
    uint8_t small[16];
    EXPECT_STREQ(f.ReadSizedBlock(0, XdfImageSession, small, 16, 1),
                 "Ungültige Datenobjektgröße (aus neuerer Programm-Version oder beschädigter Datei)");
    EXPECT_STREQ(f.ReadSizedBlock(1, XdfImageSession, small, 16, 2), "Unerwartet Dateiende erreicht");
    EXPECT_STREQ(f.SkipObject(0, XdfCmdVariable, 0), "Unerwartet Dateiende erreicht");
    f.SetCursor(1);
    EXPECT_EQ(f.DescribeEntry(nullptr), 0);
}

TEST(DamagedXdf, ReadingWithoutFile)
{
    xdfile f;
    // Starts at 1 so that the check for 0 proves the failed read clears its output.
    uint32_t value = 1;
    EXPECT_STREQ(f.ReadEntryU32(0, XdfString, &value), "Keine Datei zum Lesen geöffnet");
    EXPECT_EQ(value, 0u);
    EXPECT_STREQ(f.WriteCString("x", 0, 1), "Keine Datei zum Schreiben geöffnet");
    uint32_t entry = 0;
    EXPECT_STREQ(f.AddEntry(&entry, 0), "Keine Datei zum Schreiben geöffnet");
}

TEST(XdfWriteFaults, FailedRecordWriteLeavesOldContainerReadable)
{
    std::string path = TestTempPath("faults.xdf");
    {
        // The destructor at the end of the scope finishes the container, so the bytes taken next
        // are those of a complete file.
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, "alt"), nullptr);
        ASSERT_EQ(f.WriteCString("eins", 1, 1), nullptr);
    }
    std::vector<uint8_t> before = FileBytes(path);
    // Fail the length word (1st write) or the body (2nd write) of the record.
    for (int failAt = 1; failAt <= 2; ++failAt) {
        // Opened for appending: the record goes behind the old ones, and the fault must not reach
        // what is already there.
        XtdDataFile f;
        ASSERT_EQ(f.Open(path.c_str(), 1), nullptr);
        EXPECT_STREQ(WithWriteFault(failAt, [&] { return f.WriteCString("zwei", 2, 1); }), "Diskette/Platte voll")
            << failAt;
        EXPECT_FALSE(f.IsOpen());  // closed without finishing
        XtdDataFile r;
        ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
        // The entry of the failed record is not in the directory.
        EXPECT_EQ(r.CountEntries(0), 1u);
        // Compares just the old length, because the failed write may have left bytes behind the
        // old end.
        EXPECT_EQ(Slice(FileBytes(path), 0, before.size()), before);
    }
}

TEST(XdfWriteFaults, FailedNewContainerIsRejectedOnOpen)
{
    std::string path = TestTempPath("new.xdf");
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
        ASSERT_EQ(f.WriteCString("eins", 1, 1), nullptr);
        // The first string is already stored behind the header area, so the file is long enough to
        // read a header, but the magic is not there because the container was never finished.
        EXPECT_STREQ(WithWriteFault(2, [&] { return f.WriteCString("zwei", 2, 1); }), "Diskette/Platte voll");
    }
    XtdDataFile r;
    EXPECT_STREQ(r.Open(path.c_str(), 0), "Dateiformat nicht bekannt");
}

TEST(XdfWriteFaults, FailedFinishIsReported)
{
    XtdDataFile f;
    ASSERT_EQ(f.Create(TestTempPath("finish.xdf").c_str(), 0, ""), nullptr);
    ASSERT_EQ(f.WriteCString("eins", 1, 1), nullptr);
    // The fault count starts inside the call, so the first write of the finish fails, not one of a
    // record.
    EXPECT_STREQ(WithWriteFault(1, [&] { return f.Close(true); }), "Diskette/Platte voll");
}

TEST(XdfWriteFaults, UncheckedWriteOfAnotherWriterFailsTheFinish)
{
    std::string path = TestTempPath("raw.xdf");
    XtdDataFile f;
    ASSERT_EQ(f.Create(path.c_str(), 0, ""), nullptr);
    // The raw writer returns success because it does not look at the result of its write. The
    // container has to remember the failure and report it when finishing.
    ASSERT_EQ(WithWriteFault(1, [&] { return WriteRawRecord(f, XdfView, std::vector<uint8_t>(88, 0)); }), nullptr);
    EXPECT_STREQ(f.Close(true), "Diskette/Platte voll");
    XtdDataFile r;
    EXPECT_STREQ(r.Open(path.c_str(), 0), "Unerwartet Dateiende erreicht");  // no header was written
}

// /dev/full takes no byte: every writer, also the unchecked raw writes of
// other subsystems' records, must end in "Diskette/Platte voll" and never in
// success. The device is written in place, never replaced.
TEST(XdfWriteFaults, FullDeviceFailsEveryWriter)
{
    const char* full = "Diskette/Platte voll";
    const struct {
        const char* name;
        const char* (*write)(XtdDataFile&);
    } writers[] = {
        {"header only", [](XtdDataFile&) -> const char* { return nullptr; }},
        {"raw record", [](XtdDataFile& f) { return WriteRawRecord(f, XdfView, std::vector<uint8_t>(88, 7)); }},
        {"string", [](XtdDataFile& f) { return f.WriteCString("eins", 1, 1); }},
        {"block", [](XtdDataFile& f) { return f.WriteBlock(XdfAxis, "abcd", 4, 0); }},
        {"array", [](XtdDataFile& f) {
             Arry a;
             a.Init1D(ArryElemType::Double, 300);
             return f.WriteArray(a, 0, 0);
         }},
    };
    for (const auto& w : writers) {
        XtdDataFile f;
        // Creating succeeds even on a full device, so the error has to come from the writer or
        // from the finish.
        ASSERT_EQ(f.Create("/dev/full", 0, "", 1), nullptr) << w.name;
        const char* error = w.write(f);
        // A checked writer reports at once and closes; raw bytes show at the finish.
        const char* finish = f.IsOpen() ? f.Close(true) : nullptr;
        EXPECT_TRUE(error || finish) << w.name;
        // Takes the first error reported; a writer that closed the container has already given the
        // message, and there is no finish after it.
        EXPECT_STREQ(error ? error : finish, full) << w.name;
        EXPECT_FALSE(f.IsOpen()) << w.name;
    }
    // Still a character device, so no regular file was renamed over it.
    struct stat st;
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(XdfWriteFaults, ContainerNeverGrowsPast4GiB)
{
    // A sparse file whose next free offset is just below 4 GiB.
    const uint32_t next = 0xFFFFFF00u;
    std::string path = TestTempPath("huge.xdf");
    auto b = Container(1024);
    PutU32LE(&b[16], next);
    WriteFileBytes(path, b);
    // Extends the file to the next free offset without using disk space. Otherwise the open for
    // writing would refuse an offset beyond the end of the file.
    ASSERT_EQ(::truncate(path.c_str(), next), 0);
    XtdDataFile f;
    ASSERT_EQ(f.Open(path.c_str(), 1), nullptr);
    EXPECT_STREQ(f.WriteCString("x", 0, 1), "Diskette/Platte voll");
    // Neither the offset nor the directory has moved, so the refused record leaves no trace in the
    // container's state.
    EXPECT_EQ(f.NextFreeOffset(), next);
    EXPECT_EQ(f.CountEntries(0), 0u);
    (void)f.Close(false);
    ::unlink(path.c_str());
}

TEST(XdfWriteFaults, ReplacingContainerKeepsOldOneUntilFinished)
{
    std::string path = TestTempPath("replace.xdf");
    {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, "alt"), nullptr);
        ASSERT_EQ(f.WriteCString("eins", 1, 1), nullptr);
    }
    const std::vector<uint8_t> before = FileBytes(path);
    // A string record takes two writes, length word and body, so faults 1 and 2 hit the record and
    // 3 and 4 the finish.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, "neu", 1), nullptr);
        // Set by hand rather than through WithWriteFault because the count has to run on across
        // two calls. It is reset to 0 before the checks so that later writes succeed.
        SetWriteFault(failAt);
        const char* first = f.WriteCString("zwei", 2, 1);
        // A failed record write has already closed the container, so finishing is tried only after
        // a success.
        const char* finish = first ? nullptr : f.Close(true);
        SetWriteFault(0);
        EXPECT_TRUE(first || finish) << failAt;
        EXPECT_EQ(FileBytes(path), before) << failAt;
    }
    {
        // Closed without finishing, the new container is not whole: the old
        // one stays, and no temporary file is left beside it.
        XtdDataFile f;
        ASSERT_EQ(f.Create(path.c_str(), 0, "neu", 1), nullptr);
        ASSERT_EQ(f.WriteCString("zwei", 2, 1), nullptr);
        // Giving up a container on purpose is no error, so no message comes back.
        EXPECT_EQ(f.Close(false), nullptr);
        EXPECT_EQ(FileBytes(path), before);
        // rfind with position 0 matches at the start of the name only, which makes it a prefix
        // test for the temporary file.
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            EXPECT_NE(e.path().filename().string().rfind(".replace.xdf.", 0), 0u) << e.path();
    }
    {
        // Without records the finished header replaces the old file.
        XtdDataFile f;
        // No Close call is needed: leaving the scope finishes the container and puts it in place
        // of the old file.
        ASSERT_EQ(f.Create(path.c_str(), 0, "leer", 1), nullptr);
    }
    XtdDataFile r;
    ASSERT_EQ(r.Open(path.c_str(), 0), nullptr);
    // The new title together with an empty directory shows that the old container was replaced,
    // not appended to.
    EXPECT_STREQ(r.GetTitle(), "leer");
    EXPECT_EQ(r.CountEntries(0), 0u);
}

}  // namespace ORV_UNITY_ID
