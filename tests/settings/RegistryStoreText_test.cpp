/*
 * Checks how names and texts are encoded in the store's file and that saving and loading loses
 * nothing. In memory texts are UTF-8; in the file a text is Windows-1252 where that reads back the
 * same, otherwise UTF-8, and a string that is not valid UTF-8 becomes a byte list. The tests with
 * fixed texts compare single lines of the file or the loaded bytes. The last one builds random
 * stores from pieces chosen to collide with the format's own signs, then compares store and file
 * after a save and a load.
 */
#include "settings/RegistryStore.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>

#include "fuzz/SettingsReadAll.h"
#include "settings/RegExportFormat.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kClient = "Software\\Morwent\\Orvanex\\Client";

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps line ends and bytes as they are, which the comparisons of whole files
    // need.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The line of a value in a saved store file.
std::string LineOf(const std::string& file, const std::string& name)
{
    // The name has to be given in the file's own bytes, not in UTF-8, and the first match in the
    // file is taken. A missing value gives an empty string.
    const size_t at = file.find("\"" + name + "\"=");
    return at == std::string::npos ? std::string() : file.substr(at, file.find('\n', at) - at);
}

class RegistryStoreText : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = TestTempPath("text");
        // The folder must not exist yet: mkdir fails on one left over, and the test stops before
        // its body runs.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        path_ = folder + "/Orvanex.reg";
    }
    std::string path_;
};

// Pieces of names and texts: ASCII, characters Windows-1252 has, characters
// it lacks, and the characters the file format escapes or treats specially.
const char* const kPieces[] = {"a", "Z", "7", " ", "\xC3\xA4", "\xC3\x96", "\xC3\x9F", "\xE2\x82\xAC", "\xC5\x82",
                               "\xE2\x86\x92", "\xF0\x9F\x94\xAD", "\"", "\\", "=", "[", "]", ";", "@", "=hex",
                               "\xC3\x83\xC2\xA4", "\t", ","};

std::string RandomText(std::mt19937& rng, size_t maxPieces, bool forKey)
{
    std::string out;
    // From 0 to maxPieces pieces, so the result can be empty; the caller has to allow for that.
    const size_t n = rng() % (maxPieces + 1);
    for (size_t i = 0; i < n; ++i) {
        // A dropped backslash is not replaced, so a key name may turn out shorter than n pieces.
        const char* piece = kPieces[rng() % std::size(kPieces)];
        // A key path's backslashes separate its names.
        if (!(forKey && piece[0] == '\\'))
            out += piece;
    }
    return out;
}

std::string RandomBytes(std::mt19937& rng)
{
    std::string out(rng() % 12, '\0');
    // One byte in four is drawn from the upper half, the others from the full range. About five in
    // eight are thus above 0x7F, where the encodings differ.
    for (char& c : out)
        c = static_cast<char>(rng() % 4 == 0 ? 0x80 + rng() % 0x80 : rng() % 256);
    return out;
}

RegValue RandomValue(std::mt19937& rng)
{
    switch (rng() % 6) {
    case 0: return RegValue::String(RandomText(rng, 6, false));
    case 1: return RegValue{REGV_SZ, RandomBytes(rng) + '\0'};  // raw bytes, as a Latin-1 file name
    case 2: return RegValue{REGV_SZ, RandomBytes(rng)};         // without its zero
    case 3: return RegValue::Dword(static_cast<uint32_t>(rng()));
    case 4: return RegValue{REGV_BINARY, RandomBytes(rng)};
    // Types 0 to 11 with 0 to 11 bytes, so known types also turn up with a length that does not
    // suit them.
    default: return RegValue{static_cast<uint32_t>(rng() % 12), RandomBytes(rng)};
    }
}

}  // namespace

TEST_F(RegistryStoreText, TextsAreStoredInWindows1252WhereTheyCanBeElseUtf8)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    // The literal is split after \x9F because the following e would otherwise count as a further
    // hex digit.
    store.Set(kClient, "M\xC3\xA4rz", RegValue::String("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"));
    // Windows-1252 has no arrow, so the whole text stays UTF-8, the umlaut included: one text is
    // not written in two encodings.
    store.Set(kClient, "Pfeil", RegValue::String("a \xE2\x86\x92 b \xC3\xA4"));
    store.Set(kClient, "Ascii", RegValue::String("plain"));
    store.Set(kClient, "Look", RegValue::String("\xC3\x83\xC2\xA4"));  // "Ã¤" as typed
    store.Set("Software\\Morwent\\\xC3\x84nderung", "x", RegValue::Dword(1));
    ASSERT_TRUE(store.Save());
    const std::string file = ReadFile(path_);
    // Searched with the byte E4, since the name is converted just like the text. The euro sign
    // becomes the single byte 80.
    EXPECT_EQ(LineOf(file, "M\xE4rz"), "\"M\xE4rz\"=\"Gr\xF6\xDF" "e \x80\"");
    EXPECT_EQ(LineOf(file, "Pfeil"), "\"Pfeil\"=\"a \xE2\x86\x92 b \xC3\xA4\"");
    EXPECT_EQ(LineOf(file, "Ascii"), "\"Ascii\"=\"plain\"");
    // Its Windows-1252 bytes would read back as "ä": it stays UTF-8.
    EXPECT_EQ(LineOf(file, "Look"), "\"Look\"=\"\xC3\x83\xC2\xA4\"");
    EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Morwent\\\xC4nderung]\n"), std::string::npos);
}

TEST_F(RegistryStoreText, AValueThatIsNotUtf8LeavesTheOtherValuesAlone)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    // 18 characters and the closing zero. E4 followed by r is no valid UTF-8, so the bytes cannot
    // be written as a text without changing their meaning.
    const std::string latin1Name("C:\\Bilder\\M\xE4rz.fit\0", 19);
    store.Set(kClient, "Datei", RegValue{REGV_SZ, latin1Name});
    store.Set(kClient, "Monat", RegValue::String("M\xC3\xA4rz"));
    store.Set(kClient, "Zeichen", RegValue::String("\xE2\x86\x92"));
    ASSERT_TRUE(store.Save());
    // hex(1) is a byte list that keeps the string type; the 4 begins 43, the code of C.
    EXPECT_EQ(LineOf(ReadFile(path_), "Datei").substr(0, 16), "\"Datei\"=hex(1):4");
    // Each round loads what the one before has saved, so damage that builds up from save to save
    // would show. The new number gives each save a change to write.
    for (int round = 0; round < 3; ++round) {
        RegistryStore again(path_, RegistryStore::Root::CurrentUser);
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.Find(kClient, "Datei")->data, latin1Name);
        EXPECT_EQ(again.Find(kClient, "Monat")->data, std::string("M\xC3\xA4rz\0", 6));
        EXPECT_EQ(again.Find(kClient, "Zeichen")->data, std::string("\xE2\x86\x92\0", 4));
        again.Set(kClient, "Runde", RegValue::Dword(static_cast<uint32_t>(round)));
        ASSERT_TRUE(again.Save());
    }
}

TEST_F(RegistryStoreText, FilesMixingWindows1252AndUtf8AreDecodedValueByValue)
{
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before Load() reads it.
    std::ofstream(path_, std::ios::binary) << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Morwent\\Orvanex\\Client]\r\n"
                                              "\"Alt\"=\"M\xE4rz\"\r\n\"Neu\"=\"Gr\xC3\xB6\xC3\x9F" "e\"\r\n"
                                              "\"Gr\xF6\xDF" "e\"=dword:00000001\r\n";
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(store.Load());
    // The lone byte E4 is no valid UTF-8 and is read as Windows-1252. The next value is valid
    // UTF-8 and stays as it is; names are decoded by the same rule.
    EXPECT_EQ(store.Find(kClient, "Alt")->data, std::string("M\xC3\xA4rz\0", 6));
    EXPECT_EQ(store.Find(kClient, "Neu")->data, std::string("Gr\xC3\xB6\xC3\x9F" "e\0", 8));
    EXPECT_NE(store.Find(kClient, "Gr\xC3\xB6\xC3\x9F" "e"), nullptr);
}

TEST_F(RegistryStoreText, AQuotedTextEndingInABackslashIsNoByteList)
{
    RegistryStore store(path_, RegistryStore::Root::CurrentUser);
    // The name contains "=hex" like the line of a byte list, and a byte list goes on in the next
    // line after a backslash. Taken for one, this line could swallow the next value.
    store.Set(kClient, "a=hex", RegValue::String("C:\\Daten\\"));
    store.Set(kClient, "Next", RegValue::Dword(5));
    ASSERT_TRUE(store.Save());
    RegistryStore again(path_, RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(again.Load());
    ASSERT_NE(again.Find(kClient, "a=hex"), nullptr);
    EXPECT_EQ(again.Find(kClient, "a=hex")->data, std::string("C:\\Daten\\\0", 10));
    ASSERT_NE(again.Find(kClient, "Next"), nullptr);
}

// Seeded random stores: saving and loading gives the same keys, names, types
// and bytes, and so does a second round.
TEST_F(RegistryStoreText, SaveThenLoadGivesTheSameStore)
{
    // A fixed seed repeats the same stores from run to run, so a failing round can be run again.
    std::mt19937 rng(42);
    for (int round = 0; round < 200; ++round) {
        // Saving merges with what the file already holds, so the keys of the round before would
        // otherwise get into this one.
        std::remove(path_.c_str());
        RegistryStore store(path_, RegistryStore::Root::CurrentUser);
        const int keys = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < keys; ++k) {
            std::string key = "Software\\Morwent";
            // No to two levels below the base key. Paths may repeat, and then the values simply
            // gather in one key.
            for (size_t depth = rng() % 3; depth > 0; --depth) {
                std::string name = RandomText(rng, 3, true);
                // An empty name would leave two backslashes in a row in the path, hence the
                // stand-by "k".
                key += "\\" + (name.empty() ? std::string("k") : name);
            }
            // Created on its own because a key may get no values below and must still survive the
            // save.
            store.CreateKey(key);
            for (int v = static_cast<int>(rng() % 6); v > 0; --v)
                store.Set(key, RandomText(rng, 4, false), RandomValue(rng));
        }
        ASSERT_TRUE(store.Save()) << round;
        RegistryStore loaded(path_, RegistryStore::Root::CurrentUser);
        ASSERT_TRUE(loaded.Load());
        ASSERT_EQ(DescribeStore(loaded), DescribeStore(store)) << "round " << round << ":\n" << ReadFile(path_);
        // Kept before the second save, which goes to the same path. That save has to leave the
        // file the same byte for byte, order and encoding included.
        const std::string file = ReadFile(path_);
        ASSERT_TRUE(loaded.Save());
        EXPECT_EQ(ReadFile(path_), file) << round;
    }
}

}  // namespace ORV_UNITY_ID
