// The file list: folder expansion on a real tree (modes, hidden names, sorted
// order, resolved links, a link cycle), the names of dialogs and buffers, and
// the stored record across prefix sizes.
#include "data/DroppedFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/LeBytes.h"
#include "data/XdfEntryType.h"
#include "data/XtdMemFile.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace fs = std::filesystem;

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
// the file exists with its one byte before the next call. A missing parent directory raises no
// error here, because the stream only sets its fail state, so folders must be created first.
void Touch(const fs::path& p)
{
    std::ofstream(p) << "x";
}

// root/b.fit, root/a.png, root/.hidden, root/c.txt, root/sub/d.png,
// root/sub/loop -> root (a cycle), root/link.png -> outside/real.png
class DroppedFilesTree : public testing::Test {
protected:
    void SetUp() override
    {
        // root and outside share one base folder, so that link.png can point out of the listed
        // tree while TearDown still removes both with a single call.
        base_ = fs::path(TestTempPath("drop-tree"));
        root_ = base_ / "root";
        fs::create_directories(root_ / "sub");
        fs::create_directories(base_ / "outside");
        Touch(root_ / "b.fit");
        Touch(root_ / "a.png");
        Touch(root_ / ".hidden");
        Touch(root_ / "c.TXT");
        Touch(root_ / "sub" / "d.png");
        Touch(base_ / "outside" / "real.png");
        fs::create_directory_symlink(root_, root_ / "sub" / "loop");
        fs::create_symlink(base_ / "outside" / "real.png", root_ / "link.png");
        // Expected names are built from root_, and the list gives resolved paths, so root_ is
        // resolved too in case the temporary folder is itself reached through a link. This has to
        // come after the folders are made, since canonical throws on a path that does not exist.
        root_ = fs::canonical(root_);
    }
    // remove_all deletes a symbolic link itself and does not follow it, so the cycle in sub/loop
    // cannot trap it.
    void TearDown() override { fs::remove_all(base_); }

    std::string R(const std::string& name) const { return (root_ / name).string(); }
    std::vector<std::string> Names(const DroppedFiles& list) const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.Count(); ++i)
            names.push_back(list.Name(i));
        return names;
    }

    fs::path base_;
    fs::path root_;
};

}  // namespace

TEST_F(DroppedFilesTree, FolderModesListSortedFilesAndNeverFollowTheCycle)
{
    // link.png is expected under the name of its target, not under its own.
    const std::string real = fs::canonical(base_ / "outside" / "real.png").string();
    struct Case {
        int32_t mode;
        std::vector<std::string> expected;
    };
    // Mode -1 takes nothing from a folder, 0 takes the files directly in it, and 1 also goes into
    // sub, whose file follows root's own files. The file .hidden is in none of the results,
    // because expansion passes over hidden names.
    const Case cases[] = {
        {-1, {}},
        {0, {R("a.png"), R("b.fit"), R("c.TXT"), real}},
        // The link back to root is entered once from sub (root is open
        // higher up), so nothing repeats.
        {1, {R("a.png"), R("b.fit"), R("c.TXT"), real, R("sub/d.png")}},
    };
    for (const Case& c : cases) {
        DroppedFiles list;
        int32_t added = list.SetFromPaths({root_.string()}, c.mode);
        EXPECT_EQ(added, static_cast<int32_t>(c.expected.size())) << "mode " << c.mode;
        EXPECT_EQ(Names(list), c.expected) << "mode " << c.mode;
        // CountFiles has to agree with what SetFromPaths added for the same mode.
        EXPECT_EQ(CountFiles(root_.string(), c.mode), added) << "mode " << c.mode;
    }
}

TEST_F(DroppedFilesTree, DroppedItemsKeepDropOrderResolveLinksAndExclude)
{
    DroppedFiles list;
    const std::string real = fs::canonical(base_ / "outside" / "real.png").string();
    // A hidden file dropped by name is taken; a missing one adds nothing; a
    // link through the cycle names the folder it points to.
    int32_t added = list.SetFromPaths(
        {R(".hidden"), R("missing.png"), R("link.png"), R("sub/loop")}, 0, {"png", "txt"});
    // The two are .hidden and b.fit. The drop of sub/loop expands root in mode 0, where "png"
    // excludes a.png and the link's target, and "txt" excludes c.TXT although the case differs.
    // The dropped link.png falls to "png" as well.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{R(".hidden"), R("b.fit")}));
    int32_t excluded = 0;
    // The count includes the excluded files: mode 1 finds a.png, b.fit, c.TXT, real.png and d.png,
    // and the three png files among them are reported through excluded.
    EXPECT_EQ(CountFiles(root_.string(), 1, &excluded, {"PNG"}), 5);
    EXPECT_EQ(excluded, 3);
    // Mode -1 suppresses only the expansion of folders; a path that names a file is still
    // collected, with its link resolved.
    EXPECT_EQ(CollectFiles(R("link.png"), -1), std::vector<std::string>{real});
}

namespace {

// Inserts one copy behind every entry whose name ends in ".avi", as a class
// expanding multi-frame files does.
class ExpandingList : public DroppedFiles {
public:
    ExpandingList() : DroppedFiles(4) {}
    int32_t upgrades = 0;

protected:
    // Returns how many further entries the hook inserted, which the caller adds to its own count.
    // The two copies go directly behind the entry, so the next name of the input lands after them.
    int32_t OnEntryAdded(int32_t index) override
    {
        PutU32LE(Prefix(index), 0xA0000000u + static_cast<uint32_t>(index));
        std::string name = Name(index);
        if (name.size() < 4 || name.substr(name.size() - 4) != ".avi")
            return 0;
        InsertCopies(index + 1, 2, EntryText(index));
        return 2;
    }
    // missing is the number of prefix bytes the stored record lacks, here 4 - 2 = 2. The stored
    // bytes are already at entry[0] and entry[1], so only the rest is filled in.
    bool UpgradePrefix(uint8_t* entry, int32_t missing) override
    {
        ++upgrades;
        if (missing != 2)
            return false;
        entry[2] = 0x77;
        entry[3] = 0x66;
        return true;
    }
};

}  // namespace

TEST(DroppedFilesNames, BuffersAndDialogsGiveNamesAndTheHookCountsInserted)
{
    ExpandingList list;
    const char buffer[] = "a.png\0b.avi\0c.png\0\0";
    // a.png gives 1, b.avi gives 1 plus 2 inserted copies, and c.png gives 1, in total 5. c.png
    // therefore sits at index 4, which the hook also wrote into its prefix.
    EXPECT_EQ(list.SetFromMultiString(buffer), 5);
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Name(2), "b.avi");
    EXPECT_EQ(list.Name(4), "c.png");
    EXPECT_EQ(GetU32LE(list.Prefix(4)), 0xA0000004u);
    EXPECT_EQ(list.SetFromBuffer(buffer, 1), 1);

    DroppedFiles plain;
    // The length is passed because a plain C string would end at the first zero byte. The folder
    // has 11 characters and its terminator, so the first file name starts at offset 12, the number
    // given to SetFromOpenDialog.
    std::string dialog("/data/night\0a\0b\0\0", 17);
    EXPECT_EQ(plain.SetFromOpenDialog(dialog, 12), 2);
    EXPECT_EQ(plain.Name(0), "/data/night/a");
    EXPECT_EQ(plain.Name(1), "/data/night/b");
    // RemoveAt returns the number of entries left. An index outside the list removes nothing, so
    // the count stays 2.
    EXPECT_EQ(plain.RemoveAt(7), 2);
    EXPECT_EQ(plain.RemoveAt(0), 1);
    EXPECT_EQ(plain.Name(0), "/data/night/b");
    EXPECT_EQ(plain.Name(5), "");
}

TEST(DroppedFilesNames, ChangeDirectoryReplacesTheDirectoryPart)
{
    struct Case {
        const char* name;
        const char* directory;
        int32_t n;
        const char* expected;
    };
    // With n = 0 the whole directory part is replaced, and a backslash counts as a separator too.
    // Otherwise the first n characters are replaced: 4 takes "/old" off "/old/dir/f.png" and
    // leaves "/dir/f.png" behind "/x".
    const Case cases[] = {
        {"/old/dir/f.png", "/new", 0, "/new/f.png"},
        {"/old/dir/f.png", "/new/", 0, "/new/f.png"},
        {"C:\\old\\f.png", "/new", 0, "/new/f.png"},
        {"/old/dir/f.png", "", 0, "f.png"},
        {"/old/dir/f.png", "/x", 4, "/x/dir/f.png"},
        {"f.png", "/new", 0, "/new/f.png"},
    };
    for (const Case& c : cases) {
        DroppedFiles list;
        list.SetEntry(0, c.name);
        list.ChangeDirectory(0, c.directory, c.n);
        EXPECT_EQ(list.Name(0), c.expected) << c.name << " -> " << c.directory;
    }
}

namespace {

// Stores the list as one entry of an in-memory file with the key 99 and returns a copy of the
// bytes, since the writer's memory ends with this function. The header must be filled before Write
// gets it.
std::vector<uint8_t> WriteList(DroppedFiles& list, uint16_t type)
{
    XtdMemFile w;
    w.InitForWriting(0, "");
    uint8_t header[DroppedFiles::kHeaderSize];
    list.FillHeader(header);
    EXPECT_EQ(list.Write(w, header, type, 99), nullptr);
    EXPECT_EQ(w.Close(true), nullptr);
    return std::vector<uint8_t>(w.Bytes(), w.Bytes() + w.DataLength());
}

}  // namespace

TEST(DroppedFilesRecord, RoundTripsNamesAndPrefixesAcrossPrefixSizes)
{
    DroppedFiles stored(8);
    const std::vector<std::string> names = {"a.png", "/Bilder/Nacht ä.fit", ""};
    for (size_t i = 0; i < names.size(); ++i) {
        stored.SetEntry(static_cast<int32_t>(i), names[i]);
        // Each entry gets its own fill byte, 0x10, 0x11 or 0x12, so that a prefix attached to the
        // wrong name shows up. SetEntry comes first because the entry must exist before its prefix
        // can be written.
        std::memset(stored.Prefix(static_cast<int32_t>(i)), int(0x10 + i), 8);
    }
    std::vector<uint8_t> bytes = WriteList(stored, XdfFileNameList);

    struct Case {
        int32_t prefix;
        bool ok;
    };
    // The record holds 8-byte prefixes. A list with 8 or 12 can take them, while one with 4 would
    // lose bytes and refuses the record.
    for (Case c : {Case{8, true}, Case{12, true}, Case{4, false}}) {
        XtdMemFile r;
        ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
        DroppedFiles list(c.prefix);
        // An entry from before shows that Read appends: a good read ends with 1 + 3 = 4 entries,
        // and a refused one leaves this single entry.
        list.SetEntry(0, "vorher");
        uint8_t header[DroppedFiles::kHeaderSize];
        uint16_t key = 0;
        const char* error = list.Read(r, header, 0, XdfFileNameList, &key);
        if (!c.ok) {
            EXPECT_STREQ(error, DroppedFiles::kNewerVersionText);
            EXPECT_EQ(list.Count(), 1);
            continue;
        }
        ASSERT_EQ(error, nullptr) << error;
        EXPECT_EQ(key, 99);
        EXPECT_EQ(GetU16LE(header), 172);
        // Byte 2 of the head is the width of the length fields, offset 4 holds the stored prefix
        // size and offset 8 the number of entries.
        EXPECT_EQ(header[2], 4);
        EXPECT_EQ(GetI32LE(header + 4), 8);
        EXPECT_EQ(GetI32LE(header + 8), 3);
        ASSERT_EQ(list.Count(), 4);
        for (size_t i = 0; i < names.size(); ++i) {
            int32_t at = static_cast<int32_t>(i) + 1;
            EXPECT_EQ(list.Name(at), names[i]);
            std::vector<uint8_t> prefix(list.Prefix(at), list.Prefix(at) + c.prefix);
            std::vector<uint8_t> expected(8, uint8_t(0x10 + i));
            // For a list with 12 prefix bytes, the 4 that the record lacks are expected to be
            // zero; for 8 this changes nothing.
            expected.resize(static_cast<size_t>(c.prefix), 0);
            EXPECT_EQ(prefix, expected);
        }
    }
}

TEST(DroppedFilesRecord, ShorterPrefixGoesThroughTheUpgradeHook)
{
    DroppedFiles stored(2);
    stored.SetEntry(0, "x.avi");
    stored.Prefix(0)[0] = 0x11;
    stored.Prefix(0)[1] = 0x22;
    std::vector<uint8_t> bytes = WriteList(stored, XdfFileNameList);
    XtdMemFile r;
    ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
    ExpandingList list;
    uint8_t header[DroppedFiles::kHeaderSize];
    ASSERT_EQ(list.Read(r, header, 0, XdfFileNameList, nullptr), nullptr);
    EXPECT_EQ(list.upgrades, 1);
    ASSERT_EQ(list.Count(), 1);  // reading never expands
    // Read as little-endian: the stored bytes 11 22 come first, then 77 66 from the hook.
    EXPECT_EQ(GetU32LE(list.Prefix(0)), 0x66772211u);
    EXPECT_EQ(list.Name(0), "x.avi");
}

TEST(DroppedFilesRecord, DamagedRecordsFailCleanly)
{
    // Head of a list with prefix 0 and the given count and width, then bytes.
    auto record = [](int32_t count, uint8_t width, std::vector<uint8_t> tail) {
        // The head starts as zeros, so the stored prefix size at offset 4 stays 0 unless a case
        // sets it.
        std::vector<uint8_t> r(DroppedFiles::kHeaderSize, 0);
        PutU16LE(r.data(), 172);
        r[2] = width;
        PutI32LE(r.data() + 8, count);
        r.insert(r.end(), tail.begin(), tail.end());
        return r;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> record;
        int32_t prefix;
        int32_t keptEntries;
    };
    // Entries read before the damage are kept. In the second case the first entry takes 5 bytes
    // and stays, then a length of 9 meets a single remaining byte. The huge count keeps nothing
    // although its first entry is complete, so the count is refused before entries are read.
    const Case cases[] = {
        {"entry length past the end", record(1, 4, {0xff, 0xff, 0xff, 0x7f, 'a'}), 0, 0},
        {"second entry past the end", record(2, 4, {1, 0, 0, 0, 'a', 9, 0, 0, 0, 'b'}), 0, 1},
        {"huge count", record(0x7fffffff, 4, {1, 0, 0, 0, 'a'}), 0, 0},
        {"negative count", record(-1, 4, {}), 0, 0},
        {"bad width", record(1, 3, {1, 0, 0, 'a'}), 0, 0},
        {"length below the stored prefix", [] {
             // Built by hand because the prefix size must be 8 here: an entry of length 2 cannot
             // hold its own prefix.
             std::vector<uint8_t> r(DroppedFiles::kHeaderSize, 0);
             PutU16LE(r.data(), 172);
             r[2] = 1;
             PutI32LE(r.data() + 4, 8);
             PutI32LE(r.data() + 8, 1);
             r.push_back(2);
             r.push_back('a');
             r.push_back('b');
             return r;
         }(), 8, 0},
    };
    for (const Case& c : cases) {
        XtdMemFile w;
        w.InitForWriting(0, "");
        uint32_t entry = 0;
        ASSERT_EQ(w.AddEntry(&entry, 0), nullptr);
        // The record is written raw, since DroppedFiles::Write would not produce such damage. The
        // file around it is valid, so the error can only come from reading the list.
        w.RawWrite(c.record.data(), static_cast<uint32_t>(c.record.size()));
        w.SetEntryType(entry, XdfFileNameList);
        ASSERT_EQ(w.AdvanceEnd(static_cast<uint32_t>(c.record.size())), nullptr);
        ASSERT_EQ(w.Close(true), nullptr);
        std::vector<uint8_t> bytes(w.Bytes(), w.Bytes() + w.DataLength());
        XtdMemFile r;
        ASSERT_EQ(r.AttachForeign(bytes.data(), bytes.size()), nullptr);
        DroppedFiles list(c.prefix);
        uint8_t header[DroppedFiles::kHeaderSize];
        EXPECT_NE(list.Read(r, header, 0, XdfFileNameList, nullptr), nullptr) << c.what;
        EXPECT_EQ(list.Count(), c.keptEntries) << c.what;
    }
}

}  // namespace ORV_UNITY_ID
