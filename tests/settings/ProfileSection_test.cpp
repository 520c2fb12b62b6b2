/*
 * Checks how a settings section writes and reads numbers, lists, texts, folders and indexed names.
 * The fixture keeps a store on a file and a section on that store. A test writes through the
 * section and reads back either from the same store or, through Reloaded(), from a second store
 * filled from the saved file. Several reads spell a name in another case than the write did, so
 * lookup without regard to case is tested along the way. The last test does without the fixture
 * and works on the shared stores.
 */
#include "settings/ProfileSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unistd.h>

#include "base/Errors.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kKey = "Software\\Morwent\\Orvanex";

// A section on a store of its own in the test's temporary folder.
class ProfileSectionTest : public testing::Test {
protected:
    ProfileSectionTest()
        : store_(TestTempPath("Orvanex.reg"), RegistryStore::Root::CurrentUser),
          section_(store_, kKey, "Client")
    {
    }

    // The section as a later run sees it: saved and read back.
    ProfileSection& Reloaded()
    {
        // The file has to be written before the second store loads it. The section returned lasts
        // until the next call, which replaces it and its store.
        EXPECT_TRUE(section_.Flush());
        // The old section refers to the old store and saves when it closes, so it must go while
        // that store still exists.
        reloaded_.reset();
        reloadedStore_ = std::make_unique<RegistryStore>(store_.Path(), RegistryStore::Root::CurrentUser);
        EXPECT_TRUE(reloadedStore_->Load());
        reloaded_ = std::make_unique<ProfileSection>(*reloadedStore_, kKey, "Client");
        return *reloaded_;
    }

    // The order of these members matters: section_ refers to store_, and reloaded_ to the store in
    // reloadedStore_. Destruction runs in reverse, so a section closes while its store is still
    // there.
    RegistryStore store_;
    ProfileSection section_;
    std::unique_ptr<RegistryStore> reloadedStore_;
    std::unique_ptr<ProfileSection> reloaded_;
};

}  // namespace

TEST_F(ProfileSectionTest, NumberListsRoundTrip)
{
    // Numbers that six significant digits hold in full (123456 has just six), so the values read
    // back can be compared for equality.
    const double doubles[] = {1.5, -2e-7, 123456, 0, -0.25};
    const int32_t longs[] = {INT32_MIN, -1, 0, 7, INT32_MAX};
    ASSERT_TRUE(section_.WriteDoubleList("Doubles", doubles, 5));
    ASSERT_TRUE(section_.WriteLongListIndexed("RGB%d", 3, longs, 5));
    ASSERT_TRUE(section_.WriteDouble("One", 2.75));

    ProfileSection& again = Reloaded();
    // Looks at the stored text itself: 25 characters and the closing zero make 26 bytes. The
    // length is passed because the string would otherwise end at that zero.
    EXPECT_EQ(reloadedStore_->Find(again.KeyPath(), "Doubles")->data,
              std::string("1.5,-2e-07,123456,0,-0.25\0", 26));
    double d[6] = {0, 0, 0, 0, 0, 99};
    // There is room for six but five are stored: the result is the number of values read, not the
    // room offered.
    EXPECT_EQ(again.ReadDoubleList("DOUBLES", d, 6), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(d[i], doubles[i]);
    EXPECT_EQ(d[5], 99);  // behind the count: untouched
    int32_t l[5] = {};
    EXPECT_EQ(again.ReadLongList("RGB3", l, 5), 5);
    EXPECT_EQ(std::vector<int32_t>(l, l + 5), std::vector<int32_t>(longs, longs + 5));
    EXPECT_EQ(again.ReadDouble("One", -1), 2.75);
    EXPECT_EQ(again.ReadDouble("Missing", -1), -1);
}

TEST_F(ProfileSectionTest, DoublesKeepSixDigitsAndSpecialValues)
{
    const double in[] = {3.14159265358979, NAN, -INFINITY};
    section_.WriteDoubleList("D", in, 3);
    double out[3] = {};
    ASSERT_EQ(section_.ReadDoubleList("D", out, 3), 3);
    EXPECT_EQ(out[0], 3.14159);
    // NaN is not equal to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(out[1]));
    EXPECT_EQ(out[2], -INFINITY);
}

TEST_F(ProfileSectionTest, OverLongListReadsAsMissing)
{
    // 198 characters still read; 199 count as missing.
    std::vector<int32_t> values(39, 1000);  // "1000," x 39 = 194 characters
    // The 39 entries of four digits and a comma make 195 characters. The last entry has no comma,
    // so 123 brings the text to 198 and 1234 to 199.
    values.push_back(123);                  // + "123" = 198
    ASSERT_TRUE(section_.WriteLongList("Fits", values.data(), 40));
    values.back() = 1234;                   // 199
    ASSERT_TRUE(section_.WriteLongList("TooLong", values.data(), 40));

    std::vector<int32_t> out(40, -5);
    EXPECT_EQ(section_.ReadLongList("Fits", out.data(), 40), 40);
    EXPECT_EQ(out[39], 123);
    // Filled again so that out[0] can show whether the refused list touched the buffer.
    std::fill(out.begin(), out.end(), -5);
    EXPECT_EQ(section_.ReadLongList("TooLong", out.data(), 40), 0);
    EXPECT_EQ(out[0], -5);
    double d = -5;
    // The limit applies to the stored text, so the readers for doubles refuse it as well; the
    // single value gives its default.
    EXPECT_EQ(section_.ReadDoubleList("TooLong", &d, 1), 0);
    EXPECT_EQ(section_.ReadDouble("TooLong", 8.5), 8.5);
}

TEST_F(ProfileSectionTest, ListParsingStopsWhereTheNumbersEnd)
{
    struct Case {
        const char* text;
        int n;
        int count;
    };
    // An entry that does not start with a number ends the list: "1,x,3" gives 1. What follows a
    // number is skipped up to the next comma, so "1,2x,3" still gives 3, while "1;2" has no comma
    // and gives 1.
    const Case cases[] = {
        {"1,2,3", 3, 3},  {"1,2,3", 4, 3},   {"1,x,3", 3, 1}, {"1;2", 2, 1},
        {"", 2, 0},       {"1, 2 ,3", 3, 3}, {"5", 0, 0},     {"1,2x,3", 3, 3},
    };
    for (const Case& c : cases) {
        section_.WriteString("L", c.text);
        int32_t l[4] = {};
        double d[4] = {};
        EXPECT_EQ(section_.ReadLongList("L", l, c.n), c.count) << c.text << " n=" << c.n;
        EXPECT_EQ(section_.ReadDoubleList("L", d, c.n), c.count) << c.text << " n=" << c.n;
    }
}

TEST_F(ProfileSectionTest, IntsReadTheValueBytes)
{
    section_.WriteInt("Neg", -7);
    EXPECT_EQ(section_.ReadInt("neg", 0), -7);
    EXPECT_EQ(section_.ReadInt("Missing", -123456), -123456);
    // The type is not looked at: "ab" with its zero is three bytes.
    section_.WriteString("Short", "ab");
    // The bytes 61 62 00 are taken with the lowest first, which gives 0x006261.
    EXPECT_EQ(section_.ReadInt("Short", 0), 0x006261);
    section_.WriteString("Long", "abcd");
    // With its closing zero "abcd" has five bytes, more than an int holds, so the default 5 comes
    // back.
    EXPECT_EQ(section_.ReadInt("Long", 5), 5);
}

TEST_F(ProfileSectionTest, StringsFitOrGiveTheDefault)
{
    section_.WriteString("Name", "abcdef");
    char buf[8];
    // Six characters and the closing zero just fill the 7 bytes. With 6 bytes the text is not cut;
    // the default takes its place, itself cut to five characters.
    EXPECT_TRUE(section_.ReadString("NAME", buf, 7, "d"));
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_FALSE(section_.ReadString("Name", buf, 6, "default-text"));
    EXPECT_STREQ(buf, "defau");
    EXPECT_FALSE(section_.ReadString("Missing", buf, 8, nullptr));
    EXPECT_STREQ(buf, "");
    // The default is cut on a character boundary.
    EXPECT_FALSE(section_.ReadString("Missing", buf, 5, "abc\xC3\xA4"));
    // Four bytes are left for text, but the fourth would be the first half of a two-byte
    // character, so the cut falls after "abc".
    EXPECT_STREQ(buf, "abc");
}

TEST_F(ProfileSectionTest, TextsComeBackAsWritten)
{
    // Texts edged by white space are stored in quotes, which reading takes
    // off again, so every text survives a write and a read.
    struct Case {
        const char* text;
        const char* stored;
    };
    // A text that is already in quotes gets a second pair, or reading would take off its own. A
    // lone quote is no pair and is stored as it is.
    const Case cases[] = {
        {" lead", "\" lead\""},     {"trail\t", "\"trail\t\""}, {"plain", "plain"},
        {"\"q\"", "\"\"q\"\""},     {"\"", "\""},              {"a \"b\" c", "a \"b\" c"},
        {"", ""},                   {"C:\\Daten\\M\xC3\xA4rz", "C:\\Daten\\M\xC3\xA4rz"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(section_.WriteString("T", c.text));
        EXPECT_STREQ(store_.Find(section_.KeyPath(), "T")->data.c_str(), c.stored) << c.text;
        char buf[64];
        EXPECT_TRUE(Reloaded().ReadString("T", buf, sizeof buf, "x")) << c.text;
        EXPECT_STREQ(buf, c.text);
    }
}

TEST_F(ProfileSectionTest, WorkDirFallsBackToRecentDir)
{
    std::string dir;
    EXPECT_FALSE(section_.ReadWorkDir(dir));
    section_.WriteRecentDir("/data/recent");
    EXPECT_TRUE(section_.ReadWorkDir(dir));
    EXPECT_EQ(dir, "/data/recent");
    section_.WriteString("WorkDir", "/data/work");
    EXPECT_TRUE(section_.ReadWorkDir(dir));
    EXPECT_EQ(dir, "/data/work");
    // A single "-" means no folder at all: the recent one is still stored but is not used. An
    // empty value, as below, does fall back to it.
    section_.WriteString("WorkDir", "-");
    EXPECT_FALSE(section_.ReadWorkDir(dir));
    section_.WriteString("WorkDir", "");
    EXPECT_TRUE(section_.ReadWorkDir(dir));
    EXPECT_EQ(dir, "/data/recent");

    // No directory given: the current one.
    ASSERT_TRUE(section_.WriteRecentDir(nullptr));
    // The buffer is longer than the path, so the comparison goes through c_str(), which ends at
    // the first zero.
    std::string cwd(4096, '\0');
    ASSERT_NE(::getcwd(cwd.data(), cwd.size()), nullptr);
    ASSERT_TRUE(section_.ReadFileName("RcntDir", dir));
    EXPECT_EQ(dir, cwd.c_str());

    // File names are at most 259 characters.
    section_.WriteString("F", std::string(259, 'f').c_str());
    EXPECT_TRUE(section_.ReadFileName("F", dir));
    section_.WriteString("F", std::string(260, 'f').c_str());
    EXPECT_FALSE(section_.ReadFileName("F", dir));
}

TEST_F(ProfileSectionTest, IndexedNames)
{
    // The number replaces %d, "%%" becomes one percent sign, and "%s" stays as text. A name is cut
    // to 199 characters, here from 251.
    EXPECT_EQ(ProfileSection::IndexedName("RGB%d", 3), "RGB3");
    EXPECT_EQ(ProfileSection::IndexedName("MRU%dFile", 0), "MRU0File");
    EXPECT_EQ(ProfileSection::IndexedName("Axis%d.Pos", -2), "Axis-2.Pos");
    EXPECT_EQ(ProfileSection::IndexedName("100%% %s", 1), "100% %s");
    EXPECT_EQ(ProfileSection::IndexedName((std::string(250, 'n') + "%d").c_str(), 1).size(), 199u);
    // The count's name is the format without its number field, width included ("%02d"), with
    // "Count" at the end.
    EXPECT_EQ(ProfileSection::CountName("MRU%dFile"), "MRUFileCount");
    EXPECT_EQ(ProfileSection::CountName("InfoFName%d"), "InfoFNameCount");
    EXPECT_EQ(ProfileSection::CountName("PC%02dColor"), "PCColorCount");

    section_.WriteStringIndexed("MRU%dFile", 2, "/a/b.xdf");
    char buf[32];
    EXPECT_TRUE(section_.ReadStringIndexed("mru%dFILE", 2, buf, sizeof buf, ""));
    EXPECT_STREQ(buf, "/a/b.xdf");
    section_.WriteIntIndexed("PC%dColor", 1, 5);
    EXPECT_EQ(section_.ReadIntIndexed("PC%dColor", 1, 0), 5);
    const double xy[2] = {0.5, 1};
    section_.WriteDoubleListIndexed("Axis%d.Pos", 0, xy, 2);
    double out[2] = {};
    EXPECT_EQ(section_.ReadDoubleListIndexed("Axis%d.Pos", 0, out, 2), 2);
    section_.SetListFormat("MRU%dPrj");
    EXPECT_STREQ(section_.ListFormat(), "MRU%dPrj");
}

TEST_F(ProfileSectionTest, SectionsShareTheStoreAndSaveOnClose)
{
    {
        // The same key in other spelling, on the same store: section_ sees the new value without
        // loading anything.
        ProfileSection other(store_, "SOFTWARE\\morwent\\ORVANEX", "client");
        other.WriteInt("Toolbar", 1);
    }
    EXPECT_EQ(section_.ReadInt("toolbar", 0), 1);
    // Closing the other section has saved the store, so no change is pending.
    EXPECT_FALSE(store_.Dirty());
    ProfileSection root(store_, kKey, "");
    // With an empty section name the path is the key itself, without a trailing backslash.
    EXPECT_EQ(root.KeyPath(), kKey);
}

TEST_F(ProfileSectionTest, KeyTheStoreCannotHoldThrows)
{
    try {
        // A line break cannot stand in a key line of the file, so the constructor has to throw. If
        // it does not, FAIL() reports that and leaves the test.
        ProfileSection bad(store_, kKey, "Zeile\nzwei");
        FAIL() << "no exception";
    } catch (const AnyError& e) {
        EXPECT_STREQ(e.Message(), "TRegKey::TRegKey: Init failed");
    }
}

TEST(ProfileSectionShared, UsesTheStoreOfTheRoot)
{
    {
        ProfileSection user(kKey, "SharedTest");
        user.WriteInt("A", 1);
        // The third argument false picks the machine's store, so the value just written for the
        // user is not found and the default 0 comes back.
        ProfileSection machine(kKey, "SharedTest", false);
        EXPECT_EQ(machine.ReadInt("A", 0), 0);
    }
    // Both sections are closed by now and the user's values saved, so a store of its own can read
    // them from the file.
    RegistryStore file(RegistryStore::ConfigFolder() + "/Orvanex.reg", RegistryStore::Root::CurrentUser);
    ASSERT_TRUE(file.Load());
    EXPECT_NE(file.Find("Software\\Morwent\\Orvanex\\SharedTest", "A"), nullptr);
}

}  // namespace ORV_UNITY_ID
