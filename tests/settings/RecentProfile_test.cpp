/*
 * Checks the list of recent names: how adding, removing, cleaning, sorting and merging reorder it,
 * and how it goes into a project file and back. The fixture attaches the list to a section on its
 * own store. Fill() writes values to that store through another section, and the list sees them
 * without being attached again. Values() shows the places 0 to 9 with their holes, so tests can
 * check positions, while Names() gives the names without holes.
 */
#include "settings/RecentProfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/XtdDataFile.h"
#include "support/TestEnv.h"

namespace ORV_UNITY_ID {

namespace {

const char* const kKey = "Software\\Morwent\\Orvanex";

// A files list of up to 10 names on a store of its own; "" in a row of
// values is a hole.
class RecentProfileTest : public testing::Test {
protected:
    RecentProfileTest() : store_(TestTempPath("Recent.reg"), RegistryStore::Root::CurrentUser)
    {
        // The list owns its section, but that section refers to store_, so store_ is declared
        // before list_ and outlives it.
        list_.Attach(std::make_unique<ProfileSection>(store_, kKey, "Client"), "MRU%dFile", 10, 1024);
    }
    void Fill(const std::vector<std::string>& values)
    {
        // Writes just the places given; higher ones keep what they had. To empty a place, pass ""
        // for it.
        ProfileSection s(store_, kKey, "Client");
        for (size_t i = 0; i < values.size(); ++i)
            s.WriteStringIndexed("MRU%dFile", static_cast<int>(i), values[i].c_str());
    }
    // Values 0 .. 9 as stored, holes as "".
    std::vector<std::string> Values()
    {
        std::vector<std::string> out;
        std::string name;
        for (int i = 0; i < 10; ++i) {
            // The string is reused from turn to turn, so GetItem has to empty it for a hole, or
            // the name before would show up twice.
            list_.GetItem(i, name);
            out.push_back(name);
        }
        return out;
    }

    RegistryStore store_;
    RecentProfile list_;
};

std::vector<std::string> Names(const char* prefix, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(prefix + std::to_string(i));
    return out;
}

TEST(RecentProfileFormat, ValueAndCountNames)
{
    RecentProfile list;
    list.Attach(nullptr, "MRU%dFile", 40, 1024);
    EXPECT_EQ(list.Format(), "MRU%dFile");
    EXPECT_EQ(list.CountName(), "MRUFileCount");
    // 40 places are asked for, but the list takes its own limit.
    EXPECT_EQ(list.MaxCount(), RecentProfile::kMaxCount);
    list.Attach(nullptr, "A%sB%dC%d", 5, 10);
    // The first %d is kept and the other fields are dropped, since a value name carries one
    // number. A format without a field gets %d at its end.
    EXPECT_EQ(list.Format(), "AB%dC");
    list.Attach(nullptr, "Prj", 5, 10);
    EXPECT_EQ(list.Format(), "Prj%d");

    // Detached: no items, additions ignored.
    EXPECT_EQ(list.Count(), 0);
    list.AddTop("x");
    std::string name;
    EXPECT_FALSE(list.GetItem(0, name));
}

struct AddTopCase {
    const char* name;
    std::vector<std::string> before;
    const char* added;
    std::vector<std::string> after;
};

// Found by the test library through the argument's type; without it a failing case would be
// printed as raw bytes.
void PrintTo(const AddTopCase& c, std::ostream* os) { *os << c.name; }

class RecentAddTop : public RecentProfileTest, public testing::WithParamInterface<AddTopCase> {};

TEST_P(RecentAddTop, MovesTheNameToTheTop)
{
    Fill(GetParam().before);
    list_.AddTop(GetParam().added);
    std::vector<std::string> expected = GetParam().after;
    // The cases give just the filled front of the list; the remaining places up to ten must be
    // empty.
    expected.resize(10);
    EXPECT_EQ(Values(), expected);
}

// A new name pushes the others down as far as the first hole: with a, b, c, hole, e, f the names a
// to c move down one place and e and f stay at 4 and 5. Without a hole the tenth name, f9, falls
// out. A name already on top keeps its old spelling.
INSTANTIATE_TEST_SUITE_P(
    Lists, RecentAddTop,
    testing::Values(
        AddTopCase{"AlreadyOnTop", {"a", "b", "c"}, "a", {"a", "b", "c"}},
        AddTopCase{"OnTopInOtherCase", {"a", "b"}, "A", {"a", "b"}},
        AddTopCase{"FurtherDownMovesUpWithoutDuplicate", {"a", "b", "c", "d"}, "c", {"c", "a", "b", "d"}},
        AddTopCase{"NewIntoEmptyList", {}, "n", {"n"}},
        AddTopCase{"FullListDropsTheTenth", Names("f", 10), "n",
                   {"n", "f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"}},
        AddTopCase{"HoleAtThreeIsFilled", {"a", "b", "c", "", "e", "f"}, "n", {"n", "a", "b", "c", "e", "f"}},
        AddTopCase{"EmptyNameIgnored", {"a"}, "", {"a"}}),
    [](const testing::TestParamInfo<AddTopCase>& info) { return std::string(info.param.name); });

TEST_F(RecentProfileTest, TheCountValueIsReadButNeverWritten)
{
    // Adding n gives n, a, b, c; removing place 1 leaves n, b, c; sorting gives b, c, n. The
    // default -7 then shows that no count was stored on the way.
    Fill({"a", "b", "c"});
    list_.AddTop("n");
    list_.Remove(1);
    list_.Sort();
    ProfileSection s(store_, kKey, "Client");
    EXPECT_EQ(s.ReadInt("MRUFileCount", -7), -7);
    // A count value set by the user limits the list.
    s.WriteInt("MRUFileCount", 2);
    EXPECT_EQ(list_.Count(), 2);
    EXPECT_EQ(list_.Names(), (std::vector<std::string>{"b", "c"})); // sorted: b, c, n
}

TEST_F(RecentProfileTest, RemoveCleanAndSort)
{
    Fill({"b", "", "C", "a", "gone1", "gone2", "d"});
    list_.Remove(1);
    EXPECT_EQ(list_.Names(), (std::vector<std::string>{"b", "C", "a", "gone1", "gone2", "d"}));
    // Neighbours that are both gone: the one that moved up is tested too.
    list_.Clean([](const std::string& n) { return n.rfind("gone", 0) == 0; });
    EXPECT_EQ(list_.Names(), (std::vector<std::string>{"b", "C", "a", "d"}));
    list_.Sort();
    // Sorting ignores case: by character codes "C" would come before "a".
    EXPECT_EQ(Values(), (std::vector<std::string>{"a", "b", "C", "d", "", "", "", "", "", ""}));
    EXPECT_EQ(list_.Find("c"), 2);
    EXPECT_EQ(list_.Find("x"), -1);
}

TEST_F(RecentProfileTest, ProjectNamesMergeWithTheUsersOwn)
{
    Fill(Names("u", 10));
    list_.MergeNames({"p0", "U4", "p2"});
    // Project names go first. U4 replaces the user's u4, so seven of his names still fit: u0 to u3
    // and u5 to u7, while u8 and u9 fall out. Merging nothing changes nothing.
    EXPECT_EQ(Values(), (std::vector<std::string>{"p0", "U4", "p2", "u0", "u1", "u2", "u3", "u5", "u6", "u7"}));
    list_.MergeNames({});
    EXPECT_EQ(Values()[0], "p0");
}

TEST_F(RecentProfileTest, ProjectRecordRoundTrip)
{
    Fill({"/data/a.xdf", "", "/data/b.xdf"});
    const std::string path = TestTempPath("recent.xdf");
    {
        // The block closes the project file before it is opened for reading below. Null from these
        // calls means success.
        XtdDataFile out;
        ASSERT_EQ(out.Create(path.c_str(), 0, "Projekt"), nullptr);
        ASSERT_EQ(list_.WriteToProject(out, 0x4711), nullptr);
    }
    // Two removals turn a, hole, b into b alone, and Fill then overwrites that with /x.xdf. So a
    // and b can come back just from the project, ahead of the user's own name.
    list_.Remove(0);
    list_.Remove(0);
    Fill({"/x.xdf"});
    XtdDataFile in;
    ASSERT_EQ(in.Open(path.c_str(), 0), nullptr);
    ASSERT_EQ(in.GetEntryKey(0, 31), 0x4711);
    ASSERT_EQ(list_.ReadFromProject(in, 0), nullptr);
    EXPECT_EQ(list_.Names(), (std::vector<std::string>{"/data/a.xdf", "/data/b.xdf", "/x.xdf"}));
}

struct DirCase {
    const char* path;
    bool stripFile;
    const char* stored; // null: nothing added
};

TEST_F(RecentProfileTest, DirectoriesAreStoredWithoutTrailingSeparator)
{
    // A drive's root keeps its backslash, or gets one, while other folders lose theirs. Where no
    // folder remains, as with a lone separator or a bare file name, nothing is added and the
    // result is false.
    const DirCase cases[] = {
        {"C:", false, "C:\\"},
        {"C:\\", false, "C:\\"},
        {"C:\\Bilder\\", false, "C:\\Bilder"},
        {"/home/astro/lights/", false, "/home/astro/lights"},
        {"/home/astro/lights/m31.fits", true, "/home/astro/lights"},
        {"D:\\m31.fits", true, "D:\\"},
        {"\\", false, nullptr},
        {"m31.fits", true, nullptr},
    };
    for (const DirCase& c : cases) {
        // Clears what the case before has added, so an empty top place means that this case added
        // nothing.
        Fill({"", "", ""});
        const bool added = AddRecentDirectory(list_, c.path, c.stripFile);
        std::string top;
        list_.GetItem(0, top);
        EXPECT_EQ(added, c.stored != nullptr) << c.path;
        EXPECT_EQ(top, c.stored ? c.stored : "") << c.path;
    }
}

} // namespace

}  // namespace ORV_UNITY_ID
