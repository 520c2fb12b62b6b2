/*
 * Checks the settings store itself: lookup without regard to case, the export format it writes and
 * reads, and what saving does to the file on disk. Most tests set values in one store, save it,
 * and then look at the file or load it into a second store, so that nothing can come from the
 * first one's memory. The failure tests cut or damage the text, let a write fail, or put a folder
 * where the file should be, and check that good data stays as it was. Each fixture test has a
 * folder of its own, whose files one test counts.
 */
#include "settings/RegistryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "settings/RegExportFormat.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

// An environment variable set (or, for null, removed) for one scope.
class EnvScope {
public:
    // The name is kept as a pointer, so it has to outlive the scope, as a string literal does.
    EnvScope(const char* name, const char* value) : name_(name)
    {
        // The old value is copied, since the pointer from getenv may not hold after setenv. had_
        // tells a variable that was not set from one that was set but empty.
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvScope()
    {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would put the old value back a second time, possibly after a later change.
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

const char* const kClient = "Software\\Morwent\\Orvanex\\Client";

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the text is in the file when the
    // function returns.
    std::ofstream(path, std::ios::binary) << text;
}

std::string StringOf(const RegValue* v)
{
    return v && v->type == REGV_SZ ? std::string(v->data.c_str()) : std::string("<none>");
}

class RegistryStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = TestTempPath("store");
        // A fresh folder, so the count of its files in the test of failed saves starts from
        // nothing.
        ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
        path_ = folder_ + "/Orvanex.reg";
    }
    // The fault is set for the class, not for one store. Resetting it here covers a test that
    // stops early at an ASSERT; otherwise later tests would fail to save.
    void TearDown() override { RegistryStore::SetWriteFault(0); }

    std::string folder_;
    std::string path_;
};

}  // namespace

TEST_F(RegistryStoreTest, KeysAndNamesMatchWithoutCase)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(store.Set(kClient, "PrjFile", RegValue::String("a.qpr")));
    EXPECT_EQ(StringOf(store.Find("software\\MORWENT\\orvanex\\client", "PRJFILE")), "a.qpr");
    // Writing under another spelling replaces the value and keeps the first name.
    ASSERT_TRUE(store.Set("SOFTWARE\\Morwent\\Orvanex\\CLIENT", "prjfile", RegValue::String("b")));
    EXPECT_EQ(store.ValueNames(kClient), std::vector<std::string>{"PrjFile"});
    EXPECT_EQ(StringOf(store.Find(kClient, "PrjFile")), "b");
    // The full name has to match: PrjFile is only the beginning of this one.
    EXPECT_EQ(store.Find(kClient, "PrjFile2"), nullptr);
}

TEST_F(RegistryStoreTest, WritesTheExportFormat)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    // 42 is 2a in hex, written with eight digits.
    store.Set(kClient, "Name", RegValue::Dword(42));
    store.Set(kClient, "Text", RegValue::String("C:\\Daten\\\"x\""));
    // The empty name is the key's default value, written as @. This key is set last but stands
    // first in the file, and the levels above it get no section of their own.
    store.Set("Software\\Morwent\\Orvanex", "", RegValue::String("root"));
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadFile(path_),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software\\Morwent\\Orvanex]\n"
              "@=\"root\"\n\n"
              "[HKEY_CURRENT_USER\\Software\\Morwent\\Orvanex\\Client]\n"
              "\"Name\"=dword:0000002a\n"
              "\"Text\"=\"C:\\\\Daten\\\\\\\"x\\\"\"\n\n");
}

TEST_F(RegistryStoreTest, EveryValueSurvivesSaveAndLoad)
{
    // Values that a plain text line would spoil: line breaks, zeros inside, a string without its
    // closing zero, a number of just two bytes. Each must come back byte for byte, not tidied up.
    // Lengths are passed where a literal contains zeros.
    const std::pair<const char*, RegValue> values[] = {
        {"Dword", RegValue::Dword(0xFFFFFFFFu)},
        {"Plain", RegValue::String("M\xC3\xA4rz \\ \" ;[x]=y")},
        {"Empty", RegValue::String("")},
        {"Lines", RegValue::String("eins\r\nzwei\ttab")},
        {"Binary", RegValue{REGV_BINARY, std::string("\x00\x01\xFF", 3)}},
        {"Multi", RegValue{7, std::string("a\0b\0\0", 5)}},
        {"NoZero", RegValue{REGV_SZ, "abc"}},
        {"Short", RegValue{REGV_DWORD, "\x01\x02"}},
        {"Odd \"name\" \\ x", RegValue::Dword(7)},
    };
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    for (const auto& [name, value] : values)
        ASSERT_TRUE(store.Set(kClient, name, value)) << name;
    ASSERT_TRUE(store.Save());
    // A successful save leaves no change pending.
    EXPECT_FALSE(store.Dirty());

    RegistryStore again(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(again.Load());
    for (const auto& [name, value] : values) {
        const RegValue* v = again.Find(kClient, name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->type, value.type) << name;
        EXPECT_EQ(v->data, value.data) << name;
    }
}

TEST_F(RegistryStoreTest, RefusesNamesALineCannotHold)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    EXPECT_FALSE(store.Set(kClient, "a\nb", RegValue::Dword(1)));
    EXPECT_FALSE(store.Set("Software\\x\ry", "a", RegValue::Dword(1)));
    // The view carries its length 3; from a plain literal the name would end at the zero and be
    // the valid "a".
    EXPECT_FALSE(store.Set(kClient, std::string_view("a\0b", 3), RegValue::Dword(1)));
}

TEST_F(RegistryStoreTest, ReadsWindowsExportsAndSkipsWhatIsNotSound)
{
    // CRLF lines, Windows-1252 text, a wrapped byte list, another root, deleting
    // entries and broken lines of every kind.
    WriteFile(path_,
              "REGEDIT4\r\n\r\n"
              "[HKEY_CURRENT_USER\\Software\\Morwent\\Orvanex\\Client]\r\n"
              "\"Dir\"=\"C:\\\\Daten\\\\M\xE4rz\"\r\n"
              "\"Bytes\"=hex:01,02,\\\r\n  03,04\r\n"
              "\"Open\"=\"no end\r\n"
              "\"ShortDword\"=dword:0000\r\n"
              "\"BadHex\"=hex:1,02\r\n"
              "\"Gone\"=-\r\n"
              "garbage line\r\n"
              "\"Count\"=dword:00000010\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Morwent\\Orvanex\\Client]\r\n"
              "\"Machine\"=dword:00000001\r\n"
              "[-HKEY_CURRENT_USER\\Software\\Morwent\\Orvanex\\Old]\r\n"
              "\"InDeleted\"=dword:00000001\r\n"
              "[HKEY_CURRENT_USER\\Software\\Morwent\\Orvanex\\Frame\r\n"
              "\"X\"=dword:00000005\r\n");
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(store.Load());
    // The doubled backslashes of the file become single ones, and the byte E4 becomes the two
    // UTF-8 bytes of the umlaut.
    EXPECT_EQ(StringOf(store.Find(kClient, "Dir")), "C:\\Daten\\M\xC3\xA4rz");
    ASSERT_NE(store.Find(kClient, "Bytes"), nullptr);
    // The list goes on after the backslash at the end of its line; the blanks before 03 are
    // skipped.
    EXPECT_EQ(store.Find(kClient, "Bytes")->data, "\x01\x02\x03\x04");
    // The digits are hex, so 00000010 is 16, stored with the lowest byte first.
    EXPECT_EQ(store.Find(kClient, "Count")->data, std::string("\x10\0\0\0", 4));
    // Names come sorted, not in file order. The exact list also shows that no broken line left a
    // value here and that the other root's value was not taken in.
    EXPECT_EQ(store.ValueNames(kClient),
              (std::vector<std::string>{"Bytes", "Count", "Dir"}));
    // A deleting header and one without its closing bracket create no key. The values below them
    // belong to no key either: they must not land in the last good one, which the list above
    // confirms.
    EXPECT_FALSE(store.KeyExists("Software\\Morwent\\Orvanex\\Old"));
    EXPECT_FALSE(store.KeyExists("Software\\Morwent\\Orvanex\\Frame"));
}

TEST_F(RegistryStoreTest, DamagedFilesNeverCrash)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    store.Set(kClient, "Text", RegValue::String("a \"quoted\" \\ text"));
    store.Set(kClient, "Lines", RegValue::String("a\nb"));
    store.Set(kClient, "N", RegValue::Dword(99));
    // Writes the text in memory; no file is needed for this test.
    const std::string good = RegExportFormat::Write(store);

    // Every cut of the file: whatever was read before the cut is as written.
    for (size_t cut = 0; cut <= good.size(); ++cut) {
        RegistryStore part(path_, RegistryStore::Root::CurrentUser);
        // A value may be missing after a cut but must not be half there: a cut within
        // dword:00000063 may not give a smaller number.
        RegExportFormat::Read(good.substr(0, cut), part);
        for (const char* name : {"Text", "Lines", "N"})
            if (const RegValue* v = part.Find(kClient, name)) {
                EXPECT_EQ(v->data, store.Find(kClient, name)->data) << name << " cut at " << cut;
            }
    }
    RegistryStore whole(path_, RegistryStore::Root::CurrentUser);
    RegExportFormat::Read(good, whole);
    EXPECT_EQ(whole.ValueNames(kClient).size(), 3u);
    // Seeded byte changes.
    std::srand(7);
    // Nothing is expected of the result, since a changed byte may still give a valid line. The
    // test is that Read() comes back for each of the 2000 damaged texts.
    for (int round = 0; round < 2000; ++round) {
        std::string bad = good;
        for (int k = 0; k < 4; ++k)
            bad[static_cast<size_t>(std::rand()) % bad.size()] = static_cast<char>(std::rand() % 256);
        RegistryStore damaged(path_, RegistryStore::Root::CurrentUser);
        RegExportFormat::Read(bad, damaged);
    }
}

TEST_F(RegistryStoreTest, FailedSaveLeavesTheOldFileWhole)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    store.Set(kClient, "Old", RegValue::String("kept"));
    ASSERT_TRUE(store.Save());
    // Sets a mode that can be recognised later: the save that succeeds at the end has to carry it
    // over.
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    const std::string before = ReadFile(path_);

    // A file of several write blocks, failing at its first and at its third write.
    store.Set(kClient, "Big", RegValue::String(std::string(10000, 'x')));
    // The first write fails before there is content, the third with part of it written. In both
    // cases the old file must stay byte for byte, and the change must stay pending so that it can
    // be saved later.
    for (int n : {1, 3}) {
        RegistryStore::SetWriteFault(n);
        EXPECT_FALSE(store.Save()) << n;
        EXPECT_TRUE(store.Dirty());
        EXPECT_EQ(ReadFile(path_), before) << n;
    }
    RegistryStore::SetWriteFault(0);
    // No temporary file is left behind, and the next save succeeds with the mode kept.
    EXPECT_EQ(std::system(("test $(ls " + folder_ + " | wc -l) -eq 1").c_str()), 0);
    ASSERT_TRUE(store.Flush());
    struct stat st;
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    // The mask leaves the permission bits and drops the file type.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    RegistryStore again(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(again.Load());
    // 10000 characters and the closing zero.
    EXPECT_EQ(again.Find(kClient, "Big")->data.size(), 10001u);
}

TEST_F(RegistryStoreTest, SavingKeepsWhatAnotherProcessSaved)
{
    RegistryStore first(path_, RegistryStore::Root::CurrentUser);
    RegistryStore second(path_, RegistryStore::Root::CurrentUser);
    // There is no file yet, and that counts as a successful load of an empty store, unlike a file
    // that cannot be read.
    ASSERT_TRUE(first.Load());
    ASSERT_TRUE(second.Load());
    first.Set(kClient, "Shared", RegValue::Dword(1));
    first.Set(kClient, "First", RegValue::Dword(1));
    ASSERT_TRUE(first.Save());
    // Another spelling of the same name, so this replaces the 1 in the file and does not add a
    // second value.
    second.Set(kClient, "shared", RegValue::Dword(2));
    second.Set("Software\\Morwent\\Orvanex\\Frame", "X", RegValue::Dword(3));
    ASSERT_TRUE(second.Save());
    // The second store now holds the merged keys too.
    EXPECT_NE(second.Find(kClient, "First"), nullptr);
    ASSERT_TRUE(first.Delete(kClient, "First"));
    // The file still holds First, saved again by the second store. Merging must not bring it back:
    // a deletion counts as a change of this store's own.
    ASSERT_TRUE(first.Save());

    RegistryStore file(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.Find(kClient, "First"), nullptr);
    // The first store still had its old 1 for Shared, but had not changed it since its last save,
    // so the 2 from the file wins.
    EXPECT_EQ(file.Find(kClient, "Shared")->data, RegValue::Dword(2).data);
    EXPECT_EQ(file.Find("Software\\Morwent\\Orvanex\\Frame", "X")->data, RegValue::Dword(3).data);
}

TEST_F(RegistryStoreTest, NeverSavesOverAFileItCouldNotRead)
{
    // A folder at the file's path exists but cannot be read as a file, so loading fails.
    ASSERT_EQ(::mkdir(path_.c_str(), 0700), 0);
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    EXPECT_FALSE(store.Load());
    store.Set(kClient, "A", RegValue::Dword(1));
    // With its content unknown, saving could destroy what is there, so the store refuses even
    // though it has a change.
    EXPECT_FALSE(store.Save());
    struct stat st;
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(RegistryStoreTest, SavingThroughALinkReplacesItsTarget)
{
    const std::string real = folder_ + "/real.reg";
    WriteFile(real, "REGEDIT4\n");
    // The link's target is relative to the folder of the link, not to the current one.
    ASSERT_EQ(::symlink("real.reg", path_.c_str()), 0);
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(store.Load());
    store.Set(kClient, "A", RegValue::Dword(1));
    ASSERT_TRUE(store.Save());
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. A save that renames a new file
    // over path_ would leave a plain file here and the target unchanged.
    ASSERT_EQ(::lstat(path_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(ReadFile(real).find("\"A\"=dword:00000001"), std::string::npos);
}

TEST_F(RegistryStoreTest, SavingCreatesTheFolder)
{
    // Neither a nor b exists, so more than one level has to be created.
    RegistryStore store(folder_ + "/a/b/Orvanex.reg", RegistryStore::Root::LocalMachine);
    store.Set("Software\\Morwent\\Orvanex", "Z", RegValue::Dword(0));
    ASSERT_TRUE(store.Save());
    // The first 29 characters are the 10 of the heading with its empty line and the 19 of the
    // bracket and root name, here the machine's.
    EXPECT_EQ(ReadFile(folder_ + "/a/b/Orvanex.reg").substr(0, 29), "REGEDIT4\n\n[HKEY_LOCAL_MACHINE");
}

TEST(RegistryStoreFolder, FollowsTheEnvironment)
{
    const char* dir = std::getenv("ORVANEX_CONFIG_DIR");
    // The test run has to set this variable itself; without it the paths below could not be
    // compared.
    ASSERT_NE(dir, nullptr);
    // A copy, because dir points into the environment, which is changed below.
    const std::string folder = dir;
    EXPECT_EQ(RegistryStore::ConfigFolder(), dir);
    // Each root has a shared store with a file of its own in the same folder.
    EXPECT_EQ(RegistryStore::Shared(RegistryStore::Root::CurrentUser).Path(),
              std::string(dir) + "/Orvanex.reg");
    EXPECT_EQ(RegistryStore::Shared(RegistryStore::Root::LocalMachine).Path(),
              std::string(dir) + "/Orvanex.machine.reg");

    {
        // The environment is the process's: put back however the scope ends.
        const EnvScope noFolder("ORVANEX_CONFIG_DIR", nullptr);
        // Used once the variable above is gone, with a subfolder added. The two scopes end in
        // reverse order, and the last check shows that the first variable is back.
        const EnvScope xdg("XDG_CONFIG_HOME", "/xdg/home");
        EXPECT_EQ(RegistryStore::ConfigFolder(), "/xdg/home/Morwent");
    }
    EXPECT_EQ(RegistryStore::ConfigFolder(), folder);
}

}  // namespace ORV_UNITY_ID
